#pragma once
// The music tracks, composed and played in code: each has a chord
// progression, a melody, a bass line and light percussion on a small band of
// synthesised instruments, mixed in stereo with a little room echo.
// "title", "village" and "battle" loop seamlessly (notes and echo that ring
// past the end are carried over to the start); "defeat" plays once.
#include <string>
#include <vector>

#include "platform/sound_buffer.h"

namespace ewt {

class MusicSynth {
 public:
  // "title", "village", "battle", "defeat".
  static std::vector<std::string> names();
  // 44100 Hz stereo at its raw level; an empty buffer for an unknown name.
  static SoundBuffer render(const std::string& name);
};

}  // namespace ewt
