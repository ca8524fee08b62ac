// The context order table, rally points and the battle orders.
#include <gtest/gtest.h>

#include <functional>

#include "controls_fixture.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/fog.h"

namespace ewt::test {
namespace {

// Rows of water along the top of the map, ground below.
std::vector<std::string> lake_rows() {
  std::vector<std::string> rows(40, std::string(60, '.'));
  // Rows 0 to 5 are water, so row 6, from y 384 down, is the shore.
  for (int y = 0; y < 6; ++y) rows[static_cast<size_t>(y)] = std::string(60, '~');
  return rows;
}

// One per table row, so no unit, order or toast leaks into the next case. The pointers stay null
// until a row's set_up fills in the ones it needs.
struct Scene {
  ControlsFixture f{lake_rows()};
  Unit* pawn = nullptr;
  Unit* warrior = nullptr;
  Building* target = nullptr;
  ResourceNode* node = nullptr;
};

struct Row {
  const char* name;
  // Builds what stands under the point, selects, and gives the point.
  std::function<Vec2(Scene&)> set_up;
  // Expected orders: type and whose ids ("p" peasant, "w" warrior, "pw" both).
  std::vector<std::pair<std::string, std::string>> orders;
  std::string kept;  // who stays selected afterwards: "p", "w", "pw" or ""
  const char* toast = nullptr;
};

std::vector<EntityId> who(const Scene& s, const std::string& code) {
  std::vector<EntityId> out;
  // Any letter but 'p' means the warrior. The pointer is followed unchecked, so a code may name
  // only units that the row has made. The order of the letters is the expected order of ids.
  for (char ch : code) out.push_back(ch == 'p' ? s.pawn->id : s.warrior->id);
  return out;
}

// A little above the building's position, so that the point falls on its body.
Vec2 on(const Building* b) { return b->pos + Vec2(0.0, -10.0); }

TEST(ControlsOrders, TheFirstMatchingRowOfTheContextTableActs) {
  auto pw = [](Scene& s) {
    s.pawn = s.f.bm.unit(0, "pawn", {30, 30});
    s.warrior = s.f.bm.unit(0, "warrior", {31, 30});
    s.f.c->set_selection({s.pawn, s.warrior});
  };
  auto p_only = [](Scene& s) {
    s.pawn = s.f.bm.unit(0, "pawn", {30, 30});
    s.f.c->set_selection({s.pawn});
  };
  auto w_only = [](Scene& s) {
    s.warrior = s.f.bm.unit(0, "warrior", {31, 30});
    s.f.c->set_selection({s.warrior});
  };
  // The share sets how damaged the tower is. The rows use 0.2 and 0.19 to pin the limit for
  // soldiers: at exactly 20 % they still go in, just below it they only move there.
  auto tower_at = [](Scene& s, double share) {
    s.target = s.f.bm.building(0, "tower", {20, 20});
    s.target->hp = s.target->max_hp * share;
    return on(s.target);
  };
  // In these rows peasants given work (assist, train, gather, water_shore, farm) leave the
  // selection, while those told to move or attack stay in it, and soldiers stay throughout. When a
  // mixed group splits, the sequence counts too: at the tree the gather order comes before the
  // soldiers' move, on open ground the soldiers' attack-move comes first.
  const Row rows[] = {
      {"damaged tower, peasants", [&](Scene& s) { pw(s); return tower_at(s, 0.5); },
       {{"assist", "p"}}, "w", "Repairing the Tower"},
      {"tower at 20 %, soldiers", [&](Scene& s) { w_only(s); return tower_at(s, 0.2); }, {{"garrison", "w"}}, "w",
       "Into the Tower: each one inside adds arrows"},
      {"tower at 19 %, soldiers", [&](Scene& s) { w_only(s); return tower_at(s, 0.19); }, {{"move", "w"}}, "w"},
      {"barracks, a peasant", [&](Scene& s) { p_only(s); s.target = s.f.bm.building(0, "barracks", {20, 20}); return on(s.target); },
       {{"train", "p"}}, ""},
      {"barracks, warriors", [&](Scene& s) { w_only(s); s.target = s.f.bm.building(0, "barracks", {20, 20}); return on(s.target); },
       {{"move", "w"}}, "w"},
      {"tree, mixed", [&](Scene& s) { pw(s); s.node = s.f.bm.node("tree", {20, 20}); return s.node->pos + Vec2(0, -20); },
       {{"gather", "p"}, {"move", "w"}}, "w"},
      {"wild horse, soldiers", [&](Scene& s) { w_only(s); s.node = s.f.bm.node("horse", {20, 20}); return s.node->pos; },
       {{"catch", "w"}}, "w"},
      {"shore, a peasant", [&](Scene& s) { p_only(s); return Vec2(20 * 64.0 + 32.0, 6 * 64.0 + 20.0); },
       {{"water_shore", "p"}}, "", "Fetching water from the lake"},
      {"shore, soldiers", [&](Scene& s) { w_only(s); return Vec2(20 * 64.0 + 32.0, 6 * 64.0 + 20.0); },
       {{"amove", "w"}}, "w"},
      {"open ground, mixed", [&](Scene& s) { pw(s); return Vec2(1500.0, 1500.0); }, {{"amove", "w"}, {"move", "p"}}, "pw"},
      {"an enemy, mixed", [&](Scene& s) { pw(s); return s.f.bm.unit(1, "warrior", {25, 25})->pos; }, {{"attack", "pw"}}, "pw"},
      {"a wild field, a peasant", [&](Scene& s) { p_only(s); s.target = s.f.bm.building(Defs::NEUTRAL, "farm", {20, 20}); return on(s.target); },
       {{"farm", "p"}}, "", "Claiming the Field"},
  };
  for (const Row& row : rows) {
    Scene s;
    const Vec2 at = row.set_up(s);
    // Takes a world point directly, so the table tests the choice of order apart from mouse
    // handling.
    s.f.c->command_at(at);
    // Has to stop the test on a mismatch, since order(i) below throws when the queue is shorter
    // than the row expects.
    ASSERT_EQ(s.f.m().command_queue.size(), row.orders.size()) << row.name;
    for (size_t i = 0; i < row.orders.size(); ++i) {
      EXPECT_EQ(s.f.order(i).get_string("type"), row.orders[i].first) << row.name;
      EXPECT_EQ(ControlsFixture::ids(s.f.order(i)), who(s, row.orders[i].second)) << row.name;
    }
    EXPECT_EQ(s.f.sel(), who(s, row.kept)) << row.name;
    // A row without a toast makes no claim about toasts at all.
    if (row.toast != nullptr) {
      EXPECT_TRUE(s.f.toasted(row.toast)) << row.name;
    }
  }
}

TEST(ControlsOrders, BuildingRowsCarryTheirTargetsAndPoints) {
  Scene s;
  s.warrior = s.f.bm.unit(0, "warrior", {31, 30});
  Building* b = s.f.bm.building(0, "barracks", {20, 20});
  s.f.c->set_selection({s.warrior});
  s.f.c->command_at(on(b));
  // The soldiers gather 50 px below the door, not at the point that was clicked.
  EXPECT_EQ(s.f.order(0).get_vec2("pos"), b->door() + Vec2(0.0, 50.0));
  ResourceNode* tree = s.f.bm.node("tree", {24, 24});
  s.pawn = s.f.bm.unit(0, "pawn", {30, 30});
  s.f.c->set_selection({s.pawn});
  s.f.c->command_at(tree->pos);
  // The queue was not cleared, so the tree's order is number 1, after the barracks move at 0.
  EXPECT_EQ(s.f.order(1).get_int("target"), tree->id);
  // Nothing at all without own units selected.
  s.f.c->set_selection({b});
  s.f.c->command_at({1500.0, 1500.0});
  EXPECT_EQ(s.f.m().command_queue.size(), 2u);
}

TEST(ControlsOrders, RallyPointsLinkToResourcesAndOnlyOwnBuildingsTakeThem) {
  ControlsFixture f;
  Building* house = f.bm.building(0, "house", {20, 20});
  ResourceNode* tree = f.bm.node("tree", {26, 20});
  f.c->set_selection({house});
  // With a building selected, the same right click that would send units sets a rally point.
  f.right_click(tree->pos);
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"rally"}));
  EXPECT_EQ(f.order(0).get_int("target"), house->id);
  EXPECT_EQ(f.order(0).get_int("res"), tree->id);
  // The point lies 20 px below the tree's position, while "res" carries the link to the tree
  // itself.
  EXPECT_EQ(f.order(0).get_vec2("pos"), tree->pos + Vec2(0.0, 20.0));
  EXPECT_TRUE(f.toasted("Rally point: Tree"));
  f.c->rally_mode = true;
  // In rally mode a left click places the point instead of selecting, and uses the mode up.
  f.click({1700.0, 1500.0});
  EXPECT_FALSE(f.c->rally_mode);
  EXPECT_EQ(f.order(1).get_vec2("pos"), Vec2(1700.0, 1500.0));
  EXPECT_TRUE(f.toasted("Rally point set: new units go here"));

  // Another clan's building: no order, and no toast claiming it was set.
  Building* theirs = f.bm.building(1, "house", {30, 20});
  f.clear_orders();
  // The toasts from the player's own house are still recorded and would spoil the check for none.
  f.bm.rec.toasts.clear();
  f.c->set_selection({theirs});
  f.c->set_rally({1700.0, 1500.0});
  EXPECT_TRUE(f.m().command_queue.empty());
  EXPECT_TRUE(f.bm.rec.toasts.empty());
}

TEST(ControlsOrders, AttackNearestSkipsFoggedEnemiesWeighsBuildingsAndHasAReach) {
  ControlsFixture f;
  Fog fog;
  f.bm.building(0, "castle", {4, 30});  // keeps the local clan on the map
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  fog.setup(f.m(), Value());
  // A second attach hands over the fog, which the fixture had left null; camera and clock have to
  // be passed again with it.
  f.c->attach(&f.cam, &fog, nullptr, [&f] { return f.now_ms; });
  f.c->set_selection({w});
  // Nothing near: a toast, no order.
  f.c->attack_nearest();
  EXPECT_TRUE(f.toasted("No enemy in sight: drag the Attack button to aim, or tap the map"));
  // Far outside sight: hidden, skipped, even though the reach would allow it.
  Unit* hidden = f.bm.unit(1, "warrior", {20 + 18, 14});
  fog.update();
  ASSERT_TRUE(fog.is_hidden(*hidden));
  f.c->attack_nearest();
  EXPECT_TRUE(f.m().command_queue.empty());
  // A unit 192 px away beats a house 244 px away (+300).
  Unit* near = f.bm.unit(1, "warrior", {23, 14});
  Building* house = f.bm.building(1, "house", {21, 16});
  // Sight is worked out in update(), so it has to run after the new units are placed and before
  // they are asked about or attacked.
  fog.update();
  ASSERT_FALSE(fog.is_hidden(*near));
  ASSERT_FALSE(fog.is_hidden(*house));
  // The house scores 244 + 300 = 544 against the unit's 192.
  f.c->attack_nearest();
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"attack"}));
  EXPECT_EQ(f.order(0).get_int("target"), near->id);
  // The chosen target is also lit up for the player.
  EXPECT_GT(near->target_flash, 0.0);
}

TEST(ControlsOrders, AttackNearestAddsThreeHundredForBuildingsAndReachesUnder1500) {
  struct Case {
    double unit_d, house_d;
    const char* want;  // "unit", "house" or "none"
  };
  // The added 300 counts for the choice and for the reach. 192 beats 244 + 300 = 544; 200 + 300 =
  // 500 beats 700; and 1300 + 300 = 1600 is out of reach, as is the unit at 1600, although the
  // house itself stands nearer than 1500.
  const Case cases[] = {{192.0, 244.0, "unit"}, {700.0, 200.0, "house"}, {1600.0, 1300.0, "none"}};
  for (const Case& k : cases) {
    ControlsFixture f;
    // All three stand on one line, the warrior between the house and the enemy. The widest case
    // needs 1300 + 1600 = 2900 px to the left of the house, which column 50 leaves, as it starts
    // at x 3200.
    Building* house = f.bm.building(1, "house", {50, 14});
    Unit* w = f.bm.unit(0, "warrior", {10, 10});
    // Positions are set by hand because the cases need exact pixel distances; the cells given at
    // creation do not matter.
    w->pos = house->pos - Vec2(k.house_d, 0.0);
    Unit* enemy = f.bm.unit(1, "warrior", {10, 10});
    enemy->pos = w->pos - Vec2(k.unit_d, 0.0);
    f.c->set_selection({w});
    f.c->attack_nearest();
    const std::string want = k.want;
    if (want == "none") {
      EXPECT_TRUE(f.m().command_queue.empty()) << k.unit_d;
      continue;
    }
    ASSERT_EQ(f.order_types(), (std::vector<std::string>{"attack"})) << k.unit_d;
    EXPECT_EQ(f.order(0).get_int("target"), want == "unit" ? enemy->id : house->id) << k.unit_d;
  }
}

TEST(ControlsOrders, AimReachesByTheDragAndEndsOnWalkableGround) {
  ControlsFixture f{lake_rows()};
  Unit* w = f.bm.unit(0, "warrior", {20, 8});
  f.c->set_selection({w});
  f.c->update_aim({0.0, 0.0});
  EXPECT_TRUE(f.c->aiming);
  EXPECT_EQ(f.c->aim_to, w->pos) << "a zero-length aim points at the army";
  // The aim reaches six times the drag, so 20 px give 120, which is raised to the least reach of
  // 250.
  f.c->update_aim({0.0, -20.0});  // 120 px: held at 250
  EXPECT_NEAR(f.c->aim_to.y, w->pos.y - 250.0, 1e-9);
  // 6000 px are cut to 1800. That lies above the top edge of the map, so the aim point itself is
  // not held to the map.
  f.c->update_aim({0.0, -1000.0});
  EXPECT_NEAR(f.c->aim_to.y, w->pos.y - 1800.0, 1e-9);
  f.c->update_aim({0.0, -50.0});  // 300 px up: into the lake
  f.c->end_aim();
  EXPECT_FALSE(f.c->aiming);
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"amove"}));
  // The aim ended over water, so end_aim must have moved the goal; the test asks only that the
  // cell can be walked on, not which one it is.
  const Cell spot = WorldMap::cell_of(f.order(0).get_vec2("pos"));
  EXPECT_TRUE(f.m().map.walkable(spot)) << spot.x << "," << spot.y;
}

TEST(ControlsOrders, HoldRetreatAndTheIdlePeasantCycle) {
  ControlsFixture f;
  Building* castle = f.bm.building(0, "castle", {10, 10});
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  std::vector<std::string> said;
  Connection on_order = f.c->ordered.connect([&](const std::string& what) { said.push_back(what); });
  // Must leave neither an order nor a signal, or the exact lists checked below would come out
  // longer.
  f.c->hold();  // nothing selected: nothing
  f.c->set_selection({w});
  f.c->hold();
  f.c->retreat();
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"stop", "move"}));
  EXPECT_EQ(f.order(1).get_vec2("pos"), castle->door() + Vec2(0.0, 90.0));
  EXPECT_EQ(said, (std::vector<std::string>{"hold", "retreat"}));

  Unit* p3 = f.bm.unit(0, "pawn", {22, 14});
  Unit* p1 = f.bm.unit(0, "pawn", {24, 14});
  Unit* busy = f.bm.unit(0, "pawn", {26, 14});
  // Having a job keeps this pawn out of the idle cycle.
  busy->job = "farm";
  f.c->set_selection({});
  std::vector<EntityId> picked;
  for (int i = 0; i < 3; ++i) {
    f.c->select_idle_pawn();
    // at(0) throws if a call selected nobody.
    picked.push_back(f.sel().at(0));
  }
  // The idle pawns come in the order they were made, and the third call wraps round to the first.
  EXPECT_EQ(picked, (std::vector<EntityId>{p3->id, p1->id, p3->id}));
}

}  // namespace
}  // namespace ewt::test
