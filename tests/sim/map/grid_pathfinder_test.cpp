#include "sim/map/grid_pathfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/rng.h"
#include "sim/map/world_map.h"

namespace ewt {
namespace {

// Small deterministic generator for building test grids.
struct TestRand {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
};

bool step_allowed(const GridPathfinder& pf, Cell a, Cell b) {
  const int dx = b.x - a.x;
  const int dy = b.y - a.y;
  if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return false;
  if (pf.is_solid(b)) return false;
  if (dx != 0 && dy != 0) return !pf.is_solid({a.x + dx, a.y}) && !pf.is_solid({a.x, a.y + dy});
  return true;
}

double step_cost(const GridPathfinder& pf, Cell a, Cell b) {
  const bool diag = a.x != b.x && a.y != b.y;
  return (diag ? GridPathfinder::DIAGONAL : 1.0) * pf.weight(b);
}

// Checks that every step is legal; returns the path's cost.
double checked_cost(const GridPathfinder& pf, const std::vector<Cell>& path) {
  double cost = 0.0;
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_TRUE(step_allowed(pf, path[i - 1], path[i]))
        << "illegal step " << path[i - 1].x << "," << path[i - 1].y << " -> " << path[i].x << "," << path[i].y;
    cost += step_cost(pf, path[i - 1], path[i]);
  }
  return cost;
}

// Plain Dijkstra over the same rules, as a reference.
std::vector<double> dijkstra(const GridPathfinder& pf, Cell start) {
  const int w = pf.width();
  const int h = pf.height();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> dist(static_cast<size_t>(w * h), inf);
  std::vector<bool> done(dist.size(), false);
  dist[start.y * w + start.x] = 0.0;
  for (;;) {
    int best = -1;
    for (int i = 0; i < w * h; ++i) {
      if (!done[i] && dist[i] < inf && (best < 0 || dist[i] < dist[best])) best = i;
    }
    if (best < 0) break;
    done[best] = true;
    const Cell a{best % w, best / w};
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const Cell b{a.x + dx, a.y + dy};
        if (!pf.in_bounds(b) || !step_allowed(pf, a, b)) continue;
        const double d = dist[best] + step_cost(pf, a, b);
        if (d < dist[b.y * w + b.x]) dist[b.y * w + b.x] = d;
      }
    }
  }
  return dist;
}

GridPathfinder from_picture(const std::vector<std::string>& rows) {
  GridPathfinder pf;
  pf.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < pf.height(); ++y) {
    for (int x = 0; x < pf.width(); ++x) {
      if (rows[y][x] == '#') pf.set_solid({x, y}, true);
      if (rows[y][x] == 'T') pf.set_weight({x, y}, 3.0);
    }
  }
  return pf;
}

TEST(GridPathfinder, MatchesDijkstraOnRandomGrids) {
  TestRand r{0x9e3779b97f4a7c15ull};
  int reachable = 0;
  int unreachable = 0;
  for (int round = 0; round < 150; ++round) {
    GridPathfinder pf;
    pf.resize(13, 9);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 13; ++x) {
        const uint32_t roll = r.next() % 100;
        if (roll < 22) pf.set_solid({x, y}, true);
        else if (roll < 45) pf.set_weight({x, y}, 3.0);
      }
    }
    const Cell start{static_cast<int>(r.next() % 13), static_cast<int>(r.next() % 9)};
    const Cell goal{static_cast<int>(r.next() % 13), static_cast<int>(r.next() % 9)};
    pf.set_solid(start, false);
    const std::vector<Cell> path = pf.find_path(start, goal);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), start);
    const double cost = checked_cost(pf, path);
    const std::vector<double> dist = dijkstra(pf, start);
    const double best = dist[goal.y * 13 + goal.x];
    if (std::isfinite(best)) {
      ++reachable;
      EXPECT_EQ(path.back(), goal);
      EXPECT_NEAR(cost, best, 1e-9) << "round " << round;
    } else {
      ++unreachable;
      // Partial: the reachable cell nearest the goal by the estimate.
      double nearest = std::numeric_limits<double>::infinity();
      for (int i = 0; i < 13 * 9; ++i) {
        if (std::isfinite(dist[i])) nearest = std::min(nearest, GridPathfinder::octile({i % 13, i / 13}, goal));
      }
      EXPECT_DOUBLE_EQ(GridPathfinder::octile(path.back(), goal), nearest) << "round " << round;
      EXPECT_TRUE(std::isfinite(dist[path.back().y * 13 + path.back().x]));
      EXPECT_NEAR(cost, dist[path.back().y * 13 + path.back().x], 1e-9);
      EXPECT_TRUE(pf.find_path(start, goal, false).empty());
    }
  }
  // The table must have exercised both outcomes.
  EXPECT_GT(reachable, 20);
  EXPECT_GT(unreachable, 5);
}

TEST(GridPathfinder, DiagonalOnlyBetweenOpenCorners) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    size_t length;  // cells in the path from (0, 0) to (1, 1)
  };
  const Case cases[] = {
      {"open", {"..", ".."}, 2},
      {"solid right", {".#", ".."}, 3},
      {"solid below", {"..", "#."}, 3},
      {"both solid", {".#", "#."}, 1},  // cannot get there: stays at the start
  };
  for (const Case& c : cases) {
    GridPathfinder pf = from_picture(c.rows);
    const std::vector<Cell> path = pf.find_path({0, 0}, {1, 1});
    EXPECT_EQ(path.size(), c.length) << c.name;
    checked_cost(pf, path);
  }
}

TEST(GridPathfinder, WeightIsPaidOnEntering) {
  // Leaving a heavy cell is cheap, entering one is not.
  GridPathfinder pf = from_picture({"T..", "..."});
  const std::vector<Cell> out = pf.find_path({0, 0}, {2, 0});
  EXPECT_NEAR(checked_cost(pf, out), 2.0, 1e-12);
  const std::vector<Cell> in = pf.find_path({2, 0}, {0, 0});
  EXPECT_NEAR(checked_cost(pf, in), 4.0, 1e-12);
}

TEST(GridPathfinder, EmptyForSolidOrOutsideEnds) {
  GridPathfinder pf = from_picture({"#..", "..."});
  EXPECT_TRUE(pf.find_path({0, 0}, {2, 1}).empty());
  EXPECT_TRUE(pf.find_path({-1, 0}, {2, 1}).empty());
  EXPECT_TRUE(pf.find_path({1, 0}, {3, 0}).empty());
  const std::vector<Cell> same = pf.find_path({2, 1}, {2, 1});
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0], (Cell{2, 1}));
}

TEST(GridPathfinder, ReusedSearchesGiveFreshResults) {
  const std::vector<std::string> rows = {
      "..........",
      ".####.T...",
      "....#.T.#.",
      ".T..#...#.",
      "....####..",
  };
  GridPathfinder reused = from_picture(rows);
  const Cell pairs[][2] = {{{0, 0}, {9, 4}}, {{5, 2}, {0, 4}}, {{9, 0}, {2, 2}}, {{0, 0}, {9, 4}}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& p : pairs) {
      GridPathfinder fresh = from_picture(rows);
      EXPECT_EQ(reused.find_path(p[0], p[1]), fresh.find_path(p[0], p[1]));
    }
  }
}

// The search rules written as plainly as possible: an open list scanned in
// full for its first entry by (f within 1e-9, then h, then insertion), a
// cell's entry rewritten in place with a fresh insertion number when its
// cost improves. The real search must match it step for step: the same cell
// list and the same number of closed cells.
struct Reference {
  std::vector<Cell> path;
  int closed = 0;
};

Reference reference_search(const GridPathfinder& pf, Cell start, Cell goal, bool allow_partial) {
  Reference out;
  if (!pf.in_bounds(start) || !pf.in_bounds(goal) || pf.is_solid(start)) return out;
  constexpr int DX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
  constexpr int DY[8] = {0, 0, 1, -1, 1, 1, -1, -1};
  struct Open {
    double f;
    double h;
    uint32_t order;
    int cell;
  };
  const auto before = [](const Open& a, const Open& b) {
    if (a.f < b.f - 1e-9) return true;
    if (b.f < a.f - 1e-9) return false;
    if (a.h != b.h) return a.h < b.h;
    return a.order < b.order;
  };
  const int w = pf.width();
  const size_t n = static_cast<size_t>(w * pf.height());
  std::vector<bool> seen(n, false);
  std::vector<bool> closed(n, false);
  std::vector<double> g(n, 0.0);
  std::vector<int> parent(n, -1);
  std::vector<Open> open;
  const auto index = [w](Cell c) { return static_cast<size_t>(c.y * w + c.x); };
  uint32_t order = 0;
  const double h0 = GridPathfinder::octile(start, goal);
  seen[index(start)] = true;
  open.push_back({h0, h0, order++, static_cast<int>(index(start))});
  int best = static_cast<int>(index(start));
  double best_h = h0;
  bool reached = false;
  while (!open.empty()) {
    size_t first = 0;
    for (size_t i = 1; i < open.size(); ++i) {
      if (before(open[i], open[first])) first = i;
    }
    const Open e = open[first];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(first));
    closed[static_cast<size_t>(e.cell)] = true;
    ++out.closed;
    if (e.h < best_h) {
      best_h = e.h;
      best = e.cell;
    }
    const Cell c{e.cell % w, e.cell / w};
    if (c == goal) {
      reached = true;
      break;
    }
    for (int d = 0; d < 8; ++d) {
      const Cell m{c.x + DX[d], c.y + DY[d]};
      if (!pf.in_bounds(m) || !step_allowed(pf, c, m)) continue;
      const size_t mi = index(m);
      if (closed[mi]) continue;
      const double gm = g[static_cast<size_t>(e.cell)] + step_cost(pf, c, m);
      if (!seen[mi]) {
        seen[mi] = true;
        g[mi] = gm;
        parent[mi] = e.cell;
        const double hm = GridPathfinder::octile(m, goal);
        open.push_back({gm + hm, hm, order++, static_cast<int>(mi)});
      } else if (gm < g[mi] - 1e-9) {
        g[mi] = gm;
        parent[mi] = e.cell;
        for (Open& o : open) {
          if (o.cell == static_cast<int>(mi)) o = {gm + o.h, o.h, order++, o.cell};
        }
      }
    }
  }
  if (!reached && !allow_partial) return out;
  for (int c = reached ? static_cast<int>(index(goal)) : best; c >= 0; c = parent[static_cast<size_t>(c)]) {
    out.path.push_back({c % w, c / w});
  }
  std::reverse(out.path.begin(), out.path.end());
  return out;
}

// A diagonal step into a cell of this weight costs a hair under 2, so equal
// path costs come out both exactly and a few roundings below.
double just_under_diagonal() {
  double w = GridPathfinder::DIAGONAL;
  for (int k = 0; k < 4; ++k) w = std::nextafter(w, 0.0);
  return w;
}

TEST(GridPathfinder, SameStepsAsThePlainRules) {
  struct Family {
    const char* name;
    int min_side;
    int max_side;
    int solid;  // percent of cells
    std::vector<std::pair<int, double>> weights;  // (percent, weight) after the solid ones
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Family families[] = {
      {"match ground", 12, 40, 20, {{25, 3.0}}},
      {"open field", 40, 60, 0, {}},
      {"plains", 70, 90, 3, {{8, 3.0}}},  // long fronts of equal f
      {"heavy cells", 20, 45, 15, {{20, 3.0}, {12, 40.0}, {3, inf}, {20, just_under_diagonal()}}},
      {"rounding noise", 20, 45, 10, {{40, just_under_diagonal()}, {10, 3.0}}},
  };
  TestRand r{0x51ed270b27f5c3a1ull};
  for (const Family& fam : families) {
    int partial = 0;
    for (int round = 0; round < 12; ++round) {
      GridPathfinder pf;
      const int span = fam.max_side - fam.min_side + 1;
      const int w = fam.min_side + static_cast<int>(r.next() % static_cast<uint32_t>(span));
      const int h = fam.min_side + static_cast<int>(r.next() % static_cast<uint32_t>(span));
      pf.resize(w, h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int roll = static_cast<int>(r.next() % 100);
          if (roll < fam.solid) {
            pf.set_solid({x, y}, true);
            continue;
          }
          roll -= fam.solid;
          for (const auto& [percent, weight] : fam.weights) {
            if (roll < percent) {
              pf.set_weight({x, y}, weight);
              break;
            }
            roll -= percent;
          }
        }
      }
      for (int k = 0; k < 6; ++k) {
        const Cell a{static_cast<int>(r.next() % static_cast<uint32_t>(w)), static_cast<int>(r.next() % static_cast<uint32_t>(h))};
        const Cell b{static_cast<int>(r.next() % static_cast<uint32_t>(w)), static_cast<int>(r.next() % static_cast<uint32_t>(h))};
        for (const bool allow_partial : {true, false}) {
          const Reference want = reference_search(pf, a, b, allow_partial);
          const std::vector<Cell> got = pf.find_path(a, b, allow_partial);
          EXPECT_EQ(got, want.path) << fam.name << " round " << round << " pair " << k;
          EXPECT_EQ(pf.last_expanded(), want.closed) << fam.name << " round " << round << " pair " << k;
          if (allow_partial && !want.path.empty() && !(want.path.back() == b)) ++partial;
        }
      }
    }
    if (fam.solid >= 15) {
      EXPECT_GT(partial, 0) << fam.name;  // unreachable goals were exercised
    }
  }
}

TEST(GridPathfinder, EqualCostsSplitByRoundingStayOneClass) {
  // Two routes of cost 12 from S: the corridor below to the goal G in whole
  // steps, and the dead end Z behind two diagonal steps into cells w of
  // weight just under sqrt(2), whose cost comes out a few roundings under
  // 12. They count as equal, so the goal side, nearer by the estimate, goes
  // first and Z is never closed.
  const std::vector<std::string> rows = {
      "3333w1####",
      "#S3.3w3..G",
      "#.#######.",
      "#.........",
  };
  GridPathfinder pf;
  pf.resize(10, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (c == '#') pf.set_solid({x, y}, true);
      if (c == '3') pf.set_weight({x, y}, 3.0);
      if (c == 'w') pf.set_weight({x, y}, just_under_diagonal());
    }
  }
  const Cell s{1, 1};
  const Cell goal{9, 1};
  const Cell z{5, 1};
  // The two costs really are split by rounding.
  const double via_z = ((1.0 * 3.0 + 1.0) + GridPathfinder::DIAGONAL * just_under_diagonal()) +
                       GridPathfinder::DIAGONAL * just_under_diagonal();
  ASSERT_LT(via_z + GridPathfinder::octile(z, goal), 12.0);
  ASSERT_GT(via_z + GridPathfinder::octile(z, goal), 12.0 - 1e-9);

  const Reference want = reference_search(pf, s, goal, true);
  const std::vector<Cell> got = pf.find_path(s, goal);
  EXPECT_EQ(got, want.path);
  EXPECT_EQ(pf.last_expanded(), want.closed);
  ASSERT_EQ(got.size(), 13u);
  EXPECT_EQ(got.back(), goal);
  EXPECT_NEAR(checked_cost(pf, got), 12.0, 1e-12);
  // Z closed would mean one more closed cell than the search without it:
  // the same grid with Z walled off closes exactly as many.
  GridPathfinder walled = pf;
  walled.set_solid(z, true);
  EXPECT_EQ(walled.find_path(s, goal), got);
  EXPECT_EQ(walled.last_expanded(), pf.last_expanded());
}

// Frozen search results on two large generated maps (thick forest; plateaus
// with cliffs and stairs), with their trees and gold stones down the way a
// match puts them. Lockstep peers must agree on every unit's path, so the
// exact cell lists, ties included, may never change with a rewrite of the
// search. Each hash covers 240 pairs of walkable cells plus 24 goals drawn
// from all cells (water, cliffs, stones: partial paths), with and without
// partial paths allowed.
uint64_t path_hash(const std::vector<Cell>& path, uint64_t h) {
  const auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (16 * i)) & 0xffffu;
      h *= 0x100000001b3ull;
    }
  };
  mix(path.size());
  for (Cell c : path) {
    mix(static_cast<uint32_t>(c.x));
    mix(static_cast<uint32_t>(c.y));
  }
  return h;
}

uint64_t frozen_paths_hash(int64_t seed, const char* style, int* closed_total) {
  WorldMap m;
  m.generate(seed, "skirmish", "large", true, style, 1);
  int64_t id = 2;
  for (const MapFeature& f : m.features) {
    if (f.type == "tree") m.set_blocker(f.cell, id++, false, false, true);
    if (f.type == "gold") m.set_blocker(f.cell, id++);
  }
  std::vector<Cell> walkable;
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      if (m.walkable({x, y})) walkable.push_back({x, y});
    }
  }
  Rng rng(99);
  const auto pick = [&rng](const std::vector<Cell>& cells) {
    return cells[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(cells.size()) - 1))];
  };
  uint64_t h = 0xcbf29ce484222325ull;
  *closed_total = 0;
  for (int k = 0; k < 264; ++k) {
    const Cell a = pick(walkable);
    Cell b = pick(walkable);
    if (k >= 240) {
      const int x = static_cast<int>(rng.randi_range(0, m.W - 1));
      const int y = static_cast<int>(rng.randi_range(0, m.H - 1));
      b = {x, y};
    }
    h = path_hash(m.astar.find_path(a, b, true), h);
    *closed_total += m.astar.last_expanded();
    if (k % 8 == 0) h = path_hash(m.astar.find_path(a, b, false), h);
  }
  return h;
}

TEST(GridPathfinder, FrozenResultsOnGeneratedMaps) {
  struct Case {
    int64_t seed;
    const char* style;
    uint64_t hash;
    int closed;  // cells closed over the partial-allowed searches
  };
  const Case cases[] = {
      {7303, "forest", 0xea15223434159532ull, 633018},     // Deepwood
      {7301, "highlands", 0xc43768f7f67e6249ull, 724435},  // Dragonback Ridge
  };
  for (const Case& c : cases) {
    int closed = 0;
    const uint64_t h = frozen_paths_hash(c.seed, c.style, &closed);
    EXPECT_EQ(h, c.hash) << c.style << " got 0x" << std::hex << h;
    EXPECT_EQ(closed, c.closed) << c.style;
  }
}

}  // namespace
}  // namespace ewt
