#include "sound/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sound/synth_tools.h"

namespace ewt {

namespace {

const std::vector<std::string> kEffects{
    "click",      "select",      "order",        "draw",        "error",       "enter",       "ready",
    "built",      "talk",        "banner",       "objective",   "victory",     "hit_sword",   "hit_goblin",
    "swing",      "bow",         "arrow_hit",    "throw",       "explosion",   "boom",        "death",
    "death_goblin", "goblin_yell", "collapse",   "horn",        "horn_goblin", "mend",        "work_axe",
    "work_pickaxe", "work_hammer", "work_knife", "gather_wood", "gather_gold", "gather_food", "deposit"};

const std::vector<std::string> kVoices{
    "voice_ok",          "voice_go",          "voice_ready",           "voice_built",
    "voice_enemy",       "voice_charge",      "voice_alarm",           "voice_cant",
    "voice_die",         "voice_low_food_human", "voice_low_wood_human", "voice_low_gold_human",
    "voice_low_food_goblin", "voice_low_wood_goblin", "voice_low_gold_goblin", "voice_cap_human",
    "voice_cap_goblin"};

const std::vector<std::string> kTracks{"title", "village", "battle", "defeat"};

std::vector<std::string> all_names() {
  std::vector<std::string> out = kEffects;
  out.insert(out.end(), kVoices.begin(), kVoices.end());
  out.insert(out.end(), kTracks.begin(), kTracks.end());
  return out;
}

bool is_track(const std::string& name) {
  return std::find(kTracks.begin(), kTracks.end(), name) != kTracks.end();
}

// Every sound rendered once for the whole suite (rendering is the slow part).
const SoundBuffer& rendered(const std::string& name) {
  static std::map<std::string, SoundBuffer> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, SoundSynth::render(name)).first;
  return it->second;
}

std::set<std::string> sorted(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

// Median fundamental over the voiced stretches of a mono sound, from the
// normalised autocorrelation of 40 ms frames (60..400 Hz).
double median_pitch(const SoundBuffer& s) {
  const int frame = 1764;
  const int min_lag = s.rate / 400;
  const int max_lag = s.rate / 60;
  const double loud = SynthTools::loudest_rms(s, 0.04);
  std::vector<double> pitches;
  const auto n = static_cast<int>(s.samples.size());
  for (int start = 0; start + frame + max_lag < n; start += frame / 2) {
    double energy = 0.0;
    for (int i = 0; i < frame; ++i) energy += static_cast<double>(s.samples[start + i]) * s.samples[start + i];
    if (std::sqrt(energy / frame) < 0.4 * loud) continue;
    double best = 0.0;
    int best_lag = 0;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
      double num = 0.0, e1 = 0.0, e2 = 0.0;
      for (int i = 0; i < frame; ++i) {
        const double a = s.samples[start + i];
        const double b = s.samples[start + i + lag];
        num += a * b;
        e1 += a * a;
        e2 += b * b;
      }
      const double r = num / std::sqrt(e1 * e2 + 1e-12);
      if (r > best) {
        best = r;
        best_lag = lag;
      }
    }
    if (best > 0.5) pitches.push_back(static_cast<double>(s.rate) / best_lag);
  }
  if (pitches.empty()) return 0.0;
  std::sort(pitches.begin(), pitches.end());
  return pitches[pitches.size() / 2];
}

TEST(SoundSynthCatalogue, ListsEveryNameTheGamePlays) {
  EXPECT_EQ(sorted(SoundSynth::effect_names()), sorted(kEffects));
  EXPECT_EQ(SoundSynth::effect_names().size(), 35u);
  EXPECT_EQ(sorted(SoundSynth::voice_names()), sorted(kVoices));
  EXPECT_EQ(SoundSynth::voice_names().size(), 17u);
  EXPECT_EQ(SoundSynth::music_names(), kTracks);
}

TEST(SoundSynthCatalogue, UnknownNamesRenderEmpty) {
  for (const std::string name : {"", "nope", "voice_", "click.wav", "title.ogg", "Click", "hit_sword_2", "voice_low"}) {
    const SoundBuffer s = SoundSynth::render(name);
    EXPECT_TRUE(s.empty()) << name;
    EXPECT_FALSE(s.loop) << name;
  }
}

TEST(SoundSynthCatalogue, RegistersExactlyTheGamePaths) {
  std::vector<std::string> paths;
  std::map<std::string, SoundSynth::Generator> generators;
  SoundSynth::register_all([&](const std::string& path, SoundSynth::Generator gen) {
    paths.push_back(path);
    generators[path] = std::move(gen);
  });
  std::set<std::string> expected;
  for (const std::string& n : kEffects) expected.insert("assets/audio/sfx/" + n + ".wav");
  for (const std::string& n : kVoices) expected.insert("assets/audio/sfx/" + n + ".wav");
  for (const std::string& n : kTracks) expected.insert("assets/audio/music/" + n + ".ogg");
  EXPECT_EQ(paths.size(), expected.size());  // no path twice
  EXPECT_EQ(sorted(paths), expected);
  // Each generator renders its own sound.
  for (const std::string name : {"click", "voice_cant", "goblin_yell"}) {
    const auto it = generators.find("assets/audio/sfx/" + std::string(name) + ".wav");
    ASSERT_NE(it, generators.end()) << name;
    ASSERT_TRUE(it->second) << name;
    EXPECT_EQ(it->second().samples, SoundSynth::render(name).samples) << name;
  }
  const auto music = generators.find("assets/audio/music/defeat.ogg");
  ASSERT_NE(music, generators.end());
  const SoundBuffer defeat = music->second();
  EXPECT_EQ(defeat.channels, 2);
  EXPECT_GE(defeat.seconds(), 15.0);
  EXPECT_FALSE(defeat.loop);
  SoundSynth::register_all(nullptr);  // an empty registrar is ignored
}

// One table over every name: it renders, in the right format, the same way
// twice, neither silent nor clipped, evenly loud, short or long as it
// should be, and only the three looping tracks loop.
TEST(SoundSynthCatalogue, EverySoundIsSoundAndEven) {
  const double ceiling = std::pow(10.0, SoundSynth::PEAK_DB / 20.0);
  const std::set<std::string> looping{"title", "village", "battle"};
  for (const std::string& name : all_names()) {
    SCOPED_TRACE(name);
    const SoundBuffer& s = rendered(name);
    ASSERT_FALSE(s.empty());
    const bool track = is_track(name);
    EXPECT_EQ(s.rate, 44100);
    EXPECT_EQ(s.channels, track ? 2 : 1);
    EXPECT_EQ(s.samples.size() % static_cast<std::size_t>(s.channels), 0u);
    EXPECT_EQ(s.loop, looping.count(name) == 1);
    if (track) {
      EXPECT_GE(s.seconds(), 15.0);
      EXPECT_LE(s.seconds(), 45.0);
    } else {
      EXPECT_LE(s.seconds(), SoundSynth::MAX_EFFECT_S);
      EXPECT_GE(s.seconds(), 0.04);
    }
    if (!track || name == "battle") {  // one track is enough here
      EXPECT_EQ(SoundSynth::render(name).samples, s.samples) << "renders differently twice";
    }
    const bool finite = std::all_of(s.samples.begin(), s.samples.end(), [](float v) { return std::isfinite(v); });
    EXPECT_TRUE(finite);
    const double peak = SynthTools::peak(s.samples);
    EXPECT_LE(peak, ceiling + 1e-6);
    EXPECT_GE(peak, 0.25);  // normalised, not left quiet
    EXPECT_GT(SynthTools::rms(s.samples), 0.02);
    // Loudness: each sound reaches its group's level unless its peak is at
    // the ceiling first; the groups sit within a few dB of each other.
    const double loud = SynthTools::loudest_rms(s, track ? 4.0 : 0.05);
    EXPECT_GT(loud, 0.1);
    EXPECT_LT(loud, 0.3);
    const bool at_ceiling = peak > ceiling * 0.99;
    const bool at_level = loud > 0.19;
    EXPECT_TRUE(at_ceiling || at_level) << "peak " << peak << " loud " << loud;
    // Nothing starts with a click: the first sample is near zero (a loop
    // starts wherever its end leaves off instead).
    if (!s.loop) {
      EXPECT_LT(std::fabs(s.samples.front()), 0.05);
    }
  }
}

// Looping tracks run from their last sample into their first without a
// jump bigger than the steps inside the music; "defeat" fades to silence.
TEST(SoundSynthShape, LoopPointsAreSeamless) {
  for (const std::string& name : kTracks) {
    SCOPED_TRACE(name);
    const SoundBuffer& s = rendered(name);
    const std::size_t frames = static_cast<std::size_t>(s.frames());
    ASSERT_GT(frames, 2u);
    for (int ch = 0; ch < 2; ++ch) {
      std::vector<double> steps;
      for (std::size_t i = 1; i < frames; ++i) {
        steps.push_back(std::fabs(s.samples[2 * i + ch] - s.samples[2 * (i - 1) + ch]));
      }
      const auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
      std::nth_element(steps.begin(), at, steps.end());
      const double typical = *at;
      const double last = s.samples[2 * (frames - 1) + ch];
      if (s.loop) {
        EXPECT_LE(std::fabs(s.samples[ch] - last), typical) << "channel " << ch;
      } else {
        EXPECT_LT(std::fabs(last), 1e-3) << "channel " << ch;
      }
    }
  }
}

TEST(SoundSynthVoices, EveryLineIsItsOwn) {
  for (std::size_t i = 0; i < kVoices.size(); ++i) {
    for (std::size_t j = i + 1; j < kVoices.size(); ++j) {
      EXPECT_NE(rendered(kVoices[i]).samples, rendered(kVoices[j]).samples) << kVoices[i] << " " << kVoices[j];
    }
  }
}

// The same warning in both factions' voices: the goblin speaks lower.
TEST(SoundSynthVoices, GoblinsSoundLowerThanHumans) {
  for (const std::string what : {"low_food", "low_wood", "low_gold", "cap"}) {
    SCOPED_TRACE(what);
    const SoundBuffer& human = rendered("voice_" + what + "_human");
    const SoundBuffer& goblin = rendered("voice_" + what + "_goblin");
    EXPECT_NE(human.samples, goblin.samples);
    const double h = median_pitch(human);
    const double g = median_pitch(goblin);
    EXPECT_GT(h, 100.0);
    EXPECT_LT(h, 200.0);
    EXPECT_GT(g, 40.0);
    EXPECT_LT(g, h * 0.9) << "human " << h << " Hz, goblin " << g << " Hz";
  }
}

}  // namespace

}  // namespace ewt
