/*
 * Computes the default view rectangle and completes the headless stage, which records each request
 * and finishes it at once, so a waiting story is not held up.
 */
#include "story/story_stage.h"

namespace ewt {

Rect StoryStage::camera_view() const {
  const double z = camera_zoom() > 0.0 ? camera_zoom() : CameraRig::ZOOM_DEFAULT;
  // At zoom 0.8 the view is 1600 x 900 world units. The fallback above keeps the divisor over
  // zero.
  const Vec2 size(1280.0 / z, 720.0 / z);
  const Vec2 c = camera();
  return Rect(c.x - size.x / 2.0, c.y - size.y / 2.0, size.x, size.y);
}

Rect NullStage::camera_view() const { return StoryStage::camera_view(); }

std::shared_ptr<CameraGlide> NullStage::glide_to(Vec2 p, double seconds) {
  auto g = std::make_shared<CameraGlide>();
  g->from = cam;
  g->to = p;
  g->seconds = seconds;
  // The glide is handed back already finished, with the camera at its target.
  g->elapsed = seconds;
  g->running = false;
  cam = p;
  return g;
}

void NullStage::menu_panel(const std::string& t, const std::vector<StoryPanelLine>& lines,
                           const std::vector<StoryButton>& buttons) {
  panel_title = t;
  panel_lines = lines;
  panel_buttons = buttons;
}

void NullStage::say(std::vector<StoryLine> lines, std::function<void()> done) {
  said.insert(said.end(), lines.begin(), lines.end());
  if (done) done();
}

}  // namespace ewt
