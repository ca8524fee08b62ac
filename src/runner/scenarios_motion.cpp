/*
 * Measures how armies move and fight and how long the simulation's ticks take, and prints the
 * figures as text lines, some of them marked PASS or FAIL. Each scenario is a routine that starts
 * a match, gives orders as commands, then waits tick by tick while it gathers samples. Durations
 * are counted in match time, so a faster run changes how long the test takes but not what it
 * measures. A match may be gone after a wait, so the routines look it up again each time and keep
 * entity ids instead of unit pointers. The helpers at the top turn environment settings into
 * checked numbers.
 */
#include "runner/scenarios_motion.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/format.h"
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
#include "sim/unit.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {

// ---------------------------------------------------------------- helpers

double env_number(const char* name, const char* text, double fallback, std::string* warning) {
  // Null means the variable is not set and gives the fallback without a warning. A variable that
  // is set but empty is treated as a mistake and does warn.
  if (text == nullptr) return fallback;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // strtod stops at the first character it cannot use, so "12x" leaves `end` on the x and is
  // refused. For text with no number at all `end` stays at the start.
  const bool whole_text = end != text && end != nullptr && *end == '\0';
  // Infinity and NaN are texts strtod accepts, and an oversized number such as "1e999" turns into
  // infinity, so they need their own test. Negative numbers are refused here too.
  if (*text == '\0' || !whole_text || !std::isfinite(v) || v < 0.0) {
    if (warning != nullptr) *warning = strf("%s \"%s\" is not a number of 0 or more: using %g", name, text, fallback);
    return fallback;
  }
  return v;
}

int env_whole(const char* name, const char* text, int fallback, int lo, int hi, std::string* warning) {
  std::string why;
  // A text that is no number yields the fallback, whereas a number out of range yields the nearest
  // bound. With a range of 2 to 8, "abc" gives the fallback and "1" gives 2, each with a warning.
  const double v = env_number(name, text, static_cast<double>(fallback), &why);
  if (!why.empty()) {
    if (warning != nullptr) *warning = why;
    return fallback;
  }
  // Compared as a double, before the cast: converting something like 1e30 to int would be
  // undefined behaviour.
  if (v < lo || v > hi) {
    const int clamped = v < lo ? lo : hi;
    if (warning != nullptr) *warning = strf("%s \"%s\" is outside %d to %d: using %d", name, text, lo, hi, clamped);
    return clamped;
  }
  // Cuts the fraction off without a warning, so "7.9" becomes 7.
  return static_cast<int>(v);
}

int closest_apart(const std::vector<Cell>& cells) {
  // Fewer than two cells have no distance between them. Returning 0 here also keeps the infinity
  // below from reaching the cast.
  if (cells.size() < 2) return 0;
  double best = std::numeric_limits<double>::infinity();
  // Compares each pair once, which is cheap for one start cell per clan. The result is in cells
  // and cut to a whole number, so 39.9 counts as 39 and misses a limit of 40.
  for (size_t i = 0; i < cells.size(); ++i) {
    for (size_t j = i + 1; j < cells.size(); ++j) {
      const double dx = cells[i].x - cells[j].x;
      const double dy = cells[i].y - cells[j].y;
      best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
  }
  return static_cast<int>(best);
}

int percent_cut(double ratio) {
  // The tiny nudge away from zero makes up for binary rounding: 0.29 * 100 comes out just below 29
  // and would be cut to 28. Real fractions are still dropped, so 0.876 gives 87. A ratio that is
  // not finite prints as 0.
  if (!std::isfinite(ratio)) return 0;
  return static_cast<int>(std::trunc(ratio * 100.0 + 1e-9 * (ratio >= 0 ? 1 : -1)));
}

namespace {

// Connects env_number to the real environment. A bad setting costs a console warning and the run
// goes on with the fallback.
double env_or(const char* name, double fallback) {
  std::string warning;
  const double v = env_number(name, std::getenv(name), fallback, &warning);
  if (!warning.empty()) Console::warn("%s", warning.c_str());
  return v;
}

int env_whole_or(const char* name, int fallback, int lo, int hi) {
  std::string warning;
  const int v = env_whole(name, std::getenv(name), fallback, lo, hi, &warning);
  if (!warning.empty()) Console::warn("%s", warning.c_str());
  return v;
}

// Gives the centre of a cell, so even a point that was walkable already can shift by part of a
// cell.
Vec2 walkable_near(const Match& m, Vec2 at) {
  return WorldMap::cell_center(m.map.nearest_walkable(WorldMap::cell_of(at)));
}

// Takes every soldier of clans 0 and 1 out of the match (ids first, then removal).
void remove_soldiers(Match& m) {
  // Removing units inside the loop would change the container being walked. Pawns are left in
  // place.
  std::vector<EntityId> ids;
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u != nullptr && !u->dead && (u->owner_id == 0 || u->owner_id == 1) && !u->is_pawn()) ids.push_back(u->id);
  }
  for (EntityId id : ids) m.remove_entity(id);
}

// The way back from a stored id to a unit after a wait. It gives null when the entity is gone,
// dead or not a unit; the kind has to be tested first because static_cast does not check it.
Unit* living(const Match& m, EntityId id) {
  Entity* e = m.get_entity(id);
  if (e == nullptr || e->dead || !e->is_unit()) return nullptr;
  return static_cast<Unit*>(e);
}

Value order(const std::string& type, int player, const std::vector<EntityId>& ids) {
  return Command::with_ids(type, player, ids);
}

std::string rounded(Vec2 p) {
  return strf("(%lld, %lld)", static_cast<long long>(std::llround(p.x)), static_cast<long long>(std::llround(p.y)));
}

Routine wait_ticks(Run& run, int n) {
  // Match and unit pointers taken before this wait must be looked up again after it.
  for (int i = 0; i < n; ++i) co_await run.scope().next_tick();
}

// A skirmish "easy", seed 4242, one computer clan, quietened: the match or null.
Routine open_quiet(Run& run, Match** out) {
  *out = nullptr;
  // The match goes out through the pointer, which is set to null first and filled only after the
  // match has been quietened. On failure this prints the line but does not end the run; the caller
  // does that when it sees null.
  run.session().start_skirmish("easy", 4242, 1);
  co_await run.two_frames();
  Match* m = run.match();
  if (m == nullptr) {
    Tester::line("FAIL no skirmish started");
    co_return;
  }
  scenkit::quiet(*m);
  *out = m;
}

// ---------------------------------------------------------------- speed

Routine speed_test(Run& run) {
  Match* m = nullptr;
  co_await open_quiet(run, &m);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  run.speed(4.0, 16);
  const Building* castle = scenkit::castle_of(*m, 0);
  if (castle == nullptr) {
    Tester::line("speed-test: clan 0 has no castle to start from");
    run.end(0);
    co_return;
  }
  // Both points lie on one row, 1600 px apart before they are moved to walkable cells, so the army
  // should still be on its way when the six seconds are over.
  const Vec2 start = walkable_near(*m, castle->pos + Vec2(0.0, 300.0));
  const Vec2 goal = walkable_near(*m, castle->pos + Vec2(1600.0, 300.0));

  // The same army walks the same way under three kinds of order, which makes the three printed
  // lines comparable.
  for (const char* kind : {"move", "amove", "attack"}) {
    m = run.match();
    if (m == nullptr) co_return;
    // Clears the previous round's soldiers, which would otherwise block the start or draw fire.
    remove_soldiers(*m);
    std::vector<EntityId> ids;
    std::map<EntityId, Vec2> from;
    for (int i = 0; i < 12; ++i) {
      // Rows of four: soldiers 0 to 7 are warriors in the first two rows, 8 to 11 archers in the
      // third. Soldier 9 stands at (46, 100) from the start.
      Unit* u = m->spawn_unit(0, i < 8 ? "warrior" : "archer", start + Vec2(46.0 * (i % 4), 50.0 * (i / 4)));
      if (u == nullptr) continue;
      ids.push_back(u->id);
    }
    EntityId enemy = -1;
    if (Unit* e = m->spawn_unit(1, "warrior", goal)) {
      // Set to guard the spot it stands on, so that the goal does not wander off.
      e->guard_pos = e->pos;
      enemy = e->id;
    }
    co_await run.scope().next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    for (EntityId id : ids) {
      // Taken one tick after the spawn and not from the spawn points, so any shift the units make
      // in that first tick does not count as marching.
      if (Unit* u = living(*m, id)) from[id] = u->pos;
    }
    Value cmd = order(kind, 0, ids);
    // An attack names an enemy by id, the two other orders a place on the map.
    if (std::string(kind) == "attack") {
      cmd.set("target", Value(enemy));
    } else {
      cmd.set("pos", Value(goal));
    }
    m->issue_command(cmd);
    const double t0 = m->time;
    while (m->time - t0 < 6.0) {
      co_await run.scope().next_tick();
      m = run.match();
      if (m == nullptr) co_return;
    }
    const double passed = std::max(0.001, m->time - t0);
    double sum = 0.0;
    Value states{Dict()};
    for (EntityId id : ids) {
      Unit* u = living(*m, id);
      if (u == nullptr || from.count(id) == 0) continue;
      // The straight line from start to end, so detours lower the figure. A soldier with speed 80
      // who gets 360 px away in 6 s made 60 px/s, which counts as 0.75.
      const double v = u->pos.distance_to(from[id]) / passed;
      if (u->speed > 0.0) sum += v / u->speed;
      const std::string key = state_name(u->state);
      states.set(key, Value(states.get_int(key) + 1));
    }
    // Divided by the 12 soldiers planned, not by those still alive, so a soldier who fell or could
    // not be placed counts as standing still.
    Tester::line("%-6s: army moved at %d%% of its own speed on average; states %s", kind, percent_cut(sum / 12.0),
                 TextCodec::encode(states).c_str());
  }

  // Closing in on an enemy line.
  m = run.match();
  if (m == nullptr) co_return;
  remove_soldiers(*m);
  std::vector<EntityId> attackers;
  std::vector<EntityId> foes;
  for (int i = 0; i < 15; ++i) {
    if (Unit* u = m->spawn_unit(0, "warrior", start + Vec2(46.0 * (i % 5), 50.0 * (i / 5)))) attackers.push_back(u->id);
  }
  for (int i = 0; i < 10; ++i) {
    // Two rows of five enemies, 900 px to the right of the first file. foes[2], the target below,
    // is the middle one of the first row when every spawn succeeds.
    if (Unit* u = m->spawn_unit(1, "warrior", start + Vec2(900.0 + 46.0 * (i % 5), 50.0 * (i / 5)))) {
      u->guard_pos = u->pos;
      foes.push_back(u->id);
    }
  }
  co_await run.scope().next_tick();
  m = run.match();
  if (m == nullptr) co_return;
  if (foes.size() > 2) {
    Value cmd = order("attack", 0, attackers);
    cmd.set("target", Value(foes[2]));
    m->issue_command(cmd);
  } else {
    Tester::line("closing in: no third enemy to attack");
  }
  std::map<EntityId, Vec2> last;
  for (EntityId id : attackers) {
    if (Unit* u = living(*m, id)) last[id] = u->pos;
  }
  double far_sum = 0.0, near_sum = 0.0;
  int far_n = 0, near_n = 0, still_n = 0;
  const double t0 = m->time;
  double prev = m->time;
  while (m->time - t0 < 20.0) {
    co_await run.scope().next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    // The step is measured from the match clock, with a floor that keeps the division below from
    // dividing by zero.
    const double dt = std::max(0.001, m->time - prev);
    prev = m->time;
    for (EntityId id : attackers) {
      Unit* u = living(*m, id);
      if (u == nullptr) continue;
      auto was = last.find(id);
      const Vec2 before = was != last.end() ? was->second : u->pos;
      // Stored before the filters that follow. If it were stored after them, the movement of a
      // skipped tick would be added to the next sample and give too high a speed.
      last[id] = u->pos;
      if (u->state != S::ATTACK || u->def == nullptr || u->speed <= 0.0) continue;
      Entity* target = u->target_id >= 0 ? m->get_entity(u->target_id) : nullptr;
      if (target == nullptr || target->dead) continue;
      const double dist = u->pos.distance_to(target->pos);
      // Within weapon range, counted from the target's edge with 8 px to spare, a soldier is
      // fighting and may well stand still, so he is left out of the figures.
      if (dist <= u->def->range + target->radius + 8.0) continue;
      // Movement in this tick as a share of the unit's own speed: 4 px in 0.05 s is 80 px/s, or
      // 0.8 for a unit with speed 100.
      const double ratio = u->pos.distance_to(before) / dt / u->speed;
      // The last 250 px are kept apart because that is where soldiers crowd together and slow
      // down; one average would hide it.
      if (dist < 250.0) {
        near_sum += ratio;
        ++near_n;
        if (ratio < 0.15) ++still_n;
      } else {
        far_sum += ratio;
        ++far_n;
      }
    }
  }
  // The divisors are at least 1, so a phase without samples prints 0% instead of dividing by zero.
  Tester::line(
      "closing in: far from the enemy %d%% of speed, last 250 px %d%% of speed; standing still while not yet "
      "fighting %d%% of the time",
      percent_cut(far_sum / std::max(1, far_n)), percent_cut(near_sum / std::max(1, near_n)),
      percent_cut(static_cast<double>(still_n) / std::max(1, far_n + near_n)));
  run.end(0);
}

// ---------------------------------------------------------------- march

Routine march_test(Run& run) {
  // Has to be set before open_quiet, because that is where the match gets started.
  run.session().sandbox_next = true;
  Match* m = nullptr;
  co_await open_quiet(run, &m);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  {
    // Clears clan 1's units, pawns included, so the march meets no units of that clan that were
    // there at the start. Again the ids are gathered first.
    std::vector<EntityId> theirs;
    for (auto item : m->units_by_id) {
      if (item.value != nullptr && item.value->owner_id == 1) theirs.push_back(item.value->id);
    }
    for (EntityId id : theirs) m->remove_entity(id);
  }
  run.speed(4.0, 16);
  // Nothing is spawned here: the army is whatever soldiers clan 0 owns at the start.
  std::vector<EntityId> army;
  for (auto item : m->units_by_id) {
    const Unit* u = item.value;
    if (u != nullptr && !u->dead && u->owner_id == 0 && !u->is_pawn()) army.push_back(u->id);
  }
  // Can only make the army smaller. With 200 soldiers, MARCH_N=50 removes those at places 50 to
  // 199; a number at or above 200 changes nothing, and 0 leads to the empty report below.
  if (std::getenv("MARCH_N") != nullptr) {
    const int n = env_whole_or("MARCH_N", static_cast<int>(army.size()), 0, 1000000);
    if (static_cast<size_t>(n) < army.size()) {
      for (size_t i = static_cast<size_t>(n); i < army.size(); ++i) m->remove_entity(army[i]);
      army.resize(static_cast<size_t>(n));
    }
  }
  if (army.empty()) {
    Tester::line("march: the army is empty, nothing to report");
    run.end(0);
    co_return;
  }
  if (m->map.base_cells.size() < 2) {
    Tester::line("march: clan 1 has no start cell to march to");
    run.end(0);
    co_return;
  }
  // Not moved to a walkable cell, unlike the goals of the other tests; the report after the order
  // prints whether it can be walked on.
  const Vec2 goal = WorldMap::cell_center(m->map.base_cells[1]) + Vec2(0.0, 260.0);
  std::string mode = "amove";
  if (const char* env = std::getenv("MARCH_MODE"); env != nullptr && *env != '\0') {
    // Checked against the known command types, so a misspelt word falls back to amove with a
    // warning instead of being issued.
    if (Command::is_type(env)) {
      mode = env;
    } else {
      Console::warn("MARCH_MODE \"%s\" is no command type: using amove", env);
    }
  }
  Value cmd = order(mode, 0, army);
  cmd.set("pos", Value(goal));
  m->issue_command(cmd);
  const double order_t = m->time;
  // Starts at infinity and stays there if no soldier is alive; the report turns that into 0.
  double slowest = std::numeric_limits<double>::infinity();
  for (EntityId id : army) {
    if (Unit* u = living(*m, id)) slowest = std::min(slowest, u->speed);
  }
  // Gives the order a few ticks to take effect, so that the state and path length printed below
  // belong to the march.
  co_await wait_ticks(run, 3);
  m = run.match();
  if (m == nullptr) co_return;
  // One soldier speaks for the army here: his state, path and distance are printed, while the
  // speed is the slowest of all.
  Unit* first = living(*m, army.front());
  if (first == nullptr) {
    Tester::line("march: the first unit of the army is gone");
  } else {
    Tester::line("after order: state %s path %zu amove %s goal walkable %s pos %s", state_name(first->state),
                 first->path.size(), first->amove ? "true" : "false",
                 m->map.walkable(WorldMap::cell_of(goal)) ? "true" : "false", rounded(first->pos).c_str());
    Tester::line("army %zu units, slowest speed %d, distance %d px", army.size(),
                 std::isfinite(slowest) ? static_cast<int>(slowest) : 0, static_cast<int>(first->pos.distance_to(goal)));
  }
  std::map<EntityId, Vec2> last;
  for (EntityId id : army) {
    if (Unit* u = living(*m, id)) last[id] = u->pos;
  }
  // The order is a few ticks older than the first sample, so the loop ends after eight rounds of 3
  // s. The small margin keeps summed tick times that fall just short of 24 from adding another
  // round.
  while (m->time - order_t < 24.0 - 1e-6) {
    co_await run.scope().wait(3.0);
    m = run.match();
    if (m == nullptr) co_return;
    std::vector<double> speeds;
    Value states{Dict()};
    for (EntityId id : army) {
      Unit* u = living(*m, id);
      if (u == nullptr) continue;
      auto was = last.find(id);
      // Straight-line distance over the fixed wait of 3 s, so 240 px prints as 80 px/s. It has to
      // change together with the wait above.
      if (was != last.end()) speeds.push_back(u->pos.distance_to(was->second) / 3.0);
      last[id] = u->pos;
      std::string key = state_name(u->state);
      // The suffixes split one state into separate counts, so soldiers attack-moving or marching
      // in a group can be told from those who are not.
      if (u->amove) key += "+amove";
      if (u->group) key += "+grp";
      states.set(key, Value(states.get_int(key) + 1));
    }
    std::sort(speeds.begin(), speeds.end());
    // The margin is added before the cut, so 5.9999999 prints as 6.
    const int t = static_cast<int>(m->time - order_t + 1e-6);
    if (speeds.empty()) {
      Tester::line("t=%2d  the army is gone", t);
      break;
    }
    // The speeds are sorted upwards, so the first is the slowest and printed as the back, the last
    // the fastest and printed as the front. They are ranks by speed, not by place in the column.
    Tester::line("t=%2d  speed px/s: back %d  middle %d  front %d   %s", t, static_cast<int>(speeds.front()),
                 static_cast<int>(speeds[speeds.size() / 2]), static_cast<int>(speeds.back()),
                 TextCodec::encode(states).c_str());
  }
  run.end(0);
}

// ---------------------------------------------------------------- fight timing

Routine fight_perf(Run& run) {
  Match* m = nullptr;
  co_await open_quiet(run, &m);
  if (m == nullptr) {
    run.end(1);
    co_return;
  }
  const Building* castle = scenkit::castle_of(*m, 0);
  if (castle == nullptr) {
    Tester::line("fight-perf: clan 0 has no castle to fight beside");
    run.end(0);
    co_return;
  }
  const Vec2 middle = walkable_near(*m, castle->pos + Vec2(900.0, 500.0));
  static const char* const kMix[] = {"warrior", "warrior", "warrior", "archer", "archer", "monk", "lancer", "warrior"};
  std::vector<EntityId> left, right;
  for (int i = 0; i < 40; ++i) {
    // Five files of eight on each side, mirrored about the middle. The nearest files start 840 px
    // apart, and soldier 39 stands at 620 across and 185 down. The mix has eight entries, so each
    // file holds the same one and both sides get 20 warriors, 10 archers, 5 monks and 5 lancers.
    const double dx = 420.0 + 50.0 * (i / 8);
    const double dy = -200.0 + 55.0 * (i % 8);
    if (Unit* u = m->spawn_unit(0, kMix[i % 8], middle + Vec2(-dx, dy))) left.push_back(u->id);
    if (Unit* u = m->spawn_unit(1, kMix[i % 8], middle + Vec2(dx, dy))) right.push_back(u->id);
  }
  Value a = order("amove", 0, left);
  // Each side is sent 400 px past the middle, into the other's half, so the two armies have to run
  // into each other.
  a.set("pos", Value(middle + Vec2(400.0, 0.0)));
  m->issue_command(a);
  Value b = order("amove", 1, right);
  b.set("pos", Value(middle - Vec2(400.0, 0.0)));
  m->issue_command(b);
  const double t0 = m->time;
  double sum = 0.0, worst = 0.0;
  int64_t n = 0;
  while (m->time - t0 < 25.0) {
    co_await run.scope().next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    const double ms = static_cast<double>(run.app().last_tick_usec()) / 1000.0;
    // The first four seconds, while the armies are still closing, stay out of both figures; they
    // would pull the average down.
    if (m->time - t0 >= 4.0) {
      sum += ms;
      worst = std::max(worst, ms);
      ++n;
    }
  }
  // Captures the match pointer by reference, so it counts in the match as last looked up in the
  // loop, not in the one from the start.
  auto alive = [&](const std::vector<EntityId>& ids) {
    int k = 0;
    for (EntityId id : ids) k += living(*m, id) != nullptr ? 1 : 0;
    return k;
  };
  Tester::line("fight-perf 40v40: tick avg %.1f ms, worst %.1f ms (budget 33); %d v %d left",
               sum / static_cast<double>(std::max<int64_t>(1, n)), worst, alive(left), alive(right));
  run.end(0);
}

// ---------------------------------------------------------------- stress

Routine stress_test(Run& run) {
  const int clans = env_whole_or("STRESS_CLANS", 4, 2, Defs::MAX_CLANS);
  const double scale = env_or("STRESS_SCALE", 1.0);
  run.session().start_stress(clans, scale);
  co_await run.two_frames();
  Match* m = run.match();
  if (m == nullptr) {
    Tester::line("FAIL no stress match started");
    run.end(1);
    co_return;
  }
  const double t0 = m->time;
  double sum = 0.0, worst = 0.0;
  int64_t n = 0;
  int next = 10;
  // Nine reports, at 10 to 90 s of match time. The figures start again after each one, so a slow
  // stretch shows in its own line instead of being smoothed over the whole run.
  while (next <= 90) {
    co_await run.scope().next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    sum += m->tick_ms;
    worst = std::max(worst, m->tick_ms);
    ++n;
    if (m->time - t0 >= next - 1e-6) {
      int fighting = 0;
      for (auto item : m->units_by_id) {
        if (item.value != nullptr && !item.value->dead && item.value->state == S::ATTACK) ++fighting;
      }
      Tester::line("stress t=%d units %zu fighting %d  tick avg %.1f ms worst %.1f ms", next, m->units_by_id.size(),
                   fighting, sum / static_cast<double>(std::max<int64_t>(1, n)), worst);
      sum = 0.0;
      worst = 0.0;
      n = 0;
      next += 10;
    }
  }
  run.end(0);
}

// ---------------------------------------------------------------- eight clans

Routine eight_test(Run& run) {
  Session& session = run.session();
  // Size and last map are reset, so that what an earlier match left in the session does not steer
  // the choice. The check below expects the automatic size for eight clans to be "large".
  session.map_size = "auto";
  session.last_map = Session::LastMap();
  // A negative seed means none was given. A bad EIGHT_SEED also ends up at -1 and so gets a random
  // seed, while 0 is a valid one. The number passes through a double, which is exact for whole
  // numbers up to 2^53.
  int64_t seed = -1;
  if (const char* s = std::getenv("EIGHT_SEED"); s != nullptr) {
    seed = static_cast<int64_t>(env_or("EIGHT_SEED", -1.0));
  }
  if (seed < 0) {
    std::random_device device;
    // The mask keeps 31 bits, so the drawn seed is never negative.
    seed = static_cast<int64_t>(device() & 0x7fffffff);
  }
  if (const char* s = std::getenv("EIGHT_MAP"); s != nullptr) {
    // The stored index is one step behind the wanted one, going round in five: for map 0 it is 4,
    // for map 3 it is 2. The fallback -1 leaves the rotation alone.
    const int index = env_whole_or("EIGHT_MAP", -1, -1, 4);
    // The rotation hands out the index after the stored one.
    if (index >= 0) session.map_turn.set("large", Value((index + 4) % 5));
  }
  // Printed on each run, so that a result from a random seed can be repeated through EIGHT_SEED.
  std::fprintf(stderr, "eight-test seed %lld\n", static_cast<long long>(seed));
  // Seven computer clans and the local one make the eight that the checks count.
  session.start_skirmish("medium", seed, 7);
  co_await run.two_frames();
  Match* m = run.match();
  if (m == nullptr) {
    Tester::line("FAIL no skirmish started");
    run.end(1);
    co_return;
  }
  // Nobody plays the local clan in an unattended run: a computer player
  // does, so the growth check judges eight playing clans.
  m->add_ai(Defs::LOCAL);
  const int apart = closest_apart(m->map.base_cells);
  const bool ok1 = m->players.size() == 8 && m->map_size == "large" && apart >= 40;
  Tester::line("%s 8 clans on %s map %s, closest camps %d squares apart", ok1 ? "PASS" : "FAIL", m->map_size.c_str(),
               m->map_name.c_str(), apart);

  if (const char* folder = std::getenv("EIGHT_SHOT"); folder != nullptr && *folder != '\0' && !m->map.base_cells.empty()) {
    const Vec2 row = WorldMap::cell_center(m->map.base_cells[0]) + Vec2(200.0, 380.0);
    std::vector<EntityId> shown;
    // Warriors in one row and archers 70 px below, with clans 70 px apart, so clan 7 stands 490 px
    // to the right of clan 0.
    for (int p = 0; p < 8 && p < static_cast<int>(m->players.size()); ++p) {
      if (Unit* u = m->spawn_unit(p, "warrior", row + Vec2(70.0 * p, 0.0))) shown.push_back(u->id);
      if (Unit* u = m->spawn_unit(p, "archer", row + Vec2(70.0 * p, 70.0))) shown.push_back(u->id);
    }
    // Units of other clans would be hidden by the fog, so the places where they stand are marked
    // as watched. The cast gives null when the match has no fog of this type, and the step is then
    // skipped.
    if (auto* fog = dynamic_cast<Fog*>(m->fog.get())) {
      for (EntityId id : shown) {
        if (Unit* u = living(*m, id)) fog->add_watched(u->pos, 3.0);
      }
    }
    if (CameraRig* cam = run.camera()) cam->snap_to(row + Vec2(250.0, 30.0));
    co_await run.scope().wait(0.6);
    co_await run.scope().next_frame();
    co_await run.shot(folder, "eight_clans");
    m = run.match();
    if (m == nullptr) co_return;
    // The picture's units must not count in the checks below.
    for (EntityId id : shown) {
      // Some may have died during the wait, so each id is looked up before it is removed.
      if (m->get_entity(id) != nullptr) m->remove_entity(id);
    }
  }

  // Sped up only now, so the waits for the picture ran before the change.
  run.speed(4.0, 16);
  const double seconds = env_or("EIGHT_SECONDS", 180.0);
  const double t0 = m->time;
  double sum = 0.0, worst = 0.0;
  int64_t n = 0;
  while (m->time - t0 < seconds) {
    co_await run.scope().next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    sum += m->tick_ms;
    worst = std::max(worst, m->tick_ms);
    ++n;
  }
  const int clans = static_cast<int>(std::min<size_t>(8, m->players.size()));
  std::vector<int> counts(8, 0);
  int total = 0;
  for (auto item : m->units_by_id) {
    const Unit* u = item.value;
    // Owners outside 0 to 7 would index past the eight counters. The total below counts all living
    // units, so it can be larger than the sum of the list.
    if (u == nullptr || u->dead || u->owner_id < 0 || u->owner_id >= 8) continue;
    ++counts[static_cast<size_t>(u->owner_id)];
  }
  for (auto item : m->units_by_id) {
    if (item.value != nullptr && !item.value->dead) ++total;
  }
  Value list{Array()};
  for (int c : counts) list.push(Value(c));
  const double passed = m->time - t0;
  Tester::line("after %d s: units per clan %s, total %d, tick avg %.1f ms worst %.1f ms", static_cast<int>(passed),
               TextCodec::encode(list).c_str(), total, sum / static_cast<double>(std::max<int64_t>(1, n)), worst);
  // Growth is judged on short runs only; with a longer EIGHT_SECONDS no such line is printed. Each
  // clan needs at least five living units, pawns included, and the match must have all eight
  // clans.
  if (passed <= 200.0) {
    bool growing = clans == 8;
    for (int c : counts) growing = growing && c >= 5;
    Tester::line("%s every clan is growing", growing ? "PASS" : "FAIL");
  }
  Value caps{Array()};
  bool within = true;
  // `clans` is never above the number of players, so the index stays valid when the match came up
  // with fewer than eight.
  for (int p = 0; p < clans; ++p) {
    const int64_t cap = m->players[static_cast<size_t>(p)].pop_cap;
    caps.push(Value(static_cast<long long>(cap)));
    // Tests both sides of the rule: the room a clan is given and the units it really has.
    within = within && cap <= 50 && counts[static_cast<size_t>(p)] <= 50;
  }
  Tester::line("%s population limit 50 each with 8 clans: room %s", within ? "PASS" : "FAIL",
               TextCodec::encode(caps).c_str());
  run.end(0);
}

}  // namespace

void add_motion_scenarios() {
  Tester::add_scenario("--speed-test", speed_test);
  Tester::add_scenario("--march-test", march_test);
  Tester::add_scenario("--fight-perf", fight_perf);
  Tester::add_scenario("--stress-test", stress_test);
  Tester::add_scenario("--eight-test", eight_test);
}

}  // namespace ewt
