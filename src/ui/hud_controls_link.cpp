/*
 * Answers the HUD by forwarding each call to Controls, with no copy of the state kept here.
 * Questions are therefore worked out afresh on every call, and orders take effect in Controls
 * directly.
 */
#include "ui/hud_controls_link.h"

#include "sim/unit.h"
#include "ui/controls.h"

namespace ewt {

Signal<>& HudControlsLink::selection_changed() { return c_.selection_changed; }
Signal<>& HudControlsLink::group_changed() { return c_.group_changed; }
bool HudControlsLink::enabled() const { return c_.enabled(); }
// Null entries are skipped and the first unit that is not a pawn settles it, so a selection of
// pawns alone, or an empty one, gives false.
bool HudControlsLink::army_selected() const {
  for (Unit* u : c_.my_units())
    if (u && !u->is_pawn()) return true;
  return false;
}
void HudControlsLink::clear_selection() { c_.set_selection_ids({}); }
int HudControlsLink::group_size(int n) const { return static_cast<int>(c_.group_units(n).size()); }
void HudControlsLink::select_group(int n) { c_.select_group(n); }
void HudControlsLink::save_group(int n) { c_.save_group(n); }
void HudControlsLink::select_idle_pawn() { c_.select_idle_pawn(); }
void HudControlsLink::select_army() { c_.select_army(); }
void HudControlsLink::select_builder() { c_.select_builder(); }
bool HudControlsLink::box_mode() const { return c_.box_mode; }
void HudControlsLink::set_box_mode(bool on) { c_.box_mode = on; }
void HudControlsLink::hold() { c_.hold(); }
void HudControlsLink::retreat() { c_.retreat(); }
void HudControlsLink::attack_nearest() { c_.attack_nearest(); }
void HudControlsLink::update_aim(Vec2 drag) { c_.update_aim(drag); }
void HudControlsLink::end_aim() { c_.end_aim(); }
bool HudControlsLink::aiming() const { return c_.aiming; }
// Clears the flag instead of calling end_aim(), since that is the path that gives the attack
// order.
void HudControlsLink::cancel_aim() { c_.aiming = false; }

}  // namespace ewt
