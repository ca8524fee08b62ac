#pragma once
// The game's sound effects, synthesised by name: interface clicks and chimes,
// combat hits, bows and explosions, work and gathering sounds, horns and
// fanfares. Each is built from a handful of struck, blown or noisy parts with
// a fixed seed, so a name always gives the same samples.
#include <string>
#include <vector>

#include "platform/sound_buffer.h"

namespace ewt {

class EffectSynth {
 public:
  // The 35 effect names, in a fixed order.
  static std::vector<std::string> names();
  // 44100 Hz mono at its raw level; an empty buffer for an unknown name.
  static SoundBuffer render(const std::string& name);
};

}  // namespace ewt
