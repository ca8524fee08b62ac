#pragma once
// A small pixel-art toolkit for the generated stand-in pictures. Everything is
// whole-number arithmetic so a picture comes out the same bytes on every
// machine: shapes are collected into a Mask, then painted flat or with the
// shared light (lit rim to the upper left, dark rim to the lower right), and
// finished with a dark outline around the whole sprite.
#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt::stand_in {

struct Pt {
  int x = 0, y = 0;
};

// Sine and cosine of whole degrees, scaled by 1024.
int isin(int deg);
int icos(int deg);
// A point len pixels from the origin in direction deg: 0 points straight
// down, 90 forward (+x), 180 straight up, 270 backwards.
Pt polar(int len, int deg);
inline Pt add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
// len * num / den rounded half away from zero.
int scaled(int len, int num, int den);

// A set of pixels of a w x h picture.
struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> on;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // box around every pixel ever put

  Mask(int width, int height);
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<size_t>(y) * static_cast<size_t>(w) + x] != 0;
  }
  void put(int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    on[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = 1;
    if (x1 < x0) {
      x0 = x1 = x;
      y0 = y1 = y;
      return;
    }
    x0 = x < x0 ? x : x0;
    x1 = x > x1 ? x : x1;
    y0 = y < y0 ? y : y0;
    y1 = y > y1 ? y : y1;
  }
  void clear(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) on[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = 0;
  }

  // Every pixel with ((x-cx)/rx)^2 + ((y-cy)/ry)^2 <= 1.
  Mask& ellipse(int cx, int cy, int rx, int ry);
  Mask& rect(int x, int y, int rw, int rh);
  // A rectangle whose corners are rounded at radius r.
  Mask& round_rect(int x, int y, int rw, int rh, int r);
  // Every pixel whose squared distance to the segment is at most r2 (a limb,
  // a shaft, a thick line with round ends).
  Mask& capsule(Pt a, Pt b, int r2);
  // Every pixel whose centre lies inside the polygon (even-odd rule).
  Mask& poly(const std::vector<Pt>& pts);
  // Removes the pixels of another mask.
  Mask& cut(const Mask& other);
  // Keeps only the pixels also in another mask.
  Mask& keep(const Mask& other);
};

// Paints the mask in one colour.
void flat(Image& img, const Mask& m, Color c);
// Paints the mask lit from the upper left: pixels whose neighbour `lo_d`
// down-right is outside take the dark shade, pixels whose neighbour `hi_d`
// up-left is outside take the lit shade, the rest the main tone.
void shade(Image& img, const Mask& m, const TeamShades& s, int lo_d = 1, int hi_d = 1);
// Every transparent pixel next to an opaque one (4 neighbours) takes c.
void outline(Image& img, Color c = OUTLINE);
// A soft translucent ground shadow, laid under whatever is there.
void ground_shadow(Image& img, int cx, int cy, int rx, int ry);
// Lays src over dst at (dx, dy), every pixel of src as a k x k block.
void blit_scaled(Image& dst, const Image& src, int dx, int dy, int k);
// a mixed with b by t/256 (0: a, 256: b), alpha included.
Color mix(Color a, Color b, int t);
// Source-over of one colour onto one pixel.
void blend_px(Image& img, int x, int y, Color c);

}  // namespace ewt::stand_in
