/*
 * Builds a panel picture from nine pieces of a texture and draws it as one image. Drawing rounds
 * the target to whole pixels, looks for a baked picture of that size, scale and texture
 * generation, and bakes one if there is none. The small cache is mutable and changes inside the
 * const draw without a lock, so a style must not be drawn from two threads at once.
 */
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

std::shared_ptr<const Image> NinePatch::bake(int w, int h, double scale) const {
  auto out = std::make_shared<Image>(w, h);
  if (!texture || texture->empty() || w <= 0 || h <= 0) return out;
  const Rect src = source();
  // Source bands, never more than the source itself.
  double sl = std::clamp(margin[LEFT], 0.0, src.w), sr = std::clamp(margin[RIGHT], 0.0, src.w - sl);
  double st = std::clamp(margin[TOP], 0.0, src.h), sb = std::clamp(margin[BOTTOM], 0.0, src.h - st);
  // Screen bands, shrunk together when the target is smaller than both.
  double dl = sl * scale, dr = sr * scale, dt = st * scale, db = sb * scale;
  // Bands of 20 and 20 in a width of 30 get k = 0.75 and become 15 each; the middle is then 0 wide
  // and is skipped below.
  if (dl + dr > w && dl + dr > 0) {
    double k = w / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (dt + db > h && dt + db > 0) {
    double k = h / (dt + db);
    dt *= k;
    db *= k;
  }
  auto r = [](double v) { return static_cast<int>(std::lround(v)); };
  // Edges are rounded first and sizes taken as their differences, so neighbouring pieces share an
  // edge with no gap or overlap.
  const int sx[4] = {r(src.x), r(src.x + sl), r(src.right() - sr), r(src.right())};
  const int sy[4] = {r(src.y), r(src.y + st), r(src.bottom() - sb), r(src.bottom())};
  const int dx[4] = {0, r(dl), w - r(dr), w};
  const int dy[4] = {0, r(dt), h - r(db), h};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !draw_center) continue;
      const int sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
      const int ow = dx[i + 1] - dx[i], oh = dy[j + 1] - dy[j];
      if (sw <= 0 || sh <= 0 || ow <= 0 || oh <= 0) continue;
      Image piece = texture->cut(sx[i], sy[j], sw, sh);
      if (sw != ow || sh != oh) piece = piece.resized(ow, oh, false);
      out->blit(piece, 0, 0, ow, oh, dx[i], dy[j], false);
    }
  }
  return out;
}

void NinePatch::draw(Canvas& canvas, Rect dst, double scale, double alpha) const {
  // Written as !(w > 0) so that NaN is turned away too.
  if (!texture || texture->empty() || !(dst.w > 0) || !(dst.h > 0) || !dst.position().is_finite()) return;
  const Color tint = modulate.with_alpha(
      static_cast<uint8_t>(std::clamp(std::lround(modulate.a * std::clamp(alpha, 0.0, 1.0)), 0L, 255L)));
  if (tint.a == 0) return;
  const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
  // Rounds both edges rather than the width: x 10.4 and width 20.3 cover 10 to 31, so touching
  // panels meet on the same pixel.
  const int w = static_cast<int>(std::lround(dst.right())) - x0, h = static_cast<int>(std::lround(dst.bottom())) - y0;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return;
  const uint64_t gen = texture->generation();
  const Baked* hit = nullptr;
  for (const Baked& b : baked_)
    if (b.image && b.w == w && b.h == h && b.scale == scale && b.generation == gen) hit = &b;
  if (!hit) {
    // Slots are reused in turn, so a fifth differing size replaces the oldest picture.
    Baked& slot = baked_[next_bake_];
    next_bake_ = (next_bake_ + 1) % baked_.size();
    slot = Baked{w, h, scale, gen, bake(w, h, scale)};
    hit = &slot;
  }
  canvas.draw_image(*hit->image, {static_cast<double>(x0), static_cast<double>(y0)}, tint);
}

}  // namespace ewt::gui
