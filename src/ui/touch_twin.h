#pragma once
// The mouse twin of a touch, for a screen that takes the touch itself: the
// touch already acted, so the twin only has to be taken (or let through)
// the same way. A twin press is taken while the screen is active or a
// finger of it is down, and its release with it; other twins are taken
// while the screen is active or a twin press is held.
#include "platform/input_event.h"

namespace ewt {

inline bool take_touch_twin(const InputEvent& e, bool active, bool fingers_down, bool& twin_down) {
  if (e.type == InputType::MouseButton) {
    if (e.pressed) {
      if (!active && !fingers_down) return false;
      twin_down = true;
      return true;
    }
    if (twin_down) {
      twin_down = false;
      return true;
    }
    return active;
  }
  return active || twin_down;
}

}  // namespace ewt
