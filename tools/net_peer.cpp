// net_peer: a headless network player that plays a whole network match of
// computer-played clans through the real network client and lockstep, for
// the multi-process tests.
//
//   net_peer host <players> [options]      hosts a LAN game on a free port
//                                         of 127.0.0.1 and prints "PORT n"
//   net_peer join <port> [options]         joins that game
// options:
//   --ai N          computer clans besides the players (host; default 1)
//   --seed S        the match's seed (host; default 4242)
//   --minutes M     game minutes to play (default 10)
//   --break T       at game second T, move one of this machine's units 37 px
//                   (the battles drift apart; a resync must repair it)
//   --quit-at T     leave the game at game second T
//   --timeout S     real seconds before giving up (default 300)
//   --talk S        hold to talk for the first S real seconds of the match,
//                   a 440 Hz tone fed at a 20 ms pace
// Every machine prints "HEARD <frames>" at the end: the voice frames its
// speakers decoded.
// Prints "FP <epoch> <turn> <hash>" for every fingerprint, "RESYNCS <n>",
// and "FINAL <tick> <hash>" at the end; after the host left, "HOST GONE".
// Exit status: 0 done, 1 the connection failed, 2 bad arguments, 3 timed out.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ai/computer_hooks.h"
#include "core/console.h"
#include "net/lockstep.h"
#include "net/lockstep_links.h"
#include "net/net.h"
#include "net/voice.h"
#include "net/voice_links.h"
#include "platform/audio_mixer.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"

namespace {

using namespace ewt;

int usage(const char* why) {
  std::fprintf(stderr, "net_peer: %s\nusage: net_peer host <players> [options] | net_peer join <port> [options]\n", why);
  return 2;
}

bool number(const char* text, long lo, long hi, long& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The match of this machine, rebuilt on a resync the way the game does.
struct Game final : LockstepSession {
  NetLockstepLink* link = nullptr;
  std::vector<NetSlot> slots;
  Value setup;
  std::unique_ptr<Match> match;
  std::vector<std::unique_ptr<Match>> retired;
  std::set<int> gone;
  int64_t resyncs = 0;
  bool host_gone = false;

  void build(int64_t epoch, const Value& save) {
    auto m = std::make_unique<Match>();
    MatchHooks hooks = computer_hooks();
    SaveGame::install(hooks);
    hooks.make_lockstep = [this] { return std::make_unique<Lockstep>(*link, *this); };
    std::vector<NetSlot> s = slots;
    if (save.is_dict()) {
      for (const Value& ai : save.get_array("ais")) {
        const int64_t c = ai.get_int("player", -1);
        if (c >= 0 && c < static_cast<int64_t>(s.size())) s[static_cast<size_t>(c)].human = false;
      }
    }
    m->net_slots = s;
    m->net_epoch = epoch;
    m->map_size = setup.get_string("size", "small");
    m->map_index = static_cast<int>(setup.get_int("map", -1));
    SetupChoices choices;
    choices.bandits = setup.get_string("bandits", "medium");
    choices.map_size = m->map_size;
    m->setup("skirmish", save.is_dict() ? save.get_int("seed", setup.get_int("seed")) : setup.get_int("seed"),
             setup.get_string("level", "medium"), save, static_cast<int>(s.size()) - 1, choices, hooks);
    if (match) retired.push_back(std::move(match));
    match = std::move(m);
  }
  bool net_rebuild(const std::vector<uint8_t>& state, int64_t epoch) override {
    Value data;
    std::string why;
    if (!SaveGame::decode_payload(state, data, why)) return false;
    build(epoch, data);
    return true;
  }
  void go_title_after(double) override { host_gone = true; }
  void end_network_game() override { host_gone = true; }
  std::set<int>& departed() override { return gone; }
  int64_t& resync_count() override { return resyncs; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage("too few arguments");
  const std::string mode = argv[1];
  if (mode != "host" && mode != "join") return usage("the first word is host or join");
  long players = 2, port = 0, ai = 1, seed = 4242, minutes = 10, break_at = -1, quit_at = -1, timeout = 300, talk = 0;
  if (mode == "host" && !number(argv[2], 1, 8, players)) return usage("players is 1 to 8");
  if (mode == "join" && !number(argv[2], 1, 65535, port)) return usage("port is 1 to 65535");
  for (int i = 3; i < argc; i += 2) {
    const std::string opt = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = false;
    if (opt == "--ai") ok = number(v, 0, 7, ai);
    else if (opt == "--seed") ok = number(v, 0, 99999, seed);
    else if (opt == "--minutes") ok = number(v, 1, 60, minutes);
    else if (opt == "--break") ok = number(v, 0, 3600, break_at);
    else if (opt == "--quit-at") ok = number(v, 0, 3600, quit_at);
    else if (opt == "--timeout") ok = number(v, 1, 3600, timeout);
    else if (opt == "--talk") ok = number(v, 1, 60, talk);
    else return usage(("unknown switch " + opt).c_str());
    if (!ok) return usage(("bad value for " + opt).c_str());
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  Net::Options o;
  o.beacon_address = "";  // never broadcast
  o.relay_address = "127.0.0.1";
  o.lan_port = static_cast<int>(mode == "host" ? 0 : port);
  o.game_version = [] { return std::string("1.0"); };
  Net net(o);
  NetLockstepLink link(net);
  Game game;
  game.link = &link;
  // Voice chat, heard through a mixer that nobody listens to.
  AudioMixer mixer(AudioMixer::Offline, 44100);
  NetVoiceLink voice_link(net);
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto ms_now = [&start] {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
  };
  Voice voice(voice_link, mixer, AudioMixer::MASTER, VoiceSettings{[] { return std::string("ptt"); }, [] { return 1.0; }},
              nullptr, ms_now);
  int64_t packets_in = 0;
  Connection on_voice = net.voice.connect([&](int slot, const Bytes& p) {
    ++packets_in;
    voice.receive(slot, std::string(p.begin(), p.end()));
  });
  Connection on_left = net.left.connect([&](int slot) { voice.left(slot); });
  int64_t talk_from = -1, fed = 0;
  int status = 0;
  Connection on_fail = net.failed.connect([&](const std::string& reason) {
    if (!game.match) {
      std::fprintf(stderr, "net_peer: %s\n", reason.c_str());
      status = 1;
    }
  });
  Connection on_join = net.joined.connect([&](int) {
    net.my_ready = true;
    net.send_lobby();
  });
  Connection on_start = net.started.connect([&](const Value& setup) {
    game.setup = setup;
    for (const Value& s : setup.get_array("slots")) game.slots.push_back(NetSlot::from_value(s));
    Defs::LOCAL = 0;
    for (size_t i = 0; i < game.slots.size(); ++i) {
      if (game.slots[i].human && game.slots[i].peer == net.my_slot) Defs::LOCAL = static_cast<int>(i);
    }
    game.build(0, Value());  // inside the handler: turns of the same poll find it
  });
  if (mode == "host") {
    net.ai_count = static_cast<int>(ai);
    if (!net.host_lan("Host")) return 1;
    std::printf("PORT %d\n", net.relay()->port());
  } else {
    net.join_lan("127.0.0.1", "Guest");
  }

  auto last = start;
  std::set<std::pair<int64_t, int64_t>> printed;
  bool broke = false;
  const int64_t end_tick = minutes * 60 * 60;
  for (;;) {
    const auto t = clock::now();
    const double dt = std::chrono::duration<double>(t - last).count();
    last = t;
    net.poll(dt, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count()));
    if (status != 0) return status;
    if (mode == "host" && !game.match && net.my_slot == 0 && net.peers.size() == static_cast<size_t>(players) &&
        net.all_ready()) {
      net.start_match(seed, "mixed");
    }
    voice.frame(dt);
    mixer.render(static_cast<int>(dt * 44100.0));
    if (game.match && talk > 0) {
      // A tone at a 20 ms pace while held, then one quiet chunk to close.
      if (talk_from < 0 && voice.open_encoder()) talk_from = ms_now();
      const int64_t now = ms_now();
      voice.hold = talk_from >= 0 && now - talk_from < talk * 1000;
      while (talk_from >= 0 && fed * 20 <= now - talk_from && fed * 20 <= talk * 1000 + 40) {
        std::vector<float> pairs(2 * 960);
        for (int i = 0; i < 960; ++i) {
          const float v = static_cast<float>(0.3 * std::sin(2.0 * 3.141592653589793 * 440.0 * (fed * 960 + i) / 48000.0));
          pairs[2 * i] = pairs[2 * i + 1] = v;
        }
        voice.feed(pairs.data(), 960);
        ++fed;
      }
    }
    if (game.match) {
      // Play as fast as the turns allow: up to 30 ticks between polls.
      for (int i = 0; i < 30; ++i) {
        Match& m = *game.match;
        if (static_cast<int64_t>(m.time * 60.0 + 0.5) >= end_tick) break;
        // A talking match runs at the real pace, so the voice has time to pass.
        if (talk > 0 && talk_from >= 0 && ms_now() - talk_from < talk * 1000 + 1500 &&
            static_cast<int64_t>(m.time * 60.0) > (ms_now() - talk_from) * 60 / 1000) {
          break;
        }
        auto* ls = dynamic_cast<Lockstep*>(m.lockstep.get());
        if (ls == nullptr) break;
        const int64_t before = ls->tick();
        m._tick(1.0 / 60.0);
        m.end_frame();
        game.retired.clear();
        if (ls != dynamic_cast<Lockstep*>(game.match->lockstep.get()) || ls->tick() == before) break;
      }
      Match& m = *game.match;
      auto* ls = dynamic_cast<Lockstep*>(m.lockstep.get());
      if (ls != nullptr) {
        // Fingerprints, once each.
        for (const auto& [turn, h] : ls->fingerprints()) {
          if (!printed.insert({ls->epoch(), turn}).second) continue;
          std::printf("FP %lld %lld %lld\n", static_cast<long long>(ls->epoch()), static_cast<long long>(turn),
                      static_cast<long long>(h));
        }
        if (break_at >= 0 && !broke && m.time >= static_cast<double>(break_at)) {
          broke = true;
          for (auto [id, u] : m.units_by_id) {
            if (u != nullptr && !u->dead && u->owner_id == Defs::LOCAL) {
              u->pos = u->pos + Vec2(37, 0);
              break;
            }
          }
        }
        if (quit_at >= 0 && m.time >= static_cast<double>(quit_at)) {
          std::printf("QUIT %lld\n", static_cast<long long>(ls->tick()));
          net.leave();
          return 0;
        }
        const int64_t played = static_cast<int64_t>(m.time * 60.0 + 0.5);
        if (played >= end_tick || game.host_gone) {
          if (game.host_gone) std::printf("HOST GONE\n");
          std::printf("RESYNCS %lld\n", static_cast<long long>(game.resyncs));
          int64_t heard = 0;
          for (int slot = 0; slot < 8; ++slot) {
            if (const VoiceSpeaker* sp = voice.speaker(slot)) heard += sp->decoded();
          }
          std::printf("HEARD %lld\n", static_cast<long long>(heard));
          std::fprintf(stderr, "voice: %lld packets in, %lld chunks fed, encoder %d, available %d\n",
                       static_cast<long long>(packets_in), static_cast<long long>(fed), voice.has_encoder() ? 1 : 0,
                       voice.available ? 1 : 0);
          std::printf("FINAL %lld %lld\n", static_cast<long long>(played), static_cast<long long>(m.state_hash()));
          // The host keeps the relay up a moment so the last turns reach everyone.
          if (mode == "host") {
            const auto until = clock::now() + std::chrono::seconds(2);
            while (clock::now() < until) {
              net.poll(0.01, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count()));
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
          }
          net.leave();
          return 0;
        }
      }
    }
    if (t - start > std::chrono::seconds(timeout)) {
      std::fprintf(stderr, "net_peer: timed out\n");
      return 3;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(game.match ? 200 : 3000));
  }
}
