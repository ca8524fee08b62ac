#include "sound/music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "core/rng.h"
#include "sound/synth_filter.h"
#include "sound/synth_parts.h"
#include "sound/synth_tools.h"

namespace ewt {

namespace {

using Wave = SynthTone::Wave;
using Filter = SynthNoise::Filter;

constexpr double kEchoWarmUp = 4.0;  // seconds; the room echo is far below -90 dB by then

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};

// One track's plan: tempo, key, chords per bar and the tune.
struct Song {
  const char* name;
  double bpm;
  int beats;      // per bar
  int bars;
  int root;       // MIDI note of the key's tonic for the melody
  bool minor;
  bool loop;
  double tail;    // seconds of ring-out after the last bar (tracks that end)
  std::vector<int> chords;  // scale degree (0 = tonic) of each bar's chord
  std::string melody;       // one token per eighth note (see Note parsing)
};

struct Note {
  double start;  // seconds
  double length;
  int midi;
};

// Simple room echo: four damped combs and two all-passes per side.
class Room {
 public:
  Room(int spread, double size) {
    const std::array<int, 4> combs{1557, 1617, 1491, 1422};
    for (std::size_t i = 0; i < combs.size(); ++i) {
      combs_[i].line.assign(static_cast<std::size_t>(combs[i] + spread), 0.0);
      combs_[i].feedback = size;
    }
    const std::array<int, 2> passes{556, 225};
    for (std::size_t i = 0; i < passes.size(); ++i) {
      passes_[i].line.assign(static_cast<std::size_t>(passes[i] + spread), 0.0);
    }
  }

  double process(double x) {
    double sum = 0.0;
    for (Comb& c : combs_) {
      const double out = c.line[c.at];
      c.store = out * 0.7 + c.store * 0.3;  // damping: darker echoes
      c.line[c.at] = x + c.store * c.feedback;
      if (++c.at == c.line.size()) c.at = 0;
      sum += out;
    }
    for (Pass& p : passes_) {
      const double held = p.line[p.at];
      const double out = held - sum;
      p.line[p.at] = sum + held * 0.5;
      if (++p.at == p.line.size()) p.at = 0;
      sum = out;
    }
    return sum * 0.25;
  }

 private:
  struct Comb {
    std::vector<double> line;
    std::size_t at = 0;
    double feedback = 0.8;
    double store = 0.0;
  };
  struct Pass {
    std::vector<double> line;
    std::size_t at = 0;
  };
  std::array<Comb, 4> combs_;
  std::array<Pass, 2> passes_;
};

// Puts a track together section by section, then mixes it.
class Band {
 public:
  enum Section { BASS, CHORDS, LEAD, DRUMS, SECTION_COUNT };

  explicit Band(const Song& song) : song_(song), rng_(SynthTools::seed_of(song.name)) {}

  double step() const { return 30.0 / song_.bpm; }  // an eighth note
  double beat() const { return 60.0 / song_.bpm; }
  double bar() const { return beat() * song_.beats; }
  double bar_start(int bar) const { return bar * this->bar(); }
  int bars() const { return song_.bars; }
  int chord(int bar) const {
    return song_.chords.empty() ? 0 : song_.chords[static_cast<std::size_t>(bar) % song_.chords.size()];
  }
  Rng& rng() { return rng_; }
  double humanise(double seconds) { return seconds + 0.006 * rng_.randf(); }

  // MIDI note of a scale degree (0 = tonic, 7 = an octave up) in the key,
  // shifted by whole octaves.
  int degree(int d, int octave = 0) const {
    const auto& scale = song_.minor ? kMinor : kMajor;
    const int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    const int idx = d - oct * 7;
    return song_.root + 12 * (oct + octave) + scale[static_cast<std::size_t>(idx)];
  }

  // The three notes of a bar's chord (root, third, fifth), octave shifted.
  std::array<int, 3> triad(int bar, int octave) const {
    const int d = chord(bar);
    return {degree(d, octave), degree(d + 2, octave), degree(d + 4, octave)};
  }

  // The melody as notes: a digit 1-7 is a scale degree, each ' raises and
  // each , lowers it an octave, # and b shift a semitone; "." holds the
  // previous note one more step, "_" is a rest, "|" marks a bar.
  std::vector<Note> melody() const {
    std::vector<Note> notes;
    int steps = 0;
    bool holding = false;
    std::size_t i = 0;
    const std::string& m = song_.melody;
    while (i < m.size()) {
      const char c = m[i];
      if (c == ' ' || c == '|' || c == '\n') {
        ++i;
        continue;
      }
      if (c == '.') {
        if (holding && !notes.empty()) notes.back().length += step();
        ++steps;
        ++i;
        continue;
      }
      if (c == '_') {
        holding = false;
        ++steps;
        ++i;
        continue;
      }
      if (c >= '1' && c <= '7') {
        int midi = degree(c - '1');
        ++i;
        while (i < m.size() && (m[i] == '\'' || m[i] == ',' || m[i] == '#' || m[i] == 'b')) {
          if (m[i] == '\'') midi += 12;
          if (m[i] == ',') midi -= 12;
          if (m[i] == '#') midi += 1;
          if (m[i] == 'b') midi -= 1;
          ++i;
        }
        notes.push_back({steps * step(), step(), midi});
        holding = true;
        ++steps;
        continue;
      }
      ++i;  // anything else is ignored
    }
    return notes;
  }

  // --- percussion, on the drum section ---
  void kick(double t, double amp) {
    SynthTone k = SynthTone::make(Wave::SINE, t, 130.0, amp, {0.001, 0.16, 0.0, 0.05});
    k.hz_end = 45.0;
    k.glide = 0.03;
    SynthParts::add_tone(sections_[DRUMS], k);
  }
  void snare(double t, double amp) {
    noise(t, Filter::BANDPASS, 1900.0, 0.7, amp, 0.11, 0.001);
    SynthTone body = SynthTone::make(Wave::SINE, t, 200.0, amp * 0.5, {0.001, 0.05, 0.0, 0.05});
    body.hz_end = 170.0;
    SynthParts::add_tone(sections_[DRUMS], body);
  }
  void hat(double t, double amp) { noise(t, Filter::HIGHPASS, 7500.0, 0.7, amp, 0.03, 0.001); }
  void shaker(double t, double amp) { noise(t, Filter::HIGHPASS, 5000.0, 0.7, amp, 0.035, 0.012); }
  // A big low drum (taiko or frame drum).
  void drum(double t, double hz, double amp, double decay) {
    SynthTone d = SynthTone::make(Wave::SINE, t, hz * 1.25, amp, {0.001, decay, 0.0, 0.05});
    d.hz_end = hz;
    d.glide = 0.02;
    SynthParts::add_tone(sections_[DRUMS], d);
    noise(t, Filter::LOWPASS, 500.0, 0.7, amp * 0.5, decay * 0.3, 0.001);
  }

  // --- pitched instruments ---
  void pluck(Section p, double t, int midi, double amp, double t60, double bright) {
    SynthParts::add_pluck(sections_[p], t, SynthTools::hz(midi), amp, t60, bright, rng_);
  }
  // Bowed strings or a soft pad: detuned saws, slow attack, low-passed.
  void strings(Section p, double t, double length, int midi, double amp, double cutoff, double release = 0.2) {
    for (const double cents : {-6.0, 5.0}) {
      SynthTone s = SynthTone::make(Wave::SAW, t, SynthTools::hz(midi + cents / 100.0), amp / 2.0,
                                    {std::min(0.25, length * 0.3), 0.5, 0.85, release}, length);
      s.cutoff = cutoff;  // the detuning gives the ensemble its motion
      SynthParts::add_tone(sections_[p], s);
    }
  }
  void brass(Section p, double t, double length, int midi, double amp, double bright) {
    SynthTone b = SynthTone::make(Wave::SAW, t, SynthTools::hz(midi), amp, {0.035, 0.3, 0.75, 0.08}, length);
    b.cutoff = 300.0;
    b.cutoff_env = bright;
    b.q = 0.9;
    b.vibrato_hz = 5.0;
    b.vibrato_cents = length > 0.4 ? 9.0 : 0.0;
    SynthParts::add_tone(sections_[p], b);
  }
  // A wooden flute: triangle with breath and vibrato.
  void flute(Section p, double t, double length, int midi, double amp) {
    SynthTone f = SynthTone::make(Wave::TRIANGLE, t, SynthTools::hz(midi), amp, {0.04, 0.3, 0.8, 0.08}, length);
    f.cutoff = 3500.0;
    f.vibrato_hz = 5.2;
    f.vibrato_cents = length > 0.3 ? 12.0 : 4.0;
    SynthParts::add_tone(sections_[p], f);
    const SynthNoise breath = SynthNoise::make(Filter::BANDPASS, t, SynthTools::hz(midi) * 2.0, 2.0, amp * 0.12,
                                               {0.03, 0.1, 0.4, 0.05}, length);
    SynthParts::add_noise(sections_[p], breath, rng_);
  }
  // A reedy voice for laments: a filtered square.
  void reed(Section p, double t, double length, int midi, double amp) {
    SynthTone r = SynthTone::make(Wave::SQUARE, t, SynthTools::hz(midi), amp, {0.06, 0.4, 0.8, 0.15}, length);
    r.cutoff = 900.0;
    r.cutoff_env = 700.0;
    r.vibrato_hz = 4.5;
    r.vibrato_cents = 14.0;
    SynthParts::add_tone(sections_[p], r);
  }
  // A round bass: sine with a little triangle edge.
  void bass(double t, double length, int midi, double amp) {
    for (const auto& [wave, share] : {std::pair{Wave::SINE, 0.75}, std::pair{Wave::TRIANGLE, 0.25}}) {
      SynthParts::add_tone(sections_[BASS],
                           SynthTone::make(wave, t, SynthTools::hz(midi), amp * share, {0.01, 0.4, 0.7, 0.06}, length));
    }
  }
  // A driving bass: filtered saw with a plucky filter envelope.
  void drive_bass(double t, double length, int midi, double amp) {
    SynthTone b = SynthTone::make(Wave::SAW, t, SynthTools::hz(midi), amp, {0.003, 0.12, 0.5, 0.04}, length);
    b.cutoff = 220.0;
    b.cutoff_env = 900.0;
    b.q = 1.1;
    SynthParts::add_tone(sections_[BASS], b);
  }

  // Mixes the sections in stereo with room echo. Looping tracks fold what
  // rings past the end back onto the start and warm the echo up with the
  // loop's last seconds, so the end runs into the start without a seam.
  SoundBuffer mix(const std::array<double, SECTION_COUNT>& gain, const std::array<double, SECTION_COUNT>& pan,
                  const std::array<double, SECTION_COUNT>& echo) {
    const double body = song_.bars * bar();
    const auto n = static_cast<std::size_t>(SynthTools::frames(song_.loop ? body : body + song_.tail));
    if (n == 0) return {};
    for (std::vector<double>& p : sections_) {
      if (song_.loop) {
        for (std::size_t i = n; i < p.size(); ++i) p[i % n] += p[i];
      }
      p.resize(n, 0.0);
    }
    std::vector<double> left(n, 0.0), right(n, 0.0), send(n, 0.0);
    for (std::size_t k = 0; k < SECTION_COUNT; ++k) {
      const double theta = (std::clamp(pan[k], -1.0, 1.0) + 1.0) * SynthTools::TAU / 8.0;
      const double gl = gain[k] * std::cos(theta);
      const double gr = gain[k] * std::sin(theta);
      const double ge = gain[k] * echo[k];
      const std::vector<double>& p = sections_[k];
      for (std::size_t i = 0; i < n; ++i) {
        left[i] += p[i] * gl;
        right[i] += p[i] * gr;
        send[i] += p[i] * ge;
      }
    }
    Room room_l(0, 0.8), room_r(23, 0.8);
    if (song_.loop) {
      // The echo has died away well within this; only the end of the loop
      // can still ring into its start.
      const std::size_t warm = std::min(n, static_cast<std::size_t>(SynthTools::frames(kEchoWarmUp)));
      for (std::size_t i = n - warm; i < n; ++i) {
        room_l.process(send[i]);
        room_r.process(send[i]);
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      left[i] += room_l.process(send[i]);
      right[i] += room_r.process(send[i]);
    }
    if (!song_.loop) {
      // The last moments fade to silence.
      const auto fade = std::min(n, static_cast<std::size_t>(SynthTools::frames(1.5)));
      for (std::size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(fade);
        left[n - 1 - i] *= g;
        right[n - 1 - i] *= g;
      }
    }
    SoundBuffer out = SynthTools::to_stereo(left, right);
    out.loop = song_.loop;
    return out;
  }

 private:
  void noise(double t, Filter f, double hz, double q, double amp, double decay, double attack) {
    SynthParts::add_noise(sections_[DRUMS], SynthNoise::make(f, t, hz, q, amp, {attack, decay, 0.0, 0.05}), rng_);
  }

  const Song& song_;
  Rng rng_;
  std::array<std::vector<double>, SECTION_COUNT> sections_;
};

// --- the tracks ---

// Calm life in the village: a lute picking chords, a wooden flute, a soft
// bass and a shaker.
SoundBuffer village() {
  const Song song{
      "village", 84.0, 4, 12, 65, false, true, 0.0,
      {0, 4, 5, 3, 0, 3, 4, 0, 5, 3, 1, 4},
      "3 . 4 . 5 . 1' . | 7 . 6 . 5 . . . | 6 . 5 . 3 . 1 . | 4 . 3 . 2 . . . |"
      "3 . 4 . 5 . 1' . | 2' . 1' . 6 . 4 . | 5 . 6 7 1' . 7 . | 1' . . . . . _ _ |"
      "6 . 1' . 6 . 5 . | 4 . 6 . 1' . . . | 2' . 1' . 6 . 4 . | 5 . . 6 5 . . _ |"};
  Band band(song);
  const std::array<int, 8> picking{0, 1, 2, 3, 2, 1, 2, 1};
  for (int b = 0; b < band.bars(); ++b) {
    const double t0 = band.bar_start(b);
    const std::array<int, 3> chord = band.triad(b, -1);
    const std::array<int, 4> tones{chord[0], chord[1], chord[2], chord[0] + 12};
    for (int s = 0; s < 8; ++s) {
      const int midi = tones[static_cast<std::size_t>(picking[static_cast<std::size_t>(s)])];
      const double amp = s % 2 == 0 ? 0.5 : 0.38;
      band.pluck(Band::CHORDS, band.humanise(t0 + s * band.step()), midi, amp, 1.3, 0.55);
    }
    const int root = band.degree(band.chord(b), -2);
    band.bass(t0, band.beat() * 1.8, root, 0.55);
    band.bass(t0 + 2.0 * band.beat(), band.beat() * 1.8, root + 7, 0.45);
    for (int s = 0; s < 8; ++s) band.shaker(t0 + s * band.step(), s % 2 == 1 ? 0.16 : 0.08);
    band.drum(t0, 110.0, 0.35, 0.18);
    band.drum(t0 + 2.0 * band.beat(), 120.0, 0.22, 0.15);
  }
  for (const Note& n : band.melody()) band.flute(Band::LEAD, n.start, n.length * 0.92, n.midi, 0.5);
  return band.mix({0.9, 0.55, 0.6, 0.5}, {0.0, -0.35, 0.3, 0.1}, {0.15, 0.35, 0.45, 0.15});
}

// Driving battle music: saw bass in eighths, brass stabs, a strings tune and
// taiko drums.
SoundBuffer battle() {
  const Song song{
      "battle", 140.0, 4, 16, 62, true, true, 0.0,
      {0, 5, 2, 6, 0, 5, 3, 6, 0, 5, 2, 6, 3, 5, 6, 6},
      "5 . . . 1' . 5 . | 6 . 5 . 3 . 1 . | 3 . 5 . 7 . 5 . | 7 . 1' . 2' . . . |"
      "1' . 7 . 5 . 3 . | 6 . 5 . 6 . 1' . | 1' . 6 . 4 . 6 . | 7 . . . 2 . 4 . |"
      "5' . . . 3' 2' 1' . | 1' . 6 . 1' . 3' . | 5' . 3' . 7 . 5 . | 7 . 2' . 4' . . . |"
      "4' . . 3' 2' . 1' . | 6 . 1' . 3' . 1' . | 2' . . . 7 . 2' . | 4' . . . 2' . 7 . |"};
  Band band(song);
  const std::array<int, 8> octaves{0, 0, 12, 0, 0, 12, 0, 7};
  for (int b = 0; b < band.bars(); ++b) {
    const double t0 = band.bar_start(b);
    const int root = band.degree(band.chord(b), -2);
    for (int s = 0; s < 8; ++s) {
      band.drive_bass(t0 + s * band.step(), band.step() * 0.8, root + octaves[static_cast<std::size_t>(s)],
                      s == 0 ? 0.6 : 0.48);
    }
    const std::array<int, 3> chord = band.triad(b, -1);
    for (const int s : {0, 3, 6}) {
      for (const int midi : chord) band.brass(Band::CHORDS, t0 + s * band.step(), band.step() * 1.2, midi, 0.16, 1600.0);
    }
    band.strings(Band::CHORDS, t0, band.bar() * 0.98, chord[0] - 12, 0.2, 900.0);
    // Drums: taiko on one and three, kick and snare, eighth hats, a fill
    // every fourth bar.
    band.drum(t0, 70.0, 0.9, 0.3);
    band.drum(t0 + 2.0 * band.beat(), 70.0, 0.7, 0.3);
    band.kick(t0 + 2.5 * band.beat(), 0.6);
    band.snare(t0 + band.beat(), 0.5);
    band.snare(t0 + 3.0 * band.beat(), 0.55);
    for (int s = 0; s < 8; ++s) band.hat(t0 + s * band.step(), s % 2 == 0 ? 0.18 : 0.1);
    if (b % 4 == 3) {
      for (int k = 0; k < 4; ++k) band.drum(t0 + (3.0 + 0.25 * k) * band.beat(), 95.0 - 6.0 * k, 0.45, 0.15);
    }
  }
  for (const Note& n : band.melody()) band.strings(Band::LEAD, n.start, n.length * 0.95, n.midi, 0.5, 2600.0, 0.1);
  return band.mix({0.8, 0.55, 0.55, 0.65}, {0.0, -0.3, 0.3, 0.0}, {0.1, 0.3, 0.4, 0.2});
}

// The title theme: a heroic horn tune over strings, bass and timpani.
SoundBuffer title() {
  const Song song{
      "title", 100.0, 4, 16, 60, false, true, 0.0,
      {0, 4, 5, 3, 0, 4, 3, 4, 5, 3, 0, 4, 3, 4, 0, 4},
      "1 . 3 . 5 . 1' . | 2' . . 1' 7 . 5 . | 6 . . . 1' . 3' . | 4' . 3' . 1' . . . |"
      "5' . . . 3' . 1' . | 2' . . . 7 . 5 . | 6 . 1' . 4' . 3' . | 2' . . . . . _ _ |"
      "3' . . 2' 1' . 6 . | 1' . 6 . 4 . 6 . | 5 . 1' . 3' . 5' . | 5' . 4' 3' 2' . . . |"
      "1' . 2' . 3' . 4' . | 5' . . . 2' . 7 . | 1' . . . . . . . | _ _ 5 . 6 . 7 . |"};
  Band band(song);
  for (int b = 0; b < band.bars(); ++b) {
    const double t0 = band.bar_start(b);
    const std::array<int, 3> chord = band.triad(b, -1);
    for (const int midi : chord) band.strings(Band::CHORDS, t0, band.bar() * 0.97, midi, 0.3, 1500.0);
    const int root = band.degree(band.chord(b), -2);
    band.bass(t0, band.beat() * 1.9, root, 0.6);
    band.bass(t0 + 2.0 * band.beat(), band.beat() * 0.9, root + 7, 0.45);
    band.bass(t0 + 3.0 * band.beat(), band.beat() * 0.9, root + 12, 0.4);
    band.drum(t0, 65.0, 0.7, 0.35);
    band.snare(t0 + band.beat(), 0.22);
    band.snare(t0 + 3.0 * band.beat(), 0.25);
    band.snare(t0 + 3.5 * band.beat(), 0.15);
    if (b % 4 == 3) band.drum(t0 + 3.0 * band.beat(), 80.0, 0.5, 0.25);
  }
  for (const Note& n : band.melody()) band.brass(Band::LEAD, n.start, n.length * 0.94, n.midi, 0.45, 2400.0);
  return band.mix({0.8, 0.5, 0.6, 0.5}, {0.0, -0.3, 0.25, 0.1}, {0.15, 0.4, 0.4, 0.25});
}

// A slow lament for a lost match; it rings out once and ends.
SoundBuffer defeat() {
  const Song song{
      "defeat", 66.0, 4, 8, 57, true, false, 3.5,
      {0, 3, 5, 4, 0, 3, 4, 0},
      "5 . . . 3 . 1 . | 4 . . . 6 . 4 . | 3 . . . 1 . 6, . | 7, . . . 2 . . . |"
      "5 . 6 . 5 . 3 . | 4 . . 3 2 . 1 . | 2 . . . 7, . . . | 1 . . . . . . . |"};
  Band band(song);
  band.drum(0.0, 55.0, 0.5, 0.6);
  for (int k = 0; k < 12; ++k) band.drum(0.1 + 0.07 * k, 58.0, 0.08 + 0.02 * k, 0.2);
  for (int b = 0; b < band.bars(); ++b) {
    const double t0 = band.bar_start(b);
    const bool last = b + 1 == band.bars();
    const double length = last ? band.bar() * 1.4 : band.bar() * 0.97;
    for (const int midi : band.triad(b, -1)) band.strings(Band::CHORDS, t0, length, midi, 0.28, 1100.0);
    band.bass(t0, last ? length : band.beat() * 3.8, band.degree(band.chord(b), -2), 0.6);
    if (b % 2 == 0) band.drum(t0, 55.0, 0.3, 0.5);
  }
  for (const Note& n : band.melody()) {
    band.reed(Band::LEAD, n.start, n.length * 0.95, n.midi + 12, 0.4);
  }
  return band.mix({0.8, 0.55, 0.6, 0.5}, {0.0, -0.25, 0.2, 0.0}, {0.2, 0.45, 0.5, 0.3});
}

struct Track {
  const char* name;
  SoundBuffer (*make)();
};

constexpr std::array<Track, 4> kTracks{{
    {"title", title},
    {"village", village},
    {"battle", battle},
    {"defeat", defeat},
}};

}  // namespace

std::vector<std::string> MusicSynth::names() {
  std::vector<std::string> out;
  for (const Track& t : kTracks) out.emplace_back(t.name);
  return out;
}

SoundBuffer MusicSynth::render(const std::string& name) {
  for (const Track& t : kTracks) {
    if (name == t.name) return t.make();
  }
  return {};
}

}  // namespace ewt
