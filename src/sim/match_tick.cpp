// The heartbeat of the match: the fixed tick in its fixed order, the
// per-tick caches and spatial queries (target buckets, separation buckets,
// attacker counts, melee places), target choice, separation, regrowth, the
// autosave, saving and ending the match and the victory check; and the
// per-frame presentation step (voice warnings, alert bubbles, music,
// clouds), which reads the battle but never changes it.
//
// Every random draw here comes from the match generator, one per statement,
// in a fixed order (best_target: one per candidate in range; regrowth: one
// variant per node). The frame step never touches the generator.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/console.h"
#include "core/format.h"
#include "core/pmath.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

int64_t bucket_key(int64_t bx, int64_t by) {
  // The key holds bx in the upper 32 bits and by in the lower 32. The mask keeps a negative by
  // from spilling its sign bits over bx: (2, -1) becomes 0x2ffffffff. _separate() takes the key
  // apart again.
  return static_cast<int64_t>((static_cast<uint64_t>(bx) << 32) ^ (static_cast<uint64_t>(by) & 0xffffffffull));
}

// The six melee places around a target: angle i x 60 degrees, +y downwards.
constexpr std::array<Vec2, Match::MELEE_SLOTS> SLOT_DIRS = {{
    {1.0, 0.0},
    {0.5, 0.8660254037844386},
    {-0.5, 0.8660254037844386},
    {-1.0, 0.0},
    {-0.5, -0.8660254037844386},
    {0.5, -0.8660254037844386},
}};

// A unit vector, or (0, 0) for a zero or non-finite vector.
Vec2 unit_or_zero(Vec2 v) {
  const double l = v.length();
  // Written as a negated test so that a NaN length, which fails every comparison, also ends in the
  // zero vector.
  if (!(l > 0.0) || !std::isfinite(l)) return Vec2();
  return v / l;
}

void probe(const Match& m, const char* step, EntityId id = -1) {
  if (m.tick_probe) m.tick_probe(step, id);
}

}  // namespace

// ---------------------------------------------------------------- the tick

void Match::_tick(double delta) {
  const auto started = std::chrono::steady_clock::now();

  // 1-2. A stopped match stands still; a network match waits for its turn.
  if ((game_over || paused) && !lockstep) return;
  // A bad step becomes zero and the tick still runs, so commands are carried out but no time
  // passes.
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
  // When the turn is not ready, nothing below has run: time stands still and the commands stay
  // queued.
  if (lockstep && !lockstep->step(delta)) return;

  // 3.
  time += delta;
  _tick_closed0 = map.astar.closed_total();

  // 4. The queue is swapped out first: what listeners issue meanwhile waits
  // for the next tick.
  probe(*this, "commands");
  std::vector<Value> batch;
  batch.swap(command_queue);
  for (const Value& cmd : batch) _apply(cmd);

  // 5-6.
  probe(*this, "paths");
  _plan_paths();
  _replan_around_sites();
  probe(*this, "grid");
  // Built after the commands and before anyone searches for targets. Units move later in the tick
  // without the grid being rebuilt, which is why searches widen their reach by a bucket and
  // measure the distance again.
  _build_grid();

  // 7-9.
  probe(*this, "ais");
  for (size_t i = 0; i < ais.size(); ++i) ais[i]->tick(delta);
  probe(*this, "horde");
  if (horde) horde->tick(delta);
  if (stress) {
    probe(*this, "stress");
    _stress_tick(delta);
  }

  // 10. Power timers.
  probe(*this, "powers");
  for (PlayerState& ps : players) {
    ps.horn_t = std::max(0.0, ps.horn_t - delta);
    // Timers stop at exactly zero, and _use_power() takes zero as ready: 0.03 left with a step of
    // 0.05 gives 0, not -0.02.
    for (auto& [name, left] : ps.cooldowns) left = std::max(0.0, left - delta);
  }

  // 11-14.
  probe(*this, "attackers");
  // The counts must be fresh before the entities step, because best_target() and claim_slot() work
  // from them.
  _count_attackers();
  probe(*this, "entities");
  _step_entities(delta);
  probe(*this, "missiles");
  _step_missiles(delta);
  probe(*this, "separate");
  // Runs after all movement, so overlaps are judged on this tick's new positions. The buckets it
  // fills go on serving units_near() and kin_near() until the next separation.
  _separate();

  // 15-18.
  probe(*this, "regrow");
  _regrow_due();
  _house_t -= delta;
  if (_house_t <= 0.0) {
    probe(*this, "houses");
    // The overshoot is carried over to keep the rhythm: -0.02 becomes 0.48. After a very long step
    // the timer is held at zero, so missed turns do not pile up without limit.
    _house_t = std::max(_house_t + 0.5, 0.0);
    _houses_take_turns();
  }
  _autosave_t -= delta;
  if (_autosave_t <= 0.0) {
    const bool saving_mode = mode == "skirmish" || mode == "mission1";
    if (saving_mode && controls && controls->enabled() && !lockstep) {
      probe(*this, "autosave");
      _autosave_t = 60.0;
      save_game(true);
    } else {
      // While saving is not allowed the timer waits at zero, so the save happens in the first tick
      // that allows it, not up to a minute later.
      _autosave_t = 0.0;
    }
  }
  _result_t -= delta;
  if (_result_t <= 0.0) {
    probe(*this, "result");
    _result_t = std::max(_result_t + 0.5, 0.0);
    _check_result();
  }

  const auto ended = std::chrono::steady_clock::now();
  tick_ms = std::chrono::duration<double, std::milli>(ended - started).count();
  _perf_ticks += 1;
  // These sums feed the performance line in frame(), which clears them after printing.
  _perf_sum += tick_ms;
  _perf_worst = std::max(_perf_worst, tick_ms);
}

void Match::_step_entities(double delta) {
  // The step works on a copy of the registries. What is spawned during the walk gets its first
  // step next tick, and what dies is skipped by its flag, so removed entities must stay allocated
  // until the walk is over.
  std::vector<Entity*> list;
  list.reserve(units_by_id.size() + buildings_by_id.size() + sheep_by_id.size());
  for (auto item : units_by_id) list.push_back(item.value);
  const size_t units_end = list.size();
  for (auto item : buildings_by_id) list.push_back(item.value);
  const size_t buildings_end = list.size();
  for (auto item : sheep_by_id) list.push_back(item.value);
  for (size_t i = 0; i < list.size(); ++i) {
    Entity* e = list[i];
    if (e->dead) continue;
    // The position in the list tells the type, and the casts depend on it: with 10 units and 3
    // buildings, places 0 to 9 are units, 10 to 12 buildings and the rest the herd.
    if (i < units_end) {
      probe(*this, "unit", e->id);
      static_cast<Unit*>(e)->sim(delta);
    } else if (i < buildings_end) {
      probe(*this, "building", e->id);
      static_cast<Building*>(e)->sim(delta);
    } else {
      probe(*this, "herd", e->id);
      static_cast<ResourceNode*>(e)->sim(delta);
    }
  }
}

void Match::_step_missiles(double delta) {
  // Walking backwards lets a spent missile be erased without shifting those still to come, and
  // leaves missiles added during the walk for the next tick.
  for (size_t k = projectiles.size(); k-- > 0;) {
    // sim() may have shortened the list, so the index is tested again.
    if (k >= projectiles.size()) continue;
    probe(*this, "missile", static_cast<EntityId>(k));
    if (projectiles[k]->sim(delta)) projectiles.erase(projectiles.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

void Match::_stress_tick(double delta) {
  _stress_t -= delta;
  if (_stress_t > 0.0) return;
  _stress_t = 20.0;
  _stress_k += 1;
  const int64_t clans = static_cast<int64_t>(players.size());
  if (clans <= 0) return;
  for (int64_t p = 0; p < clans; ++p) {
    std::vector<EntityId> ids;
    for (auto item : units_by_id) {
      const Unit* u = item.value;
      if (!u->dead && u->owner_id == p && !u->is_pawn()) ids.push_back(u->id);
    }
    if (ids.empty()) continue;
    // The opponent changes from round to round. With 4 clans in round 1, clan 0 goes for clan 2;
    // in round 3 the formula gives clan 0 itself, so the next clan is taken.
    int64_t to = (p + 1 + _stress_k) % clans;
    if (to == p) to = (p + 1) % clans;
    // Every third round the soldiers are sent to their own home instead of an enemy's.
    const int64_t home = _stress_k % 3 == 0 ? p : to;
    if (home < 0 || static_cast<size_t>(home) >= stress_homes.size()) continue;
    Value cmd;
    cmd.set("type", Value("amove"));
    cmd.set("player", Value(p));
    Value list{Array{}};
    for (EntityId id : ids) list.push(Value(id));
    cmd.set("ids", list);
    cmd.set("pos", Value(stress_homes[static_cast<size_t>(home)]));
    _apply(cmd);
  }
}

// ---------------------------------------------------------------- caches

void Match::_build_grid() {
  // Only the buckets filled last time hold anything: empty those, not every
  // bucket the map has ever had.
  for (int64_t key : _grid_keys) unit_grid[key].clear();
  _grid_keys.clear();
  for (auto item : units_by_id) {
    Unit* u = item.value;
    // A position that is not finite has no bucket, so such a unit is missing from all grid
    // searches.
    if (u->dead || !u->pos.is_finite()) continue;
    const int64_t bx = pmath::floor_to_int(u->pos.x / GRID);
    const int64_t by = pmath::floor_to_int(u->pos.y / GRID);
    const int64_t key = bucket_key(bx, by);
    std::vector<GridEntry>& ids = unit_grid[key];
    // The key is noted when the bucket gets its first unit, so each filled bucket is listed once
    // and emptied once.
    if (ids.empty()) _grid_keys.push_back(key);
    // The pointer saves a lookup in the common case; the id allows a fresh lookup when the pointer
    // is no longer to be used.
    ids.push_back({u->id, u});
  }
  _grid_live = true;
}

void Match::_count_attackers() {
  // All four tables are rebuilt from the units' present states, so a death or a change of target
  // needs no bookkeeping of its own between ticks.
  attackers.clear();
  melee_slots.clear();
  gatherers.clear();
  heroes.clear();
  for (auto item : units_by_id) {
    const Unit* u = item.value;
    if (u->dead) continue;
    // If an owner has several kings, the last one in registry order is kept.
    if (u->kind == "king") heroes[u->owner_id] = u->id;
    if (u->res_target >= 0 && (u->state == S::GATHER_GO || u->state == S::GATHER_WORK)) gatherers[u->res_target] += 1;
    if (u->state == S::ATTACK && u->target_id >= 0 && u->kind != "monk") {
      attackers[u->target_id] += 1;
      // A place counts only if it was taken at the present target. One left over from an earlier
      // target must not block a place here.
      if (u->slot >= 0 && u->slot < MELEE_SLOTS && u->slot_target == u->target_id) {
        auto it = melee_slots.find(u->target_id);
        if (it == melee_slots.end()) {
          std::array<EntityId, MELEE_SLOTS> free{};
          // Free is -1, since any id from 0 up counts as a holder; an array left at zero would
          // look fully taken.
          free.fill(-1);
          it = melee_slots.emplace(u->target_id, free).first;
        }
        it->second[static_cast<size_t>(u->slot)] = u->id;
      }
    }
  }
}

// ---------------------------------------------------------------- spatial queries

template <class F>
void Match::_each_grid_unit(Vec2 pos, double r, F&& f) const {
  if (!pos.is_finite() || !std::isfinite(r)) return;
  // Bucket rows and columns beyond the map hold nobody; keep the loops there.
  const Vec2 world = map.world_size();
  const int64_t max_bx = pmath::floor_to_int(world.x / GRID) + 1;
  const int64_t max_by = pmath::floor_to_int(world.y / GRID) + 1;
  // One bucket is added on each side because units may have moved since the grid was built. The
  // callback therefore also gets units beyond r and must measure for itself. The clamp keeps the
  // loops short even for a huge r.
  const int64_t x0 = std::clamp<int64_t>(pmath::floor_to_int((pos.x - r) / GRID) - 1, -1, max_bx);
  const int64_t x1 = std::clamp<int64_t>(pmath::floor_to_int((pos.x + r) / GRID) + 1, -1, max_bx);
  const int64_t y0 = std::clamp<int64_t>(pmath::floor_to_int((pos.y - r) / GRID) - 1, -1, max_by);
  const int64_t y1 = std::clamp<int64_t>(pmath::floor_to_int((pos.y + r) / GRID) + 1, -1, max_by);
  for (int64_t by = y0; by <= y1; ++by) {
    for (int64_t bx = x0; bx <= x1; ++bx) {
      auto it = unit_grid.find(bucket_key(bx, by));
      if (it == unit_grid.end()) continue;
      for (const GridEntry& g : it->second) {
        // Only _remove takes a unit off the registry, and it marks it dead.
        if (_grid_live && !g.unit->dead) {
          f(g.unit);
          continue;
        }
        // An entry marked dead is looked up by id and passed on only if the registry still has it,
        // so the callback has to test the dead flag too.
        Unit* const* u = units_by_id.find(g.id);
        if (u != nullptr) f(*u);
      }
    }
  }
}

std::vector<Unit*> Match::_grid_units(Vec2 pos, double r) const {
  std::vector<Unit*> out;
  _each_grid_unit(pos, r, [&out](Unit* u) { out.push_back(u); });
  return out;
}

std::vector<Entity*> Match::_actors_near(Vec2 pos, double r) const {
  std::vector<Unit*> units = _grid_units(pos, r);
  // Bucket order depends on where the units stand. Sorting by id gives callers an order that does
  // not change with position.
  std::sort(units.begin(), units.end(), [](const Unit* a, const Unit* b) { return a->id < b->id; });
  std::vector<Entity*> out(units.begin(), units.end());
  // Buildings are appended whatever their distance, so the caller has to test the range.
  for (auto item : buildings_by_id) out.push_back(item.value);
  return out;
}

std::vector<Unit*> Match::units_near(Vec2 pos, double r) const {
  std::vector<Unit*> out;
  if (!pos.is_finite()) return out;
  const int64_t cx = pmath::floor_to_int(pos.x / SEP_BUCKET);
  const int64_t cy = pmath::floor_to_int(pos.y / SEP_BUCKET);
  // Only the bucket of pos and its eight neighbours are searched. With r larger than SEP_BUCKET,
  // units inside the circle can be missed.
  for (int64_t by = cy - 1; by <= cy + 1; ++by) {
    for (int64_t bx = cx - 1; bx <= cx + 1; ++bx) {
      auto it = unit_buckets.find(bucket_key(bx, by));
      if (it == unit_buckets.end()) continue;
      for (size_t i : it->second) {
        // The buckets date from the last separation and lead to ids, not pointers, so a unit
        // removed since then is simply not found.
        Unit* const* slot = units_by_id.find(bucket_units[i]);
        if (slot == nullptr) continue;
        Unit* u = *slot;
        // Tested again although _fill_buckets() applied the same rule, because a unit may have
        // died or started work since.
        if (u->dead || (u->is_pawn() && is_working_state(u->state))) continue;
        if (u->pos.distance_to(pos) <= r) out.push_back(u);
      }
    }
  }
  return out;
}

bool Match::kin_near(const Unit& me, double r, int enough) const {
  // Asking for no kin at all is met before anything is searched, even for a unit with a bad
  // position.
  if (enough <= 0) return true;
  if (!me.pos.is_finite()) return false;
  const int64_t cx = pmath::floor_to_int(me.pos.x / SEP_BUCKET);
  const int64_t cy = pmath::floor_to_int(me.pos.y / SEP_BUCKET);
  int found = 0;
  for (int64_t by = cy - 1; by <= cy + 1; ++by) {
    for (int64_t bx = cx - 1; bx <= cx + 1; ++bx) {
      auto it = unit_buckets.find(bucket_key(bx, by));
      if (it == unit_buckets.end()) continue;
      for (size_t i : it->second) {
        Unit* const* slot = units_by_id.find(bucket_units[i]);
        if (slot == nullptr) continue;
        const Unit* u = *slot;
        if (u == &me || u->owner_id != me.owner_id || u->kind != me.kind) continue;
        if (u->dead || (u->is_pawn() && is_working_state(u->state))) continue;
        // The counter rises only for a unit within r, and the search ends at the last one needed:
        // with enough 2, the second match returns at once.
        if (u->pos.distance_to(me.pos) <= r && ++found >= enough) return true;
      }
    }
  }
  return false;
}

// Gives u the free place that lies most nearly on its own side of the target, and records it at
// once, so that units choosing later in the same tick see it as taken.
int Match::claim_slot(Unit& u, const Entity& t) {
  auto it = melee_slots.find(t.id);
  if (it == melee_slots.end()) {
    std::array<EntityId, MELEE_SLOTS> free{};
    free.fill(-1);
    it = melee_slots.emplace(t.id, free).first;
  }
  std::array<EntityId, MELEE_SLOTS>& held = it->second;
  const Vec2 dir = unit_or_zero(u.pos - t.pos);
  int best = -1;
  double best_dot = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < MELEE_SLOTS; ++i) {
    const EntityId holder = held[static_cast<size_t>(i)];
    // The unit's own place counts as free, so it may keep it or change to a better one.
    if (holder >= 0 && holder != u.id) continue;
    const double d = SLOT_DIRS[static_cast<size_t>(i)].dot(dir);
    // The largest dot product is the smallest angle. A unit at direction (-0.6, 0.8) scores about
    // 0.39, 0.99 and 0.6 at places 1, 2 and 3 and takes place 2. Standing exactly on the target,
    // every place scores 0 and the first free one wins.
    if (d > best_dot) {
      best_dot = d;
      best = i;
    }
  }
  // All six places belong to others; the table is left unchanged.
  if (best < 0) return -1;
  // The old place is given up before the new one is written. The other way round, the new place
  // would be cleared as well.
  for (EntityId& holder : held) {
    if (holder == u.id) holder = -1;
  }
  held[static_cast<size_t>(best)] = u.id;
  return best;
}

bool Match::slots_full(const Entity& t, const Unit& me) const {
  auto it = melee_slots.find(t.id);
  if (it == melee_slots.end()) return false;
  for (EntityId holder : it->second) {
    // One free place, or one held by the asking unit itself, is enough for the target not to be
    // full.
    if (holder < 0 || holder == me.id) return false;
  }
  return true;
}

Entity* Match::best_target(const Unit& from, double range_px) {
  const bool melee = from.def != nullptr && from.def->melee();
  const bool siege = from.def != nullptr && from.def->siege;
  Entity* best = nullptr;
  double best_score = -std::numeric_limits<double>::infinity();
  // Every candidate in reach draws once, units first by id, then buildings
  // in registration order; the rest draw nothing, so they are left out
  // before the units are sorted.
  auto consider = [&](Entity* c, double d, double worth) {
    auto it = attackers.find(c->id);
    double crowd = it != attackers.end() ? it->second : 0;
    // The unit was counted among the attackers of its present target; taking one off keeps it from
    // being driven away by itself.
    if (c->id == from.target_id) crowd -= 1.0;
    if (melee && c->is_unit() && slots_full(*c, from)) crowd += 6.0;
    // Worth falls with distance and with the crowd. Worth 4 at 36 px scores 4000 / 100 = 40; two
    // other attackers divide that by 2.2, leaving about 18. The added 64 keeps the score finite at
    // distance zero.
    double score = worth * 1000.0 / (d + 64.0) / (1.0 + 0.6 * std::max(0.0, crowd));
    const double r = rng.randf();
    // The draw adds at most 15 percent, so it decides only between close scores: 30 can rise to
    // 34.5 but never beats 40.
    score *= 1.0 + r * 0.15;
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  };
  // The list is a member so that its memory is reused from call to call. A nested call would
  // overwrite it.
  std::vector<Unit*>& near = _target_scratch;
  near.clear();
  _each_grid_unit(from.pos, range_px, [&](Unit* u) {
    if (u->dead || !u->is_enemy_of(from.owner_id)) return;
    // The negated comparison also refuses a distance that is not a number.
    if (!(from.pos.distance_to(u->pos) <= range_px)) return;
    near.push_back(u);
  });
  // The grid yields units by bucket, but each candidate takes the next random number, so the order
  // must be fixed before the draws begin.
  std::sort(near.begin(), near.end(), [](const Unit* a, const Unit* b) { return a->id < b->id; });
  for (size_t i = 0; i < near.size(); ++i) {
    Unit* u = near[i];
    double worth = 4.0 + 0.5 * (u->def != nullptr ? u->def->value : 0);
    // Siege units turn from units to buildings: a unit with value 4 drops from 6 to 1.8, while a
    // plain building rises from 1.5 to 7.5 and an armed one from 6 to 30.
    if (siege) worth *= 0.3;
    consider(u, from.pos.distance_to(u->pos), worth);
  }
  for (auto item : buildings_by_id) {
    Building* b = item.value;
    if (b->dead || !b->is_enemy_of(from.owner_id)) continue;
    const double d = b->distance_from(from.pos);
    if (!(d <= range_px)) continue;
    double worth = b->def != nullptr && b->def->dmg > 0 ? 6.0 : 1.5;
    if (siege) worth *= 5.0;
    consider(b, d, worth);
  }
  return best;
}

bool Match::revealed(int p) const {
  if (!is_clan(p)) return false;
  const double since = players[static_cast<size_t>(p)].remnant_t;
  // remnant_t is set by _check_result() and is negative while no clock runs. A clan whose clock
  // began at 100 is revealed from 130 on.
  return since >= 0.0 && time - since >= 30.0;
}

int Match::pawn_count(int p) const {
  int n = 0;
  for (auto item : units_by_id) {
    if (!item.value->dead && item.value->owner_id == p && item.value->is_pawn()) ++n;
  }
  return n;
}

// ---------------------------------------------------------------- separation

std::vector<Unit*> Match::_fill_buckets() {
  // Every bucket that holds anything is in _bucket_order (first-filled order).
  for (int64_t key : _bucket_order) unit_buckets[key].clear();
  bucket_units.clear();
  _bucket_order.clear();
  std::vector<Unit*> sep;
  for (auto item : units_by_id) {
    Unit* u = item.value;
    // Working peasants are left out, so they are neither pushed from their work nor push others.
    if (u->dead || !u->pos.is_finite() || (u->is_pawn() && is_working_state(u->state))) continue;
    const int64_t key = bucket_key(pmath::floor_to_int(u->pos.x / SEP_BUCKET), pmath::floor_to_int(u->pos.y / SEP_BUCKET));
    std::vector<size_t>& list = unit_buckets[key];
    if (list.empty()) _bucket_order.push_back(key);
    // The stored number is a position in bucket_units and in sep alike, because both grow
    // together. Skipping a unit in just one of them would make every later index point to the
    // wrong unit.
    list.push_back(bucket_units.size());
    bucket_units.push_back(u->id);
    sep.push_back(u);
  }
  return sep;
}

void Match::_separate() {
  std::vector<Unit*> sep = _fill_buckets();

  auto push_pair = [this](Unit* a, Unit* b) {
    const Vec2 d = b->pos - a->pos;
    const double d2 = d.length_squared();
    // Compared as squares, so distant pairs are dropped without a square root. No gap above 90 px
    // could take effect.
    if (d2 >= 90.0 * 90.0) return;
    double gap = 0.9 * (a->radius + b->radius);
    double rate = 0.5;
    if (!a->is_pawn() && !b->is_pawn() && a->owner_id == b->owner_id) {
      const bool calm = a->state == S::IDLE && b->state == S::IDLE;
      // Soldiers of one clan keep a set spacing, and idle ones drift apart more slowly. Other
      // pairs use 0.9 of their two radii.
      gap = calm ? SOLDIER_GAP : SOLDIER_GAP_BUSY;
      if (a->mounted || b->mounted) gap += RIDER_EXTRA_GAP;
      rate = calm ? 0.12 : 0.25;
    }
    const double dist = std::sqrt(d2);
    if (dist >= gap) return;
    Vec2 dir;
    if (dist < 0.01) {
      // Two units on the same spot have no direction between them. Taking the angle from the lower
      // id gives the same result on each machine without a random draw.
      const double angle = static_cast<double>(std::min(a->id, b->id));
      pmath::sincos(angle, dir.y, dir.x);
    } else {
      dir = d / dist;
    }
    // Each unit takes its own share: with gap 40, distance 30 and rate 0.5 both move 5 px and the
    // gap is met at once; at rate 0.12 each moves 1.2 px.
    const Vec2 push = dir * ((gap - dist) * rate);
    const Vec2 na = a->pos - push;
    // The two halves are tested separately, so a unit against an obstacle stays put while the
    // other still gives way.
    if (map.walkable(map.cell_of(na))) a->pos = na;
    const Vec2 nb = b->pos + push;
    if (map.walkable(map.cell_of(nb))) b->pos = nb;
  };

  // Only half of the eight neighbours are listed. The opposite four look at this bucket in their
  // own turn, so a pair is pushed once per tick and not twice.
  static constexpr std::array<std::array<int64_t, 2>, 4> NEIGHBOURS = {{{1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
  for (int64_t key : _bucket_order) {
    const std::vector<size_t>& here = unit_buckets[key];
    // Going through int32_t restores the sign, so a half of 0xffffffff reads as -1 again.
    const int64_t bxs = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32));
    const int64_t by = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key) & 0xffffffffull));
    std::array<const std::vector<size_t>*, 4> near{};
    for (size_t n = 0; n < NEIGHBOURS.size(); ++n) {
      auto it = unit_buckets.find(bucket_key(bxs + NEIGHBOURS[n][0], by + NEIGHBOURS[n][1]));
      // Emptied buckets stay in the map from earlier ticks, so an empty list is treated like a
      // missing one.
      near[n] = it != unit_buckets.end() && !it->second.empty() ? &it->second : nullptr;
    }
    for (size_t i = 0; i < here.size(); ++i) {
      Unit* a = sep[here[i]];
      for (size_t j = i + 1; j < here.size(); ++j) push_pair(a, sep[here[j]]);
      for (const std::vector<size_t>* other : near) {
        if (other == nullptr) continue;
        for (size_t k : *other) push_pair(a, sep[k]);
      }
    }
  }
}

// ---------------------------------------------------------------- regrowth, houses

void Match::_regrow_due() {
  // Back to front, so that erasing an entry does not move those still to be looked at.
  for (size_t k = _regrow.size(); k-- > 0;) {
    RegrowEntry& e = _regrow[k];
    if (time < e.t) continue;
    if (e.type == "tree") {
      bool near_building = false;
      for (int dy = -3; dy <= 3 && !near_building; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
          if (map.building_at(e.cell + Cell(dx, dy)) != WorldMap::NO_ID) {
            near_building = true;
            break;
          }
        }
      }
      if (near_building) {
        // A building within 3 cells in either direction, a square of 7 by 7, cancels the regrowth
        // for good; the entry is not tried again.
        _regrow.erase(_regrow.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      bool occupied = map.blocker_at(e.cell) != WorldMap::NO_ID || !map.walkable(e.cell);
      const Vec2 centre = map.cell_center(e.cell);
      for (auto item : units_by_id) {
        if (occupied) break;
        if (!item.value->dead && item.value->pos.distance_to(centre) < 56.0) occupied = true;
      }
      if (occupied) {
        // A blocked cell or a living unit closer than 56 px only delays the tree, and the same
        // entry is tried again after 20 seconds.
        e.t = time + 20.0;
        continue;
      }
      if (e.stump >= 0) _free_stump(e.stump);  // the stump gives way to the new tree
    }
    // A tree returns to its own cell, which was just found free. An animal may appear in the
    // nearest walkable one instead.
    const Cell at = e.type == "tree" ? e.cell : map.nearest_walkable(e.cell);
    // Copied because e refers into _regrow and is no longer valid after the erase below.
    const std::string type = e.type;
    _regrow.erase(_regrow.begin() + static_cast<std::ptrdiff_t>(k));
    // Drawn before setup(), so a setup that fails uses up a number as well.
    const int64_t variant = rng.randi();
    auto node = std::make_unique<ResourceNode>();
    if (node->setup(this, _new_id(), type, at, variant)) {
      if (type == "tree") node->grow_in();  // its picture grows in
      add_entity(std::move(node));
    }
  }
}

// ---------------------------------------------------------------- the result

void Match::_check_result() {
  if (mode != "skirmish") return;
  // A network match keeps checking after its result, so the defeats of the remaining clans are
  // still recorded.
  if (game_over && !lockstep) return;
  const size_t clans = players.size();
  std::vector<uint8_t> producer(clans, 0), soldier(clans, 0), peasant(clans, 0), stands(clans, 0),
      house_ok(clans, 0);
  for (Entity* a : actors()) {
    if (a->dead || !is_clan(a->owner_id)) continue;
    const size_t p = static_cast<size_t>(a->owner_id);
    if (a->is_building()) {
      const auto* b = static_cast<const Building*>(a);
      if (b->complete && (b->kind == "castle" || (b->def != nullptr && b->def->trains_pawns))) producer[p] = 1;
    } else if (a->is_unit()) {
      if (static_cast<const Unit*>(a)->is_pawn()) {
        peasant[p] = 1;
      } else {
        soldier[p] = 1;
      }
    }
  }
  const BuildingDef* house = Defs::building_def("house");
  for (size_t p = 0; p < clans; ++p) {
    PlayerState& ps = players[p];
    house_ok[p] = house != nullptr && ps.res.covers(house->cost) ? 1 : 0;
    const bool surrendered = ps.surrendered.value_or(false);
    // Peasants alone keep a clan in the match only while it can pay for a House. One with a
    // peasant but no building that trains peasants, no castle, no soldiers and too few goods is
    // out.
    stands[p] = !surrendered && (producer[p] || soldier[p] || (peasant[p] && house_ok[p])) ? 1 : 0;
    if (surrendered) continue;
    if (stands[p] && !producer[p]) {
      // The clock starts at the first check without a producer and is not moved by later ones.
      // Getting a producer back resets it below.
      if (ps.remnant_t < 0.0) ps.remnant_t = time;
    } else {
      ps.remnant_t = -1.0;
    }
  }
  for (size_t p = 0; p < clans; ++p) {
    PlayerState& ps = players[p];
    // The defeated flag stays set, so each clan's defeat is announced once.
    if (stands[p] || ps.defeated) continue;
    ps.defeated = true;
    Value data;
    data.set("player", Value(static_cast<int64_t>(p)));
    event.emit("clan_defeated", data);
    if (hud && static_cast<int>(p) != Defs::LOCAL && !game_over) {
      presenter_->banner(strf("%s is defeated!", Defs::clan_name(static_cast<int>(p))), "", 3.0);
    }
  }
  if (game_over || !is_clan(Defs::LOCAL)) return;
  const size_t local = static_cast<size_t>(Defs::LOCAL);
  // The local clan's loss is decided before any win: if the last two clans fall in the same check,
  // the match is lost.
  if (!stands[local]) {
    end_match(false);
    return;
  }
  size_t standing = 0;
  for (size_t p = 0; p < clans; ++p) standing += stands[p];
  // The local clan is known to stand here, so a count of one means that it stands alone.
  if (standing != 1) return;
  for (size_t p = 1; p < clans; ++p) {
    Console::line("result", "clan %d out: castle/house %s, soldiers %s, peasants %s, can afford a House %s",
                  static_cast<int>(p), producer[p] ? "true" : "false", soldier[p] ? "true" : "false",
                  peasant[p] ? "true" : "false", house_ok[p] ? "true" : "false");
  }
  end_match(true);
}

// ---------------------------------------------------------------- saving and ending

std::string Match::save_game(bool background) {
  if (game_over) return "Can't save: the match is over";
  if (mode == "title") return "Can't save here";
  if (story && !story->can_save()) return "Can't save right now";
  if (!save_slot) return "Save failed: no save slot";
  if (background) {
    save_slot->write(*this, true);
    return "";
  }
  return save_slot->save_now(*this);
}

void Match::end_match(bool won) {
  if (game_over) return;
  // From the next tick on, _tick() returns at its top unless the match runs in lockstep.
  game_over = true;
  // A finished match should not be loaded again, but only a local match removes the save.
  if (net_slots.empty() && !lockstep && save_slot) save_slot->remove();
  Value data;
  data.set("won", Value(won));
  event.emit("match_over", data);
  presenter_->show_result(won);
  presenter_->play_music(won ? "title" : "defeat", 1.0);
  if (won) presenter_->play("victory", std::nullopt);
}

// ---------------------------------------------------------------- the frame

void Match::frame(double delta) {
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
  const bool title = mode == "title";

  // Voice warnings for the local clan.
  if (!title && !game_over && is_clan(Defs::LOCAL)) {
    _voice_t -= delta;
    if (_voice_t <= 0.0) {
      _voice_t = 1.0;
      const PlayerState& ps = players[static_cast<size_t>(Defs::LOCAL)];
      const std::string side = ps.faction == "goblin" ? "goblin" : "human";
      for (const char* res : {"food", "wood", "gold"}) {
        const int64_t line = Defs::cheapest(res);
        const int64_t stock = ps.res.get(res);
        bool& warned = _low_warned[res];
        // A warning is given below the line and armed again only well above it: with a line of 50
        // it comes at 49 and cannot return until the stock has reached 110. A stock hovering
        // around 50 therefore does not repeat it.
        if (stock >= 2 * line + 10) warned = false;
        if (stock >= line) continue;
        if (warned) continue;
        // If the voice is refused, the flag stays unset and the loop ends, so the same warning is
        // tried again a second later.
        if (!presenter_->try_voice(strf("voice_low_%s_%s", res, side.c_str()), 20000, 4500)) break;
        warned = true;
      }
      // The same idea for the population: with a limit of 100 the warning is armed again only
      // below 95.
      if (ps.pop < pop_limit - 5) _cap_warned = false;
      if (ps.pop_cap >= pop_limit && ps.pop >= pop_limit && !_cap_warned) {
        if (presenter_->try_voice("voice_cap_" + side, 60000, 4500)) _cap_warned = true;
      }
    }
  }

  // Alert bubbles over the local clan's complete buildings.
  if (!title) {
    for (auto item : buildings_by_id) {
      Building* b = item.value;
      if (b == nullptr || b->dead) continue;
      if (b->owner_id == Defs::LOCAL && b->complete) {
        b->update_alert(delta);
      } else if (!b->alert.empty()) {
        // A building that is not complete or not the local clan's must not go on showing an old
        // bubble.
        b->alert.clear();
      }
    }
  }

  // The performance line (debug builds).
#ifndef NDEBUG
  if (!title) {
    _perf_t -= delta;
    _perf_frames += 1;
    if (_perf_t <= 0.0) {
      _perf_t = 5.0;
      const double avg = _perf_ticks > 0 ? _perf_sum / static_cast<double>(_perf_ticks) : 0.0;
      // The frames were counted over 5 seconds, hence the division. The frame time shown is that
      // of the latest frame alone, not an average.
      Console::line("perf", "fps %d  frame %.1f ms  tick avg %.1f worst %.1f ms  units %d",
                    static_cast<int>(_perf_frames / 5), delta * 1000.0, avg, _perf_worst,
                    static_cast<int>(units_by_id.size()));
      _perf_frames = 0;
      _perf_ticks = 0;
      _perf_sum = 0.0;
      _perf_worst = 0.0;
    }
  }
#endif

  // Music follows the fighting.
  _music_t -= delta;
  if (_music_t <= 0.0) {
    _music_t = 1.0;
    const bool story_quiet = story && story->step_key().empty();
    // Battle music holds until 12 seconds of match time have passed since combat_t. A story
    // without a current step key leaves the music as it is.
    if (!title && !game_over && !story_quiet) presenter_->play_music(time - combat_t < 12.0 ? "battle" : "village", 2.5);
  }

  // Clouds drift right and wrap around.
  const double right = map.world_size().x + 300.0;
  for (CloudRecord& c : clouds) {
    c.pos.x += c.speed * delta;
    // Clouds turn round 300 px outside the map on either side, so the jump happens away from its
    // edges.
    if (c.pos.x > right) c.pos.x = -300.0;
  }
}

}  // namespace ewt
