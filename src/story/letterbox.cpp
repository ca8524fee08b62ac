/*
 * Eases both bars together from whatever height they have when set() is called, so switching in
 * mid-ease causes no jump. set() only restarts the clock; frame() moves the height, and draw()
 * skips bars that are hidden or flat.
 */
#include "story/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace ewt {

void Letterbox::set(bool on) {
  on_ = on;
  from_ = height_;
  t_ = 0.0;
  if (on) visible_ = true;
}

void Letterbox::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  if (t_ >= EASE) return;
  t_ = std::min(EASE, t_ + dt);
  const double to = on_ ? HEIGHT : 0.0;
  const double k = t_ / EASE;
  // Half a cosine wave, level at both ends: k = 0 gives 0, 0.5 gives 0.5, 1 gives 1.
  const double eased = 0.5 - 0.5 * std::cos(k * 3.141592653589793);
  height_ = from_ + (to - from_) * eased;
  if (t_ >= EASE) {
    height_ = to;
    if (!on_) visible_ = false;
  }
}

Rect Letterbox::top(Vec2 screen) const { return Rect{screen.x / 2.0 - WIDTH / 2.0, 0.0, WIDTH, height_}; }

Rect Letterbox::bottom(Vec2 screen) const {
  return Rect{screen.x / 2.0 - WIDTH / 2.0, screen.y - height_, WIDTH, height_};
}

void Letterbox::draw(Canvas& canvas) const {
  if (!visible_ || height_ <= 0.0) return;
  const Vec2 s = canvas.size();
  canvas.fill_rect(top(s), Color::rgba(0, 0, 0));
  canvas.fill_rect(bottom(s), Color::rgba(0, 0, 0));
}

}  // namespace ewt
