#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "recording_presenter.h"
#include "sim/projectile.h"
#include "unit_test_field.h"

namespace ewt {
namespace {

using test::UnitField;

constexpr double BIG_HP = 5000.0;

// Runs the match's own tick for `seconds`, freeing the dead at every frame end.
void run(UnitField& f, double seconds) {
  const int ticks = static_cast<int>(seconds / UnitField::DT + 0.5);
  for (int i = 0; i < ticks; ++i) {
    f.m._tick(UnitField::DT);
    f.m.end_frame();
  }
}

// Ticks until pred holds; the seconds taken, or -1.
double run_until(UnitField& f, double limit, const std::function<bool()>& pred) {
  const int ticks = static_cast<int>(limit / UnitField::DT + 0.5);
  for (int i = 1; i <= ticks; ++i) {
    f.m._tick(UnitField::DT);
    if (pred()) return i * UnitField::DT;
    f.m.end_frame();
  }
  return -1.0;
}

void toughen(Entity* e) { e->hp = e->max_hp = BIG_HP; }

// ---------------------------------------------------------------- the multiplier table

struct BlowCase {
  const char* name;
  const char* attacker;
  const char* target;
  std::function<void(UnitField&, Unit& a, Unit& t)> prepare;
  double expected_loss;
};

void hit_once(const BlowCase& c) {
  UnitField f;
  Unit* a = f.unit(0, c.attacker, UnitField::at(10, 10));
  Unit* t = f.unit(1, c.target, UnitField::at(10, 10) + Vec2(40.0, 0.0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(t, nullptr);
  f.m._tick(0.0);  // the caches (heroes, buckets) as a real tick leaves them
  toughen(t);
  a->side_by_side = false;
  a->near_hero = false;
  a->_run_dist = 0.0;
  c.prepare(f, *a, *t);
  a->target_id = t->id;
  a->_land_hit();
  EXPECT_NEAR(BIG_HP - t->hp, c.expected_loss, 1e-9) << c.name;
}

TEST(CombatDamage, EveryFactorAloneAndCombined) {
  auto none = [](UnitField&, Unit&, Unit&) {};
  // The target fights a foe standing at the given cosine from the attacker, seen from the target.
  auto flank_at = [](double cosine) {
    return [cosine](UnitField& f, Unit& a, Unit& t) {
      const double sine = std::sqrt(1.0 - cosine * cosine);
      const Vec2 to_a = (a.pos - t.pos).normalized();
      const Vec2 side(-to_a.y, to_a.x);
      Unit* foe = f.unit(0, "warrior", t.pos + (to_a * cosine + side * sine) * 40.0);
      t.state = S::ATTACK;
      t.target_id = foe->id;
    };
  };
  const double W = 14.0;  // warrior blow, slash: 1.0 on "none", 1.1 on "light", 0.9 on "heavy"
  const double L = 22.0;  // lancer blow, charge: 1.2 on "none", 0.9 on "heavy"
  const std::vector<BlowCase> cases = {
      {"plain", "warrior", "pawn", none, W},
      {"war horn", "warrior", "pawn", [](UnitField& f, Unit&, Unit&) { f.m.players[0].horn_t = 5.0; }, W * 1.35},
      {"iron blades", "warrior", "pawn",
       [](UnitField& f, Unit&, Unit&) { f.m.players[0].upgrades.insert("blades"); }, W * 1.25},
      {"blades do not help a lancer", "lancer", "pawn",
       [](UnitField& f, Unit&, Unit&) { f.m.players[0].upgrades.insert("blades"); }, L * 1.2},
      {"rank 3", "warrior", "pawn", [](UnitField&, Unit& a, Unit&) { a.rank = 3; }, W * 1.36},
      {"side by side", "warrior", "pawn", [](UnitField&, Unit& a, Unit&) { a.side_by_side = true; }, W * 1.1},
      {"hero aura", "warrior", "pawn", [](UnitField&, Unit& a, Unit&) { a.near_hero = true; }, W * 1.1},
      {"rank 3 + side by side + aura add up", "warrior", "pawn",
       [](UnitField&, Unit& a, Unit&) {
         a.rank = 3;
         a.side_by_side = true;
         a.near_hero = true;
       },
       W * 1.56},
      {"flank just past -0.3", "warrior", "pawn", flank_at(-0.31), W * 1.25},
      {"flank just short of -0.3", "warrior", "pawn", flank_at(-0.29), W},
      {"a target fighting us is no flank", "warrior", "pawn",
       [](UnitField&, Unit& a, Unit& t) {
         t.state = S::ATTACK;
         t.target_id = a.id;
       },
       W},
      {"charge on foot after 120 px", "lancer", "pawn", [](UnitField&, Unit& a, Unit&) { a._run_dist = 120.0; },
       L * 1.9 * 1.2},
      {"no charge at 119.9 px", "lancer", "pawn", [](UnitField&, Unit& a, Unit&) { a._run_dist = 119.9; }, L * 1.2},
      {"mounted charge", "lancer", "pawn",
       [](UnitField&, Unit& a, Unit&) {
         a.mount();
         a._run_dist = 300.0;
       },
       L * 2.4 * 1.2},
      {"a warrior never charges", "warrior", "pawn", [](UnitField&, Unit& a, Unit&) { a._run_dist = 500.0; }, W},
      // Damage type and armour on top.
      {"slash on light", "warrior", "archer", none, W * 1.1},
      {"slash on heavy, armour 4", "warrior", "king", none, W * 0.9 - 4.0},
      {"armour upgrade adds 2", "warrior", "king",
       [](UnitField& f, Unit&, Unit&) { f.m.players[1].upgrades.insert("armor"); }, W * 0.9 - 6.0},
      {"rank 2 target adds 4 armour", "warrior", "king", [](UnitField&, Unit&, Unit& t) { t.rank = 2; },
       W * 0.9 - 8.0},
      {"at least 1", "pawn", "king", none, 1.0},
      {"one factor for rank, side by side and aura on heavy armour", "warrior", "king",
       [](UnitField&, Unit& a, Unit&) {
         a.rank = 3;
         a.side_by_side = true;
         a.near_hero = true;
       },
       W * 1.56 * 0.9 - 4.0},
      {"everything at once", "lancer", "king",
       [](UnitField& f, Unit& a, Unit& t) {
         f.m.players[0].horn_t = 5.0;
         f.m.players[0].upgrades.insert("lances");
         a.mount();
         a._run_dist = 200.0;
         a.rank = 3;
         a.side_by_side = true;
         a.near_hero = true;
         Unit* foe = f.unit(0, "warrior", t.pos + (t.pos - a.pos));  // right behind the target
         t.state = S::ATTACK;
         t.target_id = foe->id;
       },
       L * 1.35 * 1.3 * 2.4 * 1.56 * 1.25 * 0.9 - 4.0},
  };
  for (const BlowCase& c : cases) hit_once(c);
}

TEST(CombatDamage, ChargeTramplesTheFirstEnemyWithin60PxForHalfThenRunsOut) {
  UnitField f;
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  const Vec2 c = UnitField::at(10, 10);
  Unit* lancer = f.unit(0, "lancer", c + Vec2(-60.0, 0.0));
  Unit* t = f.unit(1, "pawn", c);
  // units_near walks its 96 px buckets row by row: `first` stands in the
  // upper bucket, so it is met before `second`.
  Unit* first = f.unit(1, "pawn", c + Vec2(0.0, -50.0));
  Unit* second = f.unit(1, "pawn", c + Vec2(0.0, 55.0));
  Unit* far = f.unit(1, "pawn", c + Vec2(61.0, 0.0));
  Unit* own = f.unit(0, "pawn", c + Vec2(30.0, 30.0));
  f.m._tick(0.0);
  for (Unit* u : {t, first, second, far, own}) toughen(u);
  lancer->_run_dist = 150.0;
  lancer->target_id = t->id;
  lancer->_land_hit();
  const double blow = 22.0 * 1.9;  // before the "charge" on "none" factor of 1.2
  EXPECT_NEAR(BIG_HP - t->hp, blow * 1.2, 1e-9);
  EXPECT_NEAR(BIG_HP - first->hp, blow * 0.5 * 1.2, 1e-9);
  EXPECT_EQ(second->hp, BIG_HP);
  EXPECT_EQ(far->hp, BIG_HP);
  EXPECT_EQ(own->hp, BIG_HP);
  EXPECT_EQ(lancer->_run_dist, 0.0);
  EXPECT_NE(std::find(rec.effects.begin(), rec.effects.end(), "dust"), rec.effects.end());

  // The next blow without a run is a plain one, and tramples nobody.
  const double before_t = t->hp;
  const double before_first = first->hp;
  lancer->_land_hit();
  EXPECT_NEAR(before_t - t->hp, 22.0 * 1.2, 1e-9);
  EXPECT_EQ(first->hp, before_first);
  f.m.set_presenter(nullptr);
}

TEST(CombatDamage, TrampleAfterAKillingBlowStillFindsItsVictim) {
  UnitField f;
  const Vec2 c = UnitField::at(10, 10);
  Unit* lancer = f.unit(0, "lancer", c + Vec2(-60.0, 0.0));
  Unit* t = f.unit(1, "pawn", c);
  Unit* next = f.unit(1, "pawn", c + Vec2(0.0, 40.0));
  f.m._tick(0.0);
  toughen(next);
  t->hp = 1.0;
  const EntityId tid = t->id;
  lancer->_run_dist = 150.0;
  lancer->target_id = tid;
  lancer->_land_hit();
  EXPECT_EQ(f.m.get_entity(tid), nullptr);
  EXPECT_NEAR(BIG_HP - next->hp, 22.0 * 1.9 * 0.5 * 1.2, 1e-9);
  f.m.end_frame();
}

// ---------------------------------------------------------------- melee places and the chase

TEST(CombatMelee, SixHoldTheSlotsAndTheSeventhWaitsThenRetargets) {
  UnitField f(test::meadow(40, 30));
  const Vec2 c = UnitField::at(20, 15);
  Unit* t = f.unit(1, "warrior", c);
  toughen(t);
  std::vector<Unit*> attackers;
  for (int i = 0; i < 7; ++i) {
    const double a = i * 0.9;
    Unit* u = f.unit(0, "warrior", c + Vec2(std::cos(a), std::sin(a)) * 240.0);
    toughen(u);
    u->order_attack(*t);
    attackers.push_back(u);
  }
  run(f, 4.0);
  std::vector<int> slots;
  Unit* waiting = nullptr;
  const double reach = 54.0 + t->radius;
  for (Unit* u : attackers) {
    ASSERT_EQ(u->target_id, t->id);
    if (u->slot >= 0 && u->slot_target == t->id) {
      slots.push_back(u->slot);
      EXPECT_LE(u->pos.distance_to(t->pos), reach + 1.0);
    } else {
      ASSERT_EQ(waiting, nullptr) << "only one may wait";
      waiting = u;
    }
  }
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_NE(waiting, nullptr);
  const double d = waiting->pos.distance_to(t->pos);
  // It stopped as soon as it came within reach + 70 px.
  EXPECT_GT(d, reach + 60.0);
  EXPECT_LE(d, reach + 70.0 + 1.0);
  EXPECT_TRUE(waiting->path.empty());
  EXPECT_TRUE(f.m.slots_full(*t, *waiting));

  // Another enemy within sight + 120: the waiting one goes for it within 0.8 s.
  const Vec2 away = (waiting->pos - t->pos).normalized();
  Unit* other = f.unit(1, "pawn", waiting->pos + away * 300.0);
  toughen(other);
  other->order_stop();
  const double took = run_until(f, 1.0, [&] { return waiting->target_id == other->id; });
  EXPECT_GT(took, 0.0);
  EXPECT_LE(took, 0.8 + 1e-9);
  for (Unit* u : attackers) {
    if (u != waiting) {
      EXPECT_EQ(u->target_id, t->id);
    }
  }
}

// A peasant that runs far east, away from whoever chases it.
Unit* runner(UnitField& f, Vec2 at) {
  Unit* p = f.unit(1, "pawn", at);
  p->order_move(Vec2(78.0 * 64.0, at.y));
  return p;
}

TEST(CombatChase, LeashAt600PxBackToTheGuardPoint) {
  UnitField f(test::meadow(80, 12));
  Unit* w = f.unit(0, "warrior", UnitField::at(10, 6));
  const Vec2 guard = w->pos;
  Unit* p = runner(f, w->pos + Vec2(100.0, 0.0));
  w->order_attack(*p);
  w->guard_pos = guard;
  double farthest = 0.0;
  const double t = run_until(f, 20.0, [&] {
    farthest = std::max(farthest, w->pos.distance_to(guard));
    return w->state == S::MOVE;
  });
  ASSERT_GT(t, 0.0);
  EXPECT_EQ(w->target_id, -1);
  EXPECT_GT(farthest, 600.0);
  EXPECT_LT(farthest, 605.0);
  EXPECT_GT(w->pos.distance_to(p->pos), 54.0 + 40.0);
  ASSERT_GT(run_until(f, 15.0, [&] { return w->state == S::IDLE; }), 0.0);
  EXPECT_EQ(w->pos, guard);
}

TEST(CombatChase, NoLeashWhileAttackMoving) {
  UnitField f(test::meadow(80, 12));
  Unit* w = f.unit(0, "warrior", UnitField::at(10, 6));
  const Vec2 start = w->pos;
  Unit* p = runner(f, w->pos + Vec2(100.0, 0.0));
  w->order_attack_move(UnitField::at(1, 6));  // the other way: the guard point lies behind
  run(f, 12.0);
  EXPECT_EQ(w->state, S::ATTACK);
  EXPECT_EQ(w->target_id, p->id);
  EXPECT_TRUE(w->amove);
  EXPECT_GT(w->pos.distance_to(w->guard_pos), 1000.0);
  EXPECT_GT(w->pos.x - start.x, 900.0);
}

TEST(CombatChase, GivesUpAtTheFourthPathThatEndsFarFromTheTarget) {
  // A peasant on an island nobody can walk to.
  std::vector<std::string> rows = test::meadow(30, 20);
  for (int y = 4; y <= 16; ++y) {
    for (int x = 14; x <= 26; ++x) rows[y][x] = '~';
  }
  rows[10][20] = '.';
  UnitField f(rows);
  Unit* w = f.unit(0, "warrior", UnitField::at(5, 10));
  const Vec2 guard = w->pos;
  Unit* p = f.unit(1, "pawn", UnitField::at(20, 10));
  ASSERT_EQ(WorldMap::cell_of(p->pos), Cell(20, 10));
  w->order_attack(*p);
  w->guard_pos = guard;
  int most = 0;
  bool skipped = false;
  int last = 0;
  const double t = run_until(f, 30.0, [&] {
    if (w->_chase_fail > last + 1) skipped = true;
    last = w->_chase_fail;
    most = std::max(most, w->_chase_fail);
    return w->target_id == -1;
  });
  ASSERT_GT(t, 0.0);
  EXPECT_FALSE(skipped);
  EXPECT_EQ(most, 3);
  EXPECT_EQ(w->_chase_fail, 0);
  EXPECT_EQ(w->state, S::MOVE);
  ASSERT_GT(run_until(f, 30.0, [&] { return w->state == S::IDLE; }), 0.0);
  EXPECT_EQ(w->pos, guard);
}

// ---------------------------------------------------------------- swings

TEST(CombatSwing, LandsAfterItsTargetWalkedAwayButNotAfterTheOrderWasDropped) {
  for (bool dropped : {false, true}) {
    UnitField f;
    Unit* w = f.unit(0, "warrior", UnitField::at(10, 10));
    Unit* p = f.unit(1, "pawn", w->pos + Vec2(40.0, 0.0));
    toughen(p);
    p->order_stop();
    w->order_attack(*p);
    ASSERT_GT(run_until(f, 2.0, [&] { return w->swing >= 0.0; }), 0.0);
    EXPECT_EQ(p->hp, BIG_HP);
    p->pos += Vec2(400.0, 0.0);  // gone far out of reach during the swing
    if (dropped) w->order_move(w->pos + Vec2(0.0, 100.0));
    run(f, 0.26);
    EXPECT_EQ(p->hp, dropped ? BIG_HP : BIG_HP - 14.0) << (dropped ? "order dropped" : "walked away");
  }
}

TEST(CombatSwing, TimingByKindAndRank) {
  struct Row {
    const char* kind;
    int rank;
    double swing;
    double cooldown;
  };
  const Row rows[] = {
      {"warrior", 0, 0.25, 1.0}, {"warrior", 3, 0.25, 1.0 / 1.18}, {"archer", 0, 0.35, 1.2}, {"siege", 0, 0.45, 4.5}};
  for (const Row& r : rows) {
    UnitField f;
    Unit* a = f.unit(0, r.kind, UnitField::at(10, 10));
    Unit* p = f.unit(1, "pawn", a->pos + Vec2(40.0, 0.0));
    a->rank = r.rank;
    a->target_id = p->id;
    a->state = S::ATTACK;
    a->_sim_attack(UnitField::DT);
    EXPECT_DOUBLE_EQ(a->swing, r.swing) << r.kind;
    EXPECT_DOUBLE_EQ(a->cooldown, r.cooldown) << r.kind;
    EXPECT_EQ(a->anim, "attack");
  }
}

// ---------------------------------------------------------------- monks

TEST(CombatMonk, HealsAHurtFriendFarAwayAndTurnsFromFightingToHealing) {
  UnitField f(test::meadow(40, 12));
  Unit* monk = f.unit(0, "monk", UnitField::at(4, 6));
  Unit* hurt = f.unit(0, "warrior", monk->pos + Vec2(1100.0, 0.0));
  hurt->order_stop();
  hurt->hp = 100.0;  // of 170
  hurt->last_hurt = 0.0;
  // It walks there and heals 20 a swing.
  ASSERT_GT(run_until(f, 20.0, [&] { return hurt->hp > 100.0; }), 0.0);
  EXPECT_NEAR(hurt->hp, 120.0, 1e-9);
  run_until(f, 20.0, [&] { return !(hurt->hp < hurt->max_hp); });
  EXPECT_EQ(hurt->hp, hurt->max_hp);
  run(f, 0.5);
  EXPECT_NE(monk->target_id, hurt->id);

  // Fighting an enemy, it turns to a friend in need within 0.8 s.
  Unit* foe = f.unit(1, "pawn", monk->pos + Vec2(150.0, 0.0));
  toughen(foe);
  foe->order_stop();
  monk->order_attack(*foe);
  run(f, 0.1);
  ASSERT_EQ(monk->target_id, foe->id);
  hurt->hp = 100.0;
  hurt->pos = monk->pos + Vec2(0.0, 120.0);
  const double took = run_until(f, 1.5, [&] { return monk->target_id == hurt->id; });
  EXPECT_GT(took, 0.0);
  EXPECT_LE(took, 0.8 + 1e-9);
}

// ---------------------------------------------------------------- two processes

#ifdef EWT_SIM_TRACE_PATH
std::string trace(int seed) {
  const std::string command = std::string("'") + EWT_SIM_TRACE_PATH + "' battle " + std::to_string(seed) + " 2400 200";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::string();
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  pclose(pipe);
  return out;
}

TEST(CombatDeterminism, TwoProcessesFightTheSameBattle) {
  const std::string a = trace(4242);
  const std::string b = trace(4242);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // A real battle: both armies lost soldiers, and missiles flew.
  const size_t last = a.rfind('\n', a.size() - 2);
  long long tick = 0, hash = 0;
  int alive0 = 0, alive1 = 0;
  size_t missiles = 0;
  ASSERT_EQ(std::sscanf(a.c_str() + (last == std::string::npos ? 0 : last + 1), "%lld %lld %d %d %zu", &tick, &hash,
                        &alive0, &alive1, &missiles),
            5);
  EXPECT_EQ(tick, 2400);
  EXPECT_LT(alive0, 100);
  EXPECT_LT(alive1, 100);
  // Another seed fights another battle.
  EXPECT_NE(trace(4243), a);
}
#endif

}  // namespace
}  // namespace ewt
