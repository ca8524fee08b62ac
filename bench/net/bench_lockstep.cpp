// The lockstep's own costs, one core, no network:
//
//  BM_LockstepStep/N    one tick of Lockstep::step in a network match of N
//                       human clans whose lists are all there (the cost it
//                       adds to every tick; the match's own tick not counted)
//  BM_ResyncRebuild/N   what a resync costs a machine after N clans played
//                       three game minutes: decode the payload and build the
//                       match anew from it (capture and gzip: BM_ResyncPayload
//                       in bench_save)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/computer_hooks.h"
#include "net/lockstep.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/save/save_game.h"

namespace {

using namespace ewt;

struct QuietLink final : LockstepLink, LockstepSession {
  std::vector<std::pair<int, Value>> parked;
  std::set<int> gone;
  int64_t resyncs = 0;
  Signal<int, const Value&> message;
  Signal<int> left;
  Signal<const std::string&> failed;
  void send(const Value&) override {}
  std::vector<std::pair<int, Value>>& early() override { return parked; }
  bool is_host() const override { return true; }
  int my_slot() const override { return 0; }
  bool has_peer(int) const override { return true; }
  std::string name_of(int) const override { return "P"; }
  Signal<int, const Value&>& message_signal() override { return message; }
  Signal<int>& left_signal() override { return left; }
  Signal<const std::string&>& failed_signal() override { return failed; }
  bool net_rebuild(const std::vector<uint8_t>&, int64_t) override { return false; }
  void go_title_after(double) override {}
  void end_network_game() override {}
  std::set<int>& departed() override { return gone; }
  int64_t& resync_count() override { return resyncs; }
};

std::vector<NetSlot> slots(int n) {
  std::vector<NetSlot> out;
  for (int c = 0; c < n; ++c) {
    NetSlot s;
    s.human = true;
    s.peer = c;
    out.push_back(s);
  }
  return out;
}

std::unique_ptr<Match> network_match(int clans, QuietLink& link, const Value& save = Value()) {
  auto m = std::make_unique<Match>();
  MatchHooks hooks = computer_hooks();
  SaveGame::install(hooks);
  hooks.make_lockstep = [&link] { return std::make_unique<Lockstep>(link, link); };
  m->net_slots = slots(clans);
  Defs::LOCAL = 0;
  m->setup("skirmish", 4242, "medium", save, clans - 1, SetupChoices(), hooks);
  return m;
}

void BM_LockstepStep(benchmark::State& state) {
  const int clans = static_cast<int>(state.range(0));
  QuietLink link;
  auto m = network_match(clans, link);
  auto* ls = dynamic_cast<Lockstep*>(m->lockstep.get());
  int64_t turn_fed = -1;
  for (auto _ : state) {
    // Every other clan's list for the turn ahead, as the relay would bring it.
    const int64_t t = ls->turn() + Lockstep::DELAY;
    if (t != turn_fed) {
      turn_fed = t;
      for (int s = 1; s < clans; ++s) {
        Value msg;
        msg.set("k", Value("turn"));
        msg.set("e", Value(0));
        msg.set("t", Value(t));
        msg.set("c", Value(Array()));
        link.message.emit(s, msg);
      }
    }
    benchmark::DoNotOptimize(ls->step(1.0 / 60.0));
    m->command_queue.clear();
  }
}
BENCHMARK(BM_LockstepStep)->Arg(2)->Arg(8);

void BM_ResyncRebuild(benchmark::State& state) {
  const int clans = static_cast<int>(state.range(0));
  QuietLink link;
  auto played = network_match(clans, link);
  // Three game minutes of computer play (the lockstep waits for nobody here).
  for (int c = 0; c < clans; ++c) played->add_ai(c);
  auto* ls = dynamic_cast<Lockstep*>(played->lockstep.get());
  for (int i = 0; i < 3 * 60 * 60; ++i) {
    const int64_t t = ls->turn() + Lockstep::DELAY;
    for (int s = 1; s < clans; ++s) {
      Value msg;
      msg.set("k", Value("turn"));
      msg.set("e", Value(0));
      msg.set("t", Value(t));
      msg.set("c", Value(Array()));
      link.message.emit(s, msg);
    }
    played->_tick(1.0 / 60.0);
    played->end_frame();
  }
  const std::vector<uint8_t> payload = SaveGame::resync_payload(*played);
  state.counters["payload_bytes"] = static_cast<double>(payload.size());
  for (auto _ : state) {
    Value data;
    std::string why;
    SaveGame::decode_payload(payload, data, why);
    QuietLink other;
    auto rebuilt = network_match(clans, other, data);
    benchmark::DoNotOptimize(rebuilt.get());
  }
}
BENCHMARK(BM_ResyncRebuild)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
