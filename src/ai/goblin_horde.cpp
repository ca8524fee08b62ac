/*
 * Runs the goblin camps in whole steps on top of the match's ticks. tick() counts _think down,
 * then lists the huts and their guards, lets each hut patrol and refill, and last starts a raid or
 * a growth that is due. New goblins go through spawn_goblin(), and marches go out as commands
 * through _amove(). setup() must come first, since it sets the game_ pointer that the private
 * steps use unchecked. The random draws share the match's generator, so adding, dropping or
 * reordering one changes everything drawn after it.
 */
#include "ai/goblin_horde.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/pmath.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

namespace {

constexpr const char* HUT = "goblin_house";
constexpr const char* TOWER = "goblin_tower";
constexpr const char* TORCH = "goblin_torch";
constexpr const char* BOMBER = "goblin_tnt";

// A living building of the horde, or null.
Building* horde_building(const Match& g, EntityId id) {
  Entity* e = g.get_entity(id);
  if (e == nullptr || e->dead || !e->is_building() || e->owner_id != GoblinHorde::PLAYER) return nullptr;
  return static_cast<Building*>(e);
}

Unit* living_unit(const Match& g, EntityId id) {
  Entity* e = g.get_entity(id);
  if (e == nullptr || e->dead || !e->is_unit()) return nullptr;
  return static_cast<Unit*>(e);
}

// The point itself when it lies on the map, else the nearest point just inside.
Vec2 onto_map(const WorldMap& map, Vec2 p) {
  const Vec2 world = map.world_size();
  // std::clamp needs its lower bound not above its upper one, so a world under one pixel wide gets
  // the range 0 to 0 instead of a negative end.
  const double x = std::clamp(p.x, 0.0, std::max(0.0, world.x - 1.0));
  const double y = std::clamp(p.y, 0.0, std::max(0.0, world.y - 1.0));
  return {x, y};
}

}  // namespace

// ---------------------------------------------------------------- set-up and save

void GoblinHorde::setup(Match& match, bool with_raids, bool with_refill, double first_raid) {
  game_ = &match;
  raids = with_raids;
  refill = with_refill;
  // Infinity stands for "no raid scheduled", and a NaN start time is turned into it.
  next_raid = std::isnan(first_raid) ? std::numeric_limits<double>::infinity() : first_raid;
  raid_n = 0;
  _think = STEP;
  _refill_t.clear();
  next_grow = FIRST_GROW;
}

// Leaves game_ alone, so a loaded horde still needs setup() for its match, and a setup() after
// this call would overwrite the loaded raid clock and count.
void GoblinHorde::from_value(const Value& v) {
  HordeBase::from_value(v);
  _think = STEP;
  _refill_t.clear();
  next_grow = FIRST_GROW;
}

// ---------------------------------------------------------------- helpers

Vec2 GoblinHorde::camp_centre(const Building& hut) { return hut.door() + Vec2(0.0, 50.0); }

// The offset is drawn before the spawn, so a failed spawn uses up a draw too. home_camp is left to
// the caller: _refill() sets it, _raid() does not.
Unit* GoblinHorde::spawn_goblin(const Building& hut, const std::string& kind) {
  if (game_ == nullptr) return nullptr;
  const double x = game_->rng.randf_range(-40.0, 40.0);
  Unit* u = game_->spawn_unit(PLAYER, kind, hut.door() + Vec2(x, 30.0));
  if (u != nullptr) u->guard_pos = camp_centre(hut);
  return u;
}

const BanditLevel& GoblinHorde::bandit_row() const {
  // Static, so the returned reference stays valid even when neither the level nor "medium" has a
  // row.
  static const BanditLevel NONE{};
  const BanditLevel* row = Defs::bandits(level);
  if (row == nullptr) row = Defs::bandits("medium");
  return row != nullptr ? *row : NONE;
}

int64_t GoblinHorde::raid_size(int64_t n) const {
  const BanditLevel& row = bandit_row();
  const int64_t extra = std::max<int64_t>(n, 1) - 1;
  // Compares against the room left before adding, so a huge n cannot overflow the sum. With size 3
  // and max 8, raid 4 has 3 extra and gives 6, while raid 6 has 5 extra and gives 8. An n below 1
  // counts as raid 1.
  if (extra >= static_cast<int64_t>(row.max) - row.size) return row.max;
  return row.size + extra;
}

double GoblinHorde::refill_left(EntityId hut) const {
  auto it = _refill_t.find(hut);
  return it != _refill_t.end() ? it->second : REFILL_TIME;
}

void GoblinHorde::_amove(const std::vector<EntityId>& ids, Vec2 spot) {
  if (ids.empty()) return;
  Value cmd = Command::with_ids("amove", PLAYER, ids);
  cmd.set("pos", Value(spot));
  game_->issue_command(cmd);
}

// ---------------------------------------------------------------- the step

void GoblinHorde::tick(double delta) {
  if (game_ == nullptr) return;
  // A NaN left in _think would fail the "> 0" test below and set off a step at once, so odd deltas
  // count as no time.
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
  _think -= delta;
  if (_think > 0.0) return;
  // Restarts from a full STEP and drops any overshoot: a single delta of 2.5 runs one step, not
  // two.
  _think = STEP;
  Match& g = *game_;

  // The huts, in actor order. Without one the camps are gone for good.
  std::vector<EntityId> huts;
  for (auto item : g.buildings_by_id) {
    const Building* b = item.value;
    if (!b->dead && b->owner_id == PLAYER && b->kind == HUT) huts.push_back(b->id);
  }
  // Forgets the countdowns of fallen huts, before the early return so that it also happens when
  // the last hut is gone.
  std::erase_if(_refill_t, [&](const auto& entry) {
    return std::find(huts.begin(), huts.end(), entry.first) == huts.end();
  });
  if (huts.empty()) return;

  // The guards of each hut, in actor order, taken before anything spawns.
  std::map<EntityId, std::vector<EntityId>> guards;
  for (auto item : g.units_by_id) {
    const Unit* u = item.value;
    // Goblins without a home camp are left out, so they neither patrol nor count towards a hut's
    // GUARD_CAP.
    if (!u->dead && u->owner_id == PLAYER && u->home_camp >= 0) guards[u->home_camp].push_back(u->id);
  }

  static const std::vector<EntityId> NO_GUARDS;
  for (EntityId id : huts) {
    const Building* hut = horde_building(g, id);
    if (hut == nullptr) continue;
    auto it = guards.find(id);
    const std::vector<EntityId>& mine = it != guards.end() ? it->second : NO_GUARDS;
    _patrol(*hut, mine);
    if (refill) _refill(*hut, mine.size());
  }

  if (raids && !std::isinf(next_raid) && g.time >= next_raid) _raid(huts);

  if (grow && refill && g.time >= next_grow) {
    // The next date is set before _grow() runs, so a growth that finds no room is not retried
    // until 150 to 210 seconds later.
    const double wait = g.rng.randf_range(150.0, 210.0);
    next_grow = g.time + wait;
    _grow(huts);
  }
}

void GoblinHorde::_patrol(const Building& hut, const std::vector<EntityId>& guards) {
  Match& g = *game_;
  const Vec2 centre = camp_centre(hut);
  for (EntityId id : guards) {
    Unit* u = living_unit(g, id);
    if (u == nullptr || u->state != S::IDLE) continue;
    const double roll = g.rng.randf();
    // Rolled once per step for each idle guard, so at 0.12 a guard sets out after about 8 idle
    // steps on average. The two offsets are drawn only when this roll passes.
    if (roll > PATROL_CHANCE) continue;
    const double dx = g.rng.randf_range(-230.0, 230.0);
    const double dy = g.rng.randf_range(-120.0, 170.0);
    const Vec2 spot = centre + Vec2(dx, dy);
    // A blocked spot cancels this walk; the guard simply rolls again in a later step.
    if (!g.map.walkable(g.map.cell_of(spot))) continue;
    _amove({id}, spot);
    // The walk's target is not a new post: the guard stays tied to the camp centre.
    u->guard_pos = centre;
  }
}

void GoblinHorde::_refill(const Building& hut, size_t guard_count) {
  if (guard_count >= static_cast<size_t>(GUARD_CAP)) {
    // A full camp keeps its countdown at the top, so the wait starts only when a guard is missing.
    // Two missing guards come back one after the other, 50 steps apart.
    _refill_t[hut.id] = REFILL_TIME;
    return;
  }
  // try_emplace starts a countdown only for a hut that has none; a running one is kept.
  double& left = _refill_t.try_emplace(hut.id, REFILL_TIME).first->second;
  left -= 1.0;
  if (left > 0.0) return;
  // Reset before the spawn, so a spawn that fails waits a whole countdown again.
  left = REFILL_TIME;
  const double roll = game_->rng.randf();
  Unit* u = spawn_goblin(hut, roll < BOMBER_CHANCE ? BOMBER : TORCH);
  // Binds the goblin to this hut, which makes it count as a guard from the next step on.
  if (u != nullptr) u->home_camp = hut.id;
}

void GoblinHorde::_raid(const std::vector<EntityId>& huts) {
  Match& g = *game_;
  // The count and the next date move on before any early return, so a raid that finds no target
  // still makes the following one larger.
  raid_n += 1;
  const BanditLevel& row = bandit_row();
  const double wait = g.rng.randf_range(row.every[0], row.every[1]);
  next_raid = g.time + wait;

  // Clans that still own a living building, by index.
  const size_t clans = g.players.size();
  std::vector<char> standing(clans, 0);
  for (auto item : g.buildings_by_id) {
    const Building* b = item.value;
    // is_clan() has to pass before the owner is used as an index into standing.
    if (!b->dead && g.is_clan(b->owner_id)) standing[static_cast<size_t>(b->owner_id)] = 1;
  }
  std::vector<int> targets;
  for (size_t p = 0; p < clans; ++p) {
    if (standing[p] != 0) targets.push_back(static_cast<int>(p));
  }
  if (targets.empty()) return;
  const uint32_t pick = g.rng.randi();
  // Targets 0, 2 and 3 with a pick of 7 give 7 % 3 = 1, which is clan 2.
  const int target = targets[pick % targets.size()];

  // Its last castle, or else its first building of any kind.
  const Building* castle = nullptr;
  const Building* first = nullptr;
  for (auto item : g.buildings_by_id) {
    const Building* b = item.value;
    if (b->dead || b->owner_id != target) continue;
    if (first == nullptr) first = b;
    if (b->kind == "castle") castle = b;
  }
  if (castle == nullptr) castle = first;
  if (castle == nullptr) return;

  struct Near {
    const Building* hut;
    double d;
  };
  std::vector<Near> near;
  for (EntityId id : huts) {
    const Building* hut = horde_building(g, id);
    if (hut != nullptr) near.push_back({hut, hut->pos.distance_to(castle->pos)});
  }
  if (near.empty()) return;
  // A stable sort keeps huts at equal distance in actor order, so ties are settled the same way in
  // every run.
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.d < b.d; });
  const Building& from = *near.front().hut;

  const int64_t size = raid_size(raid_n);
  std::vector<EntityId> sent;
  for (int64_t i = 0; i < size; ++i) {
    Unit* u = spawn_goblin(from, raid_bomber(i) ? BOMBER : TORCH);
    // Only goblins that really spawned are marched off and counted in the event's size, which can
    // therefore be below raid_size().
    if (u != nullptr) sent.push_back(u->id);
  }
  _amove(sent, onto_map(g.map, castle->pos + Vec2(0.0, 40.0)));

  Value data;
  data.set("target", Value(target));
  data.set("size", Value(static_cast<int64_t>(sent.size())));
  data.set("from", Value(from.pos));
  g.event.emit("raid", data);
}

// Adds at most one building per call: it tries the huts in shuffled order and returns at the first
// success.
void GoblinHorde::_grow(const std::vector<EntityId>& huts) {
  Match& g = *game_;
  std::vector<EntityId> order = huts;
  g.rng.shuffle(order);
  for (EntityId id : order) {
    const Building* hut = horde_building(g, id);
    if (hut == nullptr || hut->kind != HUT) continue;
    int camp_huts = 0;
    int camp_towers = 0;
    for (auto item : g.buildings_by_id) {
      const Building* b = item.value;
      // The hut lies at distance 0 from itself, so camp_huts starts with this hut included.
      if (b->dead || b->owner_id != PLAYER || b->pos.distance_to(hut->pos) > CAMP_RADIUS) continue;
      if (b->kind == HUT) camp_huts += 1;
      if (b->kind == TOWER) camp_towers += 1;
    }
    if (camp_huts >= CAMP_HUTS && camp_towers > 0) continue;
    // Huts come first, even if a tower already stands: two huts ask for a third, and three huts
    // without a tower ask for the tower.
    const char* kind = camp_huts < CAMP_HUTS ? HUT : TOWER;
    const BuildingDef* def = Defs::building_def(kind);
    if (def == nullptr) continue;
    const Cell size(def->w, def->h);
    const Cell origin = hut->cell;
    for (int r = 3; r <= 6; ++r) {
      const double angle = g.rng.randf_range(0.0, pmath::TAU);
      double s = 0.0;
      double c = 0.0;
      pmath::sincos(angle, s, c);
      // Rounds the point on the circle to a whole cell offset: radius 4 at 45 degrees is 2.83 each
      // way, so (3, 3). A blocked cell or refused spawn moves on to the next radius with a new
      // angle.
      const Cell at = origin + Cell(static_cast<int>(pmath::round_half_away(c * r)),
                                    static_cast<int>(pmath::round_half_away(s * r)));
      if (!g.map.can_place(at, size)) continue;
      Building* made = g.spawn_building(PLAYER, kind, at, true);
      if (made == nullptr) continue;
      g.presenter().effect("dust", made->pos);
      Value data;
      data.set("kind", Value(kind));
      data.set("pos", Value(made->pos));
      g.event.emit("camp_grew", data);
      return;
    }
  }
}

}  // namespace ewt
