/*
 * Checks how the program's arguments and an optional stress file are turned into one Dispatch, the
 * decision on what a run shows. Startup::decide takes the arguments, whether this is the first
 * visit to the title, and whether this is a debug build; a fourth argument can replace its file
 * operations. The tests call it directly and compare the fields, so no app or window is needed.
 * The stress file lives in a temporary user folder, and its text is also parsed on its own through
 * StressOrder.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/user_files.h"

namespace ewt {
namespace {

using Args = std::vector<std::string>;
using Kind = Dispatch::Kind;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ewt_startup_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    UserFiles::set_folder_for_tests(dir_);
  }
  void TearDown() override {
    UserFiles::set_folder_for_tests("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void put_stress(const std::string& text) {
    std::string reason;
    ASSERT_TRUE(UserFiles::write_text(Startup::STRESS_FILE, text, reason)) << reason;
  }
  std::string dir_;
};

TEST_F(StartupTest, SwitchesChooseWhatTheRunIs) {
  struct Case {
    Args args;
    Kind kind;
    // Empty for the cases where no scenario runner is expected, so they can leave it out.
    const char* runner_switch = "";
  };
  // The position of a switch does not matter: --warn-test is found behind --fast, and --eight-test
  // behind --shots and its folder. A word without the dashes is no switch.
  const Case cases[] = {
      {{}, Kind::Title},
      {{"--sound-check"}, Kind::SoundCheck},
      {{"--nav-test", "--sound-check"}, Kind::SoundCheck},  // the sound check comes first
      {{"--autotest"}, Kind::Runner, "--autotest"},
      {{"--fast", "--warn-test"}, Kind::Runner, "--warn-test"},
      {{"--shots", "/tmp/x", "--eight-test"}, Kind::Runner, "--eight-test"},
      {{"--shots", "/tmp/x"}, Kind::Title},
      {{"--skirmish"}, Kind::Title},  // not a scenario switch
      {{"autotest"}, Kind::Title},
  };
  for (const Case& c : cases) {
    const Dispatch d = Startup::decide(c.args, true, false);
    // The guard is needed because the first case has no arguments, and args[0] on an empty vector
    // is undefined.
    EXPECT_EQ(d.kind, c.kind) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(d.runner_switch, c.runner_switch);
  }
  EXPECT_EQ(Startup::scenario_switches().size(), 51u);
}

TEST_F(StartupTest, ALaterVisitIgnoresEverySwitchAndShowsNoSplash) {
  // The last entry lacks its folder, which is a failure on the first visit but must be ignored
  // here.
  for (const Args& args : {Args{}, Args{"--autotest"}, Args{"--sound-check"}, Args{"--shots", "/tmp/x"},
                           Args{"--shots"}}) {
    const Dispatch d = Startup::decide(args, false, true);
    EXPECT_EQ(d.kind, Kind::Title);
    EXPECT_FALSE(d.splash);
    EXPECT_TRUE(d.shots_dir.empty());
  }
  put_stress("5");
  // The debug flag is true, so it is the later visit alone that keeps the stress file from being
  // used.
  EXPECT_EQ(Startup::decide({}, false, true).kind, Kind::Title);
  EXPECT_TRUE(UserFiles::exists(Startup::STRESS_FILE));  // left for the next run
  EXPECT_TRUE(Startup::decide({}, true, false).splash);
}

TEST_F(StartupTest, ScreenshotSwitchesNeedTheirValues) {
  struct Case {
    Args args;
    const char* failure;  // "" when the title is built
  };
  // A value that is empty or itself begins with dashes does not count: in --shots --splash-shots
  // /tmp/d the first switch is left without a folder, and --x is no role.
  const Case cases[] = {
      {{"--shots"}, "FAIL --shots needs a folder"},
      {{"--splash-shots"}, "FAIL --splash-shots needs a folder"},
      {{"--shots", "--splash-shots", "/tmp/d"}, "FAIL --shots needs a folder"},
      {{"--shots", ""}, "FAIL --shots needs a folder"},
      {{"--lobby-shots", "/tmp/d"}, "FAIL --lobby-shots needs a folder and a role"},
      {{"--lobby-shots", "/tmp/d", "--x"}, "FAIL --lobby-shots needs a folder and a role"},
      {{"--lobby-shots"}, "FAIL --lobby-shots needs a folder and a role"},
      {{"--shots", "/tmp/d"}, ""},
      {{"--lobby-shots", "/tmp/d", "host"}, ""},
  };
  for (const Case& c : cases) {
    const Dispatch d = Startup::decide(c.args, true, false);
    EXPECT_EQ(d.failure, c.failure) << c.args[0] << " " << c.args.size();
    // A failure text and Kind::Fail go together; an empty text means the title is built.
    EXPECT_EQ(d.kind, c.failure[0] != '\0' ? Kind::Fail : Kind::Title);
  }
  const Dispatch lobby = Startup::decide({"--lobby-shots", "/tmp/d", "join"}, true, false);
  EXPECT_EQ(lobby.lobby_dir, "/tmp/d");
  EXPECT_EQ(lobby.lobby_role, "join");
  EXPECT_FALSE(lobby.splash);
}

TEST_F(StartupTest, TheSplashAndTheFirstLaunchCheckPerMode) {
  const Dispatch shots = Startup::decide({"--shots", "/tmp/d"}, true, false);
  EXPECT_EQ(shots.shots_dir, "/tmp/d");
  EXPECT_FALSE(shots.splash);  // "--shots" means no splash
  const Dispatch splash = Startup::decide({"--splash-shots", "/tmp/d"}, true, false);
  EXPECT_EQ(splash.splash_dir, "/tmp/d");
  EXPECT_TRUE(splash.splash);
  EXPECT_FALSE(splash.first_launch_check);  // its pictures must not use up the one-time offer
  const Dispatch plain = Startup::decide({}, true, false);
  EXPECT_TRUE(plain.splash);
  EXPECT_TRUE(plain.first_launch_check);
}

TEST(StressOrder, ParsesWhatAHandWroteAndRefusesTheRest) {
  struct Case {
    const char* text;
    int clans;
    double scale;
  };
  // The clan count is held between 2 and 8, so 1 and -3 give 2 and 20 gives 8, while text that is
  // no whole number, or one too large to hold, gives the default 4. A scale of 50 is cut to 10;
  // one that is zero, negative, not finite or unreadable becomes 1.0 without spoiling the clan
  // count before it.
  const Case cases[] = {
      {"", 4, 1.0},       {"5", 5, 1.0},      {"5\n", 5, 1.0},    {"5 2.0", 5, 2.0},  {"5  2.0", 5, 2.0},
      {"\t5\t2.5\r\n", 5, 2.5}, {"5 nan", 5, 1.0}, {"5 inf", 5, 1.0}, {"5 -1", 5, 1.0}, {"5 0", 5, 1.0},
      {"5 x", 5, 1.0},    {"5 50", 5, 10.0},  {"1", 2, 1.0},      {"x", 4, 1.0},      {"20", 8, 1.0},
      {"5.5", 4, 1.0},    {"-3", 2, 1.0},     {"99999999999999999999", 4, 1.0},      {"   ", 4, 1.0},
  };
  for (const Case& c : cases) {
    const StressOrder o = StressOrder::parse(c.text);
    // The quotes in the message make blank and empty texts visible.
    EXPECT_EQ(o.clans, c.clans) << "\"" << c.text << "\"";
    EXPECT_EQ(o.scale, c.scale) << "\"" << c.text << "\"";
  }
}

TEST_F(StartupTest, TheStressFileIsUsedOnceInDebugBuildsOnly) {
  put_stress("6 1.5\n");
  EXPECT_EQ(Startup::decide({}, true, false).kind, Kind::Title);  // a release build never looks
  EXPECT_TRUE(UserFiles::exists(Startup::STRESS_FILE));
  // Using the order deletes the file, so the same call a few lines further down finds nothing and
  // gives the title.
  const Dispatch d = Startup::decide({}, true, true);
  EXPECT_EQ(d.kind, Kind::Stress);
  EXPECT_EQ(d.stress.clans, 6);
  EXPECT_EQ(d.stress.scale, 1.5);
  EXPECT_FALSE(UserFiles::exists(Startup::STRESS_FILE));
  EXPECT_EQ(Startup::decide({}, true, true).kind, Kind::Title);
}

TEST_F(StartupTest, AStressFileThatCannotBeReadOrDeletedStartsNothing) {
  put_stress("5");
  Startup::FileOps undeletable;
  // Only the removal is replaced, so the text is still read from the real file. An order that
  // stayed on disk would be found again at every start, hence the title and a note.
  undeletable.remove = [](const std::string&) { return false; };
  Dispatch d = Startup::decide({}, true, true, undeletable);
  EXPECT_EQ(d.kind, Kind::Title);
  EXPECT_NE(d.stress_note.find("cannot be deleted"), std::string::npos);

  Startup::FileOps unreadable;
  // The file still exists here, since the fake removal deleted nothing; the failure therefore
  // comes from reading and not from a missing file.
  unreadable.read = [](const std::string&, std::string&, std::string& reason) {
    reason = "I/O error";
    return false;
  };
  d = Startup::decide({}, true, true, unreadable);
  EXPECT_EQ(d.kind, Kind::Title);
  EXPECT_NE(d.stress_note.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace ewt
