// The selection panel's work in a busy 8-clan match (the stress layout,
// about 400 units, after six seconds of play):
//
//   BM_PanelStanding/<case>  the 0.2 s refresh while the key stands: the
//                            selection, its key, a building's text and the
//                            greyed states of the standing buttons
//   BM_PanelBuild/<case>     a full rebuild of the panel's content
//   BM_PowerStates           both power buttons' state, as every frame
//
// Cases: 0 a House, 1 an Armory, 2 one peasant (the build menu), 3 every
// own soldier.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/hud_selection.h"
#include "ui/powers_column.h"

namespace {

using namespace ewt;

Match& busy_match() {
  static std::unique_ptr<Match> m = [] {
    Defs::LOCAL = 0;
    auto match = std::make_unique<Match>();
    match->setup("skirmish", 77, "medium", Value(), 7, SetupChoices(), computer_hooks());
    match->setup_stress(1.0);
    for (int i = 0; i < 360; ++i) {
      match->_tick(1.0 / 60.0);
      match->end_frame();
    }
    return match;
  }();
  return *m;
}

SelectionView case_view(Match& m, int which) {
  SelectionView v;
  if (which == 0) v.selected = {m.spawn_building(0, "house", Cell(8, 4), true)->id};
  if (which == 1) v.selected = {m.spawn_building(0, "armory", Cell(4, 4), true)->id};
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u->owner_id != 0) continue;
    if (which == 2 && u->is_pawn() && v.selected.empty()) v.selected = {u->id};
    if (which == 3 && !u->is_pawn()) v.selected.push_back(u->id);
  }
  return v;
}

void BM_PanelStanding(benchmark::State& state) {
  Match& m = busy_match();
  const SelectionView v = case_view(m, static_cast<int>(state.range(0)));
  PanelContent c = build_panel(m, v);
  std::string key = c.key;
  for (auto _ : state) {
    const std::vector<Entity*> sel = live_selection(m, v);
    const std::string k = selection_key(m, v, sel);
    benchmark::DoNotOptimize(k == key);
    if (sel.size() == 1 && sel.front()->is_building()) c.info = info_text(m, *sel.front());
    benchmark::DoNotOptimize(regrey(m, c.buttons));
  }
}
BENCHMARK(BM_PanelStanding)->DenseRange(0, 3);

void BM_PanelBuild(benchmark::State& state) {
  Match& m = busy_match();
  const SelectionView v = case_view(m, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(build_panel(m, v));
}
BENCHMARK(BM_PanelBuild)->DenseRange(0, 3);

void BM_PowerStates(benchmark::State& state) {
  Match& m = busy_match();
  for (auto _ : state) {
    for (const std::string& k : power_keys()) benchmark::DoNotOptimize(power_state(m, k, false));
  }
}
BENCHMARK(BM_PowerStates);

}  // namespace

BENCHMARK_MAIN();
