#pragma once
// The base of everything that stands on the battlefield and can be picked,
// targeted or hurt: units, buildings (fields included) and resource nodes.
//
// Entities are owned by the match's registry and refer to each other by id
// only, resolving through Match::get_entity every time. The one damage rule
// of the game lives here (take_damage); health only ever goes down through
// it, apart from a building's own burning.
//
// Presentation reads a few plain fields (flash, target_flash, bar_offset,
// selected); the rules never branch on them.
#include <cstdint>
#include <string>

#include "core/geometry.h"
#include "sim/defs.h"

namespace ewt {

class Match;
using EntityId = int64_t;

class Entity {
 public:
  Entity() = default;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() = default;

  Match* game = nullptr;
  EntityId id = 0;
  int owner_id = Defs::NEUTRAL;
  std::string kind;
  double hp = 1.0;
  double max_hp = 1.0;
  double radius = 16.0;
  int armor = 0;
  bool dead = false;
  bool selected = false;
  double flash = 0.0;         // seconds of white hit flash left
  double target_flash = 0.0;  // seconds of red target blink left
  double bar_offset = -70.0;  // health bar top, relative to pos (negative is up)
  Vec2 pos;                   // ground point: feet, footprint bottom centre, cell centre

  virtual bool is_unit() const { return false; }
  virtual bool is_building() const { return false; }
  virtual bool is_resource() const { return false; }

  // The kind with underscores as spaces, each word capitalised.
  virtual std::string display_name() const;

  // Never an enemy of NEUTRAL or of its own owner; every other pair is hostile.
  bool is_enemy_of(int other_owner) const;

  // The damage rule; `attacker` may be null (a missile of a dead shooter,
  // scripted damage).
  virtual void take_damage(double amount, Entity* attacker);

  // Raises hp by amount, never above max_hp.
  virtual void heal(double amount);

  // Starts the red blink of an order's target.
  void mark_target() { target_flash = TARGET_BLINK; }

  // Counts the hit flash and the target blink down by a frame's time.
  void update_flashes(double frame_delta);

  // A ring drawn at the feet (units, herd animals) rather than a brightened sprite.
  virtual bool ring_at_feet() const { return is_unit(); }

  // How this entity counts for the damage-type table.
  virtual DamageParty damage_party() const { return DamageParty{DamageParty::Side::NoRow, nullptr}; }

 protected:
  // Armour that comes on top of `armor` (upgrades, ranks).
  virtual double _extra_armor() const { return 0.0; }
  // Lets a mount take part of a hit; returns what reaches the entity.
  virtual double _soak(double dmg) { return dmg; }

  static constexpr double HIT_FLASH = 0.12;
  static constexpr double TARGET_BLINK = 0.9;
};

}  // namespace ewt
