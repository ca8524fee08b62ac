#pragma once
// WorldMap: the battlefield's cell grid.
//
// generate() builds an island of land in the sea from a seed: start places,
// roads between them, an optional river or lakes, highland plateaus edged by
// cliffs and reached by stairs, and the ordered list of things to spawn
// (`features`). The same inputs give the same map on every machine; saves
// keep only the inputs. The generation steps live in world_map_generate.cpp.
//
// The rest of the class is the query side used by every system that reasons
// about space: point/cell conversion, walkability, blockers (buildings, trees,
// gold stones), the grid pathfinder, nearest-cell searches and building
// placement. None of the queries draws randomness.
//
// Each map object owns its size (W x H); a map generated later never changes
// an older one. Every per-cell access is guarded by inside(): cells outside
// the grid read as water, never walkable, never buildable, and writes to them
// are ignored.
//
// Per-cell sets (cliff, stairs, rim, road cells, walls) are dense byte flags
// indexed by idx(); the *_cells() accessors list them in row order.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/rng.h"
#include "sim/defs.h"
#include "sim/map/grid_pathfinder.h"
#include "sim/map/map_feature.h"

namespace ewt {

class WorldMap {
 public:
  enum T : uint8_t { WATER = 0, GROUND = 1, HIGH = 2 };

  static constexpr int TS = Defs::TILE;
  // Entering a tree's cell costs this many times a plain step.
  static constexpr double FOREST_COST = 3.0;
  // The id stored where no blocker or building stands.
  static constexpr int64_t NO_ID = -1;

  struct SizeRow {
    std::string_view name;
    int w;
    int h;
  };
  static constexpr std::array<SizeRow, 3> SIZES = {{
      {"small", 112, 72},
      {"medium", 160, 100},
      {"large", 208, 132},
  }};

  struct SpotsRow {
    std::string_view size;
    int spots;
  };
  // Start spots a size offers with random starts.
  static constexpr std::array<SpotsRow, 3> SPOTS_FOR = {{
      {"small", 4},
      {"medium", 6},
      {"large", 8},
  }};

  struct NamedMap {
    std::string_view size;
    std::string_view name;
    std::string_view style;
    int64_t seed;
  };
  // Five named maps per size; the position within its size is the map number.
  static constexpr std::array<NamedMap, 15> MAPS = {{
      {"small", "Twin Hollows", "highlands", 3101},
      {"small", "Fordwater", "river", 3102},
      {"small", "Thornwood", "forest", 3103},
      {"small", "Mirror Lakes", "lakes", 3104},
      {"small", "Open Steppe", "plains", 3105},
      {"medium", "Stonecrown Heights", "highlands", 5201},
      {"medium", "Riverbend", "river", 5202},
      {"medium", "Greenmantle", "forest", 5203},
      {"medium", "Lakeshire", "lakes", 5204},
      {"medium", "Windfield", "plains", 5205},
      {"large", "Dragonback Ridge", "highlands", 7301},
      {"large", "Great River", "river", 7302},
      {"large", "Deepwood", "forest", 7303},
      {"large", "Thousand Lakes", "lakes", 7304},
      {"large", "Endless Plains", "plains", 7305},
  }};

  // nullptr for a size name that is not in SIZES.
  static const SizeRow* size_row(std::string_view size_name);
  // Start spots of a size; 0 for a name that is not a size.
  static int spots_for(std::string_view size_name);
  // Map number 0-4 of a size; nullptr when there is no such map.
  static const NamedMap* named_map(std::string_view size_name, int number);

  // Test builds (EWT_TEST set, or a test setting the flag) report a blocker
  // put on a cell that another id still blocks.
  static bool check_overlaps;

  WorldMap();

  // --- generation ---------------------------------------------------------
  // Fills the whole map from its inputs (the map is reset first).
  void generate(int64_t seed_value, std::string_view layout_name, std::string_view size_name = "medium",
                bool random_starts = false, std::string_view style_name = "", int64_t start_seed = 0);

  // Sets the grid to w x h cells of water with no sets, blockers or
  // features, and an all-solid path grid. Used by generate() and by tools and
  // tests that draw a map by hand (set_terrain ..., then build_path_grid()).
  void reset_grid(int w, int h);
  void set_terrain(Cell c, T t);
  void set_cliff(Cell c, bool on);
  void set_stairs(Cell c, bool on);
  void set_rim(Cell c, bool on);
  void set_road(Cell c, bool on);
  // Marks every cell solid exactly when it is not walkable terrain, weight 1
  // (blockers are forgotten by the path grid; set them again afterwards).
  void build_path_grid();

  // The last generation step but one: trees must not wall off land from
  // the first base. A tree (record in `features`) touching both the land
  // reached from the first base's door and open land not yet reached is
  // dropped, pass after pass, until a pass drops nothing (at most 200
  // passes). Gold is never removed. Public so hand-drawn maps can use it.
  void open_tree_pockets();

  // FNV-1a 64 over the generated content: size, terrain, cliff/stairs/rim,
  // start cells and features (type, cell and flags), in a fixed order.
  uint64_t content_hash() const;

  // --- cells and points ---------------------------------------------------
  int width() const { return W; }
  int height() const { return H; }
  int idx(Cell c) const { return c.y * W + c.x; }  // unchecked
  bool inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < W && c.y < H; }
  T t_at(Cell c) const { return inside(c) ? static_cast<T>(terrain[idx(c)]) : WATER; }
  bool is_land(Cell c) const { return t_at(c) != WATER; }
  bool is_cliff(Cell c) const { return inside(c) && cliff[idx(c)] != 0; }
  bool is_stairs(Cell c) const { return inside(c) && stairs[idx(c)] != 0; }
  bool is_rim(Cell c) const { return inside(c) && rim[idx(c)] != 0; }
  bool is_road(Cell c) const { return inside(c) && _road_cells[idx(c)] != 0; }
  // Cell under a point, rounding down (so (-1, -1) px is cell (-1, -1)). A
  // non-finite coordinate gives cell (-1, -1), which is outside every map.
  static Cell cell_of(Vec2 p);
  static Vec2 cell_center(Cell c) { return {c.x * 64.0 + 32.0, c.y * 64.0 + 32.0}; }
  Vec2 world_size() const { return {W * 64.0, H * 64.0}; }

  std::vector<Cell> cliff_cells() const { return list_of(cliff); }
  std::vector<Cell> stairs_cells() const { return list_of(stairs); }
  std::vector<Cell> rim_cells() const { return list_of(rim); }
  std::vector<Cell> road_cells() const { return list_of(_road_cells); }

  // --- walkability and searches -------------------------------------------
  // Land, not a cliff and not a rim cell; blockers do not count.
  bool _terrain_walkable(Cell c) const;
  // Inside and not solid in the path grid (trees do not make a cell solid).
  bool walkable(Cell c) const { return inside(c) && !astar.is_solid(c); }
  // The cell itself when walkable, else the best walkable cell of the nearest
  // ring (radius 1..11) around it: nearest to `toward` when toward.x >= 0,
  // else nearest to c; the first in row order on a tie. The cell itself when
  // none is found.
  Cell nearest_walkable(Cell c, Cell toward = {-1, -1}) const;
  // Centre of the nearest walkable cell with water beside it (4-neighbours,
  // terrain only), radius 1..25 around the point's cell; both coordinates
  // infinite when there is none.
  Vec2 nearest_shore(Vec2 from) const;
  // First cell over radius 0..19 (square rings, row order) that is inside
  // and open in `open` (one byte per cell, idx order); c itself when none.
  Cell nearest_open_from(Cell c, const std::vector<uint8_t>& open) const;

  // --- blockers -----------------------------------------------------------
  // One id per cell; a later blocker replaces an earlier one. Soft blockers
  // (trees) only raise the cell's weight to FOREST_COST; others make it
  // solid. Outside cells are ignored.
  void set_blocker(Cell c, int64_t entity_id, bool is_building = false, bool is_wall = false,
                   bool soft = false);
  // Forgets whatever blocked the cell and restores its terrain state.
  void clear_blocker(Cell c);
  int64_t blocker_at(Cell c) const { return inside(c) ? blockers[idx(c)] : NO_ID; }
  int64_t building_at(Cell c) const { return inside(c) ? building_cells[idx(c)] : NO_ID; }
  bool is_wall_cell(Cell c) const { return inside(c) && wall_cells[idx(c)] != 0; }
  // Blockers set on a cell another id still held (see check_overlaps).
  int overlap_count() const { return overlaps_; }

  // --- paths --------------------------------------------------------------
  // World points from a cell centre near `from` toward `to`; empty when the
  // start has no walkable cell near it or a point is not finite. Ends exactly
  // at `to` only when the path reaches the walkable cell of `to`; otherwise
  // at the centre of the cell reached.
  std::vector<Vec2> find_path(Vec2 from, Vec2 to);

  // --- placement ----------------------------------------------------------
  // May a building of `size` cells have its top-left cell at c?
  bool can_place(Cell c, Cell size, int64_t ignore_id = NO_ID, bool walls_ok = false) const;
  // The one-cell ring around a footprint (outside cells included).
  static std::vector<Cell> road_ring(Cell c, Cell size);
  // No building covers p (or it is ignore_id, or a wall when walls_ok).
  // True outside the grid.
  bool road_ok(Cell p, int64_t ignore_id = NO_ID, bool walls_ok = false) const;
  bool cell_buildable(Cell p, int64_t ignore_id = NO_ID) const;

  // --- state --------------------------------------------------------------
  int W = Defs::MAP_W;
  int H = Defs::MAP_H;
  std::string layout = "skirmish";
  std::string style = "classic";
  Rng rng;
  std::vector<uint8_t> terrain;  // T per cell
  std::vector<uint8_t> cliff;    // ground directly below highland
  std::vector<uint8_t> stairs;   // former cliff cells leading up a plateau
  std::vector<uint8_t> rim;      // highland cells on a plateau's edge
  std::vector<Cell> base_cells;  // top-left cells of the castle footprints
  std::vector<MapFeature> features;
  // Diagnostics for tools and tests: the feature step (1-11) that added each
  // record of `features`, same length and order.
  std::vector<uint8_t> feature_steps;
  std::vector<uint8_t> _road_cells;     // cells that roads and fords passed
  std::vector<int64_t> blockers;        // id per cell, NO_ID where none
  std::vector<int64_t> building_cells;  // building id per cell, NO_ID where none
  std::vector<uint8_t> wall_cells;      // cells covered by walls
  GridPathfinder astar;

 private:
  std::vector<Cell> list_of(const std::vector<uint8_t>& flags) const;
  int overlaps_ = 0;
};

}  // namespace ewt
