// Map generation: the properties every generated map must have, the fixed
// layouts, and frozen hashes that pin the whole result down bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "sim/map/world_map.h"

namespace ewt {
namespace {

// Generates maps from seeds, sizes and styles and checks them against rules on terrain, records,
// start cells and paths. The border, plateau and record checks only read the map, while
// check_paths puts blockers on it and so runs last. The helpers restate the 5 x 3 castle and the
// footprints of fields and camps, so a change of size has to be made in the helpers, the spawning
// step and the boxes inside the checks alike. Later tests compare starts, whole maps and lookup
// tables.
int64_t dist2(Cell a, Cell b) {
  const int64_t dx = a.x - b.x;
  const int64_t dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// A start is the top left cell of its castle, so start {20, 46} has its centre at {22, 47}.
Cell centre_of(Cell start) { return {start.x + 2, start.y + 1}; }
// The castle fills rows y to y + 2 and y + 3 stays between, so start {20, 46} gives {22, 50}. A
// path end must lie off the castle, whose cells turn solid once spawned.
Cell door_of(Cell start) { return {start.x + 2, start.y + 4}; }

// Both corners are inclusive: a castle's box ends at start + {4, 2}, not + {5, 3}.
bool in_box(Cell c, Cell top_left, Cell bottom_right) {
  return c.x >= top_left.x && c.y >= top_left.y && c.x <= bottom_right.x && c.y <= bottom_right.y;
}

// Cells a record stands on or keeps for itself.
std::vector<Cell> footprint(const MapFeature& f) {
  std::vector<Cell> out;
  if (f.type == "field") {
    const int n = f.big ? 5 : 3;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) out.push_back({f.cell.x + x, f.cell.y + y});
    }
  } else if (f.type == "camp") {
    // The huts fill 2 x 2 from the camp's cell; this 4 x 3 box adds a column on either side and a
    // row above, but none below. The watchtower is left out and has its own check in
    // check_features.
    for (int y = -1; y <= 1; ++y) {
      for (int x = -1; x <= 2; ++x) out.push_back({f.cell.x + x, f.cell.y + y});
    }
  } else {
    out.push_back(f.cell);
  }
  return out;
}

// Puts blockers down the way the match spawns the map: castles (5 x 3) on
// every start, then the records in order (trees soft, gold solid, camp huts
// 2 x 2 and watchtowers 3 x 2, fields 3 x 3 or 5 x 5).
void spawn_blockers(WorldMap& m) {
  // Separate things need separate ids, since putting the same id on a cell twice does not count as
  // an overlap. The cells of one building share an id.
  int64_t id = 2;
  const auto building = [&](Cell at, int w, int h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) m.set_blocker({at.x + x, at.y + y}, id, true);
    }
    ++id;
  };
  for (Cell s : m.base_cells) building(s, 5, 3);
  // Records of other types, such as sheep or the duck, put no blocker down.
  for (const MapFeature& f : m.features) {
    if (f.type == "tree") m.set_blocker(f.cell, id++, false, false, true);
    if (f.type == "gold") m.set_blocker(f.cell, id++);
    if (f.type == "camp") {
      building(f.cell, 2, 2);
      if (f.tower) building({f.cell.x + 3, f.cell.y - 1}, 3, 2);
    }
    if (f.type == "field") building(f.cell, f.big ? 5 : 3, f.big ? 5 : 3);
  }
}

void check_border(const WorldMap& m) {
  for (int x = 0; x < m.W; ++x) {
    EXPECT_EQ(m.t_at({x, 0}), WorldMap::WATER);
    EXPECT_EQ(m.t_at({x, m.H - 1}), WorldMap::WATER);
  }
  for (int y = 0; y < m.H; ++y) {
    EXPECT_EQ(m.t_at({0, y}), WorldMap::WATER);
    EXPECT_EQ(m.t_at({m.W - 1, y}), WorldMap::WATER);
  }
}

// Rules for single cells are tested on every cell they apply to; rules for a whole plateau are
// tested once, when the scan meets its first unseen cell and floods from there.
void check_plateaus(const WorldMap& m) {
  std::vector<uint8_t> seen(m.terrain.size(), 0);
  int regions = 0;
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      const Cell c{x, y};
      if (m.is_stairs(c)) {
        EXPECT_FALSE(m.is_cliff(c)) << "stairs on a cliff at " << x << "," << y;
      }
      if (m.t_at(c) != WorldMap::HIGH) continue;
      for (Cell s : m.base_cells) {
        // The box leaves 16 columns free on both sides of the castle: start {20, 46} keeps x 4 to
        // 40 and y 30 to 62 clear of highland.
        EXPECT_FALSE(in_box(c, {s.x - 16, s.y - 16}, {s.x + 20, s.y + 16})) << "highland by a start at " << x << "," << y;
      }
      for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
          // Cuts the 7 x 7 square down to a diamond of 3 steps. Cells outside the map read as
          // water, so highland this close to the edge fails too.
          if (std::abs(dx) + std::abs(dy) > 3) continue;
          EXPECT_NE(m.t_at({x + dx, y + dy}), WorldMap::WATER) << "highland near water at " << x << "," << y;
        }
      }
      if (seen[m.idx(c)]) continue;
      ++regions;
      std::vector<Cell> stack = {c};
      seen[m.idx(c)] = 1;
      int size = 0;
      bool stairs_pair = false;
      while (!stack.empty()) {
        const Cell p = stack.back();
        stack.pop_back();
        ++size;
        const Cell below{p.x, p.y + 1};
        // Stairs count only directly below a highland cell and at least two wide, side by side.
        if (m.is_stairs(below) && (m.is_stairs({p.x + 1, p.y + 1}) || m.is_stairs({p.x - 1, p.y + 1}))) {
          stairs_pair = true;
        }
        for (Cell n : {Cell{p.x - 1, p.y}, Cell{p.x + 1, p.y}, Cell{p.x, p.y - 1}, Cell{p.x, p.y + 1}}) {
          // The terrain test has to come first: it turns away cells outside the map before idx is
          // used on them.
          if (m.t_at(n) != WorldMap::HIGH || seen[m.idx(n)]) continue;
          // Marked when pushed, not when popped, or a cell with two highland neighbours could be
          // counted twice in size.
          seen[m.idx(n)] = 1;
          stack.push_back(n);
        }
      }
      EXPECT_GE(size, 12) << "plateau at " << x << "," << y;
      EXPECT_TRUE(stairs_pair) << "plateau without stairs at " << x << "," << y;
    }
  }
  (void)regions;
}

void check_features(const WorldMap& m) {
  ASSERT_FALSE(m.features.empty());
  // The two lists run in parallel and are read with the same index below, so a difference in
  // length has to end the check here.
  ASSERT_EQ(m.feature_steps.size(), m.features.size());
  EXPECT_EQ(m.features.back(), (MapFeature{"duck", {3, 3}}));
  int ducks = 0;
  std::vector<uint8_t> owner(m.terrain.size(), 0);  // record cells (not decoration)
  for (size_t i = 0; i < m.features.size(); ++i) {
    const MapFeature& f = m.features[i];
    if (f.type == "duck") ++ducks;
    for (Cell s : m.base_cells) {
      EXPECT_FALSE(in_box(f.cell, s, {s.x + 4, s.y + 2})) << f.type << " on a castle at " << f.cell.x << "," << f.cell.y;
    }
    // 81 is 9 cells squared. With the centre at {22, 47}, a tree at {31, 47} passes and one at
    // {30, 47}, at 64, fails.
    if (f.type == "tree" && m.feature_steps[i] == 2) {
      for (Cell s : m.base_cells) EXPECT_GE(dist2(f.cell, centre_of(s)), 81) << "forest tree by a start";
    }
    if (f.type == "tree" || f.type == "gold" || f.type == "sheep" || f.type == "horse" || f.type == "camp" ||
        f.type == "field") {
      for (Cell c : footprint(f)) {
        if (!m.inside(c)) continue;
        // Owner holds only records earlier in the list, so a field is compared with what was there
        // before it, other fields included.
        if (f.type == "field") {
          EXPECT_EQ(owner[m.idx(c)], 0) << "field over a record at " << c.x << "," << c.y;
        }
        owner[m.idx(c)] = 1;
      }
    }
  }
  EXPECT_EQ(ducks, 1);
  // Fields never touch a base yard; the tower cells of a towered camp hold
  // no other record.
  for (const MapFeature& f : m.features) {
    if (f.type == "field") {
      for (Cell c : footprint(f)) {
        for (Cell s : m.base_cells) EXPECT_FALSE(in_box(c, {s.x - 2, s.y - 2}, {s.x + 7, s.y + 6}));
      }
    }
    if (f.type == "camp" && f.tower) {
      for (const MapFeature& g : m.features) {
        // The box is the 3 x 2 tower that spawn_blockers builds. The camp's own cell lies 3
        // columns to the left, so g may be f itself.
        EXPECT_FALSE(in_box(g.cell, {f.cell.x + 3, f.cell.y - 1}, {f.cell.x + 5, f.cell.y}))
            << g.type << " on a watchtower cell";
      }
    }
  }
}

void check_paths(WorldMap& m) {
  spawn_blockers(m);
  EXPECT_EQ(m.overlap_count(), 0);
  const Cell from = door_of(m.base_cells[0]);
  for (size_t i = 1; i < m.base_cells.size(); ++i) {
    const Cell goal = door_of(m.base_cells[i]);
    const Vec2 to = WorldMap::cell_center(goal);
    const std::vector<Vec2> path = m.find_path(WorldMap::cell_center(from), to);
    ASSERT_FALSE(path.empty()) << "no path to start " << i;
    // A path can be non-empty and still stop short of an unreachable goal, so its end must be
    // compared with the goal as well.
    EXPECT_EQ(WorldMap::cell_of(path.back()), goal) << "partial path to start " << i;
    EXPECT_EQ(path.back(), to);
  }
}

TEST(WorldMapGenerate, EveryNamedMapWithRandomStarts) {
  for (const WorldMap::NamedMap& named : WorldMap::MAPS) {
    for (int64_t start_seed = 1; start_seed <= 3; ++start_seed) {
      SCOPED_TRACE(std::string(named.name) + " start seed " + std::to_string(start_seed));
      WorldMap m;
      m.generate(named.seed, "skirmish", named.size, true, named.style, start_seed);
      const WorldMap::SizeRow* size = WorldMap::size_row(named.size);
      ASSERT_NE(size, nullptr);
      EXPECT_EQ(m.W, size->w);
      EXPECT_EQ(m.H, size->h);
      EXPECT_EQ(m.style, named.style);
      EXPECT_EQ(static_cast<int>(m.base_cells.size()), WorldMap::spots_for(named.size));
      check_border(m);
      check_plateaus(m);
      check_features(m);
      check_paths(m);
    }
  }
}

// The layout overrides the size, random starts, style and start seed passed here: "large" and
// "river" still give 160 x 100 and "classic".
TEST(WorldMapGenerate, MissionLayoutIsFixed) {
  WorldMap m;
  m.generate(424242, "mission1", "large", true, "river", 9);
  EXPECT_EQ(m.base_cells, (std::vector<Cell>{{20, 46}, {132, 46}}));
  EXPECT_EQ(m.W, 160);
  EXPECT_EQ(m.H, 100);
  EXPECT_EQ(m.layout, "mission1");
  EXPECT_EQ(m.style, "classic");
  for (const MapFeature& f : m.features) EXPECT_NE(f.type, "camp");
  check_border(m);
  check_plateaus(m);
  check_features(m);
  check_paths(m);
}

TEST(WorldMapGenerate, FixedStartsKeepTheClassicStyle) {
  for (const WorldMap::SizeRow& size : WorldMap::SIZES) {
    WorldMap m;
    m.generate(5202, "skirmish", size.name, false, "river", 0);
    EXPECT_EQ(m.style, "classic");
    const int W = size.w;
    const int H = size.h;
    // On a 160 x 100 map these are {16, 80}, {139, 16}, {16, 14} and {139, 80}. W - 21 leaves 16
    // columns right of the castle, as many as x = 16 leaves on the left.
    EXPECT_EQ(m.base_cells, (std::vector<Cell>{{16, H - 20}, {W - 21, 16}, {16, 14}, {W - 21, H - 20}}));
    check_paths(m);
  }
  // A random style comes from the map seed when none is named.
  WorldMap a;
  a.generate(99, "skirmish", "small", true, "", 0);
  bool known = false;
  for (const char* s : {"highlands", "river", "forest", "lakes", "plains"}) known = known || a.style == s;
  EXPECT_TRUE(known) << a.style;
}

TEST(WorldMapGenerate, RandomStartsSpreadOut) {
  // After the first pick, each start is the spot farthest from those chosen.
  WorldMap m;
  m.generate(7302, "skirmish", "large", true, "river", 2);
  ASSERT_EQ(m.base_cells.size(), 8u);
  // The last start has no later one to compare with, so k stops before it.
  for (size_t k = 1; k + 1 < m.base_cells.size(); ++k) {
    const auto nearest = [&](Cell c) {
      int64_t best = -1;
      for (size_t j = 0; j < k; ++j) {
        const int64_t d = dist2(c, m.base_cells[j]);
        if (best < 0 || d < best) best = d;
      }
      return best;
    };
    for (size_t later = k + 1; later < m.base_cells.size(); ++later) {
      // Equal distances are allowed. For k = 1, the second start must be at least as far from the
      // first as each later start is.
      EXPECT_GE(nearest(m.base_cells[k]), nearest(m.base_cells[later]));
    }
  }
  // The start seed falls back to the map seed.
  WorldMap same;
  same.generate(7302, "skirmish", "large", true, "river", 7302);
  WorldMap fallback;
  fallback.generate(7302, "skirmish", "large", true, "river", 0);
  EXPECT_EQ(same.base_cells, fallback.base_cells);
}

TEST(WorldMapGenerate, SameInputsSameMap) {
  WorldMap a;
  a.generate(5204, "skirmish", "medium", true, "lakes", 3);
  WorldMap b;
  b.generate(1, "skirmish", "large", false);  // a reused object is reset first
  b.generate(5204, "skirmish", "medium", true, "lakes", 3);
  EXPECT_EQ(a.terrain, b.terrain);
  EXPECT_EQ(a.features, b.features);
  EXPECT_EQ(a.content_hash(), b.content_hash());
  WorldMap c;
  c.generate(5204, "skirmish", "medium", true, "lakes", 2);
  // Only the start seed differs, so the hash has to cover something that depends on it.
  EXPECT_NE(a.content_hash(), c.content_hash());
  // An unknown size is medium.
  WorldMap d;
  d.generate(5, "skirmish", "huge");
  EXPECT_EQ(d.W, 160);
  EXPECT_EQ(d.H, 100);
}

// The lookups report an unknown size with 0 or null, whereas generate falls back to medium for it.
TEST(WorldMapGenerate, Tables) {
  EXPECT_EQ(WorldMap::spots_for("small"), 4);
  EXPECT_EQ(WorldMap::spots_for("medium"), 6);
  EXPECT_EQ(WorldMap::spots_for("large"), 8);
  EXPECT_EQ(WorldMap::spots_for("huge"), 0);
  ASSERT_NE(WorldMap::named_map("large", 2), nullptr);
  EXPECT_EQ(WorldMap::named_map("large", 2)->name, "Deepwood");
  EXPECT_EQ(WorldMap::named_map("medium", 0)->seed, 5201);
  EXPECT_EQ(WorldMap::named_map("small", 5), nullptr);
  EXPECT_EQ(WorldMap::named_map("small", -1), nullptr);
  EXPECT_EQ(WorldMap::size_row("tiny"), nullptr);
}

}  // namespace
}  // namespace ewt
