/*
 * Produces speech-like lines and cries without real words, by driving formant filters with a
 * buzzing source. A name is looked up in kLines, plan() draws random syllables and lays them out
 * as key points in a Score, and speak() reads those tracks sample by sample to shape pulse, breath
 * and hiss. One generator, seeded from the line's name, serves first the plan and then the
 * rendering, so adding, removing or reordering a draw changes what follows it.
 */
#include "sound/voice_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/rng.h"
#include "sound/synth_filter.h"
#include "sound/synth_tools.h"

namespace ewt {

namespace {

enum class Contour { FALL, RISE, ARCH, SHOUT, GROAN };

// How one speaker sounds.
struct Speaker {
  double f0;        // base pitch in Hz
  double jitter;    // random change of each glottal period (share)
  double fry;       // every other pulse weaker by this share (creaky voice)
  double rasp;      // noise bursts at each glottal closure
  double breath;    // steady breath noise
  double formants;  // factor on all formant frequencies
  double width;     // factor on formant bandwidths
};

// Compared with the human, the goblin has a lower, rougher pitch, weakened alternate pulses, more
// noise and narrower, sharper formants.
constexpr Speaker kHuman{124.0, 0.006, 0.0, 0.04, 0.025, 1.0, 1.0};
constexpr Speaker kGoblin{92.0, 0.035, 0.35, 0.28, 0.05, 1.08, 0.7};

// What one line says, in outline.
struct LineShape {
  const char* name;
  bool goblin;
  int syllables;
  double pace;    // syllables per second
  double pitch;   // factor on the speaker's pitch
  Contour contour;
  bool spoken;    // a voice line (true) or a cry played as an effect
};

// The name is also the random seed, so renaming a line changes how it sounds. Table order is the
// order in which names() returns the spoken lines. A line needs at least one syllable, because
// plan() takes a remainder by that count.
constexpr std::array<LineShape, 20> kLines{{
    {"voice_ok", false, 2, 4.6, 1.0, Contour::FALL, true},
    {"voice_go", false, 2, 5.2, 1.1, Contour::ARCH, true},
    {"voice_ready", false, 3, 5.0, 1.02, Contour::ARCH, true},
    {"voice_built", false, 4, 5.2, 0.98, Contour::FALL, true},
    {"voice_enemy", false, 3, 6.2, 1.22, Contour::RISE, true},
    {"voice_charge", false, 2, 3.0, 1.35, Contour::SHOUT, true},
    {"voice_alarm", false, 5, 7.0, 1.3, Contour::SHOUT, true},
    {"voice_cant", false, 3, 4.8, 0.95, Contour::FALL, true},
    {"voice_die", false, 2, 2.2, 1.05, Contour::GROAN, true},
    {"voice_low_food_human", false, 6, 5.4, 1.0, Contour::FALL, true},
    {"voice_low_wood_human", false, 6, 5.6, 1.02, Contour::FALL, true},
    {"voice_low_gold_human", false, 5, 5.2, 1.0, Contour::ARCH, true},
    {"voice_low_food_goblin", true, 5, 5.0, 1.0, Contour::FALL, true},
    {"voice_low_wood_goblin", true, 6, 5.2, 1.02, Contour::FALL, true},
    {"voice_low_gold_goblin", true, 5, 4.8, 1.0, Contour::ARCH, true},
    {"voice_cap_human", false, 7, 5.6, 1.0, Contour::ARCH, true},
    {"voice_cap_goblin", true, 6, 5.0, 1.0, Contour::ARCH, true},
    {"goblin_yell", true, 2, 3.2, 1.55, Contour::SHOUT, false},
    {"death", false, 2, 2.6, 1.0, Contour::GROAN, false},
    {"death_goblin", true, 2, 2.8, 1.25, Contour::GROAN, false},
}};

struct Vowel {
  double f1, f2, f3;
};

// a, e, i, o, u, ae, uh
constexpr std::array<Vowel, 7> kVowels{{
    {730, 1090, 2440},
    {530, 1840, 2480},
    {300, 2200, 2950},
    {570, 840, 2410},
    {330, 900, 2240},
    {660, 1700, 2400},
    {620, 1200, 2550},
}};
constexpr std::array<int, 3> kOpenVowels{0, 5, 3};  // for shouts and groans
constexpr Vowel kNasal{280, 1150, 2350};

enum class Onset { NONE, STOP, HISS, NASAL };

// Pitch and level over time as straight lines between key points.
class KeyTrack {
 public:
  // Times are kept sorted by moving a late arrival up to the last key. Two keys at the same time
  // make a step, and the later one takes effect.
  void add(double time, double value) {
    if (!times_.empty() && time < times_.back()) time = times_.back();
    times_.push_back(time);
    values_.push_back(value);
  }
  // Values asked for in rising time order; the cursor remembers the place.
  double value_at(double time, std::size_t& cursor) const {
    if (times_.empty()) return 0.0;
    while (cursor + 1 < times_.size() && times_[cursor + 1] <= time) ++cursor;
    // Before the first key its value holds, and after the last key that one holds. This is why the
    // formant tracks need no key at time 0.
    if (cursor + 1 >= times_.size() || time <= times_[cursor]) return values_[cursor];
    const double span = times_[cursor + 1] - times_[cursor];
    if (span <= 0.0) return values_[cursor + 1];
    const double f = (time - times_[cursor]) / span;
    return values_[cursor] + (values_[cursor + 1] - values_[cursor]) * f;
  }

 private:
  std::vector<double> times_;
  std::vector<double> values_;
};

// Returns a pitch factor for position x, 0 to 1, within the line. FALL, for example, goes from
// 1.04 through 1.01 at the middle to 0.84 at the end. SHOUT climbs to about 1.2 at 0.65, then
// drops to 0.955.
double contour_at(Contour c, double x) {
  x = std::clamp(x, 0.0, 1.0);
  const double pi = SynthTools::TAU / 2.0;
  switch (c) {
    case Contour::FALL:
      return 1.04 + 0.07 * std::sin(pi * x) - 0.2 * x;
    case Contour::RISE:
      return 0.95 + 0.28 * x * x;
    case Contour::ARCH:
      return 0.94 + 0.18 * std::sin(pi * x);
    case Contour::SHOUT:
      return x < 0.65 ? 1.12 + 0.12 * x : 1.2 - 0.7 * (x - 0.65);
    case Contour::GROAN:
      return 1.18 - 0.5 * x;
  }
  return 1.0;
}

// The key points of a line: pitch, voicing, formants and consonant noise.
struct Score {
  KeyTrack f0, voice, f1, f2, f3, hiss, hiss_hz;
  double length = 0.0;
};

// Walks through the syllables with t as the start of the current one, adding onset keys, then
// vowel keys, then an end key that becomes the next t. Pitch is laid out in a second pass, because
// its contour depends on the total length, which is known only after the first.
Score plan(const LineShape& line, const Speaker& who, Rng& rng) {
  Score s;
  const bool loud = line.contour == Contour::SHOUT || line.contour == Contour::GROAN;
  // The stress falls on the first or second syllable.
  const int stressed = static_cast<int>(rng.randi() % static_cast<uint32_t>(std::min(2, line.syllables)));
  double t = 0.03;
  int last_vowel = -1;
  std::vector<double> syllable_starts;
  s.voice.add(0.0, 0.0);
  s.hiss.add(0.0, 0.0);
  s.hiss_hz.add(0.0, 3000.0);
  for (int i = 0; i < line.syllables; ++i) {
    const double jitter = 0.8 + 0.4 * rng.randf();
    // Durations vary by 20 percent either way: at a pace of 5 syllables per second, d lies between
    // 0.16 and 0.24 s.
    const double d = jitter / line.pace;
    int vowel = 0;
    if (loud) {
      vowel = kOpenVowels[static_cast<std::size_t>(rng.randi() % kOpenVowels.size())];
    } else {
      // Redraws so that neighbouring syllables differ in vowel. Loud lines skip this and may
      // repeat an open vowel.
      do {
        vowel = static_cast<int>(rng.randi() % kVowels.size());
      } while (vowel == last_vowel);
    }
    last_vowel = vowel;
    const Vowel& v = kVowels[static_cast<std::size_t>(vowel)];
    Onset onset = Onset::NONE;
    const uint32_t pick = rng.randi() % 10;
    // The first syllable of a loud line gets no random consonant, yet pick has been drawn
    // regardless. Otherwise the odds are 4 in 10 for a stop, 2 for a hiss, 2 for a nasal and 2 for
    // none.
    if (i > 0 || !loud) {
      if (pick < 4) {
        onset = Onset::STOP;
      } else if (pick < 6) {
        onset = Onset::HISS;
      } else if (pick < 8) {
        onset = Onset::NASAL;
      }
    }
    if (line.contour == Contour::SHOUT && i == 0) onset = Onset::NASAL;  // "w..."
    const double level = (i == stressed ? 1.0 : 0.78) * (loud ? 1.0 : 0.95);
    double vowel_at = t;
    switch (onset) {
      case Onset::NONE:
        vowel_at = t + 0.02;
        break;
      case Onset::STOP: {
        // A closure, then a short burst of noise.
        s.voice.add(t, 0.05);
        s.voice.add(t + 0.035, 0.0);
        const double hz = 1500.0 + 2500.0 * rng.randf();
        s.hiss_hz.add(t + 0.035, hz);
        // This zero key holds the noise silent up to the burst. Without it the level would climb
        // slowly from the previous key, since values are joined by straight lines.
        s.hiss.add(t + 0.034, 0.0);
        s.hiss.add(t + 0.038, 0.6);
        s.hiss.add(t + 0.055, 0.0);
        vowel_at = t + 0.06;
        break;
      }
      case Onset::HISS: {
        const double hz = rng.randf() < 0.5 ? 5200.0 : 2800.0;  // "s" or "sh"
        s.voice.add(t, 0.0);
        s.hiss_hz.add(t, hz);
        s.hiss.add(t, 0.0);
        s.hiss.add(t + 0.02, 0.45);
        s.hiss.add(t + 0.065, 0.35);
        s.hiss.add(t + 0.08, 0.0);
        vowel_at = t + 0.08;
        break;
      }
      case Onset::NASAL:
        // The nasal formants are set twice, 50 ms apart, to hold them steady before they glide to
        // the vowel.
        s.voice.add(t, 0.35 * level);
        s.f1.add(t, kNasal.f1);
        s.f2.add(t, kNasal.f2);
        s.f3.add(t, kNasal.f3);
        s.voice.add(t + 0.05, 0.4 * level);
        s.f1.add(t + 0.05, kNasal.f1);
        s.f2.add(t + 0.05, kNasal.f2);
        s.f3.add(t + 0.05, kNasal.f3);
        vowel_at = t + 0.07;
        break;
    }
    // Leaves the vowel at least 60 ms when the onset uses up a short syllable. With d = 0.114
    // after a hiss, the vowel starts at t + 0.08 and the end moves from t + 0.114 to t + 0.14.
    const double end = std::max(vowel_at + 0.06, t + d);
    const bool last = i + 1 == line.syllables;
    s.voice.add(vowel_at + 0.025, level);
    s.f1.add(vowel_at + 0.02, v.f1);
    s.f2.add(vowel_at + 0.02, v.f2);
    s.f3.add(vowel_at + 0.02, v.f3);
    // In a very short last syllable this time can lie before the key at vowel_at + 0.025; add()
    // then moves it up, so the order still holds.
    s.voice.add(end - (last ? 0.09 : 0.035), level * (last ? 0.85 : 0.9));
    s.f1.add(end - 0.03, v.f1);
    s.f2.add(end - 0.03, v.f2);
    s.f3.add(end - 0.03, v.f3);
    s.voice.add(end, last ? 0.0 : 0.25);
    syllable_starts.push_back(vowel_at);
    t = end;
  }
  s.length = t + 0.05;
  s.voice.add(s.length, 0.0);
  // Pitch: the contour over the line, stressed syllables a little higher.
  const double base = who.f0 * line.pitch;
  const std::size_t n = syllable_starts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double x = syllable_starts[i] / s.length;
    const double lift = static_cast<int>(i) == stressed ? 1.07 : 1.0;
    const double next = i + 1 < n ? syllable_starts[i + 1] : s.length;
    // Two pitch keys per syllable: a slightly low one just before the vowel and the full value
    // midway to the next, which gives a small rise into it.
    s.f0.add(syllable_starts[i] - 0.02, base * contour_at(line.contour, x) * lift * 0.97);
    s.f0.add((syllable_starts[i] + next) / 2.0, base * contour_at(line.contour, x) * lift);
  }
  s.f0.add(s.length, base * contour_at(line.contour, 1.0) * 0.95);
  return s;
}

// Runs the source-filter loop: a pulse train plus air noise goes through three parallel formant
// filters, and consonant hiss is added beside them through its own filter. The result is only
// scaled down if it passes full scale, so matching loudness is left to the caller.
SoundBuffer speak(const LineShape& line) {
  const Speaker& who = line.goblin ? kGoblin : kHuman;
  Rng rng(SynthTools::seed_of(line.name));
  const Score s = plan(line, who, rng);
  const bool shout = line.contour == Contour::SHOUT;
  const double rasp = who.rasp * (shout ? 1.8 : 1.0);
  const auto count = static_cast<std::size_t>(SynthTools::frames(s.length));
  std::vector<double> out(count, 0.0);
  SynthFilter tilt(SynthFilter::Kind::LOWPASS, shout ? 4200.0 : 2600.0, 0.6);
  SynthFilter r1, r2, r3;
  SynthFilter hiss_filter(SynthFilter::Kind::BANDPASS, 3000.0, 1.6);
  // One cursor per track, because the tracks advance past their keys at different moments and the
  // Score itself is const.
  std::size_t c_f0 = 0, c_voice = 0, c_f1 = 0, c_f2 = 0, c_f3 = 0, c_hiss = 0, c_hz = 0;
  double phase = 0.0;
  double period_jitter = 0.0;
  double pulse_gain = 1.0;
  int64_t periods = 0;
  double f1 = 0.0, f2 = 0.0, f3 = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / SynthTools::RATE;
    const double f0 = s.f0.value_at(t, c_f0) * (1.0 + period_jitter);
    const double voice = s.voice.value_at(t, c_voice);
    // Runs at i = 0 too, which sets the formant filters before their first sample; until then they
    // would pass everything through.
    if (i % 32 == 0) {
      f1 = s.f1.value_at(t, c_f1) * who.formants;
      f2 = s.f2.value_at(t, c_f2) * who.formants;
      f3 = s.f3.value_at(t, c_f3) * who.formants;
      // Quality is centre over bandwidth. An f1 of 730 Hz gives 730 / 90, about 8.1, for the human
      // and 788.4 / 63, about 12.5, for the goblin.
      r1.retune(SynthFilter::Kind::BANDPASS, f1, f1 / (90.0 * who.width));
      r2.retune(SynthFilter::Kind::BANDPASS, f2, f2 / (120.0 * who.width));
      r3.retune(SynthFilter::Kind::BANDPASS, f3, f3 / (160.0 * who.width));
      hiss_filter.retune(SynthFilter::Kind::BANDPASS, s.hiss_hz.value_at(t, c_hz), 1.6);
    }
    const double dt = std::clamp(f0 / SynthTools::RATE, 0.0, 0.4);
    phase += dt;
    if (phase >= 1.0) {
      phase -= 1.0;
      ++periods;
      // Drawn once per period, so the pitch deviation stays fixed within a cycle. With a jitter of
      // 0.035 it is at most 3.5 percent.
      period_jitter = who.jitter * SynthTools::noise(rng);
      // Weakening alternate pulses makes the pattern repeat at half the pitch, heard as a creak.
      // The goblin's odd periods play at 0.65.
      pulse_gain = (periods % 2 == 1) ? 1.0 - who.fry : 1.0;
    }
    // A falling ramp with a sharp closure, tilted like a glottal pulse.
    const double pulse = tilt.process(-SynthTools::saw(phase, dt)) * pulse_gain;
    // Rasp is strongest in the first quarter of the cycle. In a goblin shout the noise share is
    // 0.05 + 0.504 there and 0.05 + 0.126 in the rest.
    const double closure = phase < 0.25 ? 1.0 : 0.25;
    const double air = SynthTools::noise(rng) * (who.breath + rasp * closure);
    const double source = (pulse + air) * voice;
    const double voiced = r1.process(source) + 0.55 * r2.process(source) + 0.3 * r3.process(source);
    // Noise is drawn and filtered even while the hiss level is 0, so the number of draws per
    // sample does not depend on the hiss track.
    const double hiss = hiss_filter.process(SynthTools::noise(rng)) * s.hiss.value_at(t, c_hiss);
    out[i] = voiced + 0.5 * hiss;
  }
  return SynthTools::to_buffer(out);
}

const LineShape* find(const std::string& name) {
  for (const LineShape& line : kLines) {
    if (name == line.name) return &line;
  }
  return nullptr;
}

}  // namespace

// Leaves out the cries, which render() still accepts by name.
std::vector<std::string> VoiceSynth::names() {
  std::vector<std::string> out;
  for (const LineShape& line : kLines) {
    if (line.spoken) out.emplace_back(line.name);
  }
  return out;
}

// An unknown name gives a default-constructed buffer.
SoundBuffer VoiceSynth::render(const std::string& name) {
  const LineShape* line = find(name);
  if (line == nullptr) return {};
  return speak(*line);
}

}  // namespace ewt
