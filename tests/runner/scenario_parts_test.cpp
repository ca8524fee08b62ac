// The plain parts of the input, navigation, economy and save scenarios: the
// ring search for building sites, the walkers' account and the census of a
// match with its comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/pmath.h"
#include "runner/scenarios_input.h"
#include "sim/bare_match.h"

namespace ewt {
namespace {

using scen::SiteSearch;

// A sea with ground only where asked.
std::vector<std::string> sea_with(const std::vector<Cell>& ground) {
  // Rows are indexed by y first, and nothing checks the range, so a listed cell must lie within 0
  // to 30 on both axes. On this 31 x 31 grid the search centre (15, 15) is the exact middle.
  std::vector<std::string> rows(31, std::string(31, '~'));
  for (Cell c : ground) rows[static_cast<size_t>(c.y)][static_cast<size_t>(c.x)] = '.';
  return rows;
}

// With a 1 x 1 footprint and quarter turns, a ring of radius r probes just the four cells r steps
// along the axes.
TEST(ScenarioSiteSearch, RadiusComesBeforeTheStepAndTheFirstFitWins) {
  // Four steps of a quarter turn: k = 0 right, 1 down, 2 left, 3 up.
  const Cell centre{15, 15};
  struct Case {
    const char* what;
    std::vector<Cell> ground;
    int r_from, r_to;
    std::optional<Cell> site;
  };
  // In the first case (13, 15) is radius 2, k = 2, and (15, 18) is radius 3, k = 1, so a search
  // that looped over steps first would pick the wrong one. In the last case (16, 16) is ground but
  // lies on the diagonal, where no quarter-turn probe lands.
  const Case cases[] = {
      {"a nearer ring wins over a lower step", {{15, 18}, {13, 15}}, 1, 4, Cell{13, 15}},
      {"on one ring the lower step wins", {{15, 17}, {17, 15}}, 1, 4, Cell{17, 15}},
      {"rings below the range are not tried", {{17, 15}, {15, 12}}, 3, 4, Cell{15, 12}},
      {"the centre itself at radius 0", {{15, 15}, {16, 15}}, 0, 2, Cell{15, 15}},
      {"nothing fits: no site", {{16, 16}}, 1, 4, std::nullopt},
  };
  for (const Case& c : cases) {
    test::BareMatch b(1, sea_with(c.ground));
    const std::optional<Cell> got =
        scen::find_site(b.m.map, SiteSearch{centre, Cell(1, 1), c.r_from, c.r_to, 4, pmath::HALF_PI});
    // ASSERT leaves the whole test on a mismatch, so the dereference of c.site below is reached
    // only when both sides hold a cell.
    ASSERT_EQ(got.has_value(), c.site.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(*got, *c.site) << c.what;
    }
  }
}

TEST(ScenarioSiteSearch, RingPointsRoundHalvesAwayFromZero) {
  // A full turn of 0.26 steps at radius 10 on an integer centre, and the
  // rounding of the half-way points of a 45 degree ring.
  EXPECT_EQ(scen::ring_cell({20, 20}, 10, 0, 0.26), Cell(30, 20));
  const double step = pmath::PI / 4.0;  // cos and sin near 0.7071: 3.54 at radius 5
  // The three odd steps cover different sign pairs: 3.54 must become 4 and -3.54 must become -4,
  // which neither truncation nor floor gives for both.
  EXPECT_EQ(scen::ring_cell({0, 0}, 5, 1, step), Cell(4, 4));
  EXPECT_EQ(scen::ring_cell({0, 0}, 5, 3, step), Cell(-4, 4));
  EXPECT_EQ(scen::ring_cell({0, 0}, 5, 5, step), Cell(-4, -4));
  // sin of this step is exactly 0.5: at radius 5 the y offset is +-2.5,
  // which goes to +-3 (a plain round-to-even would give +-2).
  const double a = 0.52359877559829893;
  EXPECT_EQ(scen::ring_cell({0, 0}, 5, 1, a), Cell(4, 3));
  EXPECT_EQ(scen::ring_cell({0, 0}, 5, 1, -a), Cell(4, -3));
  // The offset is rounded before the centre is added: -2.5 becomes -3 and gives 7, while rounding
  // the sum 7.5 away from zero would give 8.
  EXPECT_EQ(scen::ring_cell({10, 10}, 5, 1, -a), Cell(14, 7));
}

TEST(ScenarioWalkers, TheAccountOfOneSeed) {
  // The fields are filled by position, and the two flags are both true, so swapping them in the
  // struct would go unnoticed here. The 40 px still left do not stop this walker from counting as
  // arrived.
  const scen::Walker home{"warrior", true, true, 40.0, 900.0, "IDLE", {3, 4}, {3, 4}};
  scen::Walker dead = home;
  dead.alive = false;  // it had arrived, then fell: not counted
  scen::Walker short_of = home;
  short_of.arrived = false;
  short_of.kind = "monk";
  short_of.left_px = 311.7;
  short_of.state = "MOVE";
  short_of.at = {10, 12};
  short_of.dest = {20, 30};

  struct Case {
    const char* what;
    std::vector<scen::Walker> walkers;
    int arrived;
    std::vector<std::string> lines;
  };
  // Lines about missing walkers come before the summary line. The remaining distance is cut, not
  // rounded: 311.7 prints as 311.
  const Case cases[] = {
      {"all home", {home, home, home}, 3, {"seed 11: 3/3 arrived in 95 game s"}},
      {"one died", {home, dead, home}, 2, {"   seed 11 walker died", "seed 11: 2/3 arrived in 95 game s"}},
      {"one short",
       {short_of, home, home},
       2,
       {"   seed 11 monk did not arrive: 311 px left of 900, state MOVE, at cell (10, 12) -> (20, 30)",
        "seed 11: 2/3 arrived in 95 game s"}},
  };
  for (const Case& c : cases) {
    const scen::WalkerTally t = scen::tally_walkers(11, c.walkers, 95);
    EXPECT_EQ(t.arrived, c.arrived) << c.what;
    // The fallen walker stays in the total, which is why the summary reads 2/3 and not 2/2.
    EXPECT_EQ(t.walkers, 3) << c.what;
    EXPECT_EQ(t.lines, c.lines) << c.what;
  }
}

// The order of the entries matters: the expected texts below print wood before food.
Value stock(int64_t wood, int64_t food) { return Value::dict_of({{"wood", Value(wood)}, {"food", Value(food)}}); }

Value census_of(int64_t units, Value res0, int64_t time) {
  return Value::dict_of({{"units", Value(units)}, {"res0", std::move(res0)}, {"time", Value(time)}});
}

TEST(ScenarioCensus, EveryKeyIsComparedAndEachDifferenceFails) {
  struct Case {
    const char* what;
    Value after;
    int fails;
    std::vector<std::string> lines;
  };
  const Value before = census_of(42, stock(200, 60), 150);
  // Each key yields one line, passed or failed, and a failure counts once per key, however the
  // values inside differ. A key absent afterwards is printed as null.
  const Case cases[] = {
      {"equal", census_of(42, stock(200, 60), 150), 0,
       {"PASS units: 42 -> 42", "PASS res0: {\"wood\": 200, \"food\": 60} -> {\"wood\": 200, \"food\": 60}",
        "PASS time: 150 -> 150"}},
      {"one count", census_of(41, stock(200, 60), 150), 1,
       {"FAIL units: 42 -> 41", "PASS res0: {\"wood\": 200, \"food\": 60} -> {\"wood\": 200, \"food\": 60}",
        "PASS time: 150 -> 150"}},
      {"one resource", census_of(42, stock(200, 61), 150), 1,
       {"PASS units: 42 -> 42", "FAIL res0: {\"wood\": 200, \"food\": 60} -> {\"wood\": 200, \"food\": 61}",
        "PASS time: 150 -> 150"}},
      {"a key missing after", Value::dict_of({{"units", Value(42)}, {"time", Value(150)}}), 1,
       {"PASS units: 42 -> 42", "FAIL res0: {\"wood\": 200, \"food\": 60} -> null", "PASS time: 150 -> 150"}},
  };
  for (const Case& c : cases) {
    const scen::CensusCompare cmp = scen::compare_census(before, c.after);
    EXPECT_EQ(cmp.fails, c.fails) << c.what;
    EXPECT_EQ(cmp.lines, c.lines) << c.what;
  }
}

TEST(ScenarioCensus, CountsTheLivingAndTheTrainingPaidAhead) {
  test::BareMatch b(2);
  // The amounts are wood, gold, food and water, as the res0 check at the end shows.
  b.set_res(0, 100, 50, 80, 10);
  b.set_res(1, 7, 0, 0, 0);
  Unit* walker = b.unit(0, "pawn", {5, 5});
  ASSERT_NE(walker, nullptr);
  walker->train_paid = ResourceBundle{{"food", 30}, {"wood", 10}};
  Unit* gone = b.unit(0, "warrior", {6, 5});
  ASSERT_NE(gone, nullptr);
  // The sum is large on purpose of contrast: if the removed unit still counted, food would read
  // 1110 instead of 110.
  gone->train_paid = ResourceBundle{{"food", 1000}};
  b.m.remove_entity(gone->id);  // a removed unit counts nowhere
  b.unit(1, "archer", {9, 9});
  ASSERT_NE(b.building(0, "farm", {10, 10}), nullptr);
  ASSERT_NE(b.building(1, "house", {20, 10}), nullptr);
  ASSERT_NE(b.node("tree", {2, 20}), nullptr);
  ASSERT_NE(b.node("gold", {4, 20}), nullptr);
  // The fraction shows that time is cut to whole seconds, since rounding would give 151.
  b.m.time = 150.9;

  const Value c = scen::census(b.m);
  std::vector<std::string> keys;
  // The exact list pins the order of the keys as well as their names, so a key added to the census
  // must be added here too.
  for (size_t i = 0; i < c.dict().size(); ++i) keys.push_back(c.dict().key_at(i));
  EXPECT_EQ(keys, (std::vector<std::string>{"units", "buildings", "resources", "farms", "res0", "res1", "time"}));
  // Units and buildings are summed over both owners: pawn and archer, farm and house. The farm is
  // counted again under its own key, and resources counts the two nodes, not the stock.
  EXPECT_EQ(c.get_int("units"), 2);
  EXPECT_EQ(c.get_int("buildings"), 2);
  EXPECT_EQ(c.get_int("resources"), 2);
  EXPECT_EQ(c.get_int("farms"), 1);
  EXPECT_EQ(c.get_int("time"), 150);
  // Training paid ahead is added to the owner's stock: wood 100 + 10 and food 80 + 30 both give
  // 110, while gold and water stay as set.
  EXPECT_EQ(c.get("res0"), Value::dict_of({{"wood", Value(110)}, {"gold", Value(50)}, {"food", Value(110)},
                                           {"water", Value(10)}}));
  // The pawn's prepaid wood goes to its own owner only; credited here as well, it would make 17.
  EXPECT_EQ(c.get("res1").get_int("wood"), 7);
}

}  // namespace
}  // namespace ewt
