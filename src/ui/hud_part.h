#pragma once
// A part of the HUD that lives in its own files: the selection panel with
// its action buttons and build menu, the powers column, the army chip. The
// frame builds each part into its own slot, in the frame's building order,
// and calls it back; a part keeps its widgets under the slot it was given
// and tells the frame which widgets the frame's layout must know about
// (through the fields of Hud: sel_panel, powers_box, army_chip,
// power_buttons).
#include "platform/gui_widget.h"

namespace ewt {

class Hud;

class HudPart {
 public:
  virtual ~HudPart() = default;
  // Builds the part's widgets under `slot` (a widget covering the HUD's
  // root, in HUD units, that ignores the pointer itself).
  virtual void build(Hud& hud, gui::Widget& slot) = 0;
  // The selection changed (forced) or the 0.2 s refresh came (not forced).
  virtual void refresh(Hud& hud, bool forced) {
    (void)hud;
    (void)forced;
  }
  // Every drawn frame, before the frame's own layout steps.
  virtual void frame(Hud& hud, double dt) {
    (void)hud;
    (void)dt;
  }
  // The cut-scene mode changed.
  virtual void set_cinematic(Hud& hud, bool on) {
    (void)hud;
    (void)on;
  }
};

}  // namespace ewt
