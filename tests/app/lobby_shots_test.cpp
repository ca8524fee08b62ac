/*
 * Runs the lobby screenshot service to its end against a scripted LAN held in plain memory, with
 * no real network. The fixture adds the service to a headless app, and run() steps frames until
 * the app quits. The fake driver answers the service's questions from the Lan and notes its
 * actions there. The tests then compare the exit code, the last console line, the picture files on
 * disk and what the Lan recorded.
 */
#include "app/lobby_shots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "platform/headless_app.h"
#include "session/session.h"
#include "session/settings_file.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

// A LAN that behaves as the test says; time is counted in frames of 0.1 s.
struct Lan {
  int games = 1;
  double players_at = 1.0;  // seconds from the start; < 0: never
  bool match_starts = true;
  double t = 0.0;
  bool started = false;
  // Stays -1 unless start_match is called, so a start with any other seed can be told from no
  // start.
  int64_t seed = -1;
  int finder_stops = 0;
  int leaves = 0;
  std::vector<std::string> calls;
};

// Keeps only a reference, because the service takes ownership of the driver while the test still
// has to read the Lan afterwards.
struct FakeDriver : LobbyDriver {
  explicit FakeDriver(Lan& lan) : lan(lan) {}
  Lan& lan;
  void open_online() override { lan.calls.push_back("online"); }
  void host_wifi() override { lan.calls.push_back("host"); }
  void join_wifi() override { lan.calls.push_back("find"); }
  int games_found() const override { return lan.games; }
  void join_found() override { lan.calls.push_back("join"); }
  // The own player always counts, so the least is 1. With players_at = 6.0 the answer is 1 until t
  // reaches 6.0 and 2 from then on.
  int players() const override { return lan.players_at >= 0 && lan.t >= lan.players_at ? 2 : 1; }
  void choose_side(const std::string& f) override { lan.calls.push_back("side " + f); }
  void start_match(int64_t seed, const std::string&) override {
    lan.seed = seed;
    lan.started = true;
  }
  // Counted apart from calls, so the exact call list the guest test expects has no entry for it.
  void stop_finding() override { lan.finder_stops += 1; }
  void leave() override { lan.leaves += 1; }
  // Depends on the clock and not on started, since a guest sees a match it never started itself.
  // Until t passes 12 s, or for good when match_starts is false, -1 stands for no match.
  int match_clan() const override { return lan.match_starts && lan.t > 12.0 ? 1 : -1; }
  std::string match_faction() const override { return "goblin"; }
};

class LobbyShotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ewt_lobby_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    UserFiles::set_folder_for_tests(dir_ + "/user");
    Console::set_sink([this](const std::string& l) { lines_.push_back(l); });
    app_ = headless_app();
  }
  void TearDown() override {
    Session::flush();
    app_.reset();
    // The sink captures this, so it must be gone before the fixture is destroyed.
    Console::set_sink(nullptr);
    UserFiles::set_folder_for_tests("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs the mode to its end (at most a minute of 0.1 s frames).
  void run(const std::string& role, Lan& lan, Session* session = nullptr) {
    fs::create_directories(dir_ + "/shots");
    app_->add_service(std::make_unique<LobbyShots>(dir_ + "/shots", role, std::make_unique<FakeDriver>(lan), session));
    // The Lan's clock moves by the same 0.1 s that the app is given, so the script and the
    // service's own waits stay in step.
    for (int i = 0; i < 600 && !app_->quitting(); ++i) {
      lan.t += 0.1;
      app_->step_frame(0.1);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(app_->quitting());
  }
  std::vector<std::string> shots() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ + "/shots")) out.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, and the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
  std::unique_ptr<App> app_;
  std::vector<std::string> lines_;
};

TEST_F(LobbyShotsTest, TheHostTakesItsPicturesAndReportsTheMatch) {
  Lan lan;
  run("host", lan);
  EXPECT_EQ(app_->exit_code(), 0);
  EXPECT_TRUE(lan.started);
  EXPECT_EQ(lan.seed, 777);
  EXPECT_EQ(shots(), (std::vector<std::string>{"host_lobby.png", "host_match.png", "host_online.png"}));
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_.back(), "[lobby] host in match as player 1, faction goblin, peers 2");
  EXPECT_EQ(lan.leaves, 1);
}

TEST_F(LobbyShotsTest, TheGuestJoinsTakesTheGoblinsAndReports) {
  Lan lan;
  // The guest joins a lobby that still reports 1 player, so it has to wait for the second.
  lan.players_at = 6.0;
  run("join", lan);
  EXPECT_EQ(app_->exit_code(), 0);
  EXPECT_FALSE(lan.started);
  EXPECT_EQ(lan.calls, (std::vector<std::string>{"online", "find", "join", "side goblin"}));
  EXPECT_EQ(shots(), (std::vector<std::string>{"join_join_list.png", "join_lobby.png", "join_match.png",
                                               "join_online.png"}));
}

TEST_F(LobbyShotsTest, EveryWaitThatRunsOutEndsWithStatusOne) {
  struct Case {
    const char* role;
    int games;
    double players_at;
    bool match_starts;
    const char* line;
  };
  const Case cases[] = {
      {"join", 0, 1.0, true, "FAIL no Wi-Fi game found"},
      {"join", 1, -1.0, true, "FAIL lobby: 1 players after 15 s"},
      {"host", 1, -1.0, true, "FAIL lobby: 1 players after 15 s"},
      {"host", 1, 1.0, false, "FAIL lobby: no match after 10 s"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh app and folder. gtest has already called SetUp once, so the pair
    // runs in this order, and its own TearDown clears up after the last case. lines_ is not
    // emptied between cases, hence the look at the last line only.
    TearDown();
    SetUp();
    Lan lan;
    lan.games = c.games;
    lan.players_at = c.players_at;
    lan.match_starts = c.match_starts;
    run(c.role, lan);
    EXPECT_EQ(app_->exit_code(), 1) << c.line;
    ASSERT_FALSE(lines_.empty()) << c.line;
    EXPECT_EQ(lines_.back(), c.line);
    if (c.games == 0) {
      EXPECT_EQ(lan.finder_stops, 1);  // stopped before the end
    }
  }
}

TEST_F(LobbyShotsTest, TheNamesOfThePicturesAreNotStored) {
  {
    std::string reason;
    // Written before the Session is created, so that the name is already on disk when it starts.
    ASSERT_TRUE(UserFiles::write_text(SettingsFile::FILE_NAME, "[online]\nname = \"Ada\"\n", reason));
  }
  Session& session = app_->add_service(std::make_unique<Session>(Session::Options()));
  Lan lan;
  run("join", lan, &session);
  // The name for the pictures lives in memory only; the file must still say Ada after a full save.
  EXPECT_EQ(session.player_name, "Brother");
  session.save();  // the host's next_map saves all keys, for one
  Session::flush();
  std::string text, reason;
  ASSERT_TRUE(UserFiles::read_text(SettingsFile::FILE_NAME, text, reason));
  EXPECT_NE(text.find("name = \"Ada\""), std::string::npos) << text;
}

}  // namespace
}  // namespace ewt
