/*
 * Drives units over small text maps and checks how they follow paths, get unstuck, speed up under
 * the horn, reach buildings and make way for friends. A test places units in a UnitField, gives an
 * order, steps time, then compares state, pos and guard_pos with known numbers. There are two ways
 * of stepping: the field's own tick, run and run_until act on the units passed to them, so one
 * left out does not act, while the last two tests call the match's _tick, which also pushes units
 * apart. Distances are in pixels, 64 to a cell.
 */
#include <gtest/gtest.h>

#include <functional>

#include "unit_test_field.h"

namespace ewt {
namespace {

using test::UnitField;

// A lake wall down the middle with a way round at the bottom.
const std::vector<std::string> LAKE = {
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    ".........~~.........",  //
    "....................",  //
    "....................",  //
};

TEST(UnitMovement, WalksRoundTheLakeAlongItsPathToTheExactGoal) {
  UnitField f(LAKE);
  Unit* u = f.unit(0, "warrior", UnitField::at(4, 4));
  const Vec2 goal = UnitField::at(15, 4) + Vec2(5.0, -3.0);
  u->order_move(goal);
  ASSERT_GT(u->path.size(), 2u);
  bool dry = true;
  double max_y = 0.0;
  // The callback doubles as a probe: it samples the position before answering whether to stop, and
  // dry stays false once a single sample lies on water.
  const double t = f.run_until({u}, 30.0, [&] {
    dry = dry && f.m.map.walkable(WorldMap::cell_of(u->pos));
    max_y = std::max(max_y, u->pos.y);
    return u->state == S::IDLE;
  });
  ASSERT_GT(t, 0.0);
  EXPECT_TRUE(dry);
  EXPECT_GT(max_y, 8.0 * 64.0);  // it went round the bottom
  // Exact equality is meant: the last step has to land on the goal's own coordinates, not within a
  // step of them, and both guard_pos and rest_pos move there too.
  EXPECT_EQ(u->pos, goal);
  EXPECT_EQ(u->guard_pos, goal);
  EXPECT_EQ(u->rest_pos, goal);
  // Not faster than the straight distance allows at its speed.
  EXPECT_GT(t, UnitField::at(4, 4).distance_to(goal) / u->speed);
}

TEST(UnitMovement, OneWaypointPathEndsExactlyOnTheGoal) {
  UnitField f;
  Unit* u = f.unit(0, "warrior", UnitField::at(5, 5));
  // About 21.5 px away, so no waypoint is needed between start and goal and the path holds the
  // goal alone.
  const Vec2 goal = u->pos + Vec2(20.3, 7.1);
  u->order_move(goal);
  ASSERT_EQ(u->path.size(), 1u);
  f.run_until({u}, 2.0, [&] { return u->state == S::IDLE; });
  EXPECT_EQ(u->pos, goal);
}

TEST(UnitMovement, EmptyPathCountsAsArrival) {
  UnitField f(LAKE);
  Unit* u = f.unit(0, "warrior", UnitField::at(4, 4));
  // A NaN coordinate gives a goal that no path can lead to. The order leaves the path empty, and
  // one tick must turn that into idling on the spot, with no NaN leaking into pos.
  u->order_move(Vec2(std::nan(""), 3.0));
  EXPECT_TRUE(u->path.empty());
  f.tick({u});
  EXPECT_EQ(u->state, S::IDLE);
  EXPECT_EQ(u->pos, UnitField::at(4, 4));
}

TEST(UnitMovement, QueuedPathWaitsUntilSolved) {
  UnitField f;
  Unit* u = f.unit(0, "warrior", UnitField::at(5, 5));
  const Vec2 start = u->pos;
  const Vec2 goal = UnitField::at(20, 5);
  // Deferring is on only while the order is given, so the request lands in path_queue instead of
  // being solved. Meanwhile the path holds the bare goal as its one point, and path_wait is what
  // keeps the unit from walking straight at it.
  f.m.defer_paths = true;
  u->order_move(goal);
  f.m.defer_paths = false;
  EXPECT_TRUE(u->path_wait);
  ASSERT_EQ(u->path.size(), 1u);
  EXPECT_EQ(u->path[0], goal);
  ASSERT_EQ(f.m.path_queue.size(), 1u);
  EXPECT_EQ(f.m.path_queue[0], u->id);
  f.run({u}, 1.0);
  EXPECT_EQ(u->state, S::MOVE);
  EXPECT_EQ(u->pos, start);
  // Waiting must not be reported like an empty path, which ends the move at once.
  EXPECT_FALSE(u->_follow_path(UnitField::DT));
}

TEST(UnitMovement, UnitThatMakesNoHeadwayGivesUpAfterThreePointSixSeconds) {
  UnitField f;
  Unit* u = f.unit(0, "warrior", UnitField::at(5, 5));
  u->order_move(UnitField::at(25, 5));
  // Set after the order, so the path is already planned. With no speed, the only thing that can
  // change pos is a jump made to get free.
  u->speed = 0.0;  // held fast, as in a crowd that shoves it back
  std::vector<Vec2> spots{u->pos};
  const double t = f.run_until({u}, 10.0, [&] {
    if (!(u->pos == spots.back())) spots.push_back(u->pos);
    return u->state == S::IDLE;
  });
  // The figures fit stuck windows of 1.2 s: jumps after 1.2 s and 2.4 s, then giving up at 3.6 s
  // in place of a third jump.
  EXPECT_NEAR(t, 3.6, 2.0 * UnitField::DT);
  EXPECT_TRUE(u->path.empty());
  // Two 18 px jumps on the way, none after giving up.
  ASSERT_EQ(spots.size(), 3u);
  EXPECT_NEAR(spots[0].distance_to(spots[1]), 18.0, 1e-9);
  EXPECT_NEAR(spots[1].distance_to(spots[2]), 18.0, 1e-9);
  // On giving up, the unit guards where it ended, not the goal it failed to reach.
  EXPECT_EQ(u->guard_pos, u->pos);
}

TEST(UnitMovement, AUnitShovedBackAfterEveryJiggleStillGivesUp) {
  UnitField f;
  Unit* u = f.unit(0, "warrior", UnitField::at(5, 5));
  u->order_move(UnitField::at(25, 5));
  const Vec2 spot = u->pos;
  int jiggles = 0;
  const double t = f.run_until({u}, 10.0, [&] {
    // A crowd puts it back where it stood, whatever it did.
    if (u->pos.distance_to(spot) > 15.0) ++jiggles;
    // Put back only after the jump was counted; the other way round, the 18 px jump would never
    // show. The jump itself must not count as headway, or the unit would go on trying for ever.
    u->pos = spot;
    return u->state == S::IDLE;
  });
  EXPECT_NEAR(t, 3.6, 2.0 * UnitField::DT);
  EXPECT_EQ(jiggles, 2);
  EXPECT_TRUE(u->path.empty());
}

TEST(UnitMovement, ProgressResetsTheStuckCount) {
  UnitField f;
  Unit* u = f.unit(0, "warrior", UnitField::at(2, 5));
  // 36 cells, or 2304 px, is far more than the 125 px covered in 1.3 s at speed 96, so the unit is
  // still under way at the end.
  u->order_move(UnitField::at(38, 5));
  u->speed = 0.0;
  f.run({u}, 2.5);  // two stuck windows
  EXPECT_EQ(u->_stuck_n, 2);
  u->speed = 96.0;
  // Long enough to carry the unit past the close of the next window, at about 3.6 s, having walked
  // some 100 px by then. That headway sets the count back to 0 instead of making it 3.
  f.run({u}, 1.3);
  EXPECT_EQ(u->_stuck_n, 0);
  EXPECT_EQ(u->state, S::MOVE);
}

TEST(UnitMovement, WarHornSpeedsSoldiersButNotPeasants) {
  UnitField f;
  Unit* s = f.unit(0, "warrior", UnitField::at(2, 5));
  Unit* p = f.unit(0, "pawn", UnitField::at(2, 10));
  Unit* t = f.unit(1, "warrior", UnitField::at(2, 15));  // the other clan blows no horn
  Unit* q = f.unit(1, "pawn", UnitField::at(2, 20));
  s->order_move(UnitField::at(38, 5));
  p->order_move(UnitField::at(38, 10));
  t->order_move(UnitField::at(38, 15));
  q->order_move(UnitField::at(38, 20));
  // Set for clan 0 alone and longer than the 2 s run, so the bonus holds throughout. The other
  // clan's pair walks the same distance in other rows as the yardstick.
  f.m.players[0].horn_t = 12.0;
  const Vec2 s0 = s->pos;
  const Vec2 t0 = t->pos;
  f.run({s, p, t, q}, 2.0);
  const double horn_walk = s->pos.distance_to(s0);
  const double plain_walk = t->pos.distance_to(t0);
  EXPECT_NEAR(horn_walk / plain_walk, 1.35, 0.02);
  EXPECT_EQ(p->pos.x, q->pos.x);  // peasants walk alike
  EXPECT_GT(s->_run_dist, t->_run_dist * 1.3);
}

TEST(UnitMovement, ReachingABuildingStopsNearItsFootprint) {
  UnitField f;
  Building* house = f.building(0, "house", Cell(20, 10));
  Unit* u = f.unit(0, "pawn", UnitField::at(5, 15));
  // Calls the path and reach steps directly instead of giving an order, so the loop has to advance
  // the match's time itself.
  u->_path_to(house->door());
  bool there = false;
  for (int i = 0; i < 60 * 20 && !there; ++i) {
    f.m.time += UnitField::DT;
    there = u->_reach(*house, UnitField::DT);
  }
  EXPECT_TRUE(there);
  // Measured to the footprint, not to the door that the path leads to. One tick of travel is
  // allowed on top of the 34 px.
  EXPECT_LT(house->distance_from(u->pos), 34.0 + u->speed * UnitField::DT);
  EXPECT_TRUE(u->path.empty());
}

// ---------------------------------------------------------------- making way

TEST(UnitMovement, SteppingAsideKeepsJobResumePlanPrepaymentAndHorse) {
  UnitField f;
  Building* stable = f.building(0, "stable", Cell(10, 10));
  ResourceNode* horse = f.node("horse", Cell(20, 20));
  Unit* p = f.unit(0, "pawn", UnitField::at(6, 16));
  stable->horses = 5;
  p->order_horses(*stable);  // full stable: waits idle with the job
  // These fields are filled in after order_horses, so the checks below compare with what
  // step_aside found, not with what the order left behind.
  p->flee_resume = 77;
  p->_flee_job = "farm";
  p->flee_t = 3.0;
  p->train_paid.add("gold", 15);
  p->catch_id = horse->id;
  horse->led_by = p->id;
  const int64_t gold = f.m.players[0].res.get("gold");
  const Vec2 from = p->pos;

  p->step_aside(Vec2(1.0, 0.0));
  EXPECT_EQ(p->state, S::MOVE);
  EXPECT_NEAR(p->guard_pos.distance_to(from), 56.0, 1e-9);
  EXPECT_NEAR(p->guard_pos.x, from.x, 1e-9);  // a quarter turn from the walker's way
  // The spot it walks to is also its new guard position, so it settles there.
  EXPECT_EQ(p->path.back(), p->guard_pos);
  EXPECT_EQ(p->job, "horses");
  EXPECT_EQ(p->job_id, stable->id);
  EXPECT_EQ(p->flee_resume, 77);
  EXPECT_EQ(p->_flee_job, "farm");
  EXPECT_EQ(p->train_paid.get("gold"), 15);
  // A refund of the prepayment would show here as 15 more gold, and as 0 in train_paid.
  EXPECT_EQ(f.m.players[0].res.get("gold"), gold);
  EXPECT_EQ(p->catch_id, horse->id);
  EXPECT_EQ(horse->led_by, p->id);
  EXPECT_FALSE(p->parked);
}

TEST(UnitMovement, SteppingAsideTakesTheOtherSideOrStays) {
  // Water above the unit: only the side below is open.
  const std::vector<std::string> shore = {
      "..........",  //
      "~~~~~~~~~~",  //
      "..........",  //
      "..........",  //
  };
  for (int i = 0; i < 8; ++i) {  // either draw ends on the open side
    UnitField f(shore);
    // Burning i draws starts each round from a different point in the random sequence, so the
    // first side tried can vary while the result must not. From mid-cell in row 2, 56 px up is
    // water in row 1 and 56 px down is open ground in row 3.
    for (int k = 0; k < i; ++k) f.m.rng.randi();
    Unit* u = f.unit(0, "warrior", UnitField::at(4, 2));
    u->step_aside(Vec2(1.0, 0.0));
    EXPECT_EQ(u->state, S::MOVE);
    EXPECT_NEAR(u->guard_pos.y, u->pos.y + 56.0, 1e-9);
  }
  // A one-row strip: 56 px up or down from its middle lands in water, so with both sides closed
  // the unit must stay idle.
  const std::vector<std::string> ledge = {"~~~~~", "~...~", "~~~~~"};
  UnitField g(ledge);
  Unit* w = g.unit(0, "warrior", UnitField::at(2, 1));
  w->order_stop();
  w->step_aside(Vec2(1.0, 0.0));
  EXPECT_EQ(w->state, S::IDLE);
}

TEST(UnitMovement, CatcherKeepsItsJobWhenAFriendWalksPast) {
  UnitField f;
  Building* stable = f.building(0, "stable", Cell(2, 2));
  stable->horses = 5;
  Unit* catcher = f.unit(0, "pawn", UnitField::at(15, 10));
  catcher->order_horses(*stable);
  Unit* walker = f.unit(0, "warrior", UnitField::at(8, 10));
  walker->order_move(UnitField::at(25, 10));
  // Wait for the move first. The catcher starts out idle, so waiting for IDLE straight away would
  // end before the walker had come near.
  f.run_until({walker, catcher}, 5.0, [&] { return catcher->state == S::MOVE; });
  ASSERT_EQ(catcher->state, S::MOVE);
  EXPECT_EQ(catcher->job, "horses");
  EXPECT_EQ(catcher->job_id, stable->id);
  f.run_until({walker, catcher}, 5.0, [&] { return catcher->state == S::IDLE; });
  // Either side will do, hence the absolute value.
  EXPECT_NEAR(std::fabs(catcher->pos.y - UnitField::at(15, 10).y), 56.0, 1.0);
  EXPECT_EQ(catcher->job, "horses");
  // Its idle life goes on trying the stable.
  stable->horses = 0;
  // The horse appears only now, so it cannot draw the catcher away earlier. No new order is given:
  // the kept job alone must lead to the catch.
  ResourceNode* h = f.node("horse", Cell(30, 20));
  f.run_until({walker, catcher}, 4.0, [&] { return catcher->state == S::CATCH; });
  EXPECT_EQ(catcher->catch_id, h->id);
}

// One variation on a fixed scene, a walker heading right through a friend two cells ahead. prepare
// runs after the walker has its order, and asked tells whether the friend should give up its spot.
struct WayCase {
  const char* name;
  std::function<void(Unit& walker, Unit& other)> prepare;
  bool asked;
};

TEST(UnitMovement, OnlyIdleFreeFriendsOutsideTheGroupAreAskedToMakeWay) {
  const std::vector<WayCase> cases = {
      {"idle friend", [](Unit&, Unit&) {}, true},
      {"parked friend", [](Unit&, Unit& o) { o.order_stop(); }, false},
      {"friend carrying cargo", [](Unit&, Unit& o) { o.cargo = 5; }, false},
      {"group mate",
       [](Unit& w, Unit& o) {
         // Membership is read from the ids in the walker's group: with both listed the friend is
         // left alone, while in the next such case only the walker is listed and the friend is
         // asked.
         w.group = std::make_shared<MoveGroup>();
         w.group->ids = {w.id, o.id};
       },
       false},
      {"other group",
       [](Unit& w, Unit&) {
         w.group = std::make_shared<MoveGroup>();
         w.group->ids = {w.id};
       },
       true},
      {"busy friend", [](Unit&, Unit& o) { o.order_move(o.pos + Vec2(0.0, 3.0)); }, false},
  };
  for (const WayCase& c : cases) {
    SCOPED_TRACE(c.name);
    UnitField f;
    Unit* walker = f.unit(0, "warrior", UnitField::at(8, 10));
    Unit* other = f.unit(0, "warrior", UnitField::at(10, 10));
    const Vec2 spot = other->pos;
    walker->order_move(UnitField::at(25, 10));
    c.prepare(*walker, *other);
    // Taken after prepare, so a guard position changed by an order there is not mistaken for
    // making way.
    const Vec2 guard = other->guard_pos;
    for (int i = 0; i < 120; ++i) {
      // Clearing this timer every tick keeps a pause between requests from hiding the result.
      walker->_yield_t = 0.0;
      f.tick({walker});  // only the walker acts
    }
    EXPECT_GT(walker->pos.x, spot.x);  // it walked through
    // The friend does not act, so its pos says nothing; being asked shows in guard_pos, which
    // jumps by 56 px. The 55 px floor rules out smaller shifts.
    EXPECT_EQ(!(other->guard_pos == guard) && other->guard_pos.distance_to(spot) > 55.0, c.asked);
  }
  // An enemy in the way is never asked.
  UnitField f;
  Unit* walker = f.unit(0, "warrior", UnitField::at(8, 10));
  Unit* foe = f.unit(1, "warrior", UnitField::at(10, 10));
  walker->order_move(UnitField::at(25, 10));
  for (int i = 0; i < 120; ++i) {
    walker->_yield_t = 0.0;
    f.tick({walker});
  }
  EXPECT_EQ(foe->state, S::IDLE);
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

// Two peasants whose paths meet on one cell from opposite sides (through
// the one gap of a water line, or into one column), on the match's own tick
// (its separation pass keeps them apart).
TEST(UnitMovement, UnitsMeetingOnAWaypointFromOppositeSidesBothGetThrough) {
  // Row 8 is water except for column 15, so a route between the upper and lower parts has to pass
  // that one cell. The last case stays below the water and meets in column 11 instead.
  std::vector<std::string> rows(20, std::string(30, '.'));
  rows[8] = std::string(30, '~');
  rows[8][15] = '.';
  struct Case {
    const char* what;
    Cell a_from, a_to, b_from, b_to;
  };
  const Case cases[] = {
      {"crossing over", Cell(12, 12), Cell(18, 4), Cell(18, 12), Cell(12, 4)},
      {"head on", Cell(15, 12), Cell(15, 3), Cell(15, 4), Cell(15, 13)},
      {"same side, same way", Cell(13, 12), Cell(16, 3), Cell(17, 12), Cell(14, 3)},
      {"into one column from both sides", Cell(10, 16), Cell(11, 10), Cell(12, 16), Cell(11, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitField f(rows);
    Unit* a = f.unit(0, "pawn", UnitField::at(c.a_from.x, c.a_from.y));
    Unit* b = f.unit(0, "pawn", UnitField::at(c.b_from.x, c.b_from.y));
    a->order_move(UnitField::at(c.a_to.x, c.a_to.y));
    b->order_move(UnitField::at(c.b_to.x, c.b_to.y));
    // The time each would take alone along its path.
    double alone = 0.0;
    for (const Unit* u : {a, b}) {
      double len = 0.0;
      for (size_t i = 1; i < u->path.size(); ++i) len += u->path[i].distance_to(u->path[i - 1]);
      // The slower of the two sets the yardstick, as the loop below runs until both are idle.
      alone = std::max(alone, len / u->speed);
    }
    bool dry = true;
    int ticks = 0;
    for (; ticks < 20 * 60 && !(a->state == S::IDLE && b->state == S::IDLE); ++ticks) {
      f.m._tick(UnitField::DT);
      dry = dry && f.m.map.walkable(WorldMap::cell_of(a->pos)) && f.m.map.walkable(WorldMap::cell_of(b->pos));
    }
    // Leaves room for giving way but not for a jam: if the longer walk takes 6 s alone, both must
    // be done within 10 s.
    EXPECT_LT(ticks * UnitField::DT, 1.5 * alone + 1.0);
    EXPECT_TRUE(dry);
    // The separation pass may nudge a unit near its goal, so less than a cell's width is enough
    // here, not the exact point.
    EXPECT_LT(a->pos.distance_to(UnitField::at(c.a_to.x, c.a_to.y)), 40.0);
    EXPECT_LT(b->pos.distance_to(UnitField::at(c.b_to.x, c.b_to.y)), 40.0);
  }
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

// A unit pushed off its lane next to a building: the straight line to its
// next point runs through the building, so it plans again and goes round.
TEST(UnitMovement, AUnitOffItsLaneNeverWalksIntoABuilding) {
  UnitField f;
  Building* house = f.building(0, "house", Cell(11, 10));
  ASSERT_NE(house, nullptr);
  // Cell (11, 10) begins at (704, 640), just right of and below this start. The straight line to
  // the goal moves 0.4 px across for each px down, so at y 650 it is at x 708, inside that cell.
  Unit* u = f.unit(0, "pawn", Vec2(700.0, 630.0));
  const Vec2 goal(760.0, 780.0);
  u->order_move(goal);
  // As if the separation pass had shoved it: only the last point is left,
  // straight across the house's corner.
  u->path.assign(1, goal);
  // The index must go back along with the path: with one point left, any other value would lie
  // past its end.
  u->path_i = 0;
  bool inside = false;
  for (int i = 0; i < 10 * 60 && u->state != S::IDLE; ++i) {
    f.m._tick(UnitField::DT);
    // Checked every tick and remembered, since a unit that cut through the house could be out
    // again by the end.
    inside = inside || f.m.map.building_at(WorldMap::cell_of(u->pos)) == house->id;
  }
  EXPECT_FALSE(inside);
  // Tells a real arrival from a loop that merely ran out of ticks.
  EXPECT_EQ(u->state, S::IDLE);
  EXPECT_LT(u->pos.distance_to(goal), 8.0);
}

}  // namespace
}  // namespace ewt
