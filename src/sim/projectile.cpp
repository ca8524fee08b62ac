/*
 * Carries a missile from its launch point to its aim point and applies the hit at the end. setup()
 * fixes the ids, both points and the flight time; sim() then moves the fraction t on each tick,
 * and once t reaches 1 _arrive() deals the damage. The two entities are looked up again by id on
 * every use, because either may be gone by then. A missile that was not set up reports itself
 * finished on its first sim().
 */
#include "sim/projectile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sim/match.h"

namespace ewt {

namespace {

// Arc height, flight-time speed, steering, and the frames the view cycles.
constexpr std::array<MissileKind, 7> KINDS = {{
    {"arrow", 40.0, 700.0, true, 1, 0.0},
    {"spark", 20.0, 700.0, true, 1, 0.0},
    {"stone", 170.0, 380.0, false, 4, 14.0},
    {"bone", 110.0, 380.0, false, 4, 14.0},
    {"cannonball", 60.0, 380.0, false, 1, 0.0},
    {"bomb", 110.0, 380.0, false, 6, 12.0},
    {"dynamite", 110.0, 380.0, false, 6, 12.0},
}};

}  // namespace

const MissileKind* Projectile::kind_row(const std::string& k) {
  for (const MissileKind& row : KINDS) {
    if (k == row.kind) return &row;
  }
  return nullptr;
}

bool Projectile::setup(Match& g, const Entity& shooter, const Entity& target, const std::string& p_kind,
                       double damage, Vec2 offset) {
  const MissileKind* row = kind_row(p_kind);
  if (row == nullptr) return false;
  row_ = row;
  game = &g;
  shooter_id = shooter.id;
  shooter_owner = shooter.owner_id;
  target_id = target.id;
  kind = p_kind;
  dmg = std::isfinite(damage) ? damage : 0.0;
  if (!offset.is_finite()) offset = Vec2();
  start = shooter.pos + offset + Vec2(0.0, LAUNCH_LIFT);
  target_pos = target.pos + Vec2(0.0, AIM_LIFT);
  pos = start;
  t = 0.0;
  // An arrow with 350 px to go takes 350 / 700 = 0.5 s. At 70 px the 0.1 s is raised to 0.15, and
  // a stone needs the full 1.2 s from 456 px on.
  const double d = start.distance_to(target_pos);
  // A non-finite distance (a broken position) flies the longest time.
  dur = std::isfinite(d) ? std::clamp(d / row->speed, MIN_FLIGHT, MAX_FLIGHT) : MAX_FLIGHT;
  return true;
}

bool Projectile::sim(double delta) {
  if (game == nullptr || row_ == nullptr) return true;
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;

  // 1. Arrows and sparks follow a living target.
  Entity* target = game->get_entity(target_id);
  if (row_->homing && target != nullptr) target_pos = target->pos + Vec2(0.0, AIM_LIFT);

  // 2. Along the ground line, lifted by a parabola peaking halfway.
  t += delta / dur;
  // Capped at 1, so a long last tick ends on the aim point and not beyond it.
  const double f = std::min(t, 1.0);
  const Vec2 ground = start + (target_pos - start) * f;
  // 4f(1 - f) is 0 at both ends and 1 at f = 0.5: a stone is lifted 127.5 px at a quarter of the
  // way and 170 px at the middle.
  const double height = 4.0 * f * (1.0 - f) * row_->arc;
  const Vec2 next = ground - Vec2(0.0, height);

  // 3. Looks (for the view only).
  const Vec2 moved = next - pos;
  if (moved.length_squared() > 0.0) heading = moved.normalized();
  pos = next;
  // A bomb at f = 0.75 has run 9 of its 12 frames, which wraps to picture 3 of 6.
  if (row_->frames > 1) frame = static_cast<int>(std::floor(f * row_->frame_rate)) % row_->frames;

  // 4.
  if (t < 1.0) return false;
  _arrive();
  return true;
}

void Projectile::_arrive() {
  // A shooter that is gone leaves a hit without an attacker.
  Entity* by = game->get_entity(shooter_id);
  Entity* target = game->get_entity(target_id);
  Presenter& show = game->presenter();
  if (kind == "dynamite") {
    // Taking AIM_LIFT off again gives the ground point. Dynamite does not steer, so this is where
    // the target stood at launch.
    game->explode(target_pos - Vec2(0.0, AIM_LIFT), BLAST_RADIUS, dmg, by, shooter_owner);
    return;
  }
  if (kind == "stone" || kind == "cannonball") {
    show.effect("explosion", target_pos + Vec2(0.0, 10.0));
    show.shake(4.0, target_pos);
    game->play_sfx("explosion", target_pos);
    if (target != nullptr) target->take_damage(dmg, by);
    return;
  }
  if (kind == "bomb") {
    show.effect("dust", target_pos);
    game->play_sfx("boom", target_pos);
    if (target != nullptr) target->take_damage(dmg, by);
    return;
  }
  // "arrow", "spark", "bone".
  if (target != nullptr) target->take_damage(dmg, by);
  game->play_sfx("arrow_hit", target_pos);
}

}  // namespace ewt
