/*
 * Checks the one- and two-dimensional Noise field: frozen outputs, setters, spread of values,
 * independence of seeds, smoothness, octave layering and bad input. Where results must repeat
 * exactly they are compared as bit patterns, so a change in the last bit fails. The statistical
 * tests use fixed seeds, and their bounds are tolerances for those samples, not proven limits of
 * the field.
 */
#include "core/noise.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ewt {

namespace {

// Comparing bits tells 0.0 from -0.0, which == on doubles does not.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

struct Stats {
  // min starts high and max low, so the first sample replaces both.
  double min = 1e9;
  double max = -1e9;
  double mean = 0.0;
  double sd = 0.0;
};

// One pass collects the sum and the sum of squares; the deviation is the root of the mean square
// less the squared mean. Samples 1 and 3 give mean 2, mean square 5 and deviation 1. count must be
// positive because it divides. A NaN sample slips past min and max but makes the mean NaN, and
// that fails the callers' bounds.
template <class F>
Stats stats_of(int count, F sample) {
  Stats s;
  double sum = 0.0;
  double sum2 = 0.0;
  for (int i = 0; i < count; ++i) {
    const double v = sample(i);
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
    sum += v;
    sum2 += v * v;
  }
  s.mean = sum / count;
  s.sd = std::sqrt(sum2 / count - s.mean * s.mean);
  return s;
}

// The order is tied to the frozen arrays below: entry i of plane and line belongs to point i, so a
// point cannot be moved or changed without new expected values. The set covers the origin,
// negative and fractional coordinates.
constexpr double kPoints[6][2] = {{0, 0}, {1, 0}, {17, 23}, {-40, 5}, {159, 99}, {1000.5, -250.25}};

}  // namespace

// Maps are rebuilt from their seed, so these values may never change.
TEST(Noise, KnownAnswers) {
  struct Case {
    uint64_t seed;
    double frequency;
    int octaves;
    std::array<double, 6> plane;  // sample2 at kPoints
    std::array<double, 6> line;   // sample1 at the x of kPoints
  };
  // Hexadecimal literals state each double exactly, with no decimal rounding in between. The last
  // setting has a single octave, which helps to tell a fault in the basic noise from one in the
  // layering.
  const Case cases[] = {
      {0, 0.01, 5,
       {-0x1.3d335bbf90e36p-5, -0x1.accd7757c7a07p-6, -0x1.2d9420b44519dp-4, 0x1.664c35390cc4ap-6,
        -0x1.8b567d29d3fbcp-6, -0x1.6ab933723ad4fp-2},
       {-0x1.95691f6eba74p-5, -0x1.ed712c385a25bp-5, -0x1.b75e594f94c8ep-3, 0x1.6a3ca934f9cb7p-5,
        -0x1.b8ea8476ffd71p-2, 0x1.6b0c48c11972ap-4}},
      {5201, 0.022, 4,
       {0x1.4ac9b9300f70dp-3, 0x1.faf2eaaf2d05ep-4, -0x1.2233901cdac12p-3, 0x1.52e5a80ad913p-3,
        -0x1.560a65d83e6c4p-3, -0x1.64b398a097e62p-3},
       {-0x1.af69f74dbbd84p-5, -0x1.d64dd1bc51fc7p-5, -0x1.9c31a16516673p-6, -0x1.3a67a70ee5943p-4,
        -0x1.b05215693d456p-3, 0x1.7b879d046a36p-4}},
      {5208, 0.035, 5,
       {0x1.939d518ccf397p-5, 0x1.1ed4e2832546ap-4, 0x1.a9cb36092486cp-2, -0x1.24350b1168a01p-2,
        0x1.62bbfc139a448p-2, -0x1.3977f8aeb4ap-5},
       {-0x1.9f5c548cb6a09p-4, -0x1.e24fffd558e73p-4, 0x1.c3022aecbd9c5p-7, -0x1.0d4a411f84988p-5,
        -0x1.692143a8addbbp-6, 0x1.c69730181f73fp-6}},
      {12345, 0.06, 1,
       {0x1.59083a87855dcp-2, 0x1.9836ff1313f93p-2, 0x1.3977c0f0cc2ebp-6, -0x1.c99b8ef3e8377p-3,
        -0x1.2b491ff73122ap-1, -0x1.1300701e6db4p-1},
       {0x1.ce757cc8e7b7p-2, 0x1.be002e4a38e58p-2, -0x1.063dd777e140cp-2, 0x1.2eca7cb00b0ap-5,
        -0x1.3e6a84b39162p-4, 0x1.285cb96d895e8p-2}},
  };
  for (const Case& c : cases) {
    Noise n(c.seed);
    n.set_frequency(c.frequency);
    n.set_octaves(c.octaves);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(bits(n.sample2(kPoints[i][0], kPoints[i][1])), bits(c.plane[i])) << "seed " << c.seed << " point " << i;
      EXPECT_EQ(bits(n.sample1(kPoints[i][0])), bits(c.line[i])) << "seed " << c.seed << " point " << i;
    }
  }
}

TEST(Noise, DefaultsAndSetters) {
  Noise n;
  EXPECT_EQ(n.seed(), 0u);
  EXPECT_EQ(n.frequency(), 0.01);
  EXPECT_EQ(n.octaves(), 5);
  EXPECT_EQ(n.lacunarity(), 2.0);
  EXPECT_EQ(n.gain(), 0.5);
  // Octave counts are clamped, not refused: 0 becomes 1 and 99 becomes the maximum.
  n.set_octaves(0);
  EXPECT_EQ(n.octaves(), 1);
  n.set_octaves(99);
  EXPECT_EQ(n.octaves(), Noise::kMaxOctaves);

  // set_seed gives exactly what constructing with that seed gives.
  Noise a(5);
  Noise b(9);
  // Whatever the constructor derived from seed 9 must be replaced completely, or some samples
  // would differ from those of a.
  b.set_seed(5);
  for (const auto& p : kPoints) {
    EXPECT_EQ(bits(a.sample2(p[0], p[1])), bits(b.sample2(p[0], p[1])));
    EXPECT_EQ(bits(a.sample1(p[0])), bits(b.sample1(p[0])));
  }
}

// 10^5 samples per setting at whole cell coordinates, as the map generator
// takes them: inside -1..1, centred, and with a useful spread.
TEST(Noise, ValuesSpanAboutMinusOneToOne) {
  struct Case {
    uint64_t seed;
    double frequency;
    int octaves;
  };
  const Case cases[] = {{11, 0.022, 4}, {18, 0.035, 5}, {34, 0.06, 5}, {7, 0.1, 1}, {3, 0.5, 1}};
  for (const Case& c : cases) {
    Noise n(c.seed);
    n.set_frequency(c.frequency);
    n.set_octaves(c.octaves);
    // Remainder and integer quotient lay the samples out row by row on a grid of 400 by 250 whole
    // coordinates.
    const Stats plane = stats_of(100000, [&](int i) { return n.sample2(i % 400, i / 400); });
    // The bound leaves a little room for a sum that slightly exceeds 1.
    EXPECT_LE(std::fabs(plane.min), 1.05);
    EXPECT_LE(std::fabs(plane.max), 1.05);
    EXPECT_LT(std::fabs(plane.mean), 0.06) << "seed " << c.seed;
    // The lower bound rejects a nearly flat field, the upper one a field that sits mostly near its
    // extremes.
    EXPECT_GT(plane.sd, 0.12) << "seed " << c.seed;
    EXPECT_LT(plane.sd, 0.45) << "seed " << c.seed;
    EXPECT_LT(plane.min, -0.35);
    EXPECT_GT(plane.max, 0.35);

    // The line needs its own check, as a long straight run: at frequency 0.022 the 100000 steps
    // cross about 2200 lattice cells.
    const Stats line = stats_of(100000, [&](int i) { return n.sample1(i); });
    EXPECT_LE(std::fabs(line.min), 1.05);
    EXPECT_LE(std::fabs(line.max), 1.05);
    EXPECT_LT(std::fabs(line.mean), 0.06) << "seed " << c.seed;
    EXPECT_GT(line.sd, 0.12) << "seed " << c.seed;
    EXPECT_LT(line.sd, 0.45) << "seed " << c.seed;
  }
}

TEST(Noise, SeedsGiveUnrelatedFields) {
  // Seeds next to each other (the map uses seed, seed + 3, seed + 7 ...).
  const uint64_t pairs[][2] = {{0, 1}, {5201, 5208}, {5201, 5212}, {100, 123}};
  for (const auto& p : pairs) {
    Noise a(p[0]);
    Noise b(p[1]);
    a.set_frequency(0.05);
    b.set_frequency(0.05);
    int equal = 0;
    double sab = 0.0;
    double saa = 0.0;
    double sbb = 0.0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 160; ++x) {
        const double va = a.sample2(x, y);
        const double vb = b.sample2(x, y);
        // Unrelated fields may still agree by chance at a few points, so fewer than 10 equal
        // values out of 16000 are accepted.
        equal += va == vb ? 1 : 0;
        sab += va * vb;
        saa += va * va;
        sbb += vb * vb;
      }
    }
    EXPECT_LT(equal, 10);
    // This is the correlation of the two fields: 1 for identical ones, -1 for mirrored ones and
    // near 0 for unrelated ones. The means are not subtracted, as they are close to zero.
    EXPECT_LT(std::fabs(sab / std::sqrt(saa * sbb)), 0.3) << p[0] << " vs " << p[1];
  }
}

// Gradient noise is zero on its lattice; the per-seed offsets keep whole
// cell coordinates off it even when one cell is one lattice step.
TEST(Noise, NotZeroAtWholeCoordinates) {
  Noise n(77);
  // At frequency 1 each whole coordinate falls one lattice step from the next, so without the
  // offsets all 2500 samples would be zero.
  n.set_frequency(1.0);
  n.set_octaves(1);
  int near_zero = 0;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 50; ++x) {
      near_zero += std::fabs(n.sample2(x, y)) < 1e-3 ? 1 : 0;
    }
  }
  EXPECT_LT(near_zero, 50);
  n.set_frequency(0.022);
  EXPECT_NE(n.sample2(0, 0), 0.0);
  EXPECT_NE(n.sample1(0), 0.0);
}

TEST(Noise, SmoothBetweenNeighbours) {
  // One octave at frequency 1: the slope of 2D gradient noise with the
  // quintic fade stays below about 3 (after the sqrt(2) scale), so steps of
  // 0.01 change the value by well under 0.05.
  Noise n(9);
  n.set_frequency(1.0);
  n.set_octaves(1);
  double worst2 = 0.0;
  double worst1 = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double x = i * 0.01;
    // y advances more slowly than x, so the path slants through the lattice and meets cells at
    // many different positions; the steps being measured run along x.
    const double y = 3.3 + i * 0.007;
    worst2 = std::max(worst2, std::fabs(n.sample2(x + 0.01, y) - n.sample2(x, y)));
    worst1 = std::max(worst1, std::fabs(n.sample1(x + 0.01) - n.sample1(x)));
  }
  EXPECT_LT(worst2, 0.05);
  EXPECT_LT(worst1, 0.05);
  // A constant field would pass both upper bounds, so some change is required too.
  EXPECT_GT(worst2, 0.0);
}

TEST(Noise, OctavesLayerWithGain) {
  // With gain 0 only the first octave counts, whatever the octave count.
  Noise one(21);
  one.set_frequency(0.03);
  one.set_octaves(1);
  Noise many(21);
  many.set_frequency(0.03);
  many.set_octaves(6);
  many.set_gain(0.0);
  for (const auto& p : kPoints) {
    // Equal bits also require that the silent octaves leave the scaling of the first one
    // untouched.
    EXPECT_EQ(bits(one.sample2(p[0], p[1])), bits(many.sample2(p[0], p[1])));
    EXPECT_EQ(bits(one.sample1(p[0])), bits(many.sample1(p[0])));
  }
  // More octaves add detail: the field changes.
  many.set_gain(0.5);
  EXPECT_NE(one.sample2(17, 23), many.sample2(17, 23));
}

TEST(Noise, BadInputGivesZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Noise n(4);
  EXPECT_EQ(n.sample2(nan, 1.0), 0.0);
  EXPECT_EQ(n.sample2(1.0, inf), 0.0);
  EXPECT_EQ(n.sample1(-inf), 0.0);
  // Finite but huge coordinates need only give a finite result. Scaled by the default frequency
  // they still lie far outside any 64-bit lattice index, so a plain conversion to an integer would
  // be undefined.
  const double huge = n.sample2(1e300, -1e300);
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_TRUE(std::isfinite(n.sample1(-1e300)));
  n.set_frequency(nan);
  EXPECT_EQ(n.sample2(3.0, 4.0), 0.0);
  // A valid frequency is restored first, so that the NaN gain alone accounts for the zero.
  n.set_frequency(0.05);
  n.set_gain(nan);
  EXPECT_EQ(n.sample1(3.0), 0.0);
}

}  // namespace ewt
