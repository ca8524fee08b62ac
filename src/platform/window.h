#pragma once
// The picture's target: a resizable desktop window with a renderer (GPU when
// there is one, the software renderer otherwise), or, headless, a fixed
// 1280 x 720 offscreen surface drawn by the software renderer, so drawing and
// screenshots behave the same with or without a display.
//
// Headless is chosen when asked or when there is no display (neither DISPLAY
// nor WAYLAND_DISPLAY is set); SDL then runs its "offscreen" video driver.
#include <memory>
#include <string>

#include "core/geometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace ewt {

struct WindowOptions {
  std::string title = "Ember Wars: Tactics";
  int width = 1280;
  int height = 720;
  bool headless = false;
  bool fullscreen = false;
};

class Window {
 public:
  static constexpr int kHeadlessWidth = 1280;
  static constexpr int kHeadlessHeight = 720;

  // True when the environment names an X11 or Wayland display.
  static bool display_available();
  static bool should_be_headless(bool asked) { return asked || !display_available(); }
  // Call before SDL_Init: selects the offscreen video driver when headless.
  static void choose_video_driver(bool headless);

  // SDL video must be initialised. Returns nullptr with a reason on failure.
  static std::unique_ptr<Window> create(const WindowOptions& options, std::string& reason);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool headless() const { return headless_; }
  SDL_Window* sdl_window() const { return window_; }  // nullptr when headless
  SDL_Renderer* renderer() const { return renderer_; }

  // The drawing area in pixels (follows resizes).
  Vec2 size() const;
  // The whole screen the window is on, in pixels (headless: the target).
  Vec2 screen_size() const;
  // Pixels per interface pixel: 1.0 at 96 dpi (headless: 1.0).
  double density() const;

  bool fullscreen() const { return fullscreen_; }
  // Desktop fullscreen on or off; false when the system refused (or headless).
  bool set_fullscreen(bool on);
  bool toggle_fullscreen() { return set_fullscreen(!fullscreen_); }
  void set_title(const std::string& title);

 private:
  Window() = default;

  bool headless_ = false;
  bool fullscreen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* target_ = nullptr;  // headless drawing target
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace ewt
