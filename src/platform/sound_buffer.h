#pragma once
// A decoded sound in memory: mono or stereo float samples in -1..1 at a
// sample rate. Effects, voice lines and music tracks all arrive as one of
// these, whether read from a file or synthesised.
#include <cstdint>
#include <vector>

namespace ewt {

struct SoundBuffer {
  static constexpr int DEFAULT_RATE = 44100;

  int rate = DEFAULT_RATE;     // samples per second per channel
  int channels = 1;            // 1 (mono) or 2 (stereo, interleaved L R)
  bool loop = false;           // music that loops (e.g. "battle") says so
  std::vector<float> samples;  // frames() * channels values

  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
  bool empty() const { return samples.empty(); }
};

}  // namespace ewt
