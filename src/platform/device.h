#pragma once
// The bits of the machine the interface touches besides drawing and input:
// the pointer's cursor shape and a short vibration on handhelds.
#include <array>

struct SDL_Cursor;

namespace ewt {

enum class CursorShape { Arrow, Crosshair, PointingHand };

class Device {
 public:
  Device() = default;
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Shows one of the system's own cursors. Without a mouse cursor (the
  // headless driver) only the choice is remembered.
  void set_cursor(CursorShape shape);
  CursorShape cursor() const { return shape_; }

  // A short buzz on phones and tablets; desktops have nothing to shake, so
  // this does nothing there.
  void vibrate(int ms);
  bool is_handheld() const { return false; }

 private:
  CursorShape shape_ = CursorShape::Arrow;
  std::array<SDL_Cursor*, 3> cursors_{};
};

}  // namespace ewt
