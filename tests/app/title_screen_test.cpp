// The main scene with its services: dispatch of the switches, the title's
// menus, the first launch and the screenshot modes, all headless. The menu
// pictures stay in the build folder under artefacts/title/ for a look by eye.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "app/main_scene.h"
#include "app/title_screen.h"
#include "core/console.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "platform/audio_mixer.h"
#include "platform/canvas.h"
#include "platform/gui_slider.h"
#include "platform/headless_app.h"
#include "platform/image.h"
#include "session/session.h"
#include "session/settings_file.h"
#include "session/updates.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/save/save_writer.h"
#include "sound/builtin_sounds.h"
#include "sound/sfx.h"
#include "ui/ui.h"
#include "ui/unit_tree.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

// Holds the match that the session sets up, so that a test can cast the app's scene to this type
// and read the match's settings.
struct GameScene : Scene {
  std::unique_ptr<Match> match;
};

// A story with fixed answers and no steps to play. The tests only count how often one is made.
struct Tutorial : StoryBase {
  std::string step_key() const override { return "move"; }
  bool can_save() const override { return true; }
  Value save_state() const override { return Value(Dict()); }
};

// Gives each test a headless app, an empty user folder and a captured console. A test calls
// start() to make the services, may then change the session or the files, and calls show() to put
// up the main scene. The order matters because the scene decides on the first launch, the switches
// and the menu entries from what it finds when it is shown.
class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    tutorials_ = 0;
    lines_.clear();
    // The main scene remembers within the process that it has been shown. Without this reset,
    // later tests would count as return visits, with no splash and their switches ignored.
    MainScene::new_run_for_tests();
    char tmpl[] = "/tmp/ewt_title_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // A subfolder, so that pictures and other files the tests put into dir_ do not mix with the
    // user's files.
    UserFiles::set_folder_for_tests(dir_ + "/user");
    // The sink captures this fixture, so TearDown has to remove it before the fixture is gone.
    Console::set_sink([this](const std::string& l) { lines_.push_back(l); });
    app_ = headless_app();
    register_builtin_assets(app_->assets());
    register_builtin_sounds(app_->assets());
    Ui::init(&app_->assets());
  }
  void TearDown() override {
    // Pending settings are written before the app, which owns the session, is destroyed and before
    // the folder is deleted.
    Session::flush();
    app_.reset();
    Console::set_sink(nullptr);
    UserFiles::set_folder_for_tests("");
    MainScene::new_run_for_tests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The services start-up makes; `tutorial`: the build has the tutorial.
  MainScene::Services start(const std::vector<std::string>& args, bool tutorial = false, bool debug = false) {
    // The app owns the services. The raw pointers kept here are good only until TearDown resets
    // app_, and the next start() sets them anew.
    sfx_ = &app_->add_service(std::make_unique<Sfx>(std::make_unique<AudioMixer>(AudioMixer::Offline, 8000),
                                                    app_->assets(), args));
    Session::Options o;
    o.sfx = sfx_;
    o.rng_seed = 3;
    // Stands for the real match scene: it lets the session fill in a fresh match with empty hooks,
    // and no world is drawn.
    o.wiring.match_scene = [](const SessionWiring::MatchSetUp& set_up) {
      auto s = std::make_unique<GameScene>();
      s->match = std::make_unique<Match>();
      set_up(*s->match, MatchHooks());
      return s;
    };
    if (tutorial) {
      o.wiring.make_story = [this](const StoryStart&) {
        tutorials_ += 1;
        return std::make_unique<Tutorial>();
      };
      // The tutorial exists only when the mode is listed here and make_story can build it. Without
      // both, the title has no "How to Play" entry.
      o.wiring.story_modes = {"tutorial"};
    }
    // The lambda reads services_ when the session calls it, not when it is made, so it sees the
    // pointers and switches filled in further down.
    o.wiring.title_scene = [this] { return std::make_unique<MainScene>(services_, MainScene::Backdrop::Plain); };
    session_ = &app_->add_service(std::make_unique<Session>(std::move(o)));
    Updates::Options u;
    // The "--no-check" switch and a fetch that gives no transfer keep the tests off the network.
    // They set the update fields by hand instead.
    u.fetch = [](const HttpOptions&) -> std::unique_ptr<HttpTransfer> { return nullptr; };
    updates_ = &app_->add_service(std::make_unique<Updates>(std::vector<std::string>{"--no-check"}, u));
    services_.session = session_;
    services_.updates = updates_;
    services_.sfx = sfx_;
    services_.args = args;
    services_.debug_build = debug;
    return services_;
  }
  MainScene* show(const MainScene::Services& s, MainScene::Backdrop b = MainScene::Backdrop::Plain) {
    app_->change_scene(std::make_unique<MainScene>(s, b));
    // A step of no length brings the new scene in without moving any fade or timer. The result is
    // null if another kind of scene is in place by then.
    app_->step_frame(0.0);
    return dynamic_cast<MainScene*>(app_->scene());
  }
  // Until the splash's cover has faded from the title (it takes the pointer while it is up).
  void uncovered() {
    // At most 120 frames, two seconds. A cover that stays longer fails the check below.
    for (int i = 0; i < 120 && scene() != nullptr && scene()->covered(); ++i) app_->step_frame(1.0 / 60.0);
    ASSERT_FALSE(scene()->covered());
  }
  MainScene* scene() const { return dynamic_cast<MainScene*>(app_->scene()); }
  TitleScreen& title() const {
    EXPECT_NE(scene(), nullptr);
    EXPECT_NE(scene()->title(), nullptr);
    return *scene()->title();
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    // Stops as soon as the app quits, so callers can ask for more frames than a run needs.
    for (int i = 0; i < n && !app_->quitting(); ++i) app_->step_frame(dt);
  }
  // A left click (or a tap) on the middle of a menu button, through the input queue.
  void click(const std::string& caption, bool touch = false, bool last = false) {
    frames(1);  // the menu laid out as it is drawn
    // Captions can occur twice in one menu. `last` takes the lowest of them instead of the first.
    gui::Button* b = title().find_button(caption, last);
    ASSERT_NE(b, nullptr) << caption;
    const Rect r = b->global_rect();
    const Vec2 at(r.x + r.w / 2.0, r.y + r.h / 2.0);
    if (touch) {
      app_->input().inject(InputEvent::touch_down(0, at));
      app_->input().inject(InputEvent::touch_up(0, at));
    } else {
      // The pointer is moved onto the button before the press, as a real mouse would be. A touch
      // needs no such move.
      app_->input().inject(InputEvent::mouse_motion(at, Vec2()));
      app_->input().inject(InputEvent::mouse_button(MouseButton::Left, true, at));
      app_->input().inject(InputEvent::mouse_button(MouseButton::Left, false, at));
    }
    frames(2);
  }
  StoredSettings on_disk() {
    // Changed settings may still be waiting to be written, so they are flushed before the file is
    // read. If there is no file, the result holds the defaults.
    Session::flush();
    StoredSettings s;
    std::string text, reason;
    std::vector<std::string> problems;
    if (UserFiles::read_text(SettingsFile::FILE_NAME, text, reason)) SettingsFile::decode(text, s, problems);
    return s;
  }
  // Writes a save straight from a match of its own, without the session or a scene, so it can be
  // called before the title is shown.
  void save_a_game() {
    Match m;
    MatchHooks h = computer_hooks();
    m.setup("skirmish", 9, "hard", Value(), 2, SetupChoices(), h);
    ASSERT_TRUE(SaveGame::write(m).ok);
  }
  bool logged(const std::string& part) const {
    for (const std::string& l : lines_) {
      // Looks for a part of the line, as messages may go on with a reason that depends on the
      // system.
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  void write_menu_picture(const std::string& name) {
    // Draws the current state once more without letting time pass, so the picture shows the menu
    // as it now stands.
    app_->step_frame(0.0);
    Image shot;
    Canvas& c = app_->canvas();
    ASSERT_TRUE(c.read_pixels({0, 0, c.size().x, c.size().y}, shot));
    fs::create_directories("artefacts/title");
    std::string reason;
    EXPECT_TRUE(shot.save_png("artefacts/title/" + name + ".png", reason)) << reason;
  }

  std::string dir_;
  std::unique_ptr<App> app_;
  Sfx* sfx_ = nullptr;
  Session* session_ = nullptr;
  Updates* updates_ = nullptr;
  MainScene::Services services_;
  std::vector<std::string> lines_;
  int tutorials_ = 0;
};

TEST_F(Title, TheMainMenuOffersWhatThisBuildHas) {
  show(start({}));
  // No tutorial, campaign or online play in this test's build.
  EXPECT_EQ(title().menu_captions(), (std::vector<std::string>{"Skirmish", "Settings", "Unit Tree"}));
  // The unit tree opens over the title once, however often it is pressed.
  title().find_button("Unit Tree")->on_pressed();
  TrainingTree* tree = title().unit_tree();
  ASSERT_NE(tree, nullptr);
  title().find_button("Unit Tree")->on_pressed();
  EXPECT_EQ(title().unit_tree(), tree);
  EXPECT_EQ(tree->model().faction, "human");
  // The closed tree is gone from the title only after further frames, so two are run before the
  // check.
  tree->close(false);
  frames(2);
  EXPECT_EQ(title().unit_tree(), nullptr);
  save_a_game();
  // The entries are chosen when the menu is built, so the new save shows up only after building it
  // again.
  title()._main_menu();
  frames(1);
  const std::vector<std::string> with_save = title().menu_captions();
  ASSERT_FALSE(with_save.empty());
  EXPECT_EQ(with_save[0], "Continue");
  const std::string description = SaveGame::describe(SaveGame::read());
  EXPECT_EQ(title().find_button("Continue")->tooltip, description);
  bool note = false;
  // Widgets of a replaced menu stay among the children until they are freed, so those are skipped.
  // Buttons are skipped too, because the description must also stand as a visible line, not just
  // as the tooltip of "Continue".
  for (const auto& c : title().menu->children()) {
    if (!c->freeing() && !c->is_button() && c->caption() == description) note = true;
  }
  EXPECT_TRUE(note);
}

TEST_F(Title, HowToPlayAndItsTipWhileTheTutorialIsUnfinished) {
  MainScene::Services s = start({}, true);
  // Set between start() and show(). Otherwise the scene would start the tutorial and there would
  // be no menu to check.
  session_->tips_seen.set("tutorial_started", Value(true));  // the first launch is behind us
  ASSERT_NE(show(s), nullptr);
  frames(1);
  EXPECT_EQ(title().menu_captions(), (std::vector<std::string>{"How to Play", "Skirmish", "Settings", "Unit Tree"}));
  EXPECT_EQ(title().toast_text(), TitleScreen::NEWCOMER_TIP);
  session_->progress.tutorial = true;
  // Clears the tip by hand first, so that an empty text afterwards proves that the rebuilt menu
  // did not put it up again.
  title()._toast("");
  title()._main_menu();
  frames(1);
  EXPECT_EQ(title().toast_text(), "");
}

TEST_F(Title, TheCampaignMenuShowsTheProgress) {
  show(start({}));
  struct Case {
    bool won;
    const char* path;
    const char* first;
    const char* path_line;  // "" for none
  };
  // A won mission adds the tick to the first entry, and a chosen path adds its line. With neither,
  // the entry is bare and the line is absent.
  const Case cases[] = {{false, "", "1. Rerav or Urirarozu", ""},
                        {true, "honour", "1. Rerav or Urirarozu \u2714", "Your path: Honour"},
                        {true, "fury", "1. Rerav or Urirarozu \u2714", "Your path: Fury"}};
  for (const Case& c : cases) {
    session_->progress.mission1 = c.won;
    session_->progress.path = c.path;
    // Opened directly, since the main menu of this build has no campaign entry to click.
    title().campaign_menu();
    EXPECT_EQ(title().menu_captions(), (std::vector<std::string>{c.first, "2. The Prisoners", "Back"}));
    gui::Button* later = title().find_button("2. The Prisoners");
    EXPECT_TRUE(later->disabled);
    EXPECT_EQ(later->tooltip, "Coming in Phase 2");
    // Declared inside the loop so that it is empty for each case. A case without a path line then
    // compares "" with "".
    std::string line;
    for (const auto& w : title().menu->children()) {
      if (!w->freeing() && !w->is_button() && !w->caption().empty()) line = w->caption();
    }
    EXPECT_EQ(line, c.path_line);
  }
}

TEST_F(Title, SkirmishChoicesAreKeptAsThePartSaysAndShowTheirValue) {
  show(start({}));
  uncovered();
  click("Skirmish");
  ASSERT_NE(title().find_button("L"), nullptr);
  EXPECT_TRUE(title().find_button("Auto")->button_pressed);
  EXPECT_FALSE(title().find_button("L")->button_pressed);
  click("L");
  EXPECT_EQ(session_->map_size, "large");
  // Checks the file as well as the session, so a choice that is applied but never saved fails
  // here.
  EXPECT_EQ(on_disk().map_size, "large");
  // Looks the button up again instead of keeping a pointer, since a click may rebuild the menu.
  EXPECT_TRUE(title().find_button("L")->button_pressed);
  EXPECT_FALSE(title().find_button("Auto")->button_pressed);
  click("Hard");
  EXPECT_EQ(session_->bandits, "hard");
  EXPECT_EQ(on_disk().bandits, "hard");
  click("3", true);  // by touch
  EXPECT_EQ(session_->ai_count, 3);
  EXPECT_TRUE(title().find_button("3")->button_pressed);
  // "Goblin" under "You:" is the first of the two; neither is stored.
  gui::Button* goblin = title().find_button("Goblin");
  ASSERT_NE(goblin, nullptr);
  goblin->press();
  frames(1);
  EXPECT_EQ(session_->player_faction, "goblin");
  const StoredSettings stored = on_disk();
  EXPECT_EQ(stored.map_size, "large");
  click("Back");
  EXPECT_EQ(title().menu_captions(), (std::vector<std::string>{"Skirmish", "Settings", "Unit Tree"}));
}

TEST_F(Title, AMenuSkirmishAndBackToTheTitle) {
  show(start({}));
  uncovered();
  click("Skirmish");
  // Without `last` the click would land on the bandits' "Easy", change that setting and start no
  // match.
  click("Easy", false, true);  // the start row, below the bandits' "Easy"
  auto* game = dynamic_cast<GameScene*>(app_->scene());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->match->ai_level, "easy");
  EXPECT_EQ(sfx_->current_track(), "village");
  ASSERT_TRUE(session_->go_title());
  // The session only asks for the change of scene. The next frame carries it out.
  frames(1);
  ASSERT_NE(scene(), nullptr);
  EXPECT_FALSE(scene()->covered());  // no splash on a return
  EXPECT_EQ(sfx_->current_track(), "title");
  EXPECT_EQ(title().menu_captions()[0], "Skirmish");
}

TEST_F(Title, TheSettingsGridChangesAndSavesTheSettings) {
  show(start({}));
  uncovered();
  click("Settings");
  gui::Button* size = title().find_button("Auto");
  ASSERT_NE(size, nullptr);
  size->press();
  // The same button is read after the press, so it has to change its caption in place and not be
  // replaced.
  EXPECT_EQ(size->text, "100%");
  EXPECT_EQ(on_disk().ui_size, 1.0);
  gui::Button* voice = title().find_button("Hold to talk");
  ASSERT_NE(voice, nullptr);
  voice->press();
  EXPECT_EQ(voice->text, "Open mic");
  gui::Button* music = title().find_button("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->button_pressed);
  music->press();
  EXPECT_FALSE(sfx_->music_on);
  EXPECT_FALSE(on_disk().music);
}

TEST_F(Title, TheSlidersSetTheVolumesAndTheirPercentages) {
  show(start({}));
  title().settings_menu();
  frames(1);
  std::vector<gui::Slider*> sliders;
  std::vector<gui::Label*> labels;
  // Goes through the menu depth first, collecting sliders and percentage labels in the order they
  // appear, so that equal indexes in the two lists belong to the same row.
  std::function<void(gui::Widget&)> walk = [&](gui::Widget& w) {
    for (const auto& c : w.children()) {
      if (c->freeing()) continue;
      if (auto* sl = dynamic_cast<gui::Slider*>(c.get())) sliders.push_back(sl);
      if (auto* l = dynamic_cast<gui::Label*>(c.get()); l != nullptr && l->text.find('%') != std::string::npos) {
        labels.push_back(l);
      }
      walk(*c);
    }
  };
  walk(*title().menu);
  ASSERT_EQ(sliders.size(), 3u);  // music, sound, voices
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->text, "80%");
  sliders[0]->set_value(0.35, true);
  EXPECT_NEAR(sfx_->music_volume, 0.35, 1e-9);
  EXPECT_EQ(labels[0]->text, "35%");
  sliders[1]->set_value(0.55, true);
  EXPECT_NEAR(sfx_->sfx_volume, 0.55, 1e-9);
  // Voices can go above full volume: 1.45 is kept as it is and shown as "145%".
  sliders[2]->set_value(1.45, true);
  EXPECT_NEAR(session_->voice_volume, 1.45, 1e-9);
  EXPECT_EQ(labels[2]->text, "145%");
  const StoredSettings saved = on_disk();
  EXPECT_NEAR(saved.music_volume, 0.35, 1e-9);
  EXPECT_NEAR(saved.sfx_volume, 0.55, 1e-9);
  EXPECT_NEAR(saved.voice_volume, 1.45, 1e-9);
}

TEST_F(Title, TheUpdateButtonFollowsTheUpdateCheck) {
  show(start({}));
  gui::Button* b = title().update_button();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->visible);
  updates_->latest = "99.0";
  // Setting the field alone changes nothing on screen. The button follows the signal, so each
  // change has to be announced.
  updates_->changed.emit();
  EXPECT_TRUE(b->visible);
  EXPECT_EQ(b->text, "Get the new v99.0");
  updates_->min_online = "98.0";
  updates_->changed.emit();
  EXPECT_EQ(b->text, "Update needed: v99.0");
  // Once the title is gone nothing is left listening.
  ASSERT_TRUE(session_->start_skirmish("easy", 1, 1));
  // The frame replaces the title with the match. The signal after it would call into a destroyed
  // title if the title had stayed connected.
  frames(1);
  updates_->changed.emit();
}

TEST_F(Title, AFirstLaunchStartsTheTutorialOnce) {
  struct Case {
    bool done, tip, save;
    bool starts;
  };
  // Only a player with no finished tutorial, no earlier offer and no save gets the tutorial. Each
  // of the other rows sets just one of the three, showing that one is enough to hold it back.
  const Case cases[] = {{false, false, false, true},
                        {true, false, false, false},
                        {false, true, false, false},
                        {false, false, true, false}};
  for (const Case& c : cases) {
    // Run by hand so that each case has an empty user folder, a new app and a first visit. The
    // framework's own SetUp and TearDown still pair up around the loop.
    TearDown();
    SetUp();
    MainScene::Services s = start({}, true);
    session_->progress.tutorial = c.done;
    if (c.tip) session_->tips_seen.set("tutorial_started", Value(true));
    if (c.save) save_a_game();
    show(s);
    frames(2);
    EXPECT_EQ(tutorials_, c.starts ? 1 : 0) << c.done << c.tip << c.save;
    // In the row with the tip, the mark was set only in memory and nothing saved it, so the file
    // still reads false. It reads true only where the launch itself stored it.
    EXPECT_EQ(on_disk().tips_seen.get_bool("tutorial_started", false), c.starts);
  }
}

TEST_F(Title, SplashShotsUseNoneOfTheOneTimeOffer) {
  MainScene::Services s = start({"--splash-shots", dir_ + "/splash"}, true);
  show(s);
  // Up to 240 frames of 0.1 s, 24 seconds in all, though the run should quit by itself before
  // that.
  frames(24 * 10, 0.1);
  EXPECT_TRUE(app_->quitting());
  EXPECT_EQ(app_->exit_code(), 0);
  EXPECT_EQ(tutorials_, 0);
  EXPECT_FALSE(session_->tips_seen.has("tutorial_started"));
  // Not even a settings file may appear, or taking the pictures would leave a trace in the
  // player's folder.
  EXPECT_FALSE(UserFiles::exists(SettingsFile::FILE_NAME));
  for (const char* n : {"splash_studio", "splash_studio_name", "splash_intro", "splash_intro_title", "splash_title"}) {
    EXPECT_TRUE(fs::exists(dir_ + "/splash/" + n + ".png")) << n;
  }
}

TEST_F(Title, TheShotsModeWritesItsThreePicturesAndEnds) {
  // None of these folders exists yet, so the run has to create the whole path.
  const std::string out = dir_ + "/a/b/shots";
  show(start({"--shots", out}));
  EXPECT_FALSE(scene()->covered());  // "--shots" means no splash
  frames(60 * 10);
  EXPECT_TRUE(app_->quitting());
  EXPECT_EQ(app_->exit_code(), 0);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().filename().string());
  // A folder's files are listed in no fixed order. Comparing the whole sorted list also shows that
  // no fourth file was written.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"title.png", "title_settings.png", "title_skirmish.png"}));
}

TEST_F(Title, AFolderThatCannotBeWrittenEndsTheShotsWithAFailure) {
  {
    // A regular file stands where a folder is needed, so "blocker/shots" cannot be created. The
    // block closes the stream, which puts the file on disk first.
    std::ofstream blocker(dir_ + "/blocker");
    blocker << "a file where the folder should be";
  }
  const std::string out = dir_ + "/blocker/shots";
  show(start({"--shots", out}));
  frames(60 * 10);
  EXPECT_TRUE(app_->quitting());
  EXPECT_EQ(app_->exit_code(), 1);
  EXPECT_TRUE(logged("FAIL cannot write " + out + "/title.png: "));
  // The second message shows that a failed picture does not stop the run. The failure is kept for
  // the exit code.
  EXPECT_TRUE(logged("FAIL cannot write " + out + "/title_settings.png: "));
}

TEST_F(Title, SwitchesPickTheRunAndALaterVisitIgnoresThem) {
  MainScene::Services s = start({"--autotest"});
  show(s);
  EXPECT_TRUE(app_->quitting());
  EXPECT_EQ(app_->exit_code(), 1);
  EXPECT_TRUE(logged("FAIL --autotest not built"));
  EXPECT_EQ(scene()->title(), nullptr);  // no title was built

  // A later visit (a return from a game) shows the title and no splash.
  MainScene* again = show(s);
  ASSERT_NE(again, nullptr);
  // The same services still carry "--autotest", but this is the second visit of the run, so the
  // title is built all the same.
  EXPECT_NE(again->title(), nullptr);
  EXPECT_FALSE(again->covered());
}

TEST_F(Title, TheLobbyModeNeedsTheOnlineMenu) {
  // The services of these tests include no online menu, so the mode ends with a failure in the
  // first frame instead of waiting for a lobby.
  show(start({"--lobby-shots", dir_ + "/lobby", "host"}));
  EXPECT_TRUE(app_->quitting());
  EXPECT_EQ(app_->exit_code(), 1);
  EXPECT_TRUE(logged("FAIL --lobby-shots: the online menu is not part of this build"));
}

TEST_F(Title, TheSplashFadesItsCoverFromTheTitle) {
  show(start({}));
  EXPECT_TRUE(scene()->covered());
  EXPECT_EQ(sfx_->current_track(), "title");
  // One second is enough for the cover to go. The title's music is already playing while the cover
  // is up.
  frames(60);
  EXPECT_FALSE(scene()->covered());
}

TEST_F(Title, TheDebugStressFileStartsAStressMatch) {
  {
    std::string reason;
    // Written before the scene is shown, since the launch looks for it. The text "3 2.0" ends up
    // as an ai_count of 2 and a stress scale of 2.0.
    ASSERT_TRUE(UserFiles::write_text(Startup::STRESS_FILE, "3 2.0\n", reason)) << reason;
  }
  show(start({}, false, true));
  frames(2);
  auto* game = dynamic_cast<GameScene*>(app_->scene());
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->match->stress);
  EXPECT_EQ(game->match->ai_count, 2);
  EXPECT_EQ(session_->stress_scale, 2.0);
  // The file is used up by the launch that reads it, so the next launch is a normal one.
  EXPECT_FALSE(UserFiles::exists(Startup::STRESS_FILE));
}

TEST_F(Title, MenuPicturesForALookByEye) {
  MainScene::Services s = start({"--no-splash-here"}, true);
  session_->tips_seen.set("tutorial_started", Value(true));  // the menu, not the first launch's tutorial
  // Gives the pictured menu its "Continue" entry and the line that describes the save.
  save_a_game();
  updates_->latest = "9.0";
  show(s, MainScene::Backdrop::Village);
  updates_->changed.emit();
  // 90 frames, a second and a half, leave time for a cover to fade before the first picture.
  frames(90);
  write_menu_picture("main_menu");
  title().skirmish_menu();
  frames(2);
  write_menu_picture("skirmish_menu");
  title().settings_menu();
  frames(2);
  write_menu_picture("settings_menu");
}

}  // namespace
}  // namespace ewt
