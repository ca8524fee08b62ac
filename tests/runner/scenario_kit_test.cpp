// The pieces the village, combat and balance runs are made of: the ring
// search, the summaries, the group arithmetic of the battle run and the
// balance table's lines and scoring.
#include "runner/scenario_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/defs.h"
#include "sim/map/world_map.h"

namespace ewt {
namespace {

using namespace scenkit;

// A sea of w x h cells with ground only where `land` lists a cell.
WorldMap sea_with(int w, int h, const std::vector<Cell>& land) {
  WorldMap m;
  m.reset_grid(w, h);
  for (Cell c : land) m.set_terrain(c, WorldMap::GROUND);
  m.build_path_grid();
  return m;
}

std::vector<Cell> square(Cell top_left, int n) {
  std::vector<Cell> out;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) out.push_back(top_left + Cell(x, y));
  }
  return out;
}

TEST(ScenarioRingSearch, ProbesRoundHalfAwayFromZeroAroundTheCentre) {
  struct Case {
    int r, k;
    Cell want;
  };
  // 0.26 k radians: k = 0 east, k = 6 (1.56) south, k = 12 (3.12) west,
  // k = 18 (4.68) north; k = 3 (0.78) lies on the diagonal.
  const Case cases[] = {
      {5, 0, {15, 10}}, {5, 6, {10, 15}}, {5, 12, {5, 10}}, {5, 18, {10, 5}},
      {4, 3, {13, 13}}, {9, 12, {1, 10}}, {0, 7, {10, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(ring_cell({10, 10}, c.r, c.k), c.want) << c.r << " " << c.k;
}

TEST(ScenarioRingSearch, FindsTheOneFreeSiteOrNone) {
  const Cell centre{20, 20};
  // The only land: a patch of 3 x 3 cells whose top-left is the probe of
  // radius 7, k = 9; every other footprint would stand in the sea.
  const Cell spot = ring_cell(centre, 7, 9);
  const WorldMap island = sea_with(40, 40, square(spot, 3));
  struct Case {
    const char* what;
    Cell size;
    int from, to;
    Cell want;
  };
  const Case cases[] = {
      {"reached", {2, 2}, 4, 9, spot},
      {"three by three fits too", {3, 3}, 7, 7, spot},
      {"radii stop short", {2, 2}, 2, 6, NO_CELL},
      {"footprint too big", {4, 4}, 4, 9, NO_CELL},
  };
  for (const Case& c : cases) EXPECT_EQ(ring_search(island, centre, c.size, c.from, c.to), c.want) << c.what;
  const WorldMap sea = sea_with(40, 40, {});
  EXPECT_EQ(ring_search(sea, centre, {2, 2}, 0, 19), NO_CELL);
}

TEST(ScenarioGoals, PointsOffTheMapComeBackOntoIt) {
  const WorldMap m = sea_with(20, 10, {});  // 1280 x 640 px
  EXPECT_EQ(onto_map(m, {100.0, 100.0}), Vec2(100.0, 100.0));
  EXPECT_EQ(onto_map(m, {5000.0, -40.0}), Vec2(1248.0, 32.0));
  EXPECT_EQ(onto_map(m, {NAN, 3.0}), Vec2(32.0, 32.0));
  // A road that would leave the map goes the other way, as long.
  EXPECT_EQ(ahead(m, {300.0, 300.0}, {900.0, 0.0}), Vec2(1200.0, 300.0));
  EXPECT_EQ(ahead(m, {1000.0, 300.0}, {900.0, 0.0}), Vec2(100.0, 300.0));
  EXPECT_EQ(ahead(m, {600.0, 300.0}, {0.0, 500.0}), Vec2(600.0, 608.0));  // neither way fits: clamped
  // Room for a fight: a margin keeps both sides on the map.
  EXPECT_EQ(ahead(m, {300.0, 320.0}, {700.0, 0.0}, 200.0), Vec2(1000.0, 320.0));
  EXPECT_EQ(ahead(m, {1100.0, 320.0}, {-700.0, 0.0}, 200.0), Vec2(400.0, 320.0));
  EXPECT_EQ(ahead(m, {900.0, 320.0}, {700.0, 0.0}, 200.0), Vec2(200.0, 320.0));   // 1600 would leave the map
  EXPECT_EQ(ahead(m, {900.0, 320.0}, {0.0, 150.0}, 200.0), Vec2(900.0, 470.0));   // neither way keeps the margin: the point, on the map
}

TEST(ScenarioSummary, OkOnlyWithoutFailuresAndTheCrowdCountsThem) {
  struct Case {
    const char* name;
    int failed;
    bool count;
    const char* want;
  };
  const Case cases[] = {
      {"BUILD", 0, false, "BUILD TEST OK"},      {"BUILD", 2, false, "BUILD TEST FAILED"},
      {"MONK", 3, false, "MONK TEST FAILED"},    {"CROWD", 0, true, "CROWD TEST OK"},
      {"CROWD", 1, true, "CROWD TEST FAILED: 1"}, {"CROWD", 3, true, "CROWD TEST FAILED: 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.name, c.failed, c.count), c.want);
}

TEST(ScenarioGroupShift, AGoneArmyIsNoMeasurement) {
  const GroupShift none = group_shift({500.0, 500.0}, {});
  EXPECT_EQ(none.living, 0);
  EXPECT_EQ(none.biggest, 0.0);
  EXPECT_TRUE(std::isfinite(none.centre_after.x) && std::isfinite(none.centre_after.y));

  // A group that moved as one keeps every place.
  const GroupShift kept = group_shift({10.0, 0.0}, {{{0.0, 0.0}, {900.0, 0.0}}, {{20.0, 0.0}, {920.0, 0.0}}});
  EXPECT_EQ(kept.living, 2);
  EXPECT_NEAR(kept.biggest, 0.0, 1e-9);

  // One of three fell behind by 90 px: the centre moves 30 px with it, so
  // it is 60 px off its place and the others 30 px.
  const GroupShift behind = group_shift(
      {0.0, 0.0}, {{{-10.0, 0.0}, {490.0, 0.0}}, {{0.0, 0.0}, {500.0, 0.0}}, {{10.0, 0.0}, {420.0, 0.0}}});
  EXPECT_NEAR(behind.centre_after.x, 470.0, 1e-9);
  EXPECT_NEAR(behind.biggest, 60.0, 1e-9);

  // A survivor is measured against the whole group's old centre.
  const GroupShift last = group_shift({0.0, 0.0}, {{{100.0, 0.0}, {600.0, 0.0}}});
  EXPECT_NEAR(last.biggest, 100.0, 1e-9);
}

TEST(ScenarioBalance, LinesScoringAndOwners) {
  const std::vector<Matchup>& table = matchups();
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(matchup_line(table[0], 5, 10, 0),
            "{\"lancer\": 3}                vs {\"warrior\": 5}               : left side wins 5/5, survivors 10 vs 0");
  EXPECT_EQ(side_text(table[3].left), "{\"warrior\": 3, \"archer\": 2}");
  EXPECT_EQ(pad_right("\xc3\xa9t\xc3\xa9", 5), "\xc3\xa9t\xc3\xa9  ");  // code points, not bytes
  EXPECT_EQ(pad_right("longer than four", 4), "longer than four");

  struct Run {
    const char* what;
    int left_spawned, right_spawned, left_alive, right_alive;
    bool win;
  };
  const Run runs[] = {
      {"right side wiped out", 3, 5, 2, 0, true},
      {"stalemate at the limit", 3, 5, 2, 1, false},
      {"left side lost", 3, 5, 0, 2, false},
      {"right side never spawned", 3, 0, 3, 0, false},
      {"nothing spawned", 0, 0, 0, 0, false},
  };
  for (const Run& r : runs) {
    EXPECT_EQ(left_wins(r.left_spawned, r.right_spawned, r.left_alive, r.right_alive), r.win) << r.what;
  }
  EXPECT_EQ(owner_for("goblin_torch", 1), Defs::GOBLINS);
  EXPECT_EQ(owner_for("goblin_tnt", 0), Defs::GOBLINS);
  EXPECT_EQ(owner_for("lancer", 1), 1);

  struct Pct {
    long long count, samples;
    int want;
  };
  for (const Pct& p : {Pct{0, 0, 0}, Pct{1, 3, 33}, Pct{2, 3, 66}, Pct{7, 7, 100}}) {
    EXPECT_EQ(percent(p.count, p.samples), p.want) << p.count << "/" << p.samples;
  }
}

}  // namespace
}  // namespace ewt
