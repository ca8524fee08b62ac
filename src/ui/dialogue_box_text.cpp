#include "ui/dialogue_box_text.h"

#include <algorithm>

#include "platform/gui_button.h"
#include "platform/text_face.h"
#include "ui/ui.h"

namespace ewt::ui_text {

std::vector<std::string> wrap(std::string_view utf8, int px, double width) {
  if (utf8.empty()) return {};
  return Ui::font().wrap(utf8, px, std::max(1.0, width));
}

double line_height(int px) { return std::max<double>(px, Ui::font().line_height(px)); }

Vec2 measure(std::string_view utf8, int px, int outline) { return Ui::font().measure(utf8, px, outline); }

void draw(Canvas& canvas, std::string_view utf8, Vec2 pos, int px, Color color, int outline, Color outline_color,
          TextAlign align) {
  if (utf8.empty()) return;
  // Rendered opaque and faded by the tint, so a fading text is one picture.
  auto img = Ui::font().render(utf8, px, color.with_alpha(255), outline, outline_color.with_alpha(255));
  if (!img || img->empty()) return;
  // The picture carries the outline around the text: keep the text itself at pos.
  double x = pos.x - outline;
  if (align == TextAlign::Center) x = pos.x - img->width() / 2.0;
  if (align == TextAlign::Right) x = pos.x - img->width() + outline;
  canvas.draw_image(*img, Rect(0, 0, img->width(), img->height()),
                    Rect(x, pos.y - outline, img->width(), img->height()), Color::rgba(255, 255, 255, color.a));
}

void play(const std::function<void(const std::string&)>& hook, const std::string& sound) {
  if (hook) {
    hook(sound);
  } else if (auto& kit = gui::Button::sound_hook()) {
    kit(sound);
  }
}

}  // namespace ewt::ui_text
