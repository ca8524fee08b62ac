#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "bare_match.h"
#include "match_test_util.h"

namespace ewt {
namespace {

using test::BareMatch;
using test::cmd;
using test::ids_of;

// Everything a command may change, as text, so "nothing changed" is one
// comparison.
std::string snapshot(const Match& m) {
  std::ostringstream o;
  o << m.state_hash() << '|' << m.entities.size() << '|';
  for (const PlayerState& ps : m.players) {
    for (const char* k : ResourceBundle::RESOURCES) o << ps.res.get(k) << ',';
    o << ps.honour << ',' << ps.surrendered.value_or(false) << ',' << ps.horn_t << ',' << ps.upgrades.size() << ';';
    for (const auto& [name, left] : ps.cooldowns) o << name << left << ',';
  }
  for (Entity* a : m.actors()) {
    o << '\n' << a->id << ' ';
    if (a->is_unit()) {
      const auto* u = static_cast<const Unit*>(a);
      o << state_name(u->state) << ' ' << u->target_id << ' ' << u->path.size() << ' ' << u->job << ' '
        << u->res_target << ' ' << u->build_target << ' ' << u->catch_id << ' ' << u->garrison_id << ' '
        << u->train_paid.entries().size() << ' ' << u->amove << ' ' << u->parked << ' ' << u->guard_pos.x << ','
        << u->guard_pos.y;
    } else {
      const auto* b = static_cast<const Building*>(a);
      o << b->queue.size() << ' ' << b->pawn_orders << ' ' << b->flipped << ' ' << b->cell.x << ',' << b->cell.y
        << ' ' << b->rally.x << ',' << b->rally.y << ' ' << b->rally_res << ' ' << b->auto_pawns << ' '
        << b->garrison.size() << ' ' << b->horses;
    }
  }
  return o.str();
}

// ---------------------------------------------------------------- the table

struct World {
  explicit World(std::vector<std::string> rows) : w(2, std::move(rows)) {}
  BareMatch w;
  std::vector<Unit*> units;
  Building* b = nullptr;
  Entity* other = nullptr;
};

struct Case {
  const char* type;
  const char* what;
  // Lays out the world and answers the command for clan p.
  std::function<Value(World&, int p)> make;
  // Accepted: the effect, checked for the local clan. Refused: nullptr.
  std::function<void(World&)> check;
  const char* refusal;  // exact toast of a refused case
};

const Cell HOME{20, 12};
const Cell AWAY{32, 12};

std::vector<Case> cases() {
  std::vector<Case> out;
  auto peasants = [](World& x, int p, int n) {
    for (int i = 0; i < n; ++i) x.units.push_back(x.w.unit(p, "pawn", HOME + Cell(i, 4)));
  };
  auto warriors = [](World& x, int p, int n) {
    for (int i = 0; i < n; ++i) x.units.push_back(x.w.unit(p, "warrior", HOME + Cell(i, 4)));
  };

  out.push_back({"move", "two units take distinct cells", [=](World& x, int p) {
                   warriors(x, p, 3);
                   return cmd("move", p, {{"ids", ids_of(x.units)}, {"pos", Value(Vec2(1500, 1200))}});
                 },
                 [](World& x) {
                   std::set<std::pair<double, double>> goals;
                   for (Unit* u : x.units) {
                     EXPECT_EQ(u->state, S::MOVE);
                     ASSERT_TRUE(u->group);
                     EXPECT_EQ(u->group->ids.size(), 3u);
                     goals.insert({u->guard_pos.x, u->guard_pos.y});
                   }
                   EXPECT_EQ(goals.size(), 3u);
                   EXPECT_FALSE(x.w.m.defer_paths);
                 },
                 nullptr});
  out.push_back({"move", "one unit heads for the exact point", [=](World& x, int p) {
                   warriors(x, p, 1);
                   return cmd("move", p, {{"ids", ids_of(x.units)}, {"pos", Value(Vec2(1501.5, 1203.25))}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->guard_pos, Vec2(1501.5, 1203.25));
                   EXPECT_FALSE(x.units[0]->group);
                   EXPECT_FALSE(x.units[0]->path_wait);
                 },
                 nullptr});
  out.push_back({"amove", "attack-move flag and destination", [=](World& x, int p) {
                   warriors(x, p, 2);
                   return cmd("amove", p, {{"ids", ids_of(x.units)}, {"pos", Value(Vec2(1500, 1200))}});
                 },
                 [](World& x) {
                   for (Unit* u : x.units) {
                     EXPECT_TRUE(u->amove);
                     EXPECT_EQ(u->amove_dest, u->guard_pos);
                   }
                 },
                 nullptr});
  out.push_back({"stop", "units park", [=](World& x, int p) {
                   warriors(x, p, 1);
                   x.units[0]->order_move(Vec2(2000, 900));
                   return cmd("stop", p, {{"ids", ids_of(x.units)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::IDLE);
                   EXPECT_TRUE(x.units[0]->parked);
                 },
                 nullptr});
  out.push_back({"attack", "an enemy is attacked and its place held", [=](World& x, int p) {
                   warriors(x, p, 1);
                   x.other = x.w.unit(1 - p, "warrior", HOME + Cell(3, 0));
                   return cmd("attack", p, {{"ids", ids_of(x.units)}, {"target", Value(x.other->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::ATTACK);
                   EXPECT_EQ(x.units[0]->target_id, x.other->id);
                   EXPECT_TRUE(x.units[0]->amove);
                   EXPECT_EQ(x.units[0]->guard_pos, x.other->pos);
                 },
                 nullptr});
  out.push_back({"gather", "a peasant goes to a tree", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.other = x.w.node("tree", HOME + Cell(-4, 0));
                   return cmd("gather", p, {{"ids", ids_of(x.units)}, {"target", Value(x.other->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::GATHER_GO);
                   EXPECT_EQ(x.units[0]->res_target, x.other->id);
                 },
                 nullptr});
  out.push_back({"garrison", "units walk in while room is left", [=](World& x, int p) {
                   warriors(x, p, 4);
                   x.b = x.w.building(p, "tower", HOME);
                   return cmd("garrison", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   for (int i = 0; i < 3; ++i) EXPECT_EQ(x.units[i]->garrison_id, x.b->id);
                   EXPECT_EQ(x.units[3]->garrison_id, -1);
                 },
                 nullptr});
  out.push_back({"garrison", "a full tower", [=](World& x, int p) {
                   warriors(x, p, 1);
                   x.b = x.w.building(p, "tower", HOME);
                   x.b->garrison.assign(3, GarrisonEntry{"archer", 50.0, false});
                   return cmd("garrison", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 nullptr, "The Tower is full"});
  out.push_back({"release", "occupants come out", [=](World& x, int p) {
                   x.b = x.w.building(p, "tower", HOME);
                   x.b->garrison.assign(2, GarrisonEntry{"archer", 50.0, false});
                   return cmd("release", p, {{"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_TRUE(x.b->garrison.empty());
                   EXPECT_EQ(testing_util::units_of(x.w.m, 0, "archer").size(), 2u);
                 },
                 nullptr});
  out.push_back({"recruit", "the nearest free peasant is sent and pays", [=](World& x, int p) {
                   peasants(x, p, 2);
                   x.b = x.w.building(p, "barracks", HOME + Cell(-6, -4));
                   x.w.set_res(p, 500, 500, 500, 500);
                   return cmd("recruit", p, {{"target", Value(x.b->id)}, {"walker", Value("pawn")}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::TRAIN_GO);
                   EXPECT_EQ(x.units[1]->state, S::IDLE);
                   EXPECT_FALSE(x.units[0]->train_paid.empty());
                   EXPECT_LT(x.w.m.players[0].res.get("food"), 500);
                 },
                 nullptr});
  out.push_back({"recruit", "nobody to send", [=](World& x, int p) {
                   x.b = x.w.building(p, "barracks", HOME);
                   return cmd("recruit", p, {{"target", Value(x.b->id)}, {"walker", Value("pawn")}});
                 },
                 nullptr, "No free Peasant to send"});
  out.push_back({"recruit", "nobody of any kind", [=](World& x, int p) {
                   x.b = x.w.building(p, "barracks", HOME);
                   return cmd("recruit", p, {{"target", Value(x.b->id)}, {"walker", Value("any")}});
                 },
                 nullptr, "No free soldier to send"});
  out.push_back({"recruit", "no money", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.b = x.w.building(p, "barracks", HOME + Cell(-6, -4));
                   x.w.set_res(p, 0, 0, 0, 0);
                   return cmd("recruit", p, {{"target", Value(x.b->id)}, {"walker", Value("pawn")}});
                 },
                 nullptr, "Not enough resources to train"});
  out.push_back({"train", "every unit it can take is sent and pays", [=](World& x, int p) {
                   peasants(x, p, 2);
                   warriors(x, p, 1);
                   x.b = x.w.building(p, "barracks", HOME + Cell(-6, -4));
                   x.w.set_res(p, 500, 500, 500, 500);
                   return cmd("train", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::TRAIN_GO);
                   EXPECT_EQ(x.units[1]->state, S::TRAIN_GO);
                   EXPECT_EQ(x.units[2]->state, S::IDLE);  // a warrior is not trained at the barracks
                 },
                 nullptr});
  out.push_back({"train", "no money", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.b = x.w.building(p, "barracks", HOME + Cell(-6, -4));
                   x.w.set_res(p, 0, 0, 0, 0);
                   return cmd("train", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 nullptr, "Not enough resources to train"});
  out.push_back({"assist", "peasants help, soldiers do not", [=](World& x, int p) {
                   peasants(x, p, 1);
                   warriors(x, p, 1);
                   x.b = x.w.building(p, "house", HOME + Cell(-6, -4), false);
                   return cmd("assist", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::BUILD_GO);
                   EXPECT_EQ(x.units[0]->build_target, x.b->id);
                   EXPECT_EQ(x.units[1]->state, S::IDLE);
                 },
                 nullptr});
  out.push_back({"build", "a site far from any drop-off starts with its materials", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.w.set_res(p, 60, 0, 0, 0);
                   return cmd("build", p, {{"ids", ids_of(x.units)}, {"kind", Value("house")}, {"cell", Value(AWAY)}});
                 },
                 [](World& x) {
                   auto sites = testing_util::buildings_of(x.w.m, 0, "house");
                   ASSERT_EQ(sites.size(), 1u);
                   EXPECT_FALSE(sites[0]->complete);
                   EXPECT_EQ(sites[0]->mat_in, sites[0]->mat_total);
                   EXPECT_EQ(x.w.m.players[0].res.get("wood"), 0);
                   EXPECT_EQ(x.units[0]->build_target, sites[0]->id);
                 },
                 nullptr});
  out.push_back({"build", "no builders", [=](World& x, int p) {
                   x.w.set_res(p, 60, 0, 0, 0);
                   return cmd("build", p, {{"ids", Value(Array{})}, {"kind", Value("house")}, {"cell", Value(AWAY)}});
                 },
                 nullptr, "Can't build there"});
  out.push_back({"build", "on another building", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.w.building(p, "house", AWAY);
                   x.w.set_res(p, 60, 0, 0, 0);
                   return cmd("build", p, {{"ids", ids_of(x.units)}, {"kind", Value("house")}, {"cell", Value(AWAY)}});
                 },
                 nullptr, "Can't build there"});
  out.push_back({"build", "no money", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.w.set_res(p, 59, 0, 0, 0);
                   return cmd("build", p, {{"ids", ids_of(x.units)}, {"kind", Value("house")}, {"cell", Value(AWAY)}});
                 },
                 nullptr, "Not enough resources"});
  out.push_back({"wall", "sites in order", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.w.set_res(p, 24, 0, 0, 0);
                   Value cells{Array{}};
                   for (int i = 0; i < 3; ++i) cells.push(Value(AWAY + Cell(i, 0)));
                   return cmd("wall", p, {{"ids", ids_of(x.units)}, {"cells", cells}});
                 },
                 [](World& x) {
                   auto walls = testing_util::buildings_of(x.w.m, 0, "wall");
                   ASSERT_EQ(walls.size(), 3u);
                   EXPECT_EQ(walls[0]->mat_in, 0.0);
                   EXPECT_EQ(x.units[0]->build_target, walls[0]->id);
                 },
                 nullptr});
  out.push_back({"wall", "no wood", [=](World& x, int p) {
                   x.w.set_res(p, 7, 0, 0, 0);
                   Value cells{Array{}};
                   cells.push(Value(AWAY));
                   return cmd("wall", p, {{"cells", cells}});
                 },
                 nullptr, "Not enough wood for the whole wall"});
  out.push_back({"turn", "mirrored", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   return cmd("turn", p, {{"target", Value(x.b->id)}});
                 },
                 [](World& x) { EXPECT_TRUE(x.b->flipped); }, nullptr});
  out.push_back({"relocate", "moved and mirrored", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   return cmd("relocate", p, {{"target", Value(x.b->id)}, {"cell", Value(AWAY)}, {"flip", Value(true)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.b->cell, AWAY);
                   EXPECT_TRUE(x.b->flipped);
                   EXPECT_EQ(x.w.m.map.building_at(AWAY), x.b->id);
                   EXPECT_EQ(x.w.m.map.building_at(HOME), WorldMap::NO_ID);
                 },
                 nullptr});
  out.push_back({"relocate", "enemies near", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   x.w.unit(1 - p, "warrior", HOME + Cell(4, 2));
                   x.w.m._build_grid();
                   return cmd("relocate", p, {{"target", Value(x.b->id)}, {"cell", Value(AWAY)}});
                 },
                 nullptr, "Can't move a building while enemies are near"});
  out.push_back({"relocate", "no room there", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   x.w.building(p, "house", AWAY);
                   return cmd("relocate", p, {{"target", Value(x.b->id)}, {"cell", Value(AWAY + Cell(1, 0))}});
                 },
                 nullptr, "Can't move it there"});
  out.push_back({"pawn", "a peasant is ordered and paid", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   x.w.m.recount_pop();
                   return cmd("pawn", p, {{"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.b->pawn_orders, 1);
                   EXPECT_EQ(x.b->queue.size(), 1u);
                   EXPECT_EQ(x.w.m.players[0].res.get("food"), Defs::START_RES.get("food") - 40);
                 },
                 nullptr});
  out.push_back({"pawn", "room used up by a peasant already ordered", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);  // room 5
                   for (int i = 0; i < 4; ++i) x.w.unit(p, "warrior", HOME + Cell(i, 5));
                   x.w.m.players[static_cast<size_t>(p)].res.add("food", 100);
                   x.b->order_pawn();  // in "pop" through the queue and in pawn_orders
                   x.w.m.recount_pop();
                   return cmd("pawn", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "Build more Houses"});
  out.push_back({"pawn", "at the match's population limit", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   x.w.m.players[static_cast<size_t>(p)].pop_bonus = 1000;
                   x.w.m.pop_limit = 3;
                   for (int i = 0; i < 3; ++i) x.w.unit(p, "warrior", HOME + Cell(i, 5));
                   x.w.m.recount_pop();
                   return cmd("pawn", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "Population limit reached (3)"});
  out.push_back({"pawn", "no money", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME);
                   x.w.set_res(p, 100, 100, 39, 100);
                   x.w.m.recount_pop();
                   return cmd("pawn", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "A peasant needs 40 food, 15 wood and 10 water"});
  out.push_back({"auto", "switched", [=](World& x, int p) {
                   x.b = x.w.building(p, "house", HOME, false);
                   x.b->auto_pawns = false;
                   return cmd("auto", p, {{"target", Value(x.b->id)}});
                 },
                 [](World& x) { EXPECT_TRUE(x.b->auto_pawns); }, nullptr});
  out.push_back({"horses", "the nearest free peasant goes catching", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.b = x.w.building(p, "stable", HOME + Cell(-6, -4));
                   x.other = x.w.node("horse", AWAY);
                   return cmd("horses", p, {{"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::CATCH);
                   EXPECT_EQ(x.units[0]->job, "horses");
                   EXPECT_EQ(x.units[0]->catch_id, x.other->id);
                 },
                 nullptr});
  out.push_back({"horses", "no peasant", [=](World& x, int p) {
                   x.b = x.w.building(p, "stable", HOME);
                   x.w.node("horse", AWAY);
                   return cmd("horses", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "No free peasant to catch horses"});
  out.push_back({"horses", "no horse", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.b = x.w.building(p, "stable", HOME + Cell(-6, -4));
                   return cmd("horses", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "No wild horses nearby"});
  out.push_back({"hero", "the king is queued and paid", [=](World& x, int p) {
                   x.b = x.w.building(p, "castle", HOME);
                   x.w.set_res(p, 0, 150, 200, 60);
                   x.w.m.recount_pop();
                   return cmd("hero", p, {{"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   ASSERT_EQ(x.b->queue.size(), 1u);
                   EXPECT_EQ(x.b->queue[0].result, "king");
                   EXPECT_EQ(x.b->queue[0].total, 40.0);
                   EXPECT_EQ(x.w.m.players[0].res.get("gold"), 0);
                 },
                 nullptr});
  out.push_back({"hero", "a king already queued", [=](World& x, int p) {
                   x.b = x.w.building(p, "castle", HOME);
                   x.w.set_res(p, 0, 500, 500, 500);
                   x.b->queue.push_back(QueueEntry{"king", "", 10.0, 40.0});
                   x.w.m.recount_pop();
                   return cmd("hero", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "Your King already leads your army"});
  out.push_back({"hero", "no money", [=](World& x, int p) {
                   x.b = x.w.building(p, "castle", HOME);
                   x.w.set_res(p, 0, 149, 200, 60);
                   x.w.m.recount_pop();
                   return cmd("hero", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "Not enough resources for the King"});
  out.push_back({"hero", "no room", [=](World& x, int p) {
                   x.b = x.w.building(p, "castle", HOME);
                   x.w.set_res(p, 0, 500, 500, 500);
                   x.w.m.recount_pop();
                   const int64_t room = x.w.m.players[static_cast<size_t>(p)].pop_cap;
                   for (int64_t i = 0; i < room; ++i) x.w.unit(p, "warrior", HOME + Cell(static_cast<int>(i % 10), 6));
                   x.w.m.recount_pop();
                   return cmd("hero", p, {{"target", Value(x.b->id)}});
                 },
                 nullptr, "Build more: no room for the King"});
  out.push_back({"catch", "the nearest unit of the list catches", [=](World& x, int p) {
                   x.units.push_back(x.w.unit(p, "pawn", AWAY + Cell(-8, 0)));
                   x.units.push_back(x.w.unit(p, "pawn", AWAY + Cell(-2, 0)));
                   x.other = x.w.node("horse", AWAY);
                   return cmd("catch", p, {{"ids", ids_of(x.units)}, {"target", Value(x.other->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::IDLE);
                   EXPECT_EQ(x.units[1]->state, S::CATCH);
                 },
                 nullptr});
  out.push_back({"farm", "a wild field is farmed", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.b = x.w.building(Defs::NEUTRAL, "farm", AWAY);
                   return cmd("farm", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::FARM);
                   EXPECT_EQ(x.units[0]->job_id, x.b->id);
                 },
                 nullptr});
  out.push_back({"water_shore", "water from the nearest shore", [=](World& x, int p) {
                   peasants(x, p, 1);
                   return cmd("water_shore", p, {{"ids", ids_of(x.units)}, {"pos", Value(Vec2(2000, 2500))}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::WELL);
                   EXPECT_TRUE(x.units[0]->fetch_pos.is_finite());
                   EXPECT_GE(x.units[0]->fetch_pos.y, 36 * 64.0);  // beside the lake at the bottom
                 },
                 nullptr});
  out.push_back({"water", "water from a well", [=](World& x, int p) {
                   peasants(x, p, 1);
                   x.b = x.w.building(p, "well", AWAY);
                   return cmd("water", p, {{"ids", ids_of(x.units)}, {"target", Value(x.b->id)}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.units[0]->state, S::WELL);
                   EXPECT_EQ(x.units[0]->job, "water");
                 },
                 nullptr});
  out.push_back({"surrender", "the clan gives up", [=](World&, int p) { return cmd("surrender", p); },
                 [](World& x) { EXPECT_TRUE(x.w.m.players[0].surrendered.value_or(false)); }, nullptr});
  out.push_back({"research", "queued and paid", [=](World& x, int p) {
                   x.b = x.w.building(p, "armory", HOME);
                   x.w.set_res(p, 500, 500, 500, 500);
                   return cmd("research", p, {{"target", Value(x.b->id)}, {"key", Value("blades")}});
                 },
                 [](World& x) {
                   ASSERT_EQ(x.b->queue.size(), 1u);
                   EXPECT_EQ(x.b->queue[0].research, "blades");
                   EXPECT_EQ(x.w.m.players[0].res.get("gold"), 400);
                 },
                 nullptr});
  out.push_back({"research", "no money", [=](World& x, int p) {
                   x.b = x.w.building(p, "armory", HOME);
                   x.w.set_res(p, 0, 0, 0, 0);
                   return cmd("research", p, {{"target", Value(x.b->id)}, {"key", Value("blades")}});
                 },
                 nullptr, "Not enough resources"});
  out.push_back({"rally", "point and entity", [=](World& x, int p) {
                   x.b = x.w.building(p, "barracks", HOME);
                   return cmd("rally", p, {{"target", Value(x.b->id)}, {"pos", Value(Vec2(700, 800))}, {"res", Value(int64_t{55})}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.b->rally, Vec2(700, 800));
                   EXPECT_EQ(x.b->rally_res, 55);
                 },
                 nullptr});
  out.push_back({"power", "the horn sounds", [=](World& x, int p) {
                   x.w.m.players[static_cast<size_t>(p)].honour = 100;
                   return cmd("power", p, {{"name", Value("horn")}});
                 },
                 [](World& x) {
                   EXPECT_EQ(x.w.m.players[0].honour, 40);
                   EXPECT_EQ(x.w.m.players[0].horn_t, 12.0);
                   EXPECT_EQ(x.w.m.players[0].cooldowns["horn"], 30.0);
                 },
                 nullptr});
  out.push_back({"power", "too little honour", [=](World&, int p) { return cmd("power", p, {{"name", Value("horn")}}); },
                 nullptr, "Not enough Honour"});
  out.push_back({"power", "cooling down", [=](World& x, int p) {
                   x.w.m.players[static_cast<size_t>(p)].honour = 100;
                   x.w.m.players[static_cast<size_t>(p)].cooldowns["horn"] = 5.0;
                   return cmd("power", p, {{"name", Value("horn")}});
                 },
                 nullptr, "Not ready yet"});
  return out;
}

// The lake along the bottom rows gives "water_shore" a shore.
std::vector<std::string> table_map() {
  std::vector<std::string> rows(40, std::string(60, '.'));
  for (int y = 37; y < 40; ++y) rows[static_cast<size_t>(y)] = std::string(60, '~');
  return rows;
}

TEST(Commands, EveryTypeAppliesOrRefusesExactly) {
  std::set<std::string> covered;
  for (const Case& c : cases()) {
    covered.insert(c.type);
    SCOPED_TRACE(std::string(c.type) + ": " + c.what);
    for (int p : {0, 1}) {
      World x(table_map());
      Value command = c.make(x, p);
      const std::string before = snapshot(x.w.m);
      x.w.m._apply(command);
      if (c.check) {
        EXPECT_TRUE(x.w.rec.toasts.empty()) << x.w.rec.toasts.front();
        EXPECT_NE(snapshot(x.w.m), before);
        if (p == 0) c.check(x);
      } else {
        EXPECT_EQ(snapshot(x.w.m), before);
        if (p == 0) {
          EXPECT_EQ(x.w.rec.toasts, std::vector<std::string>{c.refusal});
          EXPECT_EQ(x.w.rec.sounds, std::vector<std::string>{"error"});
        } else {
          EXPECT_TRUE(x.w.rec.toasts.empty());  // only the local clan hears of it
        }
      }
    }
  }
  EXPECT_EQ(covered.size(), Command::TYPES().size());
}

// ---------------------------------------------------------------- attack split

struct Split {
  const char* kind;
  int attackers;
  int foes;
  std::vector<int> expected;  // takers per foe, target first, then nearest first
};

TEST(Commands, AttackSpreadsUnitsOverTheTargetAndItsNeighbours) {
  const std::vector<Split> table = {
      {"warrior", 12, 4, {6, 6, 0, 0}},
      {"warrior", 20, 3, {7, 7, 6}},
      {"archer", 6, 3, {3, 3, 0}},
      {"archer", 10, 3, {4, 3, 3}},
  };
  for (const Split& s : table) {
    SCOPED_TRACE(std::string(s.kind) + " x" + std::to_string(s.attackers));
    BareMatch w;
    std::vector<Unit*> army;
    for (int i = 0; i < s.attackers; ++i) army.push_back(w.unit(0, s.kind, Cell(10 + i % 10, 10 + i / 10)));
    std::vector<Unit*> foes;
    for (int i = 0; i < s.foes; ++i) foes.push_back(w.unit(1, "goblin_torch", Cell(30 + i, 12)));
    w.m._apply(cmd("attack", 0, {{"ids", ids_of(army)}, {"target", Value(foes[0]->id)}}));
    std::map<EntityId, int> taken;
    for (Unit* u : army) {
      EXPECT_EQ(u->state, S::ATTACK);
      taken[u->target_id] += 1;
    }
    for (size_t i = 0; i < foes.size(); ++i) EXPECT_EQ(taken[foes[i]->id], s.expected[i]) << "foe " << i;
  }
}

// ---------------------------------------------------------------- special cases

TEST(Commands, WallOnFortyWoodPlacesFiveSitesAndRefusesOnce) {
  BareMatch w;
  w.set_res(0, 40, 0, 0, 0);
  Value cells{Array{}};
  for (int i = 0; i < 10; ++i) cells.push(Value(Cell(10 + i, 10)));
  w.m._apply(cmd("wall", 0, {{"cells", cells}}));
  EXPECT_EQ(testing_util::buildings_of(w.m, 0, "wall").size(), 5u);
  EXPECT_EQ(w.m.players[0].res.get("wood"), 0);
  EXPECT_EQ(w.rec.toasts, std::vector<std::string>{"Not enough wood for the whole wall"});
}

TEST(Commands, ResearchRunsOnceAcrossTwoArmories) {
  BareMatch w;
  Building* a = w.building(0, "armory", Cell(10, 10));
  Building* b = w.building(0, "armory", Cell(20, 10));
  w.set_res(0, 1000, 1000, 0, 0);
  w.m._apply(cmd("research", 0, {{"target", Value(a->id)}, {"key", Value("blades")}}));
  w.m._apply(cmd("research", 0, {{"target", Value(b->id)}, {"key", Value("blades")}}));
  EXPECT_EQ(a->queue.size(), 1u);
  EXPECT_TRUE(b->queue.empty());
  EXPECT_EQ(w.m.players[0].res.get("gold"), 900);
  // Another key still goes to the second armory.
  w.m._apply(cmd("research", 0, {{"target", Value(b->id)}, {"key", Value("bows")}}));
  EXPECT_EQ(b->queue.size(), 1u);
}

TEST(Commands, AutoPawnThatCannotPaySaysNothing) {
  BareMatch w;
  Building* h = w.building(0, "house", Cell(10, 10));
  w.set_res(0, 0, 0, 0, 0);
  w.m.recount_pop();
  const std::string before = snapshot(w.m);
  w.m._apply(cmd("pawn", 0, {{"target", Value(h->id)}, {"auto", Value(true)}}));
  EXPECT_EQ(snapshot(w.m), before);
  EXPECT_TRUE(w.rec.toasts.empty());
}

TEST(Commands, BuildNextToACastleWaitsForHauledMaterials) {
  BareMatch w;
  w.building(0, "castle", Cell(10, 10));
  Unit* u = w.unit(0, "pawn", Cell(12, 16));
  w.set_res(0, 60, 0, 0, 0);
  w.m._apply(cmd("build", 0, {{"ids", ids_of({u})}, {"kind", Value("house")}, {"cell", Value(Cell(16, 10))}}));
  auto houses = testing_util::buildings_of(w.m, 0, "house");
  ASSERT_EQ(houses.size(), 1u);
  EXPECT_EQ(houses[0]->mat_in, 0.0);
  EXPECT_GT(houses[0]->mat_total, 0.0);
}

TEST(Commands, FortyUnitsStartTheirPathsOverSevenTicks) {
  BareMatch w;
  std::vector<Unit*> army;
  for (int i = 0; i < 40; ++i) army.push_back(w.unit(0, "warrior", Cell(5 + i % 10, 5 + i / 10)));
  w.m.issue_command(cmd("move", 0, {{"ids", ids_of(army)}, {"pos", Value(Vec2(3000, 1800))}}));
  auto waiting = [&] {
    int n = 0;
    for (Unit* u : army) n += u->path_wait ? 1 : 0;
    return n;
  };
  EXPECT_EQ(waiting(), 0);  // queued, not applied yet
  const std::vector<int> expected = {34, 28, 22, 16, 10, 4, 0};
  for (int t : expected) {
    w.tick();
    EXPECT_EQ(waiting(), t);
  }
  EXPECT_FALSE(w.m.defer_paths);
  EXPECT_TRUE(w.m.path_queue.empty());
}

TEST(Commands, PathQueueSkipsTheDeadAndTheNoLongerWaiting) {
  BareMatch w;
  std::vector<Unit*> army;
  for (int i = 0; i < 8; ++i) army.push_back(w.unit(0, "warrior", Cell(5 + i, 5)));
  w.m._apply(cmd("move", 0, {{"ids", ids_of(army)}, {"pos", Value(Vec2(3000, 1800))}}));
  ASSERT_EQ(w.m.path_queue.size(), 8u);
  w.m.remove_entity(army[0]->id);
  army[1]->order_move(Vec2(100, 100));  // a newer path, solved at once
  w.m._plan_paths();
  // The two skipped cost nothing: the other six are all solved.
  for (size_t i = 2; i < army.size(); ++i) EXPECT_FALSE(army[i]->path_wait) << i;
  EXPECT_TRUE(w.m.path_queue.empty());
}

TEST(Commands, NetworkGameHandsLocalCommandsToTheExchange) {
  struct Exchange : LockstepBase {
    std::vector<Value> sent;
    void setup(Match&, const std::vector<NetSlot>&, int64_t) override {}
    void local(const Value& c) override { sent.push_back(c); }
  };
  BareMatch w;
  auto ex = std::make_unique<Exchange>();
  Exchange* raw = ex.get();
  w.m.lockstep = std::move(ex);
  w.m.issue_command(cmd("surrender", 0));
  w.m.issue_command(cmd("surrender", 1));
  EXPECT_EQ(raw->sent.size(), 1u);
  EXPECT_EQ(w.m.command_queue.size(), 1u);
}

// ---------------------------------------------------------------- malformed

TEST(Commands, MalformedCommandsAreDroppedWithoutEffect) {
  BareMatch w;
  Unit* mine = w.unit(0, "warrior", Cell(10, 10));
  Unit* friend_ = w.unit(0, "warrior", Cell(11, 10));
  Unit* foe = w.unit(1, "warrior", Cell(14, 10));
  Unit* dead = w.unit(0, "warrior", Cell(12, 12));
  Building* house = w.building(0, "house", Cell(20, 20));
  const EntityId dead_id = dead->id;
  w.m.remove_entity(dead_id);
  w.set_res(0, 500, 500, 500, 500);
  w.m.recount_pop();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Value my_ids = ids_of({mine});

  const std::vector<std::pair<const char*, Value>> table = {
      {"not a dictionary", Value("move")},
      {"unknown type", cmd("teleport", 0, {{"ids", my_ids}, {"pos", Value(Vec2(100, 100))}})},
      {"type of the wrong type", [&] { Value v = cmd("move", 0); v.set("type", Value(3)); return v; }()},
      {"no player", [&] { Value v; v.set("type", Value("surrender")); return v; }()},
      {"player as text", [&] { Value v = cmd("surrender", 0); v.set("player", Value("0")); return v; }()},
      {"player not a clan", cmd("surrender", 5)},
      {"negative player", cmd("surrender", -1)},
      {"move without pos", cmd("move", 0, {{"ids", my_ids}})},
      {"pos as a cell", cmd("move", 0, {{"ids", my_ids}, {"pos", Value(Cell(3, 3))}})},
      {"NaN pos", cmd("move", 0, {{"ids", my_ids}, {"pos", Value(Vec2(nan, 100))}})},
      {"infinite pos", cmd("amove", 0, {{"ids", my_ids}, {"pos", Value(Vec2(100, inf))}})},
      {"pos off the map", cmd("move", 0, {{"ids", my_ids}, {"pos", Value(Vec2(-5, 100))}})},
      {"ids holding text", cmd("stop", 0, {{"ids", Value::array_of({Value("x")})}})},
      {"foreign ids", cmd("stop", 0, {{"ids", ids_of({foe})}})},
      {"dead ids", cmd("stop", 0, {{"ids", Value::array_of({Value(dead_id)})}})},
      {"a building as a unit", cmd("stop", 0, {{"ids", Value::array_of({Value(house->id)})}})},
      {"target as a real", cmd("attack", 0, {{"ids", my_ids}, {"target", Value(static_cast<double>(foe->id))}})},
      {"dead target", cmd("attack", 0, {{"ids", my_ids}, {"target", Value(dead_id)}})},
      {"attack on an own unit", cmd("attack", 0, {{"ids", my_ids}, {"target", Value(friend_->id)}})},
      {"attack on oneself", cmd("attack", 0, {{"ids", my_ids}, {"target", Value(mine->id)}})},
      {"foreign building", cmd("pawn", 1, {{"target", Value(house->id)}})},
      {"cell off the map", cmd("build", 0, {{"ids", my_ids}, {"kind", Value("house")}, {"cell", Value(Cell(-3, 5))}})},
      {"cell as a point", cmd("build", 0, {{"ids", my_ids}, {"kind", Value("house")}, {"cell", Value(Vec2(5, 5))}})},
      {"unknown building kind", cmd("build", 0, {{"ids", my_ids}, {"kind", Value("palace")}, {"cell", Value(Cell(5, 5))}})},
      {"wall cells off the map", cmd("wall", 0, {{"cells", Value::array_of({Value(Cell(5, 5)), Value(Cell(500, 5))})}})},
      {"wall cells of the wrong type", cmd("wall", 0, {{"cells", Value::array_of({Value(Cell(5, 5)), Value(7)})}})},
      {"unknown upgrade", cmd("research", 0, {{"target", Value(house->id)}, {"key", Value("lasers")}})},
      {"unknown power", cmd("power", 0, {{"name", Value("meteor")}})},
      {"power name as a number", cmd("power", 0, {{"name", Value(1)}})},
      {"recruit without walker", cmd("recruit", 0, {{"target", Value(house->id)}})},
  };
  for (const auto& [what, command] : table) {
    SCOPED_TRACE(what);
    const std::string before = snapshot(w.m);
    const int64_t hash = w.m.state_hash();
    w.m._apply(command);
    EXPECT_EQ(w.m.state_hash(), hash);
    EXPECT_EQ(snapshot(w.m), before);
    EXPECT_TRUE(w.rec.toasts.empty());
  }
  EXPECT_EQ(mine->state, S::IDLE);
}

TEST(Commands, PurseAnswersFalseForANonClan) {
  BareMatch w;
  EXPECT_FALSE(w.m.can_afford(Defs::GOBLINS, ResourceBundle{}));
  EXPECT_FALSE(w.m.pay(-1, ResourceBundle{}));
  EXPECT_FALSE(w.m.pay(7, ResourceBundle{{"wood", 1}}));
  w.set_res(0, 10, 0, 0, 0);
  EXPECT_TRUE(w.m.can_afford(0, ResourceBundle{{"wood", 10}}));
  EXPECT_FALSE(w.m.pay(0, ResourceBundle{{"wood", 10}, {"gold", 1}}));
  EXPECT_EQ(w.m.players[0].res.get("wood"), 10);  // all or nothing
  EXPECT_TRUE(w.m.pay(0, ResourceBundle{{"wood", 10}}));
  EXPECT_EQ(w.m.players[0].res.get("wood"), 0);
}

}  // namespace
}  // namespace ewt
