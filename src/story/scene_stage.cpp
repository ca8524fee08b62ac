/*
 * Passes a story's requests on to what the scene lent it: camera calls go to the rig, the night
 * tint to the world view, input and selection to the controls, and HUD or dialogue requests to the
 * hooks. The match and the rig are held by reference and must outlive the stage; a null view or
 * null controls drops the request. Hooks are tested at each call, so the scene may set them after
 * construction.
 */
#include "story/scene_stage.h"

#include "sim/match.h"
#include "ui/controls.h"
#include "world/world_view.h"

namespace ewt {

SceneStage::SceneStage(Match& match, CameraRig& cam, WorldView* view, Controls* controls, InputQueue* input)
    : match_(match), cam_(cam), view_(view), controls_(controls), input_(input) {}

Vec2 SceneStage::camera() const { return cam_.position; }

double SceneStage::camera_zoom() const { return cam_.safe_zoom(); }

Rect SceneStage::camera_view() const { return cam_.view_rect(); }

void SceneStage::snap_to(Vec2 p, double zoom) {
  if (zoom > 0.0) cam_.zoom = zoom;
  cam_.snap_to(p);
}

std::shared_ptr<CameraGlide> SceneStage::glide_to(Vec2 p, double seconds) { return cam_.glide_to(p, seconds); }

void SceneStage::shake(double amount) { cam_.shake(amount); }

void SceneStage::set_night(Color tint) {
  if (view_ != nullptr) view_->night = tint;
}

void SceneStage::set_objectives(const std::string& title, const std::vector<StoryObjective>& items) {
  if (on_objectives) {
    on_objectives(title, items);
  } else if (!items.empty() && !items.back().done) {
    // The last item is taken as the current objective; when it is already done, nothing is shown.
    match_.presenter().toast(items.back().text);
  }
}

void SceneStage::set_cinematic(bool on) {
  if (on_cinematic) on_cinematic(on);
}

void SceneStage::menu_panel(const std::string& title, const std::vector<StoryPanelLine>& lines,
                            const std::vector<StoryButton>& buttons) {
  if (on_panel) {
    on_panel(title, lines, buttons);
    return;
  }
  // The banner takes the title and the first line; the buttons have no counterpart here.
  match_.presenter().banner(title, lines.empty() ? std::string() : lines.front().text, 6.0);
}

void SceneStage::set_input(bool on) {
  if (controls_ != nullptr) controls_->set_enabled(on);
}

void SceneStage::select(const std::vector<EntityId>& ids) {
  if (controls_ != nullptr) controls_->set_selection_ids(ids);
}

void SceneStage::say(std::vector<StoryLine> lines, std::function<void()> done) {
  if (on_say) {
    on_say(std::move(lines), std::move(done));
    return;
  }
  // Calling back at once lets a story that waits for the talk go on without a dialogue box.
  if (done) done();
}

bool SceneStage::talking() const { return on_talking && on_talking(); }

}  // namespace ewt
