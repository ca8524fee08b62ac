#include "sound/sound_synth.h"

#include <algorithm>
#include <cmath>

#include "sound/effect_synth.h"
#include "sound/music_synth.h"
#include "sound/synth_tools.h"
#include "sound/voice_synth.h"

namespace ewt {

namespace {

// Loudness per group: the root mean square of the loudest window (50 ms for
// short sounds, 4 s for music); the peak ceiling wins over these.
constexpr double kEffectRms = 0.25;
constexpr double kVoiceRms = 0.22;
constexpr double kMusicRms = 0.2;
constexpr double kShortWindow = 0.05;
constexpr double kMusicWindow = 4.0;

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Cuts the inaudible end of a short sound (all after its last sample above
// -60 dB of the peak) with a 5 ms fade, and keeps it within max_s seconds.
void trim(SoundBuffer& sound, double max_s) {
  const double floor = SynthTools::peak(sound.samples) * 0.001;
  std::size_t end = sound.samples.size();
  while (end > 0 && std::fabs(sound.samples[end - 1]) <= floor) --end;
  const auto cap = static_cast<std::size_t>(SynthTools::frames(max_s));
  end = std::min(end, cap);
  sound.samples.resize(end);
  const std::size_t fade = std::min(end, static_cast<std::size_t>(SynthTools::frames(0.005)));
  for (std::size_t i = 0; i < fade; ++i) {
    sound.samples[end - 1 - i] *= static_cast<float>(static_cast<double>(i) / static_cast<double>(fade));
  }
}

}  // namespace

std::vector<std::string> SoundSynth::effect_names() { return EffectSynth::names(); }
std::vector<std::string> SoundSynth::voice_names() { return VoiceSynth::names(); }
std::vector<std::string> SoundSynth::music_names() { return MusicSynth::names(); }

SoundBuffer SoundSynth::render(const std::string& name) {
  if (contains(effect_names(), name)) {
    SoundBuffer s = EffectSynth::render(name);
    trim(s, MAX_EFFECT_S);
    SynthTools::normalise(s, PEAK_DB, kEffectRms, kShortWindow);
    return s;
  }
  if (contains(voice_names(), name)) {
    SoundBuffer s = VoiceSynth::render(name);
    trim(s, MAX_EFFECT_S);
    SynthTools::normalise(s, PEAK_DB, kVoiceRms, kShortWindow);
    return s;
  }
  if (contains(music_names(), name)) {
    SoundBuffer s = MusicSynth::render(name);
    SynthTools::normalise(s, PEAK_DB, kMusicRms, kMusicWindow);
    return s;
  }
  return {};
}

void SoundSynth::register_all(const Registrar& reg) {
  if (!reg) return;
  for (const std::vector<std::string>& group : {effect_names(), voice_names()}) {
    for (const std::string& name : group) {
      reg("assets/audio/sfx/" + name + ".wav", [name] { return SoundSynth::render(name); });
    }
  }
  for (const std::string& name : music_names()) {
    reg("assets/audio/music/" + name + ".ogg", [name] { return SoundSynth::render(name); });
  }
}

}  // namespace ewt
