/*
 * Turns an effect name into samples by running a small recipe function. EffectSynth::render finds
 * the name in a table, seeds a fresh Mix from it and hands that Mix to the recipe, which layers
 * tones, noises, bells and plucks at chosen start times and returns the finished buffer. Entries
 * without a recipe go to VoiceSynth instead. Random draws, noises and plucks share the Mix's one
 * generator, so the order of statements in a recipe is part of its sound. Times are in seconds and
 * pitches in Hz, except where a recipe converts MIDI notes through SynthTools::hz.
 */
#include "sound/effect_synth.h"

#include <array>
#include <cmath>
#include <string_view>

#include "core/rng.h"
#include "sound/synth_parts.h"
#include "sound/synth_tools.h"
#include "sound/voice_synth.h"

namespace ewt {

namespace {

using Wave = SynthTone::Wave;
using Filter = SynthNoise::Filter;

// A struck sound: quick attack, exponential fall.
SynthEnvelope hit(double decay, double attack = 0.001) { return {attack, decay, 0.0, 0.05}; }
// A held sound: attack, sustain while held, then release.
SynthEnvelope held(double attack, double release, double sustain = 1.0, double decay = 0.2) {
  // The envelope is filled as attack, decay, sustain, release, which is not the parameter order:
  // held(0.03, 0.07, 0.8, 0.25) gives {0.03, 0.25, 0.8, 0.07}.
  return {attack, decay, sustain, release};
}

// Works on its own copy, so a caller can keep the unglided tone. The pitch set in make() stays the
// start, and hz_end is where it arrives after the given time.
SynthTone glide(SynthTone t, double hz_end, double time) {
  t.hz_end = hz_end;
  t.glide = time;
  return t;
}

// The filter opens from a low cutoff by the amount in bright, so a smaller value gives a duller,
// more distant note. The tone is returned unmixed, which lets a caller change fields before adding
// it.
SynthTone brass(double start, double hz, double amp, double hold, double bright = 2200.0) {
  SynthTone t = SynthTone::make(Wave::SAW, start, hz, amp, held(0.03, 0.07, 0.8, 0.25), hold);
  t.cutoff = 350.0;
  t.cutoff_env = bright;
  t.q = 0.9;
  t.vibrato_hz = 5.2;
  t.vibrato_cents = 7.0;
  return t;
}

// The noise counterpart of glide(): it moves the filter frequency instead of a pitch.
SynthNoise sweep(SynthNoise n, double hz_end, double time) {
  n.hz_end = hz_end;
  n.sweep = time;
  return n;
}

// One effect being put together. Take each random() in its own statement,
// so the order of draws never depends on the compiler.
class Mix {
 public:
  // Seeding from the name gives each effect its own repeatable sequence; renaming an effect
  // therefore changes its random details.
  explicit Mix(std::string_view name) : rng_(SynthTools::seed_of(name)) {}

  void add(const SynthTone& t) { SynthParts::add_tone(out_, t); }
  // Noise is handed the same generator that random() reads, so adding or moving a noise can change
  // the values that later draws return.
  void add(const SynthNoise& n) { SynthParts::add_noise(out_, n, rng_); }
  // The three lists run in parallel, one entry per partial, so they must be kept the same length.
  void partials(double start, double hz, const std::vector<double>& ratios, const std::vector<double>& amps,
                const std::vector<double>& decays, double amp) {
    SynthParts::add_partials(out_, start, hz, ratios, amps, decays, amp);
  }
  // The default hold outlasts any effect here, so callers that leave it out pass an envelope with
  // zero sustain, which dies away by itself. An envelope that sustains needs a real hold.
  void bell(double start, double hz, double ratio, double index, double index_decay, double amp,
            const SynthEnvelope& env, double hold = 1e9) {
    SynthParts::add_fm(out_, start, hz, ratio, index, index_decay, amp, env, hold);
  }
  void pluck(double start, double hz, double amp, double t60, double brightness) {
    SynthParts::add_pluck(out_, start, hz, amp, t60, brightness, rng_);
  }
  // Maps one draw linearly onto the range: a draw of 0.5 with random(0.1, 0.3) gives 0.2.
  double random(double lo, double hi) { return lo + (hi - lo) * rng_.randf(); }
  SoundBuffer done() const { return SynthTools::to_buffer(out_); }

 private:
  // The running mono mix; parts are added into it at their start times, so they may overlap
  // freely.
  std::vector<double> out_;
  Rng rng_;
};

// --- interface ---

SoundBuffer click(Mix& m) {
  m.add(SynthTone::make(Wave::SINE, 0.0, 2400.0, 0.5, hit(0.008)));
  m.add(SynthTone::make(Wave::SINE, 0.0, 1200.0, 0.3, hit(0.012)));
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.0, 4000.0, 0.7, 0.3, hit(0.004)));
  return m.done();
}

SoundBuffer select(Mix& m) {
  // The second bell is a fifth higher (880 * 1.5 = 1320) and enters at 60 ms, while the first is
  // still falling, so the two blend into one chime.
  m.bell(0.0, 880.0, 2.0, 1.2, 0.05, 0.5, hit(0.09, 0.003));
  m.bell(0.06, 1320.0, 2.0, 1.0, 0.05, 0.45, hit(0.1, 0.003));
  return m.done();
}

SoundBuffer order(Mix& m) {
  // Two taps 70 ms apart, each a short triangle with a noise tick on top. This one drops from 540
  // to 480 Hz within 30 ms, while the second is higher and steady.
  m.add(glide(SynthTone::make(Wave::TRIANGLE, 0.0, 540.0, 0.6, hit(0.04)), 480.0, 0.03));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.0, 1800.0, 3.0, 0.45, hit(0.01)));
  m.add(SynthTone::make(Wave::TRIANGLE, 0.07, 720.0, 0.5, hit(0.05)));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.07, 2400.0, 3.0, 0.3, hit(0.008)));
  return m.done();
}

// A sword drawn from its scabbard: a rising scrape that ends in a ring.
SoundBuffer draw(Mix& m) {
  // The scrape is held for 0.27 s and the ring starts at 0.26 s, so the metal sounds before the
  // scrape lets go and no gap opens between them.
  SynthNoise scrape = sweep(SynthNoise::make(Filter::BANDPASS, 0.0, 2500.0, 4.0, 0.9, held(0.04, 0.04, 0.6, 0.3), 0.27),
                            7000.0, 0.15);
  scrape.flutter_hz = 55.0;
  m.add(scrape);
  m.partials(0.26, 1450.0, {1.0, 2.71, 4.16, 5.93}, {1.0, 0.6, 0.4, 0.25}, {0.35, 0.25, 0.18, 0.12}, 0.3);
  return m.done();
}

SoundBuffer error(Mix& m) {
  // The element type is deduced from the first entry, which is why only that one spells it out.
  // The first tone ends its release at 0.11 + 0.03 = 0.14 s, exactly where the lower one starts.
  for (const auto& [start, hz, hold] : {std::array<double, 3>{0.0, 196.0, 0.11}, {0.14, 165.0, 0.17}}) {
    SynthTone t = SynthTone::make(Wave::SQUARE, start, hz, 0.35, held(0.005, 0.03, 0.7, 0.1), hold);
    t.cutoff = 1300.0;
    m.add(t);
  }
  return m.done();
}

// A door creaks open and thumps shut behind the unit.
SoundBuffer enter(Mix& m) {
  // Held for 0.18 s with a 0.04 s release, the creak lasts until 0.22 s and so runs slightly into
  // the thump at 0.2 s. The fast, wide vibrato makes it rough instead of musical.
  SynthTone creak = SynthTone::make(Wave::SAW, 0.0, 180.0, 0.16, held(0.03, 0.04, 0.5, 0.1), 0.18);
  creak.cutoff = 900.0;
  creak.q = 4.0;
  creak.vibrato_hz = 23.0;
  creak.vibrato_cents = 60.0;
  m.add(glide(creak, 230.0, 0.1));
  m.add(glide(SynthTone::make(Wave::SINE, 0.2, 95.0, 0.8, hit(0.12)), 60.0, 0.05));
  m.add(SynthNoise::make(Filter::LOWPASS, 0.2, 600.0, 0.7, 0.5, hit(0.05)));
  return m.done();
}

SoundBuffer ready(Mix& m) {
  const std::array<double, 4> notes{1046.5, 1318.5, 1568.0, 2093.0};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // The last and highest note is played softer so that it doesn't stick out. Notes start 80 ms
    // apart but decay over 0.3 s, so they pile up into a chord.
    const double amp = i + 1 == notes.size() ? 0.25 : 0.4;
    m.bell(0.08 * static_cast<double>(i), notes[i], 2.0, 2.5, 0.15, amp, hit(0.3, 0.002));
  }
  return m.done();
}

// Three last hammer blows, then a bright chord.
SoundBuffer built(Mix& m) {
  for (int i = 0; i < 3; ++i) {
    // The blows fall at 0, 0.12 and 0.24 s, which leaves a short breath before the chord at 0.4 s.
    const double t = 0.12 * i;
    m.add(glide(SynthTone::make(Wave::TRIANGLE, t, 420.0, 0.55, hit(0.04)), 380.0, 0.03));
    m.add(SynthNoise::make(Filter::BANDPASS, t, 2200.0, 2.0, 0.4, hit(0.015)));
  }
  const std::array<double, 4> chord{523.25, 659.25, 783.99, 1046.5};
  for (std::size_t i = 0; i < chord.size(); ++i) {
    // Each chord note starts 25 ms after the one before (0.4, 0.425, 0.45, 0.475 s), like a quick
    // strum.
    m.bell(0.4 + 0.025 * static_cast<double>(i), chord[i], 1.0, 1.6, 0.3, 0.22, {0.003, 0.6, 0.0, 0.12}, 1.2);
  }
  return m.done();
}

SoundBuffer talk(Mix& m) {
  const std::array<double, 3> notes{620.0, 740.0, 560.0};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // Each blip lasts 35 ms plus a 12 ms release, 47 ms in all, so the 65 ms spacing leaves a
    // clear gap between syllables.
    SynthTone t =
        SynthTone::make(Wave::SQUARE, 0.065 * static_cast<double>(i), notes[i], 0.3, held(0.004, 0.012, 0.8), 0.035);
    t.cutoff = 2000.0;
    m.add(t);
  }
  return m.done();
}

// A short rising brass call over a held chord.
SoundBuffer banner(Mix& m) {
  m.add(brass(0.0, 392.0, 0.4, 0.12));
  m.add(brass(0.14, 523.25, 0.4, 0.12));
  m.add(brass(0.28, 659.25, 0.4, 0.12));
  // The top note and the chord below share the start 0.42 and the hold 0.6; change them together
  // or the chord comes apart.
  m.add(brass(0.42, 783.99, 0.45, 0.6));
  for (const double hz : {261.63, 329.63, 392.0}) m.add(brass(0.42, hz, 0.18, 0.6, 1200.0));
  m.add(glide(SynthTone::make(Wave::SINE, 0.42, 98.0, 0.5, hit(0.25)), 88.0, 0.1));
  return m.done();
}

SoundBuffer objective(Mix& m) {
  m.bell(0.0, 659.25, 1.0, 2.0, 0.2, 0.4, {0.002, 0.5, 0.0, 0.15}, 1.0);
  m.bell(0.15, 880.0, 1.0, 2.0, 0.2, 0.4, {0.002, 0.5, 0.0, 0.15}, 1.0);
  m.bell(0.15, 1318.5, 3.5, 1.0, 0.1, 0.12, {0.002, 0.4, 0.0, 0.15}, 1.0);
  for (int i = 0; i < 6; ++i) {
    const double t = 0.3 + 0.07 * i;
    // Only the pitch of these sparkles is random; their times are fixed, from 0.3 to 0.65 s.
    const double hz = m.random(2200.0, 3600.0);
    m.add(SynthTone::make(Wave::SINE, t, hz, 0.07, hit(0.08)));
  }
  return m.done();
}

// The fanfare of a won match.
SoundBuffer victory(Mix& m) {
  struct Note {
    double start, midi, hold;
  };
  // The melody, with pitches as MIDI notes. The loops below add a chord under each of the starts
  // 0.45, 0.9 and 1.08, so moving one of those notes means moving its chord too.
  for (const Note& n : {Note{0.0, 67, 0.13}, Note{0.15, 72, 0.13}, Note{0.3, 76, 0.13}, Note{0.45, 79, 0.4},
                        Note{0.9, 76, 0.15}, Note{1.08, 79, 1.2}}) {
    SynthTone t = brass(n.start, SynthTools::hz(n.midi), 0.42, n.hold, 2600.0);
    // Shortens the 0.07 s release that brass() sets. This has to happen before add(), which mixes
    // the tone in at once.
    t.env.release = 0.06;
    m.add(t);
  }
  for (const double midi : {60.0, 64.0, 67.0}) {
    SynthTone t = brass(0.45, SynthTools::hz(midi), 0.16, 0.42, 1000.0);
    t.env.release = 0.06;
    m.add(t);
  }
  for (const double midi : {65.0, 69.0, 72.0}) {
    // Written in the melody's octave and lowered by 12 semitones here: 65, 69, 72 sound as 53, 57,
    // 60.
    SynthTone t = brass(0.9, SynthTools::hz(midi - 12.0), 0.16, 0.16, 1000.0);
    t.env.release = 0.06;
    m.add(t);
  }
  for (const double midi : {60.0, 64.0, 67.0, 72.0}) {
    SynthTone t = brass(1.08, SynthTools::hz(midi - 12.0), 0.15, 1.2, 1200.0);
    t.env.release = 0.06;
    m.add(t);
  }
  // A drum beat under the two long chords; the short passing chord at 0.9 s gets none.
  for (const double t : {0.45, 1.08}) {
    m.add(glide(SynthTone::make(Wave::SINE, t, 104.0, 0.6, hit(0.25)), 92.0, 0.08));
    m.add(SynthNoise::make(Filter::LOWPASS, t, 300.0, 0.7, 0.4, hit(0.08)));
  }
  return m.done();
}

// --- combat ---

SoundBuffer hit_sword(Mix& m) {
  // Higher partials are quieter and die sooner, from 0.13 s down to 0.035 s, so the clang starts
  // bright and mellows as it fades.
  m.partials(0.0, 820.0, {1.0, 2.32, 3.87, 5.21, 7.4}, {1.0, 0.7, 0.5, 0.35, 0.2}, {0.13, 0.1, 0.07, 0.05, 0.035},
             0.4);
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.0, 3000.0, 0.7, 0.6, hit(0.02)));
  m.add(SynthTone::make(Wave::SINE, 0.0, 180.0, 0.3, hit(0.05)));
  return m.done();
}

// A crude club or blade: more thud than ring.
SoundBuffer hit_goblin(Mix& m) {
  m.add(glide(SynthTone::make(Wave::SINE, 0.0, 150.0, 0.9, hit(0.09)), 55.0, 0.04));
  m.add(SynthNoise::make(Filter::LOWPASS, 0.0, 1200.0, 0.7, 0.6, hit(0.05)));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.005, 500.0, 1.5, 0.4, hit(0.1)));
  m.partials(0.0, 610.0, {1.0, 2.9}, {1.0, 0.5}, {0.06, 0.04}, 0.15);
  return m.done();
}

SoundBuffer swing(Mix& m) {
  // hit() takes the decay first, so this is a slow 90 ms attack and a 60 ms fall. The sweep takes
  // 80 ms, so the air noise is near its highest pitch when it is loudest.
  m.add(sweep(SynthNoise::make(Filter::BANDPASS, 0.0, 500.0, 2.5, 1.0, hit(0.06, 0.09)), 2200.0, 0.08));
  return m.done();
}

SoundBuffer bow(Mix& m) {
  // The string and a quieter octave above it. Both plucks are passed the shared generator before
  // the noises are, so reordering these lines can change the samples.
  m.pluck(0.0, 140.0, 0.6, 0.35, 0.9);
  m.pluck(0.0, 280.0, 0.2, 0.25, 0.7);
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.0, 2500.0, 0.7, 0.4, hit(0.015)));
  m.add(sweep(SynthNoise::make(Filter::BANDPASS, 0.02, 1500.0, 2.0, 0.3, hit(0.04, 0.02)), 3500.0, 0.05));
  return m.done();
}

SoundBuffer arrow_hit(Mix& m) {
  m.add(glide(SynthTone::make(Wave::TRIANGLE, 0.0, 260.0, 0.8, hit(0.03)), 120.0, 0.02));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.0, 1200.0, 1.5, 0.6, hit(0.02)));
  // The shaft quivering after the impact: a quiet tone whose pitch wobbles 30 times a second.
  SynthTone shaft = SynthTone::make(Wave::SINE, 0.01, 330.0, 0.15, hit(0.12));
  shaft.vibrato_hz = 30.0;
  shaft.vibrato_cents = 80.0;
  m.add(shaft);
  return m.done();
}

// Not named after its effect because throw is a C++ keyword; the table maps "throw" to it.
SoundBuffer throw_sound(Mix& m) {
  SynthNoise n = sweep(SynthNoise::make(Filter::BANDPASS, 0.0, 900.0, 3.0, 0.9, hit(0.07, 0.05)), 3000.0, 0.06);
  n.flutter_hz = 16.0;
  m.add(n);
  return m.done();
}

SoundBuffer explosion(Mix& m) {
  m.add(sweep(SynthNoise::make(Filter::LOWPASS, 0.0, 4000.0, 0.8, 1.0, hit(0.38, 0.005)), 150.0, 0.3));
  m.add(glide(SynthTone::make(Wave::SINE, 0.0, 80.0, 0.9, hit(0.38, 0.004)), 30.0, 0.25));
  for (int i = 0; i < 14; ++i) {
    // Crackles scattered after the blast. The draws are named in the order time, pitch, loudness,
    // and that order fixes which number each one gets.
    const double t = m.random(0.05, 0.7);
    const double hz = m.random(1500.0, 3500.0);
    const double amp = m.random(0.1, 0.3);
    m.add(SynthNoise::make(Filter::HIGHPASS, t, hz, 0.7, amp, hit(0.01)));
  }
  return m.done();
}

SoundBuffer boom(Mix& m) {
  // The fall from 110 to 38 Hz in 0.12 s gives the punch; the dull noise below adds weight without
  // any crackle.
  m.add(glide(SynthTone::make(Wave::SINE, 0.0, 110.0, 1.0, hit(0.35, 0.003)), 38.0, 0.12));
  m.add(SynthNoise::make(Filter::LOWPASS, 0.0, 300.0, 0.7, 0.6, hit(0.15, 0.003)));
  return m.done();
}

// A building breaks apart: a crack, a long rumble and falling debris.
SoundBuffer collapse(Mix& m) {
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.0, 1500.0, 0.7, 0.6, hit(0.06)));
  m.add(SynthTone::make(Wave::SINE, 0.0, 60.0, 0.6, hit(0.5, 0.01)));
  m.add(sweep(SynthNoise::make(Filter::LOWPASS, 0.0, 1800.0, 0.7, 0.9, {0.1, 0.9, 0.0, 0.15}, 1.6), 250.0, 0.8));
  for (int i = 0; i < 25; ++i) {
    const double t = m.random(0.05, 1.8);
    // Later debris is quieter: at 0.05 s the factor is about 0.98, at 1.8 s about 0.18. The
    // divisor must stay above the latest start time, or the amplitude would reach zero and turn
    // negative.
    const double fade = 1.0 - t / 2.2;
    const double hz = m.random(90.0, 400.0);
    const double amp = m.random(0.2, 0.5) * fade;
    const double decay = m.random(0.03, 0.08);
    const double dust = m.random(800.0, 2500.0);
    // Each piece drops to 70 percent of its pitch as it lands, for example 200 to 140 Hz, with a
    // puff of dust at the same moment.
    m.add(glide(SynthTone::make(Wave::TRIANGLE, t, hz, amp, hit(decay)), hz * 0.7, 0.03));
    m.add(SynthNoise::make(Filter::BANDPASS, t, dust, 1.5, 0.3 * fade, hit(0.02)));
  }
  return m.done();
}

// --- powers ---

SoundBuffer horn(Mix& m) {
  struct Note {
    double start, hz, hold;
  };
  for (const Note& n : {Note{0.0, 146.83, 0.35}, Note{0.4, 220.0, 1.1}}) {
    // Each note starts 6 percent flat and slides up to pitch in 50 ms, as a blown horn does: 220
    // Hz begins at 206.8.
    SynthTone t =
        glide(SynthTone::make(Wave::SAW, n.start, n.hz * 0.94, 0.5, held(0.08, 0.12, 0.85, 0.3), n.hold), n.hz, 0.05);
    t.cutoff = 300.0;
    t.cutoff_env = 1800.0;
    t.q = 1.2;
    t.vibrato_hz = 5.0;
    t.vibrato_cents = 10.0;
    m.add(t);
    SynthTone octave = t;
    // The copy carries the glide with it, so both ends must be doubled; with hz alone the octave
    // would slide back down to the base note.
    octave.hz *= 2.0;
    octave.hz_end *= 2.0;
    octave.amp = 0.12;
    m.add(octave);
  }
  return m.done();
}

// The goblins' horn: wobbly, nasal and sagging at the end.
SoundBuffer horn_goblin(Mix& m) {
  struct Note {
    double start, hz, end_hz, hold;
  };
  // The first note ends on its starting pitch, so its glide is flat; the second sags from 138 to
  // 116 Hz.
  for (const Note& n : {Note{0.0, 130.81, 130.81, 0.5}, Note{0.55, 138.0, 116.0, 0.9}}) {
    // Two copies 1.2 percent apart beat against each other: 130.81 and about 132.38 Hz drift in
    // and out of step roughly 1.6 times a second.
    for (const double detune : {1.0, 1.012}) {
      SynthTone t = glide(SynthTone::make(Wave::SAW, n.start, n.hz * detune, 0.35, held(0.06, 0.12, 0.85, 0.3), n.hold),
                          n.end_hz * detune, 0.6);
      t.cutoff = 250.0;
      t.cutoff_env = 1400.0;
      t.q = 2.5;
      t.vibrato_hz = 7.0;
      t.vibrato_cents = 30.0;
      m.add(t);
    }
    // An octave below the main notes; its end pitch is halved as well, so it sags in parallel with
    // them.
    SynthTone buzz = SynthTone::make(Wave::SQUARE, n.start, n.hz / 2.0, 0.12, held(0.06, 0.12, 0.85, 0.3), n.hold);
    buzz.cutoff = 700.0;
    m.add(glide(buzz, n.end_hz / 2.0, 0.6));
    m.add(SynthNoise::make(Filter::BANDPASS, n.start, 900.0, 1.0, 0.12, held(0.06, 0.12, 0.85, 0.3), n.hold));
  }
  return m.done();
}

SoundBuffer mend(Mix& m) {
  const std::array<double, 5> notes{523.25, 659.25, 783.99, 987.77, 1174.66};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    m.bell(0.09 * static_cast<double>(i), notes[i], 1.0, 0.8, 0.2, 0.3, {0.002, 0.35, 0.0, 0.12}, 0.9);
  }
  for (const double hz : {261.63, 392.0, 523.25}) {
    // A soft pad under the bells. Full sustain makes the default decay of held() irrelevant, so it
    // simply swells, holds and fades.
    m.add(SynthTone::make(Wave::SINE, 0.0, hz, 0.12, held(0.2, 0.2, 1.0), 0.9));
  }
  for (int i = 0; i < 12; ++i) {
    const double t = m.random(0.05, 1.0);
    // The pitch may be drawn inside the call because it is the only draw in the statement; a
    // second one there would leave their order to the compiler.
    m.add(SynthTone::make(Wave::SINE, t, m.random(2000.0, 4500.0), 0.08, hit(0.08)));
  }
  return m.done();
}

// --- work and gathering ---

SoundBuffer work_axe(Mix& m) {
  // The bite of the blade is mid-band noise; the falling triangle and short sine give the wood its
  // body.
  m.add(SynthNoise::make(Filter::BANDPASS, 0.0, 1100.0, 1.8, 0.9, hit(0.025)));
  m.add(glide(SynthTone::make(Wave::TRIANGLE, 0.0, 190.0, 0.6, hit(0.06)), 150.0, 0.04));
  m.add(SynthTone::make(Wave::SINE, 0.0, 620.0, 0.2, hit(0.03)));
  return m.done();
}

SoundBuffer work_pickaxe(Mix& m) {
  m.partials(0.0, 2100.0, {1.0, 2.4, 3.9}, {1.0, 0.5, 0.3}, {0.09, 0.06, 0.04}, 0.4);
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.0, 2500.0, 0.7, 0.7, hit(0.012)));
  for (int i = 0; i < 5; ++i) {
    // The argument is evaluated before add() runs, so each flying chip takes its start time from
    // the generator before its noise can use it.
    m.add(SynthNoise::make(Filter::BANDPASS, m.random(0.02, 0.15), 3000.0, 2.0, 0.15, hit(0.008)));
  }
  return m.done();
}

SoundBuffer work_hammer(Mix& m) {
  m.add(glide(SynthTone::make(Wave::TRIANGLE, 0.0, 330.0, 0.7, hit(0.035)), 300.0, 0.02));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.0, 2500.0, 2.0, 0.6, hit(0.01)));
  // A faint ring from the nail or anvil, at half the level of the pickaxe's so that the knock
  // stays in front.
  m.partials(0.0, 1250.0, {1.0, 2.6}, {1.0, 0.5}, {0.08, 0.05}, 0.2);
  return m.done();
}

// A sickle through ripe grain: a swish and a snip.
SoundBuffer work_knife(Mix& m) {
  SynthNoise swish = SynthNoise::make(Filter::HIGHPASS, 0.0, 3500.0, 0.7, 0.6, hit(0.05, 0.01));
  swish.flutter_hz = 90.0;
  m.add(swish);
  // The snip comes at 80 ms, after the swish's 10 ms attack and 50 ms decay have passed.
  m.add(SynthNoise::make(Filter::BANDPASS, 0.08, 6000.0, 3.0, 0.5, hit(0.008)));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.0, 2000.0, 0.8, 0.25, hit(0.08, 0.02)));
  return m.done();
}

SoundBuffer gather_wood(Mix& m) {
  m.add(glide(SynthTone::make(Wave::TRIANGLE, 0.0, 230.0, 0.6, hit(0.05)), 200.0, 0.03));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.0, 900.0, 2.0, 0.5, hit(0.02)));
  // The second log lands 0.13 s later, higher and slightly softer, so the pair doesn't sound like
  // one knock repeated.
  m.add(glide(SynthTone::make(Wave::TRIANGLE, 0.13, 300.0, 0.55, hit(0.05)), 260.0, 0.03));
  m.add(SynthNoise::make(Filter::BANDPASS, 0.13, 1100.0, 2.0, 0.45, hit(0.02)));
  return m.done();
}

SoundBuffer gather_gold(Mix& m) {
  m.partials(0.0, 2600.0, {1.0, 2.76, 5.4}, {1.0, 0.5, 0.25}, {0.12, 0.07, 0.04}, 0.35);
  // The second clink keeps the same ratios at a higher base. Its top partial is 3100 * 5.4 = 16740
  // Hz, still below half the 44100 Hz sample rate; a much higher base would pass it.
  m.partials(0.11, 3100.0, {1.0, 2.76, 5.4}, {1.0, 0.5, 0.25}, {0.1, 0.06, 0.03}, 0.28);
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.0, 5000.0, 0.7, 0.3, hit(0.005)));
  m.add(SynthNoise::make(Filter::HIGHPASS, 0.11, 5000.0, 0.7, 0.25, hit(0.005)));
  return m.done();
}

// Water poured on a field: a splash and a few bubbles.
SoundBuffer gather_food(Mix& m) {
  m.add(sweep(SynthNoise::make(Filter::LOWPASS, 0.0, 3000.0, 0.7, 0.7, hit(0.12, 0.005)), 800.0, 0.1));
  for (int i = 0; i < 6; ++i) {
    // The pitch is kept in a variable because it is used twice: each bubble rises to 1.8 times its
    // start, for example 500 to 900 Hz.
    const double hz = m.random(500.0, 1100.0);
    m.add(glide(SynthTone::make(Wave::SINE, m.random(0.02, 0.25), hz, 0.2, hit(0.03)), hz * 1.8, 0.02));
  }
  return m.done();
}

// Coins poured into the store.
SoundBuffer deposit(Mix& m) {
  m.add(SynthTone::make(Wave::SINE, 0.0, 150.0, 0.4, hit(0.04)));
  m.add(SynthNoise::make(Filter::LOWPASS, 0.0, 900.0, 0.7, 0.4, hit(0.03)));
  for (const double at : {0.0, 0.05, 0.09, 0.16, 0.21, 0.3}) {
    // The jitter of at most 15 ms is smaller than the tightest gap of 40 ms, so the coins keep
    // their order.
    const double t = at + m.random(0.0, 0.015);
    m.partials(t, m.random(2800.0, 3800.0), {1.0, 2.1, 3.4}, {1.0, 0.55, 0.3}, {0.15, 0.1, 0.06}, 0.25);
  }
  return m.done();
}

// Plain function pointers and string literals let the whole table be a compile-time constant.
struct Recipe {
  const char* name;
  SoundBuffer (*make)(Mix&);  // nullptr: a cry of the voice synthesiser
};

// The size must equal the number of entries: extra ones fail to compile, while missing ones would
// leave null names at the end, which names() and render() can't handle. The order here is the
// order names() returns.
constexpr std::array<Recipe, 35> kRecipes{{
    {"click", click},
    {"select", select},
    {"order", order},
    {"draw", draw},
    {"error", error},
    {"enter", enter},
    {"ready", ready},
    {"built", built},
    {"talk", talk},
    {"banner", banner},
    {"objective", objective},
    {"victory", victory},
    {"hit_sword", hit_sword},
    {"hit_goblin", hit_goblin},
    {"swing", swing},
    {"bow", bow},
    {"arrow_hit", arrow_hit},
    {"throw", throw_sound},
    {"explosion", explosion},
    {"boom", boom},
    {"death", nullptr},
    {"death_goblin", nullptr},
    {"goblin_yell", nullptr},
    {"collapse", collapse},
    {"horn", horn},
    {"horn_goblin", horn_goblin},
    {"mend", mend},
    {"work_axe", work_axe},
    {"work_pickaxe", work_pickaxe},
    {"work_hammer", work_hammer},
    {"work_knife", work_knife},
    {"gather_wood", gather_wood},
    {"gather_gold", gather_gold},
    {"gather_food", gather_food},
    {"deposit", deposit},
}};

}  // namespace

// Includes the voice cries, since they have table entries too; a cry left out of the table would
// be neither listed nor rendered.
std::vector<std::string> EffectSynth::names() {
  std::vector<std::string> out;
  out.reserve(kRecipes.size());
  for (const Recipe& r : kRecipes) out.emplace_back(r.name);
  return out;
}

SoundBuffer EffectSynth::render(const std::string& name) {
  for (const Recipe& r : kRecipes) {
    if (name != r.name) continue;
    // Checked before a Mix is made, because there is no function to call for these names.
    if (r.make == nullptr) return VoiceSynth::render(name);
    // A new Mix for each call means no samples or generator state carry over from an earlier
    // render.
    Mix mix(name);
    return r.make(mix);
  }
  return {};
}

}  // namespace ewt
