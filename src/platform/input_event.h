#pragma once
// One input event in our own form, independent of SDL's event union.
//
// Positions are window pixels (the same pixels the canvas draws in).
// Keys carry both the logical key code (SDL_Keycode: follows the keyboard
// layout, used for shortcuts) and the physical scancode (SDL_Scancode: the
// key's place on the keyboard, used for the W/A/S/D camera pan).
// Touch fingers are small indices: the first finger down is 0, the next free
// index goes to the next finger, an index is free again once lifted.
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

#include "core/geometry.h"

namespace ewt {

enum class InputType : uint8_t {
  MouseButton,  // button, pressed, pos
  MouseMotion,  // pos, relative, button_mask
  MouseWheel,   // wheel (y > 0: away from the user), pos = pointer
  Key,          // key, scancode, pressed, modifiers, repeat
  TouchDown,    // finger, pos
  TouchUp,      // finger, pos
  TouchDrag,    // finger, pos, relative
  FocusLost,    // the window lost the keyboard and pointer focus
};

enum class MouseButton : uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

// Bit of a button in InputEvent::button_mask.
constexpr uint32_t button_bit(MouseButton b) {
  return b == MouseButton::None ? 0u : 1u << (static_cast<uint32_t>(b) - 1u);
}

struct InputEvent {
  InputType type = InputType::MouseMotion;
  Vec2 pos;                 // window px
  Vec2 relative;            // motion and drag: movement since the previous event
  Vec2 wheel;               // wheel steps; y > 0 scrolls up, x > 0 right
  MouseButton button = MouseButton::None;
  uint32_t button_mask = 0; // buttons held during a motion (button_bit)
  bool pressed = false;     // button or key went down (false: released)
  SDL_Keycode key = SDLK_UNKNOWN;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  bool ctrl = false;
  bool meta = false;        // Cmd on macOS, the Windows key elsewhere
  bool shift = false;
  bool alt = false;
  bool repeat = false;      // a key event made by the keyboard's auto-repeat
  int finger = 0;           // touch events: finger index
  bool emulated_from_touch = false;  // a mouse event synthesised from a touch

  bool is_mouse() const {
    return type == InputType::MouseButton || type == InputType::MouseMotion ||
           type == InputType::MouseWheel;
  }
  bool is_touch() const {
    return type == InputType::TouchDown || type == InputType::TouchUp ||
           type == InputType::TouchDrag;
  }

  static InputEvent mouse_button(MouseButton b, bool down, Vec2 p) {
    InputEvent e;
    e.type = InputType::MouseButton;
    e.button = b;
    e.pressed = down;
    e.pos = p;
    return e;
  }
  static InputEvent mouse_motion(Vec2 p, Vec2 rel, uint32_t mask = 0) {
    InputEvent e;
    e.type = InputType::MouseMotion;
    e.pos = p;
    e.relative = rel;
    e.button_mask = mask;
    return e;
  }
  static InputEvent mouse_wheel(double steps_y, Vec2 p) {
    InputEvent e;
    e.type = InputType::MouseWheel;
    e.wheel = {0.0, steps_y};
    e.pos = p;
    return e;
  }
  static InputEvent key_event(SDL_Keycode k, SDL_Scancode sc, bool down, bool ctrl = false,
                              bool meta = false, bool repeat = false) {
    InputEvent e;
    e.type = InputType::Key;
    e.key = k;
    e.scancode = sc;
    e.pressed = down;
    e.ctrl = ctrl;
    e.meta = meta;
    e.repeat = repeat;
    return e;
  }
  static InputEvent touch_down(int finger, Vec2 p) {
    InputEvent e;
    e.type = InputType::TouchDown;
    e.finger = finger;
    e.pos = p;
    e.pressed = true;
    return e;
  }
  static InputEvent touch_up(int finger, Vec2 p) {
    InputEvent e;
    e.type = InputType::TouchUp;
    e.finger = finger;
    e.pos = p;
    return e;
  }
  static InputEvent focus_lost() {
    InputEvent e;
    e.type = InputType::FocusLost;
    return e;
  }
  static InputEvent touch_drag(int finger, Vec2 p, Vec2 rel) {
    InputEvent e;
    e.type = InputType::TouchDrag;
    e.finger = finger;
    e.pos = p;
    e.relative = rel;
    return e;
  }
};

}  // namespace ewt
