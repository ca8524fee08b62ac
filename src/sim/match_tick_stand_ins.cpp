// The smallest forms of the tick and of its caches and target queries that
// combat needs, with the tick's own names and meaning. The full tick (with
// commands, paths, grid, computer players, separation, regrowth and the
// result check) replaces this whole file.
#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// The six melee places around a target: angle i x 60 degrees, +y downwards.
constexpr std::array<Vec2, Match::MELEE_SLOTS> PLACE_DIRS = {{
    {1.0, 0.0},
    {0.5, 0.8660254037844386},
    {-0.5, 0.8660254037844386},
    {-1.0, 0.0},
    {-0.5, -0.8660254037844386},
    {0.5, -0.8660254037844386},
}};

std::array<EntityId, Match::MELEE_SLOTS> no_holders() {
  std::array<EntityId, Match::MELEE_SLOTS> a{};
  a.fill(-1);
  return a;
}

}  // namespace

void Match::_tick(double delta) {
  if ((game_over || paused) && !lockstep) return;
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
  time += delta;
  for (PlayerState& ps : players) {
    ps.horn_t = std::max(0.0, ps.horn_t - delta);
    for (auto& [name, left] : ps.cooldowns) left = std::max(0.0, left - delta);
  }
  _count_attackers();
  _step_entities(delta);
  _step_missiles(delta);
}

void Match::_count_attackers() {
  attackers.clear();
  melee_slots.clear();
  gatherers.clear();
  heroes.clear();
  for (auto item : units_by_id) {
    const Unit* u = item.value;
    if (u->dead) continue;
    if (u->kind == "king") heroes[u->owner_id] = u->id;
    if (u->res_target >= 0 && (u->state == S::GATHER_GO || u->state == S::GATHER_WORK)) gatherers[u->res_target] += 1;
    if (u->state != S::ATTACK || u->target_id < 0 || u->kind == "monk") continue;
    attackers[u->target_id] += 1;
    if (u->slot >= 0 && u->slot < MELEE_SLOTS && u->slot_target == u->target_id) {
      auto it = melee_slots.try_emplace(u->target_id, no_holders()).first;
      it->second[static_cast<size_t>(u->slot)] = u->id;
    }
  }
}

void Match::_step_entities(double delta) {
  // One list taken now: what is born during the step acts next tick.
  std::vector<Entity*> list;
  for (auto item : units_by_id) list.push_back(item.value);
  const size_t units_end = list.size();
  for (auto item : buildings_by_id) list.push_back(item.value);
  const size_t buildings_end = list.size();
  for (auto item : sheep_by_id) list.push_back(item.value);
  for (size_t i = 0; i < list.size(); ++i) {
    Entity* e = list[i];
    if (e->dead) continue;
    if (i < units_end) {
      static_cast<Unit*>(e)->sim(delta);
    } else if (i < buildings_end) {
      static_cast<Building*>(e)->sim(delta);
    } else {
      static_cast<ResourceNode*>(e)->sim(delta);
    }
  }
}

void Match::_step_missiles(double delta) {
  // Newest to oldest; a missile launched by an arrival waits for the next tick.
  for (size_t k = projectiles.size(); k-- > 0;) {
    if (k >= projectiles.size()) continue;
    if (projectiles[k]->sim(delta)) projectiles.erase(projectiles.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

std::vector<Unit*> Match::_grid_units(Vec2 pos, double r) const {
  // Every living unit, in registration order: a superset of any grid window.
  std::vector<Unit*> out;
  if (!pos.is_finite() || !std::isfinite(r)) return out;
  for (auto item : units_by_id) {
    if (!item.value->dead) out.push_back(item.value);
  }
  return out;
}

std::vector<Entity*> Match::_actors_near(Vec2 pos, double r) const {
  std::vector<Unit*> units = _grid_units(pos, r);
  std::stable_sort(units.begin(), units.end(), [](const Unit* a, const Unit* b) { return a->id < b->id; });
  std::vector<Entity*> out(units.begin(), units.end());
  for (auto item : buildings_by_id) out.push_back(item.value);
  return out;
}

int Match::claim_slot(Unit& u, const Entity& t) {
  auto& held = melee_slots.try_emplace(t.id, no_holders()).first->second;
  const Vec2 dir = (u.pos - t.pos).normalized();
  int best = -1;
  double best_dot = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < MELEE_SLOTS; ++i) {
    const EntityId holder = held[static_cast<size_t>(i)];
    if (holder >= 0 && holder != u.id) continue;
    // The nearest angle has the largest cosine; the lowest number on a tie.
    const double d = PLACE_DIRS[static_cast<size_t>(i)].dot(dir);
    if (d > best_dot) {
      best_dot = d;
      best = i;
    }
  }
  if (best < 0) return -1;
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
    if (holder < 0 || holder == me.id) return false;
  }
  return true;
}

Entity* Match::best_target(const Unit& from, double range_px) {
  const bool melee = from.def != nullptr && from.def->melee();
  const bool siege = from.def != nullptr && from.def->siege;
  Entity* best = nullptr;
  double best_score = -std::numeric_limits<double>::infinity();
  for (Entity* c : _actors_near(from.pos, range_px)) {
    if (c->dead || c->is_resource() || !c->is_enemy_of(from.owner_id)) continue;
    double d = 0.0;
    double worth = 0.0;
    if (c->is_building()) {
      const auto* b = static_cast<const Building*>(c);
      d = b->distance_from(from.pos);
      worth = b->def != nullptr && b->def->dmg > 0 ? 6.0 : 1.5;
      if (siege) worth *= 5.0;
    } else {
      const auto* u = static_cast<const Unit*>(c);
      d = from.pos.distance_to(c->pos);
      worth = 4.0 + 0.5 * (u->def != nullptr ? u->def->value : 4);
      if (siege) worth *= 0.3;
    }
    if (!(d <= range_px)) continue;
    auto it = attackers.find(c->id);
    double crowd = it != attackers.end() ? it->second : 0;
    if (c->id == from.target_id) crowd -= 1.0;
    if (melee && c->is_unit() && slots_full(*c, from)) crowd += 6.0;
    double score = worth * 1000.0 / (d + 64.0) / (1.0 + 0.6 * std::max(0.0, crowd));
    const double r = rng.randf();
    score *= 1.0 + r * 0.15;
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  }
  return best;
}

}  // namespace ewt
