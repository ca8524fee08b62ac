// sim_trace: runs a scripted skirmish headless and prints the match's state
// hash at every checkpoint, so two processes (or two builds) can be compared
// line by line.
//
//   sim_trace <seed> <ticks> <every>
//       Prints "<tick> <hash>" every <every> ticks (and "over <tick> <hash>"
//       when the match ends).
//   sim_trace <seed> <ticks> <every> save <at> <file>
//       Plays to tick <at>, writes the save record to <file> (the save
//       slot's text form), restores it into a fresh match in this process
//       and plays that one on to <ticks>, printing its hashes.
//   sim_trace continue <file> <ticks> <every>
//       Reads a record written by "save", restores it and plays on to
//       <ticks>, printing the hashes from the saved tick on.
//   sim_trace <seed> <ticks> <every> resync <at>
//       At tick <at> captures the match as a resync payload (binary, gzip),
//       decodes it and rebuilds two matches from it; plays both on to
//       <ticks>, printing "<tick> <hash of one> <hash of the other>".
//
// Until the units' state machine walks them, a plain walker in this tool
// moves every unit along its path after each tick, so orders, paths,
// separation and target scoring all feed the hash. Exit status 2 with a
// message on stderr for bad arguments, 1 for an unreadable save.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/save_game.h"
#include "sim/unit.h"

namespace {

constexpr double DELTA = 1.0 / 60.0;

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

// The script and one tick of play, as tick number t.
void play_tick(ewt::Match& m, int64_t t) {
  const int clans = static_cast<int>(m.players.size());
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
  m._tick(DELTA);
  walk(m, DELTA);
  m.end_frame();
}

void print_hash(int64_t t, const ewt::Match& m) {
  std::printf("%lld %lld\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()));
}

// A match rebuilt from a save record, as the game's Continue does.
std::unique_ptr<ewt::Match> rebuild(const ewt::Value& record) {
  ewt::MatchHooks hooks;
  ewt::SaveGame::install(hooks);
  auto m = std::make_unique<ewt::Match>();
  m->setup(record.get_string("mode", "skirmish"), record.get_int("seed", 0), record.get_string("ai_level", "medium"),
           record, 1, ewt::SetupChoices(), hooks);
  return m;
}

// The tick a record was captured at.
int64_t tick_of(const ewt::Value& record) {
  const double time = record.get_real("time", 0.0);
  return std::isfinite(time) ? static_cast<int64_t>(std::llround(time * 60.0)) : 0;
}

// Prints the checkpoints, and "over <tick> <hash>" at the tick the match ends.
void play_on(ewt::Match& m, int64_t from, int64_t ticks, int64_t every) {
  for (int64_t t = from + 1; t <= ticks; ++t) {
    const bool was_over = m.game_over;
    play_tick(m, t);
    if (t % every == 0) print_hash(t, m);
    if (m.game_over && !was_over) {
      std::printf("over %lld %lld\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()));
    }
  }
}

bool write_file(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

bool read_file(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return std::fclose(f) == 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: sim_trace <seed> <ticks> <every> [save <at> <file> | resync <at>]\n"
               "       sim_trace continue <file> <ticks> <every>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ewt::Defs::LOCAL = 0;
  int64_t seed = 0;
  int64_t ticks = 0;
  int64_t every = 0;

  if (argc == 5 && std::strcmp(argv[1], "continue") == 0) {
    if (!parse_int(argv[3], ticks) || !parse_int(argv[4], every) || ticks < 0 || every <= 0) return usage();
    std::string text;
    if (!read_file(argv[2], text)) {
      std::fprintf(stderr, "sim_trace: cannot read %s\n", argv[2]);
      return 1;
    }
    const ewt::Value record = ewt::SaveGame::parse(text);
    if (record.size() == 0) {
      std::fprintf(stderr, "sim_trace: %s holds no usable save\n", argv[2]);
      return 1;
    }
    auto m = rebuild(record);
    play_on(*m, tick_of(record), ticks, every);
    return 0;
  }

  if (argc < 4 || !parse_int(argv[1], seed) || !parse_int(argv[2], ticks) || !parse_int(argv[3], every) ||
      ticks < 0 || every <= 0) {
    return usage();
  }
  std::string extra = argc > 4 ? argv[4] : "";
  int64_t at = -1;
  if ((extra == "save" && argc == 7) || (extra == "resync" && argc == 6)) {
    if (!parse_int(argv[5], at) || at < 0 || at > ticks) return usage();
  } else if (argc != 4) {
    return usage();
  }

  ewt::Match m;
  m.setup("skirmish", seed, "medium", ewt::Value(), 3);
  play_on(m, 0, at >= 0 ? at : ticks, every);
  if (extra == "save") {
    const ewt::Value record = ewt::SaveGame::capture(m);
    if (!write_file(argv[6], ewt::SaveWriter::text_of(record))) {
      std::fprintf(stderr, "sim_trace: cannot write %s\n", argv[6]);
      return 1;
    }
    // Restored from the same text the file holds, as a later process will.
    const ewt::Value reread = ewt::SaveGame::parse(ewt::SaveWriter::text_of(record));
    auto again = rebuild(reread);
    play_on(*again, at, ticks, every);
  } else if (extra == "resync") {
    std::string reason;
    ewt::Value record;
    if (!ewt::SaveGame::decode_payload(ewt::SaveGame::resync_payload(m), record, reason)) {
      std::fprintf(stderr, "sim_trace: resync payload refused: %s\n", reason.c_str());
      return 1;
    }
    auto a = rebuild(record);
    auto b = rebuild(record);
    for (int64_t t = at + 1; t <= ticks; ++t) {
      play_tick(*a, t);
      play_tick(*b, t);
      if (t % every == 0) {
        std::printf("%lld %lld %lld\n", static_cast<long long>(t), static_cast<long long>(a->state_hash()),
                    static_cast<long long>(b->state_hash()));
      }
    }
  }
  return 0;
}
