#pragma once
// The two battle powers ("horn", "mend") as the HUD shows them: the caption,
// greyed state and tooltip of each power button, worked out every frame from
// the local clan's honour and cooldowns. The desktop powers column and the
// touch wheel's two power buttons share these rules.
#include <map>
#include <string>
#include <vector>

#include "core/value.h"
#include "platform/gui_box.h"
#include "platform/gui_button.h"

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

// Puts a power's caption, greyed state and visibility on a button (the
// desktop column's and the touch wheel's alike); every frame.
void apply_power_state(gui::Button& b, const Match& m, const std::string& key, bool touch, bool visible);

// The desktop layout's powers column: a ribbon head reading "Powers" above
// the War Horn and Heal All buttons. Built once; the HUD places it and
// shows or hides the whole column.
class PowersColumn {
 public:
  explicit PowersColumn(Match& m) : game_(m) {}
  // Makes the column under parent, pinned to the bottom-right corner.
  gui::Box& build(gui::Widget& parent);
  // Every frame: captions and greys; the buttons are visible only with own
  // soldiers selected or when forced.
  void update(bool army_selected, bool force_powers);

  gui::WidgetRef<gui::Box> powers_box;
  std::map<std::string, gui::WidgetRef<gui::Button>> power_buttons;

 private:
  Match& game_;
};

}  // namespace ewt
