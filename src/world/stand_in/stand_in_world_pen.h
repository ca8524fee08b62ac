#pragma once
// Integer drawing helpers for the generated world pictures (buildings,
// nature, terrain). Everything is whole-number arithmetic, so a picture is
// the same bytes on every machine; randomness comes only from an Rng seeded
// by the picture's path or from hash_noise of a seed and a position.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/color.h"
#include "platform/image.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt::stand_in_world {

struct Pt {
  int x = 0, y = 0;
};

// Noise that depends only on its arguments (never on the order of calls).
uint32_t hash_noise(uint64_t seed, int x, int y);

// a..b by t/256 (t clamped to 0..256), alpha included.
Color mix(Color a, Color b, int t);

// The team shades of an art folder ("blue", "red", ...); blue for any other.
const stand_in::TeamShades& team_of(std::string_view folder);

// Whole-pixel shapes. The plain forms replace pixels; *_blend lay the colour
// over (source-over), for shadows, glow and translucent things.
void rect(Image& img, int x, int y, int w, int h, Color c);
void ellipse(Image& img, int cx, int cy, int rx, int ry, Color c);
void ellipse_blend(Image& img, int cx, int cy, int rx, int ry, Color c);
bool in_ellipse(int x, int y, int cx, int cy, int rx, int ry);
// A ball lit from the upper left: a lit cap, the main tone, a dark crescent
// at the lower right.
void shaded_ellipse(Image& img, int cx, int cy, int rx, int ry, Color main, Color hi, Color lo);
// Pixels whose centre lies inside the polygon.
void polygon(Image& img, std::initializer_list<Pt> pts, Color c);
void polygon(Image& img, const Pt* pts, int n, Color c);
void line(Image& img, int x0, int y0, int x1, int y1, Color c, int thick = 1);
// A filled box lit from the upper left: `hi` on the top and left edge,
// `lo` on the bottom and right edge, `edge` pixels wide.
void bevel_box(Image& img, int x, int y, int w, int h, Color main, Color hi, Color lo, int edge = 2);
// One outline pixel around every opaque shape (alpha above half), drawn on
// pixels that are at most half opaque.
void outline(Image& img, Color c = stand_in::OUTLINE);
// The soft ground shadow under an object, pushed to the lower right.
void ground_shadow(Image& img, int cx, int cy, int rx, int ry);
// Set a pixel only where it is already opaque (texturing inside a shape).
void set_if_opaque(Image& img, int x, int y, Color c);

// Shared building parts.
void brick_wall(Image& img, int x, int y, int w, int h, uint64_t seed);
void plank_wall(Image& img, int x, int y, int w, int h, bool vertical);
void plaster_wall(Image& img, int x, int y, int w, int h);
void door(Image& img, int x, int y, int w, int h);
void window(Image& img, int x, int y, int w, int h);
// A front-facing roof slope in shingle rows: a trapezoid from the eave (y +
// h, full width) up to a ridge inset by `inset` on each side.
void roof(Image& img, int x, int y, int w, int h, int inset, Color main, Color hi, Color lo);
// A cone roof over a round tower: apex at (cx, top), base w wide at top + h.
void cone_roof(Image& img, int cx, int top, int w, int h, Color main, Color hi, Color lo);
// A flag on a pole standing at (x, y) (the pole's foot), cloth to the right.
void banner(Image& img, int x, int y, int pole_h, const stand_in::TeamShades& t, int wave = 0);
// Crenellations along the top edge of a wall.
void battlements(Image& img, int x, int y, int w, int tooth);

}  // namespace ewt::stand_in_world
