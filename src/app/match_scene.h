#pragma once
// The in-match scene of a skirmish: the match with its computer clans and
// goblin camps, the camera, the world view, the fog of war and the player's
// Controls, wired together.
//
// Each drawn frame: the camera (keyboard pan, glides, shake), the fog, the
// world view, the controls (hover, marks, long press), the match's own
// presentation step and the HUD; then the world, the controls' overlays and
// the HUD are drawn (without a HUD the latest toasts show as plain lines).
// Input no widget took goes to the camera's key tracking and to Controls.
//
// Sounds, voice lines and toasts of the battle reach the player through the
// scene's presenter (sound through Sfx when it runs); effects pass through
// the world view's presenter in front of it.
#include <cstdint>
#include <functional>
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
class Hud;
class HudControlsLink;
class SceneStage;
class Story;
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
  Hud* hud() const { return hud_; }
  // The session whose starters, settings and tips the HUD uses (set by
  // whoever makes the scene; without one the HUD's buttons replay this
  // skirmish or return to a plain title).
  Session* session = nullptr;
  // The worst round trip to the other players in ms (network games; empty: none).
  std::function<int()> worst_ping;
  Fog* fog() const { return fog_; }

  // The toasts on screen now, oldest first.
  struct Toast {
    std::string text;
    double left = 0.0;  // seconds
  };
  const std::deque<Toast>& toasts() const { return toasts_; }

  // --- story ---
  // The match's story node (the campaign, the tutorial) and the stage the
  // scene lends it from enter() on; null for a match without a story.
  Story* story() const { return story_; }
  SceneStage* story_stage() const { return story_stage_.get(); }

 private:
  class Out;  // the scene's presenter
  void build(const SessionWiring::MatchSetUp& set_up);

  Options options_;
  std::unique_ptr<Out> out_;
  std::unique_ptr<WorldView> view_;
  Controls* controls_ = nullptr;
  Fog* fog_ = nullptr;
  // The HUD (owned by the match) and what it asks of Controls.
  Hud* hud_ = nullptr;
  std::unique_ptr<HudControlsLink> hud_link_;
  Connection ui_size_conn_;
  void hud_enter();
  std::deque<Toast> toasts_;
  // --- story ---
  void story_enter();
  Story* story_ = nullptr;
  std::unique_ptr<SceneStage> story_stage_;
};

}  // namespace ewt
