#pragma once
// Clan recolouring of the blue clan art, done once per picture on the CPU.
//
// Each pixel goes to HSV. Only pixels that are clearly the team blue are
// changed, with a weight that is 1 inside the team window and fades to 0 at
// its edges (so anti-aliased borders blend instead of showing a seam):
//   hue         full from 195 to 250 degrees, fading to 0 at 180 and at 265;
//   saturation  full from 0.30 up, fading to 0 at 0.18 (greys, steel, stone);
//   value       full from 0.22 up, fading to 0 at 0.12 (near-black outlines).
// Skin, wood, gold, straw, grass and grey stone lie outside and keep their
// exact colour. Inside, the hue moves by `shift` of the colour circle
// (shift -0.28 turns the clan blue "4a8fe0" green, 0.31 rose) keeping
// saturation and value; then `pale` (0..1) washes the colour toward ivory
// "eeeae0", shaded by the pixel's value relative to the clan blue's, so
// shadows stay darker than highlights. Alpha is always kept.
#include <memory>

#include "platform/color.h"
#include "platform/image.h"

namespace ewt {

// How strongly a colour counts as team blue, 0..1.
double team_hue_weight(Color c);
Color recolor_pixel(Color c, double shift, double pale);
Image recolor(const Image& src, double shift, double pale);

// The recoloured picture, made once per (picture content, shift, pale) for
// the whole run and shared; main thread only. A null or empty source gives
// the source back.
std::shared_ptr<const Image> recolored(const std::shared_ptr<const Image>& src, double shift, double pale);
size_t recolor_cache_size();

}  // namespace ewt
