#include "main_scene.h"

#include "platform/canvas.h"

namespace ewt {

void MainScene::draw(Canvas& canvas) {
  canvas.clear(kBackground);
  const std::string text = version_text();
  Vec2 size = canvas.size();
  Vec2 text_size = canvas.measure_text(text, kTextPx);
  canvas.draw_text(text, {size.x / 2.0, (size.y - text_size.y) / 2.0}, kTextPx, kTextColour,
                   TextAlign::Center);
}

}  // namespace ewt
