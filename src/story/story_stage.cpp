#include "story/story_stage.h"

namespace ewt {

std::shared_ptr<CameraGlide> NullStage::glide_to(Vec2 p, double seconds) {
  auto g = std::make_shared<CameraGlide>();
  g->from = cam;
  g->to = p;
  g->seconds = seconds;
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
