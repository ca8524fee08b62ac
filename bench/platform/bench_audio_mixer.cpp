// Cost of mixing on the audio callback: a full house of 20 effect players
// and 2 music players, pitched, some fading, one callback block at a time.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/audio_mixer.h"

namespace {

using ewt::AudioMixer;
using ewt::SoundBuffer;

// Measures the mixer with 22 looping players sounding at once, rendering 1024 stereo frames per
// iteration without an audio device. The noise comes from a fixed integer recurrence, so each run
// mixes the same samples, and looping keeps players busy however long the benchmark runs.
std::shared_ptr<const SoundBuffer> noise_buffer(int channels, double seconds) {
  auto b = std::make_shared<SoundBuffer>();
  b->rate = 44100;
  b->channels = channels;
  b->loop = true;
  const size_t n = static_cast<size_t>(seconds * b->rate) * static_cast<size_t>(channels);
  b->samples.resize(n);
  uint32_t x = 12345;
  for (float& s : b->samples) {
    x = x * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly; dividing by 2^24 and subtracting 0.5 gives values from
    // -0.5 up to but not including 0.5.
    s = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
  }
  return b;
}

void BM_MixFullPool(benchmark::State& state) {
  const bool fading = state.range(0) != 0;
  AudioMixer mixer(AudioMixer::Offline, 48000);
  const int effects = mixer.add_bus("Effects");
  const int music = mixer.add_bus("Music");
  auto effect = noise_buffer(1, 2.0);
  auto track = noise_buffer(2, 10.0);
  for (int i = 0; i < 22; ++i) {
    const int p = mixer.create_player(i < 20 ? effects : music);
    mixer.set_stream(p, i < 20 ? effect : track);
    // Pitches run from 0.5 to 1.55, so nearly every player needs resampling at a different step.
    mixer.set_pitch(p, 0.5 + 0.05 * i);
    mixer.set_volume_db(p, -12.0);
    mixer.play(p);
  }
  std::vector<float> out(2 * 1024);
  int64_t blocks = 0;
  for (auto _ : state) {
    if (fading && blocks % 40 == 0) {
      // Relies on a fresh mixer numbering its players 0 to 21. Targets alternate every 40 blocks,
      // about 0.85 s of sound: -30 dB at block 0, -6 dB at block 40.
      for (int p = 0; p < 22; ++p) mixer.fade_to(p, (blocks / 40) % 2 ? -6.0 : -30.0, 0.5);
    }
    mixer.render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
    ++blocks;
  }
  state.SetItemsProcessed(blocks * 1024);  // frames mixed
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(blocks) * 1024 / 48000,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixFullPool)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
