/*
 * Turns a response kind, a frequency and a quality into the five coefficients that process() in
 * the header runs on, all divided by a0 so that the per-sample code needs no division.
 */
#include "sound/synth_filter.h"

#include <algorithm>
#include <cmath>

#include "sound/synth_tools.h"

namespace ewt {

void SynthFilter::retune(Kind kind, double hz, double q) {
  if (!std::isfinite(hz)) hz = 1000.0;
  // A NaN q also lands on this floor, which keeps alpha finite below.
  if (!std::isfinite(q) || q < 0.05) q = 0.05;
  hz = std::clamp(hz, 10.0, 0.45 * SynthTools::RATE);
  const double w0 = SynthTools::TAU * hz / SynthTools::RATE;
  const double cw = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  double b0 = 0.0, b1 = 0.0, b2 = 0.0;
  switch (kind) {
    case Kind::LOWPASS:
      b0 = (1.0 - cw) / 2.0;
      b1 = 1.0 - cw;
      b2 = b0;
      break;
    case Kind::HIGHPASS:
      b0 = (1.0 + cw) / 2.0;
      b1 = -(1.0 + cw);
      b2 = b0;
      break;
    case Kind::BANDPASS:
      b0 = alpha;
      b1 = 0.0;
      b2 = -alpha;
      break;
  }
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = -2.0 * cw / a0;
  a2_ = (1.0 - alpha) / a0;
}

}  // namespace ewt
