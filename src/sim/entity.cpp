/*
 * Implements what game objects share: a readable name, the enemy test, and changes to health and
 * flash timers. take_damage weighs a blow with the Defs factors and armour, then hands a death to
 * the match.
 */
#include "sim/entity.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "sim/match.h"

namespace ewt {

std::string Entity::display_name() const {
  std::string out;
  bool word_start = true;
  for (char ch : kind) {
    if (ch == '_') {
      out += ' ';
      word_start = true;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(ch);
    out += word_start ? static_cast<char>(std::toupper(c)) : ch;
    word_start = false;
  }
  return out;
}

bool Entity::is_enemy_of(int other_owner) const {
  if (owner_id == Defs::NEUTRAL || other_owner == Defs::NEUTRAL) return false;
  return owner_id != other_owner;
}

void Entity::take_damage(double amount, Entity* attacker) {
  if (dead) return;
  // A hit of unknown size (NaN) still counts as the smallest hit.
  if (std::isnan(amount)) amount = 0.0;
  double extra = _extra_armor();
  double factor = 1.0;
  if (attacker != nullptr) {
    DamageParty a = attacker->damage_party();
    factor = Defs::damage_vs(&a, damage_party());
  }
  // Armour comes off after the factor, and the floor of 1.0 is applied last: 14 at factor 0.9
  // against armour 2 costs 10.6 without extra armour.
  double loss = std::max(1.0, amount * factor - static_cast<double>(armor) - extra);
  hp -= _soak(loss);
  if (game != nullptr &&
      (owner_id == Defs::LOCAL || (attacker != nullptr && attacker->owner_id == Defs::LOCAL))) {
    game->combat_t = game->time;
  }
  flash = HIT_FLASH;
  if (hp <= 0.0) {
    hp = 0.0;
    // The match decides what death means and marks the entity dead at once.
    if (game != nullptr) game->on_killed(*this, attacker);
  }
}

void Entity::heal(double amount) {
  // The negated comparison also turns away NaN, which a plain amount <= 0.0 would let through.
  if (dead || !(amount > 0.0)) return;
  hp = std::min(max_hp, hp + amount);
}

void Entity::update_flashes(double frame_delta) {
  // While target_flash runs, flash is held and starts to fade on a later call.
  if (target_flash > 0.0) {
    target_flash = std::max(0.0, target_flash - frame_delta);
  } else if (flash > 0.0) {
    flash = std::max(0.0, flash - frame_delta);
  }
}

}  // namespace ewt
