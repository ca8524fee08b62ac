#include "core/pmath.h"

#include <bit>
#include <climits>
#include <cmath>
#include <limits>

namespace ewt::pmath {

namespace {

// ---------------------------------------------------------------------------
// Double-double helpers (exact error terms; valid because nothing is fused).

struct DD {
  double hi;
  double lo;
};

// s + e == a + b exactly.
DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Splits a into two 26-bit halves (|a| well below the overflow range).
void split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

// p + e == a * b exactly.
DD two_prod(double a, double b) {
  const double p = a * b;
  double ah = 0.0;
  double al = 0.0;
  double bh = 0.0;
  double bl = 0.0;
  split(a, ah, al);
  split(b, bh, bl);
  const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

// 2^e for e in -1022..1023, built from the bits.
double pow2(int e) {
  return std::bit_cast<double>(static_cast<uint64_t>(1023 + e) << 52);
}

double quiet_nan() { return std::numeric_limits<double>::quiet_NaN(); }

// ---------------------------------------------------------------------------
// Constants. pi/2 and pi as a sum of two doubles; pi/2 also in three parts of
// 33, 33 and 53 bits for the quick reduction (the first two times any
// n < 2^20 are exact products).

constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio4 = 0x1.921fb54442d18p-1;  // just below the true pi/4
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Part1 = 0x1.921fb544p+0;
constexpr double kPio2Part2 = 0x1.0b4611a6p-34;
constexpr double kPio2Part3 = 0x1.3198a2e037073p-69;
// Beyond this the quick reduction's n could reach 2^20; (2^20 - 1.5) pi/2 is
// about 1647096.
constexpr double kQuickLimit = 1.6e6;

// The first 1280 bits of the binary fraction of 2/pi, most significant first.
constexpr uint32_t kTwoOverPiBits[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};

// ---------------------------------------------------------------------------
// Argument reduction: x = q * pi/2 + (hi + lo) with |hi + lo| <= about pi/4.

struct Reduced {
  unsigned quadrant;  // q mod 4
  double hi;
  double lo;
};

// Word k of a little-endian array of 32-bit words; 0 outside it.
uint64_t word_at(const uint32_t* words, int count, int k) { return k >= 0 && k < count ? words[k] : 0; }

// The 64 bits starting at bit `low` (0 = least significant) of a
// little-endian array of 32-bit words; bits below 0 or above the top are 0.
uint64_t bits_at(const uint32_t* words, int count, int low) {
  const int w = low >= 0 ? low / 32 : -((31 - low) / 32);  // floor division
  const int sh = low - w * 32;
  const uint64_t w0 = word_at(words, count, w);
  const uint64_t w1 = word_at(words, count, w + 1);
  const uint64_t w2 = word_at(words, count, w + 2);
  if (sh == 0) {
    return w0 | (w1 << 32);
  }
  return (w0 >> sh) | (w1 << (32 - sh)) | (w2 << (64 - sh));
}

// Exact reduction for any finite ax >= 1: ax * 2/pi is formed with 192 bits
// of 2/pi around the binary point, enough for the full 53-bit significand
// plus the worst cancellation any double can show (about 2^-61).
Reduced reduce_exact(double ax) {
  const uint64_t u = std::bit_cast<uint64_t>(ax);
  const int biased = static_cast<int>((u >> 52) & 0x7FF);
  const uint64_t m = (u & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int e = biased - 1075;  // ax = m * 2^e

  // Bits k0 .. k0+191 of 2/pi (bit 1 is the first after the point). Earlier
  // bits only add multiples of 4 to ax * 2/pi.
  const int k0 = e - 1 > 1 ? e - 1 : 1;
  const int first = k0 - 1;  // zero-based index of bit k0
  const int wi = first / 32;
  const int sh = first % 32;
  uint32_t slice[6];  // slice[0] most significant
  for (int j = 0; j < 6; ++j) {
    const uint64_t a = kTwoOverPiBits[wi + j];
    const uint64_t b = kTwoOverPiBits[wi + j + 1];
    slice[j] = static_cast<uint32_t>(((a << 32 | b) >> (32 - sh)) & 0xFFFFFFFFu);
  }

  // P = m * slice, little-endian 32-bit words.
  uint32_t p[8] = {};
  const uint64_t mw[2] = {m & 0xFFFFFFFFu, m >> 32};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 6; ++j) {
      const int pos = i + j;
      const uint64_t s = static_cast<uint64_t>(slice[5 - j]);
      const uint64_t t = mw[i] * s + p[pos] + carry;
      p[pos] = static_cast<uint32_t>(t & 0xFFFFFFFFu);
      carry = t >> 32;
    }
    for (int pos = i + 6; pos < 8 && carry != 0; ++pos) {
      const uint64_t t = static_cast<uint64_t>(p[pos]) + carry;
      p[pos] = static_cast<uint32_t>(t & 0xFFFFFFFFu);
      carry = t >> 32;
    }
  }

  // ax * 2/pi == P * 2^-bp (mod 4).
  const int bp = k0 + 191 - e;
  unsigned quadrant = static_cast<unsigned>(bits_at(p, 8, bp) & 3u);

  // Fraction: the bits below bp.
  uint32_t f[8] = {};
  for (int i = 0; i < 8; ++i) {
    const int lo_bit = i * 32;
    if (lo_bit + 32 <= bp) {
      f[i] = p[i];
    } else if (lo_bit < bp) {
      f[i] = p[i] & ((1u << (bp - lo_bit)) - 1u);
    }
  }
  bool negative = false;
  if (bits_at(f, 8, bp - 1) & 1u) {
    // Fraction >= 1/2: use fraction - 1 and the next quadrant.
    negative = true;
    quadrant = (quadrant + 1) & 3u;
    uint64_t borrow = 0;
    for (int i = 0; i < 8; ++i) {  // f = 2^bp - f: negate, then mask below
      const uint64_t word = f[i];
      const uint64_t t = (0ULL - word) - borrow;
      f[i] = static_cast<uint32_t>(t & 0xFFFFFFFFu);
      borrow = (word != 0 || borrow != 0) ? 1 : 0;
    }
    for (int i = 0; i < 8; ++i) {  // drop the bits at and above bp
      const int lo_bit = i * 32;
      if (lo_bit >= bp) {
        f[i] = 0;
      } else if (lo_bit + 32 > bp) {
        f[i] &= (1u << (bp - lo_bit)) - 1u;
      }
    }
  }

  int top = -1;
  for (int i = 7; i >= 0 && top < 0; --i) {
    if (f[i] != 0) {
      top = i * 32 + 31 - std::countl_zero(f[i]);
    }
  }
  if (top < 0) {
    return {quadrant, 0.0, 0.0};  // cannot happen: pi is irrational
  }
  const uint64_t a = bits_at(f, 8, top - 63);
  const uint64_t b = bits_at(f, 8, top - 127);
  const double fhi = static_cast<double>(a >> 11) * pow2(top - 52 - bp);
  const double flo = (static_cast<double>(a & 0x7FF) * 18446744073709551616.0 + static_cast<double>(b)) *
                     pow2(top - 127 - bp);

  // (fhi + flo) * pi/2 as a double-double.
  DD r = two_prod(fhi, kPio2Hi);
  const double err = r.lo + (fhi * kPio2Lo + flo * kPio2Hi);
  r = two_sum(r.hi, err);
  if (negative) {
    r.hi = -r.hi;
    r.lo = -r.lo;
  }
  return {quadrant, r.hi, r.lo};
}

Reduced reduce(double x) {
  const double ax = std::fabs(x);
  if (ax <= kPio4) {
    return {0, x, 0.0};
  }
  if (ax < kQuickLimit) {
    // Cody-Waite: x - n pi/2 with pi/2 in three parts.
    const double n = std::floor(x * kTwoOverPi + 0.5);
    const double t = x - n * kPio2Part1;  // exact
    const double w = n * kPio2Part2;      // exact
    DD r = two_sum(t, -w);
    r = two_sum(r.hi, r.lo - n * kPio2Part3);
    // Close to a multiple of pi/2 the tail's rounding would show; the exact
    // path below handles those rare arguments.
    if (std::fabs(r.hi) > 0x1p-30) {
      const auto q = static_cast<unsigned>(static_cast<int64_t>(n) & 3);
      return {q, r.hi, r.lo};
    }
  }
  Reduced r = reduce_exact(ax);
  if (x < 0.0) {
    r.quadrant = (4u - r.quadrant) & 3u;
    r.hi = -r.hi;
    r.lo = -r.lo;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Kernels on |y + t| <= about pi/4, t a tail below half an ulp of y. Taylor
// series carried far enough that the first omitted term is below 2^-60 of
// the result.

double sin_kernel(double y, double t) {
  const double z = y * y;
  const double v = z * y;
  const double r =
      0x1.1111111111111p-7 +
      z * (-0x1.a01a01a01a01ap-13 +
           z * (0x1.71de3a556c734p-19 +
                z * (-0x1.ae64567f544e4p-26 +
                     z * (0x1.6124613a86d09p-33 +
                          z * (-0x1.ae7f3e733b81fp-41 + z * (0x1.952c77030ad4ap-49 + z * -0x1.2f49b46814157p-57))))));
  // sin(y + t) = sin(y) + t cos(y), cos(y) ~ 1 - z/2 is enough for the tail.
  const double small = v * (-0x1.5555555555555p-3 + z * r) + (t - 0.5 * z * t);
  return y + small;
}

double cos_kernel(double y, double t) {
  const DD zz = two_prod(y, y);
  const double z = zz.hi;
  const double q =
      0x1.5555555555555p-5 +
      z * (-0x1.6c16c16c16c17p-10 +
           z * (0x1.a01a01a01a01ap-16 +
                z * (-0x1.27e4fb7789f5cp-22 +
                     z * (0x1.1eed8eff8d898p-29 +
                          z * (-0x1.93974a8c07c9dp-37 +
                               z * (0x1.ae7f3e733b81fp-45 + z * (-0x1.6827863b97d97p-53 + z * 0x1.e542ba4020225p-62)))))));
  const double hz = 0.5 * z;  // exact
  const double w = 1.0 - hz;
  // cos(y + t) = 1 - (y^2 + 2yt)/2 + z^2 q; (1 - w) - hz is w's rounding error.
  return w + (((1.0 - w) - hz) + (z * z * q - (0.5 * zz.lo + y * t)));
}

// ---------------------------------------------------------------------------
// atan on 0 <= q <= 1 as a double-double. Below 1/8 the series is used
// directly; above, q is moved to the nearest c = k/8 with
// atan(q) = atan(c) + atan((q - c) / (1 + q c)), |d| <= 1/16. Starting the
// table at 1/8 keeps atan(c) and the correction from cancelling.

constexpr double kAtanHi[9] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};
constexpr double kAtanLo[9] = {
    0.0,
    -0x1.cd37686760c17p-59,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.c63aae6f6e918p-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.928df287a668fp-58,
    0x1.2419a87f2a458p-56,
    -0x1.8c34d25aadef6p-56,
    0x1.1a62633145c07p-55,
};

// atan(d) for |d| <= 1/8; the first omitted term is below 2^-60 of d.
double atan_series(double d) {
  const double d2 = d * d;
  const double poly =
      -0x1.5555555555555p-2 +
      d2 * (0x1.999999999999ap-3 +
            d2 * (-0x1.2492492492492p-3 +
                  d2 * (0x1.c71c71c71c71cp-4 +
                        d2 * (-0x1.745d1745d1746p-4 +
                              d2 * (0x1.3b13b13b13b14p-4 +
                                    d2 * (-0x1.1111111111111p-4 +
                                          d2 * (0x1.e1e1e1e1e1e1ep-5 + d2 * -0x1.af286bca1af28p-5)))))));
  return d + d * d2 * poly;
}

DD atan_unit(double q) {
  if (q < 0.125) {
    return {atan_series(q), 0.0};
  }
  const int k = static_cast<int>(std::floor(q * 8.0 + 0.5));
  const double c = k * 0.125;
  const double d = (q - c) / (1.0 + q * c);
  const DD s = two_sum(kAtanHi[k], atan_series(d));
  return two_sum(s.hi, s.lo + kAtanLo[k]);
}

// hi_c + lo_c - (a.hi + a.lo), rounded once at the end.
double dd_minus(double hi_c, double lo_c, DD a) {
  const DD s = two_sum(hi_c, -a.hi);
  return s.hi + (s.lo + (lo_c - a.lo));
}

}  // namespace

// ---------------------------------------------------------------------------

void sincos(double x, double& s, double& c) {
  if (!std::isfinite(x)) {
    s = quiet_nan();
    c = quiet_nan();
    return;
  }
  if (x == 0.0) {
    s = x;  // keeps the sign of zero
    c = 1.0;
    return;
  }
  const Reduced r = reduce(x);
  const double sk = sin_kernel(r.hi, r.lo);
  const double ck = cos_kernel(r.hi, r.lo);
  switch (r.quadrant) {
    case 0:
      s = sk;
      c = ck;
      break;
    case 1:
      s = ck;
      c = -sk;
      break;
    case 2:
      s = -sk;
      c = -ck;
      break;
    default:
      s = -ck;
      c = sk;
      break;
  }
}

double sin(double x) {
  double s = 0.0;
  double c = 0.0;
  sincos(x, s, c);
  return s;
}

double cos(double x) {
  double s = 0.0;
  double c = 0.0;
  sincos(x, s, c);
  return c;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) {
    return quiet_nan();
  }
  const bool neg_y = std::signbit(y);
  const bool neg_x = std::signbit(x);
  double angle = 0.0;  // for |y|, then signed at the end
  if (std::isinf(y)) {
    angle = std::isinf(x) ? (neg_x ? 3.0 * kPio4 : kPio4) : kPio2Hi;
  } else if (std::isinf(x)) {
    angle = neg_x ? kPiHi : 0.0;
  } else if (y == 0.0) {
    angle = neg_x ? kPiHi : 0.0;
  } else if (x == 0.0) {
    angle = kPio2Hi;
  } else {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    DD a{};
    if (ay <= ax) {
      a = atan_unit(ay / ax);
    } else {
      const DD b = atan_unit(ax / ay);
      const DD s = two_sum(kPio2Hi, -b.hi);
      a = two_sum(s.hi, s.lo + (kPio2Lo - b.lo));
    }
    angle = neg_x ? dd_minus(kPiHi, kPiLo, a) : a.hi + a.lo;
  }
  return neg_y ? -angle : angle;
}

double atan(double x) { return atan2(x, 1.0); }

double exp(double x) {
  if (std::isnan(x)) {
    return quiet_nan();
  }
  if (x > 709.782712893384) {
    return std::numeric_limits<double>::infinity();
  }
  if (x < -745.1332191019412) {
    return 0.0;
  }
  // x = k ln2 + r, |r| <= about ln2 / 2; ln2's high part has 42 bits so
  // k * hi is exact for every k in range.
  constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
  constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
  constexpr double kInvLn2 = 0x1.71547652b82fep+0;
  const double k = std::floor(x * kInvLn2 + 0.5);
  const double r_hi = x - k * kLn2Hi;
  const double r = r_hi - k * kLn2Lo;
  const double poly =
      0x1.0000000000000p-1 +
      r * (0x1.5555555555555p-3 +
           r * (0x1.5555555555555p-5 +
                r * (0x1.1111111111111p-7 +
                     r * (0x1.6c16c16c16c17p-10 +
                          r * (0x1.a01a01a01a01ap-13 +
                               r * (0x1.a01a01a01a01ap-16 +
                                    r * (0x1.71de3a556c734p-19 +
                                         r * (0x1.27e4fb7789f5cp-22 +
                                              r * (0x1.ae64567f544e4p-26 +
                                                   r * (0x1.1eed8eff8d898p-29 +
                                                        r * (0x1.6124613a86d09p-33 + r * 0x1.93974a8c07c9dp-37)))))))))));
  const double er = 1.0 + (r + r * r * poly);
  const int ki = static_cast<int>(k);
  if (ki > 1023) {
    return er * 2.0 * pow2(ki - 1);
  }
  if (ki < -1022) {
    return er * pow2(ki + 1000) * pow2(-1000);
  }
  return er * pow2(ki);
}

// ---------------------------------------------------------------------------

namespace {

constexpr double kTwo63 = 9223372036854775808.0;

// v is a whole number or non-finite.
int64_t to_int64(double v) {
  if (!std::isfinite(v)) {
    return 0;
  }
  if (v >= kTwo63) {
    return INT64_MAX;
  }
  if (v < -kTwo63) {
    return INT64_MIN;
  }
  return static_cast<int64_t>(v);
}

}  // namespace

int64_t round_half_away(double x) {
  if (!std::isfinite(x)) {
    return 0;
  }
  const double ax = std::fabs(x);
  double f = std::floor(ax);
  if (ax - f >= 0.5) {  // exact: no rounding in ax - f
    f += 1.0;
  }
  return to_int64(x < 0.0 ? -f : f);
}

int64_t whole(double x) {
  if (!std::isfinite(x)) {
    return 0;
  }
  return to_int64(x < 0.0 ? -std::floor(-x) : std::floor(x));
}

int64_t floor_to_int(double x) {
  if (!std::isfinite(x)) {
    return 0;
  }
  return to_int64(std::floor(x));
}

int cell_of_px(double px, int tile) {
  if (!std::isfinite(px)) {
    return 0;
  }
  const double t = tile < 1 ? 1.0 : static_cast<double>(tile);
  double c = std::floor(px / t);
  // The quotient is rounded; step once if it crossed a cell edge.
  if (std::fabs(c) < 0x1p52) {
    if (c * t > px) {
      c -= 1.0;
    } else if ((c + 1.0) * t <= px) {
      c += 1.0;
    }
  }
  if (c >= static_cast<double>(INT_MAX)) {
    return INT_MAX;
  }
  if (c <= static_cast<double>(INT_MIN)) {
    return INT_MIN;
  }
  return static_cast<int>(c);
}

Cell cell_of_point(Vec2 p, int tile) { return {cell_of_px(p.x, tile), cell_of_px(p.y, tile)}; }

double clampd(double v, double lo, double hi) {
  if (!(v >= lo)) {
    return lo;  // below, or NaN
  }
  return v > hi ? hi : v;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace ewt::pmath
