#pragma once
// Portable math for the rules: the same bits on every machine and compiler.
//
// The platform's sin/cos/atan2/exp may differ in the last bit between
// libraries, versions and optimisation levels, which would split a lockstep
// match. These are our own, built only from +, -, *, /, floor, fabs and bit
// manipulation (the whole build uses -ffp-contract=off, so nothing is fused).
// They are accurate to about one unit in the last place over the whole
// double range and frozen by golden-value tests.
//
// Non-finite input: sin/cos give NaN for NaN and infinities. atan2 and exp
// follow the usual IEEE conventions for infinities (atan2(1, inf) = 0,
// exp(-inf) = 0) and give NaN for NaN.
//
// The conversions from reals to integers never have undefined behaviour:
// NaN and infinities give 0, and finite values beyond the target range are
// clamped to it. Guard with std::isfinite first when 0 is not a sensible
// answer.
#include <cstdint>

#include "core/geometry.h"

namespace ewt::pmath {

inline constexpr double PI = 3.141592653589793;         // nearest double to pi
inline constexpr double TAU = 6.283185307179586;        // 2 pi
inline constexpr double HALF_PI = 1.5707963267948966;   // pi / 2

double sin(double x);
double cos(double x);
// Both at once; the pair equals {sin(x), cos(x)} bit for bit.
void sincos(double x, double& s, double& c);
// Angle of (x, y) in -pi..pi, y first as in C.
double atan2(double y, double x);
double atan(double x);
double exp(double x);

// Nearest whole number, halves away from zero: 2.5 -> 3, -2.5 -> -3.
int64_t round_half_away(double x);
// Cut toward zero: 1.5 -> 1, -1.5 -> -1.
int64_t whole(double x);
// Largest whole number not above x: -0.5 -> -1.
int64_t floor_to_int(double x);
// The cell holding pixel coordinate px for cells of `tile` pixels, floor
// division: with 64-pixel cells, px -1 is in cell -1 and px 64 in cell 1.
// A tile below 1 counts as 1; the result is clamped to the int range.
int cell_of_px(double px, int tile);
Cell cell_of_point(Vec2 p, int tile);

// v limited to lo..hi; NaN gives lo.
double clampd(double v, double lo, double hi);
// a + (b - a) * t, so t = 0 gives a exactly.
double lerp(double a, double b, double t);

}  // namespace ewt::pmath
