/*
 * Builds a surface, a renderer on it and a canvas on that, each step only if the one before
 * succeeded, so the last pointer answers for the whole chain. Tests check ok() first, draw through
 * canvas(), read back with pixel() or all() and compare with near_color().
 */
#pragma once
// A headless drawing target for tests: the SDL software renderer on a
// plain surface, with a Canvas over it. No window or video driver needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/canvas.h"

namespace ewt::test {

class DrawTarget {
 public:
  explicit DrawTarget(int w = 320, int h = 240) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_) canvas_ = std::make_unique<Canvas>(renderer_);
  }
  ~DrawTarget() {
    canvas_.reset();  // textures go before their renderer
    // The renderer draws into the surface, so it has to go first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  // A copy would destroy the same renderer and surface a second time.
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  bool ok() const { return canvas_ != nullptr; }
  Canvas& canvas() { return *canvas_; }

  Color pixel(int x, int y) {
    Image one;
    // The fallback for a failed read has alpha 4, so it cannot pass for an opaque colour at a
    // small tolerance.
    if (!canvas_->read_pixels({static_cast<double>(x), static_cast<double>(y), 1, 1}, one)) return {1, 2, 3, 4};
    return one.get(0, 0);
  }
  Image all() {
    Image img;
    Vec2 s = canvas_->size();
    canvas_->read_pixels({0, 0, s.x, s.y}, img);
    return img;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
};

// Channel-wise closeness.
inline ::testing::AssertionResult near_color(Color got, Color want, int tol) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  // The tolerance is inclusive: with tol 2, 126 matches 128 and 125 does not. Alpha counts too.
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                       << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                       << int(want.b) << "," << int(want.a) << ") within " << tol;
}

}  // namespace ewt::test
