// Encode and decode throughput of both value codecs on a record the size of
// a saved match: 400 entities, each a dictionary of a dozen mixed keys.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/binary_codec.h"
#include "core/text_codec.h"
#include "core/value.h"

namespace {

using ewt::Value;

// Measures how fast the text and binary codecs turn one fixed record into encoded form and back.
// The record is built by index with no random draws, so all four benchmarks and every run work on
// equal data. It is built before the timed loop, and each decoder's input is encoded there once by
// its own codec. Throughput counts encoded bytes, so each codec is rated against its own body
// size; to compare the two codecs, use time per iteration.
Value entity(int i) {
  Value e;
  e.set("id", 1000 + i);
  e.set("kind", i % 4 == 0 ? "peasant" : i % 4 == 1 ? "warrior" : i % 4 == 2 ? "archer" : "farm");
  e.set("owner", i % 8);
  // Goes below zero from i = 149 on (55 - 55.13 = -0.13), so the codecs meet fractions of both
  // signs.
  e.set("hp", 55.0 - 0.37 * i);
  e.set("max_hp", 60);
  // Entities fill rows of 40: i = 45 is column 5, row 1, which gives pos (337.25, 67.125) and cell
  // (5, 1).
  e.set("pos", ewt::Vec2(64.0 * (i % 40) + 17.25, 64.0 * (i / 40) + 3.125));
  // The + 3 keeps the divisor above zero at i = 0 and starts with 1/3, which a double cannot hold
  // exactly, unlike the fractions in pos.
  e.set("target", ewt::Vec2(1.0 / (i + 3), 2200.5));
  e.set("cell", ewt::Cell(i % 40, i / 40));
  e.set("state", "GATHER_WORK");
  e.set("cooldown", 0.016666666666666666 * (i % 60));
  e.set("path", Value::array_of({ewt::Cell(i % 40, 1), ewt::Cell(i % 40, 2), ewt::Cell(i % 40 + 1, 2)}));
  e.set("carry", Value::dict_of({{"wood", i % 11}, {"gold", 0}}));
  return e;
}

Value save_record() {
  Value units = Value(ewt::Array());
  for (int i = 0; i < 400; ++i) units.push(entity(i));
  Value save;
  save.set("version", 3);
  save.set("mode", "skirmish");
  save.set("seed", 123456789);
  save.set("time", 734.25);
  save.set("units", units);
  return save;
}

void BM_TextEncode(benchmark::State& state) {
  const Value v = save_record();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = ewt::TextCodec::encode(v, true);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_TextDecode(benchmark::State& state) {
  const std::string text = ewt::TextCodec::encode(save_record(), true);
  for (auto _ : state) {
    // A fresh Value each pass keeps an earlier result from being reused; building and freeing it
    // is part of the time.
    Value v;
    std::string reason;
    bool ok = ewt::TextCodec::decode(text, v, reason);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["body_bytes"] = static_cast<double>(text.size());
}

void BM_BinaryEncode(benchmark::State& state) {
  const Value v = save_record();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> body = ewt::BinaryCodec::encode(v);
    bytes += body.size();
    benchmark::DoNotOptimize(body);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_BinaryDecode(benchmark::State& state) {
  const std::vector<uint8_t> body = ewt::BinaryCodec::encode(save_record());
  for (auto _ : state) {
    Value v;
    std::string reason;
    bool ok = ewt::BinaryCodec::decode(body, v, reason);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  state.counters["body_bytes"] = static_cast<double>(body.size());
}

BENCHMARK(BM_TextEncode);
BENCHMARK(BM_TextDecode);
BENCHMARK(BM_BinaryEncode);
BENCHMARK(BM_BinaryDecode);

}  // namespace

BENCHMARK_MAIN();
