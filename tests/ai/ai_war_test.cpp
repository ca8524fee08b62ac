// The computer player's warfare: defence, raids, waves, pushes, retreats,
// powers and camp clearing, read from the commands it queues and the events
// it announces.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/ai_fixture.h"

namespace ewt::test {
namespace {

// Orders to soldiers only (the economy is left out of these fixtures).
std::vector<Value> war_orders(const std::vector<Value>& cmds) {
  // Queue order is kept and every other command type is dropped, so a test may count the result
  // and index it as the soldiers' orders alone.
  std::vector<Value> out;
  for (const Value& c : cmds) {
    const std::string t = c.get_string("type");
    if (t == "amove" || t == "move" || t == "attack" || t == "power") out.push_back(c);
  }
  return out;
}

// Two castles with the raid, attack and patrol timers parked at INF. A test turns on just the
// behaviour it is about by setting that one timer, so an order or event it sees can't come from
// another timer falling due. Announcements are collected in events, in the order they were made.
struct WarField : AiField {
  Building* castle = nullptr;
  Building* enemy_castle = nullptr;
  std::vector<Value> events;
  Connection conn;

  explicit WarField(const std::string& level = "medium") : AiField(level) {
    castle = bm.building(ME, "castle", Cell(5, 5));
    enemy_castle = bm.building(FOE, "castle", Cell(80, 50));
    bm.set_res(ME, 0, 0, 0, 0);
    room(10, 10);
    ai.next_raid = AiPlayer::INF;
    ai.next_attack = AiPlayer::INF;
    ai.next_patrol = AiPlayer::INF;
    // The handler captures this, so a WarField has to stay at the address it was built at. It
    // works on a copy because data is const and the event's name has to be stored in the record
    // itself for events_named to find it.
    conn = m().event.connect([this](const std::string& name, const Value& data) {
      Value e = data;
      e.set("event", Value(name));
      events.push_back(e);
    });
  }
  std::vector<Value> events_named(const std::string& name) const {
    std::vector<Value> out;
    for (const Value& e : events) {
      if (e.get_string("event") == name) out.push_back(e);
    }
    return out;
  }
};

// Pins the two alarm distances from both sides: a house's lies between 640 and 660, the castle's
// between 880 and 920. The house stands forty columns from the castle, so a foe beside one
// building is not measured against the other.
TEST(AiWarDefence, ThreatDistancesFromHousesAndTheCastle) {
  struct Case {
    bool at_castle;
    double dist;
    bool threat;
  };
  const Case cases[] = {{false, 640.0, true}, {false, 660.0, false}, {true, 880.0, true}, {true, 920.0, false}};
  for (const Case& c : cases) {
    WarField f;
    Building* house = f.bm.building(AiField::ME, "house", Cell(45, 20));
    std::vector<Unit*> home = f.soldiers(4, "warrior", Cell(10, 12));
    const Building* from = c.at_castle ? f.castle : house;
    Unit* foe = f.m().spawn_unit(AiField::FOE, "archer", from->pos + Vec2(0.0, c.dist));
    ASSERT_NE(foe, nullptr);
    // A clock far from the starting value of attacked_t: 500 afterwards means the threat was noted
    // at this think, -100 that it was not.
    f.m().time = 500.0;
    f.ai.next_patrol = 0.0;  // due, but a threat leaves no room for a patrol
    auto orders = war_orders(f.think());
    if (!c.threat) {
      EXPECT_DOUBLE_EQ(f.ai.attacked_t, -100.0) << c.dist;
      continue;
    }
    EXPECT_DOUBLE_EQ(f.ai.attacked_t, 500.0);
    ASSERT_EQ(orders.size(), 1u) << c.dist;
    EXPECT_EQ(orders[0].get_string("type"), "amove");
    EXPECT_EQ(orders[0].get_vec2("pos"), foe->pos);
    // A patrol that ran would have moved its timer on, so an unchanged 0 shows that the defence
    // took its place.
    EXPECT_DOUBLE_EQ(f.ai.next_patrol, 0.0);
  }
}

// The squad has a floor of three and otherwise grows with the attackers: one warrior draws three
// defenders, three warriors draw all five.
TEST(AiWarDefence, TakesAtLeastThreeAndEnoughToCoverTheNeed) {
  struct Case {
    const char* foe_kind;
    int foes;
    size_t expect;
  };
  // A peasant adds no strength: still three go. Many warriors: every one goes.
  const Case cases[] = {{"pawn", 1, 3}, {"warrior", 1, 3}, {"warrior", 3, 5}};
  for (const Case& c : cases) {
    WarField f;
    std::vector<Unit*> home = f.soldiers(5, "warrior", Cell(10, 12));
    home[4]->pos = home[4]->pos + Vec2(0.0, -300.0);  // the farthest comes last
    // 500 below the castle is well inside its alarm distance, even for the third foe, which stands
    // 80 to the side.
    for (int i = 0; i < c.foes; ++i) f.m().spawn_unit(AiField::FOE, c.foe_kind, f.castle->pos + Vec2(40.0 * i, 500.0));
    auto orders = war_orders(f.think());
    ASSERT_EQ(orders.size(), 1u);
    const auto ids = AiField::ids(orders[0]);
    EXPECT_EQ(ids.size(), c.expect) << c.foe_kind << " " << c.foes;
    // With all five sent there is nobody left behind to check. With three sent, the unit moved
    // away above must be one of the two that stay.
    if (c.expect < 5) {
      EXPECT_EQ(std::count(ids.begin(), ids.end(), home[4]->id), 0);
    }
  }
}

// No home units exist here, so the minimum squad of three can only come from the main force and
// empties it. The operation then ends without the bookkeeping of a retreat, which clears
// main_target to -1 and sets a new next_attack.
TEST(AiWarDefence, PullingEveryMainUnitHomeEndsTheOperation) {
  WarField f;
  std::vector<Unit*> main = f.soldiers(3, "warrior", Cell(10, 12));
  for (Unit* u : main) f.ai.roles.emplace_back(u->id, "main");
  f.ai.main_kind = "attack";
  f.ai.main_target = f.enemy_castle->id;
  const double next_attack = f.ai.next_attack;
  f.m().spawn_unit(AiField::FOE, "warrior", f.castle->pos + Vec2(0.0, 400.0));
  f.think();
  EXPECT_EQ(f.ai.main_kind, "");
  EXPECT_EQ(f.ai.main_target, f.enemy_castle->id);  // left as it was
  EXPECT_EQ(f.ai.next_attack, next_attack);          // no rest pause
  for (Unit* u : main) EXPECT_EQ(f.ai.role_of(u->id), "home");
}

// A raid needs three units with health above a limit between 0.69 and 0.71. Medium sends three
// however many are at hand, while hard sends up to four and still goes with three.
TEST(AiWarRaid, LaunchNeedsThreeHealthyFastUnitsAndPrey) {
  struct Case {
    const char* level;
    int units;
    double health;
    size_t expect;
  };
  const Case cases[] = {
      {"medium", 3, 0.71, 3}, {"medium", 3, 0.69, 0}, {"medium", 2, 1.0, 0},
      {"medium", 5, 1.0, 3},  {"hard", 5, 1.0, 4},    {"hard", 3, 1.0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.units) + " " + std::to_string(c.health));
    WarField f(c.level);
    std::vector<Unit*> home = f.soldiers(c.units, "warrior", Cell(10, 12));
    for (Unit* u : home) u->hp = u->max_hp * c.health;
    // The prey is a foe worker caught in the middle of gathering; the raid is sent to the place
    // where it stands.
    Unit* prey = f.pawn(Cell(70, 50), S::GATHER_WORK, AiField::FOE);
    f.m().time = 100.0;
    f.ai.next_raid = 100.0;
    auto orders = war_orders(f.think());
    if (c.expect == 0) {
      EXPECT_TRUE(orders.empty());
      // A raid that can't start leaves its timer alone, so it stays due and can go as soon as
      // enough fit units are there.
      EXPECT_DOUBLE_EQ(f.ai.next_raid, 100.0);
      continue;
    }
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].get_vec2("pos"), prey->pos);
    const auto ids = AiField::ids(orders[0]);
    ASSERT_EQ(ids.size(), c.expect);
    for (EntityId id : ids) EXPECT_EQ(f.ai.role_of(id), "raid");
    // Raiders get 45 s from the launch at 100. The next raid is set 110 to 160 s after the same
    // moment, so one raid's time is up before another is due.
    EXPECT_DOUBLE_EQ(f.ai.raid_until, 145.0);
    EXPECT_GE(f.ai.next_raid, 210.0);
    EXPECT_LT(f.ai.next_raid, 260.0);
  }
}

TEST(AiWarRaid, EasyNeverRaidsInAMatchesTime) {
  WarField f("easy");
  // The fixture has already overwritten its own next_raid with INF, so a second player is set up
  // on the same match to read the value that setup itself gives.
  AiPlayer fresh;
  fresh.setup(f.m(), AiField::ME, "easy");
  EXPECT_DOUBLE_EQ(fresh.next_raid, 99999.0);
}

// Either reason is enough on its own: health under a limit between 0.44 and 0.46, or a clock past
// raid_until. In the third case the raiders are unhurt and come home because 146 is later than
// 145.
TEST(AiWarRaid, HurtOrOverdueRaidersComeHome) {
  struct Case {
    double health;
    double t;
    bool recalled;
  };
  const Case cases[] = {{0.44, 110.0, true}, {0.46, 110.0, false}, {1.0, 146.0, true}};
  for (const Case& c : cases) {
    WarField f;
    std::vector<Unit*> raid = f.soldiers(3, "warrior", Cell(40, 30));
    for (Unit* u : raid) {
      u->hp = u->max_hp * c.health;
      f.ai.roles.emplace_back(u->id, "raid");
    }
    // Prey only five columns away, so raiders that are not recalled have something to attack and
    // the two outcomes give different orders.
    Unit* prey = f.pawn(Cell(45, 30), S::GATHER_WORK, AiField::FOE);
    f.ai.raid_until = 145.0;
    f.ai.rally = Vec2(800.0, 1200.0);
    f.m().time = c.t;
    auto orders = war_orders(f.think());
    ASSERT_EQ(orders.size(), 1u);
    if (c.recalled) {
      // A plain move, not an amove, and the role goes back to home in the same think.
      EXPECT_EQ(orders[0].get_string("type"), "move");
      EXPECT_EQ(orders[0].get_vec2("pos"), f.ai.rally);
      EXPECT_EQ(f.ai.role_of(raid[0]->id), "home");
    } else {
      EXPECT_EQ(orders[0].get_string("type"), "attack");
      EXPECT_EQ(orders[0].get_int("target"), prey->id);
    }
  }
}

// The wave needs 8 + 2 * wave units, capped at 16. Wave 1 needs 10, so 9 stay at home; wave 5
// would need 18 but is held to 16, so 15 are one short.
TEST(AiWarWave, SizeGrowsByTwoPerWaveUpToSixteen) {
  struct Case {
    int64_t wave;
    int units;
    bool launch;
  };
  const Case cases[] = {{0, 8, true}, {0, 7, false}, {1, 10, true}, {1, 9, false},
                        {4, 16, true}, {5, 15, false}, {9, 16, true}};
  for (const Case& c : cases) {
    WarField f;
    std::vector<Unit*> home = f.soldiers(c.units, "warrior", Cell(10, 12));
    f.ai.wave = c.wave;
    f.m().time = 300.0;
    f.ai.next_attack = 300.0;
    auto orders = war_orders(f.think());
    auto attacks = f.events_named("ai_attack");
    if (!c.launch) {
      EXPECT_TRUE(orders.empty()) << c.wave << " " << c.units;
      EXPECT_TRUE(attacks.empty());
      continue;
    }
    ASSERT_EQ(orders.size(), 1u) << c.wave << " " << c.units;
    EXPECT_EQ(orders[0].get_vec2("pos"), f.enemy_castle->pos);
    // The size is a minimum to start with. Every home unit joins, and the announced size counts
    // them all.
    EXPECT_EQ(AiField::ids(orders[0]).size(), static_cast<size_t>(c.units));
    EXPECT_EQ(f.ai.wave, c.wave + 1);
    EXPECT_EQ(f.ai.main_kind, "attack");
    EXPECT_EQ(f.ai.main_target, f.enemy_castle->id);
    EXPECT_EQ(f.ai.rival, AiField::FOE);
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].get_int("player"), AiField::ME);
    EXPECT_EQ(attacks[0].get_int("target"), AiField::FOE);
    EXPECT_EQ(attacks[0].get_string("why"), "attack");
    EXPECT_EQ(attacks[0].get_int("size"), c.units);
  }
}

// Eight against twenty: the wave is big enough to start but is put off 30 s at a time. The first
// three refusals each count as a push, and later ones leave both the counter and the rally point
// as they are.
TEST(AiWarWave, StrongDefendersDelayAndPushTheRallyAtMostThreeTimes) {
  WarField f;
  f.soldiers(8, "warrior", Cell(10, 12));
  f.soldiers(20, "warrior", Cell(78, 48), AiField::FOE);
  f.m().time = 300.0;
  f.ai.next_attack = 300.0;
  f.think();  // sets the rally point first
  std::vector<Vec2> rallies{f.ai.rally};
  EXPECT_DOUBLE_EQ(f.ai.next_attack, 330.0);
  EXPECT_EQ(f.ai.pushes, 1);
  for (int i = 0; i < 4; ++i) {
    f.m().time = f.ai.next_attack;
    // Stored before the think, so rallies[1] repeats rallies[0], rallies[2] shows the second
    // refusal and rallies[3] the third. The value after the last think is read from the player
    // directly.
    rallies.push_back(f.ai.rally);
    f.think();
  }
  EXPECT_EQ(f.ai.pushes, 3);
  EXPECT_TRUE(f.events_named("ai_attack").empty());
  // moved toward the target, then stays
  const Vec2 target = f.enemy_castle->pos;
  EXPECT_LT(rallies[2].distance_to(target), rallies[1].distance_to(target));
  EXPECT_EQ(rallies[3], rallies[4]);
  EXPECT_EQ(rallies[4], f.ai.rally);

  // Long overdue: goes regardless.
  f.ai.next_attack = 100.0;
  // 340 is exactly 240 s after the due time and still waits; half a second more lets the wave go.
  // The limit itself therefore counts as not yet overdue.
  f.m().time = 340.0;
  f.think();
  EXPECT_TRUE(f.events_named("ai_attack").empty());
  // Set back again because a refused wave moves its own due time on, as the step from 300 to 330
  // above shows.
  f.ai.next_attack = 100.0;
  f.m().time = 340.5;
  f.think();
  EXPECT_EQ(f.events_named("ai_attack").size(), 1u);
  // A launch clears the push counter, so the next wave may be put off and pushed forward afresh.
  EXPECT_EQ(f.ai.pushes, 0);
}

// Without buildings main_target holds a unit's id instead, while the event still names the clan.
// The pawn at (60, 40) is nearer to the soldiers than the archer at (80, 55), which was made
// first, so creation order can't explain the choice.
TEST(AiWarWave, WithNoClanBuildingLeftTheWaveHuntsTheNearestUnit) {
  WarField f;
  f.m().remove_entity(f.enemy_castle->id);
  f.m().end_frame();
  f.soldiers(8, "warrior", Cell(10, 12));
  Unit* far = f.bm.unit(AiField::FOE, "archer", Cell(80, 55));
  Unit* near = f.bm.unit(AiField::FOE, "pawn", Cell(60, 40));
  (void)far;
  f.m().time = 300.0;
  f.ai.next_attack = 300.0;
  auto orders = war_orders(f.think());
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].get_vec2("pos"), near->pos);
  EXPECT_EQ(f.ai.main_target, near->id);
  ASSERT_EQ(f.events_named("ai_attack").size(), 1u);
  EXPECT_EQ(f.events_named("ai_attack")[0].get_int("target"), AiField::FOE);
}

TEST(AiWarMain, RetreatsFromMoreThanOnePointSixTimesItsStrength) {
  struct Case {
    int foes;
    bool retreat;
  };
  const Case cases[] = {{8, false}, {9, true}};  // 5 of ours: 1.6x holds, 1.8x runs
  for (const Case& c : cases) {
    WarField f;
    std::vector<Unit*> main = f.soldiers(5, "warrior", Cell(45, 30));
    for (Unit* u : main) f.ai.roles.emplace_back(u->id, "main");
    f.ai.main_kind = "attack";
    f.ai.main_target = f.enemy_castle->id;
    f.ai.rally = Vec2(700.0, 900.0);
    // Already in the past, so the rest pause checked at the end must have been written by the
    // retreat.
    f.ai.next_attack = 0.0;
    f.soldiers(c.foes, "warrior", Cell(45, 34), AiField::FOE);
    f.m().time = 600.0;
    auto orders = war_orders(f.think());
    if (!c.retreat) {
      EXPECT_EQ(f.ai.main_kind, "attack");
      EXPECT_TRUE(f.events_named("ai_retreat").empty());
      continue;
    }
    EXPECT_EQ(f.ai.main_kind, "");
    // A retreat forgets its target, unlike a force that was pulled home to defend.
    EXPECT_EQ(f.ai.main_target, -1);
    ASSERT_EQ(f.events_named("ai_retreat").size(), 1u);
    // Each unit gets a move of its own because their destinations are spread around the rally
    // point. The x check allows 120 of spread and 64 more of slack.
    ASSERT_EQ(orders.size(), 5u);  // one move each
    for (size_t i = 0; i < orders.size(); ++i) {
      EXPECT_EQ(orders[i].get_string("type"), "move");
      EXPECT_EQ(AiField::ids(orders[i]), std::vector<EntityId>{main[i]->id});
      EXPECT_LE(std::fabs(orders[i].get_vec2("pos").x - 700.0), 120.0 + 64.0);
      EXPECT_EQ(f.ai.role_of(main[i]->id), "home");
    }
    // rest between waves: at least the wait, at most 360 / aggression
    EXPECT_GE(f.ai.next_attack, 600.0 + 90.0);
    EXPECT_LE(f.ai.next_attack, 600.0 + 360.0);
  }
}

// The horn needs 60 honour and no cooldown left. Mend needs 45 and a force whose health is below a
// limit between 0.4 and 0.6. With 60 honour and the horn cooling down, the hurt force falls
// through to mend, and one think uses a single power.
TEST(AiWarMain, PowersHornFirstThenMendForAHurtForce) {
  struct Case {
    int64_t honour;
    double horn_cd;
    double health;
    const char* expect;
  };
  const Case cases[] = {{60, 0.0, 1.0, "horn"}, {59, 0.0, 1.0, nullptr}, {60, 5.0, 0.4, "mend"},
                        {45, 0.0, 0.4, "mend"}, {45, 0.0, 0.6, nullptr}, {44, 0.0, 0.4, nullptr}};
  for (const Case& c : cases) {
    WarField f;
    std::vector<Unit*> main = f.soldiers(6, "warrior", Cell(45, 30));
    for (Unit* u : main) {
      u->hp = u->max_hp * c.health;
      f.ai.roles.emplace_back(u->id, "main");
    }
    f.ai.main_kind = "attack";
    f.ai.main_target = f.enemy_castle->id;
    // One foe against six keeps the force in contact without coming near the odds that make it
    // retreat.
    f.soldiers(1, "warrior", Cell(45, 34), AiField::FOE);
    f.me().honour = c.honour;
    f.me().cooldowns["horn"] = c.horn_cd;
    auto orders = war_orders(f.think());
    // The main force may be given marching orders in the same think, so the powers are picked out
    // before they are counted.
    std::vector<Value> powers;
    for (const Value& o : orders) {
      if (o.get_string("type") == "power") powers.push_back(o);
    }
    if (c.expect == nullptr) {
      EXPECT_TRUE(powers.empty()) << c.honour;
      continue;
    }
    ASSERT_EQ(powers.size(), 1u) << c.honour;
    EXPECT_EQ(powers[0].get_string("name"), c.expect);
  }
}

// An attack goes on against another building of the rival, here the house, which is nearer than
// the castle, with one order for the whole force. A camp operation ends instead and sends its four
// units home one by one.
TEST(AiWarMain, ALostTargetIsReplacedOnlyInAnAttack) {
  for (const char* kind : {"attack", "camp"}) {
    WarField f;
    Building* other = f.bm.building(AiField::FOE, "house", Cell(60, 40));
    std::vector<Unit*> main = f.soldiers(4, "warrior", Cell(45, 30));
    for (Unit* u : main) f.ai.roles.emplace_back(u->id, "main");
    f.ai.main_kind = kind;
    f.ai.main_target = 99999;  // gone
    f.ai.rally = Vec2(700.0, 900.0);
    auto orders = war_orders(f.think());
    if (std::string(kind) == "attack") {
      EXPECT_EQ(f.ai.main_target, other->id);
      ASSERT_EQ(orders.size(), 1u);
      EXPECT_EQ(orders[0].get_vec2("pos"), other->pos);
    } else {
      EXPECT_EQ(f.ai.main_kind, "");
      EXPECT_EQ(orders.size(), 4u);
    }
  }
}

// The farm still exists, so looking up its id succeeds; only its owner rules it out. The force
// stands right beside it and must still turn to the distant castle.
TEST(AiWarMain, AFieldThatFellToNobodyIsNoLongerTheTarget) {
  WarField f;
  Building* field = f.bm.building(Defs::NEUTRAL, "farm", Cell(40, 30));
  std::vector<Unit*> main = f.soldiers(4, "warrior", Cell(40, 34));
  for (Unit* u : main) f.ai.roles.emplace_back(u->id, "main");
  f.ai.main_kind = "attack";
  f.ai.main_target = field->id;
  auto orders = war_orders(f.think());
  EXPECT_EQ(f.ai.main_target, f.enemy_castle->id);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].get_vec2("pos"), f.enemy_castle->pos);
}

// Each refused case misses by one condition: 200 s is too early, five units are too few, and four
// guards are too strong for six. The attack timer is parked, so an ai_attack event here can only
// be the camp's.
TEST(AiWarCamp, ClearsAWeakCampButNotAGuardedOne) {
  struct Case {
    double t;
    int units;
    int guards;
    bool launch;
  };
  const Case cases[] = {{250.0, 6, 0, true}, {200.0, 6, 0, false}, {250.0, 5, 0, false}, {250.0, 6, 4, false}};
  for (const Case& c : cases) {
    WarField f;
    f.soldiers(c.units, "warrior", Cell(10, 12));
    Building* hut = f.bm.building(Defs::GOBLINS, "goblin_house", Cell(30, 25));
    ASSERT_NE(hut, nullptr);
    f.soldiers(c.guards, "warrior", Cell(30, 28), Defs::GOBLINS);
    f.m().time = c.t;
    f.think();
    auto attacks = f.events_named("ai_attack");
    if (!c.launch) {
      EXPECT_TRUE(attacks.empty()) << c.t << " " << c.units << " " << c.guards;
      continue;
    }
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].get_string("why"), "camp");
    EXPECT_EQ(attacks[0].get_int("target"), Defs::GOBLINS);
    EXPECT_EQ(f.ai.main_kind, "camp");
    EXPECT_EQ(f.ai.main_target, hut->id);
  }
}

TEST(AiWarPatrol, DrawsItsOffsetsOnlyWhenAHomeUnitIsIdle) {
  for (bool idle : {true, false}) {
    WarField f;
    std::vector<Unit*> home = f.soldiers(2, "warrior", Cell(10, 12));
    if (!idle) {
      for (Unit* u : home) u->state = S::MOVE;
    }
    f.ai.rally = Vec2(700.0, 900.0);
    f.ai.next_patrol = 0.0;
    f.m().time = 10.0;
    // The copy is taken before the think and repeats its draws: first the gap, then dx and dy if
    // somebody is idle. Equal states at the end show that no draw was added, dropped or put
    // elsewhere, which matters because the whole match shares this generator.
    Rng copy = f.m().rng;
    const double gap = copy.randf_range(14.0, 22.0);
    auto orders = war_orders(f.think());
    EXPECT_DOUBLE_EQ(f.ai.next_patrol, 10.0 + gap);
    if (idle) {
      const double dx = copy.randf_range(-160.0, 160.0);
      const double dy = copy.randf_range(-120.0, 120.0);
      ASSERT_EQ(orders.size(), 1u);
      // The drawn spot is passed through _walkable before it is ordered, so the raw sum may differ
      // from the order's position.
      EXPECT_EQ(orders[0].get_vec2("pos"), f.ai._walkable(Vec2(700.0 + dx, 900.0 + dy)));
    } else {
      EXPECT_TRUE(orders.empty());
    }
    EXPECT_EQ(f.m().rng.state(), copy.state());
  }
}

TEST(AiWarRival, GrudgesOutweighDistance) {
  // Twenty seeds, as a single one might give the right rival by a lucky draw.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    AiField f("medium", 3);
    f.bm.building(1, "castle", Cell(5, 5));
    f.bm.building(0, "castle", Cell(40, 25));  // nearer
    f.bm.building(2, "castle", Cell(80, 50));  // far
    f.m().rng.seed(seed);
    f.ai.note_loss(2, 400);  // +3, and the last attacker +1
    f.ai.next_attack = 0.0;
    // Eight is the size of the first wave; with fewer the wave would not start and no rival would
    // be picked for it.
    f.soldiers(8, "warrior", Cell(10, 12));
    f.think();
    EXPECT_EQ(f.ai.rival, 2) << seed;
  }
}

}  // namespace
}  // namespace ewt::test
