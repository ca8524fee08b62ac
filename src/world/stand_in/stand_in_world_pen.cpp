/*
 * Paints basic shapes and ready-made building parts into an Image the caller owns, using integer
 * arithmetic and a position hash so that equal input gives equal pixels. The shapes at the top are
 * the base for the walls, roofs, doors and flags below. Parts are layered: later fills cover
 * earlier ones, so the order of calls inside a function decides which shade survives. Some steps
 * read the image back: the roof shading looks for its own base colour, and the outline looks at
 * alpha, so it belongs after the figure is complete.
 */
#include "world/stand_in/stand_in_world_pen.h"

#include <algorithm>
#include <vector>

namespace ewt::stand_in_world {

using namespace ewt::stand_in;

// Depends on its arguments alone, with no running state, so pixels can be visited in any order.
// The casts through uint32_t keep negative coordinates well defined, and x is scrambled before y
// enters, so (x, y) and (y, x) are not treated alike.
uint32_t hash_noise(uint64_t seed, int x, int y) {
  uint64_t h = seed ^ 0x9e3779b97f4a7c15ull;
  h ^= static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0xbf58476d1ce4e5b9ull;
  h = (h ^ (h >> 31)) * 0x94d049bb133111ebull;
  h ^= static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xd6e8feb86659fd93ull;
  h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

// t is a weight in 256ths: 0 gives a, 256 gives exactly b, and values outside are clamped. Mixing
// 100 and 200 at t = 128 gives (12800 + 25600) / 256 = 150. Alpha is mixed too.
Color mix(Color a, Color b, int t) {
  t = std::clamp(t, 0, 256);
  auto m = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p * (256 - t) + q * t) / 256); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Any name not listed, "blue" included, gets the blue shades.
const TeamShades& team_of(std::string_view folder) {
  if (folder == "red") return TEAM_RED;
  if (folder == "yellow") return TEAM_YELLOW;
  if (folder == "purple") return TEAM_PURPLE;
  if (folder == "black") return TEAM_BLACK;
  return TEAM_BLUE;
}

void rect(Image& img, int x, int y, int w, int h, Color c) { img.fill_rect(x, y, w, h, c); }

// The ellipse equation multiplied out to avoid division, in 64 bits so the products fit. The rim
// counts as inside: with rx = 4 and ry = 2, the offset (4, 0) gives 64 <= 64. A radius of zero or
// less contains nothing.
bool in_ellipse(int x, int y, int cx, int cy, int rx, int ry) {
  if (rx <= 0 || ry <= 0) return false;
  const int64_t dx = x - cx, dy = y - cy;
  const int64_t a = static_cast<int64_t>(rx) * rx, b = static_cast<int64_t>(ry) * ry;
  return dx * dx * b + dy * dy * a <= a * b;
}

namespace {
// Visits each covered pixel exactly once, which the blending caller needs: a second visit would
// apply a translucent colour twice.
template <class Fn>
void each_in_ellipse(int cx, int cy, int rx, int ry, Fn fn) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x)
      if (in_ellipse(x, y, cx, cy, rx, ry)) fn(x, y);
}
}  // namespace

void ellipse(Image& img, int cx, int cy, int rx, int ry, Color c) {
  each_in_ellipse(cx, cy, rx, ry, [&](int x, int y) { img.set(x, y, c); });
}

void ellipse_blend(Image& img, int cx, int cy, int rx, int ry, Color c) {
  each_in_ellipse(cx, cy, rx, ry, [&](int x, int y) { img.blend_rect(x, y, 1, 1, c); });
}

// The dark crescent at the lower right is what a copy of the ellipse, shifted up and left, fails
// to cover. The shift is at least 1, so small shapes get it too, while a radius of 1 halves to 0
// and leaves no highlight.
void shaded_ellipse(Image& img, int cx, int cy, int rx, int ry, Color main, Color hi, Color lo) {
  const int sx = std::max(1, rx / 5), sy = std::max(1, ry / 5);
  each_in_ellipse(cx, cy, rx, ry, [&](int x, int y) {
    Color c = main;
    if (!in_ellipse(x, y, cx - sx, cy - sy, rx, ry)) c = lo;
    else if (in_ellipse(x, y, cx - rx / 3, cy - ry / 3, rx / 2, ry / 2)) c = hi;
    img.set(x, y, c);
  });
}

// Even-odd fill, tested at pixel centres: each edge crossing to the right of the centre flips
// inside. Coordinates are doubled so centres are odd and corners even; a scan line therefore never
// passes through a corner. The square (0,0) to (4,4) fills columns and rows 0 to 3.
void polygon(Image& img, const Pt* pts, int n, Color c) {
  if (n < 3) return;
  int x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, pts[i].x);
    x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y);
    y1 = std::max(y1, pts[i].y);
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, img.width());
  y1 = std::min(y1, img.height());
  for (int y = y0; y < y1; ++y) {
    const int64_t py = 2 * y + 1;
    for (int x = x0; x < x1; ++x) {
      const int64_t px = 2 * x + 1;
      bool inside = false;
      for (int i = 0, j = n - 1; i < n; j = i++) {
        const int64_t ax = 2 * pts[j].x, ay = 2 * pts[j].y, bx = 2 * pts[i].x, by = 2 * pts[i].y;
        if ((ay > py) == (by > py)) continue;
        const int64_t dy = by - ay;
        const int64_t lhs = (px - ax) * dy, rhs = (py - ay) * (bx - ax);
        // Both sides were multiplied by dy instead of divided, so a negative dy reverses the
        // comparison.
        if (dy > 0 ? lhs < rhs : lhs > rhs) inside = !inside;
      }
      if (inside) img.set(x, y, c);
    }
  }
}

void polygon(Image& img, std::initializer_list<Pt> pts, Color c) {
  polygon(img, pts.begin(), static_cast<int>(pts.size()), c);
}

// Bresenham stepping that stamps a thick x thick square at each point, both ends included. Odd
// sizes are centred; even ones reach one pixel further right and down, so 4 covers offsets -1 to
// 2.
void line(Image& img, int x0, int y0, int x1, int y1, Color c, int thick) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  const int t0 = -(thick - 1) / 2;
  while (true) {
    img.fill_rect(x0 + t0, y0 + t0, thick, thick, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests must use this one value, taken before err changes; when both pass, the step is
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// The fills overlap on purpose: lo survives only at the right and bottom, hi at the top and left.
void bevel_box(Image& img, int x, int y, int w, int h, Color main, Color hi, Color lo, int edge) {
  img.fill_rect(x, y, w, h, lo);
  img.fill_rect(x, y, w - edge, h - edge, hi);
  img.fill_rect(x + edge, y + edge, w - 2 * edge, h - 2 * edge, main);
}

void outline(Image& img, Color c) {
  const int w = img.width(), h = img.height();
  // Opacity is recorded before anything is drawn; otherwise fresh outline pixels would count as
  // solid and the outline would keep spreading. Diagonal neighbours are not checked, and nothing
  // is drawn beyond the image border.
  std::vector<uint8_t> solid(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) solid[static_cast<size_t>(y) * w + x] = img.get(x, y).a > 128 ? 1 : 0;
  auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && solid[static_cast<size_t>(y) * w + x] != 0;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1))) img.set(x, y, c);
}

void ground_shadow(Image& img, int cx, int cy, int rx, int ry) {
  // Two nested ellipses give a soft edge; the shadow leans to the lower right.
  ellipse_blend(img, cx + rx / 10, cy + 2, rx, ry, SHADOW.with_alpha(0x30));
  ellipse_blend(img, cx + rx / 10, cy + 2, rx * 4 / 5, ry * 3 / 4, SHADOW.with_alpha(0x30));
}

// Uses the same alpha limit as outline, so both agree on which pixels belong to the figure.
void set_if_opaque(Image& img, int x, int y, Color c) {
  if (img.get(x, y).a > 128) img.set(x, y, c);
}

void brick_wall(Image& img, int x, int y, int w, int h, uint64_t seed) {
  rect(img, x, y, w, h, STONE);
  const int bh = 8;
  for (int row = 0; row * bh < h; ++row) {
    const int by = y + row * bh;
    const int shift = (row % 2) * 8;
    rect(img, x, by + bh - 1, w, 1, STONE_LO);  // mortar under the row
    // Odd rows start 8 pixels left of the wall and are clipped, so they open with a half brick.
    for (int bx = x - shift; bx < x + w; bx += 16) {
      const int l = std::max(bx, x), r = std::min(bx + 16, x + w);
      if (r <= l) continue;
      rect(img, r - 1, by, 1, bh - 1, STONE_LO);
      rect(img, l, by, r - l - 1, 1, STONE_HI);  // lit top of each brick
      // Three zero bits of the hash pick about one brick in eight for a darker face.
      if ((hash_noise(seed, bx, by) & 7) == 0) rect(img, l + 1, by + 1, std::max(0, r - l - 2), bh - 3, mix(STONE, STONE_LO, 70));
    }
  }
  // The face away from the light.
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x + w - 4; xx < x + w; ++xx) img.set(xx, yy, mix(img.get(xx, yy), STONE_LO, 150));
}

void plank_wall(Image& img, int x, int y, int w, int h, bool vertical) {
  rect(img, x, y, w, h, WOOD);
  if (vertical) {
    for (int xx = x; xx < x + w; xx += 8) {
      rect(img, xx, y, 1, h, WOOD_HI);
      rect(img, xx + 7, y, 1, h, WOOD_LO);
    }
  } else {
    for (int yy = y; yy < y + h; yy += 7) {
      rect(img, x, yy, w, 1, WOOD_HI);
      rect(img, x, yy + 6, w, 1, WOOD_LO);
    }
  }
  rect(img, x + w - 3, y, 3, h, WOOD_LO);
}

void plaster_wall(Image& img, int x, int y, int w, int h) {
  const Color plaster = PARCHMENT, plaster_lo = mix(PARCHMENT, STONE_LO, 90);
  rect(img, x, y, w, h, plaster);
  rect(img, x + w - 4, y, 4, h, plaster_lo);
  rect(img, x, y, w, 3, plaster_lo);  // under the eave
  // Timber frame: posts at the ends and a beam across the middle.
  rect(img, x, y, 4, h, WOOD_LO);
  rect(img, x + w - 4, y, 4, h, WOOD_LO);
  rect(img, x, y + h / 2 - 2, w, 4, WOOD);
  rect(img, x, y + h / 2 - 2, w, 1, WOOD_HI);
  rect(img, x, y + h - 3, w, 3, WOOD_LO);
}

void door(Image& img, int x, int y, int w, int h) {
  // An arched plank door in a dark frame.
  const int r = w / 2;
  // Above y + r the door is bounded by the arch, below it by straight sides. Probing two pixels
  // left, right and up makes the frame two pixels thick and leaves the threshold open.
  auto inside = [&](int xx, int yy) {
    if (xx < x || xx >= x + w || yy < y || yy >= y + h) return false;
    return yy >= y + r || in_ellipse(xx, yy, x + r, y + r, r, r);
  };
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      if (!inside(xx, yy)) continue;
      Color c = WOOD;
      if ((xx - x) % 6 == 5) c = WOOD_LO;
      if ((xx - x) % 6 == 1) c = WOOD_HI;
      if (!inside(xx - 2, yy) || !inside(xx + 2, yy) || !inside(xx, yy - 2)) c = OUTLINE;
      img.set(xx, yy, c);
    }
  rect(img, x + w - 7, y + h / 2 + 2, 2, 3, GOLD);  // handle
}

// Frame and sill lie outside the given box: an 8 x 10 window covers 10 x 14 pixels.
void window(Image& img, int x, int y, int w, int h) {
  rect(img, x - 1, y - 1, w + 2, h + 2, OUTLINE);
  rect(img, x, y, w, h, Color::hex("2b3448"));
  rect(img, x, y, w, h / 2, Color::hex("3d4a66"));
  rect(img, x + w / 2, y, 1, h, WOOD_LO);
  rect(img, x - 1, y + h + 1, w + 2, 2, STONE_HI);  // sill
}

void roof(Image& img, int x, int y, int w, int h, int inset, Color main, Color hi, Color lo) {
  polygon(img, {{x, y + h}, {x + inset, y}, {x + w - inset, y}, {x + w, y + h}}, main);
  // Shingle rows; each row a little darker towards the eave, lit at the left.
  for (int yy = y; yy < y + h; ++yy) {
    const int row = (yy - y) / 6;
    for (int xx = x; xx < x + w; ++xx) {
      // The base colour serves as the mask that keeps shading off the background beside the
      // slopes, so the polygon must be filled first.
      if (img.get(xx, yy) != main) continue;
      Color c = main;
      if ((yy - y) % 6 == 5) c = lo;
      else if ((xx + row * 5) % 10 == 0) c = lo;
      else if (xx < x + w / 3 && (yy - y) % 6 < 2) c = hi;
      img.set(xx, yy, c);
    }
  }
  rect(img, x + inset, y, w - 2 * inset, 2, hi);  // ridge catches the light
  rect(img, x, y + h - 2, w, 2, lo);             // eave shadow
}

void cone_roof(Image& img, int cx, int top, int w, int h, Color main, Color hi, Color lo) {
  const int half = w / 2;
  for (int yy = top; yy < top + h; ++yy) {
    // Widens linearly to half at the last row; with w = 40 and h = 20 it runs from 1 to 20.
    const int span = half * (yy - top + 1) / h;
    for (int xx = cx - span; xx <= cx + span; ++xx) {
      Color c = main;
      if (xx < cx - span / 3) c = hi;
      if (xx > cx + span / 3) c = lo;
      if ((yy - top) % 8 == 7 && xx > cx - span + 1) c = lo;
      img.set(xx, yy, c);
    }
  }
  // A small eave lip.
  rect(img, cx - half - 2, top + h, w + 5, 3, lo);
}

// (x, y) is the foot of the pole. Raising wave by one moves the 4-pixel ripple bands one column
// towards the pole, and the pattern repeats after 8 steps.
void banner(Image& img, int x, int y, int pole_h, const TeamShades& t, int wave) {
  rect(img, x, y - pole_h, 2, pole_h, WOOD_LO);
  rect(img, x - 1, y - pole_h - 3, 4, 3, GOLD);
  const int top = y - pole_h + 1;
  const int fw = 14, fh = 10;
  for (int yy = 0; yy < fh; ++yy)
    for (int xx = 0; xx < fw; ++xx) {
      // Swallow tail at the free end, a ripple moving along the cloth.
      if (xx > fw - 4 && yy > fh / 2 - 2 && yy < fh / 2 + 2) continue;
      const int ripple = ((xx + wave) / 4) % 2;
      Color c = yy < 3 ? t.hi : t.main;
      if (yy >= fh - 2 || (ripple == 1 && yy >= 3)) c = t.lo;
      img.set(x + 2 + xx, top + yy + ripple, c);
    }
}

// y is the top of the wall, and the teeth stand above it. Only whole teeth are drawn: w = 40 with
// tooth = 8 puts them at 0, 16 and 32. tooth must be positive, or the loop would not advance.
void battlements(Image& img, int x, int y, int w, int tooth) {
  for (int xx = x; xx + tooth <= x + w; xx += tooth * 2) {
    rect(img, xx, y - tooth, tooth, tooth, STONE);
    rect(img, xx, y - tooth, tooth, 2, STONE_HI);
    rect(img, xx + tooth - 2, y - tooth, 2, tooth, STONE_LO);
  }
}

}  // namespace ewt::stand_in_world
