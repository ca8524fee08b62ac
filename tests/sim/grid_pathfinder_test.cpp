/*
 * Tests the grid path search against a second, plainer statement of its rules. One helper decides
 * whether a step is legal and another what it costs; both the path checker and the reference
 * Dijkstra build on them, so a result is judged for legality and cheapness by the same rules.
 * Random grids compare costs, small drawn grids pin corners, weights, bad ends and reuse of one
 * finder, and hashes over two generated maps pin the exact cell lists.
 */
#include "sim/grid_pathfinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/rng.h"
#include "sim/world_map.h"

namespace ewt {
namespace {

// Small deterministic generator for building test grids.
struct TestRand {
  // Must not start at 0: the shifts and xors would then give 0 for ever.
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
};

// The cell a may itself be solid, and bounds are the caller's job. A diagonal needs both cells
// beside it open: (0, 0) to (1, 1) asks for (1, 0) and (0, 1).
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
  // Only the entered cell's weight counts, so a diagonal into a cell of weight 3 costs 3 x
  // DIAGONAL and leaving it costs nothing extra.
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
    // A full scan instead of a heap keeps the reference plain; the random grids have only 13 x 9 =
    // 117 cells.
    for (int i = 0; i < w * h; ++i) {
      if (!done[i] && dist[i] < inf && (best < 0 || dist[i] < dist[best])) best = i;
    }
    // What remains is out of reach and keeps its infinite distance, which the random test reads as
    // unreachable.
    if (best < 0) break;
    done[best] = true;
    const Cell a{best % w, best / w};
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const Cell b{a.x + dx, a.y + dy};
        // The bounds test comes first because b is used below as an index into dist; the null step
        // falls out in step_allowed().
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
  // The first row sets the width, so the picture needs at least one row and none shorter than the
  // first.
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
    // Braces evaluate left to right, so x is drawn before y with any compiler and the grids stay
    // the same.
    const Cell start{static_cast<int>(r.next() % 13), static_cast<int>(r.next() % 9)};
    const Cell goal{static_cast<int>(r.next() % 13), static_cast<int>(r.next() % 9)};
    // A solid start gives an empty path, which the assertion below refuses. The goal may stay
    // solid; that is one way to get the partial case.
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
      // Distances are compared, not cells, since several reachable cells can be equally near the
      // goal.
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
  // Length 3 is the way round by the one open corner, two straight steps in place of the diagonal.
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
  // Solid start, start outside, and goal just past the last column of a grid 3 wide.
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
  // Later rounds run on whatever the earlier searches left in the finder; the exact lists must
  // still equal those of a new one, ties included.
  for (int round = 0; round < 3; ++round) {
    for (const auto& p : pairs) {
      GridPathfinder fresh = from_picture(rows);
      EXPECT_EQ(reused.find_path(p[0], p[1]), fresh.find_path(p[0], p[1]));
    }
  }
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
  // The length goes in first, so even an empty path changes the hash and the border between two
  // paths counts.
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
  // Collected after the blockers are set and row by row; the picks index into this list, so
  // another order would change the pairs and the hash.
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
    // Drawn even when replaced below, so dropping it for the last 24 pairs would shift the random
    // sequence and the frozen hash.
    Cell b = pick(walkable);
    if (k >= 240) {
      const int x = static_cast<int>(rng.randi_range(0, m.W - 1));
      const int y = static_cast<int>(rng.randi_range(0, m.H - 1));
      b = {x, y};
    }
    h = path_hash(m.astar.find_path(a, b, true), h);
    *closed_total += m.astar.last_expanded();
    // Runs for 33 of the 264 pairs. It has to follow the read of last_expanded(), which reports
    // the latest search.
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
    // Catches a search that finds the same paths with more or less work.
    EXPECT_EQ(closed, c.closed) << c.style;
  }
}

}  // namespace
}  // namespace ewt
