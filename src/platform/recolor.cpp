/*
 * Turns blue pixels into another hue and, if asked, toward ivory, on the CPU. recolored() looks in
 * a map and on a miss runs recolor(), which copies the picture and sends its visible pixels
 * through recolor_pixel(). There the colour goes to HSV, gets a weight, is changed, and is mixed
 * with the original by that weight. The map has no lock and drops nothing, so each new shift or
 * pale value keeps one more picture in memory.
 */
#include "platform/recolor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ewt {

namespace {

constexpr Color IVORY = Color::hex("eeeae0");
constexpr double TEAM_BLUE_VALUE = 224.0 / 255.0;  // value (max channel) of the clan blue "4a8fe0"

struct Hsv {
  double h, s, v;  // h in [0, 1), s and v in [0, 1]
};

// Hue comes from the largest channel. For "4a8fe0" (74, 143, 224) blue leads and d is 150, so h =
// ((74 - 143) / 150 + 4) / 6 = 0.59, about 212 degrees. Greys have d = 0 and get hue and
// saturation 0.
Hsv to_hsv(double r, double g, double b) {
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double d = mx - mn;
  Hsv o{0.0, mx > 0 ? d / mx : 0.0, mx};
  if (d > 0) {
    double h;
    if (mx == r) h = (g - b) / d;
    else if (mx == g) h = (b - r) / d + 2.0;
    else h = (r - g) / d + 4.0;
    h /= 6.0;
    // Red leading with more blue than green gives a negative hue; one turn is added to bring it
    // into [0, 1).
    if (h < 0) h += 1.0;
    o.h = h;
  }
  return o;
}

void from_hsv(Hsv c, double& r, double& g, double& b) {
  // Wraps the hue first, so callers may add any finite shift: 1.1 and -0.9 both become 0.1.
  double h = (c.h - std::floor(c.h)) * 6.0;
  double ch = c.v * c.s;
  double x = ch * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
  double m = c.v - ch;
  int sector = std::min(5, static_cast<int>(h));
  double rr = 0, gg = 0, bb = 0;
  switch (sector) {
    case 0: rr = ch; gg = x; break;
    case 1: rr = x; gg = ch; break;
    case 2: gg = ch; bb = x; break;
    case 3: gg = x; bb = ch; break;
    case 4: rr = x; bb = ch; break;
    default: rr = ch; bb = x; break;
  }
  r = rr + m;
  g = gg + m;
  b = bb + m;
}

// 0 at or below lo, 1 at or above hi, linear between.
double ramp(double v, double lo, double hi) { return std::clamp((v - lo) / (hi - lo), 0.0, 1.0); }

uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

// The hue part takes the lower of a rising and a falling edge; a weak saturation or value then
// scales it down. A strong colour at 187.5 degrees gets (187.5 - 180) / 15 = 0.5.
double weight_of(const Hsv& c) {
  double deg = c.h * 360.0;
  double hue = std::min(ramp(deg, 180.0, 195.0), 1.0 - ramp(deg, 250.0, 265.0));
  return hue * ramp(c.s, 0.18, 0.30) * ramp(c.v, 0.12, 0.22);
}

}  // namespace

double team_hue_weight(Color c) { return weight_of(to_hsv(c.r / 255.0, c.g / 255.0, c.b / 255.0)); }

Color recolor_pixel(Color c, double shift, double pale) {
  if (c.a == 0) return c;
  double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  Hsv hsv = to_hsv(r, g, b);
  double w = weight_of(hsv);
  // Returned untouched, so rounding through HSV cannot alter colours outside the window.
  if (w <= 0) return c;
  Hsv moved = hsv;
  moved.h = hsv.h + shift;
  double nr, ng, nb;
  from_hsv(moved, nr, ng, nb);
  double p = std::clamp(pale, 0.0, 1.0);
  if (p > 0) {
    // At value 112/255 shade is 0.5 and ivory's red 238 becomes 119. The cap 255/238 keeps ivory's
    // largest channel within 255, so bright pixels don't lose its tint by clipping.
    double shade = std::min(hsv.v / TEAM_BLUE_VALUE, 255.0 / IVORY.r);
    nr += (IVORY.r / 255.0 * shade - nr) * p;
    ng += (IVORY.g / 255.0 * shade - ng) * p;
    nb += (IVORY.b / 255.0 * shade - nb) * p;
  }
  return {to_byte(r + (nr - r) * w), to_byte(g + (ng - g) * w), to_byte(b + (nb - b) * w), c.a};
}

Image recolor(const Image& src, double shift, double pale) {
  Image out = src;
  if (out.empty() || !std::isfinite(shift) || !std::isfinite(pale)) return out;
  uint8_t* p = out.data();
  size_t n = static_cast<size_t>(out.width()) * static_cast<size_t>(out.height());
  // Sheets repeat the same few colours a lot; remember the last one.
  Color last_in{0, 0, 0, 0}, last_out{0, 0, 0, 0};
  for (size_t i = 0; i < n; ++i, p += 4) {
    Color c{p[0], p[1], p[2], p[3]};
    if (c.a == 0) continue;
    // The all-zero start value cannot match by accident, as pixels with alpha 0 were skipped
    // above.
    if (!(c == last_in)) {
      last_in = c;
      last_out = recolor_pixel(c, shift, pale);
    }
    p[0] = last_out.r;
    p[1] = last_out.g;
    p[2] = last_out.b;
  }
  out.touch();
  return out;
}

namespace {
using Key = std::tuple<uint64_t, double, double>;
std::map<Key, std::shared_ptr<const Image>>& cache() {
  static std::map<Key, std::shared_ptr<const Image>> c;
  return c;
}
}  // namespace

std::shared_ptr<const Image> recolored(const std::shared_ptr<const Image>& src, double shift, double pale) {
  // Besides being useless as a shift, a NaN in the key would break the ordering std::map relies
  // on.
  if (!src || src->empty() || !std::isfinite(shift) || !std::isfinite(pale)) return src;
  Key key{src->generation(), shift, pale};
  auto& c = cache();
  auto it = c.find(key);
  if (it != c.end()) return it->second;
  auto made = std::make_shared<const Image>(recolor(*src, shift, pale));
  c.emplace(key, made);
  return made;
}

size_t recolor_cache_size() { return cache().size(); }

}  // namespace ewt
