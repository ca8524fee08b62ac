// Whole matches played by computer clans, one core, no window.
//
//  BM_HardEightClanMatch: 8 "hard" computer clans with "hard" goblin camps,
//    the first 20 game minutes. Goals: mean tick <= 0.5 ms and at least 500
//    game seconds per real second while two or more clans stand
//    ("contested_game_s_per_s", over "contested_s" game seconds; the match
//    is usually decided well before 20 minutes, and the ticks after that
//    are nearly empty). Prints each tick step's share of the time, so the
//    computer players' think ("ais", "horde") can be told from the rules.
//  BM_StressEightClans: the stress layout with 8 clans at scale 5, 90 game
//    seconds. Goals: mean tick <= 2 ms, worst <= 8 ms.
// Both report mean_ms, worst_ms, game_s_per_s and peak_rss_mb (the process's
// peak resident memory so far, from getrusage; run one benchmark per process
// with --benchmark_filter for a figure of its own). Goal: <= 150 MB each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>

#include "ai/computer_hooks.h"
#include "ai/self_play.h"
#include "../sim/tick_steps.h"
#include "sim/match.h"

namespace {

double peak_rss_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct TickTimes {
  double sum_ms = 0.0;
  double worst_ms = 0.0;
  int64_t ticks = 0;
  template <class Step>
  void time(Step&& step) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    sum_ms += ms;
    worst_ms = std::max(worst_ms, ms);
    ++ticks;
  }
  void report(benchmark::State& state, double game_seconds) const {
    state.counters["mean_ms"] = ticks > 0 ? sum_ms / static_cast<double>(ticks) : 0.0;
    state.counters["worst_ms"] = worst_ms;
    state.counters["game_s_per_s"] = sum_ms > 0.0 ? game_seconds / (sum_ms / 1000.0) : 0.0;
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.counters["ticks"] = static_cast<double>(ticks);
  }
};

void BM_HardEightClanMatch(benchmark::State& state) {
  for (auto _ : state) {
    ewt::SelfPlay play(20261231, 8, "hard", "hard");
    TickTimes times;
    ewt::bench::TickSteps steps(play.match());
    auto standing = [&play] {
      int n = 0;
      for (const auto& p : play.match().players) n += p.defeated ? 0 : 1;
      return n;
    };
    double contested_ms = 0.0, contested_s = 0.0;
    const int64_t ticks = static_cast<int64_t>(20 * 60 / ewt::SelfPlay::DT);
    for (int64_t i = 0; i < ticks; ++i) {
      const bool contested = standing() >= 2;
      const double before = times.sum_ms;
      steps.begin();
      times.time([&play] { play.step(); });
      steps.end(i);
      if (contested) {
        contested_ms += times.sum_ms - before;
        contested_s += ewt::SelfPlay::DT;
      }
    }
    times.report(state, play.match().time);
    steps.print_shares("self-play");
    state.counters["contested_s"] = contested_s;
    state.counters["contested_game_s_per_s"] = contested_ms > 0.0 ? contested_s / (contested_ms / 1000.0) : 0.0;
    state.counters["clans_standing"] = standing();
    state.counters["units"] = static_cast<double>(play.match().units_by_id.size());
  }
}
BENCHMARK(BM_HardEightClanMatch)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StressEightClans(benchmark::State& state) {
  for (auto _ : state) {
    ewt::Defs::LOCAL = 0;
    ewt::Match m;
    ewt::SetupChoices choices;
    choices.stress_next = true;
    choices.stress_scale = 5.0;
    m.setup("skirmish", 4242, "medium", ewt::Value(), 7, choices, ewt::computer_hooks());
    TickTimes times;
    ewt::bench::TickSteps steps(m);
    const int64_t ticks = static_cast<int64_t>(90 / ewt::SelfPlay::DT);
    for (int64_t i = 0; i < ticks; ++i) {
      steps.begin();
      times.time([&m] { m._tick(ewt::SelfPlay::DT); });
      steps.end(i);
      m.end_frame();
    }
    times.report(state, m.time);
    steps.print("stress");
    steps.print_shares("stress");
    state.counters["units"] = static_cast<double>(m.units_by_id.size());
  }
}
BENCHMARK(BM_StressEightClans)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
