// Whole matches played by computer clans only: every level reaches a result,
// the hard level beats the easy one, and two processes playing the same seed
// agree on the state hash at every minute.
//
// Sanitizer builds run a few times slower than the others by a wide margin,
// so there the soak is shortened and the long results are left to the
// regular build.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ai/self_play.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define EWT_SLOW_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EWT_SLOW_BUILD 1
#endif
#ifndef EWT_SLOW_BUILD
#define EWT_SLOW_BUILD 0
#endif

namespace ewt {
namespace {

constexpr double RESULT_LIMIT = 3600.0;  // game seconds a match may take

// A macro, so that the skip leaves the test itself.
#define SKIP_WHEN_SLOW() \
  if (EWT_SLOW_BUILD) GTEST_SKIP() << "whole matches run in the regular build"

struct LevelCase {
  const char* level;
  int clans;
  int64_t seed;
};

TEST(AiSelfPlay, EveryLevelReachesAResult) {
  SKIP_WHEN_SLOW();
  const LevelCase cases[] = {{"easy", 2, 3}, {"medium", 2, 3}, {"hard", 2, 3},
                             {"easy", 4, 5}, {"medium", 4, 5}, {"hard", 4, 5}};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.clans));
    // 1-vs-1 with this machine's clan: the match announces its result. Four
    // clans with nobody watching: played until one clan stands.
    SelfPlay play(c.seed, c.clans, c.level, "medium", {}, c.clans == 2 ? 0 : -1);
    const SelfPlayResult r = play.run(RESULT_LIMIT);
    EXPECT_GE(r.winner, 0) << "no result after " << r.time << " s";
    if (c.clans == 2) {
      EXPECT_TRUE(r.match_over);
    }
    for (size_t p = 0; p < play.match().players.size(); ++p) {
      EXPECT_EQ(play.match().players[p].defeated, static_cast<int>(p) != r.winner) << p;
    }
  }
}

TEST(AiSelfPlay, HardBeatsEasyInMostMatches) {
  SKIP_WHEN_SLOW();
  int hard_wins = 0;
  int played = 0;
  std::printf("seed  hard  winner  time\n");
  for (int64_t seed = 1; seed <= 20; ++seed) {
    // The hard clan changes sides every match; both start with the same bonus.
    const int hard = static_cast<int>(seed % 2);
    std::vector<std::string> levels(2, "easy");
    levels[static_cast<size_t>(hard)] = "hard";
    SelfPlay play(seed, 2, "medium", "off", levels);
    const SelfPlayResult r = play.run(RESULT_LIMIT);
    std::printf("%4lld  %4d  %6d  %6.0f\n", static_cast<long long>(seed), hard, r.winner, r.time);
    ++played;
    if (r.winner == hard) ++hard_wins;
  }
  std::printf("hard won %d of %d\n", hard_wins, played);
  EXPECT_GT(hard_wins, played / 2);
}

// Runs one match in a child process and returns its hash trace.
std::string trace_in_child(int64_t seed, double limit) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    std::string out;
    {
      SelfPlay play(seed, 4, "hard", "hard");
      const SelfPlayResult r = play.run(limit, 60.0, [&out](double t, int64_t hash) {
        out += std::to_string(static_cast<int64_t>(t + 0.5)) + " " + std::to_string(hash) + "\n";
      });
      out += "result " + std::to_string(r.winner) + " " + std::to_string(r.ticks) + "\n";
    }
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) got += "child failed\n";
  return got;
}

TEST(AiSelfPlay, TwoProcessesAgreeOnEveryMinute) {
  const std::vector<int64_t> seeds = EWT_SLOW_BUILD ? std::vector<int64_t>{11} : std::vector<int64_t>{11, 12, 13};
  const double limit = EWT_SLOW_BUILD ? 240.0 : 900.0;
  for (int64_t seed : seeds) {
    const std::string a = trace_in_child(seed, limit);
    const std::string b = trace_in_child(seed, limit);
    EXPECT_EQ(a, b) << "seed " << seed;
    EXPECT_NE(a.find("60 "), std::string::npos) << a;
    EXPECT_EQ(a.find("failed"), std::string::npos) << a;
  }
}

}  // namespace
}  // namespace ewt
