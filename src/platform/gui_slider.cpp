/*
 * Keeps one number between two bounds and turns presses, drags and arrow keys into changes of it.
 * Each input path ends in set_value, which clamps, snaps and reports, so the handlers only propose
 * a raw number. value_at and draw use the same inset of half the height at both ends, which keeps
 * the knob under the pointer that set it.
 */
#include "platform/gui_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace ewt::gui {

Slider::Slider(double lo, double hi, double st) : min_value(lo), max_value(hi), step(st) {
  if (!std::isfinite(min_value)) min_value = 0.0;
  if (!std::isfinite(max_value) || max_value < min_value) max_value = min_value;
  if (!std::isfinite(step) || step < 0) step = 0.0;
  mouse_filter = MouseFilter::Stop;
  focusable = true;
  focus_on_click = true;
  value_ = min_value;
}

void Slider::set_value(double v, bool notify) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, min_value, max_value);
  // Steps count from min_value. With bounds 0 to 1 and step 0.6, 1.0 rounds to 2 steps, which is
  // 1.2, and the second clamp brings it back to 1.0.
  if (step > 0) v = std::clamp(min_value + std::round((v - min_value) / step) * step, min_value, max_value);
  if (v == value_) return;
  value_ = v;
  if (notify && on_changed) on_changed(value_);
}

double Slider::value_at(double x) const {
  const double pad = rect.h / 2.0;
  // The floor of 1 keeps the division below defined when the widget is no wider than it is high.
  const double w = std::max(1.0, rect.w - 2 * pad);
  return min_value + std::clamp((x - pad) / w, 0.0, 1.0) * (max_value - min_value);
}

bool Slider::gui_input(const GuiEvent& e) {
  const InputEvent& ev = e.ev;
  if (ev.type == InputType::MouseButton && ev.button == MouseButton::Left) {
    dragging_ = ev.pressed;
    if (ev.pressed) set_value(value_at(e.pos.x), true);
    return true;
  }
  if (ev.type == InputType::MouseMotion && dragging_) {
    set_value(value_at(e.pos.x), true);
    return true;
  }
  if (ev.type == InputType::Key && ev.pressed && has_focus()) {
    // Without a step, a key moves a twentieth of the range: 5 for 0 to 100.
    double d = step > 0 ? step : (max_value - min_value) / 20.0;
    if (ev.key == SDLK_LEFT || ev.key == SDLK_DOWN) {
      set_value(value_ - d, true);
      return true;
    }
    if (ev.key == SDLK_RIGHT || ev.key == SDLK_UP) {
      set_value(value_ + d, true);
      return true;
    }
  }
  return false;
}

void Slider::draw(Painter& p) {
  const double pad = rect.h / 2.0;
  const double k = max_value > min_value ? (value_ - min_value) / (max_value - min_value) : 0.0;
  auto fade = [&](Color c) {
    c.a = static_cast<uint8_t>(std::clamp(std::lround(c.a * p.alpha), 0L, 255L));
    return c;
  };
  Rect bar{pad, rect.h / 2.0 - 4, std::max(0.0, rect.w - 2 * pad), 8};
  if (track_style) track_style->draw(p.canvas, p.at(bar.grown(2)), p.scale, p.alpha);
  else p.canvas.fill_rect(p.at(bar), fade(track));
  p.canvas.fill_rect(p.at(Rect{bar.x, bar.y, bar.w * k, bar.h}), fade(fill_color));
  Vec2 c = p.at(Vec2{bar.x + bar.w * k, rect.h / 2.0});
  p.canvas.fill_circle(c, (pad - 2) * p.scale, fade(grabber));
  p.canvas.draw_circle(c, (pad - 2) * p.scale, fade(track), std::max(1.0, 2 * p.scale));
  if (has_focus()) p.canvas.draw_rect(p.at(Rect{0, 0, rect.w, rect.h}), fade(grabber), 1.0);
}

}  // namespace ewt::gui
