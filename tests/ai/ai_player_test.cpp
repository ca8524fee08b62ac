// The computer player's cadence, memory and economy, read from the commands
// it queues.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/ai_fixture.h"
#include "ai/computer_hooks.h"
#include "core/pmath.h"

namespace ewt::test {
namespace {

// Each row starts a fresh player from its level name and checks the values set-up leaves behind.
// The first think time depends on the player number as well as the level: the medium and unknown
// rows agree in everything else, yet player 3 starts at 2.375 s and player 2 at 2.25 s, so clans
// of one level do not all think in the same frame.
TEST(AiPlayerSetup, LevelsGiveTheirSettings) {
  struct Row {
    const char* level;
    int player;
    double think_t, next_attack, next_raid, aggression, courage, gather;
  };
  const Row rows[] = {
      {"easy", 1, 2.25, 420.0, 99999.0, 0.85, 1.8, 0.8},
      {"medium", 3, 2.375, 260.0, 150.0, 1.0, 1.5, 1.15},
      {"hard", 4, 2.3, 180.0, 95.0, 1.2, 1.2, 1.5},
      {"nonsense", 2, 2.25, 260.0, 150.0, 1.0, 1.5, 1.15},  // an unknown level plays medium
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    // Eight clans, because the rows put the computer in seats up to number 4 and set-up is given a
    // match in which that seat exists.
    BareMatch bm(8);
    AiPlayer ai;
    ai.setup(bm.m, r.player, r.level);
    EXPECT_EQ(ai.player(), r.player);
    EXPECT_DOUBLE_EQ(ai.think_t, r.think_t);
    EXPECT_DOUBLE_EQ(ai.next_attack, r.next_attack);
    EXPECT_DOUBLE_EQ(ai.next_raid, r.next_raid);
    EXPECT_DOUBLE_EQ(ai.aggression, r.aggression);
    EXPECT_DOUBLE_EQ(ai.courage, r.courage);
    EXPECT_DOUBLE_EQ(ai.gather_rate(), r.gather);
    // A rally point that is not finite stands for "none chosen yet". The memory tests below rely
    // on the same convention.
    EXPECT_FALSE(ai.rally.is_finite());
  }
}

// The table holds whole-cell offsets for radius r at an angle of 1.7 r radians, rounded half away
// from zero. For r = 2 the angle is 3.4, giving (-1.93, -0.51) and so (-2, -1); for r = 3 it is
// 5.1, giving (1.13, -2.78) and so (1, -3). The rebuild tests at the end expect these two offsets
// as literal cells, so a change to the formula has to reach them too.
TEST(AiPlayerSetup, SpiralMatchesItsFormula) {
  for (int r = 2; r <= 13; ++r) {
    const Cell want(static_cast<int>(pmath::round_half_away(pmath::cos(1.7 * r) * r)),
                    static_cast<int>(pmath::round_half_away(pmath::sin(1.7 * r) * r)));
    // The table has no entries for the radii below its first one, so the index is the radius less
    // SPIRAL_FIRST_R.
    EXPECT_EQ(AiPlayer::SPIRAL[r - AiPlayer::SPIRAL_FIRST_R], want) << "r " << r;
  }
}

// The hook returns its player through a pointer, so the cast checks the concrete type behind it. A
// stub with the same interface would give null here.
TEST(AiPlayerSetup, StandardHooksMakeTheRealPlayer) {
  auto ai = computer_hooks().ai();
  EXPECT_NE(dynamic_cast<AiPlayer*>(ai.get()), nullptr);
}

// Saves a player with every awkward value at once: an infinite raid time, an unset rally and a
// soldier with a role. Infinity has to survive the record, since a raid time turned into a finite
// number would start raids that were never due. Roles are the exception and are expected to be
// empty after loading.
TEST(AiPlayerMemory, RoundTripsThroughItsRecordIncludingAnUnsetRally) {
  AiField f("hard");
  f.ai.wave = 3;
  f.ai.next_attack = 777.5;
  f.ai.next_raid = std::numeric_limits<double>::infinity();
  f.ai.attacked_t = 12.25;
  f.ai.rally = Vec2(AiPlayer::INF, AiPlayer::INF);
  f.ai.roles.emplace_back(42, "main");
  const Value saved = f.ai.to_value();
  EXPECT_EQ(saved.get_int("player"), 1);

  AiPlayer back;
  // Set-up comes before loading. It binds the player to its match and fills in the defaults that
  // from_value keeps wherever the record has nothing usable.
  back.setup(f.m(), 1, "hard");
  back.from_value(saved);
  EXPECT_EQ(back.wave, 3);
  EXPECT_DOUBLE_EQ(back.next_attack, 777.5);
  EXPECT_TRUE(std::isinf(back.next_raid));
  EXPECT_DOUBLE_EQ(back.attacked_t, 12.25);
  EXPECT_FALSE(back.rally.is_finite());
  EXPECT_TRUE(back.roles.empty());  // every soldier starts at home after a load

  // The same object loads a second time, now with a real rally point, which shows that a finite
  // point replaces an unset one.
  f.ai.rally = Vec2(300.0, 400.0);
  back.from_value(f.ai.to_value());
  EXPECT_EQ(back.rally, Vec2(300.0, 400.0));

  // A damaged record keeps the set-up values.
  Value bad;
  // Three kinds of damage: text where a number belongs, a number that is NaN, and a point with one
  // NaN coordinate. The expected values are those hard starts with: wave 0, first attack at 180 s
  // and no rally.
  bad.set("wave", Value("three"));
  bad.set("next_attack", Value(std::nan("")));
  bad.set("rally", Value(Vec2(std::nan(""), 5.0)));
  AiPlayer fresh;
  fresh.setup(f.m(), 1, "hard");
  fresh.from_value(bad);
  EXPECT_EQ(fresh.wave, 0);
  EXPECT_DOUBLE_EQ(fresh.next_attack, 180.0);
  EXPECT_FALSE(fresh.rally.is_finite());
}

// Losses add up by attacking clan, so clan 0 reaches 5 + 3 = 8. The calls for clan -1 and for our
// own clan come last on purpose: they must neither add an entry nor replace last_attacker, which
// therefore still reads 0.
TEST(AiPlayerMemory, LossesAreTalliedPerClan) {
  AiField f;
  f.ai.note_loss(0, 5);
  f.ai.note_loss(Defs::GOBLINS, 2);
  f.ai.note_loss(0, 3);
  f.ai.note_loss(-1, 100);  // no clan
  f.ai.note_loss(1, 100);   // our own
  EXPECT_EQ(f.ai.hurt_by.size(), 2u);
  EXPECT_EQ(f.ai.hurt_by[0], 8);
  EXPECT_EQ(f.ai.hurt_by[Defs::GOBLINS], 2);
  EXPECT_EQ(f.ai.last_attacker, 0);
}

// think_t counts down by the time passed, and a think runs once it is used up. From 0.5, a tick of
// 0.4 leaves 0.1 and queues nothing. The next tick of 0.2 goes 0.1 past due, and the timer
// restarts at medium's full 1.0 s rather than at 0.9.
TEST(AiPlayerCadence, ThinksWhenDueAndNeverWhenDefeated) {
  AiField f;
  f.bm.building(1, "castle", Cell(20, 15));
  f.pawns(5, Cell(20, 20));
  f.rich();
  f.ai.think_t = 0.5;
  f.m().command_queue.clear();
  f.ai.tick(0.4);
  EXPECT_TRUE(f.m().command_queue.empty());
  EXPECT_NEAR(f.ai.think_t, 0.1, 1e-12);
  f.ai.tick(0.2);  // due: the overshoot is dropped
  EXPECT_DOUBLE_EQ(f.ai.think_t, 1.0);
  EXPECT_FALSE(f.m().command_queue.empty());

  // The queue still holds the commands of the think above, so it has to be emptied before an empty
  // queue can say anything about the defeated clan.
  f.m().command_queue.clear();
  f.me().defeated = true;
  f.ai.force_think();
  // 200 ticks of 1/60 s come to about 3.3 s, more than three medium intervals. Together with the
  // forced think this gives a defeated clan several chances to queue something by mistake.
  for (int i = 0; i < 200; ++i) f.ai.tick(1.0 / 60.0);
  EXPECT_TRUE(f.m().command_queue.empty());
}

// The comparison with the due time is strict: at exactly 156.0 s no hero is ordered, at 156.5 s
// one is. The third row repeats the due time with an unfinished castle, which cannot take the
// order.
TEST(AiPlayerEconomy, HeroOnlyWhenDue) {
  struct Case {
    double t;
    bool complete;
    bool expect;
  };
  // medium: 0.6 x 260 = 156 s
  const Case cases[] = {{156.0, true, false}, {156.5, true, true}, {156.5, false, false}};
  for (const Case& c : cases) {
    AiField f;
    Building* castle = f.bm.building(1, "castle", Cell(20, 15), c.complete);
    f.rich();
    f.m().time = c.t;
    // This field has no house, so the same think may queue other commands as well. Filtering by
    // type keeps the check on the hero alone.
    auto heroes = f.of_type(f.think(), "hero");
    ASSERT_EQ(heroes.size(), c.expect ? 1u : 0u) << c.t;
    if (c.expect) {
      EXPECT_EQ(heroes[0].get_int("target"), castle->id);
    }
  }
}

// The house with the fewest pending orders gets the new one, as long as it has fewer than two.
// Orders already placed count as peasants towards the target of 18 and also use up room, so
// neither limit can be overrun by orders that have not been delivered yet.
TEST(AiPlayerEconomy, PawnGoesToTheHouseWithFewestOrdersAndNeverAThird) {
  struct Case {
    std::vector<int64_t> orders;
    int peasants;
    int64_t room;
    int expect_house;  // index, -1 for none
  };
  const Case cases[] = {
      {{1, 0, 1}, 5, 20, 1},
      {{2, 2}, 5, 20, -1},     // a third order is never given
      {{2, 1}, 5, 20, 1},
      {{0}, 18, 20, -1},       // medium wants 18 peasants
      {{1}, 17, 20, -1},       // 17 + 1 ordered
      {{0}, 5, 0, -1},         // no room
  };
  for (const Case& c : cases) {
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    std::vector<Building*> houses;
    for (size_t i = 0; i < c.orders.size(); ++i) {
      houses.push_back(f.bm.building(1, "house", Cell(30 + 4 * static_cast<int>(i), 10)));
      houses.back()->pawn_orders = c.orders[i];
    }
    f.pawns(c.peasants, Cell(10, 30), S::GATHER_WORK);
    int64_t ordered = 0;
    for (int64_t o : c.orders) ordered += o;
    // Pending orders are taken off the population here, so that c.room is what remains after they
    // are served. With orders {1, 0, 1} and room 20 the population is 78: 22 places are open, and
    // two of them are already spoken for.
    f.room(100, 100 - c.room - ordered);
    auto pawn = f.of_type(f.think(), "pawn");
    if (c.expect_house < 0) {
      EXPECT_TRUE(pawn.empty());
    } else {
      ASSERT_EQ(pawn.size(), 1u);
      EXPECT_EQ(pawn[0].get_int("target"), houses[static_cast<size_t>(c.expect_house)]->id);
    }
  }
}

// Which resource one idle peasant is sent to, by stock and current gatherers.
TEST(AiPlayerEconomy, SharesPickTheMostNeededResource) {
  // Need is a resource's share of all peasants less those already gathering it, and the largest
  // need wins, with wood ahead of gold on a tie. The basic shares are 0.35 wood, 0.3 food and 0.35
  // gold. In the "counts matter" row there are 3 peasants: wood and gold have 1.05 - 1 = 0.05 left
  // while food has 0.9, so food is chosen.
  struct Case {
    const char* what;
    int64_t wood, food, gold;
    int gather_wood, gather_food, gather_gold;
    const char* expect;
  };
  const Case cases[] = {
      {"wood and gold tie: wood", 100, 100, 100, 0, 0, 0, "wood"},
      {"600 keeps its share", 600, 100, 100, 0, 0, 0, "wood"},
      {"601 is quartered", 601, 100, 100, 0, 0, 0, "gold"},
      {"60 is not raised", 601, 60, 100, 0, 0, 0, "gold"},
      {"59 is raised", 601, 59, 100, 0, 0, 0, "food"},
      {"counts matter", 100, 100, 100, 1, 0, 1, "food"},
      // 4 peasants: wood 1.4 - 1 = 0.4, food 1.2 - 1 = 0.2, gold 1.4 - 1 = 0.4 -> wood
      {"tie after counts", 100, 100, 100, 1, 1, 1, "wood"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    f.bm.building(1, "house", Cell(40, 10));
    // set_res takes wood, gold, food and water in that order, while the table above lists food
    // before gold. Swapping the two here would still compile and would quietly test the wrong
    // stock.
    f.bm.set_res(1, c.wood, c.gold, c.food, 100);
    f.room(100, 10);
    ResourceNode* tree = f.bm.node("tree", Cell(30, 30));
    ResourceNode* sheep = f.bm.node("sheep", Cell(32, 30));
    ResourceNode* gold = f.bm.node("gold", Cell(34, 30));
    auto gatherer = [&](const char* res, int n) {
      for (int i = 0; i < n; ++i) {
        Unit* u = f.pawn(Cell(20 + i, 40), S::GATHER_WORK);
        u->res_kind = res;
        u->cargo = 3;  // never the one moved by rebalancing
      }
    };
    gatherer("wood", c.gather_wood);
    gatherer("food", c.gather_food);
    gatherer("gold", c.gather_gold);
    Unit* idle = f.pawn(Cell(31, 33));
    auto g = f.of_type(f.think(), "gather");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(AiField::ids(g[0]), std::vector<EntityId>{idle->id});
    // There is one node of each kind on the field, so the target's id is enough to tell which
    // resource was chosen.
    const EntityId want = std::string(c.expect) == "wood" ? tree->id : std::string(c.expect) == "food" ? sheep->id : gold->id;
    EXPECT_EQ(g[0].get_int("target"), want);
  }
}

// With nobody idle, the balance can improve only by moving somebody. Wood is 2.6 peasants over its
// share and gold is 1.4 short, yet a single think moves just one gatherer. The first one carries a
// load, which a move would put at risk, so the second is picked.
TEST(AiPlayerEconomy, OneEmptyHandedGathererMovesToTheNeededResource) {
  AiField f;
  f.bm.building(1, "castle", Cell(10, 10));
  // With a finished house the build plan has nothing due at time 0. Without one it would start a
  // house and could take these gatherers as its builders, which would mix two decisions in one
  // think.
  f.bm.building(1, "house", Cell(40, 10));
  f.bm.set_res(1, 100, 100, 100, 100);
  f.room(100, 10);
  f.bm.node("tree", Cell(30, 30));
  f.bm.node("sheep", Cell(32, 30));
  ResourceNode* gold = f.bm.node("gold", Cell(34, 30));
  std::vector<Unit*> wood = f.pawns(4, Cell(20, 40), S::GATHER_WORK);
  for (Unit* u : wood) u->res_kind = "wood";
  wood[0]->cargo = 4;  // carrying: stays
  // 4 peasants: wood 1.4 - 4, food 1.2, gold 1.4 -> gold needed, wood spare.
  auto g = f.of_type(f.think(), "gather");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(AiField::ids(g[0]), std::vector<EntityId>{wood[1]->id});
  EXPECT_EQ(g[0].get_int("target"), gold->id);
}

TEST(AiPlayerEconomy, AGathererMovesOnlyWhenTheSpareResourceIsAWholePeasantOver) {
  // 10 peasants, one of them building: shares 3.5 wood, 3 food, 3.5 gold.
  struct Case {
    const char* what;
    int wood, food, gold;
    bool moves;
  };
  // In the first row gold is 1.5 short, but wood is only 4 - 3.5 = 0.5 over, so nobody moves. In
  // the second, food is 4 - 3 = 1 over, exactly the threshold, and gold is 2.5 short, so one food
  // gatherer changes over. Without the threshold a peasant could be sent back and forth over a
  // fraction of a share.
  const Case cases[] = {
      {"wood 0.5 over: stays", 4, 3, 2, false},
      {"food 1 over: one goes to gold", 4, 4, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    f.bm.building(1, "house", Cell(40, 10));
    f.bm.set_res(1, 100, 100, 100, 100);
    f.room(100, 10);
    f.bm.node("tree", Cell(30, 30));
    f.bm.node("sheep", Cell(32, 30));
    ResourceNode* gold = f.bm.node("gold", Cell(34, 30));
    std::vector<Unit*> all;
    auto gatherers = [&](const char* res, int n, int row) {
      for (int i = 0; i < n; ++i) {
        Unit* u = f.pawn(Cell(20 + i, row), S::GATHER_WORK);
        u->res_kind = res;
        all.push_back(u);
      }
    };
    gatherers("wood", c.wood, 40);
    gatherers("food", c.food, 42);
    gatherers("gold", c.gold, 44);
    // The builder counts among the ten peasants that the shares are worked out from, but gathers
    // nothing itself.
    f.pawn(Cell(20, 46), S::BUILD_WORK);
    // The shares in the comment at the top hold for ten peasants, so a new row has to keep nine
    // gatherers beside the builder.
    ASSERT_EQ(c.wood + c.food + c.gold, 9);
    auto g = f.of_type(f.think(), "gather");
    if (!c.moves) {
      EXPECT_TRUE(g.empty());
      continue;
    }
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].get_int("target"), gold->id);
    const EntityId moved = AiField::ids(g[0]).at(0);
    // think() hands back the queued commands without running them, so the moved peasant still
    // shows the resource it is being taken from.
    const auto* u = dynamic_cast<const Unit*>(f.m().get_entity(moved));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->res_kind, "food");
  }
}

TEST(AiPlayerEconomy, IdlePeasantsSpreadOverResources) {
  AiField f;
  f.bm.building(1, "castle", Cell(10, 10));
  f.bm.building(1, "house", Cell(40, 10));
  f.bm.set_res(1, 100, 100, 100, 100);
  f.room(100, 10);
  ResourceNode* tree = f.bm.node("tree", Cell(30, 30));
  ResourceNode* sheep = f.bm.node("sheep", Cell(32, 30));
  ResourceNode* gold = f.bm.node("gold", Cell(34, 30));
  // A peasant sent off counts as a gatherer at once, within the same think. Need starts at 1.05
  // wood, 0.9 food and 1.05 gold; after the first goes to wood, gold leads, and after the second
  // goes to gold, food leads. With counts refreshed only once per think, all three would walk to
  // the tree.
  f.pawns(3, Cell(31, 33));
  auto g = f.of_type(f.think(), "gather");
  ASSERT_EQ(g.size(), 3u);
  // wood/gold tie to wood, then gold, then food (1.05 - 1 vs 1.05 vs 0.9)
  EXPECT_EQ(g[0].get_int("target"), tree->id);
  EXPECT_EQ(g[1].get_int("target"), gold->id);
  EXPECT_EQ(g[2].get_int("target"), sheep->id);
}

struct PlanCase {
  const char* what;
  double t;
  std::vector<std::pair<const char*, bool>> buildings;  // kind, complete (after the castle)
  bool castle = true;
  // Two more peasants, a farmer and a builder, are added by the test itself unless this is under
  // 4.
  int peasants = 6;
  int64_t wood = 5000;
  // Free population places; the test turns it into a population of 100 less this number.
  int64_t room = 40;
  // The default lies far outside the 60 s during which an attack calls for a tower.
  double attacked_ago = 1000.0;
  int foe_archers = 0;
  int foe_warriors = 0;
  const char* expect = nullptr;  // nullptr: nothing is built
};

// The plan is an ordered list of what is due, and a think starts its first entry or nothing. An
// entry that cannot be paid for holds back those behind it, so that savings are not spent on
// something less urgent. Low room puts a house in front: room 5 is enough for that, while room 10
// also needs more than 500 wood. While a site is unfinished, the rows let through a house or a
// tower but not a barracks.
TEST(AiPlayerEconomy, BuildPlanStartsOnlyItsHead) {
  const std::vector<PlanCase> cases = {
      {"no house", 0.0, {}, true, 6, 5000, 40, 1000.0, 0, 0, "house"},
      {"nothing due yet", 20.0, {{"house", true}}, true, 6, 5000, 40, 1000.0, 0, 0, nullptr},
      {"well first", 50.0, {{"house", true}}, true, 6, 5000, 40, 1000.0, 0, 0, "well"},
      {"then barracks", 50.0, {{"house", true}, {"well", true}}, true, 6, 5000, 40, 1000.0, 0, 0, "barracks"},
      {"under 4 peasants", 50.0, {{"house", true}, {"well", true}}, true, 3, 5000, 40, 1000.0, 0, 0, nullptr},
      {"low room: house", 50.0, {{"house", true}, {"well", true}}, true, 6, 5000, 5, 1000.0, 0, 0, "house"},
      {"room 10 needs wood over 500", 50.0, {{"house", true}, {"well", true}}, true, 6, 500, 10, 1000.0, 0, 0,
       "barracks"},
      {"room 10 and rich in wood", 50.0, {{"house", true}, {"well", true}}, true, 6, 501, 10, 1000.0, 0, 0, "house"},
      {"attacked: tower", 50.0, {{"house", true}, {"well", true}}, true, 6, 5000, 40, 59.0, 0, 0, "tower"},
      {"attack 60 s ago is over", 50.0, {{"house", true}, {"well", true}}, true, 6, 5000, 40, 60.0, 0, 0, "barracks"},
      {"a site blocks a barracks", 50.0, {{"house", true}, {"well", false}}, true, 6, 5000, 40, 1000.0, 0, 0, nullptr},
      {"a site lets a house through", 50.0, {{"house", true}, {"well", false}}, true, 6, 5000, 5, 1000.0, 0, 0, "house"},
      {"a site lets a tower through", 50.0, {{"house", true}, {"well", false}}, true, 6, 5000, 40, 10.0, 0, 0, "tower"},
      {"unaffordable head blocks", 50.0, {{"house", true}, {"well", true}}, true, 6, 5, 40, 1000.0, 0, 0, nullptr},
      {"no castle: a castle first", 50.0, {{"house", true}}, false, 6, 5000, 40, 1000.0, 0, 0, "castle"},
      {"no castle, castle unaffordable", 50.0, {{"house", true}}, false, 6, 300, 40, 1000.0, 0, 0, nullptr},
      {"archers ahead: stable at the head", 250.0,
       {{"house", true}, {"well", true}, {"barracks", true}, {"archery", true}, {"storehouse", true}, {"tower", true}},
       true, 6, 5000, 40, 1000.0, 4, 0, "stable"},
      {"3 more archers is not enough", 250.0,
       {{"house", true}, {"well", true}, {"barracks", true}, {"archery", true}, {"storehouse", true}, {"tower", true}},
       true, 6, 5000, 40, 1000.0, 3, 0, nullptr},
      {"melee ahead: archery at the head", 250.0,
       {{"house", true}, {"well", true}, {"barracks", true}, {"archery", true}, {"storehouse", true}, {"tower", true}},
       true, 6, 5000, 40, 1000.0, 0, 5, "archery"},
      {"a second range only", 250.0,
       {{"house", true}, {"well", true}, {"barracks", true}, {"archery", true}, {"archery", true},
        {"storehouse", true}, {"tower", true}},
       true, 6, 5000, 40, 1000.0, 0, 5, nullptr},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    AiField f;
    // Without a castle a storehouse takes its cell, so the distance check at the end still has a
    // building to measure from.
    Building* castle = f.bm.building(1, c.castle ? "castle" : "storehouse", Cell(40, 25));
    int x = 10;
    for (const auto& [kind, complete] : c.buildings) {
      f.bm.building(1, kind, Cell(x, 5), complete);
      x += 6;
    }
    std::vector<Unit*> ps = f.pawns(c.peasants, Cell(30, 45), S::GATHER_WORK);
    for (Unit* u : ps) u->res_kind = "wood";
    Unit* near = f.pawn(Cell(42, 30), S::FARM);       // farmers may be taken
    Unit* busy = f.pawn(Cell(41, 30), S::BUILD_WORK);  // builders are not
    (void)busy;
    f.bm.set_res(1, c.wood, 5000, 5000, 5000);
    f.room(100, 100 - c.room);
    f.m().time = c.t;
    // The attack time is set relative to the clock, so a row states how long ago it happened. An
    // age of 59 s still asks for a tower and 60 s no longer does.
    f.ai.attacked_t = c.t - c.attacked_ago;
    // Our clan has no soldiers here, so the enemy's count is also its lead. Four archers bring a
    // stable to the head of the plan and three do not; five warriors bring a second archery, but
    // not a third.
    f.soldiers(c.foe_archers, "archer", Cell(80, 50), 0);
    f.soldiers(c.foe_warriors, "warrior", Cell(80, 55), 0);
    // the two builders above count as peasants
    if (c.peasants < 4) {
      for (Unit* u : {near, busy}) f.m().remove_entity(u->id);
      f.m().end_frame();
    }
    auto b = f.of_type(f.think(), "build");
    if (c.expect == nullptr) {
      EXPECT_TRUE(b.empty()) << (b.empty() ? "" : b[0].get_string("kind"));
      continue;
    }
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].get_string("kind"), c.expect);
    const std::vector<EntityId> builders = AiField::ids(b[0]);
    ASSERT_EQ(builders.size(), 2u);
    EXPECT_EQ(builders[0], near->id);
    const BuildingDef* row = Defs::building_def(c.expect);
    const Cell at = b[0].get_cell("cell");
    // The footprint is tested with a border of one cell on every side, so that units can still
    // walk between buildings. A building of 3 by 3 at (50, 20) needs the 5 by 5 area from (49, 19)
    // to be clear.
    EXPECT_TRUE(f.m().map.can_place(Cell(at.x - 1, at.y - 1), Cell(row->w + 2, row->h + 2)));
    const int dx = at.x - (castle->cell.x + 2);
    const int dy = at.y - (castle->cell.y + 1);
    // Both sides are squared distances, so the site may lie at most 16 cells from the middle of
    // the castle, which is cell (42, 26) in this field.
    EXPECT_LE(dx * dx + dy * dy, 16 * 16);
  }
}

TEST(AiPlayerEconomy, NoSpotMeansNoBuilding) {
  // Water all around the castle: no footprint fits within 15 cells.
  std::vector<std::string> rows(60, std::string(90, '~'));
  // Leaves a dry island of 10 by 7 cells, columns 38 to 47 and rows 23 to 29. The castle covers
  // its middle, and no side keeps enough land for a house with its border.
  for (int y = 23; y <= 29; ++y) rows[static_cast<size_t>(y)].replace(38, 10, std::string(10, '.'));
  AiField f;
  draw_ascii(f.m().map, rows);
  f.bm.building(1, "castle", Cell(40, 25));
  f.pawns(5, Cell(39, 28), S::GATHER_WORK);
  f.rich();
  f.room(100, 60);
  // An empty result alone would also come from a plan that never looked for a site. The changed
  // random state shows that the search ran and failed.
  const uint64_t before = f.m().rng.state();
  EXPECT_TRUE(f.of_type(f.think(), "build").empty());  // the house row is due but has no site
  EXPECT_NE(f.m().rng.state(), before);                 // 264 tries were drawn
}

// Fetching materials from a store and carrying them to the site is part of
// building: a peasant doing either stays on its site. Taken for the next
// site, the training ground or a rebuild, it would leave the site unraised.
TEST(AiPlayerEconomy, PeasantsFetchingOrHaulingStayOnTheirSite) {
  for (S busy_state : {S::BUILD_GO, S::BUILD_WORK, S::FETCH, S::HAUL}) {
    SCOPED_TRACE(state_name(busy_state));
    {  // the next site takes the nearest peasants that are not building
      AiField f;
      f.bm.building(1, "castle", Cell(40, 25));
      Building* site = f.bm.building(1, "house", Cell(20, 5), false);
      Unit* busy = f.pawn(Cell(42, 30), busy_state);
      busy->build_target = site->id;
      // These five stand far below the castle, which leaves the busy peasant beside it as the
      // obvious pick if its state were not respected.
      f.pawns(5, Cell(30, 45), S::GATHER_WORK);
      f.bm.set_res(1, 5000, 5000, 5000, 5000);
      f.room(100, 98);  // room 2: another house is due while the site stands
      auto b = f.of_type(f.think(), "build");
      ASSERT_EQ(b.size(), 1u);
      EXPECT_EQ(b[0].get_string("kind"), "house");
      const std::vector<EntityId> builders = AiField::ids(b[0]);
      EXPECT_EQ(std::count(builders.begin(), builders.end(), busy->id), 0);
      EXPECT_EQ(builders.size(), 2u);
    }
    {  // training walks past it to the next peasant
      AiField f;
      f.bm.building(1, "castle", Cell(10, 10));
      f.bm.building(1, "house", Cell(40, 10));
      Building* barracks = f.bm.building(1, "barracks", Cell(30, 20));
      Building* site = f.bm.building(1, "well", Cell(60, 40), false);
      Unit* busy = f.pawn(Cell(31, 24), busy_state);  // at the barracks door
      busy->build_target = site->id;
      // Eight peasants besides the busy one, so the minimum for training is met whether or not it
      // is counted.
      f.pawns(8, Cell(20, 40), S::GATHER_WORK);
      f.bm.set_res(1, 1000, 1000, 1000, 1000);
      f.room(100, 10);
      auto t = f.of_type(f.think(), "train");
      ASSERT_EQ(t.size(), 1u);
      EXPECT_EQ(t[0].get_int("target"), barracks->id);
      EXPECT_NE(AiField::ids(t[0]).at(0), busy->id);
    }
    {  // a clan without buildings waits for its rebuild to stand
      AiField f;
      f.pawns(3, Cell(40, 30));
      f.pawn(Cell(44, 30), busy_state);
      // This stock would pay for a castle, and three idle peasants are at hand, so the fourth
      // one's state is the one thing holding the rebuild back.
      f.bm.set_res(1, 500, 500, 500, 0);
      EXPECT_TRUE(f.of_type(f.think(), "build").empty());
    }
  }
}

// The armory looks at the first upgrade not yet owned, in the order blades, bows, armor, lances,
// and waits until that one can be paid for. Skipping ahead to a cheaper one would keep spending
// the gold that the waiting one needs. The prices are inclusive: 220 gold buys blades and 219 does
// not.
TEST(AiPlayerEconomy, ArmoryResearchesInOrderAndWaitsForGold) {
  struct Case {
    std::vector<const char*> owned;
    int64_t gold;
    const char* expect;
  };
  const Case cases[] = {
      {{}, 220, "blades"},
      {{}, 219, nullptr},
      {{"blades"}, 239, nullptr},  // bows waits though lances would be affordable
      {{"blades"}, 240, "bows"},
      {{"blades", "bows", "armor"}, 220, "lances"},
      {{"blades", "bows", "armor", "lances"}, 5000, nullptr},
  };
  for (const Case& c : cases) {
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    f.bm.building(1, "house", Cell(40, 10));
    Building* forge = f.bm.building(1, "armory", Cell(50, 10));
    f.bm.set_res(1, 1000, c.gold, 1000, 1000);
    f.room(100, 10);
    for (const char* k : c.owned) f.me().upgrades.insert(k);
    auto r = f.of_type(f.think(), "research");
    if (c.expect == nullptr) {
      EXPECT_TRUE(r.empty()) << c.gold;
      continue;
    }
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].get_string("key"), c.expect);
    EXPECT_EQ(r[0].get_int("target"), forge->id);
  }
}

// Peasants on their way to training still count towards the eight, as the row with two walkers and
// six gatherers shows. The walking limit depends on food: with two walking, 299 food stops further
// training and 300 allows it, while five walking is too many even then.
TEST(AiPlayerEconomy, TrainingNeedsEightPeasantsAndRespectsTheWalkingLimit) {
  struct Case {
    int peasants;
    int walking;
    int64_t food;
    bool expect;
  };
  const Case cases[] = {
      {7, 0, 1000, false}, {8, 0, 1000, true}, {8, 2, 299, false}, {8, 1, 299, true},
      {8, 2, 300, true},   {8, 5, 300, false},
  };
  for (const Case& c : cases) {
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    f.bm.building(1, "house", Cell(40, 10));
    Building* barracks = f.bm.building(1, "barracks", Cell(30, 20));
    f.bm.set_res(1, 1000, 1000, c.food, 1000);
    f.room(100, 10);
    f.pawns(c.peasants - c.walking, Cell(20, 40), S::GATHER_WORK);
    for (int i = 0; i < c.walking; ++i) f.pawn(Cell(20 + i, 45), S::TRAIN_GO);
    auto t = f.of_type(f.think(), "train");
    EXPECT_EQ(t.size(), c.expect ? 1u : 0u) << c.peasants << " " << c.walking << " " << c.food;
    if (!t.empty()) {
      EXPECT_EQ(t[0].get_int("target"), barracks->id);
      const Entity* who = f.m().get_entity(AiField::ids(t[0]).at(0));
      ASSERT_NE(who, nullptr);
      EXPECT_EQ(static_cast<const Unit*>(who)->state, S::GATHER_WORK);  // walkers are left out
    }
  }
}

// Barracks peasant (weight 2, ranged wanted) against range peasant (weight 4),
// each times a factor from [0.6, 1.4] drawn in table order.
TEST(AiPlayerEconomy, TrainingOptionsFollowTheirDrawnWeights) {
  // The barracks scores between 1.2 and 2.8 and the range between 2.4 and 5.6, so the barracks
  // wins only when its factor is at least 1.2 and the range's at most 0.7. An example is 1.3
  // against 0.62, or 2.6 against 2.48. That is roughly one draw in 64, which is why 60 seeds are
  // played; they are fixed, so the result does not vary between runs.
  int barracks_wins = 0;
  int range_wins = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    f.bm.building(1, "house", Cell(40, 10));
    Building* barracks = f.bm.building(1, "barracks", Cell(30, 20));
    Building* range = f.bm.building(1, "archery", Cell(50, 20));
    f.bm.set_res(1, 1000, 1000, 1000, 1000);
    f.room(100, 10);
    f.pawns(8, Cell(20, 40), S::GATHER_WORK);
    // Seeded after the field is filled, so that nothing drawn while placing things can shift the
    // two numbers predicted below.
    f.m().rng.seed(seed);
    // Nothing else in the think draws before training here (no building spot:
    // nothing is due at time 0 with these buildings).
    Rng copy = f.m().rng;
    // The barracks factor is drawn first and the range factor second, in separate statements.
    // Swapping them, or adding a draw to the think before training, would make the prediction
    // wrong.
    const double fb = copy.randf_range(0.6, 1.4);
    const double fr = copy.randf_range(0.6, 1.4);
    const EntityId want = 2.0 * fb >= 4.0 * fr ? barracks->id : range->id;
    (2.0 * fb >= 4.0 * fr ? barracks_wins : range_wins)++;
    auto t = f.of_type(f.think(), "train");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].get_int("target"), want) << seed;
  }
  EXPECT_GT(barracks_wins, 0);
  EXPECT_GT(range_wins, barracks_wins);
}

// One think sends one peasant to one building. The house at exactly 60% is chosen although the
// well is worse off at 50%, so the choice does not go by the worst damage.
TEST(AiPlayerEconomy, RepairsSendTheNearestFreePeasantOnce) {
  AiField f;
  f.bm.building(1, "castle", Cell(10, 10));
  Building* house = f.bm.building(1, "house", Cell(40, 10));
  Building* well = f.bm.building(1, "well", Cell(50, 10));
  f.bm.set_res(1, 1000, 1000, 1000, 1000);
  f.room(100, 10);
  house->hp = house->max_hp * 0.6;  // not above 60%: repaired
  well->hp = well->max_hp * 0.5;
  Unit* far = f.pawn(Cell(20, 40));
  Unit* carrying = f.pawn(Cell(41, 13));
  // Stands closest to the house but holds a load, so it is not free and the next nearest goes
  // instead.
  carrying->cargo = 5;
  Unit* near = f.pawn(Cell(40, 15));
  (void)far;
  auto a = f.of_type(f.think(), "assist");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].get_int("target"), house->id);
  EXPECT_EQ(AiField::ids(a[0]), std::vector<EntityId>{near->id});

  // Just above the limit the house drops out, and the well gets its turn.
  house->hp = house->max_hp * 0.61;
  a = f.of_type(f.think(), "assist");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].get_int("target"), well->id);

  // An enemy near the well: skipped.
  f.bm.unit(0, "warrior", Cell(52, 14));
  EXPECT_TRUE(f.of_type(f.think(), "assist").empty());
}

TEST(AiPlayerEconomy, VillageJobsFillFieldsAndWells) {
  AiField f;
  f.bm.building(1, "castle", Cell(10, 10));
  f.bm.building(1, "house", Cell(40, 10));
  Building* field = f.bm.building(1, "big_farm", Cell(30, 30));
  Building* well = f.bm.building(1, "well", Cell(50, 30));
  f.bm.set_res(1, 1000, 1000, 1000, 10);  // water below 40: one more carrier
  f.room(100, 10);
  // Stands much closer to the field than the idle ones do, yet is taken last, because pulling it
  // away costs work already under way.
  Unit* gathering = f.pawn(Cell(32, 36), S::GATHER_WORK);
  gathering->res_kind = "wood";
  Unit* idle1 = f.pawn(Cell(20, 40));
  Unit* idle2 = f.pawn(Cell(21, 40));
  Unit* idle3 = f.pawn(Cell(22, 40));
  // Seven peasants have no job at first. Two farmers and two carriers bring that down to three,
  // exactly the gathering reserve. Without these loaded ones the reserve would be reached after
  // the first farmer.
  for (int i = 0; i < 3; ++i) {  // loaded peasants are not free, but keep the gathering reserve
    Unit* loaded = f.pawn(Cell(23 + i, 40));
    loaded->cargo = 2;
  }
  auto cmds = f.think();
  auto farm = f.of_type(cmds, "farm");
  ASSERT_EQ(farm.size(), 2u);  // a big field takes two; idle ones first
  EXPECT_EQ(AiField::ids(farm[0]), std::vector<EntityId>{idle1->id});
  EXPECT_EQ(AiField::ids(farm[1]), std::vector<EntityId>{idle2->id});
  EXPECT_EQ(farm[0].get_int("target"), field->id);
  auto water = f.of_type(cmds, "water");
  // wanted 1 + 1 field + 1 (dry) = 3; two free peasants are left
  ASSERT_EQ(water.size(), 2u);
  EXPECT_EQ(AiField::ids(water[0]), std::vector<EntityId>{idle3->id});
  EXPECT_EQ(AiField::ids(water[1]), std::vector<EntityId>{gathering->id});
  EXPECT_EQ(water[1].get_int("target"), well->id);
}

// The field at (30, 30) is the wild one closer to the castle. For the worker, distance decides:
// the gatherer beside the field is sent although three idle peasants stand farther off. Four
// peasants are the fewest that leave three gathering after one is taken.
TEST(AiPlayerEconomy, ClaimsTheNearestWildFieldWithTheNearestPeasant) {
  AiField f;
  Building* castle = f.bm.building(1, "castle", Cell(10, 10));
  f.bm.building(1, "house", Cell(40, 10));
  f.room(100, 10);
  Building* wild = f.bm.building(Defs::NEUTRAL, "farm", Cell(30, 30));
  f.bm.building(Defs::NEUTRAL, "farm", Cell(80, 50));
  (void)castle;
  for (int i = 0; i < 3; ++i) f.pawn(Cell(10 + i, 40));
  Unit* near = f.pawn(Cell(31, 34), S::GATHER_WORK);
  auto farm = f.of_type(f.think(), "farm");
  ASSERT_EQ(farm.size(), 1u);
  EXPECT_EQ(farm[0].get_int("target"), wild->id);
  EXPECT_EQ(AiField::ids(farm[0]), std::vector<EntityId>{near->id});

  // While one is being claimed, no second claim.
  near->job = "farm";
  near->job_id = wild->id;
  EXPECT_TRUE(f.of_type(f.think(), "farm").empty());
}

// Field and water jobs leave three peasants without a job to gathering (the
// first carrier excepted), and a clan below that frees a farmer, else a
// carrier while another stays, per think.
TEST(AiPlayerEconomy, VillageJobsKeepThreePeasantsGathering) {
  struct Case {
    int free_peasants;
    int farmers;
    int carriers;
    size_t farm, water;
    const char* stopped;  // job of the peasant told to stop, "" for none
  };
  // With 5 free peasants two farmers leave 3, and the first carrier may still go. With 6, two
  // farmers and that carrier leave 3, so a second carrier is refused. With 7, the second carrier
  // is the one that brings it down to 3. Water is plentiful, so two carriers are wanted at most:
  // one, plus one for the field.
  const Case cases[] = {
      {5, 0, 0, 2, 1, ""},       // two farmers, then only the first carrier passes the reserve
      {6, 0, 0, 2, 1, ""},
      {7, 0, 0, 2, 2, ""},
      {3, 0, 0, 0, 1, ""},
      {2, 1, 1, 0, 0, "farm"},   // below the reserve: a farmer goes first
      {2, 0, 2, 0, 0, "water"},  // then a carrier, but never the last one
      {2, 0, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    AiField f;
    f.bm.building(1, "castle", Cell(10, 10));
    f.bm.building(1, "house", Cell(40, 10));
    Building* field = f.bm.building(1, "big_farm", Cell(30, 30));
    f.bm.building(1, "well", Cell(50, 30));
    f.bm.set_res(1, 1000, 1000, 1000, 1000);
    f.room(100, 10);
    f.pawns(c.free_peasants, Cell(20, 40));
    std::vector<Unit*> jobbed;
    for (int i = 0; i < c.farmers; ++i) {
      jobbed.push_back(f.pawn(Cell(31 + i, 36), S::FARM));
      jobbed.back()->job = "farm";
      jobbed.back()->job_id = field->id;
    }
    for (int i = 0; i < c.carriers; ++i) {
      jobbed.push_back(f.pawn(Cell(51 + i, 36), S::WELL));
      jobbed.back()->job = "water";
    }
    auto cmds = f.think();
    EXPECT_EQ(f.of_type(cmds, "farm").size(), c.farm) << c.free_peasants;
    EXPECT_EQ(f.of_type(cmds, "water").size(), c.water) << c.free_peasants;
    auto stop = f.of_type(cmds, "stop");
    if (std::string(c.stopped).empty()) {
      EXPECT_TRUE(stop.empty());
      continue;
    }
    ASSERT_EQ(stop.size(), 1u);
    const Entity* who = f.m().get_entity(AiField::ids(stop[0]).at(0));
    ASSERT_NE(who, nullptr);
    // The stop is queued but not carried out, so the peasant still holds the job it is about to
    // lose.
    EXPECT_EQ(static_cast<const Unit*>(who)->job, c.stopped);
  }
}

// The build plan takes farmers and carriers too; they keep their job through
// the build and stand idle once the site is up. Counted as working their
// field or well, they are never replaced, so each think sends them back (or
// frees them when their building is gone).
TEST(AiPlayerEconomy, JobHoldersLeftIdleGoBackToTheirJob) {
  AiField f;
  f.bm.building(1, "castle", Cell(10, 10));
  f.bm.building(1, "house", Cell(40, 10));
  Building* field = f.bm.building(1, "farm", Cell(30, 30));
  Building* well = f.bm.building(1, "well", Cell(50, 30));
  Building* gone = f.bm.building(1, "well", Cell(60, 30));
  f.bm.set_res(1, 1000, 1000, 1000, 1000);
  f.room(100, 10);
  // Four gatherers keep the clan above its reserve, so a stop seen below cannot come from a
  // shortage of gatherers.
  f.pawns(4, Cell(20, 40), S::GATHER_WORK);  // the gathering reserve
  auto holder = [&f](Cell c, S state, const char* job, const Building* b) {
    Unit* u = f.pawn(c, state);
    u->job = job;
    u->job_id = b->id;
    return u;
  };
  Unit* farmer = holder(Cell(33, 34), S::IDLE, "farm", field);
  Unit* carrier = holder(Cell(53, 34), S::IDLE, "water", well);
  // Its well is removed before the think, so the job refers to a building that no longer exists.
  // It has to be freed, since it would otherwise count as a carrier while doing nothing.
  Unit* orphan = holder(Cell(63, 34), S::IDLE, "water", gone);
  Unit* at_work = holder(Cell(52, 34), S::WELL, "water", well);
  Unit* building = holder(Cell(54, 34), S::IDLE, "water", well);
  building->build_target = field->id;  // under orders to build: left alone
  f.m().remove_entity(gone->id);
  f.m().end_frame();

  auto cmds = f.think();
  // Finds the command of the given type addressed to this one peasant and returns its target. The
  // result is -2 if the command names no target and -3 if there is no such command, so "stopped"
  // and "left alone" can be told apart.
  auto sent_to = [&f, &cmds](const Unit* u, const char* type) -> EntityId {
    for (const Value& c : f.of_type(cmds, type)) {
      if (AiField::ids(c) == std::vector<EntityId>{u->id}) return c.get_int("target", -2);
    }
    return -3;
  };
  EXPECT_EQ(sent_to(farmer, "farm"), field->id);
  EXPECT_EQ(sent_to(carrier, "water"), well->id);
  EXPECT_EQ(sent_to(orphan, "stop"), -2);  // a stop names no target
  for (const Unit* u : {at_work, building}) {
    for (const char* type : {"farm", "water", "stop"}) EXPECT_EQ(sent_to(u, type), -3) << u->id << " " << type;
  }
  // Still counted at their field and well: nobody else is sent there.
  EXPECT_EQ(f.of_type(cmds, "farm").size(), 1u);
  EXPECT_EQ(f.of_type(cmds, "water").size(), 1u);
}

// A clan left with nothing but a field cannot carry on from it, so it rebuilds like a clan without
// buildings. The 100 wood pays for a house, placed at the first spiral offset from the first
// peasant: (40, 30) + (-2, -1) = (38, 29).
TEST(AiPlayerRemnant, OnlyFieldsLeftCountsAsNoBuilding) {
  AiField f;
  f.bm.building(1, "farm", Cell(60, 40));
  std::vector<Unit*> ps = f.pawns(2, Cell(40, 30));
  f.bm.set_res(1, 100, 0, 0, 0);
  auto b = f.of_type(f.think(), "build");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].get_string("kind"), "house");
  EXPECT_EQ(b[0].get_cell("cell"), Cell(38, 29));
}

// A castle is preferred when 400 wood, 100 gold and 100 food are there; otherwise a house is built
// from 60 wood. One wood short of the castle, the clan takes the house at once instead of saving
// up.
TEST(AiPlayerRemnant, RebuildsOnTheSpiralAroundTheFirstPeasant) {
  struct Case {
    int64_t wood, gold, food;
    bool block_first;
    const char* expect;
  };
  const Case cases[] = {
      {60, 0, 0, false, "house"},
      {59, 0, 0, false, nullptr},
      {400, 100, 100, false, "castle"},
      {399, 100, 100, false, "house"},
      {60, 0, 0, true, "house"},
  };
  for (const Case& c : cases) {
    AiField f;
    std::vector<Unit*> ps = f.pawns(4, Cell(40, 30));
    f.bm.set_res(1, c.wood, c.gold, c.food, 0);
    if (c.block_first) f.bm.building(0, "wall", Cell(38, 29));  // under the first spiral cell
    auto b = f.of_type(f.think(), "build");
    if (c.expect == nullptr) {
      EXPECT_TRUE(b.empty());
      continue;
    }
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].get_string("kind"), c.expect);
    // With the first offset (-2, -1) blocked by the wall, the search moves on to (1, -3), which
    // gives (41, 27).
    const Cell want = c.block_first ? Cell(41, 27) : Cell(38, 29);
    EXPECT_EQ(b[0].get_cell("cell"), want);
    // Three of the four peasants are sent, in the order they were made, and the spiral is centred
    // on the first of them.
    EXPECT_EQ(AiField::ids(b[0]), (std::vector<EntityId>{ps[0]->id, ps[1]->id, ps[2]->id}));
  }
}

TEST(AiPlayerRemnant, WaitsWhileBuildingAndSendsIdleSoldiersAtTheNearestEnemy) {
  AiField f;
  f.pawns(2, Cell(40, 30));
  f.pawn(Cell(43, 30), S::BUILD_GO);
  // Enough for a castle, so the missing build command is due to the peasant already on its way to
  // a site.
  f.bm.set_res(1, 500, 500, 500, 0);
  std::vector<Unit*> army = f.soldiers(3, "warrior", Cell(40, 35));
  army[1]->state = S::MOVE;
  Unit* foe = f.bm.unit(0, "archer", Cell(60, 35));
  auto cmds = f.think();
  EXPECT_TRUE(f.of_type(cmds, "build").empty());
  auto am = f.of_type(cmds, "amove");
  ASSERT_EQ(am.size(), 1u);
  // The two idle soldiers share one command; the one already moving keeps its order.
  EXPECT_EQ(AiField::ids(am[0]), (std::vector<EntityId>{army[0]->id, army[2]->id}));
  EXPECT_EQ(am[0].get_vec2("pos"), foe->pos);
}

}  // namespace
}  // namespace ewt::test
