/*
 * Supplies the numeric ground the synthesisers stand on: seeds, noise, oscillators, unit
 * conversions and the last steps from a double mix to float samples. An instrument works in
 * doubles without a ceiling, then to_buffer() or to_stereo() scales and converts the mix.
 * normalise() works on the resulting buffer, measuring its peak and loudest window before applying
 * one gain. The sine table is the one piece of shared state and is constant once built.
 */
#include "sound/synth_tools.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ewt {

namespace {

// A NaN or infinite sample becomes silence. mix_peak() skips such values as well, so one bad
// sample cannot spoil the gain of the whole mix.
float clamp_sample(double v, double gain) {
  if (!std::isfinite(v)) return 0.0f;
  return static_cast<float>(std::clamp(v * gain, -1.0, 1.0));
}

double mix_peak(const std::vector<double>& mix) {
  double p = 0.0;
  for (const double v : mix) {
    if (std::isfinite(v)) p = std::max(p, std::fabs(v));
  }
  return p;
}

// A mix louder than full scale is scaled down whole rather than clipped;
// the loudness pass sets the final level afterwards.
double fit_gain(double peak) { return peak > 1.0 ? 1.0 / peak : 1.0; }

}  // namespace

uint64_t SynthTools::seed_of(std::string_view name) {
  uint64_t h = 14695981039346656037ULL;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

const double* SynthTools::sine_table() {
  // Built once, on first use. The extra entry at the end lets sine() read t[i + 1] for the last
  // interval without wrapping the index.
  static const std::array<double, SINE_SIZE + 1> table = [] {
    std::array<double, SINE_SIZE + 1> t{};
    for (int i = 0; i <= SINE_SIZE; ++i) {
      t[static_cast<std::size_t>(i)] = std::sin(TAU * i / SINE_SIZE);
    }
    return t;
  }();
  return table.data();
}

double SynthTools::noise(Rng& rng) {
  // Maps a 32-bit draw linearly: 0 gives -1 and 2147483648 gives 0.
  return static_cast<double>(rng.randi()) * (2.0 / 4294967296.0) - 1.0;
}

double SynthTools::hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double SynthTools::db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

int64_t SynthTools::frames(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
  return static_cast<int64_t>(std::llround(seconds * RATE));
}

// Polynomial rounding of a jump at the phase wrap, spread over one sample on either side. It runs
// from -1 just after the wrap to +1 just before it, so saw() passes through 0 on both sides
// instead of leaping from 1 to -1.
double SynthTools::blep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

double SynthTools::saw(double phase, double dt) { return 2.0 * phase - 1.0 - blep(phase, dt); }

double SynthTools::square(double phase, double dt) {
  double v = phase < 0.5 ? 1.0 : -1.0;
  v += blep(phase, dt);
  // The falling edge sits half a cycle away, so the phase is shifted to bring that edge to the
  // wrap point, and its correction has the opposite sign.
  double shifted = phase + 0.5;
  if (shifted >= 1.0) shifted -= 1.0;
  v -= blep(shifted, dt);
  return v;
}

double SynthTools::peak(const std::vector<float>& samples) {
  double p = 0.0;
  for (const float s : samples) p = std::max(p, static_cast<double>(std::fabs(s)));
  return p;
}

double SynthTools::rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0.0;
  double sum = 0.0;
  for (const float s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

double SynthTools::loudest_rms(const SoundBuffer& sound, double window_s) {
  const std::size_t n = sound.samples.size();
  if (n == 0) return 0.0;
  const auto ch = static_cast<std::size_t>(std::max(1, sound.channels));
  std::size_t window = static_cast<std::size_t>(std::max<int64_t>(1, frames(window_s))) * ch;
  window = std::min(window, n);
  const std::size_t step = std::max<std::size_t>(1, window / 2);
  double best = 0.0;
  for (std::size_t start = 0;; start += step) {
    // The last window is pulled back to end exactly at the final sample. With n = 11, window = 4
    // and step = 2 the starts are 0, 2, 4, 6 and 7.
    if (start + window > n) start = n - window;
    double sum = 0.0;
    for (std::size_t i = start; i < start + window; ++i) {
      const double s = sound.samples[i];
      sum += s * s;
    }
    best = std::max(best, sum / static_cast<double>(window));
    if (start + window >= n) break;
  }
  return std::sqrt(best);
}

void SynthTools::normalise(SoundBuffer& sound, double peak_db, double target_rms, double window_s) {
  const double p = peak(sound.samples);
  const double loud = loudest_rms(sound, window_s);
  if (p <= 1e-9 || loud <= 1e-12) return;
  // The stricter limit wins. Peak 0.5, loudest window 0.1, target 0.2 and a -1 dB ceiling give
  // min(1.78, 2.0), so the sound stays a little under its target.
  const double gain = std::min(db_to_gain(peak_db) / p, target_rms / loud);
  for (float& s : sound.samples) s = static_cast<float>(s * gain);
}

SoundBuffer SynthTools::to_buffer(const std::vector<double>& mono) {
  SoundBuffer out;
  out.rate = static_cast<int>(RATE);
  out.channels = 1;
  const double gain = fit_gain(mix_peak(mono));
  out.samples.resize(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) out.samples[i] = clamp_sample(mono[i], gain);
  return out;
}

SoundBuffer SynthTools::to_stereo(const std::vector<double>& left, const std::vector<double>& right) {
  SoundBuffer out;
  out.rate = static_cast<int>(RATE);
  out.channels = 2;
  const std::size_t n = std::min(left.size(), right.size());
  // One gain for both channels keeps the stereo balance.
  const double gain = fit_gain(std::max(mix_peak(left), mix_peak(right)));
  out.samples.resize(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.samples[2 * i] = clamp_sample(left[i], gain);
    out.samples[2 * i + 1] = clamp_sample(right[i], gain);
  }
  return out;
}

}  // namespace ewt
