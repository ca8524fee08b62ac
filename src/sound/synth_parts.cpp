/*
 * Renders notes and noise events into a mono mix by adding to the samples already there, so events
 * may overlap and come in varied order. An event first builds an EnvelopeRun, which fixes its
 * length in samples, then place() grows the mix and gives the first index, and a loop multiplies
 * oscillator or filtered noise by the envelope level. Partials go through the tone path, while the
 * plucked string has its own decay in a delay line and uses no envelope. Nothing limits the sum
 * here, so a mix can pass full scale.
 */
#include "sound/synth_parts.h"

#include <algorithm>
#include <cmath>

#include "sound/synth_filter.h"
#include "sound/synth_tools.h"

namespace ewt {

namespace {

constexpr double kFadeEnd = 0.003;  // seconds of linear fade at the very end
constexpr double kLongestNote = 120.0;  // seconds; a note held "forever" stops here

// Walks an envelope sample by sample with one multiply per step.
class EnvelopeRun {
 public:
  // The length is kept between one sample and kLongestNote. The default hold of 1e9 seconds still
  // fits in int64_t as a sample count, and for a sustained envelope the upper limit is what ends
  // the note.
  EnvelopeRun(const SynthEnvelope& env, double hold)
      : env_(env),
        hold_(SynthTools::frames(hold)),
        total_(std::clamp<int64_t>(SynthTools::frames(env.length(hold)), 1, SynthTools::frames(kLongestNote))) {
    rise_ = env.attack > 0.0 ? 1.0 / (env.attack * SynthTools::RATE) : 1.0;
    // A zero time constant gives a factor of 0, so the level jumps to its target in one step and
    // nothing is divided by zero.
    fall_ = env.decay > 0.0 ? std::exp(-1.0 / (env.decay * SynthTools::RATE)) : 0.0;
    let_go_ = env.release > 0.0 ? std::exp(-1.0 / (env.release * SynthTools::RATE)) : 0.0;
    fade_ = std::max<int64_t>(1, SynthTools::frames(kFadeEnd));
  }

  int64_t total() const { return total_; }

  double next() {
    // Release is tested first, so a note let go during its attack falls from the level it has
    // reached: with a 0.1 s attack and a 0.05 s hold, it falls from about 0.5.
    if (n_ >= hold_) {
      level_ *= let_go_;
    } else if (rising_) {
      level_ += rise_;
      if (level_ >= 1.0) {
        level_ = 1.0;
        rising_ = false;
      }
    } else {
      level_ = env_.sustain + (level_ - env_.sustain) * fall_;
    }
    double v = level_;
    // The release stops near -40 dB and the length cap can cut a note at full level, so the last
    // 132 samples ramp down to avoid a click. The final sample has left = 1 and is scaled by
    // 1/132.
    const int64_t left = total_ - n_;
    if (left < fade_) v *= static_cast<double>(left) / static_cast<double>(fade_);
    ++n_;
    return v;
  }

 private:
  SynthEnvelope env_;
  int64_t hold_;
  int64_t total_;
  double rise_ = 1.0, fall_ = 0.0, let_go_ = 0.0;
  int64_t fade_ = 1;
  double level_ = 0.0;
  bool rising_ = true;
  int64_t n_ = 0;
};

// Index of the first sample of an event and the mix grown to hold it.
std::size_t place(std::vector<double>& out, double start, int64_t count) {
  // A negative or non-finite start becomes sample 0. Growing the mix may move its storage, so
  // pointers into it must be taken after this call.
  const int64_t first = SynthTools::frames(start);
  const auto end = static_cast<std::size_t>(first + count);
  if (out.size() < end) out.resize(end, 0.0);
  return static_cast<std::size_t>(first);
}

SynthFilter::Kind kind_of(SynthNoise::Filter f) {
  switch (f) {
    case SynthNoise::Filter::LOWPASS:
      return SynthFilter::Kind::LOWPASS;
    case SynthNoise::Filter::HIGHPASS:
      return SynthFilter::Kind::HIGHPASS;
    case SynthNoise::Filter::BANDPASS:
      return SynthFilter::Kind::BANDPASS;
  }
  return SynthFilter::Kind::BANDPASS;
}

constexpr int kRetuneEvery = 32;  // samples between filter updates in a sweep

}  // namespace

// A struck sound (sustain 0) ends once its decay has faded, however long it is held. With the
// defaults and a hold of 1e9 that is 0.002 + 4.6 * 0.2 + 0.003 = 0.925 s. If it is let go sooner,
// the shorter release path wins.
double SynthEnvelope::length(double hold) const {
  const double tail = 4.6;  // time constants to fall by 40 dB; quieter is lost in any mix
  const double held = std::max(hold, attack) + tail * std::max(release, 0.0) + kFadeEnd;
  if (sustain <= 0.0) {
    return std::min(attack + tail * std::max(decay, 0.0) + kFadeEnd, held);
  }
  return held;
}

void SynthParts::reserve(std::vector<double>& out, double seconds) {
  const auto n = static_cast<std::size_t>(SynthTools::frames(seconds));
  if (out.size() < n) out.resize(n, 0.0);
}

namespace {

// The note loop, compiled once per wave shape.
template <SynthTone::Wave W>
void run_tone(std::vector<double>& out, const SynthTone& tone) {
  EnvelopeRun env(tone.env, tone.hold);
  const int64_t count = env.total();
  const std::size_t first = place(out, tone.start, count);
  const double glide_k = tone.glide > 0.0 ? std::exp(-1.0 / (tone.glide * SynthTools::RATE)) : 0.0;
  const bool gliding = tone.hz_end > 0.0;
  const bool filtered = tone.cutoff > 0.0;
  const bool sweeping = filtered && tone.cutoff_env != 0.0;
  SynthFilter filter(SynthFilter::Kind::LOWPASS, tone.cutoff, tone.q);
  const bool vibrato = tone.vibrato_cents != 0.0 && tone.vibrato_hz > 0.0;
  // Cents become a natural-log exponent, since 2^(c/1200) = e^(c/1200 * ln 2). A depth of 50 cents
  // gives about 0.0289.
  const double vibrato_depth = tone.vibrato_cents / 1200.0 * 0.6931471805599453;
  const double vibrato_step = tone.vibrato_hz / SynthTools::RATE;
  constexpr double per_sample = 1.0 / SynthTools::RATE;
  double vibrato_phase = 0.0;
  double hz = tone.hz;
  double phase = 0.0;
  // Valid because place() has already done the resizing and the loop below does not grow the mix.
  double* dst = out.data() + first;
  for (int64_t i = 0; i < count; ++i) {
    const double level = env.next();
    if (gliding) hz = tone.hz_end + (hz - tone.hz_end) * glide_k;
    double f = hz;
    if (vibrato) {
      // 2^x for the few cents of a vibrato, by its series.
      const double x = vibrato_depth * SynthTools::sine(vibrato_phase);
      f *= 1.0 + x + 0.5 * x * x;
      vibrato_phase += vibrato_step;
      if (vibrato_phase >= 1.0) vibrato_phase -= 1.0;
    }
    double dt = f * per_sample;
    // The step stays below half a cycle, so the single subtraction after phase += dt is enough to
    // bring the phase back into [0, 1). The negated test on the next line also turns a NaN step
    // into 0.
    if (dt > 0.49) dt = 0.49;
    if (!(dt > 0.0)) dt = 0.0;
    double v = 0.0;
    if constexpr (W == SynthTone::Wave::SINE) {
      v = SynthTools::sine(phase);
    } else if constexpr (W == SynthTone::Wave::TRIANGLE) {
      v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    } else if constexpr (W == SynthTone::Wave::SAW) {
      v = SynthTools::saw(phase, dt);
    } else {
      v = SynthTools::square(phase, dt);
    }
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    if (filtered) {
      // Retuning costs a sine and a cosine, so it runs once per 32 samples. The cutoff follows the
      // envelope: cutoff 400, cutoff_env 2000 and level 0.5 give 1400 Hz.
      if (sweeping && i % kRetuneEvery == 0) {
        filter.retune(SynthFilter::Kind::LOWPASS, tone.cutoff + tone.cutoff_env * level, tone.q);
      }
      v = filter.process(v);
    }
    dst[i] += v * level * tone.amp;
  }
}

}  // namespace

// Picks the loop instance here once per note, which keeps the wave choice out of the per-sample
// work.
void SynthParts::add_tone(std::vector<double>& out, const SynthTone& tone) {
  switch (tone.wave) {
    case SynthTone::Wave::SINE:
      run_tone<SynthTone::Wave::SINE>(out, tone);
      break;
    case SynthTone::Wave::TRIANGLE:
      run_tone<SynthTone::Wave::TRIANGLE>(out, tone);
      break;
    case SynthTone::Wave::SAW:
      run_tone<SynthTone::Wave::SAW>(out, tone);
      break;
    case SynthTone::Wave::SQUARE:
      run_tone<SynthTone::Wave::SQUARE>(out, tone);
      break;
  }
}

void SynthParts::add_noise(std::vector<double>& out, const SynthNoise& noise, Rng& rng) {
  EnvelopeRun env(noise.env, noise.hold);
  const int64_t count = env.total();
  const std::size_t first = place(out, noise.start, count);
  const SynthFilter::Kind kind = kind_of(noise.filter);
  const double sweep_k = noise.sweep > 0.0 ? std::exp(-1.0 / (noise.sweep * SynthTools::RATE)) : 0.0;
  double hz = noise.hz;
  SynthFilter filter(kind, hz, noise.q);
  for (int64_t i = 0; i < count; ++i) {
    const double level = env.next();
    if (noise.hz_end > 0.0) {
      // The frequency moves on at each sample although the filter is updated less often, so
      // kRetuneEvery changes the smoothness of the sweep but not its speed.
      hz = noise.hz_end + (hz - noise.hz_end) * sweep_k;
      if (i % kRetuneEvery == 0) filter.retune(kind, hz, noise.q);
    }
    double v = filter.process(SynthTools::noise(rng));
    if (noise.flutter_hz > 0.0) {
      const double t = static_cast<double>(i) / SynthTools::RATE;
      // The factor swings between 0.1 and 1.0, so the noise dips without going silent.
      v *= 0.55 + 0.45 * SynthTools::sine(noise.flutter_hz * t);
    }
    out[first + static_cast<std::size_t>(i)] += v * level * noise.amp;
  }
}

void SynthParts::add_partials(std::vector<double>& out, double start, double hz,
                              const std::vector<double>& ratios, const std::vector<double>& amps,
                              const std::vector<double>& decays, double amp) {
  // The shortest list decides how many partials sound; extra entries in the others are ignored.
  const std::size_t n = std::min({ratios.size(), amps.size(), decays.size()});
  for (std::size_t k = 0; k < n; ++k) {
    SynthTone t;
    t.start = start;
    t.hz = hz * ratios[k];
    // Partials from 19845 Hz up are dropped, as they would come close to or pass half the sample
    // rate and fold back as wrong pitches.
    if (t.hz >= 0.45 * SynthTools::RATE) continue;
    t.amp = amp * amps[k];
    t.env.attack = 0.0008;
    t.env.decay = decays[k];
    add_tone(out, t);
  }
}

void SynthParts::add_fm(std::vector<double>& out, double start, double hz, double ratio, double index,
                        double index_decay, double amp, const SynthEnvelope& env_shape, double hold) {
  EnvelopeRun env(env_shape, hold);
  const int64_t count = env.total();
  const std::size_t first = place(out, start, count);
  const double index_k = index_decay > 0.0 ? std::exp(-1.0 / (index_decay * SynthTools::RATE)) : 0.0;
  const double dc = hz / SynthTools::RATE;
  const double dm = hz * ratio / SynthTools::RATE;
  double pc = 0.0, pm = 0.0, idx = index;
  for (int64_t i = 0; i < count; ++i) {
    const double level = env.next();
    const double mod = SynthTools::sine(pm) * idx;
    // The index is in radians while sine() takes cycles, hence the division by TAU.
    const double v = SynthTools::sine(pc + mod / SynthTools::TAU);
    pc += dc;
    pm += dm;
    if (pc >= 1.0) pc -= 1.0;
    if (pm >= 1.0) pm -= 1.0;
    idx *= index_k;
    out[first + static_cast<std::size_t>(i)] += v * level * amp;
  }
}

void SynthParts::add_pluck(std::vector<double>& out, double start, double hz, double amp, double t60,
                           double brightness, Rng& rng) {
  // Written as negated comparisons so that NaN is refused too. Returning here leaves both the mix
  // and the generator untouched.
  if (!(hz > 20.0) || !(t60 > 0.0)) return;
  const double period = SynthTools::RATE / hz;
  // The two-point average in the loop delays by half a sample.
  const double delay = std::max(2.0, period - 0.5);
  const auto size = static_cast<std::size_t>(delay) + 3;
  std::vector<double> line(size, 0.0);
  // Excite with noise, low-passed more for a duller pluck.
  SynthFilter tone(SynthFilter::Kind::LOWPASS, 500.0 + 9000.0 * std::clamp(brightness, 0.0, 1.0), 0.7);
  const auto first_period = static_cast<std::size_t>(period);
  // The loop gain acts once per period, so after t60 * hz periods the level is down to 0.001, or
  // -60 dB. For 441 Hz and 1 s it is about 0.984. The averaging in the loop makes high partials
  // die sooner than that.
  const double loop_gain = std::pow(0.001, 1.0 / (t60 * hz));
  const int64_t count = SynthTools::frames(t60 + kFadeEnd);
  const std::size_t first = place(out, start, count);
  const int64_t fade = SynthTools::frames(0.02);
  const int64_t onset = SynthTools::frames(0.002);
  std::size_t w = 0;
  double prev = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    // Read the sample written `delay` steps ago, between two taps.
    const double pos = static_cast<double>(w) + static_cast<double>(size) - delay;
    // At 441 Hz the period is 100, delay is 99.5 and size is 102. With w = 0, pos is 2.5, so slots
    // 2 and 3, written 100 and 99 steps ago, are blended half and half. Adding size keeps pos
    // positive before the modulo.
    const auto i0 = static_cast<std::size_t>(pos) % size;
    const double frac = pos - std::floor(pos);
    const double a = line[i0];
    const double b = line[(i0 + 1) % size];
    const double delayed = a * (1.0 - frac) + b * frac;
    double v = loop_gain * 0.5 * (delayed + prev);
    prev = delayed;
    // Noise enters for one period only; after that the string rings by feeding back on itself. The
    // number of random draws therefore depends on the pitch.
    if (static_cast<std::size_t>(i) < first_period) v += tone.process(SynthTools::noise(rng));
    line[w] = v;
    w = (w + 1) % size;
    // A two-millisecond onset ramp keeps the pluck from clicking.
    double level = i < onset ? static_cast<double>(i) / static_cast<double>(onset) : 1.0;
    const int64_t left = count - i;
    if (left < fade) level = static_cast<double>(left) / static_cast<double>(fade);
    out[first + static_cast<std::size_t>(i)] += v * amp * level;
  }
}

}  // namespace ewt
