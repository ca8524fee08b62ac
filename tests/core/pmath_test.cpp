/*
 * Checks the pmath functions in two ways: frozen bit patterns pin the exact results, and sweeps
 * against the C library's long double functions bound the error. The sweeps draw arguments from an
 * Rng with a fixed seed, pass each result through ulp_error and keep the worst distance. Tables
 * then cover special values, rounding, the mapping from pixels to cells, clamping and
 * interpolation.
 */
#include "core/pmath.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/rng.h"

namespace ewt {

namespace {

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// Distance from the reference in units of the last place of the double
// nearest to it. The reference comes from the C library's long double
// functions, which carry 11 more bits.
double ulp_error(double got, long double ref) {
  const double r = static_cast<double>(ref);
  if (r == 0.0) {
    // Zero has no useful last place to measure by, so an exact zero passes and anything else gets
    // a distance far above the bounds.
    return got == 0.0 ? 0.0 : 1e30;
  }
  // frexp gives r = m * 2^e with m from 0.5 up to 1, and a double has 53 significant bits, so its
  // last place is worth 2^(e - 53). For r = 1.0, e is 1 and the unit 2^-52.
  int e = 0;
  std::frexp(r, &e);
  const long double ulp = std::ldexp(1.0L, e - 53);
  // Subtracting in long double keeps the extra bits of the reference; measured from r instead, the
  // error would lose its fraction of a unit.
  return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / ulp);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// Known answers, frozen bit for bit; the sweep below shows they are right.
TEST(PMath, SinCosKnownAnswers) {
  struct Case {
    double x;
    double sin;
    double cos;
  };
  // The arguments run from small ones to about 2^996, where the reduction needs many more bits of
  // pi than a double holds. For 2^-30 the next series terms are too small to matter, so the sine
  // equals its argument and the cosine is exactly 1.
  const Case cases[] = {
      {0x1p-1, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1},
      {-0x1p+0, -0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
      {0x1.8p+1, 0x1.210386db6d55bp-3, -0x1.fae04be85e5d2p-1},
      {0x1.4p+3, -0x1.1689ef5f34f52p-1, -0x1.ad9ac890c6b1fp-1},
      {0x1.9p+6, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},
      {0x1.81cd6c8b43958p+13, -0x1.687d5890974a5p-1, 0x1.6b94c3bbe24b8p-1},
      {0x1.e848p+19, -0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1},
      {-0x1.921fc8p+20, -0x1.d7974411b5f44p-1, 0x1.8eba69c23f04p-2},
      {0x1.d6f3454p+26, 0x1.faf0521c8dc5cp-1, 0x1.1f4077c91589fp-3},  // 123456789
      {0x1.dcd65p+29, 0x1.1778cae83c69bp-1, 0x1.acff8c7364234p-1},     // 1e9
      {0x1.c6bf52634p+49, 0x1.b76f88136cebap-1, -0x1.06c154609d33fp-1},
      {0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
      {0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},
      {0x1p-30, 0x1p-30, 0x1p+0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(pmath::sin(c.x)), bits(c.sin)) << std::hexfloat << c.x;
    EXPECT_EQ(bits(pmath::cos(c.x)), bits(c.cos)) << std::hexfloat << c.x;
    double s = 0.0;
    double co = 0.0;
    // The combined call must agree with the two single functions to the last bit, so callers can
    // switch between them without changing results.
    pmath::sincos(c.x, s, co);
    EXPECT_EQ(bits(s), bits(c.sin));
    EXPECT_EQ(bits(co), bits(c.cos));
  }
}

TEST(PMath, Atan2AndExpKnownAnswers) {
  struct Atan2Case {
    double y;
    double x;
    double angle;
  };
  // The first four cases visit each quadrant. The pairs with an exponent of -997 have extreme
  // ratios: the tiny one returns y itself, the huge one pi/2.
  const Atan2Case angles[] = {
      {0x1p+0, 0x1p+0, 0x1.921fb54442d18p-1},
      {0x1p+0, -0x1p+0, 0x1.2d97c7f3321d2p+1},
      {-0x1p+0, -0x1p+0, -0x1.2d97c7f3321d2p+1},
      {-0x1p+0, 0x1p+0, -0x1.921fb54442d18p-1},
      {0x1.3333333333333p-2, 0x1p+1, 0x1.30ed367d7cd04p-3},
      {0x1p+1, 0x1.3333333333333p-2, 0x1.6c020e7493378p+0},
      {-0x1.4p+2, -0x1.999999999999ap-4, -0x1.973e40dbaed14p+0},
      {0x1.56e1fc2f8f359p-997, 0x1p+0, 0x1.56e1fc2f8f359p-997},
      {0x1p+0, 0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},
      {0x1.8p+1, -0x1p+2, 0x1.3fc176b7a856p+1},
  };
  for (const Atan2Case& c : angles) {
    EXPECT_EQ(bits(pmath::atan2(c.y, c.x)), bits(c.angle)) << std::hexfloat << c.y << " " << c.x;
  }
  struct ExpCase {
    double x;
    double e;
  };
  // The exponent -740 leads to a subnormal result, below 2^-1022, which must not be flushed to
  // zero; 700 comes close to the top of the range.
  const ExpCase exps[] = {
      {0x1p+0, 0x1.5bf0a8b14576ap+1},   {-0x1p+0, 0x1.78b56362cef38p-2},  {0x1p-1, 0x1.a61298e1e069cp+0},
      {0x1.4p+3, 0x1.5829dcf95056p+14}, {-0x1.4p+4, 0x1.1b48655f37267p-29}, {0x1.5ep+9, 0x1.d945df4f8ec8ep+1009},
      {-0x1.72p+9, 0x0.0000000000055p-1022}, {0x1p-40, 0x1.0000000001p+0},
  };
  for (const ExpCase& c : exps) {
    EXPECT_EQ(bits(pmath::exp(c.x)), bits(c.e)) << std::hexfloat << c.x;
  }
}

// Accuracy over a sweep, including arguments far beyond the quick
// reduction's range and the double closest to a multiple of pi/2.
TEST(PMath, SinCosErrorBoundOverWideSweep) {
  Rng rng(123);
  double worst_sin = 0.0;
  double worst_cos = 0.0;
  const double spans[] = {1.0, 10.0, 1000.0, 2e6, 1e9};
  for (double span : spans) {
    for (int i = 0; i < 40000; ++i) {
      const double x = rng.randf_range(-span, span);
      worst_sin = std::max(worst_sin, ulp_error(pmath::sin(x), sinl(static_cast<long double>(x))));
      worst_cos = std::max(worst_cos, ulp_error(pmath::cos(x), cosl(static_cast<long double>(x))));
    }
  }
  for (int i = 0; i < 40000; ++i) {  // every binade up to 2^1000
    const double m = rng.randf_range(1.0, 2.0);
    // The exponent is drawn first so that each binade has the same chance; a uniform draw up to
    // 2^1000 would land almost entirely in the top few.
    const int e = static_cast<int>(rng.randi_range(0, 1000));
    const double x = std::ldexp(m, e);
    worst_sin = std::max(worst_sin, ulp_error(pmath::sin(x), sinl(static_cast<long double>(x))));
    worst_cos = std::max(worst_cos, ulp_error(pmath::cos(x), cosl(static_cast<long double>(x))));
  }
  // 355 and 103993 lie very near whole multiples of pi, as 355/113 and 103993/33102 approximate
  // it. Reducing them cancels most leading digits, so an imprecise pi would show up as a large
  // relative error in the sine.
  const double hard[] = {
      6381956970095103.0 * 0x1p797,  // closest double to a multiple of pi/2
      123456789.0, 1e22, 1647096.0, 1647100.0, 355.0, 103993.0, 1.5707963267948966, 3.141592653589793,
  };
  for (double x : hard) {
    EXPECT_LE(ulp_error(pmath::sin(x), sinl(static_cast<long double>(x))), 1.0) << std::hexfloat << x;
    EXPECT_LE(ulp_error(pmath::cos(x), cosl(static_cast<long double>(x))), 1.0) << std::hexfloat << x;
    EXPECT_LE(ulp_error(pmath::sin(-x), sinl(static_cast<long double>(-x))), 1.0) << std::hexfloat << x;
  }
  EXPECT_LE(worst_sin, 1.0);
  EXPECT_LE(worst_cos, 1.0);
}

TEST(PMath, Atan2AndExpErrorBounds) {
  Rng rng(321);
  double worst_atan2 = 0.0;
  double worst_exp = 0.0;
  for (int i = 0; i < 100000; ++i) {
    double y = rng.randf_range(-100.0, 100.0);
    const double x = rng.randf_range(-100.0, 100.0);
    if (i % 3 == 0) {
      // y shrinks to at most 0.001 in size, so a third of the angles lie close to the x axis.
      y *= 1e-5;  // shallow angles
    }
    worst_atan2 = std::max(worst_atan2, ulp_error(pmath::atan2(y, x), atan2l(y, x)));
    const double a = rng.randf_range(-1e3, 1e3);
    worst_atan2 = std::max(worst_atan2, ulp_error(pmath::atan(a), atanl(a)));
    // Within 700 either way the result neither overflows nor becomes subnormal, and the unit
    // computed by ulp_error holds just for normal doubles.
    const double ex = rng.randf_range(-700.0, 700.0);
    worst_exp = std::max(worst_exp, ulp_error(pmath::exp(ex), expl(ex)));
  }
  EXPECT_LE(worst_atan2, 2.0);
  EXPECT_LE(worst_exp, 1.0);
}

TEST(PMath, NonFiniteAndSignedZero) {
  const double bad[] = {kNaN, kInf, -kInf};
  for (double x : bad) {
    EXPECT_TRUE(std::isnan(pmath::sin(x)));
    EXPECT_TRUE(std::isnan(pmath::cos(x)));
  }
  // The sign bit is tested because -0.0 == 0.0 would hide a lost sign.
  EXPECT_TRUE(std::signbit(pmath::sin(-0.0)));
  EXPECT_EQ(pmath::cos(-0.0), 1.0);

  EXPECT_TRUE(std::isnan(pmath::atan2(kNaN, 1.0)));
  EXPECT_TRUE(std::isnan(pmath::atan2(1.0, kNaN)));
  struct Case {
    double y;
    double x;
    double angle;
  };
  const double pi = pmath::PI;
  // With y zero and x negative or -0.0, the sign of y chooses between pi and -pi. Two infinities
  // count as equal in size, so their angle falls on a diagonal.
  const Case cases[] = {
      {0.0, 0.0, 0.0},         {0.0, -0.0, pi},          {-0.0, -0.0, -pi},       {-0.0, 2.0, -0.0},
      {0.0, -3.0, pi},         {2.0, 0.0, pi / 2},       {-2.0, -0.0, -pi / 2},   {kInf, 5.0, pi / 2},
      {1.0, kInf, 0.0},        {1.0, -kInf, pi},         {-1.0, -kInf, -pi},      {kInf, kInf, pi / 4},
      {-kInf, -kInf, -3 * pi / 4},
  };
  for (const Case& c : cases) {
    const double a = pmath::atan2(c.y, c.x);
    EXPECT_EQ(a, c.angle) << c.y << " " << c.x;
    // The comparison above accepts either zero, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(a), std::signbit(c.angle)) << c.y << " " << c.x;
  }

  EXPECT_TRUE(std::isnan(pmath::exp(kNaN)));
  EXPECT_EQ(pmath::exp(kInf), kInf);
  EXPECT_EQ(pmath::exp(-kInf), 0.0);
  // The largest double has a logarithm of about 709.8, so 710 overflows to infinity; -746 lies
  // below the logarithm of the smallest subnormal, about -745.1, and gives zero.
  EXPECT_EQ(pmath::exp(710.0), kInf);
  EXPECT_EQ(pmath::exp(-746.0), 0.0);
  EXPECT_EQ(pmath::exp(0.0), 1.0);
}

TEST(PMath, RoundingTable) {
  struct Case {
    double x;
    int64_t half_away;
    int64_t whole;
    int64_t floor;
  };
  // The columns differ on negative halves: -2.5 gives -3 away from zero, -2 truncated and -3
  // floored. Finite values beyond int64 saturate, while infinities and NaN give 0. 2^63 is one
  // past the maximum and must be caught before the cast, which would be undefined.
  // 4503599627370497 is 2^52 + 1, where adding 0.5 makes a tie that rounds up to the next integer.
  const Case cases[] = {
      {2.5, 3, 2, 2},
      {-2.5, -3, -2, -3},
      {1.5, 2, 1, 1},
      {-1.5, -2, -1, -2},
      {0.49999999999999994, 0, 0, 0},  // adding 0.5 would round this up
      {-0.5, -1, 0, -1},
      {2.4999999999999996, 2, 2, 2},
      {-0.0, 0, 0, 0},
      {4503599627370497.0, 4503599627370497LL, 4503599627370497LL, 4503599627370497LL},
      {1e300, INT64_MAX, INT64_MAX, INT64_MAX},
      {-1e300, INT64_MIN, INT64_MIN, INT64_MIN},
      {9223372036854775808.0, INT64_MAX, INT64_MAX, INT64_MAX},
      {-9223372036854775808.0, INT64_MIN, INT64_MIN, INT64_MIN},
      {kNaN, 0, 0, 0},
      {kInf, 0, 0, 0},
      {-kInf, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pmath::round_half_away(c.x), c.half_away) << c.x;
    EXPECT_EQ(pmath::whole(c.x), c.whole) << c.x;
    EXPECT_EQ(pmath::floor_to_int(c.x), c.floor) << c.x;
  }
}

TEST(PMath, CellOfPixel) {
  struct Case {
    double px;
    int tile;
    int cell;
  };
  // Cells are floored, not truncated: -1 is in cell -1 and -64.001 in cell -2. A tile size of zero
  // or less acts as 1, so 5.5 gives 5. Non-finite pixels give cell 0 and huge ones saturate at the
  // int limits.
  const Case cases[] = {
      {-1.0, 64, -1}, {0.0, 64, 0},     {63.999, 64, 0},    {64.0, 64, 1},   {-64.0, 64, -1},
      {-64.001, 64, -2}, {5.5, 0, 5},   {5.5, -3, 5},       {kNaN, 64, 0},   {kInf, 64, 0},
      {1e30, 64, INT_MAX}, {-1e30, 64, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pmath::cell_of_px(c.px, c.tile), c.cell) << c.px << " / " << c.tile;
  }
  // Tiles that are not powers of two: the quotient is rounded, the cell is
  // still exact on both sides of every edge.
  const int tiles[] = {3, 7, 10, 48};
  for (int tile : tiles) {
    for (int k = -1000; k <= 1000; ++k) {
      // The products stay within 48000 in size, so each edge is an exact double.
      const double edge = static_cast<double>(k) * tile;
      ASSERT_EQ(pmath::cell_of_px(edge, tile), k) << edge;
      // The nearest double below an edge belongs to the previous cell. For k = 0 it is the
      // smallest negative subnormal, whose quotient by the tile rounds to -0.0, yet the answer
      // must be -1.
      ASSERT_EQ(pmath::cell_of_px(std::nextafter(edge, -kInf), tile), k - 1) << edge;
    }
  }
  // Each axis is mapped separately: -1 falls in cell -1, and 130 / 64 is just over 2.
  EXPECT_EQ(pmath::cell_of_point(Vec2{-1.0, 130.0}, 64), (Cell{-1, 2}));
}

TEST(PMath, ClampAndLerp) {
  EXPECT_EQ(pmath::clampd(5.0, 0.0, 1.0), 1.0);
  EXPECT_EQ(pmath::clampd(-5.0, 0.0, 1.0), 0.0);
  EXPECT_EQ(pmath::clampd(0.25, 0.0, 1.0), 0.25);
  // NaN comes out as the lower bound, so the result always lies within the range.
  EXPECT_EQ(pmath::clampd(kNaN, -2.0, 1.0), -2.0);
  EXPECT_EQ(pmath::lerp(2.0, 6.0, 0.0), 2.0);
  EXPECT_EQ(pmath::lerp(2.0, 6.0, 0.25), 3.0);
  EXPECT_EQ(pmath::lerp(2.0, 6.0, 1.0), 6.0);
}

}  // namespace ewt
