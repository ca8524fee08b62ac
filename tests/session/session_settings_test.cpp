/*
 * Checks that settings survive the trip from file to Session and back, and that the values worked
 * out from them are right. A test puts a file in the temporary folder, makes the Session, which
 * reads it while being built, changes something, flushes, and decodes the file into a second
 * StoredSettings to compare. The file must therefore be in place before make(), and flush() must
 * come before reading it back. The later tests cover captions, percentages, the interface scale
 * and the choice of map, mostly as tables of input and expected result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "session/session.h"
#include "session/settings_file.h"
#include "session_fixture.h"

namespace ewt {
namespace {

using testing_session::SessionTest;

const char* kCfg = SettingsFile::FILE_NAME;

// The values are meant to differ from the defaults, as music volume 0.35 does from 0.8, so a key
// dropped in loading or saving shows up as a mismatch. A new setting needs a value here too, or
// the round trip proves nothing about it.
StoredSettings changed_settings() {
  StoredSettings s;
  s.sfx = false;
  s.music = false;
  s.music_volume = 0.35;
  s.sfx_volume = 0.5;
  s.ui_size = 1.5;
  s.tips_seen = Value::dict_of({{"tutorial_started", true}});
  s.voice_mode = "off";
  s.voice_volume = 1.25;
  s.map_size = "small";
  s.map_turn = Value::dict_of({{"small", 2}});
  s.bandits = "hard";
  s.name = "Ada";
  s.server = "relay.example.org";
  s.room = "WXYZ";
  s.lan_ip = "10.0.0.5";
  s.mission1 = true;
  s.path = "honour";
  s.tutorial = true;
  return s;
}

TEST_F(SessionTest, LoadsEveryKeyHandsTheAudioToSfxAndWritesThemAllBack) {
  put(kCfg, SettingsFile::encode(changed_settings()));
  auto sfx = make_sfx();
  Session::Options o = options();
  o.sfx = sfx.get();
  Session& s = make(std::move(o));
  // Nothing is called between make() and these checks, so building the Session alone must pass the
  // audio values on.
  EXPECT_FALSE(sfx->sfx_on);
  EXPECT_FALSE(sfx->music_on);
  EXPECT_EQ(sfx->music_volume, 0.35);
  EXPECT_EQ(sfx->sfx_volume, 0.5);
  EXPECT_EQ(s.ui_size, 1.5);
  EXPECT_EQ(s.player_name, "Ada");
  EXPECT_EQ(s.map_size, "small");
  EXPECT_EQ(s.bandits, "hard");
  EXPECT_TRUE(s.progress.mission1);
  EXPECT_EQ(s.progress.path, "honour");
  EXPECT_TRUE(s.progress.tutorial);
  EXPECT_TRUE(s.stored() == changed_settings());

  // With the first file gone, what is read below can only come from save().
  std::filesystem::remove(dir_ + "/" + kCfg);
  s.save();
  Session::flush();
  EXPECT_EQ(file(kCfg), SettingsFile::encode(changed_settings()));
  EXPECT_FALSE(on_disk(std::string(kCfg) + ".tmp"));
}

TEST_F(SessionTest, NoFileKeepsTheDefaults) {
  auto sfx = make_sfx();
  Session::Options o = options();
  o.sfx = sfx.get();
  Session& s = make(std::move(o));
  EXPECT_TRUE(s.stored() == StoredSettings());
  EXPECT_TRUE(sfx->music_on);
  EXPECT_EQ(sfx->music_volume, 0.8);
  EXPECT_FALSE(on_disk(kCfg));  // nothing is written until something changes
}

TEST_F(SessionTest, ADamagedFileLosesNothingValidAndIsCopiedAsideOnce) {
  const std::string damaged =
      "[settings]\nmusic_volume = 0.3\nsfx = tru\n[online]\nname = \"Ada\"\n[campaign]\nmission1 = true\n"
      "path = \"fury\"\ntutorial = true\nmap_tu";
  put(kCfg, damaged);
  Session& s = make();
  EXPECT_TRUE(logged("line 3"));
  EXPECT_EQ(s.music_volume(), 0.3);
  EXPECT_TRUE(s.sfx_on());
  EXPECT_EQ(s.player_name, "Ada");
  EXPECT_TRUE(s.progress.mission1);
  EXPECT_EQ(s.progress.path, "fury");
  EXPECT_TRUE(s.progress.tutorial);
  // Loading alone makes no copy; that waits for the first save, which would otherwise overwrite
  // the damaged text.
  EXPECT_FALSE(on_disk(SettingsFile::BAD_NAME));

  // Used here only as a change that triggers a save.
  s.next_voice_mode();
  Session::flush();
  EXPECT_EQ(file(SettingsFile::BAD_NAME), damaged);
  StoredSettings back;
  std::vector<std::string> problems;
  EXPECT_TRUE(SettingsFile::decode(file(kCfg), back, problems));
  EXPECT_TRUE(back == s.stored());
  EXPECT_TRUE(back.mission1);

  // The copy is of the file as it was read, made once.
  s.next_voice_mode();
  Session::flush();
  EXPECT_EQ(file(SettingsFile::BAD_NAME), damaged);
}

TEST_F(SessionTest, AFileThatCannotBeReadIsMovedAsideBeforeTheFirstSave) {
  // A folder under the file's name cannot be read as a file even when the tests run as root, whom
  // permission bits would not stop.
  std::filesystem::create_directories(dir_ + "/" + kCfg);
  Session& s = make();
  EXPECT_TRUE(s.stored() == StoredSettings());
  s.set_voice_volume(0.5);
  Session::flush();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/" + SettingsFile::BAD_NAME));
  StoredSettings back;
  std::vector<std::string> problems;
  EXPECT_TRUE(SettingsFile::decode(file(kCfg), back, problems));
  EXPECT_EQ(back.voice_volume, 0.5);
}

TEST_F(SessionTest, AFailedWriteIsLoggedAndKeepsTheOldFile) {
  const std::string good = SettingsFile::encode(changed_settings());
  put(kCfg, good);
  Session& s = make();
  // The temporary file cannot be made.
  std::filesystem::create_directories(dir_ + "/" + kCfg + ".tmp");
  // The folder made above occupies the temporary name, so this save fails before the real file is
  // touched.
  s.set_voice_volume(0.1);
  Session::flush();
  EXPECT_EQ(file(kCfg), good);
  EXPECT_TRUE(logged("settings not saved"));
}

TEST_F(SessionTest, EveryChangeOfTheGridIsSaved) {
  Session& s = make();
  // Reads from disk and not from the Session, so a setter that changes memory but forgets to save
  // is caught. It runs after each setter, so a later save cannot cover for an earlier one.
  const auto read_back = [&] {
    Session::flush();
    StoredSettings back;
    std::vector<std::string> problems;
    SettingsFile::decode(file(kCfg), back, problems);
    return back;
  };
  s.set_music_volume(0.45);
  EXPECT_EQ(read_back().music_volume, 0.45);
  s.set_sfx_volume(7.0);  // a slider never goes there; held all the same
  EXPECT_EQ(read_back().sfx_volume, 1.0);
  s.set_music_on(false);
  EXPECT_FALSE(read_back().music);
  s.set_sfx_on(false);
  EXPECT_FALSE(read_back().sfx);
  // Voice volume may go above 1: 1.45 comes back unchanged, while the effects volume above was
  // held at 1.0.
  s.set_voice_volume(1.45);
  EXPECT_EQ(read_back().voice_volume, 1.45);
  s.next_ui_size();
  EXPECT_EQ(read_back().ui_size, 1.0);
  s.next_voice_mode();
  EXPECT_EQ(read_back().voice_mode, "vox");
}

TEST_F(SessionTest, SizeAndVoiceButtonsCycleAndMoveUnknownValuesToTheStart) {
  Session& s = make();
  int signals = 0;
  Connection c = s.ui_size_changed.connect([&] { signals += 1; });
  std::vector<std::string> captions{s.ui_size_caption()};
  // Four steps go once round the four sizes, 0, 1, 1.25, 1.5 and back to 0, and the signal fires
  // on the wrap to Auto as well.
  for (int i = 0; i < 4; ++i) {
    s.next_ui_size();
    captions.push_back(s.ui_size_caption());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Auto", "100%", "125%", "150%", "Auto"}));
  EXPECT_EQ(signals, 4);
  s.ui_size = 1.15;  // hand-edited
  EXPECT_EQ(s.ui_size_caption(), "115%");
  s.next_ui_size();
  EXPECT_EQ(s.ui_size, 0.0);

  std::vector<std::string> modes;
  for (int i = 0; i < 4; ++i) {
    // Noted before stepping, so the fourth entry shows the return to the first mode.
    modes.push_back(s.voice_mode + ":" + s.voice_mode_caption());
    s.next_voice_mode();
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"ptt:Hold to talk", "vox:Open mic", "off:Off", "ptt:Hold to talk"}));
  s.voice_mode = "shout";
  s.next_voice_mode();
  EXPECT_EQ(s.voice_mode, "ptt");
}

TEST(SessionPercent, RoundsToTheNearestWholePercent) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0%"}, {0.05, "5%"}, {0.8, "80%"}, {1.15, "115%"}, {0.29, "29%"}, {1.5, "150%"}, {0.57, "57%"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(Session::percent(v), text) << v;
}

TEST_F(SessionTest, HudScaleFollowsTheChoiceTheViewAndThePhone) {
  // Widths are multiples of the fitting width, so the table holds if that constant changes. The
  // width ratio caps the scale, but never below 1: a choice of 1.5 gives 1.3 at 1.3 * W and 1.0 at
  // 0.9 * W.
  const double W = Session::HUD_FIT_W;
  struct Case {
    double ui_size;
    double width;
    bool mobile;
    Vec2 screen;
    double dpi;
    double want;
  };
  const Case cases[] = {
      {1.5, 1.6 * W, false, {}, 0, 1.5},   {1.5, 1.3 * W, false, {}, 0, 1.3},  {1.5, 0.9 * W, false, {}, 0, 1.0},
      {1.25, 1.6 * W, false, {}, 0, 1.25}, {1.25, 0.9 * W, false, {}, 0, 1.0}, {1.0, 1.6 * W, false, {}, 0, 1.0},
      {0.0, 1.6 * W, false, {}, 0, 1.0},   {0.0, 0.9 * W, false, {}, 0, 1.0},
      // Phones: 1080 px across at 400 dpi is 2.7 inches; a tablet 1600 px at 200 dpi is 8.
      {0.0, 1.6 * W, true, {2400, 1080}, 400, 1.5}, {0.0, 1.3 * W, true, {2400, 1080}, 400, 1.3},
      {0.0, 1.6 * W, true, {2560, 1600}, 200, 1.2}, {0.0, 0.9 * W, true, {2560, 1600}, 200, 1.0},
      // A density of 0 counts as 1: a huge screen in inches.
      {0.0, 1.6 * W, true, {2560, 1600}, 0, 1.2},
      // A hand-edited size beyond the cycle is still held by the view.
      {7.0, 1.3 * W, false, {}, 0, 1.3}, {0.2, 1.6 * W, false, {}, 0, 1.0},
  };
  for (const Case& c : cases) {
    Session::Options o = options();
    o.mobile = c.mobile;
    o.screen_pixels = [&c] { return c.screen; };
    o.screen_dpi = [&c] { return c.dpi; };
    // A local Session for each row, not one owned by the App: the two screen callbacks refer to c,
    // and the Session is gone before the loop moves on.
    Session s(std::move(o));
    s.ui_size = c.ui_size;
    EXPECT_NEAR(s.hud_scale(Vec2(c.width, 720)), c.want, 1e-9) << c.ui_size << " " << c.width / W;
  }
}

// A named size is a minimum that grows with the clans: small holds 4, becomes medium at 5 and
// large at 7. Auto is roomier, with medium at 3 and large at 4, and counts outside the usual
// range, such as 0 or 20, land on the smallest or largest size.
TEST_F(SessionTest, MapForPicksTheSizeThatHoldsTheClans) {
  struct Case {
    const char* setting;
    int clans;
    const char* size;
  };
  const Case cases[] = {{"small", 5, "medium"}, {"small", 7, "large"}, {"small", 4, "small"}, {"auto", 3, "medium"},
                        {"auto", 4, "large"},   {"auto", 2, "small"},  {"auto", 0, "small"},  {"auto", 20, "large"},
                        {"large", 2, "large"},  {"medium", 7, "large"}};
  Session& s = make();
  for (const Case& c : cases) {
    s.map_size = c.setting;
    EXPECT_EQ(s.map_for(c.clans), c.size) << c.setting << " " << c.clans;
  }
}

TEST_F(SessionTest, NextMapWalksTheRotationAndStoresIt) {
  Session& s = make();
  // The stored number is the map handed out last, in a rotation of five: small goes from 4 to (4 +
  // 1) % 5 = 0 and then 1, while medium goes from 1 to 2 on its own count.
  s.map_turn = Value::dict_of({{"small", 4}, {"medium", 1}});
  EXPECT_EQ(s.next_map("small"), 0);
  EXPECT_EQ(s.next_map("small"), 1);
  EXPECT_EQ(s.next_map("medium"), 2);
  Session::flush();
  StoredSettings back;
  std::vector<std::string> problems;
  SettingsFile::decode(file(kCfg), back, problems);
  EXPECT_EQ(back.map_turn, Value::dict_of({{"small", 1}, {"medium", 2}}));
  // A size never seen starts anywhere in the rotation and is stored.
  const int first = s.next_map("large");
  // Only the range is checked, so the test does not depend on which number the seed gives.
  EXPECT_GE(first, 0);
  EXPECT_LE(first, 4);
  // The fallback of -1 is no valid map, so an entry that was not stored fails here.
  EXPECT_EQ(s.map_turn.get_int("large", -1), first);
  EXPECT_EQ(s.next_map("large"), (first + 1) % 5);
}

}  // namespace
}  // namespace ewt
