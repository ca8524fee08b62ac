// How the village produces: "--house-test", "--dropoff-test",
// "--build-test", "--rally-test" and "--tower-test" (with "--tower-shot").
// Each opens a skirmish at level "easy" with seed 77, silences the computer
// players and stages its situation around clan 0's castle.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/console.h"
#include "core/format.h"
#include "core/text_codec.h"
#include "platform/gui_button.h"
#include "runner/run.h"
#include "runner/scenario_kit.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/map/world_map.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "world/camera_rig.h"

namespace ewt {

namespace {

using namespace scenkit;

void set_stock(Match& m, int64_t wood, int64_t gold, int64_t food, int64_t water) {
  ResourceBundle& r = m.players[0].res;
  r.set("wood", wood);
  r.set("gold", gold);
  r.set("food", food);
  r.set("water", water);
}

int64_t stock(const Match& m, const char* res) { return m.players[0].res.get(res); }

// A complete building of clan 0 on the site; -1 when it could not be made.
EntityId put_building(Match& m, const char* kind, Cell site) {
  // Taking NO_CELL here lets callers pass the result of a site search straight in. One test for a
  // negative id then covers both a missing site and a failed spawn.
  if (site == NO_CELL) return -1;
  Building* b = m.spawn_building(Defs::LOCAL, kind, site, true);
  return b != nullptr ? b->id : -1;
}

EntityId put_unit(Match& m, int owner, const char* kind, Vec2 at) {
  Unit* u = m.spawn_unit(owner, kind, at);
  return u != nullptr ? u->id : -1;
}

// Turns the queue into one line of encoded text for the log; an empty queue prints as an empty
// list.
std::string queue_text(const Building& b) {
  Value list{Array()};
  for (const QueueEntry& q : b.queue) list.push(q.to_value());
  return TextCodec::encode(list);
}

// The texts of the action bar's children ("?" for one that is no button).
std::string action_texts(const Match& m) {
  Value list{Array()};
  // A match without a HUD or without an action bar gives an empty list, not an error.
  const auto* hud = dynamic_cast<const Hud*>(m.hud.get());
  if (hud != nullptr && hud->actions) {
    for (const auto& child : hud->actions->children()) {
      const auto* b = dynamic_cast<const gui::Button*>(child.get());
      list.push(Value(b != nullptr ? b->text : std::string("?")));
    }
  }
  return TextCodec::encode(list);
}


// --- house ---

Routine house_test(Run& run) {
  const std::string sw = "--house-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  set_stock(*m, 500, 500, 500, 200);
  // The first argument for rings is 4 and the last 13, so the house stands near the castle but not
  // against it.
  const EntityId house = put_building(*m, "house", ring_search(m->map, o.castle_cell, Cell(2, 2), 4, 13));
  if (house < 0) {
    not_found(run, sw, "site");
    co_return;
  }
  // The house was spawned directly, so the population figures are recounted before they are
  // printed.
  m->recount_pop();
  const PlayerState& ps = m->players[0];
  Tester::line("house trains_pawns(): %s  pop %lld/%lld", building(m, house)->trains_pawns() ? "true" : "false",
               static_cast<long long>(ps.pop), static_cast<long long>(ps.pop_cap));
  if (Controls* c = controls(m)) c->set_selection({building(m, house)});
  co_await s.wait(0.3);
  m = run.match();
  if (m == nullptr || building(m, house) == nullptr) co_return finish(run, 1);
  Tester::line("buttons when house selected: %s", action_texts(*m).c_str());

  // Peasants and food are noted before the order, because the later lines report differences. Food
  // going from 500 to 450 would print as "food -50".
  const int before = count_units(*m, Defs::LOCAL, "pawn");
  const int64_t food = stock(*m, "food");
  Value cmd = Command::make("pawn", Defs::LOCAL);
  cmd.set("target", Value(house));
  m->issue_command(cmd);
  // The command is given two ticks to take effect before food and queue are read.
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr || building(m, house) == nullptr) co_return finish(run, 1);
  Tester::line("after order: food -%lld, pawn_orders %lld, queue %s", static_cast<long long>(food - stock(*m, "food")),
               static_cast<long long>(building(m, house)->pawn_orders), queue_text(*building(m, house)).c_str());

  run.speed(4.0, 16);
  co_await s.wait(48.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  Tester::line("peasants before %d, after %d", before, count_units(*m, Defs::LOCAL, "pawn"));
  // The automatic mode is set on the building itself, and the second count shows what it adds
  // without further orders.
  if (Building* h = building(m, house)) h->auto_pawns = true;
  co_await s.wait(100.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  m->recount_pop();
  Tester::line("with Auto on: peasants now %d, pop %lld/%lld", count_units(*m, Defs::LOCAL, "pawn"),
               static_cast<long long>(m->players[0].pop), static_cast<long long>(m->players[0].pop_cap));
  // This run prints figures for the reader and makes no PASS or FAIL judgement; code 1 is used
  // only when the match or the house is gone.
  finish(run, 0);
}

// --- drop-off ---

Routine dropoff_test(Run& run) {
  const std::string sw = "--dropoff-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  EntityId tree = -1;
  for (auto item : m->entities) {
    const Entity* e = item.value.get();
    if (e == nullptr || e->dead || !e->is_resource()) continue;
    // The cast relies on the is_resource() test just above; the table also holds units and
    // buildings.
    const auto* r = static_cast<const ResourceNode*>(e);
    const double d = r->pos.distance_to(o.castle_pos);
    // The tree has to be over 1100 from the castle, while the house is put within a few cells of
    // the tree. That makes the house clearly the nearer place to bring the wood. The upper limit
    // keeps the scene from going to the far side of the map.
    if (r->res == "wood" && !r->unreachable && d > 1100.0 && d < 1600.0) {
      tree = r->id;
      break;
    }
  }
  const Entity* tree_e = tree >= 0 ? m->get_entity(tree) : nullptr;
  if (tree_e == nullptr) {
    not_found(run, sw, "tree");
    co_return;
  }
  const Vec2 tree_pos = tree_e->pos;
  const EntityId house =
      put_building(*m, "house", ring_search(m->map, WorldMap::cell_of(tree_pos), Cell(2, 2), 2, 7));
  if (house < 0) {
    not_found(run, sw, "site");
    co_return;
  }
  const Vec2 house_pos = building(m, house)->pos;
  const EntityId peasant = put_unit(*m, Defs::LOCAL, "pawn", tree_pos + Vec2(60.0, 60.0));
  if (Unit* u = unit(m, peasant)) {
    u->order_gather(*static_cast<ResourceNode*>(m->get_entity(tree)));
  } else {
    Tester::line("  the peasant could not be made at the tree");
  }
  run.speed(4.0, 16);
  EntityId drop = -1;
  // Watches each frame for the moment the peasant turns back, and takes the target it has chosen.
  // It needn't arrive. If nothing is seen before 60 seconds of match time, `drop` stays -1, which
  // can't equal the house and so fails.
  while (drop < 0) {
    co_await s.next_frame();
    m = run.match();
    if (m == nullptr || m->time >= 60.0) break;
    const Unit* u = unit(m, peasant);
    if (u != nullptr && u->state == S::RETURN && u->target_id >= 0) drop = u->target_id;
  }
  if (m == nullptr) co_return finish(run, 1);
  Tester::line("tree is %d px from castle, %d px from house", static_cast<int>(tree_pos.distance_to(o.castle_pos)),
               static_cast<int>(tree_pos.distance_to(house_pos)));
  const bool ok = drop == house;
  if (ok) {
    Tester::line("PASS peasant carried wood to the nearby house");
  } else {
    Tester::line("FAIL peasant carried wood to the castle/other (%lld)", static_cast<long long>(drop));
  }
  finish(run, ok ? 0 : 1);
}

// --- building ---

// Which of the houses made a peasant that has just come out: the house whose
// door is nearest to where it appeared (it steps out beside the door).
EntityId maker_of(const Match& m, Vec2 at, const std::vector<EntityId>& houses) {
  EntityId best = -1;
  // The starting value is also the limit: a house counts only when its door is less than 80 away.
  // With doors at 30 and 50 the first wins; with the nearest at 80 the answer is -1.
  double best_d = 80.0;
  for (EntityId h : houses) {
    const Building* b = building(&m, h);
    if (b == nullptr) continue;
    const double d = b->door().distance_to(at);
    if (d < best_d) {
      best_d = d;
      best = h;
    }
  }
  return best;
}

Routine build_test(Run& run) {
  const std::string sw = "--build-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  set_stock(*m, 900, 600, 600, 300);
  // Captures `m` by reference, so later calls search the map of the match as last fetched. The
  // rings run from rmin to rmin + 9: 9 means 9 to 18.
  auto finder = [&](Cell size, int rmin) { return ring_search(m->map, o.castle_cell, size, rmin, rmin + 9); };

  const EntityId peasant = put_unit(*m, Defs::LOCAL, "pawn", o.castle_door + Vec2(0.0, 60.0));
  const Cell site_cell = finder(Cell(3, 2), 9);
  if (site_cell == NO_CELL) {
    not_found(run, sw, "site");
    co_return;
  }
  Value cmd = Command::with_ids("build", Defs::LOCAL, {peasant});
  cmd.set("kind", Value("barracks"));
  cmd.set("cell", Value(site_cell));
  m->issue_command(cmd);
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  EntityId site = -1;
  // The command gives back no id, so the site is found by owner and kind. That is unambiguous only
  // while clan 0 has no other barracks.
  for (auto item : m->buildings_by_id) {
    const Building* b = item.value;
    if (b != nullptr && !b->dead && b->owner_id == Defs::LOCAL && b->kind == "barracks") {
      site = b->id;
      break;
    }
  }
  if (site < 0) {
    not_found(run, sw, "site");
    co_return;
  }
  Tester::line("  site %d px from castle", static_cast<int>(building(m, site)->pos.distance_to(o.castle_pos)));

  std::vector<EntityId> houses;
  // The second search begins after the first house stands, so it has to find a different place
  // even where the rings overlap.
  for (int rmin : {5, 6}) {
    const EntityId h = put_building(*m, "house", finder(Cell(2, 2), rmin));
    if (h < 0) {
      not_found(run, sw, "site");
      co_return;
    }
    houses.push_back(h);
  }
  m->recount_pop();
  run.speed(6.0, 32);

  // Finished peasants, by house (the trained event; nothing is written here).
  auto made = std::make_shared<std::map<EntityId, int>>();
  // The handler keeps its own copy of `houses` and a share of the counters. It judges by where the
  // peasant stands at the moment of the event, before it walks off. It also holds the match
  // pointer, and is disconnected as soon as the watching loop is over.
  Connection on_trained = m->event.connect([m, made, houses](const std::string& name, const Value& data) {
    if (name != "trained" || data.get_string("kind") != "pawn") return;
    const Unit* u = unit(m, data.get_int("unit", -1));
    if (u == nullptr) return;
    const EntityId h = maker_of(*m, u->pos, houses);
    if (h >= 0) (*made)[h] += 1;
  });

  int trips = 0;
  bool both_busy = false;
  double last_haul = 0.0;
  // Ends when the barracks is complete, when the site or the match is gone, or at 120 seconds of
  // match time. The checks after the loop tell these cases apart.
  for (;;) {
    m = run.match();
    if (m == nullptr) break;
    const Building* b = building(m, site);
    if (m->time >= 120.0 || b == nullptr || b->complete) break;
    if (const Unit* u = unit(m, peasant)) {
      // A trip is counted when the load goes from nothing to something. Loads of 0, 5, 5, 0, 5
      // over five ticks make two trips. This is why the loop looks at every tick: a load put down
      // and taken up between two looks would be missed.
      if (last_haul <= 0.0 && u->haul > 0.0) ++trips;
      last_haul = u->haul;
    } else {
      last_haul = 0.0;
    }
    const Building* h1 = building(m, houses[0]);
    const Building* h2 = building(m, houses[1]);
    // Stays true once both houses have had orders in the same tick, so it proves overlap and not
    // just that each worked at some time.
    if (h1 != nullptr && h2 != nullptr && h1->pawn_orders > 0 && h2->pawn_orders > 0) both_busy = true;
    co_await s.next_tick();
  }
  on_trained.disconnect();
  if (m == nullptr) co_return finish(run, 1);
  int failed = 0;
  const Building* b = building(m, site);
  const double mats = b != nullptr ? b->mat_total : 0.0;
  // Rounded up, because a last partial load still takes a whole trip: 50 materials at 20 a load
  // would need 3.
  const int need = static_cast<int>(std::ceil(mats / Defs::HAUL_LOAD));
  const bool complete = b != nullptr && b->complete;
  const bool ok1 = complete && trips >= need;
  failed += ok1 ? 0 : 1;
  Tester::line("%s barracks built after %d supply trips (needs %d materials), complete: %s, t=%d",
               ok1 ? "PASS" : "FAIL", trips, static_cast<int>(mats), complete ? "true" : "false",
               static_cast<int>(m->time));
  // A house that made nothing has no entry yet; the index operator adds one with 0.
  const int made1 = (*made)[houses[0]];
  const int made2 = (*made)[houses[1]];
  const bool ok2 = both_busy && made1 >= 1 && made2 >= 1;
  failed += ok2 ? 0 : 1;
  Tester::line("%s every house makes peasants: house 1 made %d, house 2 made %d, both at once: %s",
               ok2 ? "PASS" : "FAIL", made1, made2, both_busy ? "true" : "false");

  // Three peasants into the barracks, one at a time.
  int most_inside = 0, longest = 0, warriors_made = 0;
  if (b != nullptr) {
    const Vec2 door = b->door();
    std::vector<EntityId> trainees;
    for (int i = 0; i < 3; ++i) {
      // Places them side by side at -90, -30 and 30 from the door and 160 below it, so that they
      // have to walk in.
      const EntityId id = put_unit(*m, Defs::LOCAL, "pawn", door + Vec2(-90.0 + 60.0 * i, 160.0));
      if (id >= 0) trainees.push_back(id);
    }
    Value train = Command::with_ids("train", Defs::LOCAL, trainees);
    train.set("target", Value(site));
    m->issue_command(train);
    // Counted before the next tick, so no warrior trained by this command can already be in the
    // number.
    const int warriors0 = count_kind(*m, "warrior");
    const double t0 = m->time;
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) break;
      const Building* bb = building(m, site);
      if (bb != nullptr) {
        // Both maxima are taken at every tick, since a short moment with two inside would break
        // the rule this check is about.
        most_inside = std::max(most_inside, static_cast<int>(bb->queue.size()));
        longest = std::max(longest, static_cast<int>(m->training_line(*bb).size()));
      }
      warriors_made = count_kind(*m, "warrior") - warriors0;
      if (warriors_made >= 3 || m->time - t0 >= 60.0) break;
    }
  }
  if (m == nullptr) co_return finish(run, 1);
  // Three separate facts: no more than one inside at any tick, exactly three warriors at the end,
  // and a line of at least two at some time. Without the last, peasants arriving far apart would
  // pass without ever having had to wait.
  const bool ok3 = most_inside <= 1 && warriors_made == 3 && longest >= 2;
  failed += ok3 ? 0 : 1;
  Tester::line("%s training one at a time: most inside %d, longest line %d, warriors made %d", ok3 ? "PASS" : "FAIL",
               most_inside, longest, warriors_made);
  Tester::line("%s", summary("BUILD", failed).c_str());
  finish(run, failed == 0 ? 0 : 1);
}

// --- rally ---

// Waits after every fixed tick until test() holds or `limit` game seconds
// pass (counted from `t0`, a time of the match).
Routine wait_ticks(Run& run, std::function<bool(Match&)> test, double t0, double limit) {
  // Tests before it waits, so a condition that already holds costs no tick. It returns in the same
  // way for success, timeout and a lost match; callers must fetch the match again and check the
  // result themselves. The test is held by value, so it stays valid through the waits.
  for (;;) {
    Match* m = run.match();
    if (m == nullptr || test(*m) || m->time - t0 >= limit) co_return;
    co_await run.scope().next_tick();
  }
}

Routine rally_test(Run& run) {
  const std::string sw = "--rally-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  set_stock(*m, 600, 600, 600, 300);
  auto finder = [&](Cell size, int rmin) { return ring_search(m->map, o.castle_cell, size, rmin, rmin + 9); };
  const EntityId house = put_building(*m, "house", finder(Cell(2, 2), 5));
  // The barracks is tried only when the house stands, so the single test below covers both.
  const EntityId barracks = house >= 0 ? put_building(*m, "barracks", finder(Cell(3, 2), 7)) : -1;
  if (barracks < 0) {
    not_found(run, sw, "site");
    co_return;
  }
  m->recount_pop();
  if (Controls* c = controls(m)) {
    c->set_selection({building(m, house)});
    // The rally is set as a point 50 above the barracks' position. The later check of rally_res
    // shows that it was taken as a link to the building and not as a place on the ground.
    c->set_rally(building(m, barracks)->pos + Vec2(0.0, -50.0));
  }
  run.speed(6.0, 32);
  // With t0 at 0.0 the limit is 90 seconds from the start of the match, setup included. The later
  // waits pass m->time and count from their own start.
  co_await wait_ticks(run, [](Match& mm) { return count_units(mm, Defs::LOCAL, "warrior") >= 2; }, 0.0, 90.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  int failed = 0;
  {
    const Building* h = building(m, house);
    const int w = count_units(*m, Defs::LOCAL, "warrior");
    const bool ok = h != nullptr && h->rally_res == barracks && w >= 2;
    failed += ok ? 0 : 1;
    Tester::line("%s house rallied to Barracks: %d warriors made from its peasants (t=%d)", ok ? "PASS" : "FAIL", w,
                 static_cast<int>(m->time));
  }

  // No food: the trainees wait in line; with food they go in by themselves.
  m->players[0].res.set("food", 0);
  co_await s.wait(15.0);
  m = run.match();
  if (m == nullptr || building(m, house) == nullptr || building(m, barracks) == nullptr) co_return finish(run, 1);
  const Vec2 house_door = building(m, house)->door();
  for (int i = 0; i < 3; ++i) {
    if (Unit* u = unit(m, put_unit(*m, Defs::LOCAL, "pawn", house_door + Vec2(-40.0 + 40.0 * i, 60.0)))) {
      u->order_train(*building(m, barracks));
    }
  }
  int longest = 0;
  {
    const double t0 = m->time;
    // Runs the full 40 seconds without leaving early and keeps the longest line seen, so late
    // arrivals are counted as well.
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) break;
      if (const Building* b = building(m, barracks)) {
        longest = std::max(longest, static_cast<int>(m->training_line(*b).size()));
      }
      if (m->time - t0 >= 40.0) break;
    }
  }
  if (m == nullptr) co_return finish(run, 1);
  const bool waited = longest >= 2;
  // Taken while there is still no food. Only warriors made after the food comes back count as new:
  // with 4 now, 6 are needed.
  const int warriors0 = count_units(*m, Defs::LOCAL, "warrior");
  m->players[0].res.set("food", 600);
  co_await wait_ticks(
      run, [warriors0](Match& mm) { return count_units(mm, Defs::LOCAL, "warrior") >= warriors0 + 2; }, m->time, 60.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  {
    const int more = count_units(*m, Defs::LOCAL, "warrior") - warriors0;
    const bool ok = waited && more >= 2;
    failed += ok ? 0 : 1;
    Tester::line("%s with no food %d peasants waited in line, then with food %d more warriors went in by themselves",
                 ok ? "PASS" : "FAIL", longest, more);
  }

  const EntityId archery = put_building(*m, "archery", finder(Cell(3, 2), 9));
  if (archery < 0) {
    not_found(run, sw, "site");
    co_return;
  }
  if (Controls* c = controls(m)) {
    c->set_selection({building(m, barracks)});
    c->set_rally(building(m, archery)->pos + Vec2(0.0, -50.0));
  }
  // The lancers are counted from zero, since nothing in this run spawns any. They can come only by
  // training along the chain.
  co_await wait_ticks(run, [](Match& mm) { return count_units(mm, Defs::LOCAL, "lancer") >= 2; }, m->time, 120.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  {
    const Building* b = building(m, barracks);
    const int lancers = count_units(*m, Defs::LOCAL, "lancer");
    // Checks the link as well as the result, so lancers alone don't pass if the barracks no longer
    // points at the archery.
    const bool ok = b != nullptr && b->rally_res == archery && lancers >= 2;
    failed += ok ? 0 : 1;
    Tester::line("%s Barracks rallied to Archery: %d lancers from the chain House -> Barracks -> Archery",
                 ok ? "PASS" : "FAIL", lancers);
  }
  finish(run, failed == 0 ? 0 : 1);
}

// --- tower ---

Routine tower_test(Run& run) {
  const std::string sw = "--tower-test";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Opening o = opening(run, sw);
  if (o.m == nullptr) co_return;
  Match* m = o.m;
  const EntityId tower = put_building(*m, "tower", ring_search(m->map, o.castle_cell, Cell(2, 2), 5, 13));
  if (tower < 0) {
    not_found(run, sw, "site");
    co_return;
  }
  const Vec2 tower_pos = building(m, tower)->pos;
  std::vector<EntityId> archers;
  for (int i = 0; i < 3; ++i) {
    const EntityId id = put_unit(*m, Defs::LOCAL, "archer", building(m, tower)->door() + Vec2(-60.0 + 60.0 * i, 120.0));
    if (id >= 0) archers.push_back(id);
  }
  Value cmd = Command::with_ids("garrison", Defs::LOCAL, archers);
  cmd.set("target", Value(tower));
  m->issue_command(cmd);
  run.speed(4.0, 16);
  co_await wait_ticks(
      run,
      [tower](Match& mm) {
        const Building* b = building(&mm, tower);
        return b != nullptr && b->garrison.size() >= 3;
      },
      m->time, 15.0);
  m = run.match();
  if (m == nullptr || building(m, tower) == nullptr) co_return finish(run, 1);
  // Read now, because the garrison is let out before the final check, which needs the number that
  // had gone in.
  const int inside = static_cast<int>(building(m, tower)->garrison.size());

  if (run.has("--tower-shot")) {
    bool missing = false;
    const std::string folder = Tester::value_after(run.args(), "--tower-shot", &missing);
    if (folder.empty()) {
      Console::warn("--tower-shot needs a folder after it: no picture is made");
    } else {
      if (CameraRig* cam = run.camera()) {
        cam->zoom = 1.6;
        cam->snap_to(tower_pos);
      }
      // The picture is taken at normal speed after a few frames, and the fast speed is put back
      // for the rest of the test.
      run.speed(1.0, 8);
      for (int i = 0; i < 4; ++i) co_await s.next_frame();
      co_await run.shot(folder, "tower");
      run.speed(4.0, 16);
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
    }
  }

  for (int i = 0; i < 4; ++i) {
    // Four goblins stand in a row 260 below the tower, at -120, -40, 40 and 120. The stop order is
    // their only one, so they serve as targets.
    if (Unit* g = m->spawn_unit(Defs::GOBLINS, "goblin_torch", tower_pos + Vec2(-120.0 + 80.0 * i, 260.0))) {
      g->order_stop();
    }
  }
  int most_arrows = 0;
  {
    const double t0 = m->time;
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) break;
      // Counts every projectile in the match at each tick for 6 seconds and keeps the highest
      // number. One look at the end could fall between two volleys.
      most_arrows = std::max(most_arrows, static_cast<int>(m->projectiles.size()));
      if (m->time - t0 >= 6.0) break;
    }
  }
  if (m == nullptr) co_return finish(run, 1);
  if (Building* b = building(m, tower)) b->release_garrison();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  int failed = 0;
  {
    const int out = count_units(*m, Defs::LOCAL, "archer");
    // With three archers inside, four arrows in the air at once can't come from a single arrow
    // each. The last condition counts all archers of clan 0, so it also fails if one was lost in
    // the tower.
    const bool ok = inside == 3 && most_arrows >= 4 && out == 3;
    failed += ok ? 0 : 1;
    Tester::line("%s tower: %d inside, up to %d arrows in the air, %d archers back out", ok ? "PASS" : "FAIL", inside,
                 most_arrows, out);
  }

  const EntityId peasant = put_unit(*m, Defs::LOCAL, "pawn", o.castle_door + Vec2(0.0, 60.0));
  const int64_t water0 = stock(*m, "water");
  if (const Unit* u = unit(m, peasant)) {
    const Vec2 shore = m->map.nearest_shore(u->pos);
    // A position that isn't finite stands for no shore. No order is given then, the water doesn't
    // rise, and the check below fails after its wait.
    if (shore.is_finite()) {
      m->issue_command(order_to("water_shore", Defs::LOCAL, {peasant}, shore));
    } else {
      Tester::line("  no shore near the castle");
    }
  }
  // This run sets no stock, so success is any rise above the amount noted before the order, not a
  // fixed figure.
  co_await wait_ticks(run, [water0](Match& mm) { return stock(mm, "water") > water0; }, m->time, 90.0);
  m = run.match();
  if (m == nullptr) co_return finish(run, 1);
  {
    const int64_t water = stock(*m, "water");
    const bool ok = water > water0;
    failed += ok ? 0 : 1;
    Tester::line("%s peasant brought lake water: %lld -> %lld", ok ? "PASS" : "FAIL", static_cast<long long>(water0),
                 static_cast<long long>(water));
  }
  finish(run, failed == 0 ? 0 : 1);
}

}  // namespace

void add_village_scenarios() {
  Tester::add_scenario("--house-test", house_test);
  Tester::add_scenario("--dropoff-test", dropoff_test);
  Tester::add_scenario("--build-test", build_test);
  Tester::add_scenario("--rally-test", rally_test);
  Tester::add_scenario("--tower-test", tower_test);
}

}  // namespace ewt
