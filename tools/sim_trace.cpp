// sim_trace: runs a scripted skirmish headless and prints the match's state
// hash at every checkpoint, so two processes (or two builds) can be compared
// line by line.
//
//   sim_trace <seed> <ticks> <every>
//   sim_trace ai <seed> <clans> <level> <bandits> <seconds>
//
// The "ai" scenario plays a skirmish of computer clans only and prints
// "<game seconds> <hash>" every 60 game seconds until the result, then
// "result <winner> <game seconds>" (winner -1 when the time ran out).
//
// Prints "<tick> <hash>" every <every> ticks. Until the units' state machine
// walks them, a plain walker in this tool moves every unit along its path
// after each tick, so orders, paths, separation and target scoring all feed
// the hash. Exit status 2 with a message on stderr for bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/self_play.h"
#include "sim/unit.h"

namespace {

bool parse_int(const char* text, int64_t& out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  out = static_cast<int64_t>(v);
  return true;
}

// Moves every unit one tick along its path.
void walk(ewt::Match& m, double delta) {
  for (auto item : m.units_by_id) {
    ewt::Unit* u = item.value;
    if (u->dead || u->path_wait || u->path_i >= static_cast<int>(u->path.size())) continue;
    const ewt::Vec2 wp = u->path[static_cast<size_t>(u->path_i)];
    const ewt::Vec2 d = wp - u->pos;
    const double step = u->speed * delta;
    if (d.length() <= std::max(step, 6.0)) {
      u->pos = wp;
      u->path_i += 1;
    } else {
      u->pos += d.normalized() * step;
    }
  }
}

}  // namespace

int run_ai(int argc, char** argv) {
  int64_t seed = 0;
  int64_t clans = 0;
  int64_t seconds = 0;
  if (argc != 7 || !parse_int(argv[2], seed) || !parse_int(argv[3], clans) || !parse_int(argv[6], seconds) ||
      clans < 2 || clans > 8 || seconds < 0 || ewt::Defs::ai_level(argv[4]) == nullptr) {
    std::fprintf(stderr, "usage: sim_trace ai <seed> <clans 2-8> <easy|medium|hard> <bandits> <seconds>\n");
    return 2;
  }
  ewt::SelfPlay play(seed, static_cast<int>(clans), argv[4], argv[5]);
  const ewt::SelfPlayResult r = play.run(static_cast<double>(seconds), 60.0, [](double t, int64_t hash) {
    std::printf("%.0f %lld\n", t, static_cast<long long>(hash));
  });
  std::printf("result %d %.2f\n", r.winner, r.time);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "ai") return run_ai(argc, argv);
  int64_t seed = 0;
  int64_t ticks = 0;
  int64_t every = 0;
  if (argc != 4 || !parse_int(argv[1], seed) || !parse_int(argv[2], ticks) || !parse_int(argv[3], every) ||
      ticks < 0 || every <= 0) {
    std::fprintf(stderr, "usage: sim_trace <seed> <ticks> <every>\n");
    return 2;
  }
  ewt::Defs::LOCAL = 0;
  ewt::Match m;
  m.setup("skirmish", seed, "medium", ewt::Value(), 3);
  const int clans = static_cast<int>(m.players.size());
  const double delta = 1.0 / 60.0;

  for (int64_t t = 1; t <= ticks; ++t) {
    if (t % 150 == 1) {
      // Every clan sends everything it has at the next clan's castle (or home).
      const int64_t wave = t / 150;
      for (int p = 0; p < clans; ++p) {
        std::vector<ewt::EntityId> ids;
        for (auto item : m.units_by_id) {
          if (!item.value->dead && item.value->owner_id == p) ids.push_back(item.value->id);
        }
        const int to = static_cast<int>((p + 1 + wave) % clans);
        ewt::Vec2 spot;
        for (auto item : m.buildings_by_id) {
          if (item.value->owner_id == (wave % 3 == 0 ? p : to) && item.value->kind == "castle") {
            spot = item.value->door() + ewt::Vec2(0.0, 120.0);
          }
        }
        ewt::Value c = ewt::Command::with_ids("amove", p, ids);
        c.set("pos", ewt::Value(spot));
        m.issue_command(c);
      }
    }
    if (t % 30 == 0) {
      // Target scoring draws from the match generator.
      m._build_grid();
      int n = 0;
      for (auto item : m.units_by_id) {
        if (n++ % 4 == 0 && !item.value->dead) (void)m.best_target(*item.value, 700.0);
      }
    }
    m._tick(delta);
    walk(m, delta);
    m.end_frame();
    if (t % every == 0) std::printf("%lld %lld\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()));
  }
  return 0;
}
