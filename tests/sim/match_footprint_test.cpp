// A building taking its cells while units stand or walk there: they step
// out and plan their way round, keeping their orders.
#include <gtest/gtest.h>

#include <algorithm>

#include "bare_match.h"

namespace ewt {
namespace {

using test::BareMatch;
using test::cmd;
using test::ids_of;

bool in_footprint(const Building& b, Vec2 p) {
  const Cell c = WorldMap::cell_of(p);
  return c.x >= b.cell.x && c.y >= b.cell.y && c.x < b.cell.x + b.size.x && c.y < b.cell.y + b.size.y;
}

TEST(BuildingFootprint, UnitsStandingOnANewSiteStepOutAndKeepTheirOrders) {
  BareMatch w;
  Unit* builder = w.unit(0, "pawn", Cell(8, 10));
  Unit* idle = w.unit(0, "warrior", Cell(12, 11));
  Unit* foe = w.unit(1, "warrior", Cell(13, 10), Vec2(20.0, 10.0));
  w.m.issue_command(cmd("build", 0, {{"ids", ids_of({builder})}, {"kind", Value("barracks")}, {"cell", Value(Cell(11, 10))}}));
  w.tick();
  Building* site = nullptr;
  for (auto item : w.m.buildings_by_id) site = item.value;
  ASSERT_NE(site, nullptr);
  ASSERT_EQ(site->kind, "barracks");
  for (const Unit* u : {idle, foe}) {
    EXPECT_FALSE(in_footprint(*site, u->pos)) << u->kind;
    EXPECT_TRUE(w.m.map.walkable(WorldMap::cell_of(u->pos)));
    // Just outside, not thrown across the map.
    EXPECT_LT(site->distance_from(u->pos), 64.0);
  }
  EXPECT_EQ(idle->state, S::IDLE);
  EXPECT_EQ(builder->build_target, site->id);
}

TEST(BuildingFootprint, UnitsWalkingThroughANewSitePlanTheirWayRound) {
  BareMatch w;
  Unit* walker = w.unit(0, "pawn", Cell(4, 10));
  const Vec2 goal = WorldMap::cell_center(Cell(24, 10));
  walker->order_move(goal);
  w.tick(10);
  Unit* builder = w.unit(0, "pawn", Cell(14, 14));
  // A house site right across the walker's way.
  w.m.issue_command(cmd("build", 0, {{"ids", ids_of({builder})}, {"kind", Value("house")}, {"cell", Value(Cell(14, 9))}}));
  w.tick();
  Building* site = nullptr;
  for (auto item : w.m.buildings_by_id) site = item.value;
  ASSERT_NE(site, nullptr);
  for (size_t i = static_cast<size_t>(walker->path_i); i < walker->path.size(); ++i) {
    EXPECT_FALSE(in_footprint(*site, walker->path[i])) << i;
  }
  bool through = false;
  for (int i = 0; i < 20 * 60 && walker->state != S::IDLE; ++i) {
    w.tick();
    through = through || in_footprint(*site, walker->pos);
  }
  EXPECT_FALSE(through);
  EXPECT_EQ(walker->state, S::IDLE);
  EXPECT_LT(walker->pos.distance_to(goal), 8.0);
}

TEST(BuildingFootprint, ADiagonalStepPastTheNewCornerIsPlannedAgain) {
  BareMatch w;
  Unit* walker = w.unit(0, "pawn", Cell(9, 11));
  const Vec2 goal = WorldMap::cell_center(Cell(12, 8));
  walker->order_move(goal);
  ASSERT_EQ(walker->path.size(), 4u);  // straight up the diagonal
  Building* house = w.building(0, "house", Cell(11, 10), false);
  ASSERT_NE(house, nullptr);
  w.tick();  // the re-plan is solved by the next tick
  // No step of the way left touches the house, not even at a corner.
  Cell from = WorldMap::cell_of(walker->pos);
  for (size_t i = static_cast<size_t>(walker->path_i); i < walker->path.size(); ++i) {
    const Cell to = WorldMap::cell_of(walker->path[i]);
    for (const Cell c : {to, Cell(from.x, to.y), Cell(to.x, from.y)}) {
      EXPECT_FALSE(in_footprint(*house, WorldMap::cell_center(c))) << i;
    }
    from = to;
  }
  for (int i = 0; i < 10 * 60 && walker->state != S::IDLE; ++i) w.tick();
  EXPECT_EQ(walker->state, S::IDLE);
  EXPECT_LT(walker->pos.distance_to(goal), 8.0);
}

bool way_touches(const Unit& u, const Building& b) {
  Cell from = WorldMap::cell_of(u.pos);
  for (size_t i = static_cast<size_t>(std::max(u.path_i, 0)); i < u.path.size(); ++i) {
    const Cell to = WorldMap::cell_of(u.path[i]);
    for (const Cell c : {to, Cell(from.x, to.y), Cell(to.x, from.y)}) {
      if (in_footprint(b, WorldMap::cell_center(c))) return true;
    }
    from = to;
  }
  return false;
}

TEST(BuildingFootprint, ACrowdCutOffByANewSitePlansAFewPerTickWhileWalkingOn) {
  // Twelve walkers in a column heading right, a row of buildings dropped
  // across their way: the re-plans are spread over ticks, each walker
  // keeps going meanwhile, and all of them get round.
  BareMatch w;
  std::vector<Unit*> crowd;
  std::vector<Vec2> goals;
  for (int i = 0; i < 12; ++i) {
    crowd.push_back(w.unit(0, "warrior", Cell(4 + (i % 2), 10 + i)));
    goals.push_back(WorldMap::cell_center(Cell(50, 10 + i)));
    crowd.back()->order_move(goals.back());
  }
  w.tick(5);
  std::vector<Building*> sites;
  for (int y = 8; y < 24; y += 2) sites.push_back(w.building(1, "house", Cell(24, y), false));
  auto cut_off = [&](const Unit& u) {
    return std::any_of(sites.begin(), sites.end(), [&u](const Building* b) { return b != nullptr && way_touches(u, *b); });
  };
  int cut = 0;
  for (const Unit* u : crowd) cut += cut_off(*u) ? 1 : 0;
  ASSERT_EQ(cut, 12);
  std::vector<Vec2> before;
  for (const Unit* u : crowd) before.push_back(u->pos);
  w.tick();
  int still_cut = 0;
  for (size_t i = 0; i < crowd.size(); ++i) {
    still_cut += cut_off(*crowd[i]) ? 1 : 0;
    EXPECT_GT(crowd[i]->pos.distance_to(before[i]), 0.0) << i;  // nobody stands waiting
  }
  EXPECT_EQ(still_cut, cut - Match::REPLANS_PER_TICK);
  w.tick(60 * 60);
  for (size_t i = 0; i < crowd.size(); ++i) {
    EXPECT_EQ(crowd[i]->state, S::IDLE) << i;
    EXPECT_LT(crowd[i]->pos.distance_to(goals[i]), 70.0) << i;
    for (const Building* b : sites) EXPECT_FALSE(in_footprint(*b, crowd[i]->pos)) << i;
  }
  EXPECT_TRUE(w.m.replan_queue.empty());
}

}  // namespace
}  // namespace ewt
