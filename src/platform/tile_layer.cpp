/*
 * Stores a row-major grid of tile references and draws the part of it that the canvas shows.
 * draw() asks cells_touching() for a clipped cell range, has the TileSet resolve each used cell to
 * an atlas rectangle for the given time, and passes that to the canvas.
 */
#include "platform/tile_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace ewt {

namespace {
constexpr int MAX_SIDE = 1 << 14;
}

TileLayer::TileLayer(std::shared_ptr<const TileSet> tiles, int width, int height, int cell_size)
    : tiles_(std::move(tiles)) {
  // Bad sizes leave a grid of 0 x 0, for which inside() is false everywhere, so the other methods
  // do nothing or report empty.
  if (width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && cell_size > 0) {
    w_ = width;
    h_ = height;
    cell_ = cell_size;
    cells_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), TileRef::none());
  }
}

void TileLayer::set_cell(Cell c, TileRef t) {
  if (!inside(c)) return;
  cells_[static_cast<size_t>(c.y) * static_cast<size_t>(w_) + static_cast<size_t>(c.x)] = t;
}

TileRef TileLayer::cell(Cell c) const {
  if (!inside(c)) return TileRef::none();
  return cells_[static_cast<size_t>(c.y) * static_cast<size_t>(w_) + static_cast<size_t>(c.x)];
}

void TileLayer::clear() { std::fill(cells_.begin(), cells_.end(), TileRef::none()); }

size_t TileLayer::used_cells() const {
  return static_cast<size_t>(std::count_if(cells_.begin(), cells_.end(), [](TileRef t) { return !t.empty(); }));
}

// Widens the view by the spill, then converts it to cell units. With origin 0, cells of 16 and
// tiles of 32 the spill is 8, so a view from x 32 to 64 gives 1.5 and 4.5, hence columns 1 to 4.
void TileLayer::cells_touching(Rect view, Cell& first, Cell& last) const {
  first = last = Cell{0, 0};
  // Written as !(w > 0) so that a NaN size is rejected as well.
  if (w_ == 0 || !(view.w > 0) || !(view.h > 0) || !view.position().is_finite() || !view.size().is_finite()) return;
  // A tile of side T centred on its cell reaches (T - cell) / 2 past it.
  int biggest = tiles_ ? tiles_->max_tile_size() : cell_;
  double spill = std::max(0.0, (biggest - cell_) / 2.0);
  double x0 = (view.x - origin.x - spill) / cell_, x1 = (view.right() - origin.x + spill) / cell_;
  double y0 = (view.y - origin.y - spill) / cell_, y1 = (view.bottom() - origin.y + spill) / cell_;
  // Clamping happens before the cast because a far-off view could give a double that does not fit
  // an int.
  auto lo = [](double v, int n) { return static_cast<int>(std::clamp(std::floor(v), 0.0, static_cast<double>(n))); };
  auto hi = [](double v, int n) { return static_cast<int>(std::clamp(std::ceil(v), 0.0, static_cast<double>(n))); };
  first = {lo(x0, w_), lo(y0, h_)};
  last = {hi(x1, w_), hi(y1, h_)};
  if (first.x >= last.x || first.y >= last.y) first = last = Cell{0, 0};
}

int TileLayer::draw(Canvas& canvas, double seconds) const {
  if (!visible || !tiles_ || modulate.a == 0) return 0;
  Cell first, last;
  cells_touching(canvas.view_rect(), first, last);
  int looked = 0;
  const TileSet& set = *tiles_;
  for (int y = first.y; y < last.y; ++y) {
    const TileRef* row = &cells_[static_cast<size_t>(y) * static_cast<size_t>(w_)];
    for (int x = first.x; x < last.x; ++x) {
      // Empty cells count too: the result measures the range scanned, not the tiles drawn.
      ++looked;
      TileRef t = row[x];
      if (t.empty()) continue;
      const Image* atlas = nullptr;
      Rect src;
      if (!set.frame(t, seconds, atlas, src)) continue;
      // The tile is placed by its centre: column 2 with cells of 16 has its centre at 40, so a 32
      // wide tile covers 24 to 56.
      double cx = origin.x + (x + 0.5) * cell_, cy = origin.y + (y + 0.5) * cell_;
      canvas.draw_image(*atlas, src, {cx - src.w / 2.0, cy - src.h / 2.0, src.w, src.h}, modulate);
    }
  }
  return looked;
}

}  // namespace ewt
