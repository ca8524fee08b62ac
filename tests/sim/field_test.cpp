// Fields: growth with tenders and water, drying, watering, harvest, and
// fields changing hands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "unit_test_field.h"

namespace ewt {
namespace {

// One tick in seconds; loop bounds such as 60 * 400 count on 60 ticks a second.
constexpr double DT = 1.0 / 60.0;

class FieldTest : public ::testing::Test {
 protected:
  // Declared before m, because members are initialised in declaration order and m is a reference
  // into f.
  test::UnitField f;
  Match& m = f.m;

  Building* field(int owner, const std::string& kind = "farm", Cell c = Cell(5, 5)) {
    return m.spawn_building(owner, kind, c, true);
  }
  // One tick of the field with `tenders` farmers tending it first (units
  // act before buildings).
  static void tick(Building& b, int tenders) {
    // Each tend() adds to a running tally that sim() turns into this tick's tenders, so tending
    // after sim() would count only in the next tick.
    for (int i = 0; i < tenders; ++i) b.tend();
    b.sim(DT);
  }
};

// Watered and untended, a crop takes 90 seconds. One tender halves that, two quarter it and four
// bring it to an eighth, where it stays: 90 / 8 = 11.25 for five. Dry ground triples each time, as
// in 3 x 90 = 270.
TEST_F(FieldTest, GrowthTimesByTendersAndWater) {
  struct Case {
    int tenders;
    bool wet;
    double seconds;
  } cases[] = {
      {0, true, 90.0},  {1, true, 45.0},  {2, true, 22.5},  {5, true, 11.25},  // more than 4 add nothing
      {0, false, 270.0}, {1, false, 135.0}, {2, false, 67.5}, {5, false, 33.75},
  };
  int x = 1;
  for (const Case& c : cases) {
    Building* b = field(0, "farm", Cell(x, 2));
    x += 4;
    int ticks = 0;
    // The 400-second bound lies above the slowest case, 270, so a field that never ripens fails
    // instead of hanging the test.
    while (b->ripe_food <= 0 && ticks < 60 * 400) {
      if (c.wet) b->water_level = 100.0;  // kept watered all along
      tick(*b, c.tenders);
      ++ticks;
    }
    EXPECT_NEAR(ticks * DT, c.seconds, 1.5 * DT) << c.tenders << (c.wet ? " wet" : " dry");
    EXPECT_DOUBLE_EQ(b->growth, 1.0);
  }
}

TEST_F(FieldTest, AFullFieldDriesOutInSeventyFiveSeconds) {
  Building* b = field(0);
  b->add_water(30);  // 102, held at 100
  EXPECT_DOUBLE_EQ(b->water_level, 100.0);
  // A growing field loses 100 / 75 points a second: 15 seconds cost 20 and leave 80, 74 seconds
  // leave 1.33, and past 75 the level stays at 0.
  struct Case {
    double until;  // seconds since it was full
    double level;
  } cases[] = {{15.0, 80.0}, {37.5, 50.0}, {74.0, 100.0 / 75.0}, {76.0, 0.0}, {120.0, 0.0}};
  int ticks = 0;
  for (const Case& c : cases) {
    // The clock runs on from row to row. The 1e-9 keeps rounding in ticks * DT from adding one
    // tick too many.
    while (ticks * DT < c.until - 1e-9) {
      tick(*b, 0);
      ++ticks;
    }
    EXPECT_NEAR(b->water_level, c.level, 1e-6) << c.until;
  }
  // A ripe field stops drinking.
  b->add_water(10);
  b->ripe_food = 80;
  // Ten seconds of growth would cost about 13 points; the whole load of 34 is still there because
  // ripe food is waiting.
  for (int i = 0; i < 600; ++i) tick(*b, 1);
  EXPECT_DOUBLE_EQ(b->water_level, 34.0);
}

TEST_F(FieldTest, EachLoadAddsThirtyFourUpToAHundred) {
  Building* b = field(0);
  const double expected[] = {34.0, 68.0, 100.0, 100.0};
  for (double level : expected) {
    b->add_water(10);
    EXPECT_DOUBLE_EQ(b->water_level, level);
  }
  // Empty and negative loads are ignored; at 3.4 points per unit, -50 would otherwise take 170
  // off.
  b->add_water(0);
  b->add_water(-50);
  EXPECT_DOUBLE_EQ(b->water_level, 100.0);
}

TEST_F(FieldTest, NeedsWater) {
  struct Case {
    double level;
    int64_t ripe;
    // Water is wanted strictly below 60 and only with no ripe food left: 59 asks, 60 does not, and
    // 59 with 10 ripe does not either.
    bool needs;
  } cases[] = {{0.0, 0, true}, {59.0, 0, true}, {60.0, 0, false}, {100.0, 0, false}, {0.0, 80, false}, {59.0, 10, false}};
  Building* b = field(0);
  for (const Case& c : cases) {
    b->water_level = c.level;
    b->ripe_food = c.ripe;
    EXPECT_EQ(b->needs_water(), c.needs) << c.level << " ripe " << c.ripe;
  }
  Building* wild = field(Defs::NEUTRAL, "farm", Cell(12, 5));
  EXPECT_FALSE(wild->needs_water());
}

TEST_F(FieldTest, CropFoodAndHarvestByTrips) {
  struct Case {
    const char* kind;
    int64_t food;
  } cases[] = {{"farm", 80}, {"big_farm", 160}};
  int x = 2;
  for (const Case& c : cases) {
    Building* b = field(0, c.kind, Cell(x, 5));
    x += 8;
    EXPECT_EQ(b->crop_food(), c.food);
    b->water_level = 10.0;
    // The last twentieth takes 45 x 0.05 = 2.25 seconds with one tender, and 10 points of water
    // last 7.5, so the crop ripens wet.
    b->growth = 0.95;
    int ticks = 0;
    while (b->ripe_food <= 0 && ticks < 600) {
      tick(*b, 1);
      ++ticks;
    }
    EXPECT_LT(ticks * DT, 3.0) << "ripens within seconds";
    EXPECT_EQ(b->ripe_food, c.food);
    EXPECT_EQ(b->crop_stage(), 4);
    int64_t total = 0;
    int trips = 0;
    while (b->ripe_food > 0) {
      total += b->harvest(10);
      ++trips;
    }
    EXPECT_EQ(total, c.food);
    EXPECT_EQ(trips, c.food / 10);
    EXPECT_DOUBLE_EQ(b->growth, 0.0);
    EXPECT_EQ(b->harvest(10), 0);
    tick(*b, 1);
    EXPECT_GT(b->growth, 0.0) << "the next crop starts";
  }
}

TEST_F(FieldTest, HarvestingAnUnripeFieldTakesNothingAndKeepsItsGrowth) {
  Building* b = field(0);
  b->growth = 0.5;
  EXPECT_EQ(b->harvest(10), 0);
  EXPECT_DOUBLE_EQ(b->growth, 0.5);
  b->ripe_food = 5;
  EXPECT_EQ(b->harvest(10), 5);
  EXPECT_EQ(b->harvest(-3), 0);
}

TEST_F(FieldTest, AWildFieldNeitherGrowsNorTakesWater) {
  Building* b = field(Defs::NEUTRAL);
  for (int i = 0; i < 60 * 300; ++i) {
    if (i % 60 == 0) b->add_water(10);
    tick(*b, 2);
  }
  EXPECT_DOUBLE_EQ(b->growth, 0.0);
  EXPECT_DOUBLE_EQ(b->water_level, 0.0);
  EXPECT_EQ(b->ripe_food, 0);
  EXPECT_EQ(b->tenders, 2);
}

TEST_F(FieldTest, TendersCountOnlyThisTick) {
  Building* b = field(0);
  tick(*b, 3);
  EXPECT_EQ(b->tenders, 3);
  tick(*b, 0);
  EXPECT_EQ(b->tenders, 0);
  EXPECT_EQ(b->_tenders_now, 0);
}

TEST_F(FieldTest, ClaimingAndTramplingResetTheField) {
  std::vector<std::string> events;
  Connection c = m.event.connect([&](const std::string& name, const Value&) { events.push_back(name); });
  Building* b = field(Defs::NEUTRAL);
  b->hp = 50.0;
  m.claim_field(*b, 1);
  EXPECT_EQ(b->owner_id, 1);
  EXPECT_DOUBLE_EQ(b->hp, b->max_hp);
  m.claim_field(*b, 0);
  EXPECT_EQ(b->owner_id, 1) << "only a wild field changes hands by claiming";

  b->growth = 0.5;
  b->water_level = 70.0;
  b->ripe_food = 0;
  Unit* raider = f.unit(0, "warrior", test::UnitField::at(20, 20));
  b->take_damage(1e6, raider);
  EXPECT_FALSE(b->dead);
  EXPECT_EQ(b->owner_id, Defs::NEUTRAL);
  EXPECT_DOUBLE_EQ(b->hp, b->max_hp);
  EXPECT_DOUBLE_EQ(b->growth, 0.0);
  EXPECT_DOUBLE_EQ(b->water_level, 0.0);
  EXPECT_EQ(b->ripe_food, 0);
  EXPECT_TRUE(b->fires.empty());
  EXPECT_EQ(m.players[0].honour, 4 * Defs::HONOUR_PER_VALUE);
  // The exact list also proves that the refused second claim sent no event.
  EXPECT_EQ(events, (std::vector<std::string>{"field_claimed", "field_trampled"}));
}

TEST_F(FieldTest, CropStagesFollowGrowth) {
  Building* b = field(0);
  // Stages 1 to 3 split growth at about one third and two thirds; stage 4 goes with ripe food.
  struct Case {
    double growth;
    int64_t ripe;
    int stage;
  } cases[] = {{0.0, 0, 1}, {0.33, 0, 1}, {0.34, 0, 2}, {0.66, 0, 2}, {0.67, 0, 3}, {1.0, 80, 4}};
  for (const Case& c : cases) {
    b->growth = c.growth;
    b->ripe_food = c.ripe;
    EXPECT_EQ(b->crop_stage(), c.stage) << c.growth;
  }
  Building* s = m.spawn_building(0, "farm", Cell(15, 5), false);
  EXPECT_EQ(s->crop_stage(), 0);
}

}  // namespace
}  // namespace ewt
