#include "platform/gui_nine_patch.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace ewt::gui {

Rect NinePatch::source() const {
  if (!texture) return {};
  if (region.w > 0 && region.h > 0) return region;
  return {0, 0, static_cast<double>(texture->width()), static_cast<double>(texture->height())};
}

void NinePatch::draw(Canvas& canvas, Rect dst, double scale, double alpha) const {
  if (!texture || texture->empty() || !(dst.w > 0) || !(dst.h > 0)) return;
  const Color tint = modulate.with_alpha(
      static_cast<uint8_t>(std::clamp(std::lround(modulate.a * std::clamp(alpha, 0.0, 1.0)), 0L, 255L)));
  if (tint.a == 0) return;
  const Rect src = source();
  // Source bands, never more than the source itself.
  double sl = std::clamp(margin[LEFT], 0.0, src.w), sr = std::clamp(margin[RIGHT], 0.0, src.w - sl);
  double st = std::clamp(margin[TOP], 0.0, src.h), sb = std::clamp(margin[BOTTOM], 0.0, src.h - st);
  // Screen bands, shrunk together when the target is smaller than both.
  double dl = sl * scale, dr = sr * scale, dt = st * scale, db = sb * scale;
  if (dl + dr > dst.w && dl + dr > 0) {
    double k = dst.w / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (dt + db > dst.h && dt + db > 0) {
    double k = dst.h / (dt + db);
    dt *= k;
    db *= k;
  }
  const double sx[4] = {src.x, src.x + sl, src.right() - sr, src.right()};
  const double sy[4] = {src.y, src.y + st, src.bottom() - sb, src.bottom()};
  const double dx[4] = {dst.x, dst.x + dl, dst.right() - dr, dst.right()};
  const double dy[4] = {dst.y, dst.y + dt, dst.bottom() - db, dst.bottom()};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !draw_center) continue;
      Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      Rect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
      canvas.draw_image(*texture, s, d, tint);
    }
  }
}

}  // namespace ewt::gui
