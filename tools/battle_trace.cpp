// battle_trace: two armies of 100 units each (warriors, archers, lancers,
// monks, catapults and a king; one human clan, one goblin clan) attack-move
// into each other on an open field, headless. Prints the match's state hash
// at every checkpoint, so two processes (or two builds) can be compared line
// by line.
//
//   battle_trace <seed> <ticks> <every>
//
// Prints "<tick> <hash> <living units of clan 0> <of clan 1> <missiles>"
// every <every> ticks. Exit status 2 with a message on stderr for bad
// arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/match.h"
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

constexpr int ARMY = 100;
constexpr int FIELD_W = 70;  // cells
constexpr int FIELD_H = 40;

// The kind of the i-th soldier of an army.
const char* kind_of(int i) {
  if (i == 0) return "king";
  if (i % 10 == 1) return "lancer";
  if (i % 10 == 2 || i % 10 == 5 || i % 10 == 8) return "archer";
  if (i % 20 == 9) return "monk";
  if (i % 25 == 4) return "siege";
  return "warrior";
}

int living(const ewt::Match& m, int p) {
  int n = 0;
  for (auto item : m.units_by_id) {
    if (!item.value->dead && item.value->owner_id == p) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t seed = 0;
  int64_t ticks = 0;
  int64_t every = 0;
  if (argc != 4 || !parse_int(argv[1], seed) || !parse_int(argv[2], ticks) || !parse_int(argv[3], every) ||
      ticks < 0 || every <= 0) {
    std::fprintf(stderr, "usage: battle_trace <seed> <ticks> <every>\n");
    return 2;
  }
  ewt::Defs::LOCAL = 0;
  ewt::Match m;
  m.rng.seed(static_cast<uint64_t>(seed));
  m.map.reset_grid(FIELD_W, FIELD_H);
  for (int y = 0; y < FIELD_H; ++y) {
    for (int x = 0; x < FIELD_W; ++x) {
      // A pond in the middle splits the clash in two.
      const bool pond = x >= 33 && x <= 36 && y >= 17 && y <= 22;
      m.map.set_terrain(ewt::Cell(x, y), pond ? ewt::WorldMap::WATER : ewt::WorldMap::GROUND);
    }
  }
  m.map.build_path_grid();
  m.players.push_back(ewt::PlayerState::fresh("human"));
  m.players.push_back(ewt::PlayerState::fresh("goblin"));

  // Ten ranks of ten, each army facing the other across the field.
  for (int p = 0; p < 2; ++p) {
    const double x0 = p == 0 ? 12.0 * 64.0 : 58.0 * 64.0;
    const double dir = p == 0 ? -1.0 : 1.0;
    for (int i = 0; i < ARMY; ++i) {
      const ewt::Vec2 at(x0 + dir * 60.0 * (i / 10), 12.0 * 64.0 + 70.0 * (i % 10) + 7.0 * (i / 10));
      ewt::Unit* u = m.spawn_unit(p, kind_of(i), at);
      if (u == nullptr) continue;
      if (u->kind == "lancer" && i % 20 == 1) u->mount();
    }
  }
  for (auto item : m.units_by_id) {
    ewt::Unit* u = item.value;
    const double goal_x = u->owner_id == 0 ? 64.0 * 64.0 : 6.0 * 64.0;
    u->order_attack_move(ewt::Vec2(goal_x, u->pos.y));
  }

  const double delta = 1.0 / 60.0;
  for (int64_t t = 1; t <= ticks; ++t) {
    m._tick(delta);
    m.end_frame();
    if (t % every == 0) {
      std::printf("%lld %lld %d %d %zu\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()),
                  living(m, 0), living(m, 1), m.projectiles.size());
    }
  }
  return 0;
}
