#pragma once
// Every sound of the game, synthesised by name: the 35 effects, the 17 voice
// lines and the 4 music tracks. Rendering is a pure function of the name
// (fixed seeds, no clock), at pitch 1.0 and even loudness: peaks stay at or
// below -1 dBFS and the loudness of each sound is matched within its group.
//
// register_all() hands every sound to an asset registrar under the paths the
// game loads them from, so the loading code stays the real one.
#include <functional>
#include <string>
#include <vector>

#include "platform/sound_buffer.h"

namespace ewt {

class SoundSynth {
 public:
  using Generator = std::function<SoundBuffer()>;
  using Registrar = std::function<void(const std::string& path, Generator)>;

  static constexpr double PEAK_DB = -1.0;       // ceiling of every sound
  static constexpr double MAX_EFFECT_S = 3.0;   // effects and voice lines end by then

  static std::vector<std::string> effect_names();  // 35
  static std::vector<std::string> voice_names();   // 17
  static std::vector<std::string> music_names();   // "title", "village", "battle", "defeat"

  // The finished sound: effects and voice lines 44100 Hz mono, music
  // 44100 Hz stereo ("defeat" plays once, the other tracks loop). An empty
  // buffer for a name that is none of these.
  static SoundBuffer render(const std::string& name);

  // Registers effects and voice lines at "assets/audio/sfx/<name>.wav" and
  // music at "assets/audio/music/<name>.ogg"; each generator renders on call.
  static void register_all(const Registrar& reg);
};

}  // namespace ewt
