#pragma once
// The selection panel, the army chip and the powers column as parts of the
// HUD frame (see HudPart): each builds its widgets into the slot the frame
// gives it, tells the frame which widgets its layout must know, and is
// refreshed by the frame on every selection change and every 0.2 s.
#include <memory>
#include <string>

#include "ui/hud_actions_link.h"
#include "ui/hud_part.h"
#include "ui/hud_selection_panel.h"
#include "ui/powers_column.h"

namespace ewt {

class Controls;

class SelectionPart : public HudPart {
 public:
  void build(Hud& hud, gui::Widget& slot) override;
  void refresh(Hud& hud, bool forced) override;
  void frame(Hud& hud, double dt) override;
  SelectionPanel* panel() const { return panel_.get(); }

 private:
  Controls* controls_ = nullptr;
  std::unique_ptr<PanelControls> link_;
  std::unique_ptr<SelectionPanel> panel_;
};

// The touch layout's one-line summary of a soldiers-only selection, with
// its "Deselect" button; it stands in for the selection panel.
class ArmyChipPart : public HudPart {
 public:
  void build(Hud& hud, gui::Widget& slot) override;
  void refresh(Hud& hud, bool forced) override;
  gui::WidgetRef<gui::Label> army_label;

 private:
  Controls* controls_ = nullptr;
};

class PowersPart : public HudPart {
 public:
  void build(Hud& hud, gui::Widget& slot) override;
  void frame(Hud& hud, double dt) override;

 private:
  std::unique_ptr<PowersColumn> column_;
};

}  // namespace ewt
