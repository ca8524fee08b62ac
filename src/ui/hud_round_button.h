#pragma once
// A circular button of the touch layout's battle wheel: a disc in the blue
// or red house tone with a lit rim, the icon above a small caption. Greyed
// (55 %) while disabled. Presses follow gui::Button (one tap acts once).
#include "platform/gui_button.h"

namespace ewt {

class HudRoundButton : public gui::Button {
 public:
  HudRoundButton(double diameter, bool red, std::shared_ptr<const Image> picture, std::string caption);
  bool red = false;
  void draw(gui::Painter& p) override;
};

}  // namespace ewt
