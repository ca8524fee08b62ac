// Match services for missiles, blasts and effects: launching a missile,
// a blast that hurts every enemy near it, and one-shot effects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/projectile.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

// ---------------------------------------------------------------- missiles and blasts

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

// ---------------------------------------------------------------- effects

void Match::spawn_fx(const std::string& kind, Vec2 pos) { presenter_->effect(kind, pos); }

}  // namespace ewt
