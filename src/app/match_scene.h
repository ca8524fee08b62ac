#pragma once
// The in-match scene of a skirmish: the match with its computer clans and
// goblin camps, the camera, the world view, the fog of war and the player's
// Controls, wired together.
//
// Each drawn frame: the camera (keyboard pan, glides, shake), the fog, the
// world view, the controls (hover, marks, long press) and the match's own
// presentation step; then the world and the controls' overlays are drawn,
// with the latest toasts as plain lines until the HUD takes them over.
// Input no widget took goes to the camera's key tracking and to Controls.
//
// Sounds, voice lines and toasts of the battle reach the player through the
// scene's presenter (sound through Sfx when it runs); effects pass through
// the world view's presenter in front of it.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/scene.h"
#include "session/session.h"
#include "sim/match.h"
#include "sim/presenter.h"
#include "sim/setup_choices.h"
#include "world/camera_rig.h"

namespace ewt {

class Controls;
class Fog;
class WorldView;

class MatchScene : public Scene {
 public:
  struct Options {
    int64_t seed = 1;
    std::string level = "easy";
    int opponents = 1;
    SetupChoices choices;
  };

  // A skirmish of its own (the temporary "--skirmish" start, tests).
  explicit MatchScene(Options options);
  // A match a session starter plans: the scene gives the match its
  // presenter, then `set_up` sets it up with the scene's own parts (fog and
  // input) laid over the starter's hooks.
  explicit MatchScene(const SessionWiring::MatchSetUp& set_up);
  ~MatchScene() override;

  void enter() override;
  void tick(double dt) override;
  void frame(double dt) override;
  void draw(Canvas& canvas) override;
  bool input(const InputEvent& e) override;

  Match match;
  CameraRig cam;
  WorldView* view() const { return view_.get(); }
  Controls* controls() const { return controls_; }
  Fog* fog() const { return fog_; }

  // The toasts on screen now, oldest first.
  struct Toast {
    std::string text;
    double left = 0.0;  // seconds
  };
  const std::deque<Toast>& toasts() const { return toasts_; }

 private:
  class Out;  // the scene's presenter
  void build(const SessionWiring::MatchSetUp& set_up);

  Options options_;
  std::unique_ptr<Out> out_;
  std::unique_ptr<WorldView> view_;
  Controls* controls_ = nullptr;
  Fog* fog_ = nullptr;
  std::deque<Toast> toasts_;
};

}  // namespace ewt
