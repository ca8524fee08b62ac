/*
 * Keeps atlas pictures by source number and maps a tile reference plus a time to a rectangle in
 * one of them. set_source() must come before set_animation() for the same id, since it fixes the
 * tile grid and drops earlier animations. frame() checks the reference through valid() and then
 * applies the animation offset.
 */
#include "platform/tile_set.h"

#include <algorithm>
#include <cmath>

namespace ewt {

bool TileSet::set_source(int id, std::shared_ptr<const Image> atlas, int tile_w, int tile_h) {
  if (id < 0 || id > 255 || !atlas || atlas->empty() || tile_w <= 0 || tile_h <= 0) return false;
  if (tile_w > atlas->width() || tile_h > atlas->height()) return false;
  // Growing the vector can leave unset slots below id; their null atlas marks them. It can also
  // move the sources, so pointers from source() do not outlive this call.
  if (static_cast<size_t>(id) >= sources_.size()) sources_.resize(static_cast<size_t>(id) + 1);
  Source& s = sources_[static_cast<size_t>(id)];
  s.cols = atlas->width() / tile_w;
  s.rows = atlas->height() / tile_h;
  s.atlas = std::move(atlas);
  s.tile_w = tile_w;
  s.tile_h = tile_h;
  // The old entries were laid out for the previous column count.
  s.anims.clear();
  // The maximum never shrinks when a source is replaced: a margin too large only costs extra
  // cells, one too small would cut off tiles.
  max_tile_ = std::max({max_tile_, tile_w, tile_h});
  return true;
}

bool TileSet::set_animation(int source, int col, int row, int frames, double fps) {
  if (source < 0 || static_cast<size_t>(source) >= sources_.size()) return false;
  Source& s = sources_[static_cast<size_t>(source)];
  if (!s.atlas || col < 0 || row < 0 || col >= s.cols || row >= s.rows || frames < 1) return false;
  if (!std::isfinite(fps) || fps < 0) return false;
  if (s.anims.empty()) s.anims.resize(static_cast<size_t>(s.cols) * static_cast<size_t>(s.rows));
  auto& a = s.anims[static_cast<size_t>(row) * static_cast<size_t>(s.cols) + static_cast<size_t>(col)];
  // Frames may not run past the row's end: with 8 columns, 4 frames from column 6 become 2.
  a.frames = std::min(frames, s.cols - col);
  a.fps = fps;
  return true;
}

const TileSet::Source* TileSet::source(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= sources_.size()) return nullptr;
  const Source& s = sources_[static_cast<size_t>(id)];
  return s.atlas ? &s : nullptr;
}

bool TileSet::valid(TileRef t) const {
  const Source* s = t.empty() ? nullptr : source(t.source);
  return s && t.col >= 0 && t.row >= 0 && t.col < s->cols && t.row < s->rows;
}

bool TileSet::frame(TileRef t, double seconds, const Image*& atlas, Rect& rect) const {
  if (!valid(t)) return false;
  const Source& s = sources_[static_cast<size_t>(t.source)];
  int col = t.col;
  if (!s.anims.empty()) {
    const Source::Anim& a = s.anims[static_cast<size_t>(t.row) * static_cast<size_t>(s.cols) + static_cast<size_t>(t.col)];
    if (a.frames > 1 && a.fps > 0 && std::isfinite(seconds) && seconds > 0) {
      // At 10 fps with 4 frames, 0.75 s gives floor(7.5) = 7 and 7 mod 4 = 3, so the third column
      // to the right. The small addend keeps a product just under a whole number from showing the
      // previous frame. Reducing before the cast keeps long times within int range.
      double f = std::fmod(std::floor(seconds * a.fps + 1e-9), static_cast<double>(a.frames));
      col += static_cast<int>(f);
    }
  }
  atlas = s.atlas.get();
  rect = {static_cast<double>(col) * s.tile_w, static_cast<double>(t.row) * s.tile_h, static_cast<double>(s.tile_w),
          static_cast<double>(s.tile_h)};
  return true;
}

}  // namespace ewt
