// The network paths that a match leans on:
//   - framing and dispatch of lockstep turns in the client (MB/s);
//   - a turn's round trip through the LAN relay on loopback, for 2 and 8
//     players, with the small-packet delay off and on (median and p99);
//   - one 4 MB resync copied by the relay to 7 players (time, and the peak
//     of bytes queued in the relay).
// Everything runs in one thread, polling the relay and the clients in turn,
// as the host's game does once per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/binary_codec.h"
#include "net/frame_reader.h"
#include "net/net.h"
#include "net/net_relay.h"
#include "platform/tcp_stream.h"

namespace {

using ewt::Value;

// A "turn" with one 12-unit move, as the lockstep sends it.
Value turn_message(int turn) {
  Value ids{ewt::Array()};
  for (int i = 0; i < 12; ++i) ids.push(Value(100 + i));
  Value cmd = Value::dict_of({{"type", "move"}, {"player", 1}, {"units", ids}, {"target", ewt::Vec2(1234.5, 876.25)}});
  return Value::dict_of({{"k", "turn"}, {"e", 0}, {"t", turn}, {"c", Value::array_of({cmd})}});
}

void BM_FrameAndDispatchTurns(benchmark::State& state) {
  std::vector<uint8_t> wire;
  for (int i = 0; i < 1000; ++i) {
    std::vector<uint8_t> body{2};
    std::vector<uint8_t> enc = ewt::BinaryCodec::encode(turn_message(i));
    body.insert(body.end(), enc.begin(), enc.end());
    ewt::FrameReader::frame(body.data(), body.size(), wire);
  }
  ewt::Net::Options o;
  o.beacon_address = "";
  ewt::Net net(o);
  int64_t got = 0;
  ewt::Connection c = net.message.connect([&](int, const Value& v) { got += v.get_int("t"); });
  for (auto _ : state) {
    net.feed(wire.data(), wire.size(), 1000);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
  state.counters["turn_body_bytes"] = static_cast<double>(ewt::BinaryCodec::encode(turn_message(7)).size());
}
BENCHMARK(BM_FrameAndDispatchTurns);

struct Player {
  std::unique_ptr<ewt::TcpStream> stream;
  ewt::FrameReader reader{size_t{8} << 20};
  std::vector<std::vector<uint8_t>> bodies;
  void pump() {
    stream->poll();
    stream->read(reader.input(), size_t{8} << 20);
    std::vector<uint8_t> b;
    while (reader.next(b) == ewt::FrameReader::Result::FRAME) bodies.push_back(std::move(b));
  }
  void send(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f = ewt::FrameReader::frame(body);
    stream->write(f.data(), f.size());
  }
};

struct Room {
  ewt::NetRelay relay;
  std::vector<std::unique_ptr<Player>> players;
  bool ok = true;

  Room(int n, bool no_delay) {
    ok = relay.start(0, "127.0.0.1");
    for (int i = 0; ok && i < n; ++i) {
      auto p = std::make_unique<Player>();
      std::string why;
      p->stream = ewt::TcpStream::connect("127.0.0.1", relay.port(), why);
      if (!p->stream) {
        ok = false;
        break;
      }
      p->stream->set_no_delay(no_delay);
      std::string hello = "HELLO LAN ewt1 P" + std::to_string(i) + " 1.0";
      p->send(std::vector<uint8_t>(hello.begin(), hello.end()));
      players.push_back(std::move(p));
      // Wait for the WELCOME so slots follow the order.
      auto start = std::chrono::steady_clock::now();
      while (players.back()->bodies.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        step();
      }
      ok = !players.back()->bodies.empty();
    }
    for (auto& p : players) p->bodies.clear();
  }
  void step() {
    relay.poll(0);
    for (auto& p : players) p->pump();
  }
};

// Player 1 sends a turn; the last player answers with its own; player 1's
// clock stops when the answer is back.
void BM_TurnRoundTripThroughRelay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool no_delay = state.range(1) != 0;
  Room room(n, no_delay);
  if (!room.ok) {
    state.SkipWithError("could not set up the room on loopback");
    return;
  }
  std::vector<uint8_t> body = ewt::BinaryCodec::encode(turn_message(1));
  std::vector<double> us;
  Player& first = *room.players[0];
  Player& last = *room.players.back();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    first.send(body);
    while (last.bodies.empty()) room.step();
    last.bodies.clear();
    last.send(body);
    while (first.bodies.empty()) room.step();
    first.bodies.clear();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    for (auto& p : room.players) p->bodies.clear();
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
BENCHMARK(BM_TurnRoundTripThroughRelay)->Args({2, 1})->Args({8, 1})->Args({2, 0})->Args({8, 0})->UseRealTime();

void BM_ResyncFanOut(benchmark::State& state) {
  Room room(8, true);
  if (!room.ok) {
    state.SkipWithError("could not set up the room on loopback");
    return;
  }
  std::vector<uint8_t> payload(4000000 - 16, 0x5A);
  size_t peak = 0;
  for (auto _ : state) {
    room.players[0]->send(payload);
    for (;;) {
      room.step();
      size_t queued = 0;
      for (int s = 1; s < 8; ++s) queued += room.relay.room().queued_to(s);
      peak = std::max(peak, queued);
      bool all = true;
      for (size_t i = 1; i < room.players.size(); ++i) all = all && !room.players[i]->bodies.empty();
      if (all) break;
    }
    for (auto& p : room.players) p->bodies.clear();
  }
  state.counters["peak_queued_MB"] = static_cast<double>(peak) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 7 * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_ResyncFanOut)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
