/*
 * Turns the map's cell queries into tile choices in four stacked layers, then paints them over a
 * flat sea rectangle. The tile set is loaded or handed in first, since the layers are constructed
 * over it; fill() runs once at the end of construction, and draw() afterwards only reads the
 * result. The columns, rows and source numbers chosen here have to match the layout of the sheets.
 */
#include "world/terrain_layers.h"

#include <utility>

#include "platform/assets.h"
#include "platform/canvas.h"
#include "sim/map/world_map.h"

namespace ewt {

int TerrainLayers::edge_index(bool prev, bool next) {
  if (prev && next) return 1;
  if (next) return 0;
  if (prev) return 2;
  return 3;
}

std::shared_ptr<TileSet> TerrainLayers::make_tiles(Assets& assets) {
  auto set = std::make_shared<TileSet>();
  auto sheet = [&](std::string_view name) { return assets.load_image(std::string(SHEET_DIR) + std::string(name)); };
  set->set_source(SRC_GROUND, sheet("tilemap_color1.png"), CELL, CELL);
  set->set_source(SRC_STAIRS, sheet("elevation_old.png"), CELL, CELL);
  // The animation is registered only when set_source() reports success for the foam sheet.
  if (set->set_source(SRC_FOAM, sheet("water_foam.png"), BIG_TILE, BIG_TILE))
    set->set_animation(SRC_FOAM, 0, 0, FOAM_FRAMES, FOAM_FPS);
  set->set_source(SRC_SHADOW, sheet("shadow.png"), BIG_TILE, BIG_TILE);
  return set;
}

TerrainLayers::TerrainLayers(const WorldMap& map, Assets& assets) : TerrainLayers(map, make_tiles(assets)) {}

// The layers take the member tiles_, not the parameter, which has been moved from by then. This
// relies on tiles_ being declared before the layers in the class.
TerrainLayers::TerrainLayers(const WorldMap& map, std::shared_ptr<const TileSet> tiles)
    : tiles_(std::move(tiles)),
      foam_(tiles_, map.width(), map.height(), CELL),
      ground_(tiles_, map.width(), map.height(), CELL),
      shadows_(tiles_, map.width(), map.height(), CELL),
      highlands_(tiles_, map.width(), map.height(), CELL) {
  foam_.name = "Foam";
  ground_.name = "Ground";
  shadows_.name = "Shadows";
  highlands_.name = "Highlands";
  const Vec2 size = map.world_size();
  sea_ = Rect(-SEA_MARGIN, -SEA_MARGIN, size.x + 2 * SEA_MARGIN, size.y + 2 * SEA_MARGIN);
  fill(map);
}

namespace {

TileRef tile(int source, int col, int row) {
  return {static_cast<int16_t>(source), static_cast<int16_t>(col), static_cast<int16_t>(row)};
}

}  // namespace

void TerrainLayers::fill(const WorldMap& map) {
  const Cell L{-1, 0}, R{1, 0}, U{0, -1}, D{0, 1};
  auto land = [&](Cell c) { return map.is_land(c); };
  auto high = [&](Cell c) { return map.t_at(c) == WorldMap::HIGH; };
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) {
      const Cell c{x, y};
      if (!land(c)) continue;
      if (!land(c + L) || !land(c + R) || !land(c + U) || !land(c + D)) foam_.set_cell(c, tile(SRC_FOAM, 0, 0));
      // Column from left and right, row from above and below: land only to the right and below
      // gives column 0, row 0; a one-cell island gives column 3, row 3.
      ground_.set_cell(c, tile(SRC_GROUND, edge_index(land(c + L), land(c + R)), edge_index(land(c + U), land(c + D))));
      if (high(c)) {
        highlands_.set_cell(
            c, tile(SRC_GROUND, 5 + edge_index(high(c + L), high(c + R)), edge_index(high(c + U), high(c + D))));
        // Only a highland cell with no highland below it casts a shadow, and the tile goes on the
        // cell below, at the foot of the cliff.
        if (!high(c + D)) shadows_.set_cell(c + D, tile(SRC_SHADOW, 0, 0));
      }
    }
  // Cliff faces: a side stays closed only where highland stands above it and
  // the cell beside is land; at a coast that side is open.
  for (const Cell c : map.cliff_cells()) {
    const bool left = high(c + U + L) && land(c + L);
    const bool right = high(c + U + R) && land(c + R);
    highlands_.set_cell(c, tile(SRC_GROUND, 5 + edge_index(left, right), 4));
  }
  for (const Cell c : map.stairs_cells()) {
    // A run of three stairs cells uses columns 0, 1 and 2; a single one uses column 3.
    highlands_.set_cell(c, tile(SRC_STAIRS, edge_index(map.is_stairs(c + L), map.is_stairs(c + R)), 7));
  }
}

// The calls go from bottom to top, so their order is the stacking order. The canvas' previous
// space is restored for the caller.
void TerrainLayers::draw(Canvas& canvas, double seconds) const {
  const bool was_world = canvas.world_space();
  canvas.set_world_space(true);
  canvas.fill_rect(sea_, SEA);
  foam_.draw(canvas, seconds);
  ground_.draw(canvas, seconds);
  shadows_.draw(canvas, seconds);
  highlands_.draw(canvas, seconds);
  canvas.set_world_space(was_world);
}

}  // namespace ewt
