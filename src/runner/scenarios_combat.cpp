// Small fights and marches on a real map: "--crowd-test" (melee crowding,
// a walker through a line of friends, a mixed group's pace), "--monk-test"
// (healing) and "--battle-test" (an army that engages together, fights
// through an attack-move and keeps its formation).
#include <algorithm>
#include <cmath>
#include <map>

#include "core/format.h"
#include "runner/run.h"
#include "runner/scenario_kit.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/map/world_map.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/controls.h"

namespace ewt {

namespace {

using namespace scenkit;

// Stages small fights and marches in a fresh skirmish and judges them by measured numbers, not by
// pictures. A routine spawns its units through put or spawn_unit, gives them orders, then steps on
// tick by tick while it samples positions, states and hit points. Units are held as ids across
// waits and looked up again afterwards, because a unit may die and the match may go in between; a
// lost match ends the run with 1. The parts of a routine run one after another in the same match,
// so what one part leaves behind, such as the surviving army in battle_test, is the start of the
// next. Failed parts are counted and turn the exit code from 0 to 1.
EntityId put(Match& m, int owner, const std::string& kind, Vec2 at) {
  Unit* u = m.spawn_unit(owner, kind, at);
  return u != nullptr ? u->id : -1;
}

// A living unit swinging at or shooting a target in reach.
bool hitting(const Match& m, const Unit& u, double margin) {
  // The ATTACK state alone is not enough, since a unit may hold it without its target in reach.
  // The distance is measured between centres, so the target's radius is added to the range; margin
  // gives a few pixels of slack.
  if (u.state != S::ATTACK || u.def == nullptr) return false;
  const Entity* t = m.get_entity(u.target_id);
  if (t == nullptr || t->dead) return false;
  return u.pos.distance_to(t->pos) <= u.def->range + t->radius + margin;
}

// --- crowd ---

Routine crowd_test(Run& run) {
  const std::string sw = "--crowd-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw, true);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  const Vec2 spot = walkable_spot(m->map, o.castle_pos + Vec2(700.0, 400.0));
  int failures = 0;

  // 20 against 20.
  std::vector<EntityId> ours, theirs;
  // Each side stands in four columns of five, mirrored about spot. For i = 7, dx is 50 and dy is
  // 0, so the pair starts 210 px left and right of spot. The front columns (dx = 150) begin 220 px
  // apart.
  for (int i = 0; i < 20; ++i) {
    const double dx = 50.0 * (i / 5), dy = -120.0 + 60.0 * (i % 5);
    const EntityId a = put(*m, 0, "warrior", spot + Vec2(-260.0 + dx, dy));
    const EntityId b = put(*m, 1, "warrior", spot + Vec2(260.0 - dx, dy));
    // A failed spawn gives -1, which is left out, so the order lists and the counts of the living
    // hold real units.
    if (a >= 0) ours.push_back(a);
    if (b >= 0) theirs.push_back(b);
  }
  // The goals lie 300 px beyond spot, on the enemy's side, so the two groups have to meet in the
  // middle.
  m->issue_command(order_to("amove", 0, ours, onto_map(m->map, spot + Vec2(300.0, 0.0))));
  m->issue_command(order_to("amove", 1, theirs, onto_map(m->map, spot - Vec2(300.0, 0.0))));
  run.speed(4.0, 16);
  int crowding = 0, engagement = 0;
  double t0 = m->time;
  for (;;) {
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    // Counts the attackers per target for this one tick. It is built anew every tick; kept longer,
    // it would add up attackers that came one after another and report crowding that did not
    // happen.
    std::map<EntityId, int> on;
    int total = 0;
    for (const std::vector<EntityId>* side : {&ours, &theirs}) {
      for (EntityId id : *side) {
        const Unit* u = unit(m, id);
        if (u == nullptr || !hitting(*m, *u, 6.0)) continue;
        ++total;
        // The count goes up before it is compared, so the third attacker on one target raises
        // crowding to 3 at once.
        crowding = std::max(crowding, ++on[u->target_id]);
      }
    }
    // The peak of a single tick, not a sum over the fight.
    engagement = std::max(engagement, total);
    // Ends when either side is wiped out, or after 90 game seconds if neither is.
    if (m->time - t0 >= 90.0 || living(*m, ours) == 0 || living(*m, theirs) == 0) break;
  }
  {
    // Two opposite demands: not too many on one enemy (one over MELEE_SLOTS is tolerated), yet at
    // least 24 of the 40 busy at the same moment. Holding everybody back would meet the first and
    // fail the second.
    const bool ok = crowding <= Match::MELEE_SLOTS + 1 && engagement >= 24;
    failures += ok ? 0 : 1;
    Tester::line("%s 20 v 20: at most %d on one enemy, up to %d of 40 swinging at once, %d v %d left after %ds",
                 ok ? "PASS" : "FAIL", crowding, engagement, living(*m, ours), living(*m, theirs),
                 static_cast<int>(m->time - t0));
  }
  // The survivors are cleared away, or they would fight or block the walker in the next part.
  remove_all(*m, ours);
  remove_all(*m, theirs);

  // A walker through a line of guarding friends.
  std::vector<EntityId> line;
  // Seven soldiers stand 60 px apart, from 180 px on one side of spot to 180 px on the other. The
  // one with i = 3 stands on spot itself, right in the walker's straight path.
  for (int i = 0; i < 7; ++i) {
    if (Unit* u = m->spawn_unit(0, "warrior", spot + Vec2(0.0, -180.0 + 60.0 * i))) {
      // The guard position is the place where the soldier was made; further down it is the mark
      // from which stepping aside is measured.
      u->guard_pos = u->pos;
      line.push_back(u->id);
    }
  }
  const EntityId walker = put(*m, 0, "warrior", spot + Vec2(-260.0, 0.0));
  const Vec2 goal = walkable_spot(m->map, spot + Vec2(260.0, 0.0));
  m->issue_command(order_to("move", 0, {walker}, goal));
  // The loop below stops as soon as the walker is not in MOVE. Without these ticks it could look
  // before the order has taken effect and end at once.
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  t0 = m->time;
  for (;;) {
    const Unit* w = unit(m, walker);
    if (w == nullptr || w->state != S::MOVE || m->time - t0 >= 20.0) break;
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
  }
  {
    int aside = 0;
    for (EntityId id : line) {
      const Unit* u = unit(m, id);
      // A friend counts as having stepped aside if it is over 20 px from its post or still moving
      // when the walk ends. The number is reported but does not decide the result.
      if (u != nullptr && (u->pos.distance_to(u->guard_pos) > 20.0 || u->state == S::MOVE)) ++aside;
    }
    const Unit* w = unit(m, walker);
    // -1 stands for a walker that is gone. It would pass the "under 40 px" test, which is why ok
    // asks for the walker as well.
    const double left = w != nullptr ? w->pos.distance_to(goal) : -1.0;
    const bool ok = w != nullptr && left < 40.0;
    failures += ok ? 0 : 1;
    Tester::line("%s walker got through the line in %.1fs (%d friends stepped aside), ends %d px from the spot",
                 ok ? "PASS" : "FAIL", m->time - t0, aside, static_cast<int>(left));
  }
  remove_all(*m, line);
  remove_all(*m, {walker});

  // A mixed group does not crawl at its slowest member's pace.
  std::vector<EntityId> group;
  // Ids go in unchecked here, so that the places in the list stay fixed: 0 to 2 are the riders, 3
  // is the siege unit, even if a spawn failed.
  for (int i = 0; i < 3; ++i) group.push_back(put(*m, 0, "lancer", spot + Vec2(-300.0, -60.0 + 60.0 * i)));
  group.push_back(put(*m, 0, "siege", spot + Vec2(-360.0, 0.0)));
  m->issue_command(order_to("move", 0, group, walkable_spot(m->map, spot + Vec2(600.0, 0.0))));
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  const Unit* rider = unit(m, group[0]);
  const Unit* cat = unit(m, group[3]);
  // Positions and speed are copied before the wait, as the unit pointers must not be used after
  // it.
  const Vec2 rider0 = rider != nullptr ? rider->pos : Vec2();
  const Vec2 cat0 = cat != nullptr ? cat->pos : Vec2();
  const double own_speed = rider != nullptr ? rider->speed : 0.0;
  co_await s.wait(2.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  {
    rider = unit(m, group[0]);
    cat = unit(m, group[3]);
    // Pixels covered in two game seconds, halved to px/s. This is the straight distance between
    // two points, so a detour makes the unit look slower than it walked.
    const double rs = rider != nullptr ? rider->pos.distance_to(rider0) / 2.0 : 0.0;
    const double cs = cat != nullptr ? cat->pos.distance_to(cat0) / 2.0 : 0.0;
    // The rider must reach 70% of its own speed and be 1.3 times as fast as the siege unit. With
    // an own speed of 150, a rider at 120 passes the first test (over 105), and the second as long
    // as the siege unit is below about 92.
    const bool ok = rider != nullptr && cat != nullptr && rs > 0.7 * own_speed && rs > 1.3 * cs;
    failures += ok ? 0 : 1;
    Tester::line("%s mixed group: riders %d px/s (own speed %d), catapult %d px/s", ok ? "PASS" : "FAIL",
                 static_cast<int>(rs), static_cast<int>(own_speed), static_cast<int>(cs));
  }
  Tester::line("%s", summary("CROWD", failures, true).c_str());
  finish(run, failures == 0 ? 0 : 1);
}

// --- monk ---

Routine monk_test(Run& run) {
  const std::string sw = "--monk-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  const Vec2 spot = o.castle_door + Vec2(0.0, 220.0);
  int failed = 0;

  const EntityId monk = put(*m, 0, "monk", spot);
  const EntityId warrior = put(*m, 0, "warrior", spot + Vec2(120.0, 0.0));
  // Neither unit gets an order to heal or be healed: the monk has to find the wounded soldier by
  // itself.
  if (Unit* u = unit(m, monk)) u->order_stop();
  if (Unit* w = unit(m, warrior)) {
    w->hp = 50.0;
    w->order_stop();
  }
  run.speed(4.0, 16);
  double t0 = m->time;
  while (m->time - t0 < 12.0) {
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
  }
  {
    const Unit* w = unit(m, warrior);
    const Unit* u = unit(m, monk);
    const int hp = w != nullptr ? static_cast<int>(w->hp) : 0;
    Tester::line("idle heal: warrior 50 -> %d HP, monk state %s target %lld", hp,
                 u != nullptr ? state_name(u->state) : "gone", static_cast<long long>(u != nullptr ? u->target_id : -1));
    // From 50 HP the soldier must gain more than 30. The value is cut to a whole number first, so
    // 80.9 counts as 80 and fails.
    failed += hp > 80 ? 0 : 1;
  }

  // Healing beside a fight.
  int healed = 0;
  EntityId goblin = -1;
  // If the soldier is gone, the whole fight is skipped and healed stays 0, which fails the check
  // below.
  if (Unit* w = unit(m, warrior)) {
    w->hp = 60.0;
    goblin = put(*m, Defs::GOBLINS, "goblin_torch", spot + Vec2(400.0, 0.0));
    const Entity* g = m->get_entity(goblin);
    // Both units get the same attack-move, so the monk is under way with the soldier instead of
    // standing idle.
    m->issue_command(order_to("amove", 0, {monk, warrior}, g != nullptr ? g->pos : spot + Vec2(400.0, 0.0)));
    double last = w->hp;
    t0 = m->time;
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
      const Unit* ww = unit(m, warrior);
      if (ww == nullptr) break;
      // Healing is the sum of the rises in HP from tick to tick; falls are skipped. With 60, 52,
      // 58, 55 the sum is 6. If a hit and a heal land in the same tick, just their net rise is
      // seen.
      if (ww->hp > last) healed += static_cast<int>(std::lround(ww->hp - last));
      last = ww->hp;
      if (m->time - t0 >= 15.0) break;
    }
  }
  {
    const Entity* g = m->get_entity(goblin);
    Tester::line("fight heal: monk healed %d HP during the fight; goblin dead: %s (the soldier kept fighting)", healed,
                 g == nullptr || g->dead ? "true" : "false");
    // Whether the goblin died is printed above but not judged; what counts is more than 20 HP
    // healed.
    failed += healed > 20 ? 0 : 1;
  }

  // Healing at a distance.
  int far_hp = 0;
  if (Unit* u = unit(m, monk)) {
    // Measured from where the monk stands now, as the fight has moved it away from its first
    // place.
    const EntityId far = put(*m, 0, "warrior", u->pos + Vec2(-900.0, 0.0));
    if (Unit* f = unit(m, far)) {
      f->order_stop();
      f->hp = 40.0;
    }
    u->order_stop();
    // Cleared after order_stop, so that whatever that call leaves in the flag does not hold for
    // this part.
    u->parked = false;
    t0 = m->time;
    for (;;) {
      const Unit* f = unit(m, far);
      // Tested before the first wait, so a soldier that could not be made ends the loop at once
      // and far_hp becomes 0, a failure.
      if (f == nullptr || f->hp >= 100.0 || m->time - t0 >= 30.0) break;
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
    }
    const Unit* f = unit(m, far);
    far_hp = f != nullptr ? static_cast<int>(f->hp) : 0;
  }
  Tester::line("far heal: monk walked over and healed the far soldier to %d HP", far_hp);
  failed += far_hp >= 100 ? 0 : 1;
  Tester::line("%s", summary("MONK", failed).c_str());
  finish(run, failed == 0 ? 0 : 1);
}

// --- battle ---

Routine battle_test(Run& run) {
  const std::string sw = "--battle-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  const Vec2 spot = walkable_spot(m->map, o.castle_pos + Vec2(500.0, 300.0));
  static const char* const kArmy[] = {"warrior", "warrior", "warrior", "archer", "archer",
                                      "warrior", "archer",  "lancer",  "monk",   "warrior"};
  std::vector<EntityId> army;
  for (int i = 0; i < 10; ++i) {
    // Two rows of five, 50 px apart in a row and 60 px between the rows. The lancer, i = 7, lands
    // at x + 0, y + 20 from spot.
    const EntityId id = put(*m, 0, kArmy[i], spot + Vec2(-100.0 + 50.0 * (i % 5), -40.0 + 60.0 * (i / 5)));
    if (id >= 0) army.push_back(id);
  }
  m->issue_command(order_to("move", 0, army, spot));
  run.speed(4.0, 16);
  // Time for the army to arrive and settle, since the first part is about soldiers already
  // standing at their post.
  co_await s.wait(24.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  int failed = 0;

  // 1. The stationed army meets eight goblins.
  std::vector<EntityId> goblins;
  for (int i = 0; i < 8; ++i) {
    // i = 0, 3 and 6 become goblin_tnt, the other five goblin_torch.
    const char* kind = i % 3 == 0 ? "goblin_tnt" : "goblin_torch";
    if (Unit* g = m->spawn_unit(Defs::GOBLINS, kind, spot + Vec2(360.0 + 40.0 * (i % 4), -60.0 + 80.0 * (i / 4)))) {
      g->order_stop();
      goblins.push_back(g->id);
    }
  }
  int engaged = 0;
  double t0 = m->time;
  while (living(*m, goblins) > 0 && m->time - t0 < 60.0) {
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    int n = 0;
    for (EntityId id : army) {
      const Unit* u = unit(m, id);
      // Goes by the state alone, without the reach test of hitting, so archers and others still
      // closing in on a target count too.
      n += u != nullptr && u->state == S::ATTACK ? 1 : 0;
    }
    engaged = std::max(engaged, n);
  }
  {
    // A goblin that could not be made counts as one still left, so a failed spawn cannot pass for
    // a victory. With 7 made and 2 alive, 8 - 7 + 2 gives 3.
    const int left = goblins.size() == 8 ? living(*m, goblins) : 8 - static_cast<int>(goblins.size()) + living(*m, goblins);
    const bool ok = left == 0 && engaged >= 6;
    failed += ok ? 0 : 1;
    Tester::line("%s stationed army: up to %d of 10 fighting at once, %d of 8 enemies left after %ds",
                 ok ? "PASS" : "FAIL", engaged, left, static_cast<int>(m->time - t0));
  }

  // 2. Attack-move through six goblins on the road.
  std::vector<std::pair<EntityId, Vec2>> starts;
  for (EntityId id : army) {
    if (Unit* u = unit(m, id)) {
      // The survivors start the second part at full health, so losses from the first fight do not
      // carry over as wounds.
      u->hp = u->max_hp;
      // The place before the march is kept with the id; group_shift later compares it with the
      // place after it.
      starts.push_back({id, u->pos});
    }
  }
  std::vector<EntityId> road;
  // Tested before the centre is worked out, which divides by the number of survivors.
  if (starts.empty()) {
    Tester::line("FAIL attack move: no army left");
    failed += 1;
  } else {
    Vec2 centre;
    for (const auto& st : starts) centre += st.second;
    centre = centre / static_cast<double>(starts.size());
    const Vec2 far = walkable_spot(m->map, ahead(m->map, centre, Vec2(900.0, 0.0)));
    // Halfway between the army's centre and its goal, so the goblins stand on the way and have to
    // be met.
    const Vec2 mid = (centre + far) / 2.0;
    for (int i = 0; i < 6; ++i) {
      if (Unit* g = m->spawn_unit(Defs::GOBLINS, "goblin_torch", mid + Vec2(-40.0 + 40.0 * (i % 3), -60.0 + 80.0 * (i / 3)))) {
        g->order_stop();
        road.push_back(g->id);
      }
    }
    // From here on orders go through the player's selection and command_at, not straight to the
    // match as in the first part.
    if (Controls* c = controls(m)) {
      std::vector<Entity*> sel;
      for (const auto& st : starts) {
        if (Unit* u = unit(m, st.first)) sel.push_back(u);
      }
      c->set_selection(sel);
      c->command_at(far);
    }
    t0 = m->time;
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
      bool all_there = true;
      for (const auto& st : starts) {
        const Unit* u = unit(m, st.first);
        // Dead soldiers do not hold the loop up; it waits for the living to come within 220 px.
        if (u != nullptr && u->pos.distance_to(far) >= 220.0) all_there = false;
      }
      if (all_there || m->time - t0 >= 60.0) break;
    }
    const int goblins_left = 6 - static_cast<int>(road.size()) + living(*m, road);
    std::vector<std::pair<Vec2, Vec2>> moves;
    int arrived = 0;
    for (const auto& st : starts) {
      const Unit* u = unit(m, st.first);
      if (u == nullptr) continue;
      moves.push_back({st.second, u->pos});
      // Arrival is judged at 260 px, a little wider than the 220 px that end the loop, so a
      // soldier jostled at the edge still counts.
      arrived += u->pos.distance_to(far) < 260.0 ? 1 : 0;
    }
    const GroupShift g = group_shift(centre, moves);
    if (g.living == 0) {
      Tester::line("FAIL attack move: no army left (%d of 6 goblins left)", goblins_left);
      failed += 1;
    } else {
      // One straggler is allowed: with 9 living, 8 arrivals are enough. The goblins must all be
      // dead.
      const bool ok = goblins_left == 0 && arrived >= g.living - 1;
      failed += ok ? 0 : 1;
      Tester::line("%s attack move: fought through (%d of 6 goblins left), %d of %d arrived; biggest place change in the group %d px",
                   ok ? "PASS" : "FAIL", goblins_left, arrived, g.living, static_cast<int>(g.biggest));
    }
  }

  // 3. A march that keeps its formation.
  std::vector<std::pair<EntityId, Vec2>> marchers;
  for (const auto& st : starts) {
    // The places are taken anew, because the attack-move has shifted the group since starts was
    // filled.
    if (Unit* u = unit(m, st.first)) marchers.push_back({u->id, u->pos});
  }
  if (marchers.empty()) {
    Tester::line("FAIL march keeps formation: no army left");
    failed += 1;
  } else {
    Vec2 c1;
    for (const auto& mm : marchers) c1 += mm.second;
    c1 = c1 / static_cast<double>(marchers.size());
    const Vec2 dest = walkable_spot(m->map, ahead(m->map, c1, Vec2(0.0, 500.0)));
    if (Controls* c = controls(m)) {
      std::vector<Entity*> sel;
      // Needs no null test: nothing has waited since marchers was filled, so these units still
      // exist.
      for (const auto& mm : marchers) sel.push_back(unit(m, mm.first));
      c->set_selection(sel);
      c->command_at(dest);
    }
    // Gives the order a tick to take effect, or the loop below might see nobody moving and stop
    // before the march began.
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    t0 = m->time;
    for (;;) {
      bool moving = false;
      for (const auto& mm : marchers) {
        const Unit* u = unit(m, mm.first);
        moving = moving || (u != nullptr && u->state == S::MOVE);
      }
      if (!moving || m->time - t0 >= 30.0) break;
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
    }
    std::vector<std::pair<Vec2, Vec2>> moves;
    for (const auto& mm : marchers) {
      if (const Unit* u = unit(m, mm.first)) moves.push_back({mm.second, u->pos});
    }
    const GroupShift g = group_shift(c1, moves);
    if (g.living == 0) {
      Tester::line("FAIL march keeps formation: no army left");
      failed += 1;
    } else {
      // The biggest shift of a soldier's place within the group must stay under 180 px.
      const bool ok = g.biggest < 180.0;
      failed += ok ? 0 : 1;
      Tester::line("%s march keeps formation: biggest place change %d px", ok ? "PASS" : "FAIL",
                   static_cast<int>(g.biggest));
    }
  }
  finish(run, failed == 0 ? 0 : 1);
}

}  // namespace

// The routines live in the unnamed namespace, so this registration is how the rest of the program
// reaches them.
void add_combat_scenarios() {
  Tester::add_scenario("--crowd-test", crowd_test);
  Tester::add_scenario("--monk-test", monk_test);
  Tester::add_scenario("--battle-test", battle_test);
}

}  // namespace ewt
