// Map generation for WorldMap.
//
// The map is a pure function of (seed, layout, size, random starts, style,
// start seed). Every random choice comes from the map's own `rng`, except the
// first pick of the random start order, which comes from a second generator
// seeded with the start seed. Draws happen in exactly the order of the steps
// below and every loop walks rows top to bottom, cells left to right, lists
// in insertion order. Never change the order of a draw: saves keep only the
// inputs and rebuild the map from them.
//
// Conventions used throughout:
// - "a draw from a..b" is rng.randi_range(a, b) (inclusive), "a real draw"
//   is rng.randf() in [0, 1); each draw is its own statement.
// - An angle draw is randf() * 2 pi (one full turn); unit vectors come from
//   our portable cos/sin, never the C library's.
// - Rounding to the nearest whole number takes halves away from zero;
//   whole() cuts toward zero.
// - "Near a start within r" means a squared distance below r * r from some
//   start cell + (2, 1) (integers, so exact).
// - Halves of W and H are whole-number divisions.
// - A road step's turn is rng.randf_range(-0.7, 0.7), one draw per step; the
//   road point moves in real coordinates and its cell is whole() of them.
// - The style draw is rng.randi() % 5; the first random start is the start
//   generator's randi() % (number of spots).
// - The campaign mission always has its two fixed starts and the classic
//   style, whatever the random-starts flag says.
// - Departures that mend faults: the base yards are reserved before the
//   start resources are placed (so trees never land on a castle), and a
//   towered camp site also needs free ground for its watchtower (see step 5).
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/noise.h"
#include "core/pmath.h"
#include "sim/map/world_map.h"

namespace ewt {

namespace {

constexpr double TAU = pmath::TAU;  // one full turn

constexpr const char* STYLES[5] = {"highlands", "river", "forest", "lakes", "plains"};

int64_t whole(double v) { return pmath::whole(v); }
int64_t round_away(double v) { return pmath::round_half_away(v); }

Noise make_noise(uint64_t seed, double frequency, int octaves) {
  Noise n(seed);
  n.set_frequency(frequency);
  if (octaves > 0) n.set_octaves(octaves);
  return n;
}

int draw(Rng& rng, int lo, int hi) { return static_cast<int>(rng.randi_range(lo, hi)); }

bool near_start(const WorldMap& m, Cell c, int r) {
  const int64_t r2 = static_cast<int64_t>(r) * r;
  for (Cell b : m.base_cells) {
    const int64_t dx = c.x - (b.x + 2);
    const int64_t dy = c.y - (b.y + 1);
    if (dx * dx + dy * dy < r2) return true;
  }
  return false;
}

void ground_disc(WorldMap& m, Cell centre, int r) {
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      if (dx * dx + dy * dy > r * r) continue;
      m.set_terrain({centre.x + dx, centre.y + dy}, WorldMap::GROUND);
    }
  }
}

// A road: a point wanders from `from` toward `to` in steps of 1.5, each
// step's heading turned by one draw from -0.7..0.7 radians, laying a ground
// disc of `width` around the cell under the point.
void road_walk(WorldMap& m, Cell from, Cell to, int width) {
  double px = from.x;
  double py = from.y;
  const double tx = to.x;
  const double ty = to.y;
  int steps = 0;
  while (steps < 2000) {
    const double dx = tx - px;
    const double dy = ty - py;
    if (!(std::sqrt(dx * dx + dy * dy) > 2.0)) break;
    const double heading = pmath::atan2(dy, dx);
    const double turn = m.rng.randf_range(-0.7, 0.7);
    const double angle = heading + turn;
    px += pmath::cos(angle) * 1.5;
    py += pmath::sin(angle) * 1.5;
    const Cell c{static_cast<int>(whole(px)), static_cast<int>(whole(py))};
    ground_disc(m, c, width);
    m.set_road(c, true);
    ++steps;
  }
}

double river_mid(const WorldMap& m, const Noise& bend, int y) {
  return static_cast<double>(m.W / 2) + bend.sample1(y) * m.W * 0.12;
}

void river_step(WorldMap& m, int64_t seed_value) {
  const Noise bend = make_noise(static_cast<uint64_t>(seed_value) + 11u, 0.03, 0);
  for (int y = 0; y < m.H; ++y) {
    const double mid = river_mid(m, bend, y);
    const double half = 3.0 + (bend.sample1(y + 500) + 1.0) * 1.2;
    const int x0 = static_cast<int>(whole(mid - half));
    const int x1 = static_cast<int>(whole(mid + half));
    for (int x = x0; x <= x1; ++x) {
      if (!m.inside({x, y}) || near_start(m, {x, y}, 17)) continue;
      m.set_terrain({x, y}, WorldMap::WATER);
    }
  }
  const int fords = m.H < 120 ? 3 : 4;
  for (int i = 0; i < fords; ++i) {
    int y = static_cast<int>(whole(static_cast<double>(m.H * (i + 1)) / (fords + 1)));
    const int shift = draw(m.rng, -5, 5);
    y += shift;
    y = y < 6 ? 6 : (y > m.H - 7 ? m.H - 7 : y);
    const int mid = static_cast<int>(whole(river_mid(m, bend, y)));
    for (int fy = y - 2; fy <= y + 2; ++fy) {
      for (int fx = mid - 7; fx <= mid + 7; ++fx) {
        if (!m.inside({fx, fy})) continue;
        m.set_terrain({fx, fy}, WorldMap::GROUND);
        m.set_road({fx, fy}, true);
      }
    }
  }
}

void lakes_step(WorldMap& m, int64_t seed_value) {
  const Noise lake = make_noise(static_cast<uint64_t>(seed_value) + 23u, 0.045, 0);
  for (int y = 2; y <= m.H - 3; ++y) {
    for (int x = 2; x <= m.W - 3; ++x) {
      const Cell c{x, y};
      if (m.is_road(c) || m.t_at(c) == WorldMap::WATER || near_start(m, c, 16)) continue;
      if (lake.sample2(x, y) > 0.3) m.set_terrain(c, WorldMap::WATER);
    }
  }
  // Keep every road passable.
  for (Cell c : m.road_cells()) ground_disc(m, c, 2);
}

// Land cells not reached by a 4-neighbour flood from the first start cell
// sink into the sea.
void drop_specks(WorldMap& m) {
  if (m.base_cells.empty()) return;
  std::vector<uint8_t> seen(m.terrain.size(), 0);
  std::vector<Cell> stack;
  const Cell s = m.base_cells[0];
  if (m.is_land(s)) {
    seen[m.idx(s)] = 1;
    stack.push_back(s);
  }
  while (!stack.empty()) {
    const Cell c = stack.back();
    stack.pop_back();
    const Cell around[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
    for (Cell n : around) {
      if (!m.is_land(n) || seen[m.idx(n)]) continue;
      seen[m.idx(n)] = 1;
      stack.push_back(n);
    }
  }
  for (size_t i = 0; i < m.terrain.size(); ++i) {
    if (!seen[i]) m.terrain[i] = WorldMap::WATER;
  }
}

std::vector<int> water_distance(const WorldMap& m) {
  std::vector<int> dist(m.terrain.size(), -1);
  std::vector<Cell> queue;
  queue.reserve(m.terrain.size());
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      if (m.terrain[m.idx({x, y})] == WorldMap::WATER) {
        dist[m.idx({x, y})] = 0;
        queue.push_back({x, y});
      }
    }
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const Cell c = queue[head];
    const int d = dist[m.idx(c)] + 1;
    const Cell around[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
    for (Cell n : around) {
      if (!m.inside(n) || dist[m.idx(n)] >= 0) continue;
      dist[m.idx(n)] = d;
      queue.push_back(n);
    }
  }
  return dist;
}

void raise_highlands(WorldMap& m, int64_t seed_value) {
  const Noise high = make_noise(static_cast<uint64_t>(seed_value) + 7u, 0.035, 0);
  const double threshold = m.style == "highlands" ? 0.12 : (m.style == "plains" ? 0.45 : 0.28);
  const std::vector<int> dist = water_distance(m);
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      const int i = m.idx({x, y});
      if (m.terrain[i] != WorldMap::GROUND) continue;
      // A cell no water can reach (no water at all) counts as far from it.
      if (dist[i] >= 0 && dist[i] < 4) continue;
      bool protected_box = false;
      for (Cell b : m.base_cells) {
        const int ox = x - b.x;
        const int oy = y - b.y;
        if (ox >= -16 && ox <= 20 && oy >= -16 && oy <= 16) protected_box = true;
      }
      if (protected_box) continue;
      if (high.sample2(x, y) > threshold) m.terrain[i] = WorldMap::HIGH;
    }
  }
}

// Highland survives only as part of a full 3 x 3 block; two passes.
void erode(WorldMap& m) {
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint8_t> keep(m.terrain.size(), 0);
    for (int y = 1; y <= m.H - 2; ++y) {
      for (int x = 1; x <= m.W - 2; ++x) {
        bool full = true;
        for (int dy = -1; dy <= 1 && full; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (m.terrain[m.idx({x + dx, y + dy})] != WorldMap::HIGH) {
              full = false;
              break;
            }
          }
        }
        if (!full) continue;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) keep[m.idx({x + dx, y + dy})] = 1;
        }
      }
    }
    for (size_t i = 0; i < m.terrain.size(); ++i) {
      if (m.terrain[i] == WorldMap::HIGH && !keep[i]) m.terrain[i] = WorldMap::GROUND;
    }
  }
}

void mark_cliffs(WorldMap& m) {
  for (int y = 1; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      if (m.t_at({x, y}) == WorldMap::GROUND && m.t_at({x, y - 1}) == WorldMap::HIGH) m.set_cliff({x, y}, true);
    }
  }
}

// Plateaus: each 4-connected highland region gets 1 or 2 pairs of stairs on
// its lower edge, or is flattened when it is too small or has no room.
void place_stairs(WorldMap& m) {
  std::vector<uint8_t> seen(m.terrain.size(), 0);
  std::vector<Cell> stack;
  std::vector<Cell> region;
  std::vector<Cell> spots;
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      const Cell first{x, y};
      if (m.t_at(first) != WorldMap::HIGH || seen[m.idx(first)]) continue;
      region.clear();
      stack.clear();
      stack.push_back(first);
      while (!stack.empty()) {
        const Cell c = stack.back();
        stack.pop_back();
        if (m.t_at(c) != WorldMap::HIGH || seen[m.idx(c)]) continue;
        seen[m.idx(c)] = 1;
        region.push_back(c);
        stack.push_back({c.x - 1, c.y});
        stack.push_back({c.x + 1, c.y});
        stack.push_back({c.x, c.y - 1});
        stack.push_back({c.x, c.y + 1});
      }
      spots.clear();
      for (Cell c : region) {
        const Cell r{c.x + 1, c.y};
        const bool fits = m.is_cliff({c.x, c.y + 1}) && m.is_cliff({r.x, r.y + 1}) &&
                          m.t_at({c.x, c.y - 1}) == WorldMap::HIGH && m.t_at({r.x, r.y - 1}) == WorldMap::HIGH &&
                          m.t_at({c.x, c.y + 2}) == WorldMap::GROUND && !m.is_cliff({c.x, c.y + 2}) &&
                          m.t_at({r.x, r.y + 2}) == WorldMap::GROUND && !m.is_cliff({r.x, r.y + 2});
        if (fits) spots.push_back(c);
      }
      if (spots.empty() || region.size() < 12) {
        for (Cell c : region) {
          m.set_terrain(c, WorldMap::GROUND);
          m.set_cliff({c.x, c.y + 1}, false);
        }
        continue;
      }
      const int pairs = region.size() < 120 ? 1 : 2;
      for (int k = 0; k < pairs; ++k) {
        const int pick = draw(m.rng, 0, static_cast<int>(spots.size()) - 1);
        const Cell s = spots[static_cast<size_t>(pick)];
        m.set_stairs({s.x, s.y + 1}, true);
        m.set_stairs({s.x + 1, s.y + 1}, true);
      }
    }
  }
  for (size_t i = 0; i < m.stairs.size(); ++i) {
    if (m.stairs[i]) m.cliff[i] = 0;
  }
}

void mark_rim(WorldMap& m) {
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      if (m.t_at({x, y}) != WorldMap::HIGH) continue;
      const Cell around[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (Cell n : around) {
        if (m.t_at(n) != WorldMap::HIGH && !m.is_stairs(n)) {
          m.set_rim({x, y}, true);
          break;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- features

struct Features {
  WorldMap& m;
  std::vector<uint8_t> taken;
  uint8_t step = 0;  // the feature step now running

  explicit Features(WorldMap& map) : m(map), taken(map.terrain.size(), 0) {}

  bool is_taken(Cell c) const { return m.inside(c) && taken[m.idx(c)] != 0; }
  void take(Cell c) {
    if (m.inside(c)) taken[m.idx(c)] = 1;
  }

  bool free_ground(Cell c) const {
    if (!m.inside(c)) return false;
    const WorldMap::T t = m.t_at(c);
    const bool ground = t == WorldMap::GROUND || (t == WorldMap::HIGH && !m.is_rim(c));
    return ground && !m.is_cliff(c) && !m.is_stairs(c) && !is_taken(c) && !m.is_stairs({c.x, c.y + 1});
  }
  bool field_ground(Cell c) const { return free_ground(c) && !m.is_road(c); }

  void add(const char* type, Cell c, bool tower = false, bool big = false) {
    m.features.push_back(MapFeature{type, c, tower, big});
    m.feature_steps.push_back(step);
  }

  // Up to count x 12 tries around centre; a try draws an x then a y offset
  // from -spread..spread, and for trees a second pair (x from
  // -2 spread..2 spread, y from -spread..spread) that is used instead.
  void cluster(const char* type, int count, int spread, Cell centre) {
    const bool tree = std::string(type) == "tree";
    int placed = 0;
    for (int t = 0; t < count * 12 && placed < count; ++t) {
      int ox = draw(m.rng, -spread, spread);
      int oy = draw(m.rng, -spread, spread);
      if (tree) {
        ox = draw(m.rng, -2 * spread, 2 * spread);
        oy = draw(m.rng, -spread, spread);
      }
      const Cell c{centre.x + ox, centre.y + oy};
      if (!free_ground(c)) continue;
      add(type, c);
      take(c);
      ++placed;
    }
  }

  // Nearest w x h area around c: radius 0..13, square offsets in row order;
  // p is accepted when the rectangle p - (1, 1) .. p + (w, h) (area plus a
  // one-cell margin) passes `test` and is plain ground, and `extra` (when
  // given) accepts p. Returns false when there is none.
  template <class Test, class Extra>
  bool open_area(Cell c, int w, int h, Test test, Extra extra, Cell& found) const {
    for (int r = 0; r <= 13; ++r) {
      for (int dy = -r; dy <= r; ++dy) {
        const bool edge_row = dy == -r || dy == r;
        const int step = (edge_row || r == 0) ? 1 : 2 * r;
        for (int dx = -r; dx <= r; dx += step) {
          const Cell p{c.x + dx, c.y + dy};
          bool ok = true;
          for (int y = p.y - 1; y <= p.y + h && ok; ++y) {
            for (int x = p.x - 1; x <= p.x + w; ++x) {
              if (!test(Cell{x, y}) || m.t_at({x, y}) != WorldMap::GROUND) {
                ok = false;
                break;
              }
            }
          }
          if (ok && extra(p)) {
            found = p;
            return true;
          }
        }
      }
    }
    return false;
  }

  bool place_field(Cell c, bool big) {
    const int n = big ? 5 : 3;
    Cell p;
    const auto test = [this](Cell q) { return field_ground(q); };
    const auto any = [](Cell) { return true; };
    if (!open_area(c, n, n, test, any, p)) return false;
    for (int y = p.y - 1; y <= p.y + n; ++y) {
      for (int x = p.x - 1; x <= p.x + n; ++x) take({x, y});
    }
    add("field", p, false, big);
    return true;
  }

  void take_base_yards() {
    for (Cell b : m.base_cells) {
      for (int y = -2; y <= 6; ++y) {
        for (int x = -2; x <= 7; ++x) take({b.x + x, b.y + y});
      }
    }
  }

  Cell spot_around(Cell centre, double angle, double dist) const {
    const double ux = pmath::cos(angle) * dist;
    const double uy = pmath::sin(angle) * dist;
    return {centre.x + static_cast<int>(round_away(ux)), centre.y + static_cast<int>(round_away(uy))};
  }

  void run(int64_t seed_value) {
    const double k = static_cast<double>(m.W * m.H) / (160.0 * 100.0);

    // The castles and their yards are reserved before anything is placed,
    // so no start resource can land on a castle footprint.
    take_base_yards();

    step = 1;
    // 1. Start resources: gold, sheep and trees at a third of a turn apart,
    // 10 cells from each castle.
    for (Cell b : m.base_cells) {
      const Cell centre{b.x + 2, b.y + 1};
      const double turn = m.rng.randf();
      const double a = turn * TAU;
      for (int i = 0; i < 3; ++i) {
        const double angle = a + static_cast<double>(i) / 3.0 * TAU;
        const Cell spot = spot_around(centre, angle, 10.0);
        if (i == 0) cluster("gold", 5, 2, spot);
        if (i == 1) cluster("sheep", 7, 3, spot);
        if (i == 2) cluster("tree", 26, 4, spot);
      }
    }

    step = 2;
    // 2. Forests.
    {
      const Noise forest = make_noise(static_cast<uint64_t>(seed_value) + 3u, 0.06, 0);
      const bool dense = m.style == "forest";
      const bool plains = m.style == "plains";
      const double threshold = dense ? -0.05 : (plains ? 0.32 : 0.22);
      const double density = dense ? 0.85 : (plains ? 0.6 : 0.7);
      for (int y = 1; y <= m.H - 2; ++y) {
        for (int x = 1; x <= m.W - 2; ++x) {
          const Cell c{x, y};
          if (near_start(m, c, 9) || m.is_road(c)) continue;
          if (!(forest.sample2(x, y) > threshold)) continue;
          const double roll = m.rng.randf();
          if (roll < density && free_ground(c)) {
            add("tree", c);
            take(c);
          }
        }
      }
    }

    step = 3;
    // 3. Scattered gold (even tries) and sheep (odd tries).
    const int scattered = static_cast<int>(whole(14.0 * k));
    for (int i = 0; i < scattered; ++i) {
      const int x = draw(m.rng, 8, m.W - 8);
      const int y = draw(m.rng, 8, m.H - 8);
      if (near_start(m, {x, y}, 18)) continue;
      const int extra = draw(m.rng, 0, 2);
      const int count = 4 + extra;
      cluster(i % 2 == 0 ? "gold" : "sheep", count, 2, {x, y});
    }

    step = 4;
    // 4. Wild horse herds.
    const int herds = static_cast<int>(whole(static_cast<double>(Defs::WILD_HERDS) * k));
    for (int i = 0; i < herds; ++i) {
      int x = draw(m.rng, 10, m.W - 10);
      int y = draw(m.rng, 10, m.H - 10);
      if (near_start(m, {x, y}, 14)) {
        const int ox = draw(m.rng, -30, 30);
        x = m.W / 2 + ox;
        const int oy = draw(m.rng, -20, 20);
        y = m.H / 2 + oy;
      }
      cluster("horse", 3, 3, {x, y});
    }

    step = 5;
    // 5. Goblin camp sites (skirmish only). A towered camp also needs free
    // plain ground for its 3 x 2 watchtower at camp cell + (3..5, -1..0):
    // the open-area search only accepts such a candidate cell when those
    // cells are free too, and they are reserved with the camp.
    if (m.layout == "skirmish") {
      const Cell sites[5] = {{m.W / 2, m.H / 2},
                             {m.W / 4 + 8, m.H / 4},
                             {3 * m.W / 4 - 8, 3 * m.H / 4},
                             {m.W / 2 - 25, m.H - 22},
                             {m.W / 2 + 25, 20}};
      for (int i = 0; i < 5; ++i) {
        const bool tower = i % 2 == 0;
        const auto test = [this](Cell q) { return free_ground(q); };
        const auto tower_room = [this, tower](Cell p) {
          if (!tower) return true;
          for (int y = -1; y <= 0; ++y) {
            for (int x = 3; x <= 5; ++x) {
              const Cell q{p.x + x, p.y + y};
              if (!free_ground(q) || m.t_at(q) != WorldMap::GROUND) return false;
            }
          }
          return true;
        };
        Cell p;
        if (!open_area(sites[i], 3, 3, test, tower_room, p)) continue;
        if (near_start(m, p, 30)) continue;
        for (int y = -1; y <= 1; ++y) {
          for (int x = -1; x <= 2; ++x) take({p.x + x, p.y + y});
        }
        add("camp", p, tower, false);
        if (tower) {
          for (int y = -1; y <= 0; ++y) {
            for (int x = 3; x <= 5; ++x) take({p.x + x, p.y + y});
          }
        }
        cluster("gold", 3, 1, {p.x + 5, p.y});
      }
    }

    step = 6;
    // 6. Base yards (already reserved above; kept as a step of its own).
    take_base_yards();

    step = 7;
    // 7. A small field beside every start, 8 cells out at a random angle.
    for (Cell b : m.base_cells) {
      const Cell centre{b.x + 2, b.y + 1};
      const double turn = m.rng.randf();
      const Cell spot = spot_around(centre, turn * TAU, 8.0);
      place_field(spot, false);
    }

    step = 8;
    // 8. Wild fields.
    const int wanted = static_cast<int>(whole(static_cast<double>(Defs::WILD_FIELDS) * k));
    int fields = 0;
    for (int t = 0; t < wanted * 4 && fields < wanted; ++t) {
      const int x = draw(m.rng, 10, m.W - 14);
      const int y = draw(m.rng, 10, m.H - 14);
      if (near_start(m, {x, y}, 16)) continue;
      const double roll = m.rng.randf();
      const bool big = roll < Defs::BIG_FIELD_CHANCE;
      if (place_field({x, y}, big)) ++fields;
    }

    step = 9;
    // 9. Bushes and rocks (not reserved: decoration may repeat on a cell).
    const int decor = static_cast<int>(whole(900.0 * k));
    for (int i = 0; i < decor; ++i) {
      const int x = draw(m.rng, 1, m.W - 2);
      const int y = draw(m.rng, 1, m.H - 2);
      if (!free_ground({x, y})) continue;
      const double roll = m.rng.randf();
      add(roll < 0.6 ? "bush" : "rock", {x, y});
    }

    step = 10;
    // 10. Rocks in the water, two cells off a shore.
    const int water_rocks = static_cast<int>(whole(70.0 * k));
    for (int i = 0; i < water_rocks; ++i) {
      const int x = draw(m.rng, 1, m.W - 2);
      const int y = draw(m.rng, 1, m.H - 2);
      if (m.t_at({x, y}) != WorldMap::WATER) continue;
      const bool shore = m.is_land({x - 2, y}) || m.is_land({x + 2, y}) || m.is_land({x, y - 2}) ||
                         m.is_land({x, y + 2});
      if (shore) add("water_rock", {x, y});
    }

    step = 11;
    // 11. The duck, always last.
    add("duck", {3, 3});
  }
};

}  // namespace

void WorldMap::open_tree_pockets() {
  WorldMap& m = *this;
  if (m.base_cells.empty()) return;
  const size_t n = m.terrain.size();
  std::vector<uint8_t> wall(n, 0);
  // Trees in record order: the only walls that can be cut (gold stays, so
  // visiting only the trees gives the same result as visiting every wall).
  std::vector<size_t> trees;
  for (size_t r = 0; r < m.features.size(); ++r) {
    const MapFeature& f = m.features[r];
    const bool tree = f.type == "tree";
    if ((tree || f.type == "gold") && m.inside(f.cell)) {
      wall[m.idx(f.cell)] = 1;
      if (tree) trees.push_back(r);
    }
  }
  std::vector<uint8_t> open(n, 0);
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      const int i = m.idx({x, y});
      open[i] = m._terrain_walkable({x, y}) && !wall[i] ? 1 : 0;
    }
  }
  const Cell door{m.base_cells[0].x + 2, m.base_cells[0].y + 4};
  const Cell start = m.nearest_open_from(door, open);
  if (!m.inside(start) || !open[m.idx(start)]) return;

  std::vector<uint8_t> reached(n, 0);
  std::vector<uint8_t> dropped(m.features.size(), 0);
  std::vector<Cell> queue;
  queue.push_back(start);
  reached[m.idx(start)] = 1;
  const auto is_open = [&](Cell c) { return m.inside(c) && open[m.idx(c)] != 0; };
  const auto is_reached = [&](Cell c) { return m.inside(c) && reached[m.idx(c)] != 0; };

  for (int pass = 0; pass < 200; ++pass) {
    for (size_t head = 0; head < queue.size(); ++head) {
      const Cell c = queue[head];
      const Cell around[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
      for (Cell q : around) {
        if (!is_open(q) || is_reached(q)) continue;
        reached[m.idx(q)] = 1;
        queue.push_back(q);
      }
    }
    queue.clear();
    bool removed = false;
    size_t still = 0;
    for (size_t k = 0; k < trees.size(); ++k) {
      const size_t r = trees[k];
      trees[still++] = r;  // kept unless cut below
      const Cell c = m.features[r].cell;
      const Cell around[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
      bool touches_reached = false;
      bool touches_unreached = false;
      for (Cell q : around) {
        if (is_reached(q)) touches_reached = true;
        if (is_open(q) && !is_reached(q)) touches_unreached = true;
      }
      if (!touches_reached || !touches_unreached) continue;
      --still;
      dropped[r] = 1;
      const int i = m.idx(c);
      wall[i] = 0;
      open[i] = 1;
      reached[i] = 1;
      queue.push_back(c);
      removed = true;
    }
    trees.resize(still);
    if (!removed) break;
  }

  std::vector<MapFeature> kept;
  std::vector<uint8_t> kept_steps;
  kept.reserve(m.features.size());
  kept_steps.reserve(m.features.size());
  for (size_t r = 0; r < m.features.size(); ++r) {
    if (dropped[r]) continue;
    kept.push_back(std::move(m.features[r]));
    kept_steps.push_back(r < m.feature_steps.size() ? m.feature_steps[r] : 0);
  }
  m.features = std::move(kept);
  m.feature_steps = std::move(kept_steps);
}

void WorldMap::generate(int64_t seed_value, std::string_view layout_name, std::string_view size_name,
                        bool random_starts, std::string_view style_name, int64_t start_seed) {
  // 1. Layout, generator and size. The campaign mission is always medium; a
  // size name that is not known gives a medium map.
  const bool mission = layout_name == "mission1";
  const SizeRow* size = mission ? size_row("medium") : size_row(size_name);
  if (size == nullptr) size = size_row("medium");
  style = "classic";
  reset_grid(size->w, size->h);
  layout = std::string(layout_name);
  rng.seed(static_cast<uint64_t>(seed_value));

  // 2. Land noise (the other noises are made by the steps that use them).
  const Noise land = make_noise(static_cast<uint64_t>(seed_value), 0.022, 4);

  // 3. Start cells. The campaign mission has its two fixed starts and
  // ignores random starts.
  if (mission) {
    base_cells = {{20, 46}, {132, 46}};
  } else if (!random_starts) {
    base_cells = {{16, H - 20}, {W - 21, 16}, {16, 14}, {W - 21, H - 20}};
  } else {
    std::vector<Cell> spots = {{16, H - 20}, {W - 21, 16}, {16, 14}, {W - 21, H - 20}};
    if (H >= 96) {
      spots.push_back({16, H / 2 - 3});
      spots.push_back({W - 21, H / 2 - 3});
    }
    if (H >= 120) {
      spots.push_back({W / 2 - 2, 14});
      spots.push_back({W / 2 - 2, H - 20});
    }
    Rng start_rng(static_cast<uint64_t>(start_seed != 0 ? start_seed : seed_value));
    const uint32_t first = start_rng.randi();
    const size_t pick = first % spots.size();
    base_cells.push_back(spots[pick]);
    spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(pick));
    // Then always the spot farthest from every spot chosen so far.
    while (!spots.empty()) {
      size_t best = 0;
      int64_t best_d = -1;
      for (size_t i = 0; i < spots.size(); ++i) {
        int64_t d = -1;
        for (Cell c : base_cells) {
          const int64_t dx = spots[i].x - c.x;
          const int64_t dy = spots[i].y - c.y;
          const int64_t d2 = dx * dx + dy * dy;
          if (d < 0 || d2 < d) d = d2;
        }
        if (d > best_d) {
          best_d = d;
          best = i;
        }
      }
      base_cells.push_back(spots[best]);
      spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(best));
    }
    if (!style_name.empty()) {
      style = std::string(style_name);
    } else {
      const uint32_t roll = rng.randi();
      style = STYLES[roll % 5];
    }
  }

  // 4. Land: noise minus a steep rise toward the edges, which sinks the
  // outer band into the sea.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const double nx = static_cast<double>(x) / W * 2.0 - 1.0;
      const double ny = static_cast<double>(y) / H * 2.0 - 1.0;
      const double ax = nx < 0.0 ? -nx : nx;
      const double ay = ny < 0.0 ? -ny : ny;
      const double edge = ax > ay ? ax : ay;
      const double edge2 = edge * edge;
      const double edge4 = edge2 * edge2;
      const double v = land.sample2(x, y) * 0.9 + 0.42 - edge4 * 1.2;
      terrain[idx({x, y})] = v > 0.0 ? GROUND : WATER;
    }
  }

  // 5. Ground around every castle.
  for (Cell b : base_cells) ground_disc(*this, {b.x + 2, b.y + 1}, 13);

  // 6. Roads between the first two starts, out to the coasts and the middle,
  // and from both to every further start.
  {
    const Cell a{base_cells[0].x + 2, base_cells[0].y + 1};
    const Cell b{base_cells[1].x + 2, base_cells[1].y + 1};
    road_walk(*this, a, b, 4);
    road_walk(*this, a, {W / 2, mission ? 20 : 12}, 3);
    road_walk(*this, b, {W / 2, mission ? H - 20 : H - 12}, 3);
    const int d1 = draw(rng, -20, 20);
    const int d2 = draw(rng, -15, 15);
    road_walk(*this, a, {W / 2 + d1, H / 2 + d2}, 3);
    for (size_t i = 2; i < base_cells.size(); ++i) {
      const Cell s{base_cells[i].x + 2, base_cells[i].y + 1};
      road_walk(*this, a, s, 3);
      road_walk(*this, b, s, 3);
    }
  }

  // 7. Water style.
  if (style == "river") river_step(*this, seed_value);
  if (style == "lakes") lakes_step(*this, seed_value);

  // 8. Border of water.
  for (int x = 0; x < W; ++x) {
    set_terrain({x, 0}, WATER);
    set_terrain({x, H - 1}, WATER);
  }
  for (int y = 0; y < H; ++y) {
    set_terrain({0, y}, WATER);
    set_terrain({W - 1, y}, WATER);
  }

  // 9.-14. Specks, highlands, erosion, cliffs, stairs, rim.
  drop_specks(*this);
  raise_highlands(*this, seed_value);
  erode(*this);
  mark_cliffs(*this);
  place_stairs(*this);
  mark_rim(*this);

  // 15. Features, 16. pocket opening.
  Features(*this).run(seed_value);
  open_tree_pockets();

  // 17. Path grid from the final terrain.
  build_path_grid();
}

}  // namespace ewt
