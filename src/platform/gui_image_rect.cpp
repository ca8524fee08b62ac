/*
 * Sizes a widget from its picture or the chosen region, and draws that part scaled into the
 * widget's rectangle.
 */
#include "platform/gui_image_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace ewt::gui {

Vec2 ImageRect::content_min_size() const {
  // One positive component is enough to switch the picture's size off, so {64, 0} gets no height
  // from it.
  if (min_size.x > 0 || min_size.y > 0 || !image) return {};
  if (region.w > 0 && region.h > 0) return region.size();
  return {static_cast<double>(image->width()), static_cast<double>(image->height())};
}

void ImageRect::draw(Painter& p) {
  if (!image || image->empty()) return;
  Rect src = region.w > 0 && region.h > 0 ? region
                                          : Rect{0, 0, static_cast<double>(image->width()), static_cast<double>(image->height())};
  Rect dst{0, 0, rect.w, rect.h};
  if (keep_aspect && src.w > 0 && src.h > 0) {
    // The smaller ratio fits both sides: 100x50 in 200x200 gives k = 2, drawn 200x100 from y = 50.
    double k = std::min(rect.w / src.w, rect.h / src.h);
    dst = {(rect.w - src.w * k) / 2.0, (rect.h - src.h * k) / 2.0, src.w * k, src.h * k};
  }
  Color t = tint;
  t.a = static_cast<uint8_t>(std::clamp(std::lround(t.a * p.alpha), 0L, 255L));
  p.canvas.draw_image(*image, src, p.at(dst), t);
}

}  // namespace ewt::gui
