#pragma once
// Seeded gradient noise for the map generator: 2D and 1D Perlin-style
// gradient noise with fractal layering. Our own algorithm, built only from
// +, -, *, / and floor, so a seed and a coordinate give the same bits on
// every machine; golden-value tests freeze it, because saved games store no
// terrain and rebuild the map from its seed.
//
// How it works:
// - The seed drives an Rng that shuffles a 256-entry permutation table and
//   then draws, per octave, an offset in [0, 256) for x and y (2D) and for
//   the line (1D), in that order. The offsets keep whole-number sample
//   coordinates off the lattice (where gradient noise is always 0) and keep
//   the octaves from lining up with one another.
// - 2D: 16 unit gradients at 22.5-degree steps, offset half a step from the
//   axes; quintic fade. The raw value lies in -sqrt(1/2)..sqrt(1/2) and is
//   multiplied by sqrt(2), so one octave spans -1..1.
// - 1D: gradients spread evenly over -1..1; the raw value lies in -1/2..1/2
//   and is multiplied by 2.
// - Layering ("fractal sum"): octave i is sampled at the point times
//   frequency * lacunarity^i plus its offset and weighted gain^i; the sum is
//   divided by the sum of the absolute weights, so the result stays in -1..1.
//   Defaults: frequency 0.01, 5 octaves, lacunarity 2, gain 0.5.
// - Non-finite coordinates or settings give 0.
#include <cstdint>

namespace ewt {

class Noise {
 public:
  static constexpr int kMaxOctaves = 16;

  explicit Noise(uint64_t seed = 0);

  void set_seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  void set_frequency(double frequency) { frequency_ = frequency; }
  double frequency() const { return frequency_; }
  // Clamped to 1..kMaxOctaves.
  void set_octaves(int octaves);
  int octaves() const { return octaves_; }
  void set_lacunarity(double lacunarity) { lacunarity_ = lacunarity; }
  double lacunarity() const { return lacunarity_; }
  void set_gain(double gain) { gain_ = gain; }
  double gain() const { return gain_; }

  // Layered noise at a point, in -1..1.
  double sample2(double x, double y) const;
  double sample1(double x) const;

 private:
  double gradient2(double x, double y) const;  // one octave, -1..1
  double gradient1(double x) const;            // one octave, -1..1

  uint64_t seed_ = 0;
  double frequency_ = 0.01;
  int octaves_ = 5;
  double lacunarity_ = 2.0;
  double gain_ = 0.5;
  uint8_t perm_[512] = {};  // the table twice, so lookups need no wrap
  double offset_x_[kMaxOctaves] = {};
  double offset_y_[kMaxOctaves] = {};
  double offset_line_[kMaxOctaves] = {};
};

}  // namespace ewt
