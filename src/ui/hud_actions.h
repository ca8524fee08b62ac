#pragma once
// What pressing a selection-panel button does. A button that changes the
// match issues its Command for the local clan through Match::issue_command;
// the others (placement, Stop with soldiers, Retreat, Rally, Move, the build
// menu's kinds and tabs, Close) call the input layer through PanelControls.
// A greyed button, or one whose building is gone, does nothing.
#include <string>
#include <vector>

#include "sim/entity.h"
#include "ui/hud_selection.h"

namespace ewt {

class Match;

// The calls the panel makes into the input layer (Controls in the game, a
// recorder in tests).
class PanelControls {
 public:
  virtual ~PanelControls() = default;
  virtual void try_place_at_ghost() = 0;
  virtual void turn_ghost() = 0;
  virtual void cancel_place() = 0;
  virtual void start_place(const std::string& kind) = 0;
  virtual void start_move(EntityId building) = 0;
  virtual void hold() = 0;
  virtual void retreat() = 0;
  virtual void set_rally_mode() = 0;
  virtual void clear_selection() = 0;
};

struct PressResult {
  bool acted = false;    // the press did something
  bool rebuild = false;  // the panel must rebuild its buttons at the next refresh
  std::string toast;     // a message for the player, or ""
  std::string sound;     // a sound to play, or ""
};

// Runs a press of b. `selected` is the live selection; `build_tab` is the
// HUD's open build tab, which a tab press changes.
PressResult press_button(Match& m, PanelControls& controls, const PanelButton& b,
                         const std::vector<Entity*>& selected, std::string& build_tab);

// The close button: leave placement and clear the selection at once.
void press_close(PanelControls& controls);

}  // namespace ewt
