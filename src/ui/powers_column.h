#pragma once
// The two battle powers ("horn", "mend") as the HUD shows them: the caption,
// greyed state and tooltip of each power button, worked out every frame from
// the local clan's honour and cooldowns. The desktop powers column and the
// touch wheel's two power buttons share these rules.
#include <string>
#include <vector>

#include "core/value.h"

namespace ewt {

class Match;

struct PowerButtonState {
  std::string caption;
  bool greyed = false;
};

// The power keys in button order.
const std::vector<std::string>& power_keys();
// Honour cost of a power (0 for an unknown key).
int power_cost(const std::string& key);
// "War Horn" or "Heal All", a new line, then "%d hon".
std::string power_label(const std::string& key);
// The desktop column's tooltip for a power.
std::string power_tooltip(const std::string& key);
// The touch wheel's tooltip for a power.
std::string wheel_power_tooltip(const std::string& key);
// Cooling: "%ds" rounded up, greyed. Ready: the label (desktop) or the bare
// cost (touch), greyed while honour is short.
PowerButtonState power_state(const Match& m, const std::string& key, bool touch);
// Shown only with own soldiers selected, or when a story forces them.
inline bool powers_visible(bool army_selected, bool force_powers) { return army_selected || force_powers; }
// The Command a press issues for the local clan.
Value power_command(const std::string& key);

}  // namespace ewt
