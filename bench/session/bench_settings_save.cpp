// Cost of saving the settings file, which happens on every slider step and
// every keystroke of a text field.
//
//   BM_EncodeSettings     the 18 keys to text
//   BM_WriteOnMainThread  text, temporary file, fsync, rename, all waited
//                         for: what one save would cost the frame if it were
//                         written where it is asked for
//   BM_SaveHandedOver     Session::save as it runs: the text handed to the
//                         save writer (the disk work happens on its thread;
//                         a burst collapses into one write)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/user_files.h"
#include "session/session.h"
#include "session/settings_file.h"

namespace {

struct TempFolder {
  std::string dir;
  TempFolder() {
    char tmpl[] = "/tmp/ewt_bench_settings_XXXXXX";
    dir = mkdtemp(tmpl);
    ewt::UserFiles::set_folder_for_tests(dir);
  }
  ~TempFolder() {
    ewt::Session::flush();
    ewt::UserFiles::set_folder_for_tests("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

ewt::StoredSettings typical() {
  ewt::StoredSettings s;
  s.tips_seen = ewt::Value::dict_of({{"tutorial_started", true}, {"group", true}});
  s.map_turn = ewt::Value::dict_of({{"small", 2}, {"medium", 4}, {"large", 0}});
  s.name = "Blue Team";
  s.server = "relay.example.org";
  s.room = "ABCD";
  return s;
}

void BM_EncodeSettings(benchmark::State& state) {
  const ewt::StoredSettings s = typical();
  for (auto _ : state) benchmark::DoNotOptimize(ewt::SettingsFile::encode(s));
}
BENCHMARK(BM_EncodeSettings);

void BM_WriteOnMainThread(benchmark::State& state) {
  TempFolder folder;
  const std::string text = ewt::SettingsFile::encode(typical());
  std::string reason;
  for (auto _ : state) benchmark::DoNotOptimize(ewt::UserFiles::write_text(ewt::SettingsFile::FILE_NAME, text, reason));
}
BENCHMARK(BM_WriteOnMainThread)->Unit(benchmark::kMicrosecond);

void BM_SaveHandedOver(benchmark::State& state) {
  TempFolder folder;
  ewt::Session session{ewt::Session::Options()};
  double v = 0.0;
  for (auto _ : state) {
    v = v >= 1.0 ? 0.0 : v + 0.05;  // a slider being dragged
    session.voice_volume = v;
    session.save();
  }
  ewt::Session::flush();
}
BENCHMARK(BM_SaveHandedOver)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
