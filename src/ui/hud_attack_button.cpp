/*
 * Translates left-button and motion events into the Hud's aim calls. The aim state lives in the
 * Hud, so a motion or release is used only while aim_down() is true, and false is returned for
 * events the button does not use.
 */
#include "ui/hud_attack_button.h"

#include "ui/hud.h"

namespace ewt {

HudAttackButton::HudAttackButton(Hud& hud, std::shared_ptr<const Image> picture)
    : HudRoundButton(140, true, std::move(picture), "Attack"), hud_(hud) {
  tooltip = "Tap: fight the nearest enemies (A). Press and drag: aim, let go to attack there";
}

bool HudAttackButton::gui_input(const gui::GuiEvent& e) {
  const InputEvent& ev = e.ev;
  if (ev.type == InputType::MouseButton && ev.button == MouseButton::Left) {
    if (ev.pressed) {
      if (disabled || !has_point(e.pos)) return false;
      hud_._attack_press(ev.pos);
    } else {
      // There is no has_point test here, unlike for the press: a drag usually ends outside the
      // button and its release must still count.
      if (!hud_.aim_down()) return false;
      hud_._attack_release();
    }
    return true;
  }
  if (ev.type == InputType::MouseMotion) {
    if (!hud_.aim_down()) return false;
    hud_._attack_motion(ev.pos);
    return true;
  }
  return false;
}

void HudAttackButton::capture_lost() {
  gui::Button::capture_lost();
  hud_.drop_aim();
}

}  // namespace ewt
