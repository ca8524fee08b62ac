// Cost of one match tick with 8 clans and 1,000 units on the move.
//
// Every clan sends all its units across the map with an attack-move command
// every ten seconds, and the match's own tick does everything: paths, the
// grid, attacker counts, the units' state machines (walking, target search,
// fighting), missiles, separation and the victory check. Reports the mean
// (the benchmark's time) and the worst tick ("worst_ms", and which one it
// was: "worst_tick", counted from 0; the orders go out on ticks 0, 600, ...),
// and prints a line with the worst tick's path searches and time by step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ai/computer_hooks.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "tick_steps.h"

namespace {

void send_all(ewt::Match& m, int wave) {
  const int clans = static_cast<int>(m.players.size());
  for (int p = 0; p < clans; ++p) {
    std::vector<ewt::EntityId> ids;
    for (auto item : m.units_by_id) {
      if (item.value->owner_id == p && !item.value->dead) ids.push_back(item.value->id);
    }
    const int to = (p + 1 + wave) % clans;
    ewt::Vec2 spot = m.map.world_size() * 0.5;
    for (auto item : m.buildings_by_id) {
      if (item.value->owner_id == to && item.value->kind == "castle") spot = item.value->door() + ewt::Vec2(0, 150);
    }
    ewt::Value c = ewt::Command::with_ids("amove", p, ids);
    c.set("pos", ewt::Value(spot));
    m.issue_command(c);
  }
}

void BM_TickEightClansThousandUnits(benchmark::State& state) {
  ewt::Defs::LOCAL = 0;
  ewt::Match m;
  ewt::SetupChoices choices;
  choices.map_size = "large";
  m.setup("skirmish", 4242, "easy", ewt::Value(), 7, choices, ewt::computer_hooks());
  const int clans = static_cast<int>(m.players.size());
  const char* kinds[] = {"warrior", "archer", "lancer", "monk"};
  int n = 0;
  while (static_cast<int>(m.units_by_id.size()) < 1000) {
    const int p = n % clans;
    ewt::Vec2 home = m.map.world_size() * 0.5;
    for (auto item : m.buildings_by_id) {
      if (item.value->owner_id == p && item.value->kind == "castle") home = item.value->door();
    }
    const int k = n / clans;
    m.spawn_unit(p, kinds[k % 4], home + ewt::Vec2((k % 12) * 40.0 - 240.0, 120.0 + (k / 12) * 40.0));
    ++n;
  }
  send_all(m, 0);
  const double delta = 1.0 / 60.0;
  ewt::bench::TickSteps steps(m);
  int64_t ticks = 0;
  for (auto _ : state) {
    steps.begin();
    m._tick(delta);
    steps.end(ticks);
    state.PauseTiming();
    m.end_frame();
    if (++ticks % 600 == 0) send_all(m, static_cast<int>(ticks / 600));
    state.ResumeTiming();
  }
  steps.print("bench_tick");
  state.counters["worst_ms"] = steps.worst_ms();
  state.counters["worst_tick"] = static_cast<double>(steps.worst_tick());
  state.counters["units"] = static_cast<double>(m.units_by_id.size());
  state.counters["game_over"] = m.game_over ? 1.0 : 0.0;
}
BENCHMARK(BM_TickEightClansThousandUnits)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
