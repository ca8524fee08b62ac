#pragma once
// The main scene: the first scene of the run and the one every return to the
// title loads again. On its first load it decides what the run is (see
// startup.h): the runner's sound check or a scenario run, the debug stress
// match, or the title screen. The title shows the background match (a live
// village seen through a drifting camera) under the title screen's
// interface, once per run after the splash; its screenshot modes take their
// pictures and end the program.
//
// The splash plays the studio video and the title video when they exist;
// without them each part continues at once, so the splash is the music
// fade, the first-launch check and the black cover fading from the title.
//
// The background can be switched off (a plain backdrop), as the menu video
// will do.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lobby_shots.h"
#include "app/startup.h"
#include "platform/color.h"
#include "platform/gui_widget.h"
#include "platform/scene.h"
#include "session/updates.h"

namespace ewt {

class Session;
class Sfx;
class TitleMatch;
class TitleScreen;
class Net;
class Voice;

class MainScene : public Scene {
 public:
  static constexpr Color kBackground = Color::rgba(0x1d, 0x2b, 0x36);
  static constexpr double COVER_FADE = 0.7;
  static constexpr double TITLE_SHOT_AT = 3.0;
  static constexpr double MENU_SHOT_AFTER = 0.5;

  enum class Backdrop { Village, Plain };

  // The scenario runner's entry points; empty until it is part of the build.
  struct Runner {
    std::function<void()> sound_check;
    std::function<void(const std::vector<std::string>&)> start;
  };
  struct Services {
    Session* session = nullptr;
    Updates* updates = nullptr;
    Sfx* sfx = nullptr;
    std::vector<std::string> args;  // the user's switches
    bool debug_build = false;
    bool sandbox_row = false;  // EWT_SANDBOX set and not a phone or tablet build
    Net* net = nullptr;        // online play; null: none in this run
    Voice* voice = nullptr;
    Runner runner;
    // The online menu's side of the lobby screenshot mode; empty until it is
    // part of the build.
    std::function<std::unique_ptr<LobbyDriver>()> lobby;
  };

  explicit MainScene(Backdrop backdrop = Backdrop::Village);
  explicit MainScene(Services services, Backdrop backdrop = Backdrop::Village);
  ~MainScene() override;

  static std::string version_text() { return "v" + Updates::mine(); }
  // Forgets that the switches were read and the splash ran (tests only).
  static void new_run_for_tests();

  void enter() override;
  void tick(double dt) override;
  void frame(double dt) override;
  void draw(Canvas& canvas) override;

  TitleMatch* background() const { return bg_.get(); }
  TitleScreen* title() const { return title_.get(); }
  const Dispatch& dispatch() const { return dispatch_; }
  // The black cover of the splash is up.
  bool covered() const;

 private:
  void build_title();
  void run_splash();
  // A first launch starts the tutorial; true when it did.
  bool first_launch();
  void shots_frame(double dt);
  void shoot(const std::string& dir, const std::string& name, bool last);
  void fail(const std::string& line);

  Services services_;
  bool has_services_ = false;
  Backdrop backdrop_;
  Dispatch dispatch_;
  std::unique_ptr<TitleMatch> bg_;
  std::unique_ptr<TitleScreen> title_;
  gui::WidgetRef<gui::ColorRect> cover_;
  double cover_t_ = -1.0;  // seconds of its fade, -1 while it holds
  // The screenshot modes.
  double shots_t_ = 0.0;
  int shots_step_ = 0;
  int shots_pending_ = 0;
  bool shots_failed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ewt
