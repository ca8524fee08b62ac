#pragma once
// A two-pole filter (biquad) for the synthesisers: low-pass, high-pass and
// band-pass (0 dB at the centre). retune() keeps the filter's memory, so a
// sweep can change the frequency while it runs.
#include <cmath>

namespace ewt {

class SynthFilter {
 public:
  enum class Kind { LOWPASS, HIGHPASS, BANDPASS };

  SynthFilter() = default;  // passes everything through unchanged
  SynthFilter(Kind kind, double hz, double q) { retune(kind, hz, q); }

  // New kind, frequency (clamped to 10 Hz .. 0.45 x the rate) and quality.
  void retune(Kind kind, double hz, double q);
  double process(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    if (!std::isfinite(y)) {
      z1_ = 0.0;
      z2_ = 0.0;
      return 0.0;
    }
    // Flush the tail to zero before it turns into slow denormal numbers.
    if (std::fabs(z1_) < 1e-25) z1_ = 0.0;
    if (std::fabs(z2_) < 1e-25) z2_ = 0.0;
    return y;
  }

 private:
  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double z1_ = 0.0, z2_ = 0.0;
};

}  // namespace ewt
