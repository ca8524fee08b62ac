/*
 * Draws a round button from plain circles: shadow, ink rim, dark lower disc, coloured face and
 * highlight, then icon and caption. Sizes are in widget units and become canvas pixels through
 * p.at() and p.scale, while p.alpha fades every layer. A press lowers the face, highlight, icon
 * and caption by 3 units; the shadow, rim and lower disc stay put.
 */
#include "ui/hud_round_button.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/text_face.h"
#include "ui/ui.h"

namespace ewt {

namespace {
// k changes the brightness and alpha the opacity. Clamping comes before the cast because
// converting an out-of-range double to uint8_t is undefined. A channel of 200 with k 0.55 becomes
// 110.
Color scaled(Color c, double k, double alpha) {
  return Color{static_cast<uint8_t>(std::clamp(c.r * k, 0.0, 255.0)), static_cast<uint8_t>(std::clamp(c.g * k, 0.0, 255.0)),
               static_cast<uint8_t>(std::clamp(c.b * k, 0.0, 255.0)),
               static_cast<uint8_t>(std::clamp(c.a * alpha, 0.0, 255.0))};
}
}  // namespace

HudRoundButton::HudRoundButton(double diameter, bool is_red, std::shared_ptr<const Image> picture, std::string caption)
    : gui::Button(std::move(caption)), red(is_red) {
  round = true;
  min_size = {diameter, diameter};
  icon = std::move(picture);
  // Stores an address, so the shared font must outlive the button.
  face = &Ui::font();
  // Strictly above 120: a 140 button gets 20, one of exactly 120 gets 15.
  px = diameter > 120 ? 20 : 15;
  outline = 4;
  outline_color = Ui::INK;
  font_color = {Ui::CREAM, Ui::CREAM, Ui::PRESSED_TEXT, Ui::CREAM};
  press_sound = "click";
  focusable = false;
}

void HudRoundButton::draw(gui::Painter& p) {
  const double k = disabled ? 0.55 : 1.0;
  const Color main = red ? Color::hex("e0574f") : Color::hex("4a8fe0");
  const Color lo = red ? Color::hex("a0302c") : Color::hex("2c5ca8");
  const Color hi = red ? Color::hex("f08a7f") : Color::hex("7db4f0");
  const bool down = state() == PRESSED;
  // The shorter side decides, so the circle fits a rect that is not square. A 140 button at scale
  // 1.5 has radius 105.
  const double r = std::min(rect.w, rect.h) / 2.0 * p.scale;
  const Vec2 c = p.at(Vec2{rect.w / 2.0, rect.h / 2.0});
  const Vec2 sink{0, down ? 3 * p.scale : 0};
  p.canvas.fill_circle(c + Vec2{3 * p.scale, 5 * p.scale}, r, scaled(Color::rgba(16, 20, 16, 110), 1.0, p.alpha));
  p.canvas.fill_circle(c, r, scaled(Ui::INK, k, p.alpha));
  // Being 3 smaller and 3 lower, this disc just touches the rim's bottom. The face above leaves 5
  // units of it showing there, and 2 when pressed, which makes the button look pushed in.
  p.canvas.fill_circle(c + Vec2{0, 3 * p.scale}, r - 3 * p.scale, scaled(lo, k, p.alpha));
  p.canvas.fill_circle(c + sink, r - 5 * p.scale, scaled(main, k, p.alpha));
  p.canvas.draw_arc(c + sink, r - 8 * p.scale, 3.3, 4.9, scaled(hi, k, p.alpha), 3 * p.scale);
  // Icon in the upper part, caption below it.
  const double side = std::min(rect.w * 0.46, 56.0);
  if (icon && !icon->empty()) {
    // Without a caption the icon is centred at half the height; with one it moves up to 0.42 to
    // make room. On a 140 button its side would be 64.4 and is capped at 56.
    Rect box{(rect.w - side) / 2.0, rect.h * (text.empty() ? 0.5 : 0.42) - side / 2.0 + (down ? 3 : 0), side, side};
    p.canvas.draw_image(*icon, {0, 0, static_cast<double>(icon->width()), static_cast<double>(icon->height())}, p.at(box),
                        scaled(WHITE, k, p.alpha));
  }
  if (!text.empty()) {
    // Text is rendered at its final pixel size instead of being stretched: 20 at scale 1.25 gives
    // 25. The minimum of 1 keeps tiny scales from asking for size 0.
    const int spx = std::max(1, static_cast<int>(std::lround(px * p.scale)));
    const int sol = std::max(1, static_cast<int>(std::lround(outline * p.scale)));
    auto img = Ui::font().render(text, spx, disabled ? Color::hex("c9bfae") : font_color[down ? PRESSED : NORMAL], sol,
                                 outline_color);
    if (img && !img->empty()) {
      Vec2 at = p.at(Vec2{rect.w / 2.0, rect.h * 0.70 + (down ? 3 : 0)});
      // Rounding puts the text image on whole pixels. Brightness stays 1.0 because the disabled
      // look is already in the font colour.
      p.canvas.draw_image(*img, {std::round(at.x - img->width() / 2.0), std::round(at.y - img->height() / 2.0)},
                          scaled(WHITE, 1.0, p.alpha));
    }
  }
}

}  // namespace ewt
