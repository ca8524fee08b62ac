/*
 * Turns a seed into lookup tables, then evaluates smooth noise from them. Seeding fills the
 * permutation table and the octave offsets; sampling only reads them. Each sample loops over the
 * octaves, scales and shifts the point, and calls the matching gradient function, which blends
 * values hashed from the surrounding lattice points. Frequency, octaves, lacunarity and gain can
 * change between samples without reseeding.
 */
#include "core/noise.h"

#include <cmath>
#include <vector>

#include "core/rng.h"

namespace ewt {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// (cos, sin) of (k + 1/2) * 22.5 degrees, k = 0..15.
constexpr double kGradients[16][2] = {
    {0.9807852804032304, 0.19509032201612828},   {0.8314696123025452, 0.5555702330196022},
    {0.5555702330196022, 0.8314696123025452},    {0.19509032201612828, 0.9807852804032304},
    {-0.19509032201612828, 0.9807852804032304},  {-0.5555702330196022, 0.8314696123025452},
    {-0.8314696123025452, 0.5555702330196022},   {-0.9807852804032304, 0.19509032201612828},
    {-0.9807852804032304, -0.19509032201612828}, {-0.8314696123025452, -0.5555702330196022},
    {-0.5555702330196022, -0.8314696123025452},  {-0.19509032201612828, -0.9807852804032304},
    {0.19509032201612828, -0.9807852804032304},  {0.5555702330196022, -0.8314696123025452},
    {0.8314696123025452, -0.5555702330196022},   {0.9807852804032304, -0.19509032201612828},
};

// 6t^5 - 15t^4 + 10t^3: flat at both ends, so cells join smoothly.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// A lattice coordinate (a whole number) as a table index 0..255. Beyond
// the integer range it is reduced in doubles, so no coordinate can overflow.
int lattice_index(double i) {
  // The mask also wraps negatives: -1 becomes 255. From 2^62 up, doubles are at least 1024 apart,
  // so the other branch yields 0.
  if (std::fabs(i) < 0x1p62) {
    return static_cast<int>(static_cast<int64_t>(i) & 255);
  }
  const double m = i - 256.0 * std::floor(i / 256.0);
  return static_cast<int>(m) & 255;
}

}  // namespace

Noise::Noise(uint64_t seed) { set_seed(seed); }

void Noise::set_seed(uint64_t seed) {
  seed_ = seed;
  Rng rng(seed);
  std::vector<uint8_t> table(256);
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  }
  rng.shuffle(table);
  for (int i = 0; i < 512; ++i) {
    perm_[i] = table[static_cast<std::size_t>(i & 255)];
  }
  // Offsets are drawn for all kMaxOctaves, so raising the octave count later needs no reseeding.
  // The order of the draws is part of what a seed means.
  for (int k = 0; k < kMaxOctaves; ++k) {
    offset_x_[k] = rng.randf_range(0.0, 256.0);
    offset_y_[k] = rng.randf_range(0.0, 256.0);
    offset_line_[k] = rng.randf_range(0.0, 256.0);
  }
}

void Noise::set_octaves(int octaves) {
  // At least one octave keeps the weight sum from being zero; the upper limit is the length of the
  // offset arrays.
  octaves_ = octaves < 1 ? 1 : (octaves > kMaxOctaves ? kMaxOctaves : octaves);
}

double Noise::gradient2(double x, double y) const {
  const double x0 = std::floor(x);
  const double y0 = std::floor(y);
  const double fx = x - x0;
  const double fy = y - y0;
  const int ix = lattice_index(x0);
  const int iy = lattice_index(y0);
  const int ix1 = (ix + 1) & 255;
  const int iy1 = (iy + 1) & 255;

  const auto corner = [&](int cx, int cy, double dx, double dy) {
    // The inner lookup plus cy reaches at most 255 + 255 = 510, inside the doubled table. The low
    // four bits pick one of the 16 gradients.
    const int h = perm_[perm_[cx] + cy] & 15;
    return kGradients[h][0] * dx + kGradients[h][1] * dy;
  };
  const double n00 = corner(ix, iy, fx, fy);
  const double n10 = corner(ix1, iy, fx - 1.0, fy);
  const double n01 = corner(ix, iy1, fx, fy - 1.0);
  const double n11 = corner(ix1, iy1, fx - 1.0, fy - 1.0);
  const double u = fade(fx);
  const double v = fade(fy);
  const double nx0 = n00 + u * (n10 - n00);
  const double nx1 = n01 + u * (n11 - n01);
  return (nx0 + v * (nx1 - nx0)) * kSqrt2;
}

double Noise::gradient1(double x) const {
  const double x0 = std::floor(x);
  const double f = x - x0;
  const int i = lattice_index(x0);
  const double g0 = static_cast<double>(perm_[i]) / 127.5 - 1.0;
  // i + 1 can be 256, which the doubled table maps back to entry 0. Bytes 0 and 255 become slopes
  // -1 and 1. With g0 = 1, g1 = -1 and f = 0.5, a and b are both 0.5 and the result is the peak,
  // 1.
  const double g1 = static_cast<double>(perm_[i + 1]) / 127.5 - 1.0;
  const double a = g0 * f;
  const double b = g1 * (f - 1.0);
  return (a + fade(f) * (b - a)) * 2.0;
}

double Noise::sample2(double x, double y) const {
  double px = x * frequency_;
  double py = y * frequency_;
  double amplitude = 1.0;
  double total = 0.0;
  double weight = 0.0;
  for (int k = 0; k < octaves_; ++k) {
    const double sx = px + offset_x_[k];
    const double sy = py + offset_y_[k];
    // Stops non-finite values before lattice_index, whose casts need a finite number. Octaves
    // already summed are dropped.
    if (!std::isfinite(sx) || !std::isfinite(sy)) {
      return 0.0;
    }
    total += amplitude * gradient2(sx, sy);
    // The absolute value keeps a negative gain from shrinking the divisor. The defaults sum to 1 +
    // 0.5 + 0.25 + 0.125 + 0.0625 = 1.9375.
    weight += std::fabs(amplitude);
    amplitude *= gain_;
    px *= lacunarity_;
    py *= lacunarity_;
  }
  const double v = total / weight;
  // A huge gain can overflow both sums, and their quotient is then not finite.
  return std::isfinite(v) ? v : 0.0;
}

// Uses its own offsets and gradients, so it is not a slice through sample2.
double Noise::sample1(double x) const {
  double px = x * frequency_;
  double amplitude = 1.0;
  double total = 0.0;
  double weight = 0.0;
  for (int k = 0; k < octaves_; ++k) {
    const double sx = px + offset_line_[k];
    if (!std::isfinite(sx)) {
      return 0.0;
    }
    total += amplitude * gradient1(sx);
    weight += std::fabs(amplitude);
    amplitude *= gain_;
    px *= lacunarity_;
  }
  const double v = total / weight;
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace ewt
