// The alert bubble's text over the local player's buildings, and when it is
// looked at.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "unit_test_field.h"

namespace ewt {
namespace {

// alert_now gives a single text, so the order of the needs matters as much as the needs
// themselves. Each case starts from a fresh field with one finished building and sets only the
// fields that lead to its answer.
TEST(BuildingAlert, TheFirstNeedThatApplies) {
  struct Case {
    const char* what;
    const char* kind;
    std::function<void(test::UnitField&, Building&)> set;
    const char* alert;
  };
  // Ties a peasant to the building by writing its job directly, without giving an order.
  auto worker = [](test::UnitField& f, Building& b, const char* job) {
    Unit* u = f.unit(0, "pawn", b.door() + Vec2(0.0, 40.0));
    u->job = job;
    u->job_id = b.id;
  };
  // The share is captured by value because the setter runs later, in the loop.
  auto hurt = [](double share) { return [share](test::UnitField&, Building& b) { b.hp = b.max_hp * share; }; };
  auto nothing = [](test::UnitField&, Building&) {};
  // A house that orders peasants by itself, with 3 of 10 places taken, so that only the stores
  // decide. The cases sit one unit around the price: 40 food, 15 wood and 10 water are enough,
  // while 39, 14 or 9 are not.
  auto stock = [](int64_t food, int64_t wood, int64_t water) {
    return [=](test::UnitField& f, Building& b) {
      b.auto_pawns = true;
      ResourceBundle& r = f.m.players[0].res;
      r.set("food", food);
      r.set("wood", wood);
      r.set("water", water);
      f.m.players[0].pop = 3;
      f.m.players[0].pop_cap = 10;
    };
  };
  const Case cases[] = {
      {"burning beats everything", "barracks", hurt(0.3), "Fire!"},
      {"doused: only the repair", "house",
       [](test::UnitField&, Building& b) {
         b.hp = b.max_hp * 0.3;
         // Water stops the fire but not the damage: at the same 30 % the bubble drops from Fire!
         // to Repair.
         b.wet_t = 10.0;
       },
       "Repair"},
      {"below 60 %", "barracks", hurt(0.59), "Repair"},
      {"a wall never asks", "wall", hurt(0.2), ""},
      {"ripe field", "farm",
       [&](test::UnitField& f, Building& b) {
         worker(f, b, "farm");
         // Without this line the setup equals the dry field below, so a ripe harvest outranks
         // missing water.
         b.ripe_food = 80;
       },
       "Harvest!"},
      {"field without farmer", "farm", [](test::UnitField&, Building& b) { b.water_level = 50.0; }, "Need farmer"},
      {"dry field", "farm", [&](test::UnitField& f, Building& b) { worker(f, b, "farm"); }, "Dry"},
      {"watered field", "farm",
       [&](test::UnitField& f, Building& b) {
         worker(f, b, "farm");
         // Half a unit of water already counts as watered.
         b.water_level = 0.5;
       },
       ""},
      {"well without workers", "well", nothing, "Need workers"},
      {"worked well", "well", [&](test::UnitField& f, Building& b) { worker(f, b, "water"); }, ""},
      {"idle barracks", "barracks", nothing, "Idle"},
      {"a stable is never idle", "stable", nothing, ""},
      {"someone waits at the door", "stable",
       [](test::UnitField& f, Building& b) {
         Unit* u = f.unit(0, "warrior", b.door() + Vec2(0.0, 46.0));
         // The unit is on its way to train, aims at this building and has begun to wait; the three
         // fields are set together.
         u->state = S::TRAIN_GO;
         u->target_id = b.id;
         u->wait_since = 1.0;
       },
       "Waiting"},
      {"training", "barracks", [](test::UnitField&, Building& b) { b.enter_unit("warrior", 10.0); }, ""},
      {"house, all there", "house", stock(40, 15, 10), ""},
      {"house, pop full", "house",
       [&](test::UnitField& f, Building& b) {
         // stock only returns a setter, which is called here at once. All stores are empty, so a
         // full population outranks missing food.
         stock(0, 0, 0)(f, b);
         f.m.players[0].pop = 10;
       },
       "Pop full"},
      {"house, food first", "house", stock(39, 0, 0), "Need food"},
      {"house, then wood", "house", stock(40, 14, 0), "Need wood"},
      {"house, then water", "house", stock(40, 15, 9), "Need water"},
      {"house with peasants ordered", "house",
       [&](test::UnitField& f, Building& b) {
         stock(0, 0, 0)(f, b);
         // One order in hand silences the bubble although the stores are empty.
         b.pawn_orders = 1;
       },
       ""},
      {"a house that does not order by itself", "house",
       [&](test::UnitField& f, Building& b) {
         stock(0, 0, 0)(f, b);
         b.auto_pawns = false;
       },
       ""},
      {"a site asks nothing", "barracks",
       [](test::UnitField&, Building& b) {
         b.complete = false;
         // A finished barracks at this health would be on fire.
         b.hp = b.max_hp * 0.1;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::UnitField f;
    Building* b = f.building(0, c.kind, Cell(10, 10));
    ASSERT_NE(b, nullptr);
    c.set(f, *b);
    EXPECT_EQ(b->alert_now(), c.alert);
  }
}

TEST(BuildingAlert, LookedAtTwiceASecondForTheLocalClanOnlyAndNeverOnTheTitle) {
  test::UnitField f;
  Building* mine = f.building(0, "barracks", Cell(5, 5));
  Building* theirs = f.building(1, "barracks", Cell(15, 5));
  Building* site = f.m.spawn_building(0, "barracks", Cell(25, 5), false);
  f.m.frame(0.01);
  EXPECT_EQ(mine->alert, "Idle");
  EXPECT_EQ(theirs->alert, "");
  EXPECT_EQ(site->alert, "");

  mine->enter_unit("warrior", 10.0);
  // The first frame looked at once. This one brings the time since then to 0.3 s, and the next to
  // 0.55 s, past the half second.
  f.m.frame(0.3);
  EXPECT_EQ(mine->alert, "Idle") << "not looked at again before half a second";
  f.m.frame(0.25);
  EXPECT_EQ(mine->alert, "");

  test::UnitField title;
  // Set before the first frame, so no look can have happened in another mode.
  title.m.mode = "title";
  Building* b = title.building(0, "barracks", Cell(5, 5));
  title.m.frame(1.0);
  EXPECT_EQ(b->alert, "");
}

}  // namespace
}  // namespace ewt
