#pragma once
// The battle wheel's red Attack button. It reads the mouse events that
// reach it (a touch arrives as those): a press remembers the point, a drag
// beyond the dead zone aims (Controls' update_aim), the release attacks
// there (end_aim) or, without an aim, the nearest enemies. The HUD drops the
// aim when the button hides or loses its press, so no aim is left behind.
#include "ui/hud_round_button.h"

namespace ewt {

class Hud;

class HudAttackButton : public HudRoundButton {
 public:
  HudAttackButton(Hud& hud, std::shared_ptr<const Image> picture);
  bool gui_input(const gui::GuiEvent& e) override;
  void capture_lost() override;

 private:
  Hud& hud_;
};

}  // namespace ewt
