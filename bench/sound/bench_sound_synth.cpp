// Time to synthesise the game's sounds at start-up: the whole catalogue and
// each group (effects, voice lines, music). Run by hand: build/bench_sound_synth
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sound/sound_synth.h"

namespace {

// Times rendering a list of named sounds one after another; the benchmarks below differ only in
// the list they pass, which is built before the timed loop starts.
void render_group(benchmark::State& state, const std::vector<std::string>& names) {
  for (auto _ : state) {
    for (const std::string& name : names) {
      const ewt::SoundBuffer s = ewt::SoundSynth::render(name);
      // The samples are otherwise unread, so this keeps the compiler from discarding the render.
      benchmark::DoNotOptimize(s.samples.data());
    }
  }
  // Items are sounds: 3 iterations over 10 names count as 30.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

void BM_Effects(benchmark::State& state) { render_group(state, ewt::SoundSynth::effect_names()); }
void BM_Voices(benchmark::State& state) { render_group(state, ewt::SoundSynth::voice_names()); }
void BM_Music(benchmark::State& state) { render_group(state, ewt::SoundSynth::music_names()); }
void BM_Catalogue(benchmark::State& state) {
  // A separate list to append to; a name found in two groups would be rendered twice.
  std::vector<std::string> all = ewt::SoundSynth::effect_names();
  for (const std::string& n : ewt::SoundSynth::voice_names()) all.push_back(n);
  for (const std::string& n : ewt::SoundSynth::music_names()) all.push_back(n);
  render_group(state, all);
}

// The time shown is per pass over the whole group, not per sound.
BENCHMARK(BM_Effects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Music)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
