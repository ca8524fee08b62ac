// Speed of the map generator's hot paths: noise sampling at whole cell
// coordinates and random draws. Run by hand: build/bench_noise
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/noise.h"
#include "core/pmath.h"
#include "core/rng.h"

namespace {

// Times the noise sampler, the random generator and the project's own sine, cosine and arctangent,
// one call per iteration. Seeds are fixed, so runs see the same inputs, and random arguments for
// the math functions are drawn before the timed loop. DoNotOptimize keeps results that nothing
// else reads from being dropped along with the work that made them.
void BM_Noise2D(benchmark::State& state) {
  ewt::Noise noise(5201);
  noise.set_frequency(0.022);
  noise.set_octaves(static_cast<int>(state.range(0)));
  int x = 0;
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(noise.sample2(x, y));
    // Walks 208 columns by 132 rows, 27456 points, before repeating: (207, 0) is followed by (0,
    // 1), and (207, 131) by (0, 0).
    if (++x == 208) {
      x = 0;
      y = y == 131 ? 0 : y + 1;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Noise2D)->Arg(1)->Arg(4)->Arg(5);

void BM_Noise1D(benchmark::State& state) {
  ewt::Noise noise(5213);
  noise.set_frequency(0.03);
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(noise.sample1(y));
    y = y == 631 ? 0 : y + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Noise1D);

void BM_NoiseSeed(benchmark::State& state) {
  uint64_t seed = 1;
  for (auto _ : state) {
    // A new seed each pass, with the object built inside the loop, so it is construction that gets
    // timed.
    ewt::Noise noise(seed++);
    benchmark::DoNotOptimize(noise.seed());
  }
}
BENCHMARK(BM_NoiseSeed);

void BM_RngRandi(benchmark::State& state) {
  ewt::Rng rng(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng.randi());
  }
}
BENCHMARK(BM_RngRandi);

void BM_RngRandf(benchmark::State& state) {
  ewt::Rng rng(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng.randf());
  }
}
BENCHMARK(BM_RngRandf);

void BM_RngRandiRange(benchmark::State& state) {
  ewt::Rng rng(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rng.randi_range(-20, 20));
  }
}
BENCHMARK(BM_RngRandiRange);

void BM_RngShuffle256(benchmark::State& state) {
  ewt::Rng rng(1);
  std::vector<int> v(256);
  for (int i = 0; i < 256; ++i) {
    v[static_cast<std::size_t>(i)] = i;
  }
  for (auto _ : state) {
    // Shuffles the order the last pass left; refilling v here would add its own cost to the time.
    rng.shuffle(v);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_RngShuffle256);

void BM_SinCos(benchmark::State& state) {
  // Road-walk sized angles, and entity-id sized ones (exact reduction).
  const double scale = state.range(0) == 0 ? 1.0 : 123456789.0;
  ewt::Rng rng(3);
  std::vector<double> args(1024);
  for (double& a : args) {
    // With Arg(1) the angles reach about 3.2 * 123456789, or 395 million, far beyond one turn.
    a = rng.randf_range(-3.2, 3.2) * scale;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    double s = 0.0;
    double c = 0.0;
    ewt::pmath::sincos(args[i], s, c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
    // The mask wraps 1023 to 0 without a division, and works only while the size of args is a
    // power of two.
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_SinCos)->Arg(0)->Arg(1);

void BM_Atan2(benchmark::State& state) {
  ewt::Rng rng(4);
  std::vector<double> args(2048);
  for (double& a : args) {
    a = rng.randf_range(-100.0, 100.0);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ewt::pmath::atan2(args[i], args[i + 1]));
    // Steps by whole pairs: after 2046 and 2047 comes 0. As i stays even, i + 1 never passes the
    // end.
    i = (i + 2) & 2047;
  }
}
BENCHMARK(BM_Atan2);

}  // namespace

BENCHMARK_MAIN();
