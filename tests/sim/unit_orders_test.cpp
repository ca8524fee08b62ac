/*
 * Gives orders and hits to units on a small UnitField map and checks the state, job, target and
 * path that result. The order tests mostly read the unit straight after the call. The reaction,
 * rank and idle tests also run ticks, and UnitField ticks just the units handed to it, so a foe
 * left off the list stands still. Village gives the peasant tests one busy worker, whose farm job,
 * carried water, led horse and prepaid training show what an order drops or keeps. Times are
 * checked to within a few ticks of 1/60 s.
 */
#include <gtest/gtest.h>

#include <functional>

#include "recording_presenter.h"
#include "unit_test_field.h"

namespace ewt {
namespace {

using test::UnitField;

// A peasant in the middle of everything a village gives it to do.
struct Village {
  // Must stay the first member: members are initialised in declaration order, and the initialisers
  // below all spawn through f. The pointers refer to entities held by f's match, so they are good
  // only while that match keeps them.
  UnitField f;
  Building* castle = f.building(0, "castle", Cell(2, 2));
  Building* stable = f.building(0, "stable", Cell(10, 16));
  Building* tower = f.building(0, "tower", Cell(30, 2));
  Building* barracks = f.building(0, "barracks", Cell(16, 2));
  Building* field = f.building(0, "farm", Cell(4, 20));
  Building* well = f.building(0, "well", Cell(30, 20));
  ResourceNode* tree = f.node("tree", Cell(22, 6));
  ResourceNode* led = f.node("horse", Cell(25, 24));
  ResourceNode* wild = f.node("horse", Cell(27, 26));
  Unit* pawn = f.unit(0, "pawn", UnitField::at(12, 11));

  Village() {
    // Standing job, materials in hand, a horse on the rope, training paid.
    pawn->job = "farm";
    // Job, rope and prepaid cost are written straight into the fields rather than through orders,
    // because an order could clear what an earlier one had set up. The rope needs both ends:
    // catch_id on the peasant and led_by on the horse.
    pawn->job_id = field->id;
    pawn->haul = 12.0;
    pawn->catch_id = led->id;
    led->led_by = pawn->id;
    pawn->train_paid.add("wood", 20);
  }
  int64_t wood() const { return f.m.players[0].res.get("wood"); }
};

// One row: the order to give to a fresh Village's peasant, whether it wipes the standing work, and
// the state expected directly afterwards, before a tick has run.
struct WorkCase {
  const char* order;
  std::function<void(Village&)> give;
  bool clears;
  S state;
};

// Gather, build and return are the three orders that leave the work alone; the other eleven drop
// it. An order that is added should get a row here, so that its choice is written down.
TEST(UnitOrders, WhichOrdersClearWork) {
  const std::vector<WorkCase> cases = {
      {"stop", [](Village& v) { v.pawn->order_stop(); }, true, S::IDLE},
      {"move", [](Village& v) { v.pawn->order_move(UnitField::at(20, 20)); }, true, S::MOVE},
      {"attack_move", [](Village& v) { v.pawn->order_attack_move(UnitField::at(20, 20)); }, true, S::MOVE},
      {"attack", [](Village& v) { v.pawn->order_attack(*v.f.unit(1, "warrior", UnitField::at(14, 11))); }, true,
       S::ATTACK},
      {"gather", [](Village& v) { v.pawn->order_gather(*v.tree); }, false, S::GATHER_GO},
      {"build", [](Village& v) { v.pawn->order_build(*v.barracks); }, false, S::BUILD_GO},
      {"horses", [](Village& v) { v.pawn->order_horses(*v.stable); }, true, S::CATCH},
      {"catch", [](Village& v) { v.pawn->order_catch(*v.wild); }, true, S::CATCH},
      {"garrison", [](Village& v) { v.pawn->order_garrison(*v.tower); }, true, S::MOVE},
      {"train", [](Village& v) { v.pawn->order_train(*v.barracks); }, true, S::TRAIN_GO},
      {"return", [](Village& v) { v.pawn->order_return(); }, false, S::RETURN},
      {"farm", [](Village& v) { v.pawn->order_farm(*v.field); }, true, S::FARM},
      {"water", [](Village& v) { v.pawn->order_water(*v.well); }, true, S::WELL},
      {"water_shore", [](Village& v) { v.pawn->order_water_shore(UnitField::at(34, 10)); }, true, S::WELL},
  };
  for (const WorkCase& c : cases) {
    SCOPED_TRACE(c.order);
    // A new Village for each row, since an order that clears the work would leave nothing for the
    // next row to lose.
    Village v;
    const int64_t wood_before = v.wood();
    c.give(v);
    EXPECT_EQ(v.pawn->state, c.state);
    if (c.clears) {
      EXPECT_EQ(v.pawn->haul, 0.0);
      EXPECT_EQ(v.led->led_by, -1);
      // The freed horse takes the place where it was let go as its new home.
      EXPECT_EQ(v.led->home, v.led->pos);
      EXPECT_TRUE(v.pawn->train_paid.empty());
      EXPECT_EQ(v.wood(), wood_before + 20);  // the prepaid training came back
    } else {
      // The keeping orders must leave every part as it was: the water, both ends of the rope, the
      // job with its building, and the 20 wood, which stays paid and is not refunded.
      EXPECT_EQ(v.pawn->haul, 12.0);
      EXPECT_EQ(v.pawn->catch_id, v.led->id);
      EXPECT_EQ(v.led->led_by, v.pawn->id);
      EXPECT_EQ(v.pawn->job, "farm");
      EXPECT_EQ(v.pawn->job_id, v.field->id);
      EXPECT_EQ(v.pawn->train_paid.get("wood"), 20);
      EXPECT_EQ(v.wood(), wood_before);
    }
  }
}

TEST(UnitOrders, OrdersSetTheirTargetsAndJobs) {
  {
    Village v;
    v.pawn->order_farm(*v.field);
    EXPECT_EQ(v.pawn->job, "farm");
    EXPECT_EQ(v.pawn->job_id, v.field->id);
    ASSERT_FALSE(v.pawn->path.empty());
    // The peasant walks to the building's door, so the last path point is compared with door() and
    // not with pos.
    EXPECT_EQ(v.pawn->path.back(), v.field->door());
  }
  {
    Village v;
    v.pawn->order_water_shore(UnitField::at(34, 10));
    EXPECT_EQ(v.pawn->job, "water");
    // A shore has no building to refer to, so both ids are -1 and the place is held in fetch_pos
    // alone.
    EXPECT_EQ(v.pawn->job_id, -1);
    EXPECT_EQ(v.pawn->fetch_well, -1);
    EXPECT_EQ(v.pawn->fetch_pos, UnitField::at(34, 10));
  }
  {
    Village v;
    v.pawn->order_water(*v.well);
    EXPECT_EQ(v.pawn->job_id, v.well->id);
    // A fetch_pos that is not finite means that no shore spot is set. back_to_water relies on this
    // below to tell the shore case from having nowhere to go.
    EXPECT_FALSE(v.pawn->fetch_pos.is_finite());
    // Back from a delivery: the well again; without it the shore spot; else stop.
    v.pawn->back_to_water();
    EXPECT_EQ(v.pawn->state, S::WELL);
    EXPECT_EQ(v.pawn->job_id, v.well->id);
    // The spot is set while the well still stands; removing the well is what makes the next call
    // fall through to the shore.
    v.pawn->fetch_pos = UnitField::at(34, 10);
    v.f.m.remove_entity(v.well->id);
    v.pawn->back_to_water();
    EXPECT_EQ(v.pawn->job_id, -1);
    EXPECT_EQ(v.pawn->path.back(), UnitField::at(34, 10));
    // Now both the well and the spot are gone, so the last choice is left: stop, which parks the
    // peasant.
    v.pawn->fetch_pos = Vec2(Unit::INF, Unit::INF);
    v.pawn->back_to_water();
    EXPECT_TRUE(v.pawn->parked);
  }
  {
    Village v;
    v.pawn->order_return();
    EXPECT_EQ(v.pawn->target_id, v.castle->id);
    EXPECT_EQ(v.pawn->job, "farm");  // job and cargo stay
    // With its one drop-off gone, a second return order has no target and ends as a stop. The
    // castle pointer is not used after this.
    v.f.m.remove_entity(v.castle->id);
    v.pawn->order_return();
    EXPECT_EQ(v.pawn->state, S::IDLE);
    EXPECT_TRUE(v.pawn->parked);
  }
  {
    // A wild horse within reach: catching it for the stable.
    Village v;
    v.pawn->order_horses(*v.stable);
    // The led horse at (25, 24) is nearer to both peasant and stable than the wild one at (27,
    // 26), yet the wild one is expected, even though this same order lets the led one go.
    EXPECT_EQ(v.pawn->catch_id, v.wild->id);
    EXPECT_EQ(v.pawn->job, "horses");
    EXPECT_EQ(v.pawn->job_id, v.stable->id);
    // A full stable: waiting idle at hand with the job.
    Village w;
    // Five horses count as a full stable here. The job is still taken on, but no horse is chosen
    // and no path is made.
    w.stable->horses = 5;
    w.pawn->order_horses(*w.stable);
    EXPECT_EQ(w.pawn->state, S::IDLE);
    EXPECT_EQ(w.pawn->job, "horses");
    EXPECT_EQ(w.pawn->catch_id, -1);
    EXPECT_TRUE(w.pawn->path.empty());
  }
}

TEST(UnitOrders, SoldiersIgnoreBuildingAndWalkToWorkPlaces) {
  Village v;
  Unit* w = v.f.unit(0, "warrior", UnitField::at(14, 12));
  // The stop gives a known start, idle and parked with a guard point, so the checks after
  // order_build can show that nothing at all was changed.
  w->order_stop();
  const Vec2 guard = w->guard_pos;
  w->order_build(*v.barracks);
  EXPECT_EQ(w->state, S::IDLE);
  EXPECT_EQ(w->build_target, -1);
  EXPECT_EQ(w->guard_pos, guard);
  EXPECT_TRUE(w->parked);

  w->order_farm(*v.field);
  EXPECT_EQ(w->state, S::MOVE);
  // For a soldier a work order is a plain walk: the door or shore spot becomes its guard point and
  // no job is stored.
  EXPECT_EQ(w->guard_pos, v.field->door());
  EXPECT_TRUE(w->job.empty());
  w->order_water(*v.well);
  EXPECT_EQ(w->guard_pos, v.well->door());
  w->order_water_shore(UnitField::at(34, 10));
  EXPECT_EQ(w->guard_pos, UnitField::at(34, 10));
  w->order_attack_move(UnitField::at(20, 20));
  EXPECT_TRUE(w->amove);
  EXPECT_EQ(w->amove_dest, UnitField::at(20, 20));
}

TEST(UnitOrders, MonkToldToAttackABuildingAttackMovesToIt) {
  Village v;
  Building* foe = v.f.building(1, "house", Cell(20, 14));
  Unit* monk = v.f.unit(0, "monk", UnitField::at(14, 12));
  monk->order_attack(*foe);
  EXPECT_EQ(monk->state, S::MOVE);
  EXPECT_TRUE(monk->amove);
  // The attack-move goes to the building's pos, not its door, and target_id stays -1 because the
  // building itself is never taken as a target.
  EXPECT_EQ(monk->amove_dest, foe->pos);
  EXPECT_EQ(monk->target_id, -1);
}

TEST(UnitOrders, GarrisonEntersOnArrivalOrWaitsAtAFullDoor) {
  Village v;
  Unit* a = v.f.unit(0, "archer", UnitField::at(26, 8));
  a->order_garrison(*v.tower);
  v.f.run_until({a}, 10.0, [&] { return a->dead; });
  EXPECT_TRUE(a->dead);
  ASSERT_EQ(v.tower->garrison.size(), 1u);
  EXPECT_EQ(v.tower->garrison[0].kind, "archer");
  // Entering marks the unit dead and takes it out of the id lookup; from then on it exists as an
  // entry in the tower's garrison list. The test still reads the unit object itself after that.
  EXPECT_EQ(v.f.m.get_entity(a->id), nullptr);

  // One archer is inside already, so this adds two blank entries to reach three. The second archer
  // starts from the same cell and differs just in what it finds at the door.
  v.tower->garrison.resize(3);  // full
  Unit* b = v.f.unit(0, "archer", UnitField::at(26, 8));
  b->order_garrison(*v.tower);
  v.f.run_until({b}, 10.0, [&] { return b->state == S::IDLE; });
  EXPECT_FALSE(b->dead);
  EXPECT_EQ(b->state, S::IDLE);
  EXPECT_EQ(b->garrison_id, -1);
  EXPECT_LT(b->pos.distance_to(v.tower->door()), 1.0);
}

// ---------------------------------------------------------------- reactions

TEST(UnitReactions, HurtPeasantFleesPastTheDropOffThenGoesBack) {
  Village v;
  Unit* foe = v.f.unit(1, "warrior", UnitField::at(8, 11));  // to the west of the peasant
  // order_gather keeps a standing job, so the farm job is removed by hand. Otherwise the field,
  // not the tree, could be what the peasant remembers to go back to.
  v.pawn->job.clear();
  v.pawn->job_id = -1;
  v.pawn->order_gather(*v.tree);
  v.pawn->cargo = 7;
  v.pawn->res_kind = "wood";
  v.pawn->hp = 24.5;  // just above 40 %
  const Vec2 from = v.pawn->pos;
  // The hit itself has to cross the line: 24.5 hp is above 40 %, and losing 5 brings it below.
  v.pawn->take_damage(5.0, foe);

  ASSERT_EQ(v.pawn->state, S::MOVE);
  EXPECT_EQ(v.pawn->flee_resume, v.tree->id);
  EXPECT_EQ(v.pawn->flee_t, Unit::FLEE_HOLD);
  EXPECT_EQ(v.pawn->cargo, 7);
  // Foe and peasant stand in the same row, four cells apart, so away is (1, 0) and the spot lies
  // 60 px to the right of the castle door, with the drop-off between it and the foe's side.
  const Vec2 away = (from - foe->pos).normalized();
  const Vec2 spot = v.castle->door() + away * 60.0;
  ASSERT_FALSE(v.pawn->path.empty());
  EXPECT_EQ(v.pawn->path.back(), spot);
  EXPECT_EQ(v.pawn->guard_pos, spot);

  // A second hit while running changes nothing.
  v.pawn->take_damage(1.0, foe);
  EXPECT_EQ(v.pawn->path.back(), spot);

  // The foe is not in the list, so it neither follows nor strikes again. run_until gives -1 on a
  // timeout, which the next check catches.
  const double ran = v.f.run_until({v.pawn}, 20.0, [&] { return v.pawn->state == S::IDLE; });
  ASSERT_GT(ran, 0.0);
  EXPECT_EQ(v.pawn->pos, spot);
  // Arrival swaps the long hold for the shorter resume time; the wait measured below starts here.
  EXPECT_EQ(v.pawn->flee_t, Unit::RESUME_AFTER_FLEE);
  // Waits 4 s at the spot, then back to the tree.
  const double waited = v.f.run_until({v.pawn}, 10.0, [&] { return v.pawn->state != S::IDLE; });
  EXPECT_NEAR(waited, 4.0, 2.0 * UnitField::DT);
  EXPECT_EQ(v.pawn->state, S::GATHER_GO);
  EXPECT_EQ(v.pawn->res_target, v.tree->id);
  EXPECT_EQ(v.pawn->flee_resume, -1);
}

TEST(UnitReactions, PeasantWithoutDropOffKeepsWorking) {
  Village v;
  Unit* foe = v.f.unit(1, "warrior", UnitField::at(8, 11));
  v.f.m.remove_entity(v.castle->id);
  v.pawn->order_gather(*v.tree);
  // Already under the 40 % line at which the peasant above fled, so the missing castle alone makes
  // the difference. It does not fight back either.
  v.pawn->hp = 20.0;
  v.pawn->take_damage(5.0, foe);
  EXPECT_EQ(v.pawn->state, S::GATHER_GO);
  EXPECT_EQ(v.pawn->flee_resume, -1);
}

TEST(UnitReactions, HealthyPeasantDefendsThenTakesItsJobBack) {
  Village v;
  Unit* foe = v.f.unit(1, "warrior", UnitField::at(13, 11));
  v.pawn->order_farm(*v.field);
  // Set after the farm order, so that whatever is missing later was lost through the hit and the
  // attack order that follows from it.
  v.pawn->cargo = 5;
  v.pawn->res_kind = "food";
  const Vec2 here = v.pawn->pos;
  v.pawn->take_damage(5.0, foe);

  EXPECT_EQ(v.pawn->state, S::ATTACK);
  EXPECT_EQ(v.pawn->target_id, foe->id);
  // The guard point is where the peasant stood when it was hit, not where the foe is.
  EXPECT_EQ(v.pawn->guard_pos, here);
  EXPECT_EQ(v.pawn->job, "");  // cleared by the attack order ...
  EXPECT_EQ(v.pawn->flee_resume, v.field->id);  // ... but remembered
  EXPECT_EQ(v.pawn->cargo, 5);
  EXPECT_EQ(v.pawn->res_kind, "food");

  // The fight ends (the foe is gone, the combat state drops to idle): 1.5 s later it farms again.
  v.f.m.remove_entity(foe->id);
  v.pawn->state = S::IDLE;
  const double waited = v.f.run_until({v.pawn}, 5.0, [&] { return v.pawn->state != S::IDLE; });
  EXPECT_NEAR(waited, 1.5, 2.0 * UnitField::DT);
  EXPECT_EQ(v.pawn->state, S::FARM);
  EXPECT_EQ(v.pawn->job, "farm");
  EXPECT_EQ(v.pawn->job_id, v.field->id);
}

TEST(UnitReactions, NearbyWorkingPeasantsAndIdleSoldiersAreAlerted) {
  Village v;
  Unit* foe = v.f.unit(1, "warrior", UnitField::at(13, 11));
  Unit* mate = v.f.unit(0, "pawn", UnitField::at(12, 13));   // ~128 px away, working
  Unit* far_mate = v.f.unit(0, "pawn", UnitField::at(12, 16));  // 320 px, too far for peasants
  // Stands in the same cell as far_mate, so the pair shows that soldiers answer from farther away
  // than peasants do.
  Unit* guard = v.f.unit(0, "warrior", UnitField::at(12, 16));
  mate->order_gather(*v.tree);
  far_mate->order_gather(*v.tree);
  v.pawn->order_gather(*v.tree);
  // No tick runs in this test, so the alarm has to be raised inside take_damage itself.
  v.pawn->take_damage(5.0, foe);
  EXPECT_EQ(mate->state, S::ATTACK);
  EXPECT_EQ(mate->flee_resume, v.tree->id);
  EXPECT_EQ(far_mate->state, S::GATHER_GO);
  EXPECT_EQ(guard->state, S::ATTACK);
  EXPECT_EQ(guard->target_id, foe->id);
}

// One row: what the soldier is busy with when the hit comes. The before function may move the
// other foe and give an order; the attacker is always placed 50 px to the left.
struct SoldierCase {
  const char* name;
  std::function<void(Unit& self, Unit& other_foe)> before;
  bool turns;   // attacks the attacker afterwards
  bool amove;   // the attack-move flag afterwards
};

TEST(UnitReactions, SoldiersTurnOnAttackersOnlyWhenFreeToDoSo) {
  const std::vector<SoldierCase> cases = {
      {"idle", [](Unit&, Unit&) {}, true, false},
      {"plain move", [](Unit& s, Unit&) { s.order_move(UnitField::at(30, 20)); }, false, false},
      {"attack move", [](Unit& s, Unit&) { s.order_attack_move(UnitField::at(30, 20)); }, true, true},
      {"fighting a far target",
       [](Unit& s, Unit& o) {
         // About 1280 px away, so the soldier is still walking to its target and is free to turn.
         // The foe is moved before the order so that the order sees the final place.
         o.pos = UnitField::at(30, 11);
         s.order_attack(o);
       },
       true, false},
      {"fighting a target in reach",
       [](Unit& s, Unit& o) {
         // At 40 px the target can be struck at once, so the soldier stays on it.
         o.pos = s.pos + Vec2(40.0, 0.0);
         s.order_attack(o);
       },
       false, false},
  };
  for (const SoldierCase& c : cases) {
    SCOPED_TRACE(c.name);
    UnitField f;
    Unit* s = f.unit(0, "warrior", UnitField::at(10, 10));
    Unit* other = f.unit(1, "warrior", UnitField::at(20, 10));
    Unit* attacker = f.unit(1, "warrior", s->pos + Vec2(-50.0, 0.0));
    c.before(*s, *other);
    s->take_damage(5.0, attacker);
    // Compared as true or false, because a soldier that does not turn may hold either no target or
    // its old one.
    EXPECT_EQ(s->target_id == attacker->id, c.turns);
    EXPECT_EQ(s->amove, c.amove);
  }
}

TEST(UnitReactions, FriendlyFireAndNeutralHitsCauseNoReaction) {
  UnitField f;
  Unit* s = f.unit(0, "warrior", UnitField::at(10, 10));
  Unit* friend_ = f.unit(0, "warrior", UnitField::at(11, 10));
  s->take_damage(5.0, friend_);
  EXPECT_EQ(s->state, S::IDLE);
  // A friend's blow causes no reaction but still stamps last_hurt, the time from which the quiet
  // seconds before healing are counted.
  EXPECT_DOUBLE_EQ(s->last_hurt, f.m.time);
  s->take_damage(5.0, nullptr);
  EXPECT_EQ(s->state, S::IDLE);
}

// ---------------------------------------------------------------- ranks

TEST(UnitRanks, ExperienceGivesRanksAndHealth) {
  struct Row {
    const char* kind;
    int64_t xp;
    int rank;
  };
  // Ranks come at 10, 25 and 50 points, with 9 and 49 just short of a step. Peasants and the
  // goblin stay at rank 0 even with 50.
  const std::vector<Row> rows = {{"warrior", 9, 0},  {"warrior", 10, 1}, {"warrior", 25, 2}, {"warrior", 49, 2},
                                 {"warrior", 50, 3}, {"pawn", 50, 0},    {"goblin_torch", 50, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(r.xp));
    UnitField f;
    Unit* u = f.unit(0, r.kind, UnitField::at(5, 5));
    ASSERT_NE(u, nullptr);
    const double base = u->max_hp;
    u->hp -= 30.0;
    u->add_xp(r.xp);
    EXPECT_EQ(u->rank, r.rank);
    EXPECT_DOUBLE_EQ(u->max_hp, base * (1.0 + r.rank * Defs::RANK_HP));
    // The bonus is added to the current health too, so the 30 lost stay lost. A warrior with base
    // 170 at rank 1 has a maximum of 190.4 and 140 + 20.4 = 160.4 hp. Ranks add up on the base and
    // do not compound.
    EXPECT_DOUBLE_EQ(u->hp, base - 30.0 + base * r.rank * Defs::RANK_HP);
  }
}

TEST(UnitRanks, RestoringARankedUnitNeverHealsIt) {
  UnitField f;
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  // A rank-2 warrior saved hurt, at 100 hp: the restorer builds a fresh one
  // (full 170 hp), puts back hp and rank, then re-derives the maximum.
  Unit* u = f.unit(0, "warrior", UnitField::at(5, 5));
  u->hp = 100.0;
  u->rank = 2;
  // With true the maximum is raised but hp gets no bonus, unlike a rank earned through add_xp, and
  // no toast is shown. Here 170 becomes 210.8 while hp stays at 100.
  u->apply_rank(true);
  EXPECT_DOUBLE_EQ(u->hp, 100.0);
  EXPECT_DOUBLE_EQ(u->max_hp, 170.0 * 1.24);
  // Saved above the maximum (a changed table): held at it.
  Unit* w = f.unit(0, "warrior", UnitField::at(6, 5));
  w->hp = 400.0;
  w->rank = 1;
  w->apply_rank(true);
  EXPECT_DOUBLE_EQ(w->max_hp, 170.0 * 1.12);
  EXPECT_DOUBLE_EQ(w->hp, 170.0 * 1.12);
  EXPECT_TRUE(rec.toasts.empty());
}

TEST(UnitRanks, RankThreeAndHeroesRegenerateAfterFiveQuietSeconds) {
  UnitField f;
  Unit* vet = f.unit(0, "warrior", UnitField::at(5, 5));
  vet->add_xp(50);
  Unit* king = f.unit(0, "king", UnitField::at(20, 20));
  Unit* plain = f.unit(0, "warrior", UnitField::at(30, 5));
  for (Unit* u : {vet, king, plain}) {
    u->order_stop();
    // Taken from max_hp after the ranks are given, so all three are short by exactly 100. The stop
    // beforehand keeps them from idle moves.
    u->hp = u->max_hp - 100.0;
    u->last_hurt = 0.0;
  }
  f.run({vet, king, plain}, 5.0);
  EXPECT_DOUBLE_EQ(vet->hp, vet->max_hp - 100.0);  // not before 5 s
  EXPECT_DOUBLE_EQ(king->hp, king->max_hp - 100.0);
  f.run({vet, king, plain}, 2.0);
  EXPECT_NEAR(vet->hp, vet->max_hp - 100.0 + 2.0 * Defs::RANK3_REGEN, 0.1);
  EXPECT_NEAR(king->hp, king->max_hp - 100.0 + 2.0 * Unit::HERO_REGEN, 0.2);
  EXPECT_DOUBLE_EQ(plain->hp, plain->max_hp - 100.0);
}

TEST(UnitRanks, SideBySideAndTheKingsAura) {
  UnitField f;
  Unit* a = f.unit(0, "warrior", UnitField::at(10, 10));
  Unit* b = f.unit(0, "warrior", a->pos + Vec2(60.0, 0.0));
  Unit* king = f.unit(0, "king", a->pos + Vec2(0.0, 200.0));
  for (Unit* u : {a, b, king}) u->order_stop();
  // The hero entry is filled by hand, and before the first tick, because near_hero is worked out
  // on that tick.
  f.m.heroes[0] = king->id;
  f.tick({a, b});
  EXPECT_FALSE(a->side_by_side);  // one other warrior is not enough
  EXPECT_TRUE(a->near_hero);
  Unit* c = f.unit(0, "warrior", a->pos + Vec2(-60.0, 0.0));
  c->order_stop();
  // Moving the king from 200 to 260 px takes him out of the aura, but the stored flags show it
  // only at the next check.
  king->pos = a->pos + Vec2(0.0, 260.0);
  f.tick({a});
  EXPECT_FALSE(a->side_by_side);  // checked every 0.5 s only
  f.run({a}, 0.5);
  EXPECT_TRUE(a->side_by_side);
  EXPECT_FALSE(a->near_hero);
}

// ---------------------------------------------------------------- idle life

TEST(UnitIdle, PeasantStrollsDrawXThenYFromTheMatchGenerator) {
  UnitField f;
  Unit* p = f.unit(0, "pawn", UnitField::at(10, 10));
  const Vec2 home = p->pos;
  // Runs tick by tick, keeping the generator as it stood before each tick.
  uint64_t before = f.m.rng.state();
  double t = 0.0;
  while (p->state == S::IDLE && t < 20.0) {
    // Kept before every tick, so when the loop ends this is the state from which the stroll's own
    // tick drew.
    before = f.m.rng.state();
    f.tick({p});
    t += UnitField::DT;
  }
  ASSERT_EQ(p->state, S::MOVE);
  // The wait depends on the id: 4 s plus the id modulo 5, so a peasant with id 7 would set off
  // after 6 s. The longest wait, 8 s, is well inside the loop's 20 s.
  EXPECT_NEAR(t, 4.0 + static_cast<double>(p->id % 5), 2.0 * UnitField::DT);
  Rng expect;
  expect.set_state(before);
  // Drawn in two statements, because C++ leaves the order of evaluating function arguments open
  // and the x draw must come first.
  const double x = expect.randf_range(-80.0, 80.0);
  const double y = expect.randf_range(-60.0, 60.0);
  ASSERT_FALSE(p->path.empty());
  EXPECT_EQ(p->path.back(), home + Vec2(x, y));
  // Equal states prove that the tick took exactly these two draws; one more or less would shift
  // all later random results of the match.
  EXPECT_EQ(f.m.rng.state(), expect.state());
  EXPECT_EQ(p->rest_pos, home);
  EXPECT_EQ(p->guard_pos, home);  // a stroll keeps the guard point
  EXPECT_TRUE(p->_strolling);
  f.run_until({p}, 5.0, [&] { return p->state == S::IDLE; });
  EXPECT_EQ(p->guard_pos, home);
  EXPECT_FALSE(p->_strolling);
}

TEST(UnitIdle, ParkedAndNeutralUnitsStayPut) {
  UnitField f;
  Unit* parked = f.unit(0, "pawn", UnitField::at(10, 10));
  parked->order_stop();
  Unit* neutral = f.unit(Defs::NEUTRAL, "pawn", UnitField::at(20, 10));
  const uint64_t before = f.m.rng.state();
  // 30 s is far beyond the 8 s an idle peasant waits at most, and an unchanged generator shows
  // that no stroll was even drawn.
  f.run({parked, neutral}, 30.0);
  EXPECT_EQ(parked->state, S::IDLE);
  EXPECT_EQ(neutral->state, S::IDLE);
  EXPECT_EQ(f.m.rng.state(), before);
}

TEST(UnitIdle, IdlePeasantWithAResourceFindsANewNode) {
  UnitField f;
  ResourceNode* tree = f.node("tree", Cell(14, 10));
  Unit* p = f.unit(0, "pawn", UnitField::at(10, 10));
  p->res_kind = "wood";
  const double t = f.run_until({p}, 10.0, [&] { return p->state != S::IDLE; });
  EXPECT_NEAR(t, 5.0, 2.0 * UnitField::DT);
  EXPECT_EQ(p->state, S::GATHER_GO);
  EXPECT_EQ(p->res_target, tree->id);
}

TEST(UnitIdle, StableCatcherTriesAgainEveryThreeSeconds) {
  UnitField f;
  Building* stable = f.building(0, "stable", Cell(10, 10));
  Unit* p = f.unit(0, "pawn", UnitField::at(8, 16));
  p->order_horses(*stable);
  ASSERT_EQ(p->state, S::IDLE);
  // Stops just short of the 3 s retry. The horse placed now is found about 0.1 s later, which
  // shows that the catcher looks on a timer and not on every tick.
  f.run({p}, 2.9);
  EXPECT_EQ(p->state, S::IDLE);
  ResourceNode* h = f.node("horse", Cell(20, 20));
  const double t = f.run_until({p}, 5.0, [&] { return p->state != S::IDLE; });
  EXPECT_GT(t, 0.0);
  EXPECT_LT(t, 0.3);
  EXPECT_EQ(p->state, S::CATCH);
  EXPECT_EQ(p->catch_id, h->id);
  EXPECT_EQ(p->job, "horses");
}

TEST(UnitIdle, SoldiersTurnAboutNowAndThen) {
  UnitField f;
  Unit* s = f.unit(0, "warrior", UnitField::at(10, 10));
  const bool facing = s->facing_left;
  const double t = f.run_until({s}, 20.0, [&] { return s->facing_left != facing; });
  // As with the strolls the id spreads the turns: 6 s plus the id modulo 7, at most 12 s. The unit
  // must not be parked by a stop first.
  EXPECT_NEAR(t, 6.0 + static_cast<double>(s->id % 7), 2.0 * UnitField::DT);
  EXPECT_EQ(s->anim, "guard");
}

}  // namespace
}  // namespace ewt
