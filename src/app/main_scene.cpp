/*
 * Turns the user's switches into one kind of run when the scene is entered, and for a title run
 * builds the background match and the title screen over it. The decision is kept in dispatch_,
 * which the splash and the per-frame screenshot steps read later. A run of another kind leaves
 * enter() early with no title built, so frame() and draw() test their parts before use. Work that
 * starts another match is deferred through the app and captures copies or the session, not this
 * scene.
 */
#include "app/main_scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/lobby_shots.h"
#include "app/title_match.h"
#include "app/title_screen.h"
#include "core/console.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "session/session.h"
#include "sim/save/save_game.h"
#include "sound/sfx.h"
#include "ui/ui.h"

namespace ewt {

namespace {

// Once per run: the user's switches were read, the splash ran.
bool g_switches_read = false;
bool g_splash_done = false;

// A picture of the splash: `at` counts seconds on shots_t_, which runs on from the first titled
// frame and is not reset between these pictures.
struct SplashShot {
  double at;
  const char* name;
};
// The times must rise, since shots_frame() walks the table in order and waits for the current
// entry only. The last entry also ends the program.
constexpr SplashShot kSplashShots[] = {{2.0, "splash_studio"},
                                       {8.5, "splash_studio_name"},
                                       {13.0, "splash_intro"},
                                       {19.0, "splash_intro_title"},
                                       {23.0, "splash_title"}};

}  // namespace

// Without services enter() skips the switches, the music and the splash, and builds just a title
// whose session, net and voice are null.
MainScene::MainScene(Backdrop backdrop) : backdrop_(backdrop) {}

MainScene::MainScene(Services services, Backdrop backdrop)
    : services_(std::move(services)), has_services_(true), backdrop_(backdrop) {}

// Deferred calls and screenshot callbacks hold a weak pointer to this flag and test it before they
// touch the scene.
MainScene::~MainScene() { *alive_ = false; }

void MainScene::new_run_for_tests() {
  g_switches_read = false;
  g_splash_done = false;
}

bool MainScene::covered() const { return static_cast<bool>(cover_); }

// Asks the app to quit with exit code 1 but returns normally, so a caller must still leave its own
// path.
void MainScene::fail(const std::string& line) {
  Console::print("%s", line.c_str());
  app().quit(1);
}

void MainScene::enter() {
  if (has_services_) {
    // Read before the flag is set: the first scene of the run passes true, and a later return to
    // the title passes false.
    const bool first = !g_switches_read;
    g_switches_read = true;
    dispatch_ = Startup::decide(services_.args, first, services_.debug_build);
    switch (dispatch_.kind) {
      case Dispatch::Kind::SoundCheck:
        if (services_.runner.sound_check) {
          services_.runner.sound_check();
        } else {
          fail("FAIL --sound-check not built");
        }
        return;
      case Dispatch::Kind::Runner:
        if (services_.runner.start) {
          // Both are copied into the deferred call, which therefore works even if this scene has
          // been replaced by then.
          const std::vector<std::string> args = services_.args;
          auto start = services_.runner.start;
          app().call_deferred([start, args] { start(args); });
        } else {
          fail("FAIL " + dispatch_.runner_switch + " not built");
        }
        return;
      case Dispatch::Kind::Stress: {
        Session* s = services_.session;
        const StressOrder order = dispatch_.stress;
        if (s != nullptr) app().call_deferred([s, order] { s->start_stress(order.clans, order.scale); });
        return;
      }
      case Dispatch::Kind::Fail:
        fail(dispatch_.failure);
        return;
      case Dispatch::Kind::Title:
        if (!dispatch_.stress_note.empty()) Console::warn("%s", dispatch_.stress_note.c_str());
        break;
    }
  }
  // Reached by a title run, or by a scene without services.
  build_title();
  if (!has_services_) return;
  if (services_.sfx != nullptr) services_.sfx->play_music("title");
  if (!dispatch_.lobby_dir.empty()) {
    // Marked as done although it did not run, so a title loaded after the lobby pictures does not
    // start it.
    g_splash_done = true;
    std::unique_ptr<LobbyDriver> driver = services_.lobby ? services_.lobby() : nullptr;
    if (!driver) {
      fail("FAIL --lobby-shots: the online menu is not part of this build");
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(dispatch_.lobby_dir, ec);  // a failure shows as failed pictures
    // A service: the run goes on across the change to the match.
    app().add_service(std::make_unique<LobbyShots>(dispatch_.lobby_dir, dispatch_.lobby_role, std::move(driver),
                                                   services_.session));
    return;
  }
  if (dispatch_.splash && !g_splash_done) {
    g_splash_done = true;
    run_splash();
  }
  // shots_dir wins when both are given, the same choice shots_frame() makes.
  if (!dispatch_.shots_dir.empty() || !dispatch_.splash_dir.empty()) {
    std::error_code ec;
    const std::string& dir = !dispatch_.shots_dir.empty() ? dispatch_.shots_dir : dispatch_.splash_dir;
    std::filesystem::create_directories(dir, ec);  // a failure shows as failed pictures
  }
}

// The background match is entered and driven by this scene directly, not by the app. Ui gets its
// assets before the title screen is made.
void MainScene::build_title() {
  if (backdrop_ == Backdrop::Village) {
    bg_ = std::make_unique<TitleMatch>();
    bg_->attach_view(app().assets());
    bg_->enter(app().canvas().size());
  }
  if (Ui::assets() == nullptr) Ui::init(&app().assets());
  TitleScreen::Env env;
  env.app = &app();
  env.session = services_.session;
  env.updates = services_.updates;
  env.sandbox_row = services_.sandbox_row;
  env.net = services_.net;
  env.voice = services_.voice;
  title_ = std::make_unique<TitleScreen>(env);
}

// Needs title_ to exist, because the cover is a widget in its interface. When the tutorial is
// about to start, it returns with cover_t_ still at -1, so the screen stays black and the title
// music does not return.
void MainScene::run_splash() {
  Sfx* sfx = services_.sfx;
  if (sfx != nullptr) sfx->play_music("", 0.3);  // clears the track, so "title" plays again below
  auto& cover = title_->ui.base().make<gui::ColorRect>(Color::rgba(0, 0, 0, 255));
  cover.fill_parent();
  cover.name = "splash_cover";
  cover_ = cover.ref<gui::ColorRect>();
  // The studio video and the title video: neither is part of this build,
  // and a missing video continues at once.
  if (dispatch_.first_launch_check && first_launch()) return;
  if (sfx != nullptr) sfx->play_music("title", 1.0);
  // Any value from 0 up lets frame() run the fade.
  cover_t_ = 0.0;
}

// Does more than ask: a true result means the tutorial is already marked, saved and queued. A
// session without the story, finished tutorial progress, an earlier start or a save with content
// each give false.
bool MainScene::first_launch() {
  Session* s = services_.session;
  if (s == nullptr || !s->has_story("tutorial")) return false;
  if (s->progress.tutorial || s->tips_seen.get_bool("tutorial_started", false)) return false;
  // A save that exists but reads as empty does not count as earlier play.
  if (SaveGame::exists() && SaveGame::read().size() > 0) return false;
  // Marked and saved before the tutorial begins, so leaving it halfway does not start it again at
  // the next launch.
  s->tips_seen.set("tutorial_started", Value(true));
  s->save();
  app().call_deferred([s] { s->start_tutorial(); });
  return true;
}

void MainScene::tick(double dt) {
  if (bg_) bg_->tick(dt);
}

void MainScene::frame(double dt) {
  if (bg_) bg_->frame(dt);
  if (!title_) return;
  title_->frame(dt);
  if (cover_ && cover_t_ >= 0.0) {
    // A NaN, infinite or negative step adds nothing, so the fade cannot jump or run backwards.
    cover_t_ += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    // With COVER_FADE at 0.7, 0.35 seconds give alpha 0.5, and 0.7 or more give 0.
    cover_->alpha = std::max(0.0, 1.0 - cover_t_ / COVER_FADE);
    if (cover_t_ >= COVER_FADE) {
      cover_->queue_free();
      cover_.reset();
    }
  }
  shots_frame(dt);
  std::weak_ptr<bool> alive = alive_;
  // The scene may be gone when this runs, so the flag is tested before title_ is read.
  app().call_deferred([this, alive] {
    if (auto a = alive.lock(); a && *a && title_) title_->ui.end_frame();
  });
}

// Requests one picture; `last` makes its callback end the program. The exit code is 1 if this
// picture or one reported earlier failed, otherwise 0.
void MainScene::shoot(const std::string& dir, const std::string& name, bool last) {
  const std::string path = dir + "/" + name + ".png";
  shots_pending_ += 1;
  std::weak_ptr<bool> alive = alive_;
  App* a = &app();
  // The callback can outlive the scene, so it carries its own path and app pointer. In that case
  // the last picture still quits, judged by its own result alone.
  app().request_screenshot(path, std::nullopt, [this, alive, a, path, last](bool ok, std::string reason) {
    if (!ok) Console::print("FAIL cannot write %s: %s", path.c_str(), reason.c_str());
    if (auto live = alive.lock(); live && *live) {
      shots_failed_ = shots_failed_ || !ok;
      shots_pending_ -= 1;
      if (last) a->quit(shots_failed_ ? 1 : 0);
    } else if (last) {
      a->quit(ok ? 0 : 1);
    }
  });
}

// A small state machine that moves at most one step per frame. For the title pictures, steps 0, 2
// and 4 wait and shoot, steps 1 and 3 open the next menu a frame after the previous request, and 5
// is the end.
void MainScene::shots_frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  if (!dispatch_.shots_dir.empty()) {
    shots_t_ += dt;
    const std::string& dir = dispatch_.shots_dir;
    if (shots_step_ == 0 && shots_t_ >= TITLE_SHOT_AT) {
      shoot(dir, "title", false);
      shots_step_ = 1;
      shots_t_ = 0.0;
    } else if (shots_step_ == 1) {
      title_->skirmish_menu();
      shots_step_ = 2;
      // The menu's wait of MENU_SHOT_AFTER starts from its opening, not from the picture before
      // it.
      shots_t_ = 0.0;
    } else if (shots_step_ == 2 && shots_t_ >= MENU_SHOT_AFTER) {
      shoot(dir, "title_skirmish", false);
      shots_step_ = 3;
    } else if (shots_step_ == 3) {
      title_->settings_menu();
      shots_step_ = 4;
      shots_t_ = 0.0;
    } else if (shots_step_ == 4 && shots_t_ >= MENU_SHOT_AFTER) {
      shoot(dir, "title_settings", true);
      shots_step_ = 5;
    }
  } else if (!dispatch_.splash_dir.empty()) {
    shots_t_ += dt;
    const int n = static_cast<int>(std::size(kSplashShots));
    // The bound keeps the index inside the table once all five are taken. After a 10 second frame
    // the 2.0 picture is taken now and the 8.5 one on the next frame.
    if (shots_step_ < n && shots_t_ >= kSplashShots[shots_step_].at) {
      shoot(dispatch_.splash_dir, kSplashShots[shots_step_].name, shots_step_ == n - 1);
      shots_step_ += 1;
    }
  }
}

void MainScene::draw(Canvas& canvas) {
  Vec2 size = canvas.size();
  // The plain colour is what shows behind the title when there is no background match.
  canvas.fill_rect(Rect(0.0, 0.0, size.x, size.y), kBackground);
  if (bg_) bg_->draw(canvas);
  if (title_) title_->draw(canvas);
}

}  // namespace ewt
