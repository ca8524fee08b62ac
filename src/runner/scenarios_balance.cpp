// Tables for a designer: "--balance" plays eight small matchups five times
// each on fresh maps and prints who won; "--balance-review" prints sections
// on veterans, riders, focus fire, a big fight, farm ripening and house
// building. Both are reports: they print no PASS or FAIL and end with 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace ewt {

namespace {

using namespace scenkit;

// Only the exact text 1 turns the trace on; an unset variable or a word such as "true" leaves it
// off.
bool trace_wanted() {
  const char* t = std::getenv("BAL_TRACE");
  return t != nullptr && std::string(t) == "1";
}

bool has_kind(const Side& side, const char* kind) {
  return std::any_of(side.begin(), side.end(), [kind](const auto& e) { return e.first == kind; });
}

// Converting a NaN or an infinity to int is undefined in C++, so those show as 0. Other values are
// cut: 37.9 becomes 37.
int whole_hp(double hp) { return std::isfinite(hp) ? static_cast<int>(hp) : 0; }

// Dead units are left out, so a column does not stay with one unit from line to line. A distance
// of -1 means that the target id leads to no entity.
void trace_line(const Match& m, const std::vector<EntityId>& left, double fight_t) {
  std::string line = strf("t=%.0f", fight_t);
  for (EntityId id : left) {
    const Unit* u = unit(&m, id);
    if (u == nullptr) continue;
    const Entity* t = m.get_entity(u->target_id);
    const int d = t != nullptr ? static_cast<int>(u->pos.distance_to(t->pos)) : -1;
    line += strf(" | %s hp%d tgt%lld d%d slot%d path%d/%zu", state_name(u->state), whole_hp(u->hp),
                 static_cast<long long>(u->target_id), d, u->slot, u->path_i, u->path.size());
  }
  Tester::line("%s", line.c_str());
}

// Everything that is not clan 0's goes: other clans' bases, goblin camps and
// wild fields (resource nodes stay). Ids first, then the removal.
void clear_strangers(Match& m) {
  std::vector<EntityId> ids;
  for (auto item : m.entities) {
    const Entity* e = item.value.get();
    // The opening units and buildings of clan 0 stay on the map. They are in neither side's id
    // list, so they do not count as survivors.
    if (e == nullptr || e->dead || e->owner_id == Defs::LOCAL) continue;
    if (e->is_unit() || e->is_building()) ids.push_back(e->id);
  }
  remove_all(m, ids);
}

// The attack order is issued for one owner per side, so a side must not mix goblin kinds with clan
// kinds. The matchup table keeps to that. With nothing spawned the owner stays -1 and no order is
// given.
struct SideUnits {
  std::vector<EntityId> ids;
  int owner = -1;  // of the side's first unit
};

// Puts the side in one column, 45 px apart, with i running on across the kinds. Three warriors and
// two archers stand at y -100, -55, -10, 35 and 80 from the middle. A failed spawn leaves its
// place empty, because i still advances.
SideUnits spawn_side(Match& m, const Side& side, int clan, Vec2 middle, double x_offset) {
  SideUnits out;
  int i = 0;
  for (const auto& [kind, count] : side) {
    for (int c = 0; c < count; ++c, ++i) {
      const int owner = owner_for(kind, clan);
      Unit* u = m.spawn_unit(owner, kind, middle + Vec2(x_offset, -100.0 + 45.0 * i));
      if (u == nullptr) continue;
      if (out.ids.empty()) out.owner = owner;
      out.ids.push_back(u->id);
    }
  }
  return out;
}

// Each fight gets its own skirmish, and the five runs of a matchup use 500 to 504, the same for
// every matchup, so the rows compare on equal terms. A run that cannot be staged or loses its
// match is skipped: it adds no win and no survivors, while the printed line still counts out of 5.
Routine balance(Run& run) {
  const std::string sw = "--balance";
  RoutineScope& s = run.scope();
  const bool trace = trace_wanted();
  int64_t ticks = 0;  // every fixed tick the fights have run, over the whole run
  for (const Matchup& mu : matchups()) {
    // Rearmed per matchup, so the watchdog does not have to cover the whole table at once.
    Tester::rearm_watchdog();
    int wins = 0, surv_left = 0, surv_right = 0;
    for (int r = 0; r < 5; ++r) {
      run.session().start_skirmish("easy", 500 + r);
      // The new match is the current scene only after two drawn frames; run.match() must not be
      // asked before that.
      co_await run.two_frames();
      Match* m = run.match();
      if (m == nullptr) {
        Tester::line("  run %d: no skirmish started", r);
        continue;
      }
      // The spawned sides should settle the fight, so the computer players go and the horde's
      // raids and refills are switched off.
      m->ais.clear();
      m->mode = "nav-test";
      if (m->horde) {
        m->horde->raids = false;
        m->horde->refill = false;
      }
      // Must come before the sides are spawned, since it would also remove a right side of clan 1
      // or of the goblins.
      clear_strangers(*m);
      if (m->map.base_cells.empty()) {
        Tester::line("  run %d: the map has no start cell", r);
        continue;
      }
      const Cell start = m->map.base_cells[0];
      // The sides stand 260 px either way of the middle and walk 260 px on:
      // a castle near the map's edge stages the fight on its other side.
      const Vec2 middle = walkable_spot(
          m->map, ahead(m->map, WorldMap::cell_center(start), Vec2(14.0 * Defs::TILE, -10.0 * Defs::TILE), 640.0));
      const SideUnits left = spawn_side(*m, mu.left, 0, middle, -260.0);
      const SideUnits right = spawn_side(*m, mu.right, 1, middle, 260.0);
      // The goal is the other side's starting line, 520 px away, so the two sides walk into each
      // other. An empty side gets no order; the loop below then stops at its first tick and
      // left_wins refuses the win.
      if (!left.ids.empty()) m->issue_command(order_to("amove", left.owner, left.ids, onto_map(m->map, middle + Vec2(260.0, 0.0))));
      if (!right.ids.empty()) m->issue_command(order_to("amove", right.owner, right.ids, onto_map(m->map, middle - Vec2(260.0, 0.0))));
      run.speed(8.0, 64);
      // Of the current table only five warriors against five archers meets this, and only its
      // first run is traced.
      const bool traced = trace && r == 0 && has_kind(mu.left, "warrior") && has_kind(mu.right, "archer");
      const double t0 = m->time;
      for (;;) {
        co_await s.next_tick();
        // Taken again after each wait, because the match may have changed or gone while the
        // routine was suspended.
        m = run.match();
        if (m == nullptr) break;
        ++ticks;
        // The tick count runs on from fight to fight, so the first trace line comes somewhere
        // within the first 30 ticks of this one.
        if (traced && ticks % 30 == 0) trace_line(*m, left.ids, m->time - t0);
        // Ending at 90 game seconds with both sides alive is no win: 2 against 1 adds 2 and 1 to
        // the survivors and leaves the wins as they were.
        if (m->time - t0 >= 90.0 || living(*m, left.ids) == 0 || living(*m, right.ids) == 0) break;
      }
      if (m == nullptr) continue;
      const int la = living(*m, left.ids), ra = living(*m, right.ids);
      if (left_wins(static_cast<int>(left.ids.size()), static_cast<int>(right.ids.size()), la, ra)) ++wins;
      surv_left += la;
      surv_right += ra;
    }
    Tester::line("%s", matchup_line(mu, wins, surv_left, surv_right).c_str());
  }
  finish(run, 0);
}

// --- review ---

struct ArmyEntry {
  std::string kind;
  int count = 0;
  // Index into Defs::RANK_XP, which spawn_army clamps to the table.
  int rank = 0;
  bool mounted = false;
};
using Army = std::vector<ArmyEntry>;

// Thirty units a side. The section's heading spells out these numbers as fixed text, so change
// both together. The order matters too: earlier entries stand nearer the enemy.
const Army kBigFight = {{"warrior", 20, 0, false}, {"archer", 6, 0, false}, {"monk", 4, 0, false}};

Army warriors(int count, int rank, bool mounted) { return Army{ArmyEntry{"warrior", count, rank, mounted}}; }

struct Review {
  Vec2 spot;
  EntityId castle = -1;
};

// Removes units only. The buildings stay, above all the castle, around which the farm and house
// sections look for their sites.
void clear_clans(Match& m) {
  std::vector<EntityId> ids;
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u != nullptr && (u->owner_id == 0 || u->owner_id == 1)) ids.push_back(u->id);
  }
  remove_all(m, ids);
}

// Fills columns of six, with later columns farther from the spot; dir -1 puts the army to the west
// and 1 to the east. Unit n = 7 stands in column 1, row 1, at x = dir * 270 and y = -90.
std::vector<EntityId> spawn_army(Match& m, const Army& army, int clan, Vec2 spot, double dir) {
  std::vector<EntityId> ids;
  int n = 0;
  for (const ArmyEntry& e : army) {
    for (int c = 0; c < e.count; ++c, ++n) {
      Unit* u = m.spawn_unit(clan, e.kind, spot + Vec2(dir * (220.0 + 50.0 * (n / 6)), -150.0 + 60.0 * (n % 6)));
      if (u == nullptr) continue;
      // The clamp keeps the index inside the table. Rank 0 is how a unit is spawned, so it is
      // given no experience.
      const int r = std::clamp(e.rank, 0, static_cast<int>(Defs::RANK_XP.size()) - 1);
      if (r > 0) u->add_xp(Defs::RANK_XP[static_cast<size_t>(r)]);
      if (e.mounted) u->mount();
      ids.push_back(u->id);
    }
  }
  return ids;
}

// Filled in by review_battle through a reference, as the routine itself hands back no value. The
// counts stay 0 when the match goes away before the fight is over.
struct Fight {
  std::vector<EntityId> a, b;
  int left_a = 0, left_b = 0, seconds = 0;
};

// Stages one fight in the running match and returns once a side is gone or `limit` game seconds
// have passed. The armies are taken by value, so the routine owns them across its waits; `out` is
// a reference and has to outlive the co_await.
Routine review_battle(Run& run, Review rv, Army side_a, Army side_b, double limit, Fight& out) {
  Match* m = run.match();
  if (m == nullptr) co_return;
  // Without this the survivors of the previous fight would join in.
  clear_clans(*m);
  out.a = spawn_army(*m, side_a, 0, rv.spot, -1.0);
  out.b = spawn_army(*m, side_b, 1, rv.spot, 1.0);
  m->issue_command(order_to("amove", 0, out.a, onto_map(m->map, rv.spot + Vec2(300.0, 0.0))));
  m->issue_command(order_to("amove", 1, out.b, onto_map(m->map, rv.spot - Vec2(300.0, 0.0))));
  const double t0 = m->time;
  for (;;) {
    co_await run.scope().next_tick();
    m = run.match();
    if (m == nullptr) co_return;
    if (m->time - t0 >= limit || living(*m, out.a) == 0 || living(*m, out.b) == 0) break;
  }
  out.left_a = living(*m, out.a);
  out.left_b = living(*m, out.b);
  out.seconds = static_cast<int>(m->time - t0);
}

// The nearest living unit of `ids` to p, closer than range; null for none.
const Unit* enemy_near(const Match& m, const std::vector<EntityId>& ids, Vec2 p, double range) {
  const Unit* best = nullptr;
  // Starting from the range makes the limit and the search for the minimum one test. Of two units
  // equally near, the earlier id is kept.
  double best_d = range;
  for (EntityId id : ids) {
    const Unit* u = unit(&m, id);
    if (u == nullptr) continue;
    const double d = u->pos.distance_to(p);
    if (d < best_d) {
      best_d = d;
      best = u;
    }
  }
  return best;
}

// In state ATTACK with a target within its range + the target's radius + 30.
bool busy(const Match& m, const Unit& u) {
  if (u.state != S::ATTACK || u.def == nullptr) return false;
  const Entity* t = m.get_entity(u.target_id);
  // The target's owner is not tested, so a target on the unit's own side counts as well.
  return t != nullptr && !t->dead && u.pos.distance_to(t->pos) <= u.def->range + t->radius + 30.0;
}

// Runs its sections one after another in a single match, so each has to clear away what the one
// before left behind. Every wait may end the match: after it `m` is taken again, and entities are
// looked up by id. A match lost where a section needs it ends the run with 1, while poor results
// in the tables still end with 0.
Routine balance_review(Run& run) {
  const std::string sw = "--balance-review";
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = take_match(run, sw);
  if (m == nullptr) co_return;
  quiet(*m);
  run.speed(8.0, 32);
  Review rv;
  // Taken before anything is built, while the clan's last building is still its castle.
  rv.castle = castle_id(*m);
  const Building* castle = building(m, rv.castle);
  if (castle == nullptr) {
    Tester::line("  clan 0 has no castle: nothing to review");
    finish(run, 0);
    co_return;
  }
  // The cell and the door are copied for the farm and house sections, because the castle pointer
  // must not be kept across the fights.
  const Cell castle_cell = castle->cell;
  const Vec2 castle_door = castle->door();
  // The armies stand up to 420 px either way of the spot (the focus-fire
  // section's attackers 1200 px to the west).
  rv.spot = walkable_spot(m->map, ahead(m->map, castle->pos, Vec2(700.0, 400.0), 640.0));
  clear_clans(*m);

  Tester::line("== Veterans vs fresh (warriors)");
  for (int r = 1; r <= 3; ++r) {
    Fight f;
    const Army vets = warriors(8, r, false);
    co_await review_battle(run, rv, vets, warriors(8, 0, false), 90.0, f);
    Tester::line("  8 rank-%d v 8 rank-0: %d v %d left (%ds)", r, f.left_a, f.left_b, f.seconds);
  }
  {
    Fight f;
    co_await review_battle(run, rv, warriors(6, 3, false), warriors(9, 0, false), 90.0, f);
    Tester::line("  6 rank-3 v 9 rank-0: %d v %d left (%ds)", f.left_a, f.left_b, f.seconds);
  }

  Tester::line("== Riders");
  {
    Fight f;
    co_await review_battle(run, rv, warriors(6, 0, true), warriors(6, 0, false), 90.0, f);
    m = run.match();
    // review_battle returns without a word when the match has gone, so it has to be tested here
    // before the riders are looked up.
    if (m == nullptr) co_return finish(run, 1);
    int unhorsed = 0;
    for (EntityId id : f.a) {
      const Unit* u = unit(m, id);
      // Dead riders do not count: only survivors of the mounted side that now go on foot.
      unhorsed += u != nullptr && !u->mounted ? 1 : 0;
    }
    Tester::line("  6 mounted v 6 foot: %d v %d left (%d of the riders' survivors lost their horse)", f.left_a,
                 f.left_b, unhorsed);
  }

  Tester::line("== Click one enemy: 25 warriors ordered to attack one of 20 enemy warriors");
  {
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    clear_clans(*m);
    std::vector<EntityId> ours, theirs;
    for (int i = 0; i < 25; ++i) {
      // Five columns of five, from 1000 to 1200 px west of the spot, so the attackers have a long
      // walk before the first contact.
      if (Unit* u = m->spawn_unit(0, "warrior", rv.spot + Vec2(-1000.0 - 50.0 * (i / 5), -120.0 + 60.0 * (i % 5)))) {
        ours.push_back(u->id);
      }
    }
    for (int i = 0; i < 20; ++i) {
      if (Unit* u = m->spawn_unit(1, "warrior", rv.spot + Vec2(40.0 + 55.0 * (i / 5), -120.0 + 60.0 * (i % 5)))) {
        u->guard_pos = u->pos;
        theirs.push_back(u->id);
      }
    }
    // With all 20 spawned, index 7 is column 1, row 2: 95 px east of the spot in the middle row,
    // behind the enemy's front column. The size test guards the index when spawns fail.
    if (theirs.size() > 7) {
      Value cmd = Command::with_ids("attack", 0, ours);
      cmd.set("target", Value(theirs[7]));
      m->issue_command(cmd);
    }
    const double t0 = m->time;
    // The first 6 seconds are the approach and are not sampled; after that there is one sample per
    // game second. Adding 1 to `next`, not to the current time, keeps the samples from drifting.
    double next = t0 + 6.0;
    long long samples = 0, idle = 0, away = 0;
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
      if (m->time - t0 >= 120.0 || living(*m, ours) == 0 || living(*m, theirs) == 0) break;
      if (m->time < next) continue;
      next += 1.0;
      for (EntityId id : ours) {
        const Unit* u = unit(m, id);
        // A sample is one living attacker in one second with an enemy closer than 600 px, so 10
        // such units over 12 seconds make 120. Both percentages divide by this count.
        if (u == nullptr || enemy_near(*m, theirs, u->pos, 600.0) == nullptr) continue;
        ++samples;
        const Entity* t = m->get_entity(u->target_id);
        const double reach = u->def != nullptr ? u->def->range : 0.0;
        // The same reach as in busy: range, plus the target's radius, plus 30 px. With range 40
        // and radius 20 a unit is idle beyond 90 px.
        if (u->state != S::ATTACK || t == nullptr || t->dead || u->pos.distance_to(t->pos) > reach + t->radius + 30.0) {
          ++idle;
        }
        // A plain walk, not an attack-move. Such a unit has already been counted as idle, so this
        // share is never the larger one.
        if (u->state == S::MOVE && !u->amove) ++away;
      }
    }
    Tester::line("  %d v %d left after %ds; not hitting anything while enemies are near: %d%%; walking away mid-fight: %d%%",
                 living(*m, ours), living(*m, theirs), static_cast<int>(m->time - t0), percent(idle, samples),
                 percent(away, samples));
  }

  Tester::line("== Big fight 30 v 30 (20 warriors, 6 archers, 4 monks each)");
  {
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    clear_clans(*m);
    std::array<std::vector<EntityId>, 2> side;
    for (int clan = 0; clan < 2; ++clan) {
      const double dir = clan == 0 ? -1.0 : 1.0;
      int n = 0;
      for (const ArmyEntry& e : kBigFight) {
        for (int c = 0; c < e.count; ++c, ++n) {
          // Columns of eight, with n running on across the kinds: the warriors fill the front,
          // then come archers and monks. The first monk is n = 26, in column 3, row 2, at x = dir
          // * 410 and y = -90.
          Unit* u = m->spawn_unit(clan, e.kind, rv.spot + Vec2(dir * (260.0 + 50.0 * (n / 8)), -210.0 + 60.0 * (n % 8)));
          if (u != nullptr) side[clan].push_back(u->id);
        }
      }
    }
    m->issue_command(order_to("amove", 0, side[0], onto_map(m->map, rv.spot + Vec2(300.0, 0.0))));
    m->issue_command(order_to("amove", 1, side[1], onto_map(m->map, rv.spot - Vec2(300.0, 0.0))));
    const double t0 = m->time;
    double next = t0 + 4.0;
    long long soldier_samples = 0, soldier_idle = 0, monk_samples = 0, monk_busy = 0;
    for (;;) {
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
      if (m->time - t0 >= 120.0 || living(*m, side[0]) == 0 || living(*m, side[1]) == 0) break;
      if (m->time < next) continue;
      next += 1.0;
      for (int clan = 0; clan < 2; ++clan) {
        for (EntityId id : side[clan]) {
          const Unit* u = unit(m, id);
          if (u == nullptr || enemy_near(*m, side[1 - clan], u->pos, 600.0) == nullptr) continue;
          const bool b = busy(*m, *u);
          // The two shares point opposite ways: for monks the busy samples are counted, for
          // soldiers the idle ones.
          if (u->kind == "monk") {
            ++monk_samples;
            monk_busy += b ? 1 : 0;
          } else {
            ++soldier_samples;
            soldier_idle += b ? 0 : 1;
          }
        }
      }
    }
    Tester::line("  %d v %d left after %ds; soldiers not hitting anything while enemies within 600 px: %d%%; monks busy (healing or fighting): %d%%",
                 living(*m, side[0]), living(*m, side[1]), static_cast<int>(m->time - t0),
                 percent(soldier_idle, soldier_samples), percent(monk_busy, monk_samples));
    clear_clans(*m);
  }

  Tester::line("== Farm: seconds from planting to ripe (watered)");
  for (int n = 1; n <= 3; ++n) {
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    // Searched anew each round. The previous farm was removed at the end of its round, so its site
    // can be used again.
    const Cell site = ring_search(m->map, castle_cell, Cell(3, 3), 6, 15);
    Building* field = site == NO_CELL ? nullptr : m->spawn_building(0, "farm", site, true);
    if (field == nullptr) {
      Tester::line("  %d farmer(s): no site", n);
      continue;
    }
    const EntityId fid = field->id;
    std::vector<EntityId> farmers;
    for (int i = 0; i < n; ++i) {
      if (Unit* u = m->spawn_unit(0, "pawn", field->door() + Vec2(30.0 * i, 40.0))) farmers.push_back(u->id);
    }
    Value cmd = Command::with_ids("farm", 0, farmers);
    cmd.set("target", Value(fid));
    m->issue_command(cmd);
    field->growth = 0.0;
    const double t0 = m->time;
    bool ripe = false;
    for (;;) {
      // Topped up before every tick, so the time measured does not depend on how well the farmers
      // keep the field watered.
      if (Building* f = building(m, fid)) f->water_level = 100.0;
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
      const Building* f = building(m, fid);
      if (f == nullptr) break;
      if (f->ripe_food > 0) {
        ripe = true;
        break;
      }
      if (m->time - t0 >= 200.0) break;
    }
    if (ripe) {
      Tester::line("  %d farmer(s): ripe in %ds", n, static_cast<int>(m->time - t0));
    } else {
      Tester::line("  %d farmer(s): not ripe after 200s", n);
    }
    // Farmers and farm both go, so that the next round measures its own number of farmers and
    // nothing else.
    remove_all(*m, farmers);
    remove_all(*m, {fid});
  }

  Tester::line("== Building a House (materials carried from the Castle)");
  for (int n = 1; n <= 3; ++n) {
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    const Cell site = ring_search(m->map, castle_cell, Cell(2, 2), 7, 15);
    if (site == NO_CELL) {
      Tester::line("  %d builder(s): no site", n);
      continue;
    }
    std::vector<EntityId> builders;
    for (int i = 0; i < n; ++i) {
      if (Unit* u = m->spawn_unit(0, "pawn", castle_door + Vec2(30.0 * i, 60.0))) builders.push_back(u->id);
    }
    // Added before the order, so the wood is in stock when the order is carried out.
    m->players[0].res.add("wood", 500);
    Value cmd = Command::with_ids("build", 0, builders);
    cmd.set("kind", Value("house"));
    cmd.set("cell", Value(site));
    m->issue_command(cmd);
    // The command hands back no id for the new house. Two ticks give the order time to take
    // effect, and then the site is searched for among the buildings.
    co_await s.next_tick();
    co_await s.next_tick();
    m = run.match();
    if (m == nullptr) co_return finish(run, 1);
    EntityId hid = -1;
    for (auto item : m->buildings_by_id) {
      const Building* b = item.value;
      // A house of clan 0 that is not complete is taken as the one just ordered; houses of earlier
      // rounds have been removed by then.
      if (b != nullptr && !b->dead && b->owner_id == 0 && b->kind == "house" && !b->complete) hid = b->id;
    }
    if (hid < 0) {
      Tester::line("  %d builder(s): no site", n);
      remove_all(*m, builders);
      continue;
    }
    // The clock starts after the two ticks above, so they are not part of the printed time.
    const double t0 = m->time;
    bool done = false;
    for (;;) {
      // Looked up again on every turn, since the building may be gone after a wait. The tests come
      // before the wait, so a finished house is noticed without a further tick.
      const Building* b = building(m, hid);
      if (b == nullptr) break;
      if (b->complete) {
        done = true;
        break;
      }
      if (m->time - t0 >= 200.0) break;
      co_await s.next_tick();
      m = run.match();
      if (m == nullptr) co_return finish(run, 1);
    }
    if (done) {
      Tester::line("  %d builder(s): House done in %ds", n, static_cast<int>(m->time - t0));
    } else {
      Tester::line("  %d builder(s): House not done after 200s", n);
    }
    remove_all(*m, builders);
    remove_all(*m, {hid});
  }
  finish(run, 0);
}

}  // namespace

// Ties each switch to its routine. Nothing is played here, and both routines take the Run they
// work with as their one argument.
void add_balance_scenarios() {
  Tester::add_scenario("--balance", balance);
  Tester::add_scenario("--balance-review", balance_review);
}

}  // namespace ewt
