// The runner's dispatch, its output rule and its watchdog.
#include "runner/tester.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/watchdog.h"

namespace ewt {
namespace {

using Args = std::vector<std::string>;

// Position in the runner's own chain decides, not the order typed: --mouse-test comes first in the
// first row, yet --nav-test runs. The name returned need not be among the arguments either, as
// --as-goblin with --goblins gives --skirmish-shots. Each row needs at least one argument, since
// the failure text reads front().
TEST(TesterDispatch, TheFirstSwitchOfTheChainWinsThenPerfAutotestAndTheTour) {
  struct Case {
    Args args;
    const char* runs;
  };
  const Case cases[] = {
      {{"--mouse-test", "--nav-test"}, "--nav-test"},
      {{"--autotest", "--perf"}, "--perf"},
      {{"--autotest"}, "--autotest"},
      {{"--shots", "x", "--autotest"}, "--autotest"},
      {{"--skirmish-shots", "b"}, "--skirmish-shots"},
      {{"--as-goblin", "--goblins"}, "--skirmish-shots"},
      {{"--mission-shots", "d", "--mission-test"}, "--mission-test"},
      {{"--raider-test", "--as-goblin"}, "--raider-test"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tester::choose(c.args), c.runs) << c.args.front();
  // Pins the length of the chain, so adding or removing a switch there means changing this number
  // too.
  EXPECT_EQ(Tester::chain().size(), 48u);
  EXPECT_TRUE(Tester::is_run_switch("--perf"));
  EXPECT_TRUE(Tester::is_run_switch("--mission-shots"));
  EXPECT_FALSE(Tester::is_run_switch("--shots"));  // the title's own pictures
  EXPECT_FALSE(Tester::is_run_switch("--as-goblin"));
}

// The missing flag is written both ways, not only raised: the --perf call finds it true from the
// call before and must leave it false, because a switch that was not given lacks no value.
TEST(TesterDispatch, ValuesAndTheShotFolder) {
  bool missing = false;
  EXPECT_EQ(Tester::value_after({"--tree-shot", "out"}, "--tree-shot", &missing), "out");
  EXPECT_FALSE(missing);
  EXPECT_EQ(Tester::value_after({"--tree-shot"}, "--tree-shot", &missing), "");
  EXPECT_TRUE(missing);  // last: no value, and the caller warns
  EXPECT_EQ(Tester::value_after({"--raider-test", "--as-goblin"}, "--raider-test", &missing), "");
  EXPECT_TRUE(missing);  // a following switch is no folder
  EXPECT_EQ(Tester::value_after({"--perf"}, "--raider-test", &missing), "");
  EXPECT_FALSE(missing);
  // --skirmish-shots beats --shots whichever of them is typed first.
  EXPECT_EQ(Tester::shot_folder({"--shots", "A", "--skirmish-shots", "B"}), "B");
  EXPECT_EQ(Tester::shot_folder({"--skirmish-shots", "B", "--shots", "A"}), "B");
  EXPECT_EQ(Tester::shot_folder({"--shots", "A", "--autotest"}), "A");
  EXPECT_EQ(Tester::shot_folder({"--autotest"}), "");
}

TEST(TesterOutput, AFailLineTurnsSuccessIntoFailure) {
  // The count of failures outlives a test, so it is cleared before and after; a leftover would
  // turn another test's final_code(0) into 1.
  Tester::reset_for_tests();
  testing::internal::CaptureStdout();
  Tester::line("PASS left click selects a soldier");
  EXPECT_EQ(Tester::final_code(0), 0);
  Tester::line("FAIL %s: %d of 24 got through", "gap", 3);
  Tester::line("  FAIL indented is a detail, not a check");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FAIL gap: 3 of 24 got through"), std::string::npos);
  EXPECT_EQ(Tester::fails(), 1);
  EXPECT_EQ(Tester::final_code(0), 1);
  EXPECT_EQ(Tester::final_code(2), 2);
  EXPECT_EQ(Tester::final_code(4), 4);  // a count of failed checks stays
  Tester::reset_for_tests();
}

// The watchdog in a child process: its line after what was printed before,
// exit 2; a stopped watchdog lets the process end normally.
TEST(TesterWatchdog, EndsAHungRunWithTwoAndIsJoinedOtherwise) {
  // Text still buffered here would be copied into the child by fork() and flushed into the pipe,
  // breaking the exact comparison below.
  std::fflush(stdout);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipefd[1], 1);
    std::printf("PASS printed before\n");  // the runner's lines are flushed one by one
    std::fflush(stdout);
    Watchdog dog(0.2);
    for (;;) {
    }  // hung
  }
  // The parent gives up its own write end; while that stayed open, read() would never report the
  // end of the output and the loop would hang.
  close(pipefd[1]);
  std::string out;
  char buf[256];
  ssize_t n = 0;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(out, "PASS printed before\n\nWATCHDOG: test took too long\n");

  const pid_t calm = fork();
  ASSERT_GE(calm, 0);
  if (calm == 0) {
    Watchdog dog(30.0);
    // _Exit skips destructors, so the watchdog is ended by this call and not by leaving the scope.
    dog.stop();
    std::_Exit(0);
  }
  waitpid(calm, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace ewt
