/*
 * Checks the synthesis code by measuring the samples it produces instead of comparing them with
 * stored waveforms. Three helpers turn times in seconds into sample indices at the shared rate and
 * read a pitch or a peak from a stretch of a mix. The tests go from the sine table and the level
 * scaling through the filter to whole tones, plucks and envelopes. Each test fills its own
 * buffers, so they can run in any order.
 */
#include "sound/synth_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/rng.h"
#include "sound/synth_filter.h"
#include "sound/synth_tools.h"

namespace ewt {

namespace {

constexpr double kRate = SynthTools::RATE;

// Frequency from the upward zero crossings between two times.
double crossing_hz(const std::vector<double>& s, double from, double to) {
  const auto a = static_cast<std::size_t>(from * kRate);
  const auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
  double first = -1.0, last = -1.0;
  int count = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    if (s[i - 1] < 0.0 && s[i] >= 0.0) {
      // Places the crossing between two samples by a straight line. With -0.25 then 0.75 the
      // fraction is -0.25 / -1.0 = 0.25, a quarter of the way on. The divisor can't be zero,
      // because the first sample is below zero and the second is not.
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0.0) {
        first = at;
      } else {
        ++count;
      }
      last = at;
    }
  }
  // The count is of whole periods, not of crossings: the first crossing only sets the start.
  // Crossings at 0, 100 and 200 give 2 periods over 200 samples, or 441 Hz at 44100 samples a
  // second. Fewer than two crossings give 0.
  return count > 0 ? count * kRate / (last - first) : 0.0;
}

// Frequency of the strongest autocorrelation lag over a stretch.
double autocorrelation_hz(const std::vector<double>& s, double from, double min_hz, double max_hz) {
  // The stretch is not clamped here: the caller must leave 4096 samples plus the longest lag plus
  // one after the start.
  const auto start = static_cast<std::size_t>(from * kRate);
  const std::size_t frame = 4096;
  int best_lag = 0;
  double best = -1.0;
  // The highest frequency gives the shortest lag. Keep the range under an octave or so around the
  // expected pitch, since a periodic sound matches just as well at twice its period. At 44100
  // samples a second, 420 to 1000 Hz searches lags 44 to 105; 600 Hz repeats after 73.5 samples
  // and its double, 147, stays outside.
  for (int lag = static_cast<int>(kRate / max_hz); lag <= static_cast<int>(kRate / min_hz); ++lag) {
    double num = 0.0, e1 = 0.0, e2 = 0.0;
    for (std::size_t i = start; i < start + frame; ++i) {
      num += s[i] * s[i + static_cast<std::size_t>(lag)];
      e1 += s[i] * s[i];
      e2 += s[i + static_cast<std::size_t>(lag)] * s[i + static_cast<std::size_t>(lag)];
    }
    // Dividing by both energies keeps a decaying sound from favouring short lags by loudness
    // alone. The tiny term makes silence score 0 instead of dividing zero by zero.
    const double r = num / std::sqrt(e1 * e2 + 1e-18);
    if (r > best) {
      best = r;
      best_lag = lag;
    }
  }
  // Refine between lags with a parabola through the neighbours.
  auto corr = [&](int lag) {
    double num = 0.0, e1 = 0.0, e2 = 0.0;
    for (std::size_t i = start; i < start + frame; ++i) {
      num += s[i] * s[i + static_cast<std::size_t>(lag)];
      e1 += s[i] * s[i];
      e2 += s[i + static_cast<std::size_t>(lag)] * s[i + static_cast<std::size_t>(lag)];
    }
    return num / std::sqrt(e1 * e2 + 1e-18);
  };
  const double l = corr(best_lag - 1), c = corr(best_lag), r = corr(best_lag + 1);
  // With neighbours 0.8 and 0.9 around a top of 1.0 this is 0.5 * -0.1 / -0.3, about 0.17 of a lag
  // towards the higher side. Three equal values divide by zero, and the next line then uses no
  // shift.
  const double shift = 0.5 * (l - r) / (l - 2.0 * c + r);
  return kRate / (best_lag + (std::isfinite(shift) ? shift : 0.0));
}

double peak_of(const std::vector<double>& s, double from, double to) {
  double p = 0.0;
  // The end is exclusive and clamped to the buffer, so a stretch wholly past the end gives 0.
  for (auto i = static_cast<std::size_t>(from * kRate); i < std::min(s.size(), static_cast<std::size_t>(to * kRate)); ++i) {
    p = std::max(p, std::fabs(s[i]));
  }
  return p;
}

TEST(SynthTools, SineTableFollowsTheSine) {
  // Phases are in turns, not radians. The values below 0 and above 1 check the wrapping.
  for (const double c : {0.0, 0.1, 0.25, 0.3333, 0.5, 0.77, 0.999, 1.25, -0.25, 12345.678}) {
    EXPECT_NEAR(SynthTools::sine(c), std::sin(SynthTools::TAU * c), 1e-6) << c;
  }
  EXPECT_EQ(SynthTools::sine(std::nan("")), 0.0);
  EXPECT_EQ(SynthTools::sine(1e300), 0.0);
}

TEST(SynthTools, LoudMixesAreScaledNotClipped) {
  // The loudest value, 4, divides the whole mix, so 1 becomes 0.25 and -2 becomes -0.5. The NaN
  // turns into 0 and doesn't upset the scale.
  const SoundBuffer b = SynthTools::to_buffer({0.0, 1.0, -2.0, 4.0, std::nan("")});
  ASSERT_EQ(b.samples.size(), 5u);
  EXPECT_FLOAT_EQ(b.samples[1], 0.25f);
  EXPECT_FLOAT_EQ(b.samples[2], -0.5f);
  EXPECT_FLOAT_EQ(b.samples[3], 1.0f);
  EXPECT_FLOAT_EQ(b.samples[4], 0.0f);
  // One scale serves both channels, which keeps their balance: the 2.0 in the first also halves
  // the -1.0 in the second. Samples come out interleaved.
  const SoundBuffer st = SynthTools::to_stereo({0.5, 2.0}, {-1.0, 0.0});
  EXPECT_EQ(st.channels, 2);
  EXPECT_EQ(st.samples, (std::vector<float>{0.25f, -0.5f, 1.0f, 0.0f}));
}

TEST(SynthTools, NormaliseReachesTheLevelUnderTheCeiling) {
  struct Case {
    double amp;
    double target_rms;
    double want_peak;
  };
  // A steady sine: RMS is peak / sqrt 2, so a low target sets the level and
  // a high one is stopped by the -1 dB ceiling.
  for (const Case& c : {Case{0.01, 0.2, 0.2 * std::sqrt(2.0)}, Case{3.0, 0.2, 0.2 * std::sqrt(2.0)},
                        Case{0.5, 0.9, std::pow(10.0, -1.0 / 20.0)}}) {
    std::vector<float> s(44100);
    for (std::size_t i = 0; i < s.size(); ++i) {
      s[i] = static_cast<float>(c.amp * std::sin(SynthTools::TAU * 441.0 * static_cast<double>(i) / kRate));
    }
    SoundBuffer b;
    b.samples = s;
    // The first case has to be raised about 28 times and the second lowered, to the same peak of
    // 0.283. An RMS of 0.9 would need a peak of 1.27, so the third stops at 0.891.
    SynthTools::normalise(b, -1.0, c.target_rms, 0.05);
    EXPECT_NEAR(SynthTools::peak(b.samples), c.want_peak, 1e-3) << c.amp << " " << c.target_rms;
  }
  SoundBuffer silent;
  silent.samples.assign(100, 0.0f);
  SynthTools::normalise(silent, -1.0, 0.2, 0.05);
  EXPECT_EQ(SynthTools::peak(silent.samples), 0.0);
}

TEST(SynthFilter, PassesAndStopsTheRightBands) {
  struct Case {
    SynthFilter::Kind kind;
    double cutoff;
    double hz;
    double low, high;  // expected gain range
  };
  for (const Case& c : {Case{SynthFilter::Kind::LOWPASS, 1000.0, 100.0, 0.95, 1.05},
                        Case{SynthFilter::Kind::LOWPASS, 1000.0, 8000.0, 0.0, 0.03},
                        Case{SynthFilter::Kind::HIGHPASS, 1000.0, 8000.0, 0.95, 1.05},
                        Case{SynthFilter::Kind::HIGHPASS, 1000.0, 100.0, 0.0, 0.03},
                        Case{SynthFilter::Kind::BANDPASS, 1000.0, 1000.0, 0.97, 1.03},
                        Case{SynthFilter::Kind::BANDPASS, 1000.0, 4000.0, 0.0, 0.15}}) {
    SynthFilter f(c.kind, c.cutoff, 2.0);
    double peak = 0.0;
    for (int i = 0; i < 44100; ++i) {
      const double y = f.process(std::sin(SynthTools::TAU * c.hz * i / kRate));
      // Only the second half is measured, once the filter has settled; the onset of the sine would
      // otherwise add a transient to the peak.
      if (i > 22050) peak = std::max(peak, std::fabs(y));
    }
    EXPECT_GE(peak, c.low) << c.cutoff << " " << c.hz;
    EXPECT_LE(peak, c.high) << c.cutoff << " " << c.hz;
  }
}

TEST(SynthParts, TonesPlayInTuneAndGlide) {
  std::vector<double> mix;
  SynthTone t;
  t.start = 0.5;
  t.hold = 1.0;
  t.hz = 440.0;
  t.env = {0.01, 0.2, 1.0, 0.05};
  SynthParts::add_tone(mix, t);
  EXPECT_NEAR(static_cast<double>(mix.size()) / kRate, 0.5 + t.env.length(t.hold), 0.01);
  EXPECT_EQ(peak_of(mix, 0.0, 0.5), 0.0);  // nothing before the note starts
  EXPECT_NEAR(crossing_hz(mix, 0.6, 1.4), 440.0, 0.5);
  EXPECT_NEAR(peak_of(mix, 0.8, 1.4), 0.5, 0.01);
  EXPECT_LT(std::fabs(mix.back()), 1e-4);  // ends at silence

  std::vector<double> slide;
  SynthTone g;
  g.hz = 200.0;
  g.hz_end = 600.0;
  g.glide = 0.05;
  g.wave = SynthTone::Wave::SAW;
  g.env = {0.01, 0.2, 1.0, 0.05};
  g.hold = 1.0;
  SynthParts::add_tone(slide, g);
  // Starts well after the 0.05 glide setting, so only the end pitch is in the frame.
  EXPECT_NEAR(autocorrelation_hz(slide, 0.6, 420.0, 1000.0), 600.0, 3.0);
}

TEST(SynthParts, PlucksRingAtTheirPitchAndDieAway) {
  for (const double hz : {110.0, 220.0, 329.63, 523.25}) {
    std::vector<double> mix;
    // A fresh generator with the same seed for each pitch makes a failure repeatable and
    // independent of the pitches before it.
    Rng rng(7);
    SynthParts::add_pluck(mix, 0.0, hz, 0.5, 1.5, 0.6, rng);
    EXPECT_NEAR(autocorrelation_hz(mix, 0.1, hz * 0.7, hz * 1.4), hz, hz * 0.005) << hz;
    EXPECT_LT(peak_of(mix, 1.2, 1.5), peak_of(mix, 0.0, 0.1) * 0.05) << hz;
  }
}

TEST(SynthEnvelope, StruckSoundsFallAndHeldSoundsWaitForRelease) {
  const SynthEnvelope struck{0.001, 0.1, 0.0, 0.05};
  const SynthEnvelope held{0.01, 0.1, 0.8, 0.2};
  // The expected tails are 4.6 times the time in force, which is where an exponential fall reaches
  // about 1%: 0.46 from 0.1, 0.23 from 0.05 and 0.92 from 0.2.
  EXPECT_NEAR(struck.length(1e9), 0.001 + 0.46, 0.01);
  EXPECT_NEAR(struck.length(0.05), 0.05 + 0.23, 0.01);  // let go early: the release ends it
  EXPECT_NEAR(held.length(2.0), 2.0 + 0.92, 0.01);
  // A note held "forever" is bounded instead of filling memory.
  std::vector<double> mix;
  SynthTone t;
  t.env = held;
  t.hold = 1e12;
  SynthParts::add_tone(mix, t);
  EXPECT_LE(static_cast<double>(mix.size()) / kRate, 120.01);
}

}  // namespace

}  // namespace ewt
