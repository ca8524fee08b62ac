#pragma once
// Voice lines as short voiced murmurs: a glottal pulse train with a pitch
// contour through three formant resonators, vowels and consonants picked per
// line from a fixed seed. Humans speak smoothly; goblins lower, rougher and
// raspier. Also renders the cries that play as effects ("goblin_yell",
// "death", "death_goblin").
#include <string>
#include <vector>

#include "platform/sound_buffer.h"

namespace ewt {

class VoiceSynth {
 public:
  // The 17 voice lines, in a fixed order.
  static std::vector<std::string> names();
  // 44100 Hz mono at its raw level, for a voice line or one of the cries;
  // an empty buffer for an unknown name.
  static SoundBuffer render(const std::string& name);
};

}  // namespace ewt
