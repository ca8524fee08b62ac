/*
 * Turns the selection panel's requests into calls on the Controls object it was given, and copies
 * input state back out as a SelectionView. Most requests pass straight through; placing at the
 * ghost and moving a building first check that their target exists and otherwise do nothing.
 */
#include "ui/hud_actions_link.h"

#include "sim/building.h"
#include "sim/match.h"
#include "ui/controls.h"

namespace ewt {

void ControlsPanelLink::try_place_at_ghost() {
  // Before the first tap there is no ghost to build on.
  if (c_.ghost_cell) c_.try_place(*c_.ghost_cell);
}

void ControlsPanelLink::turn_ghost() { c_.turn_ghost(); }
void ControlsPanelLink::cancel_place() { c_.cancel_place(); }
void ControlsPanelLink::start_place(const std::string& kind) { c_.start_place(kind); }

void ControlsPanelLink::start_move(EntityId building) {
  if (c_.game == nullptr) return;
  // The panel names the building by id alone, so it is looked up at the moment of the call. The
  // is_building() test must come before the static_cast below, which checks nothing itself.
  Entity* e = c_.game->get_entity(building);
  if (e == nullptr || e->dead || !e->is_building()) return;
  c_.start_move(*static_cast<Building*>(e));
}

void ControlsPanelLink::hold() { c_.hold(); }
void ControlsPanelLink::retreat() { c_.retreat(); }
void ControlsPanelLink::set_rally_mode() { c_.rally_mode = true; }
void ControlsPanelLink::clear_selection() { c_.set_selection({}); }

SelectionView selection_view(const Controls& c, bool touch, const std::string& build_tab) {
  SelectionView v;
  v.selected = c.selected;
  v.place_kind = c.place_kind;
  v.enabled = c.enabled();
  v.touch = touch;
  v.build_tab = build_tab;
  return v;
}

}  // namespace ewt
