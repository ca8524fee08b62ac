#pragma once
// A grid of cells (width x height, square cells of cell_size pixels), each
// showing one tile of a shared TileSet or nothing. Cell (x, y) covers
// [origin + (x, y) * cell_size, + cell_size). A tile larger than a cell is
// drawn centred on its cell. Drawing touches only the cells that can show
// within the canvas' view (plus the margin that large tiles spill into), so
// big maps cost what the screen shows, not what the map holds. In world
// space the layer follows the camera; with world space off it is a
// screen-space layer.
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/tile_set.h"

namespace ewt {

class Canvas;

class TileLayer {
 public:
  TileLayer(std::shared_ptr<const TileSet> tiles, int width, int height, int cell_size);

  std::string name;
  Vec2 origin{};                        // world position of cell (0, 0)'s corner
  Color modulate{255, 255, 255, 255};  // tint of every tile
  bool visible = true;

  int width() const { return w_; }
  int height() const { return h_; }
  int cell_size() const { return cell_; }
  const std::shared_ptr<const TileSet>& tiles() const { return tiles_; }

  bool inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < w_ && c.y < h_; }
  void set_cell(Cell c, TileRef t);  // outside the grid: ignored
  void erase_cell(Cell c) { set_cell(c, TileRef::none()); }
  TileRef cell(Cell c) const;  // outside: empty
  void clear();
  size_t used_cells() const;

  // The cells whose tiles can reach into the world rectangle `view`, as a
  // half-open range [first, last) clipped to the grid (empty when outside).
  void cells_touching(Rect view, Cell& first, Cell& last) const;
  // Draws the visible tiles at animation time `seconds`; returns how many
  // cells were looked at.
  int draw(Canvas& canvas, double seconds) const;

 private:
  std::shared_ptr<const TileSet> tiles_;
  int w_ = 0, h_ = 0, cell_ = 1;
  std::vector<TileRef> cells_;
};

}  // namespace ewt
