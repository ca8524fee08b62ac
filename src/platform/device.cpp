#include "platform/device.h"

#include <SDL.h>

namespace ewt {

namespace {

SDL_SystemCursor system_cursor(CursorShape s) {
  switch (s) {
    case CursorShape::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorShape::PointingHand: return SDL_SYSTEM_CURSOR_HAND;
    case CursorShape::Arrow: break;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

Device::~Device() {
  for (SDL_Cursor* c : cursors_) {
    if (c) SDL_FreeCursor(c);
  }
}

void Device::set_cursor(CursorShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  auto& slot = cursors_[static_cast<size_t>(shape)];
  if (!slot) slot = SDL_CreateSystemCursor(system_cursor(shape));
  if (slot) SDL_SetCursor(slot);
}

void Device::vibrate(int ms) {
  // Desktop builds have no vibration motor; handheld builds would start one
  // for `ms` milliseconds here.
  (void)ms;
}

}  // namespace ewt
