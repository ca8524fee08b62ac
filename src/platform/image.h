#pragma once
// An RGBA8 picture in memory: loaded from PNG, drawn in code pixel by pixel,
// cut into frames and uploaded to the renderer by the canvas' texture cache.
// Using it needs no renderer; only the PNG load/save functions call SDL_image.
//
// Every edit changes generation(). Generations come from one process-wide
// counter, so a (content) generation is never handed out twice: two Images
// with the same generation hold the same pixels (a copy keeps the
// generation of its source). Caches key on it to know when to rebuild.
//
// Editing through data() (the writable overload) counts as an edit when it is
// called; if you keep the pointer and write later, call touch() afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"

namespace ewt {

class Image {
 public:
  Image();
  Image(int w, int h, Color fill = {0, 0, 0, 0});  // negative sizes give an empty image

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }

  Color get(int x, int y) const;    // outside -> transparent
  void set(int x, int y, Color c);  // outside -> ignored

  // Rectangles are clipped to the picture; parts outside are ignored.
  void fill_rect(int x, int y, int w, int h, Color c);   // replaces the pixels
  void blend_rect(int x, int y, int w, int h, Color c);  // source-over
  void fill(Color c) { fill_rect(0, 0, w_, h_, c); }
  // Copies the w x h region of src at (sx, sy) to (dx, dy); with blend the
  // source is laid over (source-over), without it replaces. Clipped on both
  // sides; src may be this image.
  void blit(const Image& src, int sx, int sy, int w, int h, int dx, int dy, bool blend);
  // A new w x h picture of the region at (x, y); parts outside are transparent.
  Image cut(int x, int y, int w, int h) const;
  // Scaled to w x h with nearest-pixel or bilinear (smooth) filtering. Smooth
  // filtering weighs colours by alpha, so transparent pixels do not darken edges.
  Image resized(int w, int h, bool smooth) const;

  const uint8_t* data() const { return px_.data(); }  // row-major RGBA, stride 4 * width
  uint8_t* data();
  void touch();  // marks the pixels as changed

  uint64_t generation() const;

  static bool load_png(const std::string& path, Image& out, std::string& reason);
  static bool load_png_memory(const uint8_t* p, size_t n, Image& out, std::string& reason);
  bool save_png(const std::string& path, std::string& reason) const;

  // Same size and same pixels.
  bool same_pixels(const Image& o) const { return w_ == o.w_ && h_ == o.h_ && px_ == o.px_; }

 private:
  static uint64_t next_generation();
  uint8_t* at(int x, int y) { return px_.data() + (static_cast<size_t>(y) * static_cast<size_t>(w_) + x) * 4; }
  const uint8_t* at(int x, int y) const {
    return px_.data() + (static_cast<size_t>(y) * static_cast<size_t>(w_) + x) * 4;
  }

  int w_ = 0;
  int h_ = 0;
  std::vector<uint8_t> px_;
  mutable uint64_t generation_ = 0;
  mutable bool dirty_ = true;  // a new generation is drawn on the next generation() call
};

}  // namespace ewt
