/*
 * Turns a button press into either a match command or a call to the input layer. After the greyed
 * check, command_for gets the first say, and the switch runs only when it yields no command.
 * Toast, sound and rebuild are only reported in PressResult, for the caller to carry out.
 */
#include "ui/hud_actions.h"

#include "sim/match.h"

namespace ewt {

PressResult press_button(Match& m, PanelControls& controls, const PanelButton& b,
                         const std::vector<Entity*>& selected, std::string& build_tab) {
  PressResult r;
  // Greyed buttons cannot be pressed; the state is checked now, not as built.
  if (greyed_now(m, b)) return r;
  if (auto cmd = command_for(m, b, selected)) {
    m.issue_command(*cmd);
    r.acted = true;
    r.rebuild = b.act == PanelAct::Auto || b.act == PanelAct::Release;
    return r;
  }
  // Looked up by id at the press, since the target may have died after the button was made.
  auto building_alive = [&] {
    const Entity* e = m.get_entity(b.target);
    return e != nullptr && !e->dead && e->is_building();
  };
  switch (b.act) {
    case PanelAct::BuildHere: controls.try_place_at_ghost(); break;
    case PanelAct::TurnGhost: controls.turn_ghost(); break;
    case PanelAct::CancelPlace: controls.cancel_place(); break;
    case PanelAct::Place: controls.start_place(b.arg); break;
    case PanelAct::Retreat: controls.retreat(); break;
    case PanelAct::Tab:
      // Any arg but "army" selects "village", so no third value gets in.
      build_tab = b.arg == "army" ? "army" : "village";
      r.rebuild = true;
      r.sound = "click";
      break;
    case PanelAct::Stop: {
      // Reached only with a soldier among the own units (peasants alone got "stop").
      bool own = false;
      for (const Entity* e : selected) own = own || (e->is_unit() && e->owner_id == Defs::LOCAL);
      if (!own) return r;
      controls.hold();
      break;
    }
    case PanelAct::Rally:
      if (!building_alive()) return r;
      controls.set_rally_mode();
      r.toast = "Tap where new units should go";
      break;
    case PanelAct::Move:
      if (!building_alive()) return r;
      controls.start_move(b.target);
      break;
    default:
      return r;  // a Command whose building is gone
  }
  // Reached by each case that breaks; the controls calls return void, so acted means requested,
  // not confirmed.
  r.acted = true;
  return r;
}

void press_close(PanelControls& controls) {
  controls.cancel_place();
  controls.clear_selection();
}

}  // namespace ewt
