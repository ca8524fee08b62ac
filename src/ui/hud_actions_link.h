#pragma once
// The selection panel's calls into Controls, and what the panel reads of it.
#include <string>

#include "ui/hud_actions.h"
#include "ui/hud_selection.h"

namespace ewt {

class Controls;

class ControlsPanelLink : public PanelControls {
 public:
  explicit ControlsPanelLink(Controls& c) : c_(c) {}
  void try_place_at_ghost() override;
  void turn_ghost() override;
  void cancel_place() override;
  void start_place(const std::string& kind) override;
  void start_move(EntityId building) override;
  void hold() override;
  void retreat() override;
  void set_rally_mode() override;
  void clear_selection() override;

 private:
  Controls& c_;
};

// The selection, placement and input state as the panel reads them.
SelectionView selection_view(const Controls& c, bool touch, const std::string& build_tab);

}  // namespace ewt
