/*
 * Stores RGBA pixels with straight alpha and loads, saves, fills, blends, copies and resamples
 * them. Rows are packed without gaps, four bytes to a pixel, and the drawing methods clip to the
 * bounds before they take a pointer into them. Changes set a dirty flag, which generation() turns
 * into a new number when asked, so a holder of an older number can tell that the pixels changed. A
 * failed load returns false with a reason and leaves the output image as it was.
 */
#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace ewt {

namespace {

// Pictures above this many pixels per side are refused on load: no sheet
// of ours comes near, and it keeps a corrupt header from asking for gigabytes.
constexpr int MAX_SIDE = 16384;
constexpr long long MAX_PIXELS = 1LL << 27;

// Rounded a * b / 255 for bytes.
inline int mul255(int a, int b) {
  // Adding 128 rounds, and the two shifts stand in for a division by 255: 255 * 255 gives t =
  // 65153, then (65153 + 254) >> 8 = 255.
  int t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// Source-over of one RGBA pixel onto another (straight alpha).
inline void over(uint8_t* d, uint8_t sr, uint8_t sg, uint8_t sb, uint8_t sa) {
  // Leaving here on zero alpha also means oa is at least 1 below, so the divisions are defined.
  if (sa == 0) return;
  if (sa == 255 || d[3] == 0) {
    d[0] = sr;
    d[1] = sg;
    d[2] = sb;
    d[3] = sa;
    return;
  }
  int da = d[3];
  int keep = mul255(da, 255 - sa);  // destination's share
  // Each colour is weighted by its share of the resulting alpha. White at alpha 128 over opaque
  // black keeps 127 of the destination, so oa is 255 and each channel becomes (255 * 128 + 127) /
  // 255 = 128.
  int oa = sa + keep;
  d[0] = static_cast<uint8_t>((sr * sa + d[0] * keep + oa / 2) / oa);
  d[1] = static_cast<uint8_t>((sg * sa + d[1] * keep + oa / 2) / oa);
  d[2] = static_cast<uint8_t>((sb * sa + d[2] * keep + oa / 2) / oa);
  d[3] = static_cast<uint8_t>(oa);
}

// Takes over the loaded surface and frees it on each path, so callers must not touch it
// afterwards. A null surface is accepted and reported with SDL_image's own error.
bool from_surface(SDL_Surface* loaded, Image& out, std::string& reason) {
  if (!loaded) {
    reason = IMG_GetError();
    if (reason.empty()) reason = "unreadable picture";
    return false;
  }
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > MAX_SIDE || loaded->h > MAX_SIDE) {
    reason = "picture size out of range";
    SDL_FreeSurface(loaded);
    return false;
  }
  // RGBA32 names the byte order in memory, red first on any machine, which is the order the pixel
  // array uses.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    reason = SDL_GetError();
    return false;
  }
  Image img(rgba->w, rgba->h);
  bool locked = SDL_MUSTLOCK(rgba) ? SDL_LockSurface(rgba) == 0 : true;
  if (!locked) {
    reason = SDL_GetError();
    SDL_FreeSurface(rgba);
    return false;
  }
  uint8_t* dst = img.data();
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  size_t row = static_cast<size_t>(rgba->w) * 4;
  // Copied row by row because a surface's pitch may be wider than its pixels, while the image has
  // no padding.
  for (int y = 0; y < rgba->h; ++y) std::memcpy(dst + row * y, src + static_cast<size_t>(rgba->pitch) * y, row);
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  out = std::move(img);
  out.touch();
  return true;
}

}  // namespace

uint64_t Image::next_generation() {
  // One atomic counter serves all images, so no two calls hand out the same number, and the first
  // is 1.
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

Image::Image() = default;

Image::Image(int w, int h, Color fill) {
  // Sizes beyond what any picture of ours needs give an empty image rather
  // than an allocation that cannot succeed.
  if (w <= 0 || h <= 0 || w > MAX_SIDE * 2 || h > MAX_SIDE * 2) return;
  // The product is taken in 64 bits. 16384 by 8192 is exactly 2^27 pixels and passes; 16384 by
  // 16384 does not and gives an empty image.
  if (static_cast<long long>(w) * h > MAX_PIXELS) return;
  w_ = w;
  h_ = h;
  px_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // resize has already zeroed the bytes, so an all-zero fill needs no loop.
  if (fill.r | fill.g | fill.b | fill.a) {
    for (size_t i = 0; i < px_.size(); i += 4) {
      px_[i] = fill.r;
      px_[i + 1] = fill.g;
      px_[i + 2] = fill.b;
      px_[i + 3] = fill.a;
    }
  }
}

uint8_t* Image::data() {
  // Handing out the writable pointer counts as one change. A caller that keeps it and writes again
  // after generation() was read must call touch().
  dirty_ = true;
  return px_.data();
}

void Image::touch() { dirty_ = true; }

uint64_t Image::generation() const {
  // Many writes between two calls cost a single new number, and without a write the old one is
  // returned.
  if (dirty_) {
    generation_ = next_generation();
    dirty_ = false;
  }
  return generation_;
}

Color Image::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  const uint8_t* p = at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint8_t* p = at(x, y);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
  dirty_ = true;
}

namespace {
// Clips [x, x + w) to [0, limit); false when nothing is left.
bool clip_span(int& x, int& w, int limit) {
  // 64-bit sums keep x + w from overflowing. For x = -5, w = 20 and limit 10 the span becomes x =
  // 0, w = 10; a negative w leaves nothing.
  long long a = std::max<long long>(x, 0);
  long long b = std::min<long long>(static_cast<long long>(x) + w, limit);
  if (a >= b) return false;
  x = static_cast<int>(a);
  w = static_cast<int>(b - a);
  return true;
}
}  // namespace

void Image::fill_rect(int x, int y, int w, int h, Color c) {
  if (!clip_span(x, w, w_) || !clip_span(y, h, h_)) return;
  for (int j = y; j < y + h; ++j) {
    uint8_t* p = at(x, j);
    for (int i = 0; i < w; ++i, p += 4) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  dirty_ = true;
}

void Image::blend_rect(int x, int y, int w, int h, Color c) {
  if (c.a == 0) return;
  if (!clip_span(x, w, w_) || !clip_span(y, h, h_)) return;
  for (int j = y; j < y + h; ++j) {
    uint8_t* p = at(x, j);
    for (int i = 0; i < w; ++i, p += 4) over(p, c.r, c.g, c.b, c.a);
  }
  dirty_ = true;
}

void Image::blit(const Image& src, int sx, int sy, int w, int h, int dx, int dy, bool blend) {
  // Within one image the source and target may overlap, and rows would be read after they were
  // overwritten, so the block is copied out first.
  if (&src == this) {
    Image copy = src.cut(sx, sy, w, h);
    blit(copy, 0, 0, copy.width(), copy.height(), dx, dy, blend);
    return;
  }
  if (w <= 0 || h <= 0) return;
  // Clip against the source, moving the destination along, then against the destination.
  int x0 = std::max({0, -sx, -dx});
  int y0 = std::max({0, -sy, -dy});
  // The bounds are offsets inside the requested block. With w = 10, sx = 0, dx = -3, a source 8
  // wide and a wide enough target, x runs from 3 to 7 and lands on target columns 0 to 4.
  long long x1 = std::min<long long>({w, static_cast<long long>(src.w_) - sx, static_cast<long long>(w_) - dx});
  long long y1 = std::min<long long>({h, static_cast<long long>(src.h_) - sy, static_cast<long long>(h_) - dy});
  if (x0 >= x1 || y0 >= y1) return;
  for (long long j = y0; j < y1; ++j) {
    const uint8_t* s = src.at(sx + x0, static_cast<int>(sy + j));
    uint8_t* d = at(dx + x0, static_cast<int>(dy + j));
    if (!blend) {
      std::memcpy(d, s, static_cast<size_t>(x1 - x0) * 4);
      continue;
    }
    for (long long i = x0; i < x1; ++i, s += 4, d += 4) over(d, s[0], s[1], s[2], s[3]);
  }
  dirty_ = true;
}

Image Image::cut(int x, int y, int w, int h) const {
  Image out(w, h);
  // The result keeps the requested size: whatever lies outside the source stays transparent, since
  // blit only copies the overlap.
  if (out.empty()) return out;
  out.blit(*this, x, y, w, h, 0, 0, false);
  return out;
}

Image Image::resized(int w, int h, bool smooth) const {
  Image out(w, h);
  if (out.empty() || empty()) return out;
  double fx = static_cast<double>(w_) / w;
  double fy = static_cast<double>(h_) / h;
  if (!smooth) {
    for (int y = 0; y < h; ++y) {
      // Samples at pixel centres: shrinking 4 rows to 2 picks rows 1 and 3. The min keeps the last
      // one inside the source.
      int sy = std::min(h_ - 1, static_cast<int>((y + 0.5) * fy));
      for (int x = 0; x < w; ++x) {
        int sx = std::min(w_ - 1, static_cast<int>((x + 0.5) * fx));
        std::memcpy(out.at(x, y), at(sx, sy), 4);
      }
    }
    out.touch();
    return out;
  }
  // Bilinear on premultiplied colour. When shrinking by more than two the
  // footprint of one output pixel covers several source pixels, so average
  // a box of bilinear samples to avoid shimmering.
  int taps_x = std::max(1, static_cast<int>(std::ceil(fx / 2.0)));
  // Shrinking up to twofold takes one sample per axis; fivefold takes ceil(2.5) = 3.
  int taps_y = std::max(1, static_cast<int>(std::ceil(fy / 2.0)));
  // Adds one source pixel, repeating the border beyond the edges. Colour is weighted by alpha, so
  // transparent pixels do not tint their neighbours.
  auto texel = [&](int x, int y, double* acc, double wt) {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    const uint8_t* p = at(x, y);
    double a = p[3] * wt;
    acc[0] += p[0] * a;
    acc[1] += p[1] * a;
    acc[2] += p[2] * a;
    acc[3] += a;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (int ty = 0; ty < taps_y; ++ty) {
        // The final -0.5 turns an edge-based position into one counted from pixel centres, so at
        // equal size row 0 maps to exactly 0 and is copied unblended.
        double sy = (y + (ty + 0.5) / taps_y) * fy - 0.5;
        for (int tx = 0; tx < taps_x; ++tx) {
          double sx = (x + (tx + 0.5) / taps_x) * fx - 0.5;
          // floor and not a plain cast: when enlarging twofold the first sample is at -0.25, which
          // must fall between pixels -1 and 0.
          int ix = static_cast<int>(std::floor(sx));
          int iy = static_cast<int>(std::floor(sy));
          double ax = sx - ix;
          double ay = sy - iy;
          texel(ix, iy, acc, (1 - ax) * (1 - ay));
          texel(ix + 1, iy, acc, ax * (1 - ay));
          texel(ix, iy + 1, acc, (1 - ax) * ay);
          texel(ix + 1, iy + 1, acc, ax * ay);
        }
      }
      double n = static_cast<double>(taps_x) * taps_y;
      uint8_t* d = out.at(x, y);
      double alpha = acc[3] / n;
      // Dividing by the summed alpha undoes the weighting. Where it is zero there is no colour to
      // recover, and the pixel stays zero.
      if (acc[3] > 0) {
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(std::clamp(acc[k] / acc[3] + 0.5, 0.0, 255.0));
      }
      d[3] = static_cast<uint8_t>(std::clamp(alpha + 0.5, 0.0, 255.0));
    }
  }
  out.touch();
  return out;
}

bool Image::load_png(const std::string& path, Image& out, std::string& reason) {
  // Clears an older message so that a failure below does not report it.
  SDL_ClearError();
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    reason = std::string("cannot load ") + path + ": " + IMG_GetError();
    return false;
  }
  return from_surface(s, out, reason);
}

bool Image::load_png_memory(const uint8_t* p, size_t n, Image& out, std::string& reason) {
  // SDL takes the length as an int, so a larger size is refused before the cast could cut it.
  if (!p || n == 0 || n > static_cast<size_t>(INT32_MAX)) {
    reason = "no picture data";
    return false;
  }
  SDL_ClearError();
  SDL_RWops* rw = SDL_RWFromConstMem(p, static_cast<int>(n));
  if (!rw) {
    reason = SDL_GetError();
    return false;
  }
  // The 1 hands the stream to SDL_image, which closes it on success and failure alike.
  return from_surface(IMG_Load_RW(rw, 1), out, reason);
}

bool Image::save_png(const std::string& path, std::string& reason) const {
  if (empty()) {
    reason = "nothing to save: the picture is empty";
    return false;
  }
  // The surface borrows the image's pixels without copying, so freeing it leaves them in place;
  // the cast is there only because SDL asks for a non-const pointer.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px_.data()), w_, h_, 32, w_ * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    reason = SDL_GetError();
    return false;
  }
  SDL_ClearError();
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    reason = std::string("cannot save ") + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace ewt
