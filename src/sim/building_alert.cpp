// The alert bubble over the local player's complete buildings: what each
// one needs most, looked at twice a second of frame time. Only the view
// reads the text; nothing here changes the match.
#include <string>

#include "sim/building.h"
#include "sim/match.h"

namespace ewt {

std::string Building::alert_now() const {
  if (game == nullptr || def == nullptr || !complete || dead) return "";
  if (burning()) return "Fire!";
  if (kind != "wall" && hp < max_hp * 0.6) return "Repair";
  if (is_field()) {
    if (ripe_food > 0) return "Harvest!";
    if (game->workers_on(*this) == 0) return "Need farmer";
    if (water_level <= 0.0) return "Dry";
    return "";
  }
  if (def->water) return game->workers_on(*this) == 0 ? "Need workers" : "";
  if (!Defs::trains_at(kind).empty()) {
    if (!queue.empty()) return "";
    if (!game->training_line(*this).empty()) return "Waiting";
    return kind == "stable" ? "" : "Idle";
  }
  if (auto_pawns && trains_pawns() && pawn_orders == 0 && game->is_clan(owner_id)) {
    const PlayerState& ps = game->players[static_cast<size_t>(owner_id)];
    if (ps.pop >= ps.pop_cap) return "Pop full";
    for (const char* res : {"food", "wood", "water"}) {
      if (ps.res.get(res) < Defs::PAWN_COST.get(res)) return std::string("Need ") + res;
    }
  }
  return "";
}

void Building::update_alert(double frame_dt) {
  _alert_t -= frame_dt;
  if (_alert_t > 0.0) return;
  _alert_t = ALERT_EVERY;
  alert = alert_now();
}

}  // namespace ewt
