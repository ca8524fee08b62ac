#pragma once
// TerrainLayers: what the player sees under the units once a map exists: an
// endless sea, animated foam along the coasts, ground tiles with shaped
// edges, highland tiles on top with their cliff faces, shadows at their foot,
// and stairs. Built once per map from its terrain, cliff and stairs sets;
// presentation only (the rules never read it).
//
// One tile set of 64-pixel cells with four sources, from the sheets in
// "assets/environment/tilesheets/":
//   SRC_GROUND 0  tilemap_color1.png  64 px: cols 0-3 ground edges, cols 5-8
//                                     highland edges (rows 0-3), row 4 cols
//                                     5-8 cliff faces
//   SRC_STAIRS 1  elevation_old.png   64 px: row 7 cols 0-3 stairs
//   SRC_FOAM   2  water_foam.png      one 192 px tile over 16 frames, 10 fps
//   SRC_SHADOW 3  shadow.png          one 192 px tile
// Tiles larger than a cell are drawn centred on it and spill one cell
// around; the tile layers widen their culling by that much. A missing sheet
// leaves its tiles blank (the facade reports it); the cells are still chosen.
//
// Edge index of a cell along one axis, from a neighbour test on the
// preceding (left / upper) and following (right / lower) neighbour: both
// pass 1, only the following 0, only the preceding 2, neither 3. Cells
// outside the map count as water.
//
// Layers from the bottom up: the sea ("47aba9", 2000 px beyond the map on
// every side), "Foam", "Ground", "Shadows", "Highlands".
#include <memory>
#include <string_view>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/tile_layer.h"
#include "platform/tile_set.h"

namespace ewt {

class Assets;
class Canvas;
class WorldMap;

class TerrainLayers {
 public:
  static constexpr int SRC_GROUND = 0, SRC_STAIRS = 1, SRC_FOAM = 2, SRC_SHADOW = 3;
  static constexpr int CELL = 64;
  static constexpr int BIG_TILE = 192;
  static constexpr int FOAM_FRAMES = 16;
  static constexpr double FOAM_FPS = 10.0;
  static constexpr double SEA_MARGIN = 2000.0;
  static constexpr Color SEA = Color::hex("47aba9");
  static constexpr std::string_view SHEET_DIR = "assets/environment/tilesheets/";

  // Builds the tile set from the facade's sheets and fills the layers.
  TerrainLayers(const WorldMap& map, Assets& assets);
  // The same over a tile set made elsewhere (tests, tools).
  TerrainLayers(const WorldMap& map, std::shared_ptr<const TileSet> tiles);

  static std::shared_ptr<TileSet> make_tiles(Assets& assets);
  static int edge_index(bool prev, bool next);

  const TileLayer& foam() const { return foam_; }
  const TileLayer& ground() const { return ground_; }
  const TileLayer& shadows() const { return shadows_; }
  const TileLayer& highlands() const { return highlands_; }
  // The sea rectangle in world pixels.
  Rect sea() const { return sea_; }

  // Draws the sea and the four layers in world space at animation time
  // `seconds` (the canvas' world camera decides what shows).
  void draw(Canvas& canvas, double seconds) const;

 private:
  void fill(const WorldMap& map);

  std::shared_ptr<const TileSet> tiles_;
  Rect sea_;
  TileLayer foam_, ground_, shadows_, highlands_;
};

}  // namespace ewt
