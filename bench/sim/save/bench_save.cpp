// Cost of saving an 8-clan match at about 20 minutes.
//
// The match: 8 clans on the large map, every clan's base grown to what a
// 20-minute game holds (about 90 units and a dozen more buildings each,
// queues and garrisons filled), played for a few minutes so units work,
// fight and hold paths, and its clock set to 1200 s.
//
//   BM_Capture          capture alone (main thread)
//   BM_AutosaveMainThread  what the autosave costs the tick: capture and
//                       handing the record to the writer
//   BM_EncodeText       turning the record into the save file's text (worker)
//   BM_SaveTotal        capture, text and the write with fsync and rename,
//                       waited for (the pause menu's save)
//   BM_ResyncPayload    capture, binary form and gzip (a network resync)
// Each reports the record's entity count, and the text and payload sizes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "core/user_files.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"

namespace {

std::unique_ptr<ewt::Match> busy_match() {
  ewt::Defs::LOCAL = 0;
  auto m = std::make_unique<ewt::Match>();
  ewt::SetupChoices choices;
  choices.map_size = "large";
  ewt::MatchHooks hooks = ewt::computer_hooks();
  ewt::SaveGame::install(hooks);
  m->setup("skirmish", 4242, "medium", ewt::Value(), 7, choices, hooks);
  const int clans = static_cast<int>(m->players.size());
  const char* kinds[] = {"warrior", "archer", "pawn", "lancer", "monk", "pawn"};
  const char* sites[] = {"house", "house", "barracks", "archery", "house", "tower", "farm", "house",
                         "monastery", "well", "house", "farm"};
  for (int p = 0; p < clans; ++p) {
    const ewt::Cell start = m->map.base_cells[static_cast<size_t>(p)];
    int placed = 0;
    for (int r = 3; r < 16 && placed < 12; ++r) {
      for (int dx = -r; dx <= r && placed < 12; dx += 3) {
        for (int dy : {-r, r}) {
          const ewt::Cell c = start + ewt::Cell(dx, dy);
          const ewt::BuildingDef* def = ewt::Defs::building_def(sites[placed]);
          if (def == nullptr || !m->map.can_place(c, ewt::Cell(def->w, def->h))) continue;
          ewt::Building* b = m->spawn_building(p, sites[placed], c, placed % 5 != 4);
          if (b != nullptr && b->kind == "house") b->queue.push_back(ewt::QueueEntry{"pawn", "", 4.0, 10.0});
          if (++placed >= 12) break;
        }
      }
    }
    const ewt::Vec2 home = m->map.cell_center(start) + ewt::Vec2(0.0, 200.0);
    for (int k = 0; k < 85; ++k) {
      m->spawn_unit(p, kinds[k % 6], home + ewt::Vec2((k % 12) * 40.0 - 240.0, (k / 12) * 40.0));
    }
  }
  // A few minutes of play: everyone marches on the next clan.
  for (int p = 0; p < clans; ++p) {
    std::vector<ewt::EntityId> ids;
    for (auto item : m->units_by_id) {
      if (item.value->owner_id == p && !item.value->is_pawn()) ids.push_back(item.value->id);
    }
    ewt::Value c = ewt::Command::with_ids("amove", p, ids);
    c.set("pos", ewt::Value(m->map.cell_center(m->map.base_cells[static_cast<size_t>((p + 1) % clans)])));
    m->issue_command(c);
  }
  for (int t = 0; t < 3 * 60 * 60; ++t) {
    m->_tick(1.0 / 60.0);
    m->end_frame();
  }
  m->time = 1200.0;
  return m;
}

struct Fixture {
  std::unique_ptr<ewt::Match> m = busy_match();
  std::string dir;
  Fixture() {
    char tmpl[] = "/tmp/ewt_bench_save_XXXXXX";
    const char* made = mkdtemp(tmpl);
    dir = made != nullptr ? made : "/tmp";
    ewt::UserFiles::set_folder_for_tests(dir);
  }
  ~Fixture() {
    ewt::SaveGame::shutdown();
    ewt::UserFiles::set_folder_for_tests("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void report(benchmark::State& state, const ewt::Value& rec) {
  state.counters["entities"] = static_cast<double>(rec.get_array("units").size() + rec.get_array("buildings").size() +
                                                   rec.get_array("resources").size());
}

void BM_Capture(benchmark::State& state) {
  ewt::Match& m = *fixture().m;
  ewt::Value rec;
  for (auto _ : state) {
    rec = ewt::SaveGame::capture(m);
    benchmark::DoNotOptimize(rec);
  }
  report(state, rec);
}

void BM_AutosaveMainThread(benchmark::State& state) {
  ewt::Match& m = *fixture().m;
  for (auto _ : state) {
    ewt::SaveGame::write(m, true);
    state.PauseTiming();
    ewt::SaveWriter::shared().wait_idle();
    state.ResumeTiming();
  }
}

void BM_EncodeText(benchmark::State& state) {
  const ewt::Value rec = ewt::SaveGame::capture(*fixture().m);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = ewt::SaveWriter::text_of(rec);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["text_kb"] = static_cast<double>(bytes) / 1024.0;
}

void BM_SaveTotal(benchmark::State& state) {
  ewt::Match& m = *fixture().m;
  for (auto _ : state) {
    const ewt::SaveResult r = ewt::SaveGame::write(m, false);
    if (!r.ok) state.SkipWithError(r.reason.c_str());
  }
}

void BM_ResyncPayload(benchmark::State& state) {
  ewt::Match& m = *fixture().m;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> payload = ewt::SaveGame::resync_payload(m);
    bytes = payload.size();
    benchmark::DoNotOptimize(payload.data());
  }
  state.counters["payload_kb"] = static_cast<double>(bytes) / 1024.0;
}

BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutosaveMainThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResyncPayload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
