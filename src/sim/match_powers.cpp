// Match services: the battle powers and the clan-wide bonuses they and the
// armory's upgrades give (damage, armour, the war horn's speed) and the
// computer players' gathering rate.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

// ---------------------------------------------------------------- powers

void Match::_use_power(int p, const std::string& name) {
  const PowerDef* row = Defs::power(name);
  if (row == nullptr || !is_clan(p)) return;  // unknown powers are ignored
  PlayerState& ps = players[static_cast<size_t>(p)];
  const auto cd = ps.cooldowns.find(name);
  // A power with no cooldown entry has not been used yet and counts as ready.
  const double left = cd != ps.cooldowns.end() ? cd->second : 0.0;
  // Honour is tested before the cooldown, so a clan short of both is told only about Honour.
  // Neither refusal changes any state.
  if (ps.honour < row->cost) {
    _say(p, "Not enough Honour");
    return;
  }
  if (left > 0.0) {
    _say(p, "Not ready yet");
    return;
  }
  ps.honour -= row->cost;
  if (!ps.power_uses) ps.power_uses.emplace();
  int64_t& uses = (*ps.power_uses)[name];
  // The number of earlier uses picks the cooldown, so it is read before the increment: the first
  // use takes step 0, the fourth step 3, and later ones stay at step 3.
  const size_t step = static_cast<size_t>(std::clamp<int64_t>(uses, 0, 3));
  ps.cooldowns[name] = Defs::POWER_COOLDOWNS[step];
  uses += 1;
  if (name == "horn") {
    // A positive horn_t is what damage_bonus and speed_bonus test. The power's own time wins, and
    // HORN_SECONDS fills in when it has none.
    ps.horn_t = row->time > 0.0 ? row->time : HORN_SECONDS;
    presenter_->play("horn", std::nullopt);
  } else if (name == "mend") {
    std::vector<Unit*> clan;
    // The units are copied out first, so the registry is not being walked while they are healed.
    // Each living unit of the clan gets a share of its own max_hp: a share of 0.5 heals 30 on a
    // unit with 60.
    for (auto item : units_by_id) clan.push_back(item.value);
    for (Unit* u : clan) {
      if (u->dead || u->owner_id != p) continue;
      u->heal(u->max_hp * row->heal);
      spawn_fx("heal", u->pos + Vec2(0.0, -30.0));
    }
    play_sfx("mend");
  }
  Value data;
  data.set("player", Value(p));
  data.set("name", Value(name));
  event.emit("power", data);
  if (p == Defs::LOCAL) presenter_->banner(row->name, "", 2.5);
}

// ---------------------------------------------------------------- bonuses

double Match::damage_bonus(int p) const {
  if (!is_clan(p) || !(players[static_cast<size_t>(p)].horn_t > 0.0)) return 1.0;
  const PowerDef* horn = Defs::power("horn");
  return 1.0 + (horn != nullptr ? horn->bonus : 0.0);
}

// Upgrades add up instead of multiplying: two that list this kind with dmg 0.25 and 0.5 give 1.75.
// The result is a factor, so 1.0 means no change.
double Match::upgrade_damage(int p, const std::string& unit_kind) const {
  if (!is_clan(p)) return 1.0;
  const PlayerState& ps = players[static_cast<size_t>(p)];
  double total = 1.0;
  for (const UpgradeDef& up : Defs::UPGRADES) {
    if (!ps.has_upgrade(up.key)) continue;
    const auto& k = up.kinds;
    // A castle shares in the upgrades that list towers, even if it is not listed itself.
    const bool listed = std::find(k.begin(), k.end(), unit_kind) != k.end() ||
                        (unit_kind == "castle" && std::find(k.begin(), k.end(), "tower") != k.end());
    if (listed) total += up.dmg;
  }
  return total;
}

// Unlike the damage bonuses this is a flat amount, not a factor, so 0 is the neutral answer.
int Match::upgrade_armor(int p) const {
  if (!is_clan(p) || !players[static_cast<size_t>(p)].has_upgrade("armor")) return 0;
  const auto* up = Defs::upgrade("armor");
  return up != nullptr ? up->armor : 0;
}

// Peasants get nothing from the horn. Other units use the same bonus figure as damage_bonus, for
// as long as horn_t runs.
double Match::speed_bonus(int p, const Unit& u) const {
  if (u.is_pawn() || !is_clan(p)) return 1.0;
  if (players[static_cast<size_t>(p)].horn_t <= 0.0) return 1.0;
  const PowerDef* horn = Defs::power("horn");
  return 1.0 + (horn != nullptr ? horn->bonus : 0.0);
}

// A clan without a computer player works at the plain rate of 1.0.
double Match::gather_rate(int p) const {
  for (const auto& ai : ais) {
    if (ai->player() == p) return ai->gather_rate();
  }
  return 1.0;
}

}  // namespace ewt
