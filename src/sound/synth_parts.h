#pragma once
// The instruments of the synthesisers: each call adds one note or event to a
// mono mix (samples at SynthTools::RATE), growing the mix when the note runs
// past its end. Effects and music tracks are built from these.
#include <cstdint>
#include <vector>

#include "core/rng.h"

namespace ewt {

// Level over time of one note: a linear attack, an exponential fall towards
// the sustain level while held, then an exponential release.
struct SynthEnvelope {
  double attack = 0.002;   // seconds to full level
  double decay = 0.2;      // time constant (s) of the fall towards sustain
  double sustain = 0.0;    // level while held (0: a struck sound)
  double release = 0.05;   // time constant (s) after the note is let go

  // Seconds until a note held for hold seconds has faded below -40 dB.
  double length(double hold) const;
};

// A pitched note from one oscillator.
struct SynthTone {
  enum class Wave { SINE, TRIANGLE, SAW, SQUARE };
  double start = 0.0;       // seconds into the mix
  double hold = 1e9;        // note length in seconds (struck sounds: long)
  double hz = 440.0;
  double hz_end = 0.0;      // glide target (0: no glide)
  double glide = 0.05;      // glide time constant in seconds
  double amp = 0.5;
  Wave wave = Wave::SINE;
  SynthEnvelope env;
  double vibrato_hz = 0.0;
  double vibrato_cents = 0.0;
  double cutoff = 0.0;      // low-pass cutoff (0: none) ...
  double cutoff_env = 0.0;  // ... plus this many Hz times the envelope level
  double q = 0.707;

  // A note of one wave at hz from start, held for hold seconds; the other
  // settings stay at their defaults.
  static SynthTone make(Wave wave, double start, double hz, double amp, const SynthEnvelope& env,
                        double hold = 1e9) {
    SynthTone t;
    t.wave = wave;
    t.start = start;
    t.hz = hz;
    t.amp = amp;
    t.env = env;
    t.hold = hold;
    return t;
  }
};

// Filtered noise with an optional frequency sweep.
struct SynthNoise {
  enum class Filter { LOWPASS, HIGHPASS, BANDPASS };
  double start = 0.0;
  double hold = 1e9;
  double amp = 0.5;
  SynthEnvelope env;
  Filter filter = Filter::BANDPASS;
  double hz = 1000.0;       // filter frequency at the start ...
  double hz_end = 0.0;      // ... sweeping towards this (0: fixed)
  double sweep = 0.1;       // sweep time constant in seconds
  double q = 1.0;
  double flutter_hz = 0.0;  // amplitude wobble (a tumbling throw)

  // Noise through one filter at hz from start, held for hold seconds; the
  // other settings stay at their defaults.
  static SynthNoise make(Filter filter, double start, double hz, double q, double amp, const SynthEnvelope& env,
                         double hold = 1e9) {
    SynthNoise n;
    n.filter = filter;
    n.start = start;
    n.hz = hz;
    n.q = q;
    n.amp = amp;
    n.env = env;
    n.hold = hold;
    return n;
  }
};

class SynthParts {
 public:
  static void add_tone(std::vector<double>& out, const SynthTone& tone);
  static void add_noise(std::vector<double>& out, const SynthNoise& noise, Rng& rng);

  // Struck metal, bells, coins: inharmonic partials at hz x ratio, each
  // with its own level and decay time constant.
  static void add_partials(std::vector<double>& out, double start, double hz,
                           const std::vector<double>& ratios, const std::vector<double>& amps,
                           const std::vector<double>& decays, double amp);

  // Two-operator FM bell or electric-piano note: the modulation index falls
  // from index with its own time constant.
  static void add_fm(std::vector<double>& out, double start, double hz, double ratio, double index,
                     double index_decay, double amp, const SynthEnvelope& env, double hold = 1e9);

  // Plucked string (Karplus-Strong) that rings for about t60 seconds;
  // brightness 0..1 shapes the pluck.
  static void add_pluck(std::vector<double>& out, double start, double hz, double amp, double t60,
                        double brightness, Rng& rng);

  // Makes sure the mix holds at least seconds of samples.
  static void reserve(std::vector<double>& out, double seconds);
};

}  // namespace ewt
