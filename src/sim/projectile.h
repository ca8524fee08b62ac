#pragma once
// A missile in flight: arrows, monks' sparks, catapult stones and the
// goblins' bombs, bones, cannonballs and dynamite. Not an entity: nothing can
// pick or hit it. It flies along an arc for a time fixed at launch (arrows and
// sparks steer after their target) and on arrival deals the damage its
// shooter worked out, or explodes.
//
// Shooter and target are held by id only, so either may die in flight: a
// vanished shooter means a hit without an attacker (no damage-type factor, no
// honour, no reaction); a target that died takes nothing. Dynamite explodes
// for the owner kept at launch.
//
// Everything here is rules data: the launch lift is a fixed number and a
// building's launch height comes in as `offset` from its own table, never
// from a picture, so a missing picture cannot change a flight.
#include <string>

#include "core/geometry.h"
#include "sim/entity.h"
#include "sim/missile_base.h"

namespace ewt {

class Match;

// The flight constants of one kind of missile.
struct MissileKind {
  const char* kind;
  double arc;         // px of arc height at the middle of the flight
  double speed;       // px/s, for the flight time only
  bool homing;        // steers after a living target
  int frames;         // picture frames the view cycles (1 = none)
  double frame_rate;  // frames per whole flight
};

class Projectile final : public MissileBase {
 public:
  static constexpr double LAUNCH_LIFT = -30.0;  // launch point above the shooter's ground point
  static constexpr double AIM_LIFT = -24.0;     // aim point above the target's ground point
  static constexpr double MIN_FLIGHT = 0.15;
  static constexpr double MAX_FLIGHT = 1.2;
  static constexpr double BLAST_RADIUS = 70.0;  // dynamite

  Match* game = nullptr;
  EntityId shooter_id = -1;
  int shooter_owner = 0;
  EntityId target_id = -1;
  Vec2 target_pos;  // where it flies to: the target's position + (0, AIM_LIFT)
  Vec2 start;
  Vec2 pos;         // in the air: the ground point lifted by the arc
  std::string kind = "arrow";
  double dmg = 10.0;
  double t = 0.0;    // flight fraction, 1 on arrival
  double dur = 0.4;  // s of flight, fixed at launch

  // Presentation only (the rules never read them).
  Vec2 heading{1.0, 0.0};  // direction of the last movement (arrows turn to it)
  int frame = 0;

  // The row of a kind; nullptr for an unknown one.
  static const MissileKind* kind_row(const std::string& k);

  // False (and the missile unusable) for an unknown kind.
  bool setup(Match& g, const Entity& shooter, const Entity& target, const std::string& p_kind, double damage,
             Vec2 offset = Vec2());

  // One tick of flight; true once it has arrived and done its work.
  bool sim(double delta) override;

 private:
  void _arrive();
  const MissileKind* row_ = nullptr;
};

}  // namespace ewt
