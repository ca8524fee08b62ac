// ewt_peer: a headless network player, for trying LAN games without a
// window and for the multi-process tests.
//
//   ewt_peer host <name> <players> [--ai N] [--seed S] [--timeout SECONDS]
//   ewt_peer join <ip> <name> [--faction human|goblin] [--timeout SECONDS]
//   either with --room SERVER CODE: through an online room relay instead of
//   the LAN (SERVER is the server text a player types: "host:port",
//   "ws://host:port/ws" ...; a joiner's <ip> is then unused)
//
// The host runs the LAN relay on port 47777 with its beacon, waits until
// <players> players (itself included) are in the lobby and ready, starts
// the match and exits. A joiner connects to <ip>, says it is ready and exits
// once the match starts. Both print the lobby ("LOBBY <slot> <name>
// <faction> <ready>" per player) and the set-up ("SETUP <text form>").
// Exit status: 0 done, 1 the connection failed (the reason on stderr),
// 2 bad arguments, 3 timed out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/console.h"
#include "core/text_codec.h"
#include "net/net.h"
#include "net/net_transports.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr,
               "ewt_peer: %s\nusage: ewt_peer host <name> <players> [--ai N] [--seed S] [--timeout SECONDS]\n"
               "       ewt_peer join <ip> <name> [--faction human|goblin] [--timeout SECONDS]\n"
               "       either with --room SERVER CODE (an online room instead of the LAN)\n",
               why);
  return 2;
}

bool parse_int(const char* text, long& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

void print_lobby(const ewt::Net& net) {
  for (const auto& [slot, p] : net.peers) {
    std::printf("LOBBY %d %s %s %s\n", slot, p.name.c_str(), p.faction.c_str(), p.ready ? "ready" : "waiting");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage("too few arguments");
  const std::string mode = argv[1];
  if (mode != "host" && mode != "join") return usage("the first word is host or join");
  long players = 2, ai = 0, seed = 4242, timeout = 20;
  std::string faction = "human";
  std::string room_server, room_code;
  int first_option = 4;
  if (mode == "host") {
    if (!parse_int(argv[3], players) || players < 1 || players > 8) return usage("players is 1 to 8");
  }
  for (int i = first_option; i < argc; ++i) {
    std::string opt = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = value != nullptr;
    if (opt == "--ai") {
      ok = ok && parse_int(value, ai) && ai >= 0 && ai <= 7;
    } else if (opt == "--seed") {
      ok = ok && parse_int(value, seed) && seed >= 0 && seed <= 99999;
    } else if (opt == "--timeout") {
      ok = ok && parse_int(value, timeout) && timeout > 0 && timeout <= 600;
    } else if (opt == "--room") {
      ok = ok && i + 2 < argc;
      if (ok) {
        room_server = argv[i + 1];
        room_code = argv[i + 2];
      }
    } else if (opt == "--faction") {
      faction = value ? value : "";
      ok = ok && (faction == "human" || faction == "goblin");
    } else {
      return usage(("unknown switch " + opt).c_str());
    }
    if (!ok) return usage(("bad value for " + opt).c_str());
    i += opt == "--room" ? 2 : 1;  // past the switch's values
  }

  ewt::Net::Options net_options;
  ewt::use_secure_transports(net_options);
  ewt::Net net(net_options);
  bool done = false;
  int status = 0;
  ewt::Connection on_fail = net.failed.connect([&](const std::string& reason) {
    std::fprintf(stderr, "ewt_peer: %s\n", reason.c_str());
    status = 1;
    done = true;
  });
  ewt::Connection on_join = net.joined.connect([&](int) {
    net.my_ready = true;
    net.send_lobby();
  });
  ewt::Connection on_start = net.started.connect([&](const ewt::Value& setup) {
    print_lobby(net);
    std::printf("SETUP %s\n", ewt::TextCodec::encode(setup).c_str());
    std::fflush(stdout);
    done = true;
  });
  net.my_faction = faction;
  if (!room_server.empty()) {
    // The first one in the room holds slot 0 and hosts.
    if (mode == "host") net.ai_count = static_cast<int>(ai);
    net.join_room(room_server, room_code, mode == "host" ? argv[2] : argv[3]);
  } else if (mode == "host") {
    net.ai_count = static_cast<int>(ai);
    if (!net.host_lan(argv[2])) return 1;
  } else {
    net.join_lan(argv[2], argv[3]);
  }

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  auto finished_at = clock::time_point::max();
  for (;;) {
    auto t = clock::now();
    double dt = std::chrono::duration<double>(t - last).count();
    last = t;
    uint64_t now_ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
    net.poll(dt, now_ms);
    if (status != 0) return status;
    if (mode == "host" && !done && net.my_slot == 0 && net.peers.size() == static_cast<size_t>(players) &&
        net.all_ready()) {
      net.start_match(seed, "mixed");
    }
    // The host keeps its relay up a moment so the start reaches everyone.
    if (done && finished_at == clock::time_point::max()) finished_at = t;
    if (done && (mode == "join" || t - finished_at > std::chrono::milliseconds(500))) break;
    if (t - start > std::chrono::seconds(timeout)) {
      std::fprintf(stderr, "ewt_peer: timed out\n");
      print_lobby(net);
      return 3;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  net.leave();
  return 0;
}
