/*
 * Runs the scripted matches behind eleven command-line switches and prints their findings through
 * Tester. A routine starts a skirmish through the session, lets two frames pass, fetches the
 * match, places units or buildings, gives orders as command values, then looks at the match once
 * per tick until a goal or a time limit is reached. Since the match can change or vanish while a
 * routine is suspended, what must outlast a wait is kept as an entity id and looked up again with
 * unit_by_id, building_by_id or herd_by_id. The judgements at the top (ring_cell to aura_line)
 * work on plain values or a map, so they need no running match. add_path_scenarios at the end ties
 * the switches to the routines.
 */
#include "runner/scenarios_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/format.h"
#include "core/pmath.h"
#include "core/text_codec.h"
#include "core/value.h"
#include "platform/app.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "runner/scenario_kit.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/match_hooks.h"
#include "sim/projectile.h"
#include "sim/queue_entry.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {

// ------------------------------------------------------------ judgements

Cell ring_cell(Cell centre, int r, int k, double step) {
  // The angle is step * k radians and both offsets are rounded to whole cells, halves away from
  // zero. With r = 8, k = 1, step = 0.2 the offsets are 7.84 and 1.59, so the result is centre +
  // (8, 2). Neighbouring k may give the same cell on a small ring and skip cells on a wide one.
  const double a = step * k;
  return {centre.x + static_cast<int>(pmath::round_half_away(pmath::cos(a) * r)),
          centre.y + static_cast<int>(pmath::round_half_away(pmath::sin(a) * r))};
}

// The origin is the corner with the lowest x and y; the block grows towards larger x and y from
// there. One bad cell rejects the whole block. Resource nodes are not asked about by name here:
// gap_test takes them out of the chosen block afterwards.
bool gap_block_fits(const WorldMap& map, Cell origin) {
  for (int dy = 0; dy < GAP_H; ++dy) {
    for (int dx = 0; dx < GAP_W; ++dx) {
      const Cell c{origin.x + dx, origin.y + dy};
      // The inside test stands first so that the later lookups are reached only for cells on the
      // map.
      if (!map.inside(c) || !map._terrain_walkable(c) || map.t_at(c) != WorldMap::GROUND) return false;
      if (map.building_at(c) != WorldMap::NO_ID) return false;
    }
  }
  return true;
}

// Tries rings from radius 8 outwards, so an inner ring wins over an outer one. 32 steps of 0.2 end
// at 6.2 radians, just short of a full turn of 6.28. The cell returned is the corner of the block,
// not its middle, so the block may reach back towards the castle.
std::optional<Cell> find_gap_block(const WorldMap& map, Cell castle) {
  for (int r = 8; r <= 39; ++r) {
    for (int k = 0; k < 32; ++k) {
      const Cell c = ring_cell(castle, r, k, 0.2);
      if (gap_block_fits(map, c)) return c;
    }
  }
  return std::nullopt;
}

// Call once per look at the army, with `now` in the same index order each time, since entry i is
// compared with last[i]. dt is the time since the previous call and is added whole or not at all.
// An entry without a last position only records where the unit is. Indexes beyond the shorter list
// are ignored.
void StandStill::step(const std::vector<std::optional<Vec2>>& now, Vec2 goal, double dt) {
  for (size_t i = 0; i < now.size() && i < last.size(); ++i) {
    if (!now[i]) {
      last[i].reset();  // gone: never adds again
      continue;
    }
    const Vec2 p = *now[i];
    if (last[i]) {
      const double moved = std::hypot(p.x - last[i]->x, p.y - last[i]->y);
      const double far = std::hypot(p.x - goal.x, p.y - goal.y);
      // Standing still counts only while the unit is still on its way. A unit exactly
      // CLICK_NEAR_PX from the goal adds nothing here, which matches the <= that click_test uses
      // to call a unit arrived.
      if (moved < CLICK_STILL_PX && far > CLICK_NEAR_PX) total[i] += dt;
    }
    // Updated whether or not the unit moved, so `moved` is the distance of one step and not the
    // distance since the unit stopped.
    last[i] = p;
  }
}

// The totals are sums over the whole watch: a unit that paused for 1.5 s and later for 2 s counts
// as 3.5 s. With no units the answer is 0.
double StandStill::longest() const {
  double best = 0.0;
  for (double t : total) best = std::max(best, t);
  return best;
}

// Both signs are needed: the match must still run and no clan may be marked defeated. With an
// empty list the first sign decides alone.
bool no_early_end(bool game_over, const std::vector<bool>& defeated) {
  if (game_over) return false;
  return std::none_of(defeated.begin(), defeated.end(), [](bool d) { return d; });
}

// Compares ids and not counts, so a new unit is noticed even if an old one was lost in the
// meantime: {4, 7} before and {7, 9} now gives true because of 9, though both lists hold two.
bool has_new_id(const std::vector<int64_t>& before, const std::vector<int64_t>& now) {
  return std::any_of(now.begin(), now.end(),
                     [&](int64_t id) { return std::find(before.begin(), before.end(), id) == before.end(); });
}

// An empty optional means the soldier was not there to be asked, which is reported as its own FAIL
// with the reason. With both present, near = true and far = false is the one pair that passes;
// true and true would mean the aura reaches too far.
std::string aura_line(std::optional<bool> close_near, std::optional<bool> far_near) {
  if (!close_near || !far_near) {
    return strf("FAIL hero aura: %s", !close_near && !far_near ? "neither soldier is there"
                                      : !close_near            ? "no close soldier (no hero to stand by)"
                                                               : "no far soldier");
  }
  return strf("%s hero aura: close soldier %s, far soldier %s", *close_near && !*far_near ? "PASS" : "FAIL",
              *close_near ? "true" : "false", *far_near ? "true" : "false");
}

namespace {

// ------------------------------------------------------------ shared steps

Unit* unit_by_id(Match* m, EntityId id) {
  // An unknown id, an empty slot, a dead unit and a missing match all give null, so callers need
  // one test. The routines use -1 as the id of a unit they could not place and pass it in here
  // unchecked.
  if (m == nullptr) return nullptr;
  Unit* const* slot = m->units_by_id.find(id);
  if (slot == nullptr || *slot == nullptr || (*slot)->dead) return nullptr;
  return *slot;
}

// A spawn point on the map: the point itself when its cell is walkable, else
// the centre of the nearest walkable cell (with an indented note).
Vec2 usable_point(const Match& m, Vec2 at, const char* what) {
  // A walkable spot is returned exactly as given, not moved to its cell's centre, so formations
  // keep their spacing where the ground allows it.
  const Cell c = WorldMap::cell_of(at);
  if (m.map.walkable(c)) return at;
  // A cell off the map is first brought onto the nearest edge, since the search is to start from a
  // real cell: on a map 100 cells wide x = -3 becomes 0 and x = 104 becomes 99.
  const Cell near = m.map.nearest_walkable(m.map.inside(c) ? c : Cell{std::clamp(c.x, 0, m.map.width() - 1),
                                                                      std::clamp(c.y, 0, m.map.height() - 1)});
  const Vec2 p = WorldMap::cell_center(near);
  Tester::line("   %s moved from (%d, %d) to (%d, %d): its spot is not walkable", what, static_cast<int>(at.x),
               static_cast<int>(at.y), static_cast<int>(p.x), static_cast<int>(p.y));
  return p;
}

// Builds the order without giving it; nothing happens until the value is handed to issue_command.
// The point goes in as it is, so a caller that needs walkable ground must see to that first.
Value move_command(const std::string& type, int player, const std::vector<EntityId>& ids, Vec2 to) {
  Value cmd = Command::with_ids(type, player, ids);
  cmd.set("pos", Value(to));
  return cmd;
}

// Opening of the army scenarios: an easy skirmish on seed 77 with one
// computer clan, silenced. Null (after a FAIL line) when no match started.
Match* opened(Run& run) {
  // Starts nothing itself: the caller has already called start_skirmish and waited two frames. On
  // null the FAIL line is printed here, but ending the run with 1 is left to the caller.
  Match* m = run.match();
  if (m == nullptr) {
    Tester::line("FAIL no skirmish started");
    return nullptr;
  }
  return m;
}

// ------------------------------------------------------------ gap test

Routine gap_test(Run& run) {
  // Sends 24 soldiers from the west side of a cleared block to the east side, through an opening
  // one cell wide. In block coordinates the army stands in columns 0 to 2, the obstacle fills
  // columns 4 to 12 and the goal is cell (15, 7). "--forest" swaps the straight wall corridor for
  // a winding path between trees; everything after the building step is shared.
  RoutineScope& s = run.scope();
  const bool forest = run.has("--forest");
  const char* name = forest ? "forest path" : "one-tile corridor";
  run.session().start_skirmish("easy", 77, 1);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  Building* castle = scenkit::castle_of(*m, 0);
  const std::optional<Cell> found = castle != nullptr ? find_gap_block(m->map, castle->cell) : std::nullopt;
  if (!found) {
    Tester::line("FAIL no open ground for the gap test");
    run.end(1);
    co_return;
  }
  const Cell o = *found;
  // Half-open on both axes, the same cells that gap_block_fits has checked.
  auto in_block = [&](Cell c) { return c.x >= o.x && c.y >= o.y && c.x < o.x + GAP_W && c.y < o.y + GAP_H; };

  // Clear the ground of trees, stones and animals.
  std::vector<ResourceNode*> gone;
  // The nodes are gathered first and removed in a second loop, so the entity table is not being
  // walked while on_resource_gone runs.
  for (auto [id, e] : m->entities) {
    auto* r = dynamic_cast<ResourceNode*>(e.get());
    if (r != nullptr && !r->dead && in_block(r->cell)) gone.push_back(r);
  }
  for (ResourceNode* r : gone) m->on_resource_gone(*r);

  if (forest) {
    // The path in block cells: east along row 7 from x = 4 to 7, down column 7 to row 9, east to x
    // = 10, up column 10 to row 5, then east to x = 12. The pieces share their corner cells, so
    // the path stays connected without a diagonal step. Moving one piece means moving its
    // neighbours too.
    auto on_path = [](int x, int y) {
      if (y == 7 && x >= 4 && x <= 7) return true;
      if (x == 7 && y >= 7 && y <= 9) return true;
      if (y == 9 && x >= 7 && x <= 10) return true;
      if (x == 10 && y >= 5 && y <= 9) return true;
      if (y == 5 && x >= 10 && x <= 12) return true;
      return false;
    };
    for (int x = 4; x <= 12; ++x) {
      for (int y = 0; y < GAP_H; ++y) {
        if (on_path(x, y)) continue;
        auto tree = std::make_unique<ResourceNode>();
        // A tree whose setup refuses is freed with its unique_ptr and not added. One that is
        // accepted is handed over to the match, which owns it from then on.
        if (!tree->setup(m, m->_new_id(), "tree", Cell{o.x + x, o.y + y}, 7 * x + y)) continue;
        m->add_entity(std::move(tree));
      }
    }
  } else {
    // The wall across column 4 leaves row 7 open. The two rows below, at y = 6 and y = 8 for x = 5
    // to 12, line that opening on both sides, so the corridor is row 7 over nine cells.
    for (int y = 0; y < GAP_H; ++y) {
      if (y != 7) m->spawn_building(0, "wall", Cell{o.x + 4, o.y + y}, true);
    }
    for (int x = 5; x <= 12; ++x) {
      m->spawn_building(0, "wall", Cell{o.x + x, o.y + 6}, true);
      m->spawn_building(0, "wall", Cell{o.x + x, o.y + 8}, true);
    }
  }

  static const char* kinds[] = {"warrior", "archer", "warrior", "lancer", "monk", "warrior"};
  std::vector<EntityId> army;
  for (int i = 0; i < 24; ++i) {
    // Three abreast in eight rows: i = 0 stands at block cell (0, 1), i = 4 at (1, 2) and i = 23
    // at (2, 8). The six kinds repeat four times, which gives 12 warriors and 4 each of archers,
    // lancers and monks.
    const Vec2 at = WorldMap::cell_center(Cell{o.x + i % 3, o.y + 1 + i / 3});
    if (Unit* u = m->spawn_unit(0, kinds[i % 6], at)) army.push_back(u->id);
  }
  const Vec2 goal = WorldMap::cell_center(Cell{o.x + 15, o.y + 7});
  co_await s.wait(0.3);
  // Fetched anew after the wait, because the match may have gone while the routine was suspended.
  // The same two lines follow the other waits for the same reason.
  m = run.match();
  if (m == nullptr) co_return;
  m->issue_command(move_command("amove", 0, army, goal));
  // Three more orders half a second apart, to points 64 px above, at and 64 px below the goal, so
  // paths are asked for again while the army is already moving. The last one, 64 px below, is the
  // order that stands.
  for (double dy : {-64.0, 0.0, 64.0}) {
    co_await s.wait(0.5);
    m = run.match();
    if (m == nullptr) co_return;
    m->issue_command(move_command("amove", 0, army, goal + Vec2(0.0, dy)));
  }

  const char* shot_dir = std::getenv("GAP_SHOT");
  // The variable holds the folder for the picture. An empty value counts as not set.
  if (shot_dir != nullptr && *shot_dir != '\0') {
    if (auto* c = dynamic_cast<Controls*>(m->controls.get())) c->set_selection_ids(army);
    co_await s.wait(4.0);
    if (CameraRig* cam = run.camera()) {
      cam->zoom = 0.8;
      cam->snap_to(WorldMap::cell_center(Cell{o.x + 8, o.y + 7}));
    }
    co_await s.wait(0.1);
    co_await run.shot(shot_dir, forest ? "forest" : "corridor");
    m = run.match();
    if (m == nullptr) co_return;
  }

  // Sped up only after the picture, so the camera work and the shot happen at the earlier speed.
  // The limits below are differences of m->time.
  run.speed(4.0, 16);
  const double t0 = m->time;
  // Set once and not cleared: a unit that left the block north or south stays counted even if it
  // comes back.
  std::vector<bool> went_round(army.size(), false);
  int through = 0;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    // Counted afresh on each look, so a unit that walks back or dies after passing is no longer
    // through.
    through = 0;
    for (size_t i = 0; i < army.size(); ++i) {
      Unit* u = unit_by_id(m, army[i]);
      if (u == nullptr) continue;  // a dead unit is not through
      const Cell c = WorldMap::cell_of(u->pos);
      // Column 12 is the last one of the obstacle, so a unit counts from column 13 on and need not
      // reach the goal itself.
      if (c.x > o.x + 12) ++through;
      if (c.y < o.y || c.y >= o.y + GAP_H) went_round[i] = true;
    }
    // The number is fixed at 24 and not taken from army.size(): if a soldier could not be spawned,
    // the test runs to its 90 seconds and fails. The check comes before the tick, so the verdict
    // describes the state just counted.
    if (through >= 24 || m->time - t0 >= 90.0) break;
    co_await s.next_tick();
  }
  int idle = 0;
  // Tells a jam from slow walking: a living unit that has not passed column 12 and is in the idle
  // state has given up its order, while one still moving has merely run out of time.
  for (EntityId id : army) {
    Unit* u = unit_by_id(m, id);
    if (u != nullptr && WorldMap::cell_of(u->pos).x <= o.x + 12 && u->state == S::IDLE) ++idle;
  }
  const int round = static_cast<int>(std::count(went_round.begin(), went_round.end(), true));
  Tester::line("   block at (%d, %d); %d of %zu left the block north or south on the way", o.x, o.y, round,
               army.size());
  Tester::line("%s %s: %d of 24 got through in %ds; %d gave up and stand idle before the end",
               through >= 24 ? "PASS" : "FAIL", name, through, static_cast<int>(m->time - t0), idle);
  run.speed(1.0, 8);
  run.end(0);
}


// ------------------------------------------------------------ quick orders

Routine click_shot(Run& run, std::string folder, Vec2 first, Vec2 goal) {
  // Runs beside click_test, which spawns it and goes on measuring. The folder and both points are
  // taken by value, so they live in the coroutine's own frame and do not depend on the caller's
  // variables.
  co_await run.scope().wait(1.2);
  if (CameraRig* cam = run.camera()) {
    cam->zoom = 0.9;
    // Centres on the midpoint between the first soldier and the goal, so that the route between
    // them is in the middle of the picture.
    cam->snap_to((first + goal) * 0.5);
  }
  co_await run.scope().wait(0.1);
  co_await run.shot(folder, "routes");
}

// Gives ten soldiers six attack-move orders 0.4 s apart in six directions, then watches how they
// carry out the last one. It passes when all ten come within CLICK_NEAR_PX of the last spot inside
// 25 s and none has stood still on the way for 4 s or more in sum.
Routine click_test(Run& run) {
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77, 1);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  Building* castle = scenkit::castle_of(*m, 0);
  if (castle == nullptr) {
    Tester::line("FAIL no castle for the quick-order test");
    run.end(1);
    co_return;
  }
  const Vec2 start = WorldMap::cell_center(m->map.nearest_walkable(WorldMap::cell_of(castle->pos + Vec2(300.0, 300.0))));
  static const char* kinds[] = {"warrior", "archer", "warrior", "lancer", "warrior",
                                "archer",  "monk",   "warrior", "archer", "warrior"};
  std::vector<EntityId> army;
  for (int i = 0; i < 10; ++i) {
    // Two rows of five, 50 px apart across and 60 px down: i = 7 is asked to stand at start +
    // (100, 60).
    const Vec2 at = usable_point(*m, start + Vec2((i % 5) * 50.0, (i / 5) * 60.0), "a soldier");
    if (Unit* u = m->spawn_unit(0, kinds[i], at)) army.push_back(u->id);
  }
  co_await s.wait(0.5);
  m = run.match();
  if (m == nullptr) co_return;
  std::vector<Vec2> spots;
  for (int i = 0; i < 6; ++i) {
    const double a = pmath::TAU * i / 6.0;
    // Points on a circle of 700 px, 60 degrees apart. The last, i = 5, lies at 300 degrees, about
    // start + (350, -606); it is the goal. Each is then moved to the centre of the nearest
    // walkable cell, so the soldiers are sent to ground they can stand on.
    const Vec2 p = start + Vec2(pmath::cos(a), pmath::sin(a)) * 700.0;
    spots.push_back(WorldMap::cell_center(m->map.nearest_walkable(WorldMap::cell_of(p))));
  }
  const Vec2 goal = spots.back();
  if (auto* c = dynamic_cast<Controls*>(m->controls.get())) c->set_selection_ids(army);
  for (const Vec2& spot : spots) {
    m = run.match();
    if (m == nullptr) co_return;
    m->issue_command(move_command("amove", 0, army, spot));
    co_await s.wait(0.4);
  }
  m = run.match();
  // From here on no further order is given, so the clock and the stand-still totals below cover
  // the way to the last spot and not the clicking.
  if (m == nullptr) co_return;

  const char* shot_dir = std::getenv("CLICK_SHOT");
  if (shot_dir != nullptr && *shot_dir != '\0') {
    // Falls back to the gathering point when the first soldier is missing, so the picture can be
    // taken anyway.
    const Unit* first = army.empty() ? nullptr : unit_by_id(m, army.front());
    s.spawn(click_shot(run, shot_dir, first != nullptr ? first->pos : start, goal));
  }
  const char* trace_env = std::getenv("CLICK_TRACE");
  // The trace needs exactly "1"; any other value leaves it off.
  const bool trace = trace_env != nullptr && std::string(trace_env) == "1";

  StandStill still(army.size());
  const double t0 = m->time;
  double last_t = m->time;
  int near = 0;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    // Built new for each look with every entry empty, so a soldier that is dead or gone stays
    // empty and StandStill stops adding time for it.
    std::vector<std::optional<Vec2>> now(army.size());
    near = 0;
    for (size_t i = 0; i < army.size(); ++i) {
      if (Unit* u = unit_by_id(m, army[i])) {
        now[i] = u->pos;
        if (std::hypot(u->pos.x - goal.x, u->pos.y - goal.y) <= CLICK_NEAR_PX) ++near;
      }
    }
    // The time since the previous look, not a fixed tick length, so the totals stay right at any
    // simulation speed. On the first look it is 0 and the call only records positions.
    still.step(now, goal, m->time - last_t);
    last_t = m->time;
    if (trace && run.app().tick_count() % 45 == 0) {
      std::string text = strf("t=%.1f", m->time - t0);
      for (size_t i = 0; i < army.size(); ++i) {
        Unit* u = unit_by_id(m, army[i]);
        if (u == nullptr) continue;
        const double d = std::hypot(u->pos.x - goal.x, u->pos.y - goal.y);
        // Soldiers that have arrived are left out, so a trace line shows just those still on the
        // way.
        if (d <= CLICK_NEAR_PX) continue;
        text += strf(" | %c %s d%d p%d/%zu held%.1f grp%s spd%d", u->kind.empty() ? '?' : u->kind[0],
                     state_name(u->state), static_cast<int>(d), u->path_i, u->path.size(), still.total[i],
                     u->group != nullptr ? "true" : "false", static_cast<int>(u->speed));
      }
      Tester::line("%s", text.c_str());
    }
    // Ends early once all ten are near at the same moment. A soldier that arrives and is pushed
    // out again is not counted on that look.
    if (near >= 10 || m->time - t0 >= 25.0) break;
    co_await s.next_tick();
  }
  Value states{Array()};
  // One entry per soldier in army order; "GONE" keeps the place of one that died, so the positions
  // in the list still match.
  for (EntityId id : army) {
    Unit* u = unit_by_id(m, id);
    states.push(Value(std::string(u != nullptr ? state_name(u->state) : "GONE")));
  }
  Tester::line("   states: %s", TextCodec::encode(states).c_str());
  const double longest = still.longest();
  // Arriving is not enough: ten of ten with a longest stand-still of exactly 4.0 s is a FAIL, with
  // 3.9 s a PASS.
  Tester::line("%s after 6 quick clicks: %d of 10 reached the last spot in %ds; longest stand-still on the way %.1fs",
               near >= 10 && longest < 4.0 ? "PASS" : "FAIL", near, static_cast<int>(m->time - t0), longest);
  run.end(0);
}

// ------------------------------------------------------------ no early end

Routine result_test(Run& run) {
  // Lets a skirmish play by itself for 240 s of match time and checks that nobody has lost by
  // then. Unlike most of the other routines it does not call scenkit::quiet, since the clans' own
  // play is what is being watched.
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77, 3);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  run.speed(8.0, 16);
  const double t0 = m->time;
  for (;;) {
    m = run.match();
    // A match that disappears is itself a failed result here, so it is reported instead of just
    // leaving the routine.
    if (m == nullptr) {
      Tester::line("FAIL the match went away during the no-early-end test");
      run.end(1);
      co_return;
    }
    if (m->game_over || m->time - t0 >= 240.0) break;
    co_await s.next_tick();
  }
  run.speed(1.0, 8);
  std::vector<bool> defeated;
  // The index in the player table is the clan number that owner_id is compared with.
  for (size_t p = 0; p < m->players.size(); ++p) {
    const int clan = static_cast<int>(p);
    int buildings = 0;
    std::string kinds;
    for (auto [id, b] : m->buildings_by_id) {
      if (b == nullptr || b->dead || b->owner_id != clan) continue;
      // Names the first four buildings and keeps counting the rest, so the line stays short: a
      // clan with nine buildings shows "9 buildings" and four kinds. Kinds may repeat.
      if (buildings < 4) kinds += (buildings > 0 ? ", " : "") + b->kind;
      ++buildings;
    }
    int units = 0;
    for (auto [id, u] : m->units_by_id) {
      if (u != nullptr && !u->dead && u->owner_id == clan) ++units;
    }
    const bool lost = m->players[p].defeated;
    defeated.push_back(lost);
    Tester::line("   clan %d: %d buildings (%s), %d units, defeated %s", clan, buildings, kinds.c_str(), units,
                 lost ? "true" : "false");
  }
  Tester::line("%s no early end with 3 clans after %ds (game over: %s)",
               no_early_end(m->game_over, defeated) ? "PASS" : "FAIL", static_cast<int>(m->time - t0),
               m->game_over ? "true" : "false");
  run.end(0);
}

// ------------------------------------------------------------ fairness

// Shows the ground around a point through the fog (for the pictures).
void show_around(Match& m, Vec2 at, double radius_cells) {
  // Does nothing when the match has no Fog object of this type. The spot is added to the watched
  // ones and is not taken away again here.
  if (auto* fog = dynamic_cast<Fog*>(m.fog.get())) fog->add_watched(at, radius_cells);
}

// The plural of a clan's name for a unit kind ("Berserker" -> "Berserkers").
std::string plural_name(const Match& m, int clan, const std::string& kind) {
  // Adds an "s" unless the name already ends in one; an empty name stays empty because back() must
  // not be called on it.
  std::string n = Defs::name_for(kind, m.faction_of(clan));
  if (!n.empty() && n.back() != 's') n += 's';
  return n;
}

// Takes every unit and building that is not clan 0's off the map.
void clear_others(Match& m) {
  // Gathers first and removes afterwards, so actors() is not walked while entities leave the
  // match. Everything with another owner than 0 goes, neutral buildings included. A building is
  // taken off the map before it is removed from the match.
  std::vector<Entity*> others;
  for (Entity* e : m.actors()) {
    if (e != nullptr && !e->dead && e->owner_id != 0) others.push_back(e);
  }
  for (Entity* e : others) {
    if (auto* b = dynamic_cast<Building*>(e)) b->remove_from_map();
    m._remove(*e);
  }
}

// A dead unit and an id no longer in the table count the same. A null match gives 0, which
// raider_test relies on when a match ends under it.
int living(Match* m, const std::vector<EntityId>& ids) {
  int n = 0;
  for (EntityId id : ids) n += unit_by_id(m, id) != nullptr ? 1 : 0;
  return n;
}

// Plays ten bouts of four raiders against four, on seeds 600 to 609, and counts how often clan 0
// has more left. Two to eight wins pass; a draw or a bout that did not start is no win for clan 0.
// The folder after the switch is optional and gives one picture from the first bout.
Routine raider_test(Run& run) {
  RoutineScope& s = run.scope();
  const std::string folder = Tester::value_after(run.args(), "--raider-test");
  run.session().enemy_faction = "goblin";
  int wins = 0;
  // Used in the last line if no bout starts; otherwise the names are replaced with those of the
  // clans' factions.
  std::string ours = "Berserkers";
  std::string theirs = "Gnolls";
  for (int r = 0; r < 10; ++r) {
    // The previous bout leaves the speed at 8, so it is put back before a new match is started.
    run.speed(1.0, 8);
    run.session().start_skirmish("easy", 600 + r, 1);
    co_await run.two_frames();
    Match* m = run.match();
    // base_cells[0] is read further down to find the middle of the field, so a map without bases
    // cannot be used.
    if (m == nullptr || m->map.base_cells.empty()) {
      Tester::line("FAIL run %d: no skirmish with a base started", r);
      continue;
    }
    scenkit::quiet(*m);
    if (m->horde) {
      // The horde may be absent, hence the test. Raids and refilling are switched off so that no
      // new goblins join a bout that must stay four against four.
      m->horde->raids = false;
      m->horde->refill = false;
    }
    clear_others(*m);
    ours = plural_name(*m, 0, "raider");
    theirs = plural_name(*m, 1, "raider");
    const Vec2 mid = WorldMap::cell_center(m->map.nearest_walkable(m->map.base_cells[0] + Cell{14, -10}));
    std::vector<EntityId> a;
    std::vector<EntityId> b;
    for (int i = 0; i < 4; ++i) {
      // The sides mirror each other 240 px left and right of the middle, at heights -90, -30, 30
      // and 90, so neither starts with better spacing. A spot that is not walkable is moved, and
      // that is noted in the output.
      const Vec2 pa = usable_point(*m, mid + Vec2(-240.0, -90.0 + 60.0 * i), "a raider");
      const Vec2 pb = usable_point(*m, mid + Vec2(240.0, -90.0 + 60.0 * i), "a raider");
      if (Unit* u = m->spawn_unit(0, "raider", pa)) a.push_back(u->id);
      if (Unit* u = m->spawn_unit(1, "raider", pb)) b.push_back(u->id);
    }
    show_around(*m, mid, 10.0);
    // Each side is sent to where the other one started, so they meet around the middle.
    m->issue_command(move_command("amove", 0, a, mid + Vec2(240.0, 0.0)));
    m->issue_command(move_command("amove", 1, b, mid - Vec2(240.0, 0.0)));
    const double t0 = m->time;
    const bool picture = r == 0 && !folder.empty();
    // Counts as done from the start when no picture is wanted. Then the bout runs fast at once;
    // the bout with the picture stays at normal speed until the shot has been taken.
    bool shot_done = !picture;
    if (!picture) run.speed(8.0, 64);
    for (;;) {
      m = run.match();
      if (m == nullptr) break;
      if (!shot_done && m->time - t0 >= 2.6) {
        shot_done = true;
        if (CameraRig* cam = run.camera()) {
          cam->zoom = 1.5;
          cam->snap_to(mid + Vec2(0.0, -20.0));
        }
        co_await s.wait(0.2);
        co_await run.shot(folder, "raiders");
        run.speed(8.0, 64);
        // Fetched again because the wait and the shot have both suspended the routine since m was
        // read.
        m = run.match();
        if (m == nullptr) break;
      }
      // Stops as soon as one side is wiped out. After 60 s the bout is judged by who is left: 3
      // against 2 is a win, 2 against 2 is not.
      if (living(m, a) == 0 || living(m, b) == 0 || m->time - t0 >= 60.0) break;
      co_await s.next_tick();
    }
    const int left_a = living(m, a);
    const int left_b = living(m, b);
    if (left_a > left_b) ++wins;
    Tester::line("   run %d: %s %d left, %s %d left", r, ours.c_str(), left_a, theirs.c_str(), left_b);
  }
  run.speed(1.0, 8);
  Tester::line("%s %s v %s is a fair fight: %s won %d of 10", wins >= 2 && wins <= 8 ? "PASS" : "FAIL", ours.c_str(),
               theirs.c_str(), ours.c_str(), wins);
  run.end(0);
}

// ------------------------------------------------------------ siege

// Ring search for a building site around `centre`: radii rmin..rmax, 24
// steps of 0.26; none when no footprint fits.
std::optional<Cell> ring_site(const WorldMap& map, Cell centre, Cell size, int rmin, int rmax) {
  // Inner rings come first, so the site is on the nearest ring that has room among the directions
  // tried. 24 steps of 0.26 end at 5.98 radians, a little short of a full turn.
  for (int r = rmin; r <= rmax; ++r) {
    for (int k = 0; k < 24; ++k) {
      const Cell c = ring_cell(centre, r, k, 0.26);
      if (map.can_place(c, size)) return c;
    }
  }
  return std::nullopt;
}

Building* building_by_id(Match* m, EntityId id) {
  // The twin of unit_by_id for buildings. A fallen building gives null like one that never
  // existed, so siege_test tells them apart by the id, which is -1 when no house was built.
  if (m == nullptr) return nullptr;
  Building* const* slot = m->buildings_by_id.find(id);
  if (slot == nullptr || *slot == nullptr || (*slot)->dead) return nullptr;
  return *slot;
}

// A list by value, so one taken earlier can be compared with a later one through has_new_id.
std::vector<EntityId> siege_ids(Match& m, int clan) {
  std::vector<EntityId> ids;
  for (auto [id, u] : m.units_by_id) {
    if (u != nullptr && !u->dead && u->owner_id == clan && u->kind == "siege") ids.push_back(u->id);
  }
  return ids;
}

// For a single attacker; target_command further down takes a list of units and any order type.
Value attack_command(int player, EntityId unit, EntityId target) {
  Value cmd = Command::with_ids("attack", player, {unit});
  cmd.set("target", Value(target));
  return cmd;
}

// Definitions the scenarios hand to single units (a harmless bystander);
// kept to the end of the process, since the units point at them.
std::vector<std::unique_ptr<UnitDef>>& own_defs() {
  // The vector may move its unique_ptrs when it grows, but the UnitDef objects stay where they
  // are, so the raw pointers held by units remain valid.
  static std::vector<std::unique_ptr<UnitDef>> defs;
  return defs;
}

// Three checks in one match: that a siege shot harms the house it is aimed at and not the soldier
// beside it, that both clans' engines do more than 150 damage to a house in 30 s, and that a
// peasant sent to train at an armory becomes a new siege unit. A missing site prints a FAIL, and
// the remaining parts of the siege phase go on.
Routine siege_test(Run& run) {
  RoutineScope& s = run.scope();
  const std::string folder = Tester::value_after(run.args(), "--siege-test");
  run.session().enemy_faction = "goblin";
  run.session().start_skirmish("easy", 77, 1);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  Building* castle = scenkit::castle_of(*m, 0);
  if (castle == nullptr) {
    Tester::line("FAIL no castle for the siege test");
    run.end(1);
    co_return;
  }
  const Cell home = castle->cell;
  const std::optional<Cell> gob_site = ring_site(m->map, home, {2, 2}, 7, 19);
  Building* gob_house = gob_site ? m->spawn_building(1, "house", *gob_site, true) : nullptr;
  // Searched after the goblin house has been placed. Both searches cover radii 12 to 19, so
  // running them one after the other on an unchanged map could give the same cell twice.
  const std::optional<Cell> our_site = ring_site(m->map, home, {2, 2}, 12, 19);
  Building* our_house = our_site ? m->spawn_building(0, "house", *our_site, true) : nullptr;
  if (gob_house == nullptr) Tester::line("FAIL no site for the goblin house");
  if (our_house == nullptr) Tester::line("FAIL no site for our house");
  Unit* catapult = gob_house != nullptr
                       ? m->spawn_unit(0, "siege", usable_point(*m, gob_house->pos + Vec2(-380.0, 40.0), "the catapult"))
                       : nullptr;
  Unit* cannon = our_house != nullptr
                     ? m->spawn_unit(1, "siege", usable_point(*m, our_house->pos + Vec2(380.0, 40.0), "the cannon"))
                     : nullptr;
  Unit* bystander = nullptr;
  if (gob_house != nullptr) {
    const Vec2 spot = gob_house->pos + Vec2(40.0, 70.0);
    // The spot is not passed through usable_point: a bystander moved further away would no longer
    // show whether shots spill over. If the ground is not walkable there is none, and that is
    // reported.
    if (m->map.walkable(WorldMap::cell_of(spot))) bystander = m->spawn_unit(1, "warrior", spot);
    if (bystander == nullptr) {
      Tester::line("FAIL no spot for the bystander");
    } else {
      bystander->order_stop();
      bystander->parked = true;
      if (bystander->def != nullptr) {
        // The unit gets a copy of its definition with dmg 0, because changing the original would
        // change every unit that points at it. The raw pointer is taken before the copy moves into
        // own_defs; the move hands over ownership and leaves the object in place.
        auto harmless = std::make_unique<UnitDef>(*bystander->def);
        harmless->dmg = 0;
        bystander->def = harmless.get();
        own_defs().push_back(std::move(harmless));
      }
      const double reach = castle->distance_from(gob_house->pos);
      Tester::line("   goblin house %d px, bystander %d px from our castle's footprint (the castle shoots within 330)",
                   static_cast<int>(reach), static_cast<int>(castle->distance_from(bystander->pos)));
    }
  }
  const Vec2 centre = gob_house != nullptr ? gob_house->pos : castle->pos;
  show_around(*m, centre, 12.0);
  if (our_house != nullptr) show_around(*m, our_house->pos, 12.0);
  Tester::line("siege names: %s, %s", catapult != nullptr ? catapult->display_name().c_str() : "none",
               cannon != nullptr ? cannon->display_name().c_str() : "none");
  // From here the routine works with ids, since any of these entities may die during the waits
  // below. -1 stands for one that was not placed.
  const EntityId gob_id = gob_house != nullptr ? gob_house->id : -1;
  const EntityId our_id = our_house != nullptr ? our_house->id : -1;
  const EntityId cat_id = catapult != nullptr ? catapult->id : -1;
  const EntityId can_id = cannon != nullptr ? cannon->id : -1;
  const EntityId by_id = bystander != nullptr ? bystander->id : -1;
  // Read before the attack orders go out, so the damage is measured from the full starting value.
  const double gob_hp0 = gob_house != nullptr ? gob_house->hp : 0.0;
  const double our_hp0 = our_house != nullptr ? our_house->hp : 0.0;
  if (catapult != nullptr && gob_house != nullptr) m->issue_command(attack_command(0, cat_id, gob_id));
  if (cannon != nullptr && our_house != nullptr) m->issue_command(attack_command(1, can_id, our_id));

  // -1 means the goblin house has not fallen yet. Since -1 is below the 169 needed, a house that
  // stands to the end fails the first check.
  double noted = -1.0;
  bool shot_taken = folder.empty();
  const double t0 = m->time;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    if (m->time - t0 >= 30.0) break;
    // Taken once, on the first look at which the house is gone; later harm to the bystander does
    // not change it. A bystander who is already dead is noted as 0.
    if (noted < 0.0 && gob_id >= 0 && building_by_id(m, gob_id) == nullptr) {
      Unit* b = unit_by_id(m, by_id);
      noted = b != nullptr ? b->hp : 0.0;
    }
    if (!shot_taken) {
      bool stone = false;
      // The picture waits until a stone is in the air and both the catapult and its target still
      // exist, since the camera is set between the two.
      for (const auto& p : m->projectiles) {
        const auto* pr = dynamic_cast<const Projectile*>(p.get());
        if (pr != nullptr && pr->kind == "stone") stone = true;
      }
      Unit* cat = unit_by_id(m, cat_id);
      Building* gh = building_by_id(m, gob_id);
      if (stone && cat != nullptr && gh != nullptr) {
        shot_taken = true;
        if (CameraRig* cam = run.camera()) {
          cam->zoom = 1.0;
          cam->snap_to((cat->pos + gh->pos) * 0.5 + Vec2(0.0, -60.0));
        }
        co_await s.wait(0.25);
        co_await run.shot(folder, "siege");
        // Goes back to the top to fetch the match again, because m, cat and gh date from before
        // the wait.
        continue;
      }
    }
    co_await s.next_tick();
  }
  Building* gh = building_by_id(m, gob_id);
  Building* oh = building_by_id(m, our_id);
  // Starting HP minus what is left, with a fallen house counting as 0 left: from 300 HP, a house
  // still standing at 100 gives 200, a fallen one gives 300. A house that was never placed gives 0
  // and so fails the check.
  const int cat_did = gob_id < 0 ? 0 : static_cast<int>(gob_hp0 - (gh != nullptr ? gh->hp : 0.0));
  const int can_did = our_id < 0 ? 0 : static_cast<int>(our_hp0 - (oh != nullptr ? oh->hp : 0.0));
  Tester::line("%s one target at a time: the soldier beside the shelled house had %d of 170 HP when it fell",
               noted >= 169.0 ? "PASS" : "FAIL", static_cast<int>(noted));
  Tester::line("%s siege wrecks houses: catapult did %d, cannon did %d in 30 s",
               cat_did > 150 && can_did > 150 ? "PASS" : "FAIL", cat_did, can_did);

  // Crewing: a peasant trains at an armory and comes out as an engine. The
  // goblin cannon's fight is over: left alone it shells the next building
  // of ours it finds, the new armory among them.
  if (Unit* c = unit_by_id(m, can_id)) m->_remove(*c);
  // Looked up again because the earlier pointer dates from before the 30 s of fighting.
  castle = scenkit::castle_of(*m, 0);
  const std::optional<Cell> arm_site = castle != nullptr ? ring_site(m->map, castle->cell, {2, 2}, 5, 19) : std::nullopt;
  Building* armory = arm_site ? m->spawn_building(0, "armory", *arm_site, true) : nullptr;
  const std::string engine = Defs::name_for("siege", m->faction_of(0));
  const std::string armory_name = Defs::name_for("armory", m->faction_of(0));
  if (armory == nullptr) {
    Tester::line("FAIL a peasant crewed a %s at the %s: no site for it", engine.c_str(), armory_name.c_str());
    run.end(0);
    co_return;
  }
  m->players[0].res.set("wood", 900);
  m->players[0].res.set("gold", 900);
  Unit* crew = m->spawn_unit(0, "pawn", usable_point(*m, armory->door() + Vec2(0.0, 80.0), "the peasant"));
  // Our catapult may still be alive and in this list, so the new engine is recognised by an id
  // that is not in it, not by the list being non-empty.
  const std::vector<EntityId> before = siege_ids(*m, 0);
  const EntityId arm_id = armory->id;
  // Without a peasant no order is given; the loop below then runs its 60 s and the check fails.
  if (crew != nullptr) {
    Value cmd = Command::with_ids("train", 0, {crew->id});
    cmd.set("target", Value(arm_id));
    m->issue_command(cmd);
  }
  run.speed(6.0, 32);
  const double c0 = m->time;
  bool crewed = false;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    crewed = has_new_id(before, siege_ids(*m, 0));
    if (crewed || m->time - c0 >= 60.0) break;
    co_await s.next_tick();
  }
  run.speed(1.0, 8);
  Tester::line("%s a peasant crewed a %s at the %s in %ds", crewed ? "PASS" : "FAIL", engine.c_str(),
               armory_name.c_str(), static_cast<int>(m->time - c0));
  run.end(0);
}

// ------------------------------------------------------------ hero

int kings_queued(const Building* b) {
  // Counts entries whose result is "king", so other things in the same queue do not matter. A
  // castle that is gone counts as 0.
  if (b == nullptr) return 0;
  int n = 0;
  for (const QueueEntry& q : b->queue) n += q.result == "king" ? 1 : 0;
  return n;
}

// The table of heroes may name a unit that has died since, so the id goes through unit_by_id and a
// fallen king counts as no king.
Unit* hero_of(Match* m, int clan) {
  if (m == nullptr) return nullptr;
  auto it = m->heroes.find(clan);
  return it != m->heroes.end() ? unit_by_id(m, it->second) : nullptr;
}

// Orders a king at the castle twice, expects exactly one in the queue, waits for him to appear,
// then compares a soldier beside him with one far away to check the aura. "--hero-shot" adds a
// picture of two kings at the end.
Routine hero_test(Run& run) {
  RoutineScope& s = run.scope();
  const bool want_shot = run.has("--hero-shot");
  const std::string folder = Tester::value_after(run.args(), "--hero-shot");
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  for (const char* r : {"food", "gold", "water"}) m->players[0].res.set(r, 2000);
  Building* castle = scenkit::castle_of(*m, 0);
  if (castle == nullptr) {
    Tester::line("FAIL no castle for the hero test");
    run.end(1);
    co_return;
  }
  const EntityId castle_id = castle->id;
  const std::string king_name = Defs::name_for("king", m->faction_of(0));
  const std::string castle_name = castle->display_name();
  Value cmd = Command::make("hero", 0);
  cmd.set("target", Value(castle_id));
  m->issue_command(cmd);
  // Two ticks pass before the queue is read, so the order has time to be carried out.
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return;
  const bool queued = kings_queued(building_by_id(m, castle_id)) > 0;
  // The same order again while the first king should still be queued. The count after it must be
  // 1: 2 would mean the repeat was accepted, 0 that the entry was lost.
  m->issue_command(cmd);
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return;
  const int in_queue = kings_queued(building_by_id(m, castle_id));
  run.speed(8.0, 32);
  const double t0 = m->time;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    if (hero_of(m, 0) != nullptr || m->time - t0 >= 90.0) break;
    co_await s.next_tick();
  }
  Unit* king = hero_of(m, 0);
  const bool alive = king != nullptr;
  // Needs all three: queued after the first order, one entry after the second, and a living king
  // within 90 s.
  Tester::line("%s %s raised at the %s in %ds (queued %s, in queue %d, alive %s)",
               queued && in_queue == 1 && alive ? "PASS" : "FAIL", king_name.c_str(), castle_name.c_str(),
               static_cast<int>(m->time - t0), queued ? "true" : "false", in_queue, alive ? "true" : "false");

  // The soldiers are placed after the king is there. The close one stands 80 px beside him; the
  // far one is placed from the castle, 900 px away on both axes, and so can be placed even without
  // a king.
  EntityId close_id = -1;
  EntityId far_id = -1;
  if (king != nullptr) {
    if (Unit* u = m->spawn_unit(0, "warrior", usable_point(*m, king->pos + Vec2(80.0, 0.0), "the close soldier")))
      close_id = u->id;
  }
  castle = building_by_id(m, castle_id);
  if (castle != nullptr) {
    if (Unit* u = m->spawn_unit(0, "warrior", usable_point(*m, castle->pos + Vec2(900.0, 900.0), "the far soldier")))
      far_id = u->id;
  }
  run.speed(1.0, 8);
  // near_hero is read a second later and not right after spawning, so the match has had time to
  // run on with both soldiers in place.
  co_await s.wait(1.0);
  m = run.match();
  if (m == nullptr) co_return;
  Unit* close = unit_by_id(m, close_id);
  Unit* far = unit_by_id(m, far_id);
  Tester::line("%s", aura_line(close != nullptr ? std::optional<bool>(close->near_hero) : std::nullopt,
                               far != nullptr ? std::optional<bool>(far->near_hero) : std::nullopt)
                         .c_str());

  if (want_shot) {
    king = hero_of(m, 0);
    if (folder.empty()) {
      Console::warn("--hero-shot needs a folder: no picture");
    } else if (king == nullptr || m->players.size() < 2) {
      Console::warn("no King was raised: no hero picture");
    } else {
      // Changed before the spawn, so the second king is created for a goblin clan.
      m->players[1].faction = "goblin";
      Unit* other = m->spawn_unit(1, "king", king->pos + Vec2(220.0, 0.0));
      if (other != nullptr) show_around(*m, other->pos, 6.0);
      // Paused once both kings stand in place, so they do not start to fight before the picture.
      m->paused = true;
      if (CameraRig* cam = run.camera()) {
        cam->zoom = 1.6;
        cam->snap_to(king->pos + Vec2(110.0, -40.0));
      }
      co_await s.wait(0.6);
      co_await run.shot(folder, "heroes");
    }
  }
  run.end(0);
}

// ------------------------------------------------------------ farm

// The first living peasant of a clan in entity order.
Unit* first_pawn(Match& m, int clan) {
  // Returns as soon as one is found; null when the clan has none, so callers test it before using
  // the id.
  for (auto [id, u] : m.units_by_id) {
    if (u != nullptr && !u->dead && u->owner_id == clan && u->is_pawn()) return u;
  }
  return nullptr;
}

// The list may be empty, as in the "horses" order that horse_test gives to a building with no
// units named.
Value target_command(const std::string& type, int player, std::vector<EntityId> ids, EntityId target) {
  Value cmd = Command::with_ids(type, player, ids);
  cmd.set("target", Value(target));
  return cmd;
}

// Watches one peasant on one field for 240 s. It passes when he keeps the job on that very field
// throughout and the food stock rises at least once. The field starts with water and with growth
// at 0.95, so the first harvest does not have to wait for a whole growth.
Routine farm_test(Run& run) {
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  Building* castle = scenkit::castle_of(*m, 0);
  const std::optional<Cell> site = castle != nullptr ? ring_site(m->map, castle->cell, {3, 3}, 5, 13) : std::nullopt;
  Building* field = site ? m->spawn_building(0, "farm", *site, true) : nullptr;
  Unit* farmer = first_pawn(*m, 0);
  if (field == nullptr || farmer == nullptr) {
    Tester::line("FAIL farmer stayed: %s", field == nullptr ? "no site for the field" : "no peasant to farm it");
    run.end(1);
    co_return;
  }
  const EntityId field_id = field->id;
  const EntityId farmer_id = farmer->id;
  m->issue_command(target_command("farm", 0, {farmer_id}, field_id));
  field->water_level = 10.0;
  field->growth = 0.95;
  run.speed(6.0, 32);
  const double t0 = m->time;
  int64_t food = m->players[0].res.get("food");
  int drops = 0;
  std::string left;
  for (;;) {
    // The tick comes first, so the match and the pointers below are fetched after it and used
    // without a wait in between.
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    const double t = m->time - t0;
    Unit* u = unit_by_id(m, farmer_id);
    Building* f = building_by_id(m, field_id);
    const int64_t now = m->players[0].res.get("food");
    // Counts rises between two looks. Spending lowers the baseline and is not counted: 100, 110,
    // 105, 115 gives two drops.
    if (now > food) ++drops;
    food = now;
    if (run.app().tick_count() % 300 == 0) {
      Tester::line("  t=%d state %s job %s food %lld growth %.2f ripe %lld water %d", static_cast<int>(t),
                   u != nullptr ? state_name(u->state) : "GONE", u != nullptr ? u->job.c_str() : "",
                   static_cast<long long>(now), f != nullptr ? f->growth : 0.0,
                   static_cast<long long>(f != nullptr ? f->ripe_food : 0), static_cast<int>(f != nullptr ? f->water_level : 0.0));
    }
    // The first 2 s are left out, giving the order time to take hold. The first departure is kept
    // and later ones do not overwrite it, so the last line tells when and how it began.
    if (left.empty() && t > 2.0) {
      if (u == nullptr) {
        left = strf("t=%d farmer gone", static_cast<int>(t));
      } else if (u->job != "farm" || u->job_id != field_id) {
        left = strf("t=%d state %s job '%s'", static_cast<int>(t), state_name(u->state), u->job.c_str());
      }
    }
    if (t >= 240.0) break;
  }
  run.speed(1.0, 8);
  Tester::line("%s farmer stayed: %d food drops, left: %s", left.empty() && drops > 0 ? "PASS" : "FAIL", drops,
               left.empty() ? "never" : left.c_str());
  run.end(0);
}

// ------------------------------------------------------------ water

std::string point_text(Vec2 p) {
  // Tested before the casts, because turning an infinite value into an integer is undefined in
  // C++. Finite points are rounded, halves away from zero: 12.5 prints as 13.
  if (!p.is_finite()) return "(inf, inf)";
  return strf("(%lld, %lld)", static_cast<long long>(pmath::round_half_away(p.x)),
              static_cast<long long>(pmath::round_half_away(p.y)));
}

// Sends peasants to water cells around the castle and reports what became of them after the wait.
// It prints no PASS or FAIL; the lines on each peasant and the stock before and after are the
// result.
Routine water_test(Run& run) {
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 4242);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  Building* castle = scenkit::castle_of(*m, 0);
  std::vector<Vec2> taps;
  if (castle != nullptr) {
    for (int k = 0; k < 8; ++k) {
      const double a = k * pmath::TAU / 8.0;
      // Walks outwards along eight rays 45 degrees apart, in steps of 40 px from 200 to 2560, and
      // keeps the first water cell on each. A ray that meets no water adds nothing, so there can
      // be fewer than eight taps.
      for (double r = 200.0; r < 2600.0; r += 40.0) {
        const Cell c = WorldMap::cell_of(castle->pos + Vec2(pmath::cos(a), pmath::sin(a)) * r);
        if (m->map.inside(c) && m->map.t_at(c) == WorldMap::WATER) {
          taps.push_back(WorldMap::cell_center(c));
          break;
        }
      }
    }
  }
  Tester::line("water taps: %zu", taps.size());
  const int64_t before = m->players[0].res.get("water");
  std::vector<EntityId> pawns;
  for (auto [id, u] : m->units_by_id) {
    // There are at most as many peasants as taps, so taps[i] exists for every index of pawns in
    // the loops below.
    if (pawns.size() >= taps.size()) break;
    if (u != nullptr && !u->dead && u->owner_id == 0 && u->is_pawn()) pawns.push_back(u->id);
  }
  for (size_t i = 0; i < pawns.size(); ++i) {
    Value cmd = Command::with_ids("water_shore", 0, {pawns[i]});
    cmd.set("pos", Value(taps[i]));
    m->issue_command(cmd);
  }
  run.speed(4.0, 32);
  co_await s.wait(90.0);
  m = run.match();
  if (m == nullptr) co_return;
  run.speed(1.0, 8);
  for (size_t i = 0; i < pawns.size(); ++i) {
    Unit* u = unit_by_id(m, pawns[i]);
    if (u == nullptr) {
      Tester::line("  pawn %zu tap %s: gone", i, point_text(taps[i]).c_str());
      continue;
    }
    Tester::line("  pawn %zu tap %s: state %s job '%s' cargo %lld pos %s fetch %s", i, point_text(taps[i]).c_str(),
                 state_name(u->state), u->job.c_str(), static_cast<long long>(u->cargo), point_text(u->pos).c_str(),
                 point_text(u->fetch_pos).c_str());
  }
  Tester::line("water %lld -> %lld", static_cast<long long>(before),
               static_cast<long long>(m->players[0].res.get("water")));
  run.end(0);
}

// ------------------------------------------------------------ horses

// The last whole second of the catcher phase that printed a trace line.
int g_last_trace = -1;

// Unlike unit_by_id this also returns a node marked dead as long as it is in the table; horse_test
// looks at `dead` itself, because a dead horse and a missing one are judged differently.
ResourceNode* herd_by_id(Match* m, EntityId id) {
  if (m == nullptr) return nullptr;
  ResourceNode* const* slot = m->sheep_by_id.find(id);
  return slot != nullptr ? *slot : nullptr;
}

// A Stable that is gone counts as 0 horses, so the loops below can ask at any time.
int64_t stable_horses(Match* m, EntityId id) {
  Building* b = building_by_id(m, id);
  return b != nullptr ? b->horses : 0;
}

// Three steps on one Stable: a peasant catches a horse by order, the Stable's own catcher brings
// at least two more, and the number then stays the same for 40 s once the catchers are stopped.
// Goblins are removed first so that they do not disturb the peasants. A failed first step does not
// stop the other two.
Routine horse_test(Run& run) {
  RoutineScope& s = run.scope();
  const std::string folder = Tester::value_after(run.args(), "--horse-test");
  const char* trace_env = std::getenv("HORSE_TRACE");
  const bool trace = trace_env != nullptr && std::string(trace_env) == "1";
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::quiet(*m);
  int wild = 0;
  for (auto [id, r] : m->sheep_by_id) wild += r != nullptr && r->res == "horse" ? 1 : 0;
  Tester::line("wild horses on the map: %d", wild);
  if (m->horde) {
    m->horde->raids = false;
    m->horde->refill = false;
  }
  // Gathered first, removed after, as in clear_others, but for the goblin owner alone.
  std::vector<Entity*> camps;
  for (Entity* e : m->actors()) {
    if (e != nullptr && !e->dead && e->owner_id == Defs::GOBLINS) camps.push_back(e);
  }
  for (Entity* e : camps) {
    if (auto* b = dynamic_cast<Building*>(e)) b->remove_from_map();
    m->_remove(*e);
  }
  Building* castle = scenkit::castle_of(*m, 0);
  const std::optional<Cell> site = castle != nullptr ? ring_site(m->map, castle->cell, {3, 2}, 5, 13) : std::nullopt;
  Building* stable = site ? m->spawn_building(0, "stable", *site, true) : nullptr;
  if (stable == nullptr) {
    Tester::line("FAIL caught a wild horse and led it to the Stable: no site for the Stable");
    run.end(1);
    co_return;
  }
  const EntityId stable_id = stable->id;
  const Vec2 stable_pos = stable->pos;
  ResourceNode* horse = m->nearest_wild_horse(stable_pos, 99999.0);
  // The id outlives the waits; the pointer is fetched again after the picture.
  const EntityId horse_id = horse != nullptr ? horse->id : -1;

  // Step one: a peasant catches a horse and leads it home.
  if (horse == nullptr) {
    Tester::line("FAIL caught a wild horse and led it to the Stable: no wild horse on the map");
  } else {
    if (!folder.empty()) {
      if (CameraRig* cam = run.camera()) {
        cam->zoom = 1.6;
        cam->snap_to(horse->pos + Vec2(0.0, -30.0));
      }
      show_around(*m, horse->pos, 6.0);
      co_await s.wait(0.6);
      co_await run.shot(folder, "herd");
      m = run.match();
      if (m == nullptr) co_return;
      horse = herd_by_id(m, horse_id);
    }
    // If the horse vanished during the picture, the peasant is placed near the Stable instead.
    const Vec2 near = horse != nullptr ? horse->pos : stable_pos;
    Unit* catcher = m->spawn_unit(0, "pawn", usable_point(*m, near + Vec2(-200.0, 0.0), "the peasant"));
    const EntityId catcher_id = catcher != nullptr ? catcher->id : -1;
    if (catcher != nullptr) m->issue_command(target_command("catch", 0, {catcher_id}, horse_id));
    run.speed(6.0, 32);
    const double t0 = m->time;
    bool led = false;
    bool leading_shot = folder.empty();
    for (;;) {
      m = run.match();
      if (m == nullptr) co_return;
      if (m->time - t0 >= 150.0 || stable_horses(m, stable_id) > 0) break;
      ResourceNode* h = herd_by_id(m, horse_id);
      // Stays true once seen, because the horse may be gone by the time it is judged. The test for
      // >= 0 keeps the -1 of a missing peasant from matching led_by.
      if (h != nullptr && catcher_id >= 0 && h->led_by == catcher_id) led = true;
      if (led && !leading_shot && m->time - t0 > 4.0) {
        leading_shot = true;
        run.speed(1.0, 8);
        if (Unit* c = unit_by_id(m, catcher_id)) {
          if (CameraRig* cam = run.camera()) cam->snap_to(c->pos + Vec2(0.0, -30.0));
        }
        co_await s.wait(0.4);
        co_await run.shot(folder, "leading");
        run.speed(6.0, 32);
        // The wait and the shot have passed since m was read, so the loop starts over and fetches
        // it again.
        continue;
      }
      co_await s.next_tick();
    }
    ResourceNode* h = herd_by_id(m, horse_id);
    // A horse missing from the table counts only if it was seen being led; one that vanished in
    // another way does not. A node still there but dead counts too. With this the Stable must hold
    // exactly one horse.
    const bool left_map = (h == nullptr && led) || (h != nullptr && h->dead);
    const int64_t n = stable_horses(m, stable_id);
    Tester::line("%s caught a wild horse and led it to the Stable in %ds (horses %lld)",
                 n == 1 && left_map ? "PASS" : "FAIL", static_cast<int>(m->time - t0), static_cast<long long>(n));
  }

  // Step two: the Stable's own catcher.
  run.speed(6.0, 32);
  // Names the Stable as target and no units. Two ticks follow, so the order has taken effect
  // before the catchers are listed.
  m->issue_command(target_command("horses", 0, {}, stable_id));
  co_await s.next_tick();
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return;
  // Finds them by their job on each call, so a catcher who joins later is included and no pointers
  // are kept across ticks.
  auto catchers = [&](Match* mm) {
    std::vector<Unit*> out;
    for (auto [id, u] : mm->units_by_id) {
      if (u != nullptr && !u->dead && u->job == "horses") out.push_back(u);
    }
    return out;
  };
  {
    Value states{Array()};
    for (Unit* u : catchers(m)) states.push(Value(std::string(state_name(u->state))));
    ResourceNode* h = m->nearest_wild_horse(stable_pos, 4000.0);
    const std::string dist = h != nullptr ? strf("%d", static_cast<int>(h->pos.distance_to(stable_pos))) : "none";
    Tester::line("   catchers %zu %s, nearest wild horse %s px", catchers(m).size(), TextCodec::encode(states).c_str(),
                 dist.c_str());
  }
  // The horse from step one may already be inside, so the rise is measured: from 1, a count of 3
  // is needed to pass.
  const int64_t start_count = stable_horses(m, stable_id);
  const double t1 = m->time;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    const double t = m->time - t1;
    if (t >= 300.0 || stable_horses(m, stable_id) - start_count >= 2) break;
    const std::vector<Unit*> cs = catchers(m);
    const int sec = static_cast<int>(t);
    // Several ticks fall within the same whole second, so the last printed one is remembered and
    // seconds 0, 10, 20 and so on give one line each.
    if (trace && !cs.empty() && sec % 10 == 0 && sec != g_last_trace) {
      g_last_trace = sec;
      Unit* c = cs.front();
      Building* st = building_by_id(m, stable_id);
      ResourceNode* h = herd_by_id(m, c->catch_id);
      const int to_horse = h != nullptr ? static_cast<int>(c->pos.distance_to(h->pos)) : -1;
      // -9 stands for no horse found, so that it can be told apart from a value of led_by. The
      // distances use -1 for the same purpose.
      const int led_by = h != nullptr ? static_cast<int>(h->led_by) : -9;
      const int end_to_horse = h != nullptr && !c->path.empty() ? static_cast<int>(c->path.back().distance_to(h->pos)) : -1;
      Tester::line("   t=%d %s job %s catch %lld to-stable %d dist %d led %d path %d/%zu end-to-horse %d", sec,
                   state_name(c->state), c->job.c_str(), static_cast<long long>(c->catch_id),
                   st != nullptr ? static_cast<int>(st->distance_from(c->pos)) : -1, to_horse, led_by, c->path_i,
                   c->path.size(), end_to_horse);
    }
    co_await s.next_tick();
  }
  const int64_t rise = stable_horses(m, stable_id) - start_count;
  Tester::line("%s Stable's horse catcher brought %lld more in %ds", rise >= 2 ? "PASS" : "FAIL",
               static_cast<long long>(rise), static_cast<int>(m->time - t1));

  // Step three: no breeding once the catchers stop.
  std::vector<EntityId> ids;
  for (Unit* u : catchers(m)) ids.push_back(u->id);
  if (!ids.empty()) m->issue_command(Command::with_ids("stop", 0, ids));
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) co_return;
  // Read a tick after the stop order, so the comparison starts with the catchers no longer at
  // work. The numbers must be equal: a loss fails the check like a gain.
  const int64_t before = stable_horses(m, stable_id);
  co_await s.wait(40.0);
  m = run.match();
  if (m == nullptr) co_return;
  const int64_t after = stable_horses(m, stable_id);
  run.speed(1.0, 8);
  Tester::line("%s Stable does not breed: %lld -> %lld", before == after ? "PASS" : "FAIL",
               static_cast<long long>(before), static_cast<long long>(after));
  run.end(0);
}

// ------------------------------------------------------------ fields

std::vector<EntityId> fields_of(Match& m, int owner, bool big_only) {
  // An owner of -2 means any owner. The definition is tested for null before its farm flag is
  // read.
  std::vector<EntityId> out;
  for (auto [id, b] : m.buildings_by_id) {
    if (b == nullptr || b->dead || b->def == nullptr || !b->def->farm) continue;
    if (owner != -2 && b->owner_id != owner) continue;
    if (big_only && b->kind != "big_farm") continue;
    out.push_back(b->id);
  }
  return out;
}

// The folder and name are taken by value so that they last through the waits inside. An empty
// folder or a missing field means no picture and no error.
Routine field_picture(Run& run, EntityId id, std::string folder, std::string name) {
  Match* m = run.match();
  Building* f = building_by_id(m, id);
  // A null match gives a null field, so this one test also covers the use of m below.
  if (f == nullptr || folder.empty()) co_return;
  if (CameraRig* cam = run.camera()) cam->snap_to(f->pos);
  if (auto* c = dynamic_cast<Controls*>(m->controls.get())) c->set_selection_ids({id});
  show_around(*m, f->pos, 5.0);
  co_await run.scope().wait(0.5);
  co_await run.scope().next_frame();
  co_await run.shot(folder, name);
}

// Follows one field near the castle from wild to claimed, harvested, trampled by enemies and
// claimed again, then waits for the computer clan to claim a field of its own. Only the raids are
// stopped, not the computer clan as a whole, since the last check depends on it acting.
Routine field_test(Run& run) {
  RoutineScope& s = run.scope();
  const char* shot_env = std::getenv("FIELD_SHOT");
  const std::string folder = shot_env != nullptr ? shot_env : "";
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  scenkit::stop_raids(*m);
  const std::vector<EntityId> all = fields_of(*m, -2, false);
  const std::vector<EntityId> big = fields_of(*m, -2, true);
  bool wild = true;
  // The ids were collected just above without a wait between, from living buildings, so the lookup
  // finds each of them. The flag stays true for an empty list; the verdict therefore also asks for
  // at least eight fields and one big one.
  for (EntityId id : all) wild = wild && building_by_id(m, id)->owner_id == Defs::NEUTRAL;
  Tester::line("%s fields on the map: %zu (%zu big), all wild: %s",
               all.size() >= 8 && !big.empty() && wild ? "PASS" : "FAIL", all.size(), big.size(),
               wild ? "true" : "false");

  Building* castle = scenkit::castle_of(*m, 0);
  const EntityId castle_id = castle != nullptr ? castle->id : -1;
  // Searched up to 2000 px although 900 is the limit for passing, so a field that is too far away
  // is reported with its distance.
  Building* field = castle != nullptr ? m->nearest_wild_field(castle->pos, 2000.0) : nullptr;
  const double dist = field != nullptr ? field->pos.distance_to(castle->pos) : -1.0;
  Tester::line("%s a small field by our castle: %s", field != nullptr && dist < 900.0 ? "PASS" : "FAIL",
               field != nullptr ? strf("%d px", static_cast<int>(dist)).c_str() : "none");
  const EntityId field_id = field != nullptr ? field->id : -1;
  auto owner = [&](Match* mm) {
    Building* f = building_by_id(mm, field_id);
    // -100 for a field that is gone. It is not 0, so the trampling loop also ends when the field
    // disappears; the verdict after it checks that the building is still there.
    return f != nullptr ? f->owner_id : -100;
  };

  if (field == nullptr) {
    Tester::line("FAIL peasant claimed the field: no field to claim");
    Tester::line("FAIL claimed field gives food: no field");
    Tester::line("FAIL enemies trampled it back to wild: no field");
    Tester::line("FAIL claimed it back: no field");
  } else {
    if (!folder.empty()) co_await field_picture(run, field_id, folder, "wild");
    m = run.match();
    if (m == nullptr) co_return;
    Unit* pawn = first_pawn(*m, 0);
    EntityId pawn_id = pawn != nullptr ? pawn->id : -1;
    if (pawn == nullptr) Tester::line("   no peasant of ours to farm the field");
    else m->issue_command(target_command("farm", 0, {pawn_id}, field_id));
    run.speed(6.0, 32);
    double t0 = m->time;
    for (;;) {
      m = run.match();
      if (m == nullptr) co_return;
      if (owner(m) == 0 || m->time - t0 >= 40.0) break;
      co_await s.next_tick();
    }
    Tester::line("%s peasant claimed the field in %ds", owner(m) == 0 ? "PASS" : "FAIL", static_cast<int>(m->time - t0));

    const int64_t food0 = m->players[0].res.get("food");
    if (Building* f = building_by_id(m, field_id)) {
      // Put close to ripe and watered, so that a harvest can fall within the 30 s allowed. The
      // stock was read just before, and a rise above it ends the wait.
      f->growth = 0.95;
      f->water_level = 80.0;
    }
    t0 = m->time;
    for (;;) {
      m = run.match();
      if (m == nullptr) co_return;
      if (m->players[0].res.get("food") > food0 || m->time - t0 >= 30.0) break;
      co_await s.next_tick();
    }
    const int64_t food1 = m->players[0].res.get("food");
    Tester::line("%s claimed field gives food: %lld -> %lld", food1 > food0 ? "PASS" : "FAIL",
                 static_cast<long long>(food0), static_cast<long long>(food1));
    if (!folder.empty()) {
      run.speed(1.0, 8);
      co_await field_picture(run, field_id, folder, "claimed");
      run.speed(6.0, 32);
      m = run.match();
      if (m == nullptr) co_return;
    }

    std::vector<EntityId> raiders;
    if (Building* f = building_by_id(m, field_id)) {
      // The attackers belong to clan 1, so there must be a second player. They stand in a row 160
      // px below the field, at x offsets -120, -50, 20 and 90.
      if (m->players.size() >= 2) {
        for (int i = 0; i < 4; ++i) {
          const Vec2 at = usable_point(*m, f->pos + Vec2(-120.0 + 70.0 * i, 160.0), "a field warrior");
          if (Unit* u = m->spawn_unit(1, "warrior", at)) raiders.push_back(u->id);
        }
        m->issue_command(target_command("attack", 1, raiders, field_id));
      }
    }
    Building* home = building_by_id(m, castle_id);
    // Sends our peasant home, so he is not at the field working it while the enemies trample it.
    if (Unit* p = unit_by_id(m, pawn_id); p != nullptr && home != nullptr) p->order_move(home->door() + Vec2(0.0, 80.0));
    t0 = m->time;
    for (;;) {
      m = run.match();
      if (m == nullptr) co_return;
      // Ends at any change of owner. Whether the field went back to neutral, as it should, or to
      // someone else is decided in the verdict.
      if (owner(m) != 0 || m->time - t0 >= 60.0) break;
      co_await s.next_tick();
    }
    Building* f = building_by_id(m, field_id);
    const bool on_map = f != nullptr;
    Tester::line("%s enemies trampled it back to wild in %ds (still on the map: %s)",
                 on_map && f->owner_id == Defs::NEUTRAL ? "PASS" : "FAIL", static_cast<int>(m->time - t0),
                 on_map ? "true" : "false");

    // Taken off the map so that they cannot go on trampling the field while it is claimed back.
    for (EntityId id : raiders) {
      if (Unit* u = unit_by_id(m, id)) m->_remove(*u);
    }
    // The first peasant may have died in the fight; then another of our clan takes over, and
    // without one no order is given.
    if (unit_by_id(m, pawn_id) == nullptr) {
      Unit* next = first_pawn(*m, 0);
      pawn_id = next != nullptr ? next->id : -1;
    }
    if (pawn_id >= 0) m->issue_command(target_command("farm", 0, {pawn_id}, field_id));
    t0 = m->time;
    for (;;) {
      m = run.match();
      if (m == nullptr) co_return;
      if (owner(m) == 0 || m->time - t0 >= 40.0) break;
      co_await s.next_tick();
    }
    Tester::line("%s claimed it back in %ds", owner(m) == 0 ? "PASS" : "FAIL", static_cast<int>(m->time - t0));
  }

  // The computer clan has up to 120 s counted from here, on top of the time it had during the
  // steps above. If it already owns a field, the loop ends at once.
  const double t9 = m->time;
  for (;;) {
    m = run.match();
    if (m == nullptr) co_return;
    if (!fields_of(*m, 1, false).empty() || m->time - t9 >= 120.0) break;
    co_await s.next_tick();
  }
  const std::vector<EntityId> theirs = fields_of(*m, 1, false);
  // This is the match clock itself and not the length of the wait.
  Tester::line("%s the AI claimed %zu field(s) by t=%d", theirs.empty() ? "FAIL" : "PASS", theirs.size(),
               static_cast<int>(m->time));
  if (!folder.empty()) {
    run.speed(1.0, 8);
    if (!theirs.empty()) co_await field_picture(run, theirs.front(), folder, "ai_field");
    if (!big.empty()) co_await field_picture(run, big.front(), folder, "big_field");
  }
  run.speed(1.0, 8);
  run.end(0);
}

// ------------------------------------------------------------ goblin pictures

// Everything in view for a picture: the explored cells are forgotten and one
// watched spot covers the whole map, so every update sees it all.
void show_everything(Match& m) {
  // The radius is the map's full diagonal in cells, measured from its centre: on a map of 100 by
  // 100 that is 141, while a corner is about 71 away, so every cell is covered with room to spare.
  auto* fog = dynamic_cast<Fog*>(m.fog.get());
  if (fog == nullptr) return;
  std::fill(fog->seen.begin(), fog->seen.end(), uint8_t{0});
  const Vec2 size = m.map.world_size();
  const double cells = std::hypot(m.map.width(), m.map.height());
  fog->add_watched(size * 0.5, cells);
}

// Takes two pictures: a goblin clan's base after it has had time to build, and a line-up of units
// beside our castle. There is no PASS verdict, just lists of names and kinds, but a missing
// folder, match or castle of ours ends the run with a FAIL line.
Routine goblin_shots(Run& run) {
  RoutineScope& s = run.scope();
  const std::string folder = Tester::value_after(run.args(), "--goblin-shots");
  if (folder.empty()) {
    Tester::line("FAIL --goblin-shots needs a folder");
    run.end(1);
    co_return;
  }
  run.session().enemy_faction = "goblin";
  run.session().start_skirmish("easy", 77, 1);
  co_await run.two_frames();
  Match* m = opened(run);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  Value factions{Array()};
  for (const PlayerState& p : m->players) factions.push(Value(p.faction));
  Tester::line("factions: %s", TextCodec::encode(factions).c_str());
  // Gives the computer clan a stock to build with before the long wait, so there is a base to
  // photograph.
  if (m->players.size() >= 2) {
    ResourceBundle& res = m->players[1].res;
    res.set("wood", 3000);
    res.set("gold", 1500);
    res.set("food", 2000);
    res.set("water", 800);
  }
  run.speed(8.0, 16);
  co_await s.wait(300.0);
  run.speed(1.0, 8);
  m = run.match();
  if (m == nullptr) co_return;
  show_everything(*m);
  Value kinds{Array()};
  std::vector<std::string> seen_kinds;
  for (auto [id, b] : m->buildings_by_id) {
    if (b == nullptr || b->dead || b->owner_id != 1) continue;
    // Lists each kind once, in the order the buildings come up in the table.
    if (std::find(seen_kinds.begin(), seen_kinds.end(), b->kind) != seen_kinds.end()) continue;
    seen_kinds.push_back(b->kind);
    kinds.push(Value(b->kind));
  }
  Tester::line("goblin clan buildings: %s", TextCodec::encode(kinds).c_str());
  if (Building* gc = scenkit::castle_of(*m, 1)) {
    if (CameraRig* cam = run.camera()) {
      cam->zoom = 0.75;
      cam->snap_to(gc->pos + Vec2(0.0, 60.0));
    }
    co_await s.wait(0.6);
    co_await run.shot(folder, "goblin_base");
    m = run.match();
    if (m == nullptr) co_return;
  }
  Building* ours = scenkit::castle_of(*m, 0);
  if (ours == nullptr || m->players.size() < 2) {
    Tester::line("FAIL goblin units: no castle of ours to stand them by");
    run.end(1);
    co_return;
  }
  const Vec2 spot = ours->pos + Vec2(-260.0, 260.0);
  // Places one unit near a point, optionally standing and mounted. It uses the current m, which
  // holds since no wait lies between the fetch above and the last call. Null is passed on, so the
  // results are tested before use.
  auto place = [&](int clan, const char* kind, Vec2 at, bool stop, bool mounted) -> Unit* {
    Unit* u = m->spawn_unit(clan, kind, usable_point(*m, at, kind));
    if (u == nullptr) return nullptr;
    if (stop) u->order_stop();
    if (mounted) u->mount();
    return u;
  };
  static const char* row_kinds[] = {"pawn", "warrior", "archer", "monk", "lancer", "warrior"};
  Value names{Array()};
  for (int i = 0; i < 6; ++i) {
    // The sixth in the row is a second warrior, this one mounted, so the same kind is shown on
    // foot and on horseback.
    if (Unit* u = place(1, row_kinds[i], spot + Vec2(90.0 * i, 0.0), true, i == 5)) names.push(Value(u->display_name()));
  }
  place(0, "lancer", spot + Vec2(80.0, 170.0), true, true);
  Unit* their_lancer = place(1, "lancer", spot + Vec2(260.0, 170.0), true, true);
  Unit* k0 = place(0, "king", spot + Vec2(-120.0, 330.0), true, false);
  Unit* k1 = place(1, "king", spot + Vec2(200.0, 360.0), true, false);
  Tester::line("heroes: %s, %s", k0 != nullptr ? k0->display_name().c_str() : "none",
               k1 != nullptr ? k1->display_name().c_str() : "none");
  Unit* runner = place(0, "lancer", spot + Vec2(440.0, 170.0), false, true);
  // Pausing comes before the run animation and the facing are set by hand, so that the match does
  // not move on and change them before the picture is taken.
  m->paused = true;
  if (runner != nullptr) runner->anim = "run";
  if (their_lancer != nullptr) their_lancer->facing_left = true;
  if (CameraRig* cam = run.camera()) {
    cam->zoom = 1.15;
    cam->snap_to(spot + Vec2(200.0, 140.0));
  }
  co_await s.wait(0.6);
  co_await run.shot(folder, "goblin_units");
  Tester::line("names: %s", TextCodec::encode(names).c_str());
  run.end(0);
}

}  // namespace

// The switch names must agree with the ones the routines look up themselves: raider_test,
// siege_test, horse_test and goblin_shots read their folder from the argument after the same
// switch. Renaming one here without the other would lose the folder.
void add_path_scenarios() {
  Tester::add_scenario("--gap-test", gap_test);
  Tester::add_scenario("--click-test", click_test);
  Tester::add_scenario("--raider-test", raider_test);
  Tester::add_scenario("--siege-test", siege_test);
  Tester::add_scenario("--hero-test", hero_test);
  Tester::add_scenario("--goblin-shots", goblin_shots);
  Tester::add_scenario("--result-test", result_test);
  Tester::add_scenario("--horse-test", horse_test);
  Tester::add_scenario("--farm-test", farm_test);
  Tester::add_scenario("--field-test", field_test);
  Tester::add_scenario("--water-test", water_test);
}

}  // namespace ewt
