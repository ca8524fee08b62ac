#pragma once
// A two-pole filter (biquad) for the synthesisers: low-pass, high-pass and
// band-pass (0 dB at the centre). retune() keeps the filter's memory, so a
// sweep can change the frequency while it runs.
namespace ewt {

class SynthFilter {
 public:
  enum class Kind { LOWPASS, HIGHPASS, BANDPASS };

  SynthFilter() = default;  // passes everything through unchanged
  SynthFilter(Kind kind, double hz, double q) { retune(kind, hz, q); }

  // New kind, frequency (clamped to 10 Hz .. 0.45 x the rate) and quality.
  void retune(Kind kind, double hz, double q);
  double process(double x);

 private:
  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double z1_ = 0.0, z2_ = 0.0;
};

}  // namespace ewt
