// Match services for fighting units and missiles: the clan-wide damage
// bonuses, the searches for someone to heal or help, missiles and blasts.
#include <algorithm>
#include <memory>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/projectile.h"
#include "sim/unit.h"

namespace ewt {

double Match::damage_bonus(int p) const {
  if (!is_clan(p) || !(players[static_cast<size_t>(p)].horn_t > 0.0)) return 1.0;
  const PowerDef* horn = Defs::power("horn");
  return 1.0 + (horn != nullptr ? horn->bonus : 0.0);
}

double Match::upgrade_damage(int p, const std::string& unit_kind) const {
  if (!is_clan(p)) return 1.0;
  const PlayerState& ps = players[static_cast<size_t>(p)];
  double total = 1.0;
  for (const UpgradeDef& up : Defs::UPGRADES) {
    if (!ps.has_upgrade(up.key)) continue;
    const auto& k = up.kinds;
    const bool listed = std::find(k.begin(), k.end(), unit_kind) != k.end() ||
                        (unit_kind == "castle" && std::find(k.begin(), k.end(), "tower") != k.end());
    if (listed) total += up.dmg;
  }
  return total;
}

Unit* Match::most_hurt_ally(const Unit& from, double range_px) const {
  Unit* best = nullptr;
  double best_share = 0.95;
  for (auto item : units_by_id) {
    Unit* u = item.value;
    if (u == &from || u->dead || u->owner_id != from.owner_id || !(u->max_hp > 0.0)) continue;
    if (!(from.pos.distance_to(u->pos) < range_px)) continue;
    const double share = u->hp / u->max_hp;
    if (share < best_share) {
      best = u;
      best_share = share;
    }
  }
  return best;
}

Entity* Match::ally_fight_near(const Unit& from, double range_px) const {
  for (Unit* u : _grid_units(from.pos, range_px)) {
    if (u == &from || u->dead || u->owner_id != from.owner_id || u->state != S::ATTACK) continue;
    if (!(from.pos.distance_to(u->pos) < range_px)) continue;
    Entity* foe = get_entity(u->target_id);
    if (foe == nullptr || !foe->is_enemy_of(from.owner_id)) continue;
    if (from.pos.distance_to(foe->pos) < range_px + 300.0) return foe;
  }
  return nullptr;
}

Projectile* Match::spawn_projectile(Entity& shooter, Entity& target, const std::string& kind, double dmg,
                                    Vec2 offset) {
  auto p = std::make_unique<Projectile>();
  if (!p->setup(*this, shooter, target, kind, dmg, offset)) return nullptr;
  Projectile* raw = p.get();
  projectiles.push_back(std::move(p));
  play_sfx(kind == "arrow" ? "bow" : "throw", shooter.pos);
  return raw;
}

void Match::explode(Vec2 pos, double radius_px, double dmg, Entity* by, int by_owner) {
  presenter_->effect("explosion", pos);
  presenter_->shake(5.0, pos);
  play_sfx("explosion", pos);
  if (!pos.is_finite() || !(radius_px > 0.0)) return;
  // Taken first: a blast may kill, and the dead stay valid until the frame ends.
  const std::vector<Entity*> hit = actors();
  for (Entity* e : hit) {
    if (e->dead || !e->is_enemy_of(by_owner)) continue;
    const double d = e->is_building() ? static_cast<Building*>(e)->distance_from(pos) : pos.distance_to(e->pos);
    if (!(d < radius_px)) continue;
    // A thrower killed by its own blast's reactions is no attacker any more.
    Entity* attacker = by != nullptr && !by->dead ? by : nullptr;
    e->take_damage(dmg * (1.0 - d / radius_px * 0.5), attacker);
  }
}

}  // namespace ewt
