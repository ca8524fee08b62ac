// Two processes of the game on one machine, inside the loopback-only
// network namespace: the host opens a game on the local network from the
// title's online menu, the other finds it on the join page, both fill the
// lobby, the guest takes the goblins, the host starts and both play the same
// match. Their pictures stay in the build folder under artefacts/online/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ewt {
namespace {

namespace fs = std::filesystem;

struct Game {
  FILE* pipe = nullptr;
  explicit Game(const std::string& cmd) { pipe = popen(cmd.c_str(), "r"); }
  std::string finish(int& status) {
    std::string out;
    char buf[4096];
    size_t n;
    while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    status = pipe ? pclose(pipe) : -1;
    pipe = nullptr;
    return out;
  }
};

std::string line_with(const std::string& out, const std::string& part) {
  size_t at = out.find(part);
  if (at == std::string::npos) return {};
  size_t end = out.find('\n', at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(TwoGames, FindEachOtherFillTheLobbyAndPlayOneMatch) {
  if (std::getenv("EWT_NETNS") == nullptr) GTEST_SKIP() << "runs only through scripts/netns_run.sh";
  const std::string game = EWT_GAME_PATH;
  if (game.empty()) GTEST_SKIP() << "two games play each other in the normal build only";
  const fs::path shots = fs::absolute("artefacts/online");
  fs::create_directories(shots);
  for (const char* f : {"host_online", "host_lobby", "host_match", "join_online", "join_join_list", "join_lobby",
                        "join_match"}) {
    fs::remove(shots / (std::string(f) + ".png"));
  }
  char tmpl[] = "/tmp/ewt_two_games_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string home = tmpl;
  // Each game keeps its settings in a folder of its own.
  const auto run = [&](const std::string& role, double delay) {
    const std::string dir = home + "/" + role;
    fs::create_directories(dir);
    return "sleep " + std::to_string(delay) + "; HOME=" + dir + " XDG_DATA_HOME=" + dir +
           " XDG_CONFIG_HOME=" + dir + " SDL_AUDIODRIVER=dummy timeout 90 " + game + " --lobby-shots " +
           shots.string() + " " + role + " 2>&1";
  };
  Game host(run("host", 0));
  Game join(run("join", 1));
  int s_join = 0, s_host = 0;
  const std::string out_join = join.finish(s_join);
  const std::string out_host = host.finish(s_host);
  EXPECT_EQ(s_host, 0) << out_host;
  EXPECT_EQ(s_join, 0) << out_join;
  EXPECT_EQ(line_with(out_host, "[lobby]"), "[lobby] host in match as player 0, faction human, peers 2") << out_host;
  EXPECT_EQ(line_with(out_join, "[lobby]"), "[lobby] join in match as player 1, faction goblin, peers 2") << out_join;
  for (const char* f : {"host_online", "host_lobby", "host_match", "join_online", "join_join_list", "join_lobby",
                        "join_match"}) {
    const fs::path p = shots / (std::string(f) + ".png");
    EXPECT_TRUE(fs::exists(p) && fs::file_size(p) > 1000) << p;
  }
  std::error_code ec;
  fs::remove_all(home, ec);
}

}  // namespace
}  // namespace ewt
