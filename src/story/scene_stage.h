#pragma once
// SceneStage: the stage a match scene lends its story. The camera rig, the
// world view's night tint, the player's Controls and the input queue are
// the scene's own; the HUD's parts (objectives, cut-scene look, panels) and
// the dialogue box are reached through the hooks below, which the scene
// sets for the parts it has. Without a hook: objectives and panels are
// shown as toasts of the match, and a talk ends at once.
#include <functional>

#include "story/story_stage.h"

namespace ewt {

class Controls;
class Match;
class WorldView;

class SceneStage : public StoryStage {
 public:
  SceneStage(Match& match, CameraRig& cam, WorldView* view, Controls* controls, InputQueue* input);

  std::function<void(const std::string&, const std::vector<StoryObjective>&)> on_objectives;
  std::function<void(bool)> on_cinematic;
  std::function<void(const std::string&, const std::vector<StoryPanelLine>&, const std::vector<StoryButton>&)>
      on_panel;
  std::function<void(std::vector<StoryLine>, std::function<void()>)> on_say;
  std::function<bool()> on_talking;

  Vec2 camera() const override;
  double camera_zoom() const override;
  Rect camera_view() const override;
  void snap_to(Vec2 p, double zoom = -1.0) override;
  std::shared_ptr<CameraGlide> glide_to(Vec2 p, double seconds) override;
  void shake(double amount) override;
  void set_night(Color tint) override;
  void set_objectives(const std::string& title, const std::vector<StoryObjective>& items) override;
  void set_cinematic(bool on) override;
  void menu_panel(const std::string& title, const std::vector<StoryPanelLine>& lines,
                  const std::vector<StoryButton>& buttons) override;
  void set_input(bool on) override;
  void select(const std::vector<EntityId>& ids) override;
  void say(std::vector<StoryLine> lines, std::function<void()> done) override;
  bool talking() const override;
  InputQueue* input() override { return input_; }

 private:
  Match& match_;
  CameraRig& cam_;
  WorldView* view_;
  Controls* controls_;
  InputQueue* input_;
};

}  // namespace ewt
