// Peasant work: loads, hauling, water, horses, nodes that run out or cannot
// be reached, and a whole economy run from the start of a skirmish with
// exact accounting.
#include <gtest/gtest.h>

#include "idle_ai.h"

#include <map>

#include "match_test_util.h"
#include "sim/command.h"
#include "unit_test_field.h"
#include "work_field.h"

namespace ewt {
namespace {

using test::EventLog;
using test::UnitField;

// What units of clan p (every clan for -1) carry of a resource.
int64_t carried(const Match& m, int p, const std::string& res) {
  // Sums the loads of living units. Dead ones are skipped because a load dies with its carrier, so
  // a sum of deposits and carried loads balances only while no loaded peasant is killed.
  int64_t n = 0;
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (!u->dead && (p < 0 || u->owner_id == p) && u->res_kind == res) n += u->cargo;
  }
  return n;
}

// ---------------------------------------------------------------- loads

TEST(PeasantLoads, ACycleTopsUpOrTakesTheLoadHomeFirst) {
  struct Case {
    const char* what;
    const char* kind;
    int64_t cargo;
    int64_t tree_after_first_cycle;  // wood left once the first load is deposited
    int64_t gold_deposited;
  };
  // The tree starts with 120 and a full load is 10. Empty hands cut 10 and leave 110; a load of 4
  // needs 6 more and leaves 114; a full load cuts nothing before the first deposit, so 120 remain.
  // Gold can't be mixed with wood, so the 5 gold go home first and the tree is untouched as well.
  const Case cases[] = {
      {"empty", "", 0, 110, 0},
      {"part of a wood load is topped up", "wood", 4, 114, 0},
      {"a full wood load goes home first", "wood", 10, 120, 0},
      {"a gold load goes home before cutting", "gold", 5, 120, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitField f;
    f.building(0, "storehouse", Cell(10, 10));
    ResourceNode* tree = f.node("tree", Cell(10, 6));
    Unit* p = f.unit(0, "pawn", UnitField::at(11, 7));
    // As a restore does: the order, then the saved load.
    p->order_gather(*tree);
    p->res_kind = c.kind;
    p->cargo = c.cargo;
    // The empty case has no kind of its own, so it becomes a wood carrier with a load of 0.
    if (p->res_kind.empty()) p->res_kind = "wood";
    // Stock is measured as a difference from here, because the player's stock need not start at
    // zero.
    const int64_t wood0 = f.m.players[0].res.get("wood");
    const int64_t gold0 = f.m.players[0].res.get("gold");
    EventLog log(f.m);
    test::run_world_until(f.m, 60.0, [&] { return log.count("deposit") >= 1; });
    ASSERT_EQ(log.count("deposit"), 1);
    EXPECT_EQ(tree->amount, c.tree_after_first_cycle);
    EXPECT_EQ(f.m.players[0].res.get("gold") - gold0, c.gold_deposited);
    // For the load of 4 the balance below reads 10 + 0 = 4 + (120 - 114). For the gold load it
    // reads 0 = 0 + 0, since no wood has been cut yet.
    const int64_t wood_in = f.m.players[0].res.get("wood") - wood0;
    // Nothing was lost: all that was carried or cut arrives.
    EXPECT_EQ(wood_in + carried(f.m, 0, "wood"), (std::string(c.kind) == "wood" ? c.cargo : 0) + (120 - tree->amount));
    // Then it goes on cutting.
    test::run_world_until(f.m, 60.0, [&] { return log.count("deposit") >= 2; });
    // Whatever was carried at the start, the second trip is a plain full load of wood.
    EXPECT_EQ(log.last("deposit")->data.get_string("res", ""), "wood");
    EXPECT_EQ(log.last("deposit")->data.get_int("amount", 0), 10);
  }
}

TEST(PeasantLoads, ANodeThatRunsOutMidTripSendsTheWorkerOn) {
  UnitField f;
  f.building(0, "storehouse", Cell(2, 2));
  ResourceNode* first = f.node("tree", Cell(20, 10));
  ResourceNode* second = f.node("tree", Cell(23, 10));
  // Exactly one load is left, so the nearer worker empties the tree while the other is still on
  // his way to it.
  first->amount = 10;
  Unit* a = f.unit(0, "pawn", UnitField::at(20, 11));
  Unit* b = f.unit(0, "pawn", UnitField::at(14, 10));
  a->order_gather(*first);
  b->order_gather(*first);
  // The id is copied while the node exists. Once get_entity returns null for it, the pointer first
  // must not be read.
  const EntityId first_id = first->id;
  test::run_world_until(f.m, 30.0, [&] { return f.m.get_entity(first_id) == nullptr; });
  ASSERT_EQ(f.m.get_entity(first_id), nullptr);
  // Gives the second worker one more tick to notice that his target is gone and choose the tree
  // three cells away.
  test::step_world(f.m);
  EXPECT_EQ(b->res_target, second->id);
  EXPECT_EQ(b->state, S::GATHER_GO);
  test::run_world_until(f.m, 40.0, [&] { return second->amount < 120; });
  EXPECT_LT(second->amount, 120);
}

TEST(PeasantLoads, AnUnreachableNodeIsMarkedAndSkipped) {
  // A tree on an island, and another one on the shore farther away.
  std::vector<std::string> rows(20, std::string(30, '.'));
  // Digs a lake of five by five cells with one dry cell in the middle, (14, 5). The island tree
  // stands there, in plain sight of the worker but with no path to it.
  for (int y = 3; y <= 7; ++y) {
    for (int x = 12; x <= 16; ++x) rows[y][x] = '~';
  }
  rows[5][14] = '.';
  UnitField f(rows);
  f.building(0, "storehouse", Cell(2, 14));
  ResourceNode* island = f.node("tree", Cell(14, 5));
  ResourceNode* shore = f.node("tree", Cell(16, 10));
  Unit* p = f.unit(0, "pawn", UnitField::at(10, 5));
  p->order_gather(*island);
  // The mark isn't there from the start. It appears after the worker has been given the order, so
  // the test has to let the world run for it.
  test::run_world_until(f.m, 30.0, [&] { return island->unreachable; });
  EXPECT_TRUE(island->unreachable);
  test::run_world_until(f.m, 40.0, [&] { return shore->amount < 120; });
  EXPECT_LT(shore->amount, 120);
  EXPECT_EQ(island->amount, 120);
  for (int clan : {0, 1}) {
    (void)clan;
    // The search starts on the island tree itself, at distance zero, and still returns the shore
    // tree. So the mark, not the distance, rules the island out.
    EXPECT_EQ(f.m.nearest_resource("wood", island->pos, 5000.0), shore);
  }
}

// ---------------------------------------------------------------- building

TEST(PeasantBuilding, ABarracksSiteTakesThreeSupplyTrips) {
  UnitField f;
  f.building(0, "storehouse", Cell(4, 10));
  Building* site = f.m.spawn_building(0, "barracks", Cell(12, 10), false);
  ASSERT_DOUBLE_EQ(site->mat_total, 140.0);
  Unit* p = f.unit(0, "pawn", UnitField::at(10, 14));
  p->order_build(*site);
  // A trip is counted when the state goes straight from HAUL to BUILD_WORK. The stop condition
  // below does the counting as a side effect, so last must be updated after the comparison and
  // before the return.
  int trips = 0;
  S last = p->state;
  EventLog log(f.m);
  test::run_world_until(f.m, 200.0, [&] {
    if (last == S::HAUL && p->state == S::BUILD_WORK) ++trips;
    last = p->state;
    return site->complete;
  });
  EXPECT_TRUE(site->complete);
  EXPECT_EQ(trips, 3);
  EXPECT_DOUBLE_EQ(site->mat_in, 140.0);
  EXPECT_EQ(log.count("built"), 1);
  // Done: it moves on to the next site nearby.
  Building* next = f.m.spawn_building(0, "house", Cell(16, 14), false);
  // The new site already has its materials, so the worker can be drawn to it without another
  // supply trip.
  next->mat_in = next->mat_total;
  test::step_world(f.m);
  test::step_world(f.m);
  EXPECT_EQ(p->build_target, next->id);
}

// ---------------------------------------------------------------- water and fields

TEST(PeasantWater, ACarrierWhoseFieldIsTrampledDeliversToStock) {
  UnitField f;
  f.building(0, "storehouse", Cell(4, 4));
  Building* well = f.building(0, "well", Cell(8, 4));
  Building* field = f.m.spawn_building(0, "farm", Cell(20, 12), true);
  // Starts at the well's door, which keeps the walk out of the short time limit.
  Unit* p = f.unit(0, "pawn", well->door());
  p->order_water(*well);
  test::run_world_until(f.m, 10.0, [&] { return p->state == S::DELIVER; });
  ASSERT_EQ(p->state, S::DELIVER);
  EXPECT_EQ(p->target_id, field->id);
  EXPECT_EQ(p->cargo, 10);
  Unit* raider = f.unit(1, "warrior", UnitField::at(25, 20));
  // Huge damage doesn't remove a field, it turns it neutral. That is why the pointer is still good
  // afterwards and why the owner is asserted before going on.
  field->take_damage(1e9, raider);
  ASSERT_EQ(field->owner_id, Defs::NEUTRAL);
  const int64_t water0 = f.m.players[0].res.get("water");
  EventLog log(f.m);
  test::run_world_until(f.m, 30.0, [&] { return log.count("deposit") >= 1; });
  // The full load of 10 ends up in the stock and the field's level stays at 0: water already on
  // its way isn't poured on a field that has changed owner.
  EXPECT_EQ(f.m.players[0].res.get("water") - water0, 10);
  EXPECT_DOUBLE_EQ(field->water_level, 0.0);
  EXPECT_EQ(field->owner_id, Defs::NEUTRAL);
}

TEST(PeasantWater, ACarrierWatersItsOwnThirstyField) {
  UnitField f;
  f.building(0, "storehouse", Cell(4, 4));
  Building* well = f.building(0, "well", Cell(8, 4));
  Building* field = f.m.spawn_building(0, "farm", Cell(14, 8), true);
  Unit* p = f.unit(0, "pawn", well->door());
  p->order_water(*well);
  // Stops at the first tick with water in the field, so the level is read right after a single
  // pouring, before it can dry much or be filled again.
  test::run_world_until(f.m, 30.0, [&] { return field->water_level > 0.0; });
  // 34 poured in; the field has dried for the rest of that tick.
  EXPECT_LE(field->water_level, 34.0);
  EXPECT_GT(field->water_level, 34.0 - 0.1);
  EXPECT_EQ(p->cargo, 0);
  // The job outlives the delivery, so he remains a water carrier with empty hands.
  EXPECT_EQ(p->job, "water");
}

TEST(PeasantFarming, AFarmerClaimsAWildFieldAndBringsTenAtATime) {
  UnitField f;
  f.building(0, "storehouse", Cell(4, 4));
  Building* field = f.m.spawn_building(Defs::NEUTRAL, "farm", Cell(10, 4), true);
  Unit* p = f.unit(0, "pawn", UnitField::at(9, 9));
  p->order_farm(*field);
  test::run_world_until(f.m, 10.0, [&] { return field->owner_id == 0; });
  ASSERT_EQ(field->owner_id, 0);
  // Set after the claim, so that the test decides how much is ripe: 80 food in loads of 10 makes
  // the eight deposits awaited below.
  field->ripe_food = 80;
  field->water_level = 100.0;
  EventLog log(f.m);
  test::run_world_until(f.m, 200.0, [&] { return log.count("deposit") >= 8; });
  ASSERT_EQ(log.count("deposit"), 8);
  for (const auto& item : log.items) {
    if (item.name == "deposit") {
      EXPECT_EQ(item.data.get_int("amount", 0), 10);
    }
  }
  EXPECT_EQ(field->ripe_food, 0);
  EXPECT_EQ(p->job, "farm");
}

// ---------------------------------------------------------------- horses

TEST(PeasantHorses, ACatcherFillsAStableToFive) {
  UnitField f(test::meadow(50, 30));
  Building* stable = f.building(0, "stable", Cell(6, 6));
  // Seven horses for five places, so that two must be left over and the catcher stops because the
  // stable is full, not because the horses ran out.
  for (int i = 0; i < 7; ++i) f.node("horse", Cell(20 + 3 * i, 20));
  Unit* p = f.unit(0, "pawn", stable->door());
  p->order_horses(*stable);
  test::run_world_until(f.m, 600.0, [&] { return stable->horses >= 5; });
  EXPECT_EQ(stable->horses, 5);
  // Runs on after the fifth horse to show that a sixth isn't brought. The catcher goes idle but
  // keeps his job.
  test::run_world(f.m, 20.0);
  EXPECT_EQ(stable->horses, 5);
  EXPECT_EQ(p->state, S::IDLE);
  EXPECT_EQ(p->job, "horses");
  EXPECT_EQ(stable->badge, "5 horses");
  int wild = 0;
  // Horses live in the same map as sheep, hence the check on kind. A negative led_by means that
  // nobody leads the horse; the comparison adds 1 or 0.
  for (auto item : f.m.sheep_by_id) wild += item.value->kind == "horse" && item.value->led_by < 0;
  EXPECT_EQ(wild, 2);
  // One regrowth entry for each of the five horses taken, none for the two still in the wild.
  ASSERT_EQ(f.m._regrow.size(), 5u);
  for (const RegrowEntry& e : f.m._regrow) EXPECT_EQ(e.type, "horse");
}

// ---------------------------------------------------------------- training line

TEST(PeasantTraining, TraineesWaitInLineAndEnterOneAtATime) {
  UnitField f;
  Building* barracks = f.building(0, "barracks", Cell(10, 6));
  // Training that lasts 100 seconds keeps the building occupied well beyond the 15 seconds
  // simulated below, so the trainees have to queue.
  barracks->enter_unit("warrior", 100.0);  // busy
  std::vector<Unit*> trainees;
  for (int i = 0; i < 3; ++i) {
    Unit* u = f.unit(0, "pawn", UnitField::at(8 + 2 * i, 14));
    u->order_train(*barracks);
    trainees.push_back(u);
  }
  test::run_world(f.m, 15.0);
  const std::vector<Unit*> line = f.m.training_line(*barracks);
  ASSERT_EQ(line.size(), 3u);
  for (size_t k = 0; k < line.size(); ++k) {
    // Places are counted from the door downwards, 34 apart: 46, 80 and 114 below it for k = 0, 1
    // and 2. The tolerance allows for units that have stopped a little off their place.
    EXPECT_NEAR(line[k]->pos.y, barracks->door().y + 46.0 + 34.0 * static_cast<double>(k), 6.5);
  }
  EXPECT_EQ(barracks->queue.size(), 1u);
  // Emptying the queue frees the barracks at once. A single step must then let in exactly one
  // trainee, not all three, which leaves two in line.
  barracks->queue.clear();
  test::step_world(f.m);
  EXPECT_EQ(barracks->queue.size(), 1u);  // one entered
  EXPECT_EQ(f.m.training_line(*barracks).size(), 2u);
}

TEST(PeasantTraining, TheLineNeverLeadsOntoWater) {
  // A barracks on a shore: below its door and to the right of it is water,
  // so the places of the second and third in line are in the lake.
  std::vector<std::string> rows(30, std::string(40, '.'));
  // Rows from 10 down become water, and the next line floods row 9 from column 12 to the right
  // edge. Dry ground under the barracks ends at row 9, where the trainees start.
  for (int y = 10; y < 30; ++y) rows[static_cast<size_t>(y)].assign(40, '~');
  rows[9].replace(12, 28, std::string(28, '~'));
  UnitField f(rows);
  Building* barracks = f.building(0, "barracks", Cell(10, 6));
  ASSERT_NE(barracks, nullptr);
  barracks->enter_unit("warrior", 100.0);  // busy
  std::vector<Unit*> trainees;
  for (int i = 0; i < 3; ++i) {
    Unit* u = f.unit(0, "pawn", UnitField::at(4 + i, 9));
    u->order_train(*barracks);
    trainees.push_back(u);
  }
  for (int t = 0; t < 15 * 60; ++t) {
    test::step_world(f.m);
    // Checked after each tick, not once at the end, since a unit that stepped into the lake and
    // came back would otherwise go unnoticed.
    for (const Unit* u : trainees) ASSERT_TRUE(f.m.map.walkable(WorldMap::cell_of(u->pos))) << u->id << " at tick " << t;
  }
  EXPECT_EQ(f.m.training_line(*barracks).size(), 3u);
  // With no dry place for them, the later trainees must still count as waiting and not drop the
  // order.
  for (const Unit* u : trainees) EXPECT_EQ(u->state, S::TRAIN_GO);
}

// ---------------------------------------------------------------- a whole economy

struct Spot {
  // False by default, so the empty result of free_site means that nothing was found, and the cell
  // is meaningful only when this is true.
  bool found = false;
  Cell cell;
};

Spot free_site(const Match& m, Cell around, Cell size) {
  for (int r = 4; r < 20; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        // Keeps the cells on the edge of the square and skips the inside, which smaller radii have
        // dealt with. For r = 4 that leaves 32 of the 81 cells, so nearer rings are tried first.
        if (std::abs(dx) != r && std::abs(dy) != r) continue;
        const Cell c = around + Cell(dx, dy);
        // Asks for one extra cell on each side: a 2 by 2 house needs a free area of 4 by 4. The
        // strip keeps new buildings from closing off the way round them.
        if (m.map.can_place(c - Cell(1, 1), size + Cell(2, 2))) return {true, c};
      }
    }
  }
  return {};
}

// A command of clan 0 for some of its units, with its keys.
void order(Match& m, const std::string& type, const std::vector<EntityId>& ids,
           std::initializer_list<std::pair<const char*, Value>> keys) {
  // Orders go through the command path, not straight to the units, so their effect shows after the
  // next step of the match.
  Value c = Command::with_ids(type, 0, ids);
  for (const auto& [k, v] : keys) c.set(k, v);
  m.issue_command(c);
}

Building* newest(const Match& m, int p, const std::string& kind) {
  Building* out = nullptr;
  for (auto item : m.buildings_by_id) {
    // Each match replaces the one before, so the last in the map's order wins. That is the newest
    // building as long as the map is walked in order of creation.
    if (!item.value->dead && item.value->owner_id == p && item.value->kind == kind) out = item.value;
  }
  return out;
}

// From the start of a skirmish, the local clan plays by commands only on the
// match's own tick; the other clan has the do-nothing computer player. No
// goblin camps: a load carried by a peasant who is killed is lost with him,
// and that is not what this run counts.
TEST(Economy, SkirmishStartWithScriptedOrdersAddsUpExactly) {
  Match m;
  // LOCAL is shared by the whole program, so it is set here instead of relying on what ran before.
  Defs::LOCAL = 0;
  SetupChoices choices;
  choices.bandits = "off";
  m.setup("skirmish", 20240611, "easy", Value(), 1, choices, test::idle_ai_hooks());
  EventLog log(m);
  auto pawns = testing_util::units_of(m, 0, "pawn");
  auto castles = testing_util::buildings_of(m, 0, "castle");
  ASSERT_EQ(pawns.size(), 5u);
  ASSERT_EQ(castles.size(), 1u);
  Building* castle = castles[0];

  // What every node held when it appeared (at the start, or grown back
  // during the run), by resource.
  std::map<EntityId, std::pair<std::string, int64_t>> start_nodes;
  auto note_nodes = [&] {
    for (auto item : m.entities) {
      const Entity* e = item.value.get();
      // A node is recorded at first sight and not again. Overwriting the entry later would replace
      // the starting amount with a smaller one and hide what had been cut.
      if (e != nullptr && e->is_resource() && start_nodes.count(e->id) == 0) {
        const auto* r = static_cast<const ResourceNode*>(e);
        start_nodes[r->id] = {r->res, r->amount};
      }
    }
  };
  note_nodes();
  auto taken = [&](const std::string& res) {
    int64_t n = 0;
    for (const auto& [id, rec] : start_nodes) {
      if (rec.first != res) continue;
      const Entity* e = m.get_entity(id);
      // A node that no longer exists counts as fully taken. One first seen with 120 adds 30 while
      // 90 are left and 120 once it is gone.
      n += rec.second - (e != nullptr ? static_cast<const ResourceNode*>(e)->amount : 0);
    }
    return n;
  };
  // Deposits of clan p (every clan for -1).
  auto deposited = [&](const std::string& res, int p) {
    int64_t n = 0;
    for (const auto& i : log.items) {
      if (i.name != "deposit" || i.data.get_string("res", "") != res) continue;
      if (p < 0 || i.data.get_int("player", -1) == p) n += i.data.get_int("amount", 0);
    }
    return n;
  };
  auto count = [&](const char* name, const char* kind) {
    int n = 0;
    for (const auto& i : log.items) n += i.name == name && i.data.get_string("kind", "") == kind;
    return n;
  };

  // Five peasants: wood, wood, gold, food and water from the shore.
  const char* jobs[] = {"wood", "wood", "gold", "food"};
  for (int i = 0; i < 4; ++i) {
    ResourceNode* r = m.nearest_resource(jobs[i], pawns[i]->pos, 5000.0);
    ASSERT_NE(r, nullptr) << jobs[i];
    order(m, "gather", {pawns[i]->id}, {{"target", Value(r->id)}});
  }
  order(m, "water_shore", {pawns[4]->id}, {{"pos", Value(castle->pos)}});
  // A house and a barracks, both by the second woodcutter.
  const Spot hs = free_site(m, castle->cell, Cell(2, 2));
  ASSERT_TRUE(hs.found);
  order(m, "build", {pawns[1]->id}, {{"kind", Value("house")}, {"cell", Value(hs.cell)}});
  // The step turns the order into a building on the map. Without it the house could not be found
  // below, and the search for the barracks spot would not see the ground it occupies.
  test::step_world(m);
  Building* house = newest(m, 0, "house");
  ASSERT_NE(house, nullptr);
  const Spot bs = free_site(m, castle->cell, Cell(3, 2));
  ASSERT_TRUE(bs.found);
  order(m, "build", {pawns[1]->id}, {{"kind", Value("barracks")}, {"cell", Value(bs.cell)}});
  test::step_world(m);
  Building* barracks = newest(m, 0, "barracks");
  ASSERT_NE(barracks, nullptr);
  EXPECT_EQ(log.count("build_started"), 2);
  // The barracks order came last, so this sends him back to the house. It has to be finished first
  // because the new peasants come from it.
  order(m, "assist", {pawns[1]->id}, {{"target", Value(house->id)}});
  // New peasants from the house go on to become warriors.
  order(m, "rally", {}, {{"target", Value(house->id)}, {"pos", Value(barracks->door())}, {"res", Value(barracks->id)}});
  // Written out by hand, so the final balance doesn't take these prices from the building table.
  // The barracks' share, 120 wood and 20 gold, matches the mat_total of 140 asserted earlier.
  const int64_t spent_wood = 60 + 120, spent_gold = 20;

  bool redirected = false, pawn_ordered = false;
  EntityId redirect_to = -1;
  int64_t redirect_load = 0;
  const int steps = static_cast<int>(420.0 / test::STEP);
  for (int i = 0; i < steps; ++i) {
    test::step_world(m);
    note_nodes();  // regrowth comes after the units in the tick: nothing was taken yet
    // Runs one iteration after the order was given, when the step above has carried it out. The id
    // is then reset so that the check happens once.
    if (redirect_to >= 0) {
      // The redirect was applied this tick: the load is kept, the new tree is the target.
      EXPECT_EQ(pawns[0]->res_target, redirect_to);
      EXPECT_EQ(pawns[0]->cargo, redirect_load);
      redirect_to = -1;
    }
    // Waits for a moment when he is walking home with a load, since only then can the new order
    // lose or alter what he carries.
    if (!redirected && m.time > 60.0 && pawns[0]->state == S::RETURN && pawns[0]->cargo > 0) {
      // Sent to another tree while carrying.
      ResourceNode* other = nullptr;
      for (auto item : m.entities) {
        Entity* e = item.value.get();
        // Takes the first suitable tree, not the nearest. It must differ from the current target,
        // or the check on res_target would prove nothing.
        if (e != nullptr && !e->dead && e->is_resource() && e->id != pawns[0]->res_target &&
            static_cast<ResourceNode*>(e)->res == "wood" && e->pos.distance_to(pawns[0]->pos) < 900.0) {
          other = static_cast<ResourceNode*>(e);
          break;
        }
      }
      ASSERT_NE(other, nullptr);
      order(m, "gather", {pawns[0]->id}, {{"target", Value(other->id)}});
      redirect_to = other->id;
      redirect_load = pawns[0]->cargo;
      redirected = true;
    }
    if (!pawn_ordered && house->complete) {
      order(m, "pawn", {}, {{"target", Value(house->id)}});
      pawn_ordered = true;
    }
    if (i % 600 == 0) {
      for (const char* r : {"wood", "gold", "food"}) {
        // What left the nodes is either delivered or still being carried. The sums cover every
        // clan because the nodes are shared. Checking at intervals, and stopping at the first
        // mismatch, shows roughly when a unit of stock went astray.
        ASSERT_EQ(taken(r), deposited(r, -1) + carried(m, -1, r)) << r << " at " << m.time;
      }
    }
  }

  EXPECT_TRUE(redirected);
  EXPECT_TRUE(house->complete);
  EXPECT_TRUE(barracks->complete);
  EXPECT_EQ(log.count("built"), 2);
  const int pawns_made = count("trained", "pawn");
  const int warriors = count("trained", "warrior");
  EXPECT_GE(pawns_made, 1);
  EXPECT_GE(warriors, 1);
  for (const char* r : {"wood", "gold", "food", "water"}) {
    SCOPED_TRACE(r);
    EXPECT_GT(deposited(r, 0), 0);
    // Water is left out of this balance because it comes from the shore, not from a node with an
    // amount that shrinks.
    if (std::string(r) != "water") {
      EXPECT_EQ(taken(r), deposited(r, -1) + carried(m, -1, r));
    }
  }
  EXPECT_EQ(m.players[0].gathered,
            deposited("wood", 0) + deposited("gold", 0) + deposited("food", 0) + deposited("water", 0));

  // The stock: the start, plus what came in, minus what was paid.
  int64_t pawn_paid = pawns_made;
  // A peasant is paid for when ordered, so orders still waiting in clan 0's buildings are added to
  // those already trained.
  for (auto item : m.buildings_by_id) pawn_paid += item.value->owner_id == 0 ? item.value->pawn_orders : 0;
  // Warriors are paid for before they exist. The sum therefore takes in those finished, those in
  // the barracks queue and, on the next line, walkers who have paid but not yet entered.
  int64_t warrior_paid = warriors + static_cast<int64_t>(barracks->queue.size());
  for (auto item : m.units_by_id) warrior_paid += item.value->owner_id == 0 && !item.value->train_paid.empty();
  const ResourceBundle& pawn = Defs::PAWN_COST;
  const ResourceBundle& warrior = Defs::train_row("barracks", "pawn")->cost;
  const auto& res = m.players[0].res;
  for (const char* r : {"wood", "gold", "food", "water"}) {
    SCOPED_TRACE(r);
    int64_t spent = pawn_paid * pawn.get(r) + warrior_paid * warrior.get(r);
    if (std::string(r) == "wood") spent += spent_wood;
    if (std::string(r) == "gold") spent += spent_gold;
    // Exact equality, so a single unit paid twice, refunded wrongly or lost on the way makes this
    // fail.
    EXPECT_EQ(res.get(r), Defs::START_RES.get(r) + deposited(r, 0) - spent);
  }
}

}  // namespace
}  // namespace ewt
