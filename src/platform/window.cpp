/*
 * Makes an SDL renderer that draws either into a desktop window or into a surface in memory, and
 * reports the drawing size and pixel density. The caller picks the video driver first, then
 * initialises SDL, then calls create. A Window owns its SDL objects, so it should be destroyed
 * before SDL is shut down.
 */
#include "platform/window.h"

#include <SDL.h>

#include <cstdlib>

namespace ewt {

namespace {
// A variable set to an empty string counts as unset.
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}
}  // namespace

bool Window::display_available() { return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY"); }

void Window::choose_video_driver(bool headless) {
  // The final 1 overwrites a driver the user has already set; without headless the environment is
  // left alone.
  if (headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string& reason) {
  // Held by unique_ptr from the start, so each early return below also destroys the parts made so
  // far.
  std::unique_ptr<Window> w(new Window());
  w->headless_ = options.headless;
  if (options.headless) {
    w->target_ = SDL_CreateRGBSurfaceWithFormat(0, kHeadlessWidth, kHeadlessHeight, 32,
                                                SDL_PIXELFORMAT_ARGB8888);
    if (!w->target_) {
      reason = std::string("cannot make the offscreen picture: ") + SDL_GetError();
      return nullptr;
    }
    w->renderer_ = SDL_CreateSoftwareRenderer(w->target_);
    if (!w->renderer_) {
      reason = std::string("cannot start the software renderer: ") + SDL_GetError();
      return nullptr;
    }
    // By default SDL draws lines and filled rectangles without blending, which would ignore their
    // alpha.
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    return w;
  }

  // A zero or negative size takes the default: 0 x 900 opens as 1280 x 900.
  int width = options.width > 0 ? options.width : 1280;
  int height = options.height > 0 ? options.height : 720;
  uint32_t flags = SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
  if (!w->window_) {
    reason = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->fullscreen_ = options.fullscreen;
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    reason = std::string("cannot start a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
  return w;
}

Window::~Window() {
  // The renderer goes first because it draws into the surface or window freed after it.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  if (window_) SDL_DestroyWindow(window_);
}

Vec2 Window::size() const {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return {double(w), double(h)};
  if (target_) return {double(target_->w), double(target_->h)};
  return {};
}

Vec2 Window::screen_size() const {
  if (headless_ || !window_) return {double(kHeadlessWidth), double(kHeadlessHeight)};
  int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode mode;
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return size();
  return {double(mode.w), double(mode.h)};
}

double Window::density() const {
  if (headless_ || !window_) return 1.0;
  int display = SDL_GetWindowDisplayIndex(window_);
  float ddpi = 0.0f;
  // The negated comparison refuses a NaN along with zero and negative values.
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0.0f)) return 1.0;
  // A display of 144 dpi gives 1.5.
  return double(ddpi) / 96.0;
}

bool Window::set_fullscreen(bool on) {
  if (!window_) return false;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  // Changed only after SDL has agreed, so a refused switch leaves toggle_fullscreen starting from
  // the old mode.
  fullscreen_ = on;
  return true;
}

void Window::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace ewt
