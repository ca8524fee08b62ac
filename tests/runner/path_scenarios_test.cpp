// The judgements of the army scenarios: where the gap ground may lie, how
// stand-still time adds up, and when a match with computer clans ended early.
#include "runner/scenarios_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ascii_map.h"
#include "sim/map/world_map.h"

namespace ewt {
namespace {

// A 24 x 18 field of open ground; one cell of the block at (2, 2) spoiled.
std::vector<std::string> open_field(char spoil, Cell at) {
  std::vector<std::string> rows(18, std::string(24, '.'));
  if (spoil != '.') rows[static_cast<size_t>(at.y)][static_cast<size_t>(at.x)] = spoil;
  return rows;
}

TEST(GapBlock, AnySpoiledCellRejectsTheOrigin) {
  struct Case {
    const char* what;
    char cell;
    Cell at;
    bool fits;
  };
  const Case cases[] = {
      {"open ground", '.', {0, 0}, true},
      {"water in the far corner", '~', {2 + GAP_W - 1, 2 + GAP_H - 1}, false},
      {"highland at the origin", 'H', {2, 2}, false},
      {"a cliff in the middle", 'C', {10, 8}, false},
      {"water just outside", '~', {1, 1}, true},
  };
  for (const Case& c : cases) {
    WorldMap map;
    test::draw_ascii(map, open_field(c.cell, c.at));
    EXPECT_EQ(gap_block_fits(map, {2, 2}), c.fits) << c.what;
  }
}

TEST(GapBlock, BuildingsAndTheMapEdgeRejectTheOrigin) {
  WorldMap map;
  test::draw_ascii(map, open_field('.', {0, 0}));
  EXPECT_TRUE(gap_block_fits(map, {6, 4}));
  EXPECT_FALSE(gap_block_fits(map, {7, 4})) << "the block would reach past the east edge";
  EXPECT_FALSE(gap_block_fits(map, {-1, 0}));
  map.set_blocker({20, 10}, 42, true);
  EXPECT_FALSE(gap_block_fits(map, {6, 4})) << "a building cell lies in the block";
  EXPECT_TRUE(gap_block_fits(map, {2, 2}));
}

TEST(GapBlock, SearchFindsARingOriginOrNothing) {
  // A map far larger than the block: the ring around the centre finds ground
  // whose whole block lies inside.
  WorldMap big;
  test::draw_ascii(big, std::vector<std::string>(90, std::string(90, '.')));
  const auto found = find_gap_block(big, {45, 45});
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(gap_block_fits(big, *found));
  EXPECT_EQ(*found, ring_cell({45, 45}, 8, 0, 0.2)) << "the first ring point already fits";

  // Water everywhere but a small island: no block anywhere.
  std::vector<std::string> rows(60, std::string(60, '~'));
  for (int y = 25; y < 35; ++y) rows[static_cast<size_t>(y)].replace(25, 10, std::string(10, '.'));
  WorldMap sea;
  test::draw_ascii(sea, rows);
  EXPECT_FALSE(find_gap_block(sea, {30, 30}).has_value());
}

TEST(RingCell, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(ring_cell({10, 10}, 8, 0, 0.2), Cell(18, 10));
  // cos(0.2 * 8) * 9 = -0.26 rounds to 0, sin(1.6) * 9 = 8.996 to 9.
  EXPECT_EQ(ring_cell({10, 10}, 9, 8, 0.2), Cell(10, 19));
  EXPECT_EQ(ring_cell({0, 0}, 10, 16, 0.2), Cell(-10, -1));
}

TEST(StandStill, OnlyStillUnitsFarFromTheGoalAddTheirTickLength) {
  const Vec2 goal{0.0, 0.0};
  StandStill s(4);
  // Unit 0 stands far away, unit 1 walks, unit 2 stands near the goal, unit 3
  // stands far away and then dies.
  s.step({Vec2{500, 0}, Vec2{600, 0}, Vec2{100, 0}, Vec2{700, 0}}, goal, 0.05);
  s.step({Vec2{500.2, 0}, Vec2{590, 0}, Vec2{100, 0}, Vec2{700, 0}}, goal, 0.05);
  s.step({Vec2{500.2, 0}, Vec2{580, 0}, Vec2{100, 0}, std::nullopt}, goal, 0.05);
  s.step({Vec2{500.2, 0}, Vec2{570, 0}, Vec2{100, 0}, std::nullopt}, goal, 0.1);
  EXPECT_NEAR(s.total[0], 0.2, 1e-9);  // the first step only records
  EXPECT_EQ(s.total[1], 0.0);
  EXPECT_EQ(s.total[2], 0.0);
  EXPECT_NEAR(s.total[3], 0.05, 1e-9) << "a dead unit adds nothing after it is gone";
  EXPECT_NEAR(s.longest(), 0.2, 1e-9);
  // Exactly 200 px away counts as near; 0.5 px moved counts as moving.
  StandStill edge(2);
  edge.step({Vec2{200, 0}, Vec2{300, 0}}, goal, 0.05);
  edge.step({Vec2{200, 0}, Vec2{300.5, 0}}, goal, 0.05);
  EXPECT_EQ(edge.longest(), 0.0);
}

TEST(NoEarlyEnd, GameOverOrAnyDefeatedClanFails) {
  struct Case {
    bool over;
    std::vector<bool> defeated;
    bool pass;
  };
  const Case cases[] = {
      {false, {false, false, false, false}, true},
      {true, {false, false, false, false}, false},
      {false, {false, false, true, false}, false},
      {true, {false, true, true, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(no_early_end(c.over, c.defeated), c.pass);
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

TEST(Crewing, ANewEngineIdCountsEvenWhenAnOldOneWasLost) {
  struct Case {
    std::vector<int64_t> before;
    std::vector<int64_t> now;
    bool crewed;
  };
  const Case cases[] = {
      {{10}, {10}, false},       // nothing new yet
      {{10}, {}, false},         // the old engine fell: not an end of the wait
      {{10}, {31}, true},        // the old one fell and the new one came out
      {{10, 11}, {11, 31}, true},
      {{}, {31}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(has_new_id(c.before, c.now), c.crewed);
}

TEST(HeroAura, BothSoldiersMustBeThere) {
  EXPECT_EQ(aura_line(true, false), "PASS hero aura: close soldier true, far soldier false");
  EXPECT_EQ(aura_line(true, true), "FAIL hero aura: close soldier true, far soldier true");
  EXPECT_EQ(aura_line(false, false), "FAIL hero aura: close soldier false, far soldier false");
  EXPECT_EQ(aura_line(true, std::nullopt), "FAIL hero aura: no far soldier");
  EXPECT_EQ(aura_line(std::nullopt, false), "FAIL hero aura: no close soldier (no hero to stand by)");
  EXPECT_EQ(aura_line(std::nullopt, std::nullopt), "FAIL hero aura: neither soldier is there");
}

}  // namespace
}  // namespace ewt
