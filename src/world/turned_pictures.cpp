/*
 * Resamples a picture at a fixed set of angles and shares the results. get() reduces the heading
 * to a step and looks up the pair of source generation and step, so turn() does its pixel work
 * once per pair and later calls return the same image.
 */
#include "world/turned_pictures.h"

#include <cmath>
#include <numbers>

namespace ewt {

int TurnedPictures::step_of(Vec2 heading) {
  const double a = std::atan2(heading.y, heading.x);  // -pi..pi
  int s = static_cast<int>(std::lround(a / (2.0 * std::numbers::pi) * STEPS));
  // The rounded step runs from -24 to 24, and C++ keeps the sign in %, so it is folded up: heading
  // (0, -1) gives -12, then 36.
  return ((s % STEPS) + STEPS) % STEPS;
}

Image TurnedPictures::turn(const Image& src, int step) {
  const int w = src.width(), h = src.height();
  // The diagonal fits the source at any angle: 64 x 64 gives 91 + 2 = 93.
  const int side = static_cast<int>(std::ceil(std::sqrt(double(w) * w + double(h) * h))) + 2;
  Image out(side, side);
  const double a = 2.0 * std::numbers::pi * step / STEPS;
  const double ca = std::cos(a), sa = std::sin(a);
  const double cx = side / 2.0, cy = side / 2.0;
  const double sx = w / 2.0, sy = h / 2.0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Back from the turned picture into the source (the inverse turn).
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double ux = dx * ca + dy * sa + sx;
      const double uy = -dx * sa + dy * ca + sy;
      if (ux < 0.0 || uy < 0.0 || ux >= w || uy >= h) continue;
      out.set(x, y, src.get(static_cast<int>(ux), static_cast<int>(uy)));
    }
  }
  return out;
}

std::shared_ptr<const Image> TurnedPictures::get(const std::shared_ptr<const Image>& src, Vec2 heading) {
  if (!src || src->empty() || !heading.is_finite() || heading.length_squared() <= 0.0) return src;
  const int step = step_of(heading);
  const auto key = std::make_pair(src->generation(), step);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto made = std::make_shared<const Image>(turn(*src, step));
  cache_.emplace(key, made);
  return made;
}

}  // namespace ewt
