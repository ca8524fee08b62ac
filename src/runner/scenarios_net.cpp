#include "runner/scenarios_net.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/console.h"
#include "core/pmath.h"
#include "core/signal.h"
#include "core/text_codec.h"
#include "core/value.h"
#include "net/net.h"
#include "net/voice.h"
#include "runner/run.h"
#include "runner/scenario_kit.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/defs.h"
#include "sim/map/world_map.h"
#include "sim/match.h"
#include "sim/match_hooks.h"
#include "sim/unit.h"
#include "ui/controls.h"

namespace ewt {

namespace netscen {

NetTestArgs parse_net_test(const std::vector<std::string>& args) {
  NetTestArgs a;
  auto is_value = [&](size_t i) { return i < args.size() && args[i].rfind("--", 0) != 0; };
  size_t at = args.size();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--net-test") {
      at = i;
      break;
    }
  }
  if (at == args.size() || !is_value(at + 1)) {
    a.error = "--net-test needs a role (host, or any word to join)";
    return a;
  }
  a.role = args[at + 1];
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--room") continue;
    if (!is_value(i + 1) || !is_value(i + 2)) {
      a.error = "--net-test --room needs a server and a room code";
      return a;
    }
    a.room = true;
    a.server = args[i + 1];
    a.code = args[i + 2];
    break;
  }
  return a;
}

std::optional<double> env_seconds(const char* name) {
  const char* s = std::getenv(name);
  if (s == nullptr || *s == '\0') return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end == s || *end != '\0' || !std::isfinite(v) || v < 0.0) {
    Console::warn("%s \"%s\" is not a number of game seconds: left unset", name, s);
    return std::nullopt;
  }
  return v;
}

bool env_set(const char* name) {
  const char* s = std::getenv(name);
  return s != nullptr && *s != '\0';
}

namespace {

// A point of the order brought onto the map (the parser on every peer
// refuses a point off it).
Move aimed(const Match& m, std::vector<EntityId> ids, Vec2 to) {
  Move mv;
  mv.ids = std::move(ids);
  mv.to = scenkit::onto_map(m.map, to);
  mv.clamped = mv.to.x != to.x || mv.to.y != to.y;
  return mv;
}

}  // namespace

std::optional<Move> pair_move(const Match& m, int clan, int s) {
  const std::vector<EntityId> mine = scenkit::units_of(m, clan, "");
  if (mine.empty() || s < 0) return std::nullopt;
  const size_t n = mine.size();
  const Unit* chosen = scenkit::unit(&m, mine[static_cast<size_t>(s) % n]);
  if (chosen == nullptr) return std::nullopt;
  if (s % 4 == 0) return aimed(m, {chosen->id}, chosen->pos + Vec2(120.0, 60.0));
  return aimed(m, mine, chosen->pos + Vec2(120.0 + 400.0 * static_cast<double>(n - 1), -60.0));
}

std::optional<Move> single_move(const Match& m, int clan, int s, Vec2 offset) {
  const std::vector<EntityId> mine = scenkit::units_of(m, clan, "");
  if (mine.empty() || s < 0) return std::nullopt;
  const Unit* chosen = scenkit::unit(&m, mine[static_cast<size_t>(s) % mine.size()]);
  if (chosen == nullptr) return std::nullopt;
  return aimed(m, {chosen->id}, chosen->pos + offset);
}

EntityId first_unit(const Match& m) {
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u != nullptr && !u->dead) return u->id;
  }
  return -1;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) continue;
    out.push_back(c);
  }
  return out;
}

std::string ping_text(const std::map<int, int64_t>& ping) {
  Value d{Dict()};
  for (const auto& [slot, ms] : ping) d.set(std::to_string(slot), Value(ms));
  return TextCodec::encode(d);
}

std::vector<float> tone_chunk(int i, int n, int rate) {
  std::vector<float> out(static_cast<size_t>(std::max(0, n)) * 2, 0.0f);
  if (rate <= 0) return out;
  for (int j = 0; j < n; ++j) {
    const double k = static_cast<double>(i) * n + j;
    const auto v = static_cast<float>(0.3 * pmath::sin(pmath::TAU * 440.0 * k / rate));
    out[static_cast<size_t>(j) * 2] = v;
    out[static_cast<size_t>(j) * 2 + 1] = v;
  }
  return out;
}

}  // namespace netscen

namespace {

using namespace netscen;
using Clock = std::chrono::steady_clock;

// The fixed player names of the two-machine runs.
constexpr const char* HOST_NAME = "Host PC";
constexpr const char* JOIN_NAME = "Mac";

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// What a run heard, kept apart from the routine so the signal handlers
// (connected at the very start: the host's relay runs in the host's own
// process, so "start" and the first chat line can come in one poll) can
// fill it whenever they fire.
struct Heard {
  Value setup;  // the host's set-up, null until the match starts
  int chat = 0;
  int voice = 0;
  std::vector<Connection> keep;
};

// The pieces a network run needs; a missing one ends the run with a FAIL.
bool have_network(Run& run, const char* sw) {
  if (Tester::services().net != nullptr) return true;
  Tester::line("FAIL %s: the network client is not part of this run", sw);
  run.end(1);
  return false;
}

// The match the current scene shows, when it plays with a lockstep. A
// resync builds a new match and lockstep and swaps the scene: taken anew
// after every tick, never kept across a wait.
Match* lockstep_match(Run& run) {
  Match* m = run.match();
  return m != nullptr && m->lockstep ? m : nullptr;
}

// Follows the network match tick by tick: the match to read now (null
// while none plays with a lockstep), and whether the match is over, which
// is when one was seen and the scene now shows none.
struct MatchWatch {
  bool seen = false;
  Match* take(Run& run) {
    Match* m = lockstep_match(run);
    if (m != nullptr) seen = true;
    return m;
  }
  bool over(Run& run) const { return seen && run.match() == nullptr; }
};

// Moves every `every` game seconds, the first at 2: due() answers true
// once for each beat reached (a late tick does not make up missed ones).
struct MoveBeat {
  double every;
  double next = 2.0;
  bool due(double t) {
    if (t < next) return false;
    while (next <= t) next += every;
    return true;
  }
};

// The session starts the network match from the set-up inside the
// `started` signal (so the turns that arrive in the same poll find it);
// only when it has not done so is it asked here.
void start_from(Run& run, const Value& setup) {
  Session& s = run.session();
  if (s.mode == "net" && s.net_setup.is_dict()) return;
  s.start_net(setup);
}

void order(Match& m, int clan, const std::optional<Move>& mv) {
  if (!mv) return;  // no living unit of the clan this second: no move
  m.issue_command(scenkit::order_to("move", clan, mv->ids, mv->to));
}

// One second of the test tone, 50 chunks of the encoder's size, with the
// talk key held, then one silent chunk that ends the stream. `gap` waits
// that many game seconds after each chunk (0: all at once). `sent` stays
// false when voice is not available or the encoder does not open.
Routine send_tone(Run& run, Voice* voice, double gap, bool* sent) {
  *sent = false;
  if (voice == nullptr || !voice->available || !voice->open_encoder()) co_return;
  const int n = voice->chunk_size();
  // The encoder takes 20 ms chunks at the rate it was opened for.
  const int rate = static_cast<int>(std::lround(n / Voice::FRAME_S));
  voice->hold = true;
  for (int i = 0; i < 50; ++i) {
    const std::vector<float> chunk = tone_chunk(i, n, rate);
    voice->feed(chunk.data(), n);
    if (gap > 0.0) co_await run.scope().wait(gap);
  }
  voice->hold = false;
  const std::vector<float> silence(static_cast<size_t>(n) * 2, 0.0f);
  voice->feed(silence.data(), n);
  *sent = true;
}

// The host's pictures of the chat box in a running match: the chat line,
// then with the clan's units selected.
Routine chat_shots(Run& run, Net* net, std::string folder) {
  net->say("Ready when you are");
  co_await run.scope().wait(0.5);
  co_await run.shot(folder, "chat_free");
  Match* m = run.match();
  if (Controls* c = scenkit::controls(m)) c->set_selection_ids(scenkit::units_of(*m, Defs::LOCAL, ""));
  co_await run.scope().wait(0.5);
  co_await run.shot(folder, "chat_picked");
  if (Controls* c = scenkit::controls(run.match())) c->set_selection({});
}

void listen_started(Net& net, const std::shared_ptr<Heard>& heard) {
  std::weak_ptr<Heard> weak = heard;
  heard->keep.push_back(net.started.connect([weak](const Value& setup) {
    if (auto h = weak.lock()) h->setup = setup;
  }));
}

void listen_failed(Net& net, const std::shared_ptr<Heard>& heard) {
  heard->keep.push_back(net.failed.connect(
      [](const std::string& reason) { Tester::line("[net] failed: %s", printable(reason).c_str()); }));
}

// Chat lines from the other slots (printed when `print`) and every voice
// packet.
void listen_talk(Net& net, const std::shared_ptr<Heard>& heard, bool print) {
  std::weak_ptr<Heard> weak = heard;
  Net* n = &net;
  heard->keep.push_back(net.chat.connect([weak, n, print](int from, const std::string& text) {
    auto h = weak.lock();
    if (!h || from == n->my_slot) return;
    ++h->chat;
    if (print) Tester::line("[chat] %s: %s", printable(n->name_of(from)).c_str(), printable(text).c_str());
  }));
  heard->keep.push_back(net.voice.connect([weak](int, const Bytes&) {
    if (auto h = weak.lock()) ++h->voice;
  }));
}

// --- "--net-test": one of a pair of processes ---

Routine net_test(Run& run) {
  const NetTestArgs a = parse_net_test(run.args());
  if (!a.error.empty()) {
    Tester::line("FAIL %s", a.error.c_str());
    run.end(1);
    co_return;
  }
  if (!have_network(run, "--net-test")) co_return;
  Net* net = Tester::services().net;
  Voice* voice = Tester::services().voice;
  RoutineScope& sc = run.scope();
  const bool host = a.host();
  const std::string role = printable(a.role);
  const bool breaks = a.role == "join" && env_set("NET_BREAK");
  const std::optional<double> quit_at = host ? env_seconds("NET_HOST_QUIT") : std::nullopt;
  const char* shot_env = std::getenv("NET_SHOT");
  const std::string shots = host && shot_env != nullptr ? shot_env : "";
  const Clock::time_point t0 = Clock::now();

  // 1. Connect; everything heard is counted from here on.
  auto heard = std::make_shared<Heard>();
  listen_started(*net, heard);
  listen_failed(*net, heard);
  listen_talk(*net, heard, false);
  const std::string name = host ? "Host" : "Guest";
  if (a.room) {
    net->join_room(a.server, a.code, name);
  } else if (host) {
    net->host_lan(name);
  } else {
    co_await sc.wait(1.5);  // the host's relay opens its port first
    net->join_lan("127.0.0.1", name);
  }

  // 2. A slot from the relay. (The network waits are plain loops over the
  // frames: g++ 12 can destroy the captures of a lambda handed into a
  // co_await expression twice.)
  while (net->my_slot < 0 && ms_since(t0) < 10000.0) co_await sc.next_frame();
  if (net->my_slot < 0) {
    Tester::line("FAIL no slot from the relay");
    run.end(1);
    co_return;
  }
  Tester::line("[net] %s is slot %d", role.c_str(), net->my_slot);
  if (!net->is_host()) {
    // A player who joins is ready at once: the host starts only then.
    net->my_ready = true;
    net->send_lobby();
  }

  // 3. Slot 0 starts the match once the other player is there and ready.
  if (net->is_host()) {
    while (!(net->peers.size() >= 2 && net->all_ready()) && ms_since(t0) < 30000.0) co_await sc.next_frame();
    if (net->peers.size() < 2) {
      Tester::line("FAIL nobody joined");
      run.end(1);
      co_return;
    }
    if (!net->all_ready()) {
      Tester::line("FAIL the player never got ready");
      run.end(1);
      co_return;
    }
    net->my_faction = "human";
    net->send_lobby();
    net->start_match(4242, "human");
  }

  // 4. The set-up.
  while (!heard->setup.is_dict() && ms_since(t0) < 40000.0) co_await sc.next_frame();
  if (!heard->setup.is_dict()) {
    Tester::line("FAIL no match started");
    run.end(1);
    co_return;
  }

  // 5. The network match.
  start_from(run, heard->setup);
  co_await run.two_frames();
  if (lockstep_match(run) == nullptr) {
    Tester::line("FAIL no match started");
    run.end(1);
    co_return;
  }

  // 6. The host talks: a chat line and a second of voice.
  if (host) {
    net->say("Hello from the host!");
    run.session().voice_mode = "ptt";
    bool sent = false;
    co_await send_tone(run, voice, 0.0, &sent);
    if (sent) Tester::line("[voice] host sent a second of voice");
  }

  // 7. The match, tick by tick.
  bool shot_started = false, broke = false;
  MatchWatch watch;
  MoveBeat beat{2.0};
  Match* m = nullptr;
  for (;;) {
    co_await sc.next_tick();
    m = watch.take(run);
    if (watch.over(run)) {
      Tester::line("[net] %s is back at the menu (match over)", role.c_str());
      run.end(0);
      co_return;
    }
    if (m == nullptr) continue;
    if (!shots.empty() && !shot_started && m->time >= 6.0) {
      shot_started = true;
      sc.spawn(chat_shots(run, net, shots));
    }
    if (m->time >= 40.0) break;
    if (beat.due(m->time)) order(*m, Defs::LOCAL, pair_move(*m, Defs::LOCAL, static_cast<int>(std::floor(m->time))));
    if (quit_at && m->time > *quit_at) {
      Tester::line("[net] host leaves at t=%.1f", m->time);
      net->leave();
      run.end(0);
      co_return;
    }
    if (breaks && !broke && m->time > 12.0) {
      broke = true;
      // Outside the rules: this copy of the battle no longer matches the
      // host's, and the lockstep has to notice and resynchronise.
      if (Unit* u = scenkit::unit(m, first_unit(*m))) {
        u->pos.x += 37.0;
        Tester::line("[net] joiner broke its battle at t=%.1f", m->time);
      }
    }
  }

  // 8. The final fingerprint, for the harness to compare with the peer's.
  Tester::line("[net] %s done at t=%.1f epoch %lld, final fingerprint %lld, ping %s", role.c_str(), m->time,
               static_cast<long long>(m->lockstep->epoch()), static_cast<long long>(m->state_hash()),
               ping_text(net->ping).c_str());
  Tester::line("[net] %s heard %d chat lines and %d voice pieces", role.c_str(), heard->chat, heard->voice);
  co_await sc.wait(1.0);
  net->leave();
  run.end(0);
}

// --- "--net-host-wait": the hosting machine of two ---

Routine net_host_wait(Run& run) {
  if (!have_network(run, "--net-host-wait")) co_return;
  Net* net = Tester::services().net;
  RoutineScope& sc = run.scope();
  const Clock::time_point t0 = Clock::now();
  auto heard = std::make_shared<Heard>();
  listen_started(*net, heard);
  if (!net->host_lan(HOST_NAME)) {
    Tester::line("FAIL could not host a game on the local network");
    run.end(1);
    co_return;
  }
  Tester::line("[net] hosting on %s, waiting for a player", Net::lan_address().c_str());

  while (!(net->peers.size() >= 2 && net->all_ready()) && ms_since(t0) < 180000.0) co_await sc.next_frame();
  if (net->peers.size() < 2) {
    Tester::line("FAIL nobody joined");
    run.end(1);
    co_return;
  }
  if (!net->all_ready()) {
    Tester::line("FAIL the player never got ready");
    run.end(1);
    co_return;
  }
  int other = -1;
  for (const auto& [slot, p] : net->peers) {
    if (slot != net->my_slot) {
      other = slot;
      break;
    }
  }
  Tester::line("[net] %s joined and is ready, ping %s", printable(net->name_of(other)).c_str(),
               ping_text(net->ping).c_str());
  net->start_match(5150, "human");
  if (heard->setup.is_dict()) start_from(run, heard->setup);

  MatchWatch watch;
  MoveBeat beat{3.0};
  Match* m = nullptr;
  for (;;) {
    co_await sc.next_tick();
    m = watch.take(run);
    if (watch.over(run)) {
      Tester::line("[net] host is back at the menu (match over)");
      run.end(0);
      co_return;
    }
    if (m == nullptr) continue;
    if (m->time >= 60.0) break;
    if (beat.due(m->time)) {
      order(*m, Defs::LOCAL, single_move(*m, Defs::LOCAL, static_cast<int>(std::floor(m->time)), Vec2(100.0, 50.0)));
    }
  }
  Tester::line("[net] host done at t=%.1f epoch %lld resyncs %lld ping %s", m->time,
               static_cast<long long>(m->lockstep->epoch()), static_cast<long long>(m->lockstep->resyncs()),
               ping_text(net->ping).c_str());
  net->leave();
  run.end(0);
}

// --- "--net-join-wait": the joining machine of two ---

Routine reports(Run& run, std::shared_ptr<Heard> heard) {
  for (int i = 0; i < 2; ++i) {
    co_await run.scope().wait(60.0);
    Tester::line("[net] Mac heard %d chat lines and %d voice pieces", heard->chat, heard->voice);
  }
}

Routine net_join_wait(Run& run) {
  if (!have_network(run, "--net-join-wait")) co_return;
  Net* net = Tester::services().net;
  Voice* voice = Tester::services().voice;
  RoutineScope& sc = run.scope();
  const Clock::time_point t0 = Clock::now();
  const char* host_env = std::getenv("NET_HOST");
  const char* room_env = std::getenv("NET_ROOM");
  std::string address = host_env != nullptr ? host_env : "";
  const std::string room = room_env != nullptr ? room_env : "";
  const std::optional<double> secs = env_seconds("NET_SECS");

  // 1. and 4. Everything heard counts from the start.
  auto heard = std::make_shared<Heard>();
  listen_started(*net, heard);
  listen_failed(*net, heard);
  listen_talk(*net, heard, true);

  // 2. Finding the host.
  if (!room.empty()) {
    const std::string server = net->default_server();
    net->join_room(server, room, JOIN_NAME);
    Tester::line("[net] joining online room %s on %s", printable(room).c_str(), server.c_str());
  } else {
    if (address.empty()) {
      net->start_finding();
      Tester::line("[net] looking for a Wi-Fi game...");
      while (net->found.empty() && ms_since(t0) < 180000.0) co_await sc.next_frame();
      if (net->found.empty()) {
        net->stop_finding();
        Tester::line("FAIL no Wi-Fi game found");
        run.end(1);
        co_return;
      }
      const auto& [found_at, lan] = *net->found.begin();
      address = found_at;
      Tester::line("[net] found %s at %s", printable(lan.name).c_str(), printable(address).c_str());
      net->stop_finding();
    }
    net->join_lan(address, JOIN_NAME);
  }

  // 3. A slot, then ready.
  while (net->my_slot < 0 && ms_since(t0) < 190000.0) co_await sc.next_frame();
  if (net->my_slot < 0) {
    Tester::line("FAIL no slot from the host");
    run.end(1);
    co_return;
  }
  net->my_faction = "goblin";
  net->my_ready = true;
  net->send_lobby();
  Tester::line("[net] joined as slot %d, ready; waiting for the host to start", net->my_slot);

  // 5. Talking, when asked.
  if (env_set("NET_TALK")) {
    net->say("Hello from the Mac!");
    run.session().voice_mode = "ptt";
    bool sent = false;
    co_await send_tone(run, voice, 0.02, &sent);
    if (sent) Tester::line("[voice] Mac sent a second of voice");
  }

  // 6. What was heard, a minute and two minutes on.
  sc.spawn(reports(run, heard));

  // 7. The host's start.
  while (!heard->setup.is_dict() && net->active() && ms_since(t0) < 400000.0) co_await sc.next_frame();
  if (!heard->setup.is_dict()) {
    Tester::line("FAIL the host did not start");
    run.end(1);
    co_return;
  }
  start_from(run, heard->setup);

  // 8. The match.
  const double until = secs ? *secs : 60.0;
  MatchWatch watch;
  MoveBeat beat{3.0};
  Match* m = nullptr;
  for (;;) {
    co_await sc.next_tick();
    m = watch.take(run);
    if (watch.over(run)) {
      Tester::line("[net] joiner is back at the menu (match over)");
      run.end(0);
      co_return;
    }
    if (m == nullptr) continue;
    if (m->time >= until) break;
    if (!secs && !net->active()) break;
    if (beat.due(m->time)) {
      order(*m, Defs::LOCAL, single_move(*m, Defs::LOCAL, static_cast<int>(std::floor(m->time)), Vec2(-100.0, 50.0)));
    }
  }
  Tester::line("[net] joiner done at t=%.1f epoch %lld ping %s", m->time,
               static_cast<long long>(m->lockstep->epoch()), ping_text(net->ping).c_str());
  net->leave();
  run.end(0);
}

}  // namespace

void add_net_scenarios() {
  Tester::add_scenario("--net-join-wait", net_join_wait);
  Tester::add_scenario("--net-host-wait", net_host_wait);
  Tester::add_scenario("--net-test", net_test);
}

}  // namespace ewt
