// Terrain tile sheets: the ground and highland edge sets with cliff faces
// (tilemap_color1), the stairs (elevation_old), the animated coast foam and
// the shadow at the foot of a cliff.
//
// Tiles are 64 px. A tile's neighbours decide which edges are open: in the
// 4 x 4 edge sets column 0 is open on the left, 2 on the right, 3 on both,
// 1 on neither; rows the same for top and bottom. Textures repeat every 63
// pixels, so the last column (and row) of a tile equals its first: any two
// tiles that join on a closed edge meet with the same pixels on both sides.
// Every wavy edge is a function of the position along that edge with the same
// property, so sand bands and rims line up between neighbours too.
#include <algorithm>
#include <cstdint>

#include "world/stand_in/stand_in_world_parts.h"
#include "world/stand_in/stand_in_world_pen.h"

namespace ewt::stand_in_world {

using namespace ewt::stand_in;

namespace {

constexpr int T = 64;       // tile size
constexpr int P = T - 1;    // texture period: column 63 repeats column 0
constexpr int CLIFF_H = 44; // height of a cliff face or a flight of stairs
constexpr int CORNER = 12;  // radius of the rounded outer corners

const Color WET_SAND = Color::hex("c8ac70");
const Color HIGH = Color::hex("8cc85a"), HIGH_HI = Color::hex("aadc7a"), HIGH_LO = Color::hex("70ac48");
const Color RIM = Color::hex("2e5a2a");
const Color CLIFF_HI = Color::hex("a89070");

int isqrt(int64_t q) {
  if (q <= 0) return 0;
  int64_t r = 0;
  while ((r + 1) * (r + 1) <= q) ++r;
  return static_cast<int>(r);
}

// Width wobble along an edge, 0..3, with wobble(0) == wobble(63).
int wobble(int s) {
  static constexpr int kKnots[5] = {1, 3, 0, 2, 1};
  s = std::clamp(s, 0, P);
  const int seg = std::min(3, s * 4 / P), s0 = seg * P / 4, s1 = (seg + 1) * P / 4;
  return kKnots[seg] + (kKnots[seg + 1] - kKnots[seg]) * (s - s0) / std::max(1, s1 - s0);
}

struct Open {
  bool l = false, r = false, t = false, b = false;
};

Open open_of(int col, int row) {
  return {col == 0 || col == 3, col == 2 || col == 3, row == 0 || row == 3, row == 2 || row == 3};
}

// How far (x, y) lies inside the tile from its nearest open edge, with
// rounded corners where two open edges meet; -1 outside the shape; a large
// number when no edge is open. `along` is the position along that edge.
int depth(Open o, int x, int y, int& along) {
  auto corner = [&](bool a, bool b, int cx, int cy, int& out) {
    if (!a || !b) return false;
    if ((cx < T / 2 ? x >= cx : x <= cx) || (cy < T / 2 ? y >= cy : y <= cy)) return false;
    const int64_t dx = x - cx, dy = y - cy;
    out = CORNER - isqrt(dx * dx + dy * dy);
    return true;
  };
  int d = 1000;
  along = 0;
  if (o.l && x < d) d = x, along = y;
  if (o.r && P - x < d) d = P - x, along = y;
  if (o.t && y < d) d = y, along = x;
  if (o.b && P - y < d) d = P - y, along = x;
  int c = 0;
  if (corner(o.l, o.t, CORNER, CORNER, c) || corner(o.r, o.t, P - CORNER, CORNER, c) ||
      corner(o.l, o.b, CORNER, P - CORNER, c) || corner(o.r, o.b, P - CORNER, P - CORNER, c)) {
    d = c;
    along = 0;
  }
  return d;
}

Color grass_at(uint64_t seed, int x, int y, Color main, Color hi, Color lo) {
  const int u = x % P, v = y % P;
  const uint32_t n = hash_noise(seed, u, v);
  if (n % 23 == 0) return hi;
  if (n % 19 == 0) return lo;
  // Little two-pixel tufts.
  if (hash_noise(seed + 1, u, v) % 53 == 0 || hash_noise(seed + 1, u, (v + 1) % P) % 53 == 0) return lo;
  if (hash_noise(seed + 1, u, (v + 2) % P) % 53 == 0) return hi;
  return main;
}

// Paints every pixel inside the shape of the tile at (col, row) with
// colour_at(x, y, d, along), d and along as depth() gives them.
template <class ColourAt>
void paint_tile(Image& img, int ox, int oy, int col, int row, const ColourAt& colour_at) {
  const Open o = open_of(col, row);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      int along = 0;
      const int d = depth(o, x, y, along);
      if (d < 0) continue;
      img.set(ox + x, oy + y, colour_at(x, y, d, along));
    }
}

void ground_tile(Image& img, int ox, int oy, int col, int row, uint64_t seed) {
  paint_tile(img, ox, oy, col, row, [seed](int x, int y, int d, int along) {
    const int sand = 9 + wobble(along);
    Color c = grass_at(seed, x, y, GRASS, GRASS_HI, GRASS_LO);
    if (d < 2) c = WET_SAND;
    else if (d < sand) c = (hash_noise(seed + 2, x % P, y % P) % 11 == 0) ? SAND_LO : SAND;
    else if (d < sand + 2) c = GRASS_LO;  // the grass edge over the sand
    return c;
  });
}

void highland_tile(Image& img, int ox, int oy, int col, int row, uint64_t seed) {
  paint_tile(img, ox, oy, col, row, [seed](int x, int y, int d, int along) {
    Color c = grass_at(seed + 7, x, y, HIGH, HIGH_HI, HIGH_LO);
    if (d < 2) c = RIM;
    else if (d < 4 + wobble(along) / 2) c = HIGH_HI;  // the lit lip of the plateau
    return c;
  });
}

// A rock face under a plateau; `k` 0 open on the left, 1 closed, 2 open on
// the right, 3 open on both sides.
void cliff_tile(Image& img, int ox, int oy, int k, uint64_t seed) {
  const Open o{k == 0 || k == 3, k == 2 || k == 3, false, true};
  for (int y = 0; y < CLIFF_H; ++y)
    for (int x = 0; x < T; ++x) {
      // Round the lower corners of an open end.
      bool out = false;
      const int r = 10;
      if (o.l && x < r && y > CLIFF_H - r) {
        const int64_t dx = x - r, dy = y - (CLIFF_H - r);
        out = dx * dx + dy * dy > static_cast<int64_t>(r) * r;
      }
      if (o.r && x > P - r && y > CLIFF_H - r) {
        const int64_t dx = x - (P - r), dy = y - (CLIFF_H - r);
        out = dx * dx + dy * dy > static_cast<int64_t>(r) * r;
      }
      if (out) continue;
      // Courses of stone blocks; block joints repeat every 21 px (a third of
      // the texture period) so the face tiles along a long cliff.
      const int course = y / 11, cy = y % 11;
      const int u = x % P;
      const int joint = (u + course * 11) % 21;
      // Blocks of three tones; the tone index repeats with the texture too.
      const int block = ((u + course * 11) / 21 + course) % 3;
      Color c = block == 0 ? CLIFF : (block == 1 ? mix(CLIFF, CLIFF_LO, 70) : mix(CLIFF, CLIFF_HI, 70));
      if (cy == 0) c = CLIFF_HI;
      else if (cy == 10 || joint == 20) c = CLIFF_LO;
      else if (joint == 0) c = CLIFF_HI;
      else if (hash_noise(seed, u, y) % 17 == 0) c = CLIFF_LO;
      if (y < 3) c = CLIFF_LO;                  // under the plateau's lip
      if (y >= CLIFF_H - 3) c = CLIFF_LO;       // the foot, in its own shadow
      if (o.l && x < 3) c = CLIFF_HI;           // the end facing the light
      if (o.r && x > P - 4) c = CLIFF_LO;       // the end turned away
      img.set(ox + x, oy + y, c);
    }
}

// A flight of four steps down from the plateau; `k` as for cliffs.
void stairs_tile(Image& img, int ox, int oy, int k) {
  const bool wl = k == 0 || k == 3, wr = k == 2 || k == 3;
  for (int y = 0; y < CLIFF_H + 4; ++y)
    for (int x = 0; x < T; ++x) {
      const int step = y / 12, sy = y % 12;
      Color c = sy < 4 ? STONE_HI : (sy < 10 ? STONE : STONE_LO);
      if (sy >= 4 && (x % P + step * 16) % 32 == 0) c = STONE_LO;  // joints in the risers
      if (wl && x < 7) c = x < 2 ? CLIFF_HI : (x == 6 ? CLIFF_LO : CLIFF);
      if (wr && x > P - 7) c = x > P - 2 ? CLIFF_LO : (x == P - 6 ? CLIFF_HI : CLIFF);
      if (y >= CLIFF_H + 1 && !((wl && x < 7) || (wr && x > P - 7))) c = STONE_LO;
      img.set(ox + x, oy + y, c);
    }
}

void flower_tile(Image& img, int ox, int oy, int variant, uint64_t seed) {
  ground_tile(img, ox, oy, 1, 1, seed);
  const Color petals[4] = {WHITE, GOLD_HI, Color::hex("e08ab0"), Color::hex("a8c8f0")};
  for (int i = 0; i < 5 + variant; ++i) {
    const uint32_t n = hash_noise(seed + 11, variant, i);
    const int x = 6 + static_cast<int>(n % 52), y = 6 + static_cast<int>((n >> 8) % 52);
    const Color p = petals[(n >> 16) % 4];
    img.set(ox + x - 1, oy + y, p);
    img.set(ox + x + 1, oy + y, p);
    img.set(ox + x, oy + y - 1, p);
    img.set(ox + x, oy + y + 1, p);
    img.set(ox + x, oy + y, GOLD);
  }
}

}  // namespace

Image draw_ground_sheet(uint64_t seed) {
  Image img(9 * T, 6 * T);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      ground_tile(img, col * T, row * T, col, row, seed);
      highland_tile(img, (col + 5) * T, row * T, col, row, seed);
    }
  for (int k = 0; k < 4; ++k) {
    cliff_tile(img, (5 + k) * T, 4 * T, k, seed);
    flower_tile(img, 4 * T, k * T, k, seed);
  }
  return img;
}

Image draw_elevation_sheet(uint64_t seed) {
  Image img(4 * T, 8 * T);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) highland_tile(img, col * T, row * T, col, row, seed);
  for (int k = 0; k < 4; ++k) {
    cliff_tile(img, k * T, 4 * T, k, seed);
    stairs_tile(img, k * T, 7 * T, k);
  }
  return img;
}

Image draw_water_foam(uint64_t seed) {
  // Surf around the middle cell of a 192 px tile: a band that swells and
  // ebbs over the 16 frames, bubbles in it, and a thin wave line rolling out.
  constexpr int F = 192, lo = 64, hi = 127;
  return frame_sheet(16, F, F, [seed](Image& img, int f) {
    const int swell = f <= 8 ? f : 16 - f;  // 0..8..0
    for (int y = 0; y < F; ++y)
      for (int x = 0; x < F; ++x) {
        const int dx = std::max({lo - x, 0, x - hi}), dy = std::max({lo - y, 0, y - hi});
        const int d = isqrt(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy);
        // Position along the coast, aligned to the world grid so neighbours agree.
        const int along = (dx >= dy ? y : x) % T;
        const int band = 6 + swell + wobble(std::min(along, P)) + (((along + f * 4) / 8) % 2);
        Color c = TRANSPARENT;
        if (d < band - 3) c = FOAM.with_alpha(235);
        else if (d < band) c = FOAM.with_alpha(140);
        const int ring = 10 + f;
        if (d >= band && d >= ring + band / 2 && d < ring + band / 2 + 2 && f < 14)
          c = FOAM.with_alpha(static_cast<uint8_t>(170 - f * 11));
        if (c.a != 0 && d > 0 && hash_noise(seed, x % T, (y + f) % T) % 29 == 0) c = WATER_HI.with_alpha(c.a);
        if (c.a != 0) img.set(x, y, c);
      }
  });
}

Image draw_cliff_shadow(uint64_t seed) {
  (void)seed;
  // The shadow a plateau casts onto the cell below its cliff and around it,
  // pushed to the lower right. Horizontally it is a tent 128 px wide, so the
  // shadows of a row of cliff cells (64 px apart) add up to an even band.
  constexpr int F = 192;
  Image img(F, F);
  for (int y = 0; y < F; ++y)
    for (int x = 0; x < F; ++x) {
      const int w = std::max(0, 64 - std::abs(x - 104));
      int v = 0;
      if (y >= 72 && y < 100) v = (y - 72) * 64 / 28;
      else if (y >= 100 && y < 136) v = 64;
      else if (y >= 136 && y < 168) v = (168 - y) * 64 / 32;
      const int a = 150 * w * v / (64 * 64);
      if (a > 0) img.set(x, y, SHADOW.with_alpha(static_cast<uint8_t>(a)));
    }
  return img;
}

}  // namespace ewt::stand_in_world
