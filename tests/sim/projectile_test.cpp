/*
 * Follows missiles from launch to impact on a small field and measures the damage they leave. They
 * are launched directly with spawn_projectile, by the shooter's _land_hit, or by a full attack
 * order; fly_out then ticks the match until the missile list is empty. The match owns the missiles
 * and frees them on landing, so what a test needs from one must be read before that tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "recording_presenter.h"
#include "sim/projectile.h"
#include "unit_test_field.h"

namespace ewt {
namespace {

using test::UnitField;

// High enough that no hit here kills, so the damage can be read as BIG_HP minus the hit points
// left.
constexpr double BIG_HP = 5000.0;

void toughen(Entity* e) { e->hp = e->max_hp = BIG_HP; }

// The cast holds because the missiles in these tests come from the match's own launch code and are
// Projectiles. The pointer is good only until the missile lands.
Projectile* last_missile(Match& m) {
  return m.projectiles.empty() ? nullptr : static_cast<Projectile*>(m.projectiles.back().get());
}

// Ticks the match until no missile is left; the ticks taken, or -1.
int fly_out(UnitField& f, int limit = 200) {
  // Counting from 1 makes the result the number of ticks run, so a missile that lands in the first
  // tick gives 1.
  for (int i = 1; i <= limit; ++i) {
    f.m._tick(UnitField::DT);
    f.m.end_frame();
    if (f.m.projectiles.empty()) return i;
  }
  return -1;
}

// Shooters stand still and never fight back on their own.
Unit* still(Unit* u) {
  u->order_stop();
  u->scan = 1e9;
  return u;
}

TEST(ProjectileFlight, FlightTimeFromDistanceAndSpeedWithinItsBounds) {
  struct Row {
    const char* kind;
    double dx;  // horizontal distance between shooter and target
    double dur;
  };
  // Launch 30 px and aim 24 px above the ground points: 6 px of height between them.
  const Row rows[] = {
      {"arrow", 50.0, 0.15},                               // short: the lowest bound
      {"arrow", 210.0, std::sqrt(210.0 * 210.0 + 36.0) / 700.0},
      {"arrow", 1500.0, 1.2},                              // far: the highest bound
      {"stone", 440.0, std::sqrt(440.0 * 440.0 + 36.0) / 380.0},  // about 1.158 s
      {"dynamite", 100.0, std::sqrt(100.0 * 100.0 + 36.0) / 380.0},
  };
  // The time is distance over speed, held between 0.15 and 1.2 s. The arrow over 50 px would need
  // about 0.07 s and is raised to 0.15; over 1500 px it would need about 2.14 s and is cut to 1.2.
  // Over 210 px it takes about 0.30 s, within both bounds.
  for (const Row& r : rows) {
    UnitField f;
    Unit* a = still(f.unit(0, "archer", UnitField::at(5, 10)));
    Unit* t = still(f.unit(1, "pawn", a->pos + Vec2(r.dx, 0.0)));
    toughen(t);
    Projectile* p = f.m.spawn_projectile(*a, *t, r.kind, 10.0);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->dur, r.dur) << r.kind << " " << r.dx;
    // It lands in the tick the flight time runs out (give or take the rounding of the sum).
    const double flown = fly_out(f) * UnitField::DT;
    // Ticks come in whole steps, so the measured time may exceed the flight time by up to one step
    // but must not fall short of it.
    EXPECT_GE(flown, r.dur - 1e-9) << r.kind << " " << r.dx;
    EXPECT_LE(flown, r.dur + UnitField::DT + 1e-9) << r.kind << " " << r.dx;
  }
  UnitField f;
  Unit* a = f.unit(0, "siege", UnitField::at(5, 10));
  Unit* t = f.unit(1, "pawn", a->pos + Vec2(440.0, 0.0));
  ASSERT_NE(t, nullptr);
  Projectile* p = f.m.spawn_projectile(*a, *t, "stone", 1.0);
  EXPECT_NEAR(p->dur, 1.158, 0.0005);
  // An unknown kind gives a null pointer and adds nothing to the list, which still holds only the
  // stone.
  EXPECT_EQ(f.m.spawn_projectile(*a, *t, "pebble", 1.0), nullptr);
  EXPECT_EQ(f.m.projectiles.size(), 1u);
}

TEST(ProjectileFlight, ArrowFollowsARunningUnitAStoneDoesNotButStillHits) {
  for (const char* kind : {"arrow", "stone"}) {
    UnitField f;
    const bool arrow = std::string(kind) == "arrow";
    Unit* a = still(f.unit(0, arrow ? "archer" : "siege", UnitField::at(5, 10)));
    Unit* t = f.unit(1, "warrior", a->pos + Vec2(500.0, 0.0));
    toughen(t);
    t->order_move(t->pos + Vec2(0.0, 400.0));
    // The point a missile is aimed at in the moment of launch, kept to compare with where it comes
    // down.
    const Vec2 aimed = t->pos + Vec2(0.0, Projectile::AIM_LIFT);
    Projectile* p = f.m.spawn_projectile(*a, *t, kind, 20.0);
    ASSERT_NE(p, nullptr);
    Vec2 landed;
    double highest = 0.0;
    for (int i = 0; i < 200 && !f.m.projectiles.empty(); ++i) {
      // Read before the tick, because the missile is freed in the tick in which it lands. For the
      // same reason the list is checked again before p is used below.
      landed = p->target_pos;
      f.m._tick(UnitField::DT);
      if (f.m.projectiles.empty()) break;
      // The point on the straight line from launch to target at the same share of the flight. t
      // runs from 0 to 1 and may overshoot in the last step, hence the limit.
      const Vec2 ground = p->start + (p->target_pos - p->start) * std::min(p->t, 1.0);
      // y grows downwards, so the difference is the height of the arc above that line: about 40 px
      // for an arrow and 170 for a stone.
      highest = std::max(highest, ground.y - p->pos.y);
    }
    ASSERT_TRUE(f.m.projectiles.empty());
    if (arrow) {
      EXPECT_GT(landed.y - aimed.y, 50.0) << "the arrow steered after the runner";
      EXPECT_NEAR(highest, 40.0, 1.0);
    } else {
      EXPECT_EQ(landed, aimed) << "a stone flies to the point fixed at launch";
      EXPECT_NEAR(highest, 170.0, 1.0);
    }
    // Either way the runner is hit (pierce / siege on heavy armour 2).
    const double factor = arrow ? 0.9 : 0.6;
    // The factor is applied first and armour is taken off afterwards: 20 * 0.9 - 2 = 16 for the
    // arrow and 20 * 0.6 - 2 = 10 for the stone.
    EXPECT_NEAR(BIG_HP - t->hp, 20.0 * factor - 2.0, 1e-9) << kind;
  }
}

TEST(ProjectileImpact, AStoneHurtsOnlyItsTarget) {
  UnitField f;
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  Unit* cat = still(f.unit(0, "siege", UnitField::at(4, 10)));
  Building* house = f.building(1, "house", Cell(10, 9));
  ASSERT_NE(house, nullptr);
  Unit* beside = still(f.unit(1, "warrior", house->pos + Vec2(0.0, 20.0)));
  Unit* own = still(f.unit(0, "warrior", house->pos + Vec2(30.0, 20.0)));
  const double house_hp = house->hp;
  // Setting the target and calling _land_hit releases the shot at once, without waiting for the
  // swing of a real attack.
  cat->target_id = house->id;
  cat->_land_hit();
  ASSERT_NE(last_missile(f.m), nullptr);
  EXPECT_EQ(last_missile(f.m)->kind, "stone");
  ASSERT_GT(fly_out(f), 0);
  // 50 * 2.5 = 125, with no armour taken off.
  EXPECT_NEAR(house_hp - house->hp, 50.0 * 2.5, 1e-9);  // siege on a building
  EXPECT_EQ(beside->hp, beside->max_hp);
  EXPECT_EQ(own->hp, own->max_hp);
  EXPECT_NE(std::find(rec.sounds.begin(), rec.sounds.end(), "explosion"), rec.sounds.end());
  // rec was declared after the field and is destroyed before it, so the match has to let go of the
  // presenter first.
  f.m.set_presenter(nullptr);
}

TEST(ProjectileImpact, DynamiteFromADeadBomberHurtsOnlyEnemiesWithFalloff) {
  UnitField f;
  Unit* bomber = still(f.unit(1, "goblin_tnt", UnitField::at(5, 10)));
  const Vec2 c = bomber->pos + Vec2(200.0, 0.0);
  Unit* target = still(f.unit(0, "pawn", c));
  Unit* near = still(f.unit(0, "pawn", c + Vec2(35.0, 0.0)));
  Unit* rim = still(f.unit(0, "pawn", c + Vec2(0.0, 69.0)));
  Unit* outside = still(f.unit(0, "pawn", c + Vec2(-70.0, 0.0)));
  Unit* friend_ = still(f.unit(1, "goblin_torch", c + Vec2(0.0, -10.0)));
  // The target is left out, because it has to die in the blast.
  for (Unit* u : {near, rim, outside, friend_}) toughen(u);
  target->hp = 10.0;  // dies in the blast
  // Kept by value, since the unit may no longer exist by the time the blast is over.
  const EntityId target_id = target->id;
  bomber->target_id = target->id;
  bomber->_land_hit();
  Projectile* p = last_missile(f.m);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, "dynamite");
  // The missile carries its owner's clan itself, so the blast can still tell friend from enemy
  // after the bomber is gone.
  EXPECT_EQ(p->shooter_owner, 1);
  f.m.remove_entity(bomber->id);  // the bomber falls while its stick flies
  f.m.end_frame();
  int64_t kills = f.m.players[1].kills;
  int64_t honour = f.m.players[1].honour;
  ASSERT_GT(fly_out(f), 0);
  EXPECT_EQ(f.m.get_entity(target_id), nullptr);
  // Damage falls in a straight line from full at the centre to half at 70 px: 26 * 0.75 = 19.5 at
  // 35 px and about 13.2 at 69 px. At exactly 70 px nothing is dealt, as the unit outside shows.
  EXPECT_NEAR(BIG_HP - near->hp, 26.0 * (1.0 - 35.0 / 70.0 * 0.5), 1e-9);
  EXPECT_NEAR(BIG_HP - rim->hp, 26.0 * (1.0 - 69.0 / 70.0 * 0.5), 1e-9);
  EXPECT_EQ(outside->hp, BIG_HP);
  EXPECT_EQ(friend_->hp, BIG_HP);
  // Nobody threw it any more: no kill and no honour for the goblins.
  EXPECT_EQ(f.m.players[1].kills, kills);
  EXPECT_EQ(f.m.players[1].honour, honour);
}

TEST(ProjectileImpact, ATargetDeadInFlightTakesNothingAndNobodyElseIsHit) {
  UnitField f;
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  Unit* a = still(f.unit(0, "archer", UnitField::at(5, 10)));
  Unit* t = still(f.unit(1, "pawn", a->pos + Vec2(250.0, 0.0)));
  // Stands on the very spot where the arrow will come down, so a hit decided by position instead
  // of by target would show.
  Unit* stand_in = still(f.unit(1, "pawn", t->pos));
  toughen(stand_in);
  a->target_id = t->id;
  a->_land_hit();
  ASSERT_EQ(f.m.projectiles.size(), 1u);
  f.m._tick(UnitField::DT);
  f.m.remove_entity(t->id);
  f.m.end_frame();
  // Drops the sounds of the launch, so that only those of the landing are compared.
  rec.sounds.clear();
  ASSERT_GT(fly_out(f), 0);
  EXPECT_EQ(stand_in->hp, BIG_HP);
  EXPECT_EQ(a->hp, a->max_hp);
  EXPECT_EQ(rec.sounds, std::vector<std::string>{"arrow_hit"});
  f.m.set_presenter(nullptr);
}

TEST(ProjectileImpact, AVanishedShooterMeansNoAttacker) {
  for (bool shooter_lives : {true, false}) {
    UnitField f;
    Unit* a = still(f.unit(0, "archer", UnitField::at(5, 10)));
    // Not made to stand still like the other targets, because the test looks at whether it strikes
    // back.
    Unit* t = f.unit(1, "warrior", a->pos + Vec2(250.0, 0.0));
    toughen(t);
    // With a shooter the hit costs 15 * 0.9 - 2 = 11.5 hit points, and without one 15 - 2 = 13.
    // Armour counts in both cases.
    a->target_id = t->id;
    a->_land_hit();
    if (!shooter_lives) {
      f.m.remove_entity(a->id);
      f.m.end_frame();
    }
    ASSERT_GT(fly_out(f), 0);
    // pierce on heavy is 0.9 with a shooter; a hit without one has no type factor.
    EXPECT_NEAR(BIG_HP - t->hp, (shooter_lives ? 15.0 * 0.9 : 15.0) - 2.0, 1e-9);
    // Only a living shooter draws a reaction.
    EXPECT_EQ(t->state == S::ATTACK, shooter_lives);
  }
}

TEST(ProjectileLaunch, EachShooterThrowsItsOwnKind) {
  struct Row {
    const char* faction;
    const char* kind;
    const char* missile;
  };
  // The missile depends on faction and kind together: an archer shoots arrows for humans but bombs
  // for goblins, and a raider throws bones only as a goblin. Rows without a missile name are melee
  // fighters.
  const Row rows[] = {
      {"human", "archer", "arrow"},   {"goblin", "archer", "bomb"},      {"human", "monk", "spark"},
      {"human", "siege", "stone"},    {"goblin", "siege", "cannonball"}, {"goblin", "raider", "bone"},
      {"human", "goblin_tnt", "dynamite"}, {"human", "warrior", ""},     {"human", "raider", ""},
  };
  for (const Row& r : rows) {
    UnitField f;
    // Replaces the clan's state before the shooter is created, so that the unit belongs to the
    // right faction from the start.
    f.m.players[0] = PlayerState::fresh(r.faction);
    Unit* a = still(f.unit(0, r.kind, UnitField::at(5, 10)));
    Unit* t = still(f.unit(1, "pawn", a->pos + Vec2(40.0, 0.0)));
    toughen(t);
    a->target_id = t->id;
    a->_land_hit();
    Projectile* p = last_missile(f.m);
    if (*r.missile == '\0') {
      EXPECT_EQ(p, nullptr) << r.faction << " " << r.kind;
      EXPECT_LT(t->hp, BIG_HP) << "a melee blow lands at once";
      continue;
    }
    ASSERT_NE(p, nullptr) << r.faction << " " << r.kind;
    EXPECT_EQ(p->kind, r.missile);
    // A missile starts above the feet of its shooter, not at the shooter's ground position.
    EXPECT_EQ(p->start, a->pos + Vec2(0.0, Projectile::LAUNCH_LIFT));
    EXPECT_EQ(t->hp, BIG_HP) << "the damage waits for the arrival";
    ASSERT_GT(fly_out(f), 0);
    EXPECT_LT(t->hp, BIG_HP);
  }
}

TEST(ProjectileLaunch, AnArcherInReachShootsAfterItsSwingAndTheArrowLands) {
  UnitField f;
  Unit* a = f.unit(0, "archer", UnitField::at(5, 10));
  Unit* t = still(f.unit(1, "pawn", a->pos + Vec2(250.0, 0.0)));
  toughen(t);
  // A real order this time, so the swing and its delay are part of the test, unlike with
  // _land_hit.
  a->order_attack(*t);
  int launched_at = -1;
  for (int i = 1; i <= 120 && launched_at < 0; ++i) {
    f.m._tick(UnitField::DT);
    // Recorded once, at the first tick that leaves a missile in the list; the loop then ends. If
    // no shot comes within 120 ticks it stays -1, and the timing check fails.
    if (!f.m.projectiles.empty()) launched_at = i;
  }
  // The first swing starts in the first tick and lets go 0.35 s later.
  EXPECT_NEAR((launched_at - 1) * UnitField::DT, 0.35, UnitField::DT + 1e-9);
  ASSERT_GT(fly_out(f), 0);
  // 15 * 1.1 = 16.5: arrows do extra damage to a peasant, and no armour is taken off.
  EXPECT_NEAR(BIG_HP - t->hp, 15.0 * 1.1, 1e-9);
}

}  // namespace
}  // namespace ewt
