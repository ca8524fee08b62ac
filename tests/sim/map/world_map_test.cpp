// Queries, paths, blockers and placement on small hand-drawn maps.
#include "sim/map/world_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/console.h"
#include "sim/ascii_map.h"

namespace ewt {
namespace {

using test::draw_ascii;

// Draws tiny maps from rows of characters and checks cell queries, searches, paths, blockers,
// placement and the cutting of tree lines on them. In the drawings ~ is water, . ground, # gold, T
// a tree, H highland, C a cliff and S stairs; x counts characters and y counts rows, both from 0.
// A cell is 64 units wide, so paths and points are in units while most expectations are in cells.
// The overlap test changes settings shared by the whole program and has to put them back.
std::vector<Cell> cells_of(const std::vector<Vec2>& path) {
  std::vector<Cell> out;
  for (Vec2 p : path) out.push_back(WorldMap::cell_of(p));
  return out;
}

// Positions are rounded down, not toward zero, so -1.0 lands in cell -1 and not in 0. A NaN gives
// {-1, -1}, a cell outside the map, and so falls under the rules for outside cells tested below.
TEST(WorldMapCells, ConversionsAndOutsideCells) {
  WorldMap m;
  draw_ascii(m, {"..~", "..."});
  EXPECT_EQ(WorldMap::cell_of({-1.0, -1.0}), (Cell{-1, -1}));
  EXPECT_EQ(WorldMap::cell_of({0.0, 63.999}), (Cell{0, 0}));
  EXPECT_EQ(WorldMap::cell_of({64.0, 130.0}), (Cell{1, 2}));
  EXPECT_EQ(WorldMap::cell_of({NAN, 5.0}), (Cell{-1, -1}));
  EXPECT_EQ(WorldMap::cell_center({2, 1}), (Vec2{160.0, 96.0}));
  EXPECT_EQ(m.world_size(), (Vec2{192.0, 128.0}));
  // {3, 0} and {0, 2} are the first cells past the right and bottom edges of this 3 x 2 map, which
  // catches a bound that is off by one.
  for (Cell c : {Cell{-1, 0}, Cell{0, -1}, Cell{3, 0}, Cell{0, 2}, Cell{1000000, 5}}) {
    EXPECT_EQ(m.t_at(c), WorldMap::WATER);
    EXPECT_FALSE(m.is_land(c));
    EXPECT_FALSE(m.walkable(c));
    EXPECT_FALSE(m._terrain_walkable(c));
    EXPECT_FALSE(m.cell_buildable(c));
    // The exception among these queries: an outside cell cannot be walked or built on, yet it
    // passes as road.
    EXPECT_TRUE(m.road_ok(c));
    EXPECT_EQ(m.blocker_at(c), WorldMap::NO_ID);
    m.set_blocker(c, 5);  // ignored
    m.clear_blocker(c);   // ignored
  }
  EXPECT_EQ(m.t_at({2, 0}), WorldMap::WATER);
  EXPECT_EQ(m.t_at({2, 1}), WorldMap::GROUND);
}

// The large map is made while the small one is still in use. If the size were shared between maps,
// the small one would now report 208 columns.
TEST(WorldMapCells, EachMapKeepsItsOwnSize) {
  WorldMap small;
  small.generate(3101, "skirmish", "small", true, "highlands", 1);
  WorldMap large;
  large.generate(7301, "skirmish", "large", true, "highlands", 1);
  EXPECT_EQ(small.width(), 112);
  EXPECT_EQ(small.height(), 72);
  EXPECT_EQ(large.width(), 208);
  EXPECT_FALSE(small.inside({150, 100}));
  EXPECT_EQ(small.world_size(), (Vec2{112 * 64.0, 72 * 64.0}));
}

TEST(WorldMapSearch, NearestWalkableAndShore) {
  WorldMap m;
  draw_ascii(m, {
                    "........",
                    "..~~~~..",
                    "..~~~~..",
                    "..~~~~..",
                    "........",
                });
  // From (3, 2) the first ring with land is radius 2; nearest by offset:
  // (1, 2) and (3, 0) and (3, 4) are all at squared distance 4: first in
  // row order wins.
  EXPECT_EQ(m.nearest_walkable({3, 2}), (Cell{3, 0}));
  // Toward a cell: the ring's cell nearest to it.
  EXPECT_EQ(m.nearest_walkable({3, 2}, {7, 4}), (Cell{5, 4}));
  // A cell that is walkable itself is returned as it is, without looking at rings.
  EXPECT_EQ(m.nearest_walkable({0, 0}), (Cell{0, 0}));

  // Shore: the point's own cell is never the answer.
  const Vec2 shore = m.nearest_shore(WorldMap::cell_center({1, 2}));
  const Cell s = WorldMap::cell_of(shore);
  EXPECT_NE(s, (Cell{1, 2}));
  EXPECT_GE(std::max(std::abs(s.x - 1), std::abs(s.y - 2)), 1);
  EXPECT_TRUE(m.walkable(s));
  // (1, 1) and (1, 3) are both one step away and next to water; the upper one wins.
  EXPECT_EQ(s, (Cell{1, 1}));

  WorldMap dry;
  draw_ascii(dry, {"....", "...."});
  const Vec2 none = dry.nearest_shore({10.0, 10.0});
  // With no water on the map there is no shore, and the answer is a point at infinity. A caller
  // has to test for it before using the point as a target.
  EXPECT_TRUE(std::isinf(none.x) && std::isinf(none.y));
}

TEST(WorldMapSearch, NearestOpenFrom) {
  WorldMap m;
  draw_ascii(m, {".....", ".....", "....."});
  // One byte for each of the 5 x 3 cells, indexed with the map's own idx. The mask decides what is
  // open, not the terrain.
  std::vector<uint8_t> open(15, 0);
  EXPECT_EQ(m.nearest_open_from({2, 1}, open), (Cell{2, 1}));  // none: the cell itself
  open[m.idx({4, 2})] = 1;
  // Seen from (2, 1), both (4, 2) and (0, 0) are 2 columns and 1 row away, so only the order of
  // the search separates them.
  open[m.idx({0, 0})] = 1;
  EXPECT_EQ(m.nearest_open_from({2, 1}, open), (Cell{0, 0}));  // row order on ring 2
  // (3, 1) is on ring 1 and therefore beats both cells on ring 2.
  open[m.idx({3, 1})] = 1;
  EXPECT_EQ(m.nearest_open_from({2, 1}, open), (Cell{3, 1}));
}

TEST(WorldMapPath, CornersAndExactGoal) {
  WorldMap m;
  draw_ascii(m, std::vector<std::string>(10, std::string(10, '.')));
  const Vec2 to{9 * 64.0 + 10.0, 9 * 64.0 + 50.0};
  const std::vector<Vec2> path = m.find_path({5.0, 5.0}, to);
  ASSERT_EQ(path.size(), 10u);  // straight down the diagonal
  EXPECT_EQ(path.front(), WorldMap::cell_center({0, 0}));
  EXPECT_EQ(path.back(), to);  // a walkable goal cell ends on the point itself
  // The last point is left out because it is the exact goal (586, 626), not the centre (608, 608)
  // of its cell. The first point, in contrast, is a cell centre although the start was given as
  // (5, 5).
  for (size_t i = 1; i + 1 < path.size(); ++i) EXPECT_EQ(path[i], WorldMap::cell_center({int(i), int(i)}));
}

TEST(WorldMapPath, NoDiagonalPastASolidCorner) {
  // A gold stone beside a building corner leaves no diagonal gap.
  WorldMap m;
  draw_ascii(m, {
                    "......",
                    "..#...",
                    "......",
                });
  // The step from (2, 2) to (3, 1) now passes between gold at (2, 1) and this building. The
  // building stands on the bottom row, so the only way round leads left past the gold and over row
  // 0.
  m.set_blocker({3, 2}, 7, true);
  const std::vector<Cell> path = cells_of(m.find_path(WorldMap::cell_center({2, 2}), WorldMap::cell_center({3, 1})));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), (Cell{3, 1}));
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_FALSE(path[i - 1] == Cell(2, 2) && path[i] == Cell(3, 1)) << "squeezed between the corners";
  }
}

TEST(WorldMapPath, ForestDetourOnlyWhenCheaper) {
  // A row of trees with a gap; going straight through costs 2 more than
  // open ground. Near gap: the detour is cheaper. Far gap: cross the trees.
  struct Case {
    std::vector<std::string> rows;
    bool detour;
  };
  // From (1, 1) to (1, 5) straight through the trees is 4 steps plus 2, so 6. The gap at (3, 3)
  // needs four diagonal steps, about 5.7 long, and wins. The gap at (6, 3) makes the way about
  // 11.7 long and loses.
  const Case cases[] = {
      {{".........", ".........", ".........", "TTT.TTTTT", ".........", ".........", "........."}, true},
      {{".........", ".........", ".........", "TTTTTT.TT", ".........", ".........", "........."}, false},
  };
  for (const Case& c : cases) {
    WorldMap m;
    draw_ascii(m, c.rows);
    const std::vector<Vec2> path = m.find_path(WorldMap::cell_center({1, 1}), WorldMap::cell_center({1, 5}));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(WorldMap::cell_of(path.back()), (Cell{1, 5}));
    bool through_tree = false;
    // Trees are the only blockers drawn here, so a blocker on a path cell means the path crosses
    // the row.
    for (Vec2 p : path) through_tree = through_tree || m.blocker_at(WorldMap::cell_of(p)) != WorldMap::NO_ID;
    EXPECT_EQ(!through_tree, c.detour);
  }
}

TEST(WorldMapPath, LakeGoalEndsOnNearestShoreCellCentre) {
  WorldMap m;
  draw_ascii(m, {
                    "............",
                    "....~~~~....",
                    "....~~~~....",
                    "....~~~~....",
                    "............",
                });
  // Deliberately off the centre of its cell: the path must end on the centre of a shore cell and
  // not on this point.
  const Vec2 in_lake{5 * 64.0 + 20.0, 2 * 64.0 + 20.0};
  const std::vector<Vec2> path = m.find_path(WorldMap::cell_center({0, 2}), in_lake);
  ASSERT_FALSE(path.empty());
  // Ring 2 around (5, 2) holds the nearest land; of it, (3, 2) is nearest the start.
  EXPECT_EQ(path.back(), WorldMap::cell_center({3, 2}));
}

TEST(WorldMapPath, WalledPocketEndsOutsideAtACellCentre) {
  WorldMap m;
  draw_ascii(m, {
                    "..........",
                    "....###...",
                    "....#.#...",
                    "....###...",
                    "..........",
                });
  // Unlike the lake, the goal cell is walkable here, but gold closes it in on all sides and
  // corners. Being walkable is therefore not enough for the path to end on the exact point.
  const Vec2 inside{5 * 64.0 + 3.0, 2 * 64.0 + 60.0};
  const std::vector<Vec2> path = m.find_path(WorldMap::cell_center({0, 2}), inside);
  ASSERT_FALSE(path.empty());
  const Cell end = WorldMap::cell_of(path.back());
  EXPECT_NE(end, (Cell{5, 2}));
  EXPECT_EQ(path.back(), WorldMap::cell_center(end));
  EXPECT_TRUE(m.walkable(end));
  for (Vec2 p : path) EXPECT_TRUE(m.walkable(WorldMap::cell_of(p)));
}

TEST(WorldMapPath, PartialPathToAnotherIsland) {
  WorldMap m;
  draw_ascii(m, {
                    "....~~....",
                    "....~~....",
                    "....~~....",
                });
  const std::vector<Vec2> path = m.find_path(WorldMap::cell_center({0, 1}), WorldMap::cell_center({8, 1}));
  ASSERT_FALSE(path.empty());
  // (3, 1) is the cell on the start's side nearest to the goal. The result is not empty, so a
  // caller who needs to arrive has to look at the last point.
  EXPECT_EQ(path.back(), WorldMap::cell_center({3, 1}));
}

TEST(WorldMapPath, OutsideGoalIsClamped) {
  WorldMap m;
  draw_ascii(m, {"......", "......", "......"});
  const std::vector<Vec2> path = m.find_path(WorldMap::cell_center({4, 1}), {-500.0, 100.0});
  ASSERT_FALSE(path.empty());
  // The x of -500 is brought back to column 0, and y = 100 lies in row 1. The path ends on the
  // centre of that cell, not on a point at the map's edge.
  EXPECT_EQ(path.back(), WorldMap::cell_center({0, 1}));
}

TEST(WorldMapPath, NoWayOut) {
  // No walkable cell within 11 of the start: no path at all.
  WorldMap m;
  std::vector<std::string> rows(3, std::string(30, '~'));
  rows[1][29] = '.';
  draw_ascii(m, rows);
  // The only ground is at x = 29, which is 27 columns from the start and so beyond the search.
  EXPECT_TRUE(m.find_path(WorldMap::cell_center({2, 1}), WorldMap::cell_center({29, 1})).empty());
  EXPECT_TRUE(m.find_path({NAN, 0.0}, WorldMap::cell_center({29, 1})).empty());
  // A solid start next to open ground starts on that ground instead.
  const std::vector<Vec2> near = m.find_path(WorldMap::cell_center({27, 1}), WorldMap::cell_center({29, 1}));
  // The start moves 2 cells to (29, 1), which is also the goal, so a single point is left.
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], WorldMap::cell_center({29, 1}));
}

TEST(WorldMapBlockers, SetAndClear) {
  WorldMap m;
  draw_ascii(m, {"....", "..C.", "...."});
  const GridPathfinder& pf = m.astar;

  m.set_blocker({0, 0}, 11, false, false, true);  // a tree
  EXPECT_TRUE(m.walkable({0, 0}));
  // A tree stays walkable and only raises the weight of its cell; clearing must bring the weight
  // back to 1, or paths would go on avoiding a tree that is gone.
  EXPECT_EQ(pf.weight({0, 0}), WorldMap::FOREST_COST);
  m.clear_blocker({0, 0});
  EXPECT_EQ(pf.weight({0, 0}), 1.0);
  EXPECT_EQ(m.blocker_at({0, 0}), WorldMap::NO_ID);

  for (Cell c : {Cell{1, 0}, Cell{2, 0}, Cell{1, 1}}) m.set_blocker(c, 12, true);
  m.set_blocker({3, 0}, 13, true, true);  // a wall
  EXPECT_FALSE(m.walkable({1, 0}));
  EXPECT_EQ(m.building_at({1, 1}), 12);
  EXPECT_TRUE(m.is_wall_cell({3, 0}));
  // Clearing works cell by cell, so the three cells of building 12 each need their own call. The
  // building and wall marks must go along with the blocker.
  for (Cell c : {Cell{1, 0}, Cell{2, 0}, Cell{1, 1}, Cell{3, 0}}) m.clear_blocker(c);
  for (Cell c : {Cell{1, 0}, Cell{2, 0}, Cell{1, 1}, Cell{3, 0}}) {
    EXPECT_TRUE(m.walkable(c));
    EXPECT_EQ(m.building_at(c), WorldMap::NO_ID);
    EXPECT_FALSE(m.is_wall_cell(c));
  }
  // Clearing a cliff cell leaves it solid: its terrain cannot be walked.
  m.set_blocker({2, 1}, 14);
  m.clear_blocker({2, 1});
  EXPECT_FALSE(m.walkable({2, 1}));
}

TEST(WorldMapBlockers, OverlapIsReported) {
  WorldMap m;
  draw_ascii(m, {"...."});
  // The flag belongs to the class and not to this map, so its old value is kept and put back for
  // the tests that follow.
  const bool was = WorldMap::check_overlaps;
  WorldMap::check_overlaps = true;
  std::vector<std::string> lines;
  Console::set_sink([&](const std::string& s) { lines.push_back(s); });
  m.set_blocker({1, 0}, 20);
  m.set_blocker({1, 0}, 20);  // the same id again is no overlap
  EXPECT_EQ(m.overlap_count(), 0);
  m.set_blocker({1, 0}, 21);
  // The sink writes to lines by reference and must be gone before lines is. Both settings are
  // restored ahead of the ASSERT below, which can leave the test early.
  Console::set_sink(nullptr);
  WorldMap::check_overlaps = was;
  EXPECT_EQ(m.overlap_count(), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[map] blocker overlap", 0), 0u) << lines[0];
  EXPECT_EQ(m.blocker_at({1, 0}), 21);  // the later blocker wins
}

TEST(WorldMapPlacement, CanPlaceTable) {
  //            x: 0123456789AB
  WorldMap m;
  draw_ascii(m, {
                    "............",  // 0
                    "............",  // 1
                    "............",  // 2
                    "..........~.",  // 3
                    "............",  // 4
                    "............",  // 5
                    "............",  // 6
                    "...HH.......",  // 7
                    "....C...S...",  // 8
                    "............",  // 9
                    "..#.........",  // 10
                    "............",  // 11
                });
  // Four cells under one id: can_place takes the building to ignore by its id, so a moved house
  // has to carry the same id on its whole footprint.
  const int64_t house = 40;
  for (Cell c : {Cell{5, 1}, Cell{6, 1}, Cell{5, 2}, Cell{6, 2}}) m.set_blocker(c, house, true);
  m.set_blocker({9, 6}, 41, true, true);          // a wall
  m.set_blocker({1, 5}, 42, false, false, true);  // a tree

  // at is the top left cell of the footprint. ignore names a building whose cells count as free,
  // with -1 for none, and walls_ok lets the ring around the footprint touch walls.
  struct Case {
    const char* what;
    Cell at;
    Cell size;
    int64_t ignore;
    bool walls_ok;
    bool ok;
  };
  // A 2 x 2 house also needs the ring of cells around it free of other buildings. At {3, 1} the
  // ring reaches x = 5, where the house begins, and fails; at {8, 1} it starts at x = 7, one past
  // the house, and passes. Water, trees, cliffs and highland spoil the footprint but not the ring.
  // The 1 x 1 piece at {7, 1} may touch the house.
  const Case cases[] = {
      {"free ground", {1, 1}, {2, 2}, -1, false, true},
      {"ring on another building", {3, 1}, {2, 2}, -1, false, false},
      {"ring corner on another building", {7, 3}, {2, 2}, -1, false, false},
      {"one cell lane to the building", {8, 1}, {2, 2}, -1, false, true},
      {"water in the ring", {8, 2}, {2, 1}, -1, false, true},
      {"tree in the ring", {2, 4}, {2, 2}, -1, false, true},
      {"cliff and highland in the ring", {5, 8}, {2, 2}, -1, false, true},
      {"footprint on water", {9, 3}, {2, 2}, -1, false, false},
      {"footprint on highland", {3, 6}, {2, 2}, -1, false, false},
      {"footprint on a cliff", {4, 8}, {1, 1}, -1, false, false},
      {"footprint on stairs", {8, 8}, {1, 1}, -1, false, false},
      {"footprint on a tree", {1, 5}, {1, 1}, -1, false, false},
      {"footprint on gold", {2, 10}, {1, 1}, -1, false, false},
      {"wall touching the house", {7, 1}, {1, 1}, -1, false, true},
      {"wall on the house", {6, 1}, {1, 1}, -1, false, false},
      {"tower touching a wall", {7, 5}, {2, 2}, -1, true, true},
      {"house touching a wall", {7, 5}, {2, 2}, -1, false, false},
      {"moved house over its own cells", {5, 2}, {2, 2}, house, false, true},
      {"house over the house", {5, 2}, {2, 2}, -1, false, false},
      {"partly outside the map", {11, 9}, {2, 2}, -1, false, false},
      {"empty size", {1, 1}, {0, 2}, -1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.can_place(c.at, c.size, c.ignore, c.walls_ok), c.ok) << c.what;
  }
  // Clearing the house frees its cells for building again.
  for (Cell c : {Cell{5, 1}, Cell{6, 1}, Cell{5, 2}, Cell{6, 2}}) m.clear_blocker(c);
  // The same spot was refused in the table as "house over the house".
  EXPECT_TRUE(m.can_place({5, 2}, {2, 2}));
}

TEST(WorldMapPlacement, RoadRingOrder) {
  // A 2 x 1 footprint has 10 cells around it, corners included. They come column by column from
  // the left, above before below, and the two ends of the footprint's own row come last. No map is
  // involved, so the ring may hold cells outside one.
  const std::vector<Cell> ring = WorldMap::road_ring({5, 5}, {2, 1});
  const std::vector<Cell> want = {{4, 4}, {4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 6}, {7, 4}, {7, 6}, {4, 5}, {7, 5}};
  EXPECT_EQ(ring, want);
}

TEST(WorldMapPockets, SingleTreeLineIsCut) {
  WorldMap m;
  draw_ascii(m, {
                    "~~~~~~~~~~~~",
                    "~.....T....~",
                    "~.....T....~",
                    "~..D..T....~",
                    "~.....T....~",
                    "~.....T....~",
                    "~~~~~~~~~~~~",
                });
  // A record and its step must be added together, because the two lists are matched by index.
  m.features.push_back({"duck", {3, 3}});
  m.feature_steps.push_back(11);
  m.open_tree_pockets();
  ASSERT_EQ(m.features.size(), 1u);
  EXPECT_EQ(m.features[0].type, "duck");
  // The five trees are cut and the duck stays. Its step 11 must still be beside it, which shows
  // that a cut removes the same entry from both lists.
  EXPECT_EQ(m.feature_steps, std::vector<uint8_t>{11});
}

TEST(WorldMapPockets, TreesUncoveredByACutGoInTheSamePass) {
  // Cutting (2, 1) makes it reached at once, so (2, 2), visited later in the
  // same pass, still sees (3, 2) unreached and is cut as well (the next
  // pass's flood would have reached (3, 2) through the first cut).
  WorldMap m;
  draw_ascii(m, {
                    "~~~~~~~",
                    "~DT...~",
                    "~~T.~~~",
                    "~~~~~~~",
                });
  m.open_tree_pockets();
  EXPECT_TRUE(m.features.empty());
}

TEST(WorldMapPockets, ThickBeltAndGoldStay) {
  WorldMap m;
  draw_ascii(m, {
                    "~~~~~~~~~~~~",
                    "~....TT....~",
                    "~....TT....~",
                    "~..D.TT....~",
                    "~....##....~",
                    "~....TT....~",
                    "~~~~~~~~~~~~",
                });
  // Each tree in a belt two cells thick has open ground on one side only and another tree on the
  // other, so cutting a single tree would not join the two halves.
  const std::vector<MapFeature> before = m.features;
  m.open_tree_pockets();
  EXPECT_EQ(m.features, before);

  // A single line of gold is never opened.
  WorldMap g;
  draw_ascii(g, {"~~~~~~~", "~.D#..~", "~..#..~", "~~~~~~~"});
  // The gold column is one cell thick and splits the ground just as a tree line would, yet both
  // records have to remain.
  g.open_tree_pockets();
  EXPECT_EQ(g.features.size(), 2u);
}

}  // namespace
}  // namespace ewt
