#pragma once
// Small helpers shared by the sound synthesisers: a sine table, white noise
// from a seeded generator, pitch and level conversions, band-limited
// oscillators and the loudness pass every finished sound goes through.
//
// Everything here is a pure function of its arguments (noise draws from the
// caller's generator), so the same name always renders the same samples.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/rng.h"
#include "platform/sound_buffer.h"

namespace ewt {

class SynthTools {
 public:
  static constexpr double RATE = 44100.0;
  static constexpr double TAU = 6.283185307179586;

  // A stable 64-bit seed from a sound name (FNV-1a), so every sound has its
  // own fixed noise.
  static uint64_t seed_of(std::string_view name);

  // sin(2 pi cycles) from a table with linear interpolation; any real phase
  // (a phase too large to hold a fraction gives 0).
  static double sine(double cycles) {
    if (!(cycles < 1e15 && cycles > -1e15)) return 0.0;
    double frac = cycles - static_cast<double>(static_cast<int64_t>(cycles));
    if (frac < 0.0) frac += 1.0;
    const double pos = frac * SINE_SIZE;
    int i = static_cast<int>(pos);
    if (i >= SINE_SIZE) i = SINE_SIZE - 1;
    const double* t = sine_table();
    return t[i] + (t[i + 1] - t[i]) * (pos - i);
  }
  // Uniform white noise in [-1, 1).
  static double noise(Rng& rng);
  // Frequency of a MIDI note number (69 = A 440 Hz).
  static double hz(double midi);
  static double db_to_gain(double db);
  // Whole samples in a span of seconds (never negative).
  static int64_t frames(double seconds);

  // Band-limited sawtooth and square in -1..1 for a phase in [0, 1) that
  // advances by dt cycles per sample.
  static double saw(double phase, double dt);
  static double square(double phase, double dt);

  // Largest absolute sample.
  static double peak(const std::vector<float>& samples);
  // Root mean square over all samples.
  static double rms(const std::vector<float>& samples);
  // The loudest root mean square over windows of window_s seconds (half
  // overlapping); how loud a short sound feels at its strongest.
  static double loudest_rms(const SoundBuffer& sound, double window_s);

  // Scales a sound so that its loudest window of window_s seconds reaches
  // target_rms, but never lets the peak pass peak_db (dBFS). Silent sounds
  // stay silent.
  static void normalise(SoundBuffer& sound, double peak_db, double target_rms, double window_s);

  // Turns a mono mix into a buffer; a mix above full scale is scaled down
  // as a whole, never clipped.
  static SoundBuffer to_buffer(const std::vector<double>& mono);
  // Interleaves two channels into a stereo buffer, scaled like to_buffer.
  static SoundBuffer to_stereo(const std::vector<double>& left, const std::vector<double>& right);

 private:
  static constexpr int SINE_SIZE = 4096;
  static const double* sine_table();
  static double blep(double t, double dt);
};

}  // namespace ewt
