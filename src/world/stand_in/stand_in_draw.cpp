/*
 * Draws in two steps: the Mask methods mark pixels, then flat or shade writes colours into an
 * Image wherever the mask is set. Shape methods add to what is already marked and return the mask,
 * so calls chain, while cut and keep only take pixels away. Mask::put clips to the picture and
 * widens the box that the painters walk instead of the whole picture. flat, shade and outline
 * overwrite pixels, whereas blend_px weighs paint by alpha, so the order of painting decides what
 * stays visible.
 */
#include "world/stand_in/stand_in_draw.h"

#include <algorithm>
#include <cstdlib>

namespace ewt::stand_in {

namespace {

// sin(d) * 1024 for d = 0..90, rounded.
constexpr int SIN_TABLE[91] = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,  178,  195,  213,  230,  248,  265,
    282,  299,  316,  333,  350,  367,  384,  400,  416,  433,  449,  465,  481,  496,  512,  527,
    543,  558,  573,  587,  602,  616,  630,  644,  658,  672,  685,  698,  711,  724,  737,  749,
    761,  773,  784,  796,  807,  818,  828,  839,  849,  859,  868,  878,  887,  896,  904,  912,
    920,  928,  935,  943,  949,  956,  962,  968,  974,  979,  984,  989,  994,  998,  1002, 1005,
    1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024};

}  // namespace

// Folds any angle, negative ones included, onto the quarter wave in the table: -30 becomes 330 and
// gives -SIN_TABLE[30] = -512.
int isin(int deg) {
  int d = deg % 360;
  if (d < 0) d += 360;
  if (d <= 90) return SIN_TABLE[d];
  if (d <= 180) return SIN_TABLE[180 - d];
  if (d <= 270) return -SIN_TABLE[d - 180];
  return -SIN_TABLE[360 - d];
}

int icos(int deg) { return isin(deg + 90); }

// Adds half of den to the magnitude before dividing and restores the sign afterwards, so both
// signs round alike: scaled(5, 1, 2) is 3 and scaled(-5, 1, 2) is -3. The product is 64-bit; den
// is expected to be positive, and 0 yields 0.
int scaled(int len, int num, int den) {
  if (den == 0) return 0;
  const int64_t p = static_cast<int64_t>(len) * num;
  const int64_t half = den / 2;
  const int64_t q = p >= 0 ? (p + half) / den : -((-p + half) / den);
  return static_cast<int>(q);
}

// Sine feeds x and cosine feeds y because y grows downwards. A negative len gives the exact
// opposite point, which callers use for the far end of a bar.
Pt polar(int len, int deg) { return {scaled(len, isin(deg), 1024), scaled(len, icos(deg), 1024)}; }

Mask::Mask(int width, int height)
    : w(std::max(0, width)), h(std::max(0, height)), on(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

Mask& Mask::ellipse(int cx, int cy, int rx, int ry) {
  // A negative radius marks nothing, but a radius of 0 is valid and leaves a line one pixel wide.
  if (rx < 0 || ry < 0) return *this;
  const int64_t rx2 = static_cast<int64_t>(rx) * rx, ry2 = static_cast<int64_t>(ry) * ry;
  const int64_t lim = rx2 * ry2 + (rx2 + ry2) / 4;  // a touch of slack keeps small discs round
  for (int y = std::max(0, cy - ry); y <= std::min(h - 1, cy + ry); ++y) {
    for (int x = std::max(0, cx - rx); x <= std::min(w - 1, cx + rx); ++x) {
      const int64_t dx = x - cx, dy = y - cy;
      if (dx * dx * ry2 + dy * dy * rx2 <= lim) put(x, y);
    }
  }
  return *this;
}

Mask& Mask::rect(int x, int y, int rw, int rh) {
  for (int yy = std::max(0, y); yy < std::min(h, y + rh); ++yy)
    for (int xx = std::max(0, x); xx < std::min(w, x + rw); ++xx) put(xx, yy);
  return *this;
}

Mask& Mask::round_rect(int x, int y, int rw, int rh, int r) {
  r = std::max(0, std::min(r, std::min(rw, rh) / 2));
  for (int yy = std::max(0, y); yy < std::min(h, y + rh); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(w, x + rw); ++xx) {
      // The nearest point of the rectangle shrunk by r on each side. Along straight edges only one
      // of dx and dy can be non-zero, so only corner pixels can fail the distance test.
      const int nx = std::clamp(xx, x + r, x + rw - 1 - r), ny = std::clamp(yy, y + r, y + rh - 1 - r);
      const int dx = xx - nx, dy = yy - ny;
      // With r = 1 the limit is 1, and a corner pixel at distance 1 + 1 = 2 is dropped, so just
      // the four corners go.
      if (dx * dx + dy * dy <= r * r + r / 2) put(xx, yy);
    }
  }
  return *this;
}

Mask& Mask::capsule(Pt a, Pt b, int r2) {
  const int64_t vx = b.x - a.x, vy = b.y - a.y;
  const int64_t len2 = vx * vx + vy * vy;
  // The smallest whole radius whose square reaches r2, used only to pad the search box: r2 = 2
  // gives 2.
  int rr = 0;
  while (rr * rr < r2) ++rr;
  const int x0 = std::max(0, std::min(a.x, b.x) - rr), x1 = std::min(w - 1, std::max(a.x, b.x) + rr);
  const int y0 = std::max(0, std::min(a.y, b.y) - rr), y1 = std::min(h - 1, std::max(a.y, b.y) + rr);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const int64_t px = x - a.x, py = y - a.y;
      if (len2 == 0) {
        if (px * px + py * py <= r2) put(x, y);
        continue;
      }
      // Clamping t to the segment is what rounds the ends. From (0,0) to (4,0) with r2 = 2, pixel
      // (2,1) has t = 8 and d2 = 256 against a limit of 512, so it is in; (2,2) gives 1024 and is
      // out.
      const int64_t t = std::clamp<int64_t>(px * vx + py * vy, 0, len2);
      // distance^2 * len2^2 compared without division
      const int64_t dx = px * len2 - vx * t, dy = py * len2 - vy * t;
      const int64_t d2 = dx * dx + dy * dy;
      const int64_t lim = static_cast<int64_t>(r2) * len2 * len2;
      if (d2 <= lim) put(x, y);
    }
  }
  return *this;
}

Mask& Mask::poly(const std::vector<Pt>& pts) {
  if (pts.size() < 3) return *this;
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (const Pt& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(w - 1, x1);
  y1 = std::min(h - 1, y1);
  const size_t n = pts.size();
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // pixel centre in doubled coordinates
      const int64_t px = 2 * x + 1, py = 2 * y + 1;
      bool in = false;
      // Doubling makes corners even and centres odd, so a centre never lies level with a corner
      // and horizontal edges never count. Corners sit on pixel edges: a square from 0 to 4 fills
      // pixels 0 to 3.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const int64_t xi = 2 * pts[i].x, yi = 2 * pts[i].y, xj = 2 * pts[j].x, yj = 2 * pts[j].y;
        if ((yi > py) != (yj > py)) {
          // px < xi + (py - yi) * (xj - xi) / (yj - yi), sign-safe
          const int64_t lhs = (px - xi) * (yj - yi), rhs = (py - yi) * (xj - xi);
          if (yj - yi > 0 ? lhs < rhs : lhs > rhs) in = !in;
        }
      }
      if (in) put(x, y);
    }
  }
  return *this;
}

// clear leaves the box as it was, so after a cut the box may be larger than what remains; readers
// must still ask at().
Mask& Mask::cut(const Mask& other) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (other.at(x, y)) clear(x, y);
  return *this;
}

Mask& Mask::keep(const Mask& other) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!other.at(x, y)) clear(x, y);
  return *this;
}

void flat(Image& img, const Mask& m, Color c) {
  for (int y = m.y0; y <= m.y1; ++y)
    for (int x = m.x0; x <= m.x1; ++x)
      if (m.at(x, y)) img.set(x, y, c);
}

void shade(Image& img, const Mask& m, const TeamShades& s, int lo_d, int hi_d) {
  for (int y = m.y0; y <= m.y1; ++y) {
    for (int x = m.x0; x <= m.x1; ++x) {
      if (!m.at(x, y)) continue;
      Color c = s.main;
      if (hi_d > 0 && !m.at(x - hi_d, y - hi_d)) c = s.hi;
      // Tested last, so the dark shade wins where both neighbours are outside, as on a strip one
      // pixel thick.
      if (lo_d > 0 && !m.at(x + lo_d, y + lo_d)) c = s.lo;
      img.set(x, y, c);
    }
  }
}

void outline(Image& img, Color c) {
  // Neighbours are read from a copy; otherwise fresh outline pixels would count as opaque and the
  // line would spread.
  const Image src = img;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (src.get(x, y).a > 127) continue;
      if (src.get(x - 1, y).a > 127 || src.get(x + 1, y).a > 127 || src.get(x, y - 1).a > 127 ||
          src.get(x, y + 1).a > 127)
        img.set(x, y, c);
    }
  }
}

Color mix(Color a, Color b, int t) {
  t = std::clamp(t, 0, 256);
  // Adding 128 rounds to nearest: 0 and 255 at t = 128 give 128.
  auto m = [t](int x, int y) { return static_cast<uint8_t>((x * (256 - t) + y * t + 128) / 256); };
  return Color::rgba(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

void blend_px(Image& img, int x, int y, Color c) {
  if (c.a == 0) return;
  const Color d = img.get(x, y);
  if (c.a == 255 || d.a == 0) {
    img.set(x, y, c);
    return;
  }
  // What the new paint lets through of the old alpha: 128 over 255 leaves 127, for a total of 255.
  // Colours are then averaged by these two weights.
  const int sa = c.a, da = d.a * (255 - sa) / 255;
  const int oa = sa + da;
  if (oa == 0) return;
  auto mix = [&](int s, int dd) { return static_cast<uint8_t>((s * sa + dd * da + oa / 2) / oa); };
  img.set(x, y, Color::rgba(mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(oa)));
}

// Fills only pixels with alpha 0, so it can run after the figure is drawn.
void ground_shadow(Image& img, int cx, int cy, int rx, int ry) {
  Mask m(img.width(), img.height());
  m.ellipse(cx, cy, rx, ry);
  for (int y = m.y0; y <= m.y1; ++y)
    for (int x = m.x0; x <= m.x1; ++x)
      if (m.at(x, y) && img.get(x, y).a == 0) img.set(x, y, SHADOW);
}

void blit_scaled(Image& dst, const Image& src, int dx, int dy, int k) {
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      const Color c = src.get(x, y);
      if (c.a == 0) continue;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) blend_px(dst, dx + x * k + i, dy + y * k + j, c);
    }
  }
}

}  // namespace ewt::stand_in
