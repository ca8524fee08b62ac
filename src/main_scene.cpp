/*
 * Fills the whole canvas, then draws one line of text, using its measured height to centre it
 * vertically while TextAlign::Center handles the horizontal.
 */
#include "main_scene.h"

#include "platform/canvas.h"

namespace ewt {

void MainScene::draw(Canvas& canvas) {
  const std::string text = version_text();
  Vec2 size = canvas.size();
  canvas.fill_rect(Rect(0.0, 0.0, size.x, size.y), kBackground);
  Vec2 text_size = canvas.measure_text(text, kTextPx);
  canvas.draw_text(text, {size.x / 2.0, (size.y - text_size.y) / 2.0}, kTextPx, kTextColour,
                   TextAlign::Center);
}

}  // namespace ewt
