/*
 * Keeps the battlefield's cell arrays and its path grid in step and answers spatial questions from
 * them. The terrain setters write only the arrays, so build_path_grid() has to run before
 * walkability or paths reflect a change, while blockers update arrays and path grid together.
 * Searches, paths and placement then combine both: terrain says what a cell is, the path grid
 * whether it can be entered, the blocker arrays who holds it.
 */
#include "sim/map/world_map.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#if __has_include("core/console.h")
#include "core/console.h"
#define EWT_MAP_HAS_CONSOLE 1
#endif

namespace ewt {

// Read once during static initialisation; any value of the variable, even an empty one, turns
// reporting on. Overlaps are counted either way.
bool WorldMap::check_overlaps = std::getenv("EWT_TEST") != nullptr;

const WorldMap::SizeRow* WorldMap::size_row(std::string_view size_name) {
  for (const SizeRow& row : SIZES) {
    if (row.name == size_name) return &row;
  }
  return nullptr;
}

int WorldMap::spots_for(std::string_view size_name) {
  for (const SpotsRow& row : SPOTS_FOR) {
    if (row.size == size_name) return row.spots;
  }
  return 0;
}

// Counts only rows of the requested size. ("medium", 1) skips the five small rows, passes
// Stonecrown Heights at seen = 0 and returns Riverbend.
const WorldMap::NamedMap* WorldMap::named_map(std::string_view size_name, int number) {
  if (number < 0) return nullptr;
  int seen = 0;
  for (const NamedMap& m : MAPS) {
    if (m.size != size_name) continue;
    if (seen == number) return &m;
    ++seen;
  }
  return nullptr;
}

WorldMap::WorldMap() { reset_grid(W, H); }

// Negative sizes become 0, which leaves empty arrays. Layout, style and rng keep their values.
void WorldMap::reset_grid(int w, int h) {
  W = w > 0 ? w : 0;
  H = h > 0 ? h : 0;
  const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
  terrain.assign(n, WATER);
  cliff.assign(n, 0);
  stairs.assign(n, 0);
  rim.assign(n, 0);
  _road_cells.assign(n, 0);
  blockers.assign(n, NO_ID);
  building_cells.assign(n, NO_ID);
  wall_cells.assign(n, 0);
  base_cells.clear();
  features.clear();
  feature_steps.clear();
  overlaps_ = 0;
  // Must come last, as it reads the terrain, cliff and rim arrays filled above.
  build_path_grid();
}

void WorldMap::set_terrain(Cell c, T t) {
  if (inside(c)) terrain[idx(c)] = t;
}
void WorldMap::set_cliff(Cell c, bool on) {
  if (inside(c)) cliff[idx(c)] = on ? 1 : 0;
}
void WorldMap::set_stairs(Cell c, bool on) {
  if (inside(c)) stairs[idx(c)] = on ? 1 : 0;
}
void WorldMap::set_rim(Cell c, bool on) {
  if (inside(c)) rim[idx(c)] = on ? 1 : 0;
}
void WorldMap::set_road(Cell c, bool on) {
  if (inside(c)) _road_cells[idx(c)] = on ? 1 : 0;
}

// The blocker arrays are not touched here, so an id can remain on a cell whose path state is
// terrain-only again.
void WorldMap::build_path_grid() {
  astar.resize(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      astar.set_solid({x, y}, !_terrain_walkable({x, y}));
    }
  }
}

namespace {

struct Fnv {
  uint64_t h = 0xcbf29ce484222325ull;
  void byte(uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  // Feeds the low byte first by shifting, so the hash does not depend on the machine's byte order:
  // 258 goes in as 2, 1, 0, 0.
  void i32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) byte(static_cast<uint8_t>(u >> s));
  }
  void bytes(const std::vector<uint8_t>& v) {
    for (uint8_t b : v) byte(b);
  }
};

}  // namespace

// Road cells, blockers, feature_steps, layout and style stay out of the hash. Each list is
// preceded by its length, so entries cannot shift between lists unnoticed.
uint64_t WorldMap::content_hash() const {
  Fnv f;
  f.i32(W);
  f.i32(H);
  f.bytes(terrain);
  f.bytes(cliff);
  f.bytes(stairs);
  f.bytes(rim);
  f.i32(static_cast<int32_t>(base_cells.size()));
  for (Cell c : base_cells) {
    f.i32(c.x);
    f.i32(c.y);
  }
  f.i32(static_cast<int32_t>(features.size()));
  for (const MapFeature& m : features) {
    for (char ch : m.type) f.byte(static_cast<uint8_t>(ch));
    // Ends the variable-length type, keeping its letters apart from the cell bytes that follow.
    f.byte(0);
    f.i32(m.cell.x);
    f.i32(m.cell.y);
    f.byte(m.tower ? 1 : 0);
    f.byte(m.big ? 1 : 0);
  }
  return f.h;
}

Cell WorldMap::cell_of(Vec2 p) {
  if (!p.is_finite()) return {-1, -1};
  // Clamp far-away points so the conversion to int stays defined.
  constexpr double LIMIT = 1.0e9;
  // Floor before the cast matters left of and above the origin: -1 / 64 floors to cell -1, where a
  // plain cast would give 0.
  const double fx = std::floor(p.x / 64.0);
  const double fy = std::floor(p.y / 64.0);
  const double cx = fx < -LIMIT ? -LIMIT : (fx > LIMIT ? LIMIT : fx);
  const double cy = fy < -LIMIT ? -LIMIT : (fy > LIMIT ? LIMIT : fy);
  return {static_cast<int>(cx), static_cast<int>(cy)};
}

std::vector<Cell> WorldMap::list_of(const std::vector<uint8_t>& flags) const {
  std::vector<Cell> out;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (flags[idx({x, y})]) out.push_back({x, y});
    }
  }
  return out;
}

bool WorldMap::_terrain_walkable(Cell c) const {
  if (!inside(c)) return false;
  const int i = idx(c);
  return terrain[i] != WATER && !cliff[i] && !rim[i];
}

Cell WorldMap::nearest_walkable(Cell c, Cell toward) const {
  if (walkable(c)) return c;
  const bool aim = toward.x >= 0;
  for (int r = 1; r <= 11; ++r) {
    bool found = false;
    Cell best = c;
    int64_t best_d = 0;
    for (int dy = -r; dy <= r; ++dy) {
      const bool edge_row = dy == -r || dy == r;
      // Top and bottom rows are walked fully; rows between jump from -r to r, touching just the
      // two side cells. With r = 2 and dy = 0 that is dx = -2 and 2.
      for (int dx = -r; dx <= r; dx += edge_row ? 1 : 2 * r) {
        const Cell p{c.x + dx, c.y + dy};
        if (!walkable(p)) continue;
        int64_t d;
        if (aim) {
          const int64_t ex = p.x - toward.x;
          const int64_t ey = p.y - toward.y;
          d = ex * ex + ey * ey;
        } else {
          d = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        }
        if (!found || d < best_d) {
          found = true;
          best = p;
          best_d = d;
        }
      }
    }
    // Rings are square, so the first ring with a hit wins even if a later one holds a closer cell:
    // (3, 3) at squared distance 18 beats (4, 0) at 16.
    if (found) return best;
  }
  return c;
}

Vec2 WorldMap::nearest_shore(Vec2 from) const {
  const Cell c = cell_of(from);
  for (int r = 1; r <= 25; ++r) {
    bool found = false;
    Cell best = c;
    int best_d = 0;
    for (int dy = -r; dy <= r; ++dy) {
      const bool edge_row = dy == -r || dy == r;
      for (int dx = -r; dx <= r; dx += edge_row ? 1 : 2 * r) {
        const Cell p{c.x + dx, c.y + dy};
        if (!walkable(p)) continue;
        bool shore = false;
        const Cell around[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (Cell n : around) {
          // The inside() test keeps the grid's edge from counting as water, which t_at() would
          // report there.
          if (inside(n) && terrain[idx(n)] == WATER) shore = true;
        }
        if (!shore) continue;
        const int d = dx * dx + dy * dy;
        if (!found || d < best_d) {
          found = true;
          best = p;
          best_d = d;
        }
      }
    }
    if (found) return cell_center(best);
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Callers must check for this value; passed on to find_path() it gives an empty path.
  return {inf, inf};
}

Cell WorldMap::nearest_open_from(Cell c, const std::vector<uint8_t>& open) const {
  // The inner cells of each square were tried on smaller radii, so only the
  // ring of radius r can hold the first open cell of square r.
  for (int r = 0; r <= 19; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      const bool edge_row = dy == -r || dy == r;
      // A step of 2 * r would be 0 at radius 0 and the loop would never advance.
      const int step = (edge_row || r == 0) ? 1 : 2 * r;
      for (int dx = -r; dx <= r; dx += step) {
        const Cell p{c.x + dx, c.y + dy};
        if (!inside(p)) continue;
        const size_t i = static_cast<size_t>(idx(p));
        if (i < open.size() && open[i]) return p;
      }
    }
  }
  return c;
}

void WorldMap::set_blocker(Cell c, int64_t entity_id, bool is_building, bool is_wall, bool soft) {
  if (!inside(c)) return;
  const int i = idx(c);
  // Setting the same id again is not an overlap.
  if (blockers[i] != NO_ID && blockers[i] != entity_id) {
    ++overlaps_;
    if (check_overlaps) {
#ifdef EWT_MAP_HAS_CONSOLE
      Console::line("map", "blocker overlap at (%d, %d): %lld over %lld", c.x, c.y,
                    static_cast<long long>(entity_id), static_cast<long long>(blockers[i]));
#else
      std::fprintf(stderr, "[map] blocker overlap at (%d, %d): %lld over %lld\n", c.x, c.y,
                   static_cast<long long>(entity_id), static_cast<long long>(blockers[i]));
#endif
    }
  }
  blockers[i] = entity_id;
  if (is_building) building_cells[i] = entity_id;
  if (is_wall) wall_cells[i] = 1;
  if (soft) {
    // Solidity is left alone, so a tree cell on open land stays walkable() while its id still
    // makes cell_buildable() refuse it.
    astar.set_weight(c, FOREST_COST);
  } else {
    astar.set_solid(c, true);
  }
}

// Takes no id: whoever holds the cell is removed, along with building and wall marks.
void WorldMap::clear_blocker(Cell c) {
  if (!inside(c)) return;
  const int i = idx(c);
  blockers[i] = NO_ID;
  building_cells[i] = NO_ID;
  wall_cells[i] = 0;
  astar.set_weight(c, 1.0);
  // Recomputed from terrain instead of simply opened, or clearing a blocker on water or a cliff
  // would make that cell walkable.
  astar.set_solid(c, !_terrain_walkable(c));
}

std::vector<Vec2> WorldMap::find_path(Vec2 from, Vec2 to) {
  std::vector<Vec2> out;
  if (!from.is_finite() || !to.is_finite() || W <= 0 || H <= 0) return out;
  const Cell a = nearest_walkable(cell_of(from));
  // nearest_walkable() returns its input when it finds nothing, so the result needs testing again.
  if (!walkable(a)) return out;
  const Cell goal_cell = cell_of(to);
  Cell b = goal_cell;
  // Clamps a copy; goal_cell keeps the true cell for the final comparison. With W = 112, x = 500
  // becomes 111.
  b.x = b.x < 0 ? 0 : (b.x >= W ? W - 1 : b.x);
  b.y = b.y < 0 ? 0 : (b.y >= H ? H - 1 : b.y);
  // Aiming at the start picks, within the nearest ring, the cell on the side the walker comes
  // from.
  if (!walkable(b)) b = nearest_walkable(b, a);
  const std::vector<Cell> cells = astar.find_path(a, b, true);
  out.reserve(cells.size());
  for (Cell c : cells) out.push_back(cell_center(c));
  // Stop on the exact point only when the path really ends in its cell;
  // a goal in water, on a cliff or inside a walled pocket ends at the
  // centre of the cell actually reached.
  if (!cells.empty() && cells.back() == goal_cell && walkable(goal_cell)) out.back() = to;
  return out;
}

std::vector<Cell> WorldMap::road_ring(Cell c, Cell size) {
  std::vector<Cell> ring;
  if (size.x < 0 || size.y < 0) return ring;
  // The rows above and below include the corners and the sides do not, so no cell repeats. A 3 x 2
  // footprint gives 2 * 5 + 2 * 2 = 14 cells.
  ring.reserve(static_cast<size_t>(2 * (size.x + 2) + 2 * size.y));
  for (int x = -1; x <= size.x; ++x) {
    ring.push_back({c.x + x, c.y - 1});
    ring.push_back({c.x + x, c.y + size.y});
  }
  for (int y = 0; y < size.y; ++y) {
    ring.push_back({c.x - 1, c.y + y});
    ring.push_back({c.x + size.x, c.y + y});
  }
  return ring;
}

// Looks at building_cells only, so trees and other blockers set without is_building do not
// obstruct the ring.
bool WorldMap::road_ok(Cell p, int64_t ignore_id, bool walls_ok) const {
  if (!inside(p)) return true;
  const int i = idx(p);
  const int64_t b = building_cells[i];
  if (b == NO_ID) return true;
  if (b == ignore_id) return true;
  return walls_ok && wall_cells[i] != 0;
}

bool WorldMap::cell_buildable(Cell p, int64_t ignore_id) const {
  if (t_at(p) != GROUND) return false;  // also false outside the grid
  const int i = idx(p);
  // Stairs need their own test because they are walkable ground. Cliffs are tested here too, so
  // the ignore_id case below cannot let one through.
  if (cliff[i] || stairs[i]) return false;
  if (blockers[i] == NO_ID && walkable(p)) return true;
  // Without the ignore_id >= 0 test, the default NO_ID would equal the empty marker and accept an
  // unblocked cell that is solid.
  return ignore_id >= 0 && blockers[i] == ignore_id;
}

bool WorldMap::can_place(Cell c, Cell size, int64_t ignore_id, bool walls_ok) const {
  if (size.x <= 0 || size.y <= 0) return false;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      if (!cell_buildable({c.x + x, c.y + y}, ignore_id)) return false;
    }
  }
  // A single-cell building skips the ring check and may stand directly against others; larger ones
  // need a ring free of buildings, apart from the exceptions road_ok() grants.
  if (size.x == 1 && size.y == 1) return true;
  for (Cell p : road_ring(c, size)) {
    if (!road_ok(p, ignore_id, walls_ok)) return false;
  }
  return true;
}

}  // namespace ewt
