#pragma once
// The tiles a TileLayer can show. A tile set has numbered sources; each
// source is an atlas picture cut into tiles of one size (which may be
// larger than the layer's cells: such tiles are drawn centred on their cell
// and spill over the neighbours). A tile is named by (source, column, row).
// Any tile can be animated: its frames then lie in the columns to its right
// (column, column + 1, ...) and advance at a frame rate given with it.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/geometry.h"
#include "platform/image.h"

namespace ewt {

struct TileRef {
  int16_t source = -1;  // -1: empty cell
  int16_t col = 0;
  int16_t row = 0;

  static constexpr TileRef none() { return {}; }
  constexpr bool empty() const { return source < 0; }
  constexpr bool operator==(const TileRef&) const = default;
};

class TileSet {
 public:
  struct Source {
    std::shared_ptr<const Image> atlas;
    int tile_w = 0, tile_h = 0;
    int cols = 0, rows = 0;  // whole tiles in the atlas
    struct Anim {
      int frames = 1;
      double fps = 0.0;
    };
    std::vector<Anim> anims;  // per tile, row-major; empty when nothing is animated
  };

  // Sets source `id` (0 .. 255). False for a bad id, a missing or empty atlas,
  // or a tile size of 0; the source stays unset then (its tiles draw nothing).
  bool set_source(int id, std::shared_ptr<const Image> atlas, int tile_w, int tile_h);
  // Animates tile (col, row) of a source over `frames` frames in the columns
  // from col rightwards, at fps. Frames beyond the atlas' width are dropped.
  bool set_animation(int source, int col, int row, int frames, double fps);

  const Source* source(int id) const;  // null when unset
  bool valid(TileRef t) const;
  // The atlas and the rectangle shown for tile t at time `seconds`.
  // False for an empty or unknown tile.
  bool frame(TileRef t, double seconds, const Image*& atlas, Rect& rect) const;
  // The largest tile side of any source (for culling margins).
  int max_tile_size() const { return max_tile_; }

 private:
  std::vector<Source> sources_;
  int max_tile_ = 0;
};

}  // namespace ewt
