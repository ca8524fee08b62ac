// sim_trace: runs a match headless on its own tick and prints the match's
// state hash at every checkpoint, so two processes (or two builds) can be
// compared line by line.
//
//   sim_trace [skirmish] <seed> <ticks> <every>
//   sim_trace battle <seed> <ticks> <every>
//   sim_trace ai <seed> <clans> <level> <bandits> <seconds>
//   sim_trace save <seed> <ticks> <every> <at> <file>
//   sim_trace continue <file> <ticks> <every>
//   sim_trace resync <seed> <ticks> <every> <at>
//
// save, continue and resync play a four-clan skirmish of computer clans
// with the goblin camps on the match's own tick, printing "<tick> <hash>"
// every <every> ticks and "result <tick> <winner> <hash>" when one clan is
// left. save: at tick <at> writes the save record to <file> in the save
// slot's text form, rebuilds a fresh match from that text in this process
// (as Continue does) and plays the rebuilt one on to <ticks>. continue: reads
// such a file in a new process, rebuilds and plays on from the saved tick.
// resync: at tick <at> captures the resync payload (binary, gzip), decodes it,
// rebuilds two matches from it and plays both on, printing "<tick> <hash of
// one> <hash of the other>".
//
// ai: a skirmish of computer clans only; prints "<game seconds> <hash>" every
// 60 game seconds until the result, then "result <winner> <game seconds>"
// (winner -1 when the time ran out).
//
// skirmish (the default): a two-clan skirmish with the goblin camps, where
// every clan follows the same scripted opening through issue_command only:
// peasants gather wood, gold, food and water, a house and a barracks go up,
// the house trains peasants, the barracks turns peasants into warriors, and
// every few seconds each clan attack-moves its soldiers into the other's
// base. Prints "<tick> <hash> <units> <complete buildings>". skirmish4: four
// clans, goblins against humans and goblins, where clans 0 and 2 follow the
// script and 1 and 3 stand idle. Both skirmishes watch for what must never
// happen (non-finite or off-map positions, units on ground they cannot stand
// on, dead entities still registered, units that come no closer to their
// goal, by the way left along their path, for half a minute) and report it
// on stderr, ending with "[watch] <n> problems" and exit status 1.
//
// battle: two armies of 100 units each (warriors, archers, lancers, monks,
// catapults and a king; one human clan, one goblin clan) attack-move into
// each other on an open field. Prints "<tick> <hash> <living units of clan 0>
// <of clan 1> <missiles>".
//
// Exit status 2 with a message on stderr for bad arguments.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/computer_hooks.h"
#include "ai/goblin_horde.h"
#include "ai/self_play.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"

namespace {

using ewt::Building;
using ewt::Cell;
using ewt::EntityId;
using ewt::Match;
using ewt::Unit;
using ewt::Value;
using ewt::Vec2;

bool parse_int(const char* text, int64_t& out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  out = static_cast<int64_t>(v);
  return true;
}

constexpr double DELTA = 1.0 / 60.0;

// ---------------------------------------------------------------- skirmish

Building* first_building(const Match& m, int p, const std::string& kind) {
  for (auto item : m.buildings_by_id) {
    if (!item.value->dead && item.value->owner_id == p && item.value->kind == kind) return item.value;
  }
  return nullptr;
}

std::vector<Unit*> units_of(const Match& m, int p) {
  std::vector<Unit*> out;
  for (auto item : m.units_by_id) {
    if (!item.value->dead && item.value->owner_id == p) out.push_back(item.value);
  }
  return out;
}

// The first free top-left cell on rings around `around` where a building of
// `size` fits with a cell of room on every side.
bool free_site(const Match& m, Cell around, Cell size, Cell& out) {
  for (int r = 4; r < 24; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (std::abs(dx) != r && std::abs(dy) != r) continue;
        const Cell c = around + Cell(dx, dy);
        if (m.map.can_place(c - Cell(1, 1), size + Cell(2, 2))) {
          out = c;
          return true;
        }
      }
    }
  }
  return false;
}

void order(Match& m, const std::string& type, int p, const std::vector<EntityId>& ids,
           std::initializer_list<std::pair<const char*, Value>> keys) {
  Value c = ewt::Command::with_ids(type, p, ids);
  for (const auto& [k, v] : keys) c.set(k, v);
  m.issue_command(c);
}

// One clan's scripted opening and attacks, driven by the tick count.
void script(Match& m, int p, int64_t t) {
  const Building* castle = first_building(m, p, "castle");
  if (castle == nullptr) return;
  const std::vector<Unit*> units = units_of(m, p);
  std::vector<Unit*> pawns;
  for (Unit* u : units) {
    if (u->is_pawn()) pawns.push_back(u);
  }

  if (t == 1) {
    // Wood, wood, gold, food and water.
    const char* jobs[] = {"wood", "wood", "gold", "food"};
    for (size_t i = 0; i < pawns.size() && i < 4; ++i) {
      const ewt::ResourceNode* r = m.nearest_resource(jobs[i], pawns[i]->pos, 5000.0);
      if (r != nullptr) order(m, "gather", p, {pawns[i]->id}, {{"target", Value(r->id)}});
    }
    if (pawns.size() > 4) order(m, "water_shore", p, {pawns[4]->id}, {{"pos", Value(castle->pos)}});
  }
  Cell site;
  if (t == 120 && pawns.size() > 1 && free_site(m, castle->cell, Cell(2, 2), site)) {
    order(m, "build", p, {pawns[1]->id}, {{"kind", Value("house")}, {"cell", Value(site)}});
  }
  if (t == 240 && pawns.size() > 2 && free_site(m, castle->cell, Cell(3, 2), site)) {
    order(m, "build", p, {pawns[2]->id}, {{"kind", Value("barracks")}, {"cell", Value(site)}});
  }
  if (t % 300 == 0) {
    if (const Building* house = first_building(m, p, "house"); house != nullptr && house->complete) {
      order(m, "pawn", p, {}, {{"target", Value(house->id)}});
    }
    if (const Building* barracks = first_building(m, p, "barracks"); barracks != nullptr && barracks->complete) {
      order(m, "recruit", p, {}, {{"target", Value(barracks->id)}, {"walker", Value("pawn")}});
    }
    // Idle peasants go back to the woods.
    for (Unit* u : pawns) {
      if (u->state != ewt::S::IDLE) continue;
      const ewt::ResourceNode* r = m.nearest_resource("wood", u->pos, 5000.0);
      if (r != nullptr) order(m, "gather", p, {u->id}, {{"target", Value(r->id)}});
    }
  }
  if (t % 600 == 0) {
    // Every soldier attack-moves to the other clan's castle door.
    const int to = (p + 1) % static_cast<int>(m.players.size());
    const Building* goal = first_building(m, to, "castle");
    std::vector<EntityId> army;
    for (Unit* u : units) {
      if (!u->is_pawn() && u->can_attack()) army.push_back(u->id);
    }
    if (goal != nullptr && !army.empty()) {
      order(m, "amove", p, army, {{"pos", Value(goal->door() + Vec2(0.0, 120.0))}});
    }
  }
}

// Watches the battle for what must never happen and reports it on stderr:
// a position that is not finite or off the map, a unit on ground it cannot
// stand on, a dead entity still registered, and a unit that is on its way
// somewhere but has come no closer to its goal (by the way left along its
// path) for half a minute.
class Watch {
 public:
  void check(const Match& m) {
    const Vec2 world = m.map.world_size();
    for (auto item : m.entities) {
      const ewt::Entity* e = item.value.get();
      if (e == nullptr) continue;
      if (e->dead) report(m, *e, "dead but still registered");
      if (!e->pos.is_finite() || e->pos.x < 0.0 || e->pos.y < 0.0 || e->pos.x >= world.x || e->pos.y >= world.y) {
        report(m, *e, "position not finite or off the map");
      }
      if (!std::isfinite(e->hp)) report(m, *e, "health not finite");
    }
    for (auto item : m.units_by_id) {
      const Unit* u = item.value;
      const Cell at = ewt::WorldMap::cell_of(u->pos);
      if (u->pos.is_finite() && !m.map.walkable(at)) {
        if (m.map.building_at(at) != ewt::WorldMap::NO_ID) {
          report(m, *u, "inside a building");
        } else if (m.map.blocker_at(at) != ewt::WorldMap::NO_ID) {
          report(m, *u, "inside a blocker");
        } else {
          report(m, *u, "on ground it cannot stand on");
        }
      }
      // Walking, not at work with the way it came still in hand (a peasant
      // drawing water at the shore keeps the path that brought it there).
      const bool walking = u->anim.rfind("run", 0) == 0;
      const bool on_the_way = u->state != ewt::S::IDLE && walking && !u->path.empty() &&
                              u->path_i < static_cast<int>(u->path.size()) && !u->path_wait;
      Seen& s = seen_[u->id];
      // The way left along the path, not the straight line: a unit going
      // round a lake or a wall first walks away from its goal.
      double left = -1.0;
      if (on_the_way) {
        const size_t i = static_cast<size_t>(std::max(u->path_i, 0));
        left = u->pos.distance_to(u->path[i]);
        for (size_t k = i; k + 1 < u->path.size(); ++k) left += u->path[k].distance_to(u->path[k + 1]);
      }
      if (!on_the_way || u->path.back().distance_to(s.goal) > 1.0 || left < s.best - 16.0) {
        s.goal = on_the_way ? u->path.back() : Vec2(-1.0, -1.0);
        s.best = left;
        s.since = m.time;
      } else if (m.time - s.since >= 30.0 && !s.told) {
        s.told = true;
        report(m, *u, "has come no closer to its goal for 30 s");
      }
    }
  }
  int64_t problems() const { return problems_; }

 private:
  struct Seen {
    Vec2 goal{-1.0, -1.0};
    double best = -1.0;  // least way left to the goal so far
    double since = 0.0;
    bool told = false;
  };
  void report(const Match& m, const ewt::Entity& e, const char* what) {
    ++problems_;
    if (problems_ > 50) return;
    const char* state = e.is_unit() ? ewt::state_name(static_cast<const Unit&>(e).state) : "-";
    std::fprintf(stderr, "[watch] t=%.2f %s %lld (clan %d, %s) at (%.1f, %.1f): %s\n", m.time, e.kind.c_str(),
                 static_cast<long long>(e.id), e.owner_id, state, e.pos.x, e.pos.y, what);
  }
  std::unordered_map<EntityId, Seen> seen_;
  int64_t problems_ = 0;
};

// clans: 2 (both scripted) or 4 (clans 0 and 2 scripted, 1 and 3 idle;
// goblins against a mix).
int run_skirmish(int64_t seed, int64_t ticks, int64_t every, int clans) {
  Match m;
  ewt::MatchHooks hooks = ewt::computer_hooks();
  ewt::SetupChoices choices;
  if (clans > 2) {
    choices.player_faction = "goblin";
    choices.enemy_faction = "mixed";
    choices.bandits = "hard";
  }
  m.setup("skirmish", seed, "medium", Value(), clans - 1, choices, hooks);
  Watch watch;
  for (int64_t t = 1; t <= ticks; ++t) {
    for (int p = 0; p < static_cast<int>(m.players.size()); ++p) {
      if (clans <= 2 || p % 2 == 0) script(m, p, t);
    }
    m._tick(DELTA);
    m.end_frame();
    if (t % 60 == 0) watch.check(m);
    if (t % every == 0) {
      size_t complete = 0;
      for (auto item : m.buildings_by_id) complete += item.value->complete ? 1 : 0;
      std::printf("%lld %lld %zu %zu\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()),
                  m.units_by_id.size(), complete);
    }
  }
  if (watch.problems() > 0) {
    std::fprintf(stderr, "[watch] %lld problems\n", static_cast<long long>(watch.problems()));
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- battle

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

int living(const Match& m, int p) { return static_cast<int>(units_of(m, p).size()); }

int run_battle(int64_t seed, int64_t ticks, int64_t every) {
  Match m;
  m.rng.seed(static_cast<uint64_t>(seed));
  m.map.reset_grid(FIELD_W, FIELD_H);
  for (int y = 0; y < FIELD_H; ++y) {
    for (int x = 0; x < FIELD_W; ++x) {
      // A pond in the middle splits the clash in two.
      const bool pond = x >= 33 && x <= 36 && y >= 17 && y <= 22;
      m.map.set_terrain(Cell(x, y), pond ? ewt::WorldMap::WATER : ewt::WorldMap::GROUND);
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
      const Vec2 at(x0 + dir * 60.0 * (i / 10), 12.0 * 64.0 + 70.0 * (i % 10) + 7.0 * (i / 10));
      Unit* u = m.spawn_unit(p, kind_of(i), at);
      if (u == nullptr) continue;
      if (u->kind == "lancer" && i % 20 == 1) u->mount();
    }
  }
  for (auto item : m.units_by_id) {
    Unit* u = item.value;
    const double goal_x = u->owner_id == 0 ? 64.0 * 64.0 : 6.0 * 64.0;
    u->order_attack_move(Vec2(goal_x, u->pos.y));
  }

  for (int64_t t = 1; t <= ticks; ++t) {
    m._tick(DELTA);
    m.end_frame();
    if (t % every == 0) {
      std::printf("%lld %lld %d %d %zu\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()),
                  living(m, 0), living(m, 1), m.projectiles.size());
    }
  }
  return 0;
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

// ---------------------------------------------------------------- saving

namespace {

// A match of computer clans only: nobody plays clan 0 here either.
std::unique_ptr<Match> computer_match(int64_t seed, const Value& save) {
  ewt::MatchHooks hooks = ewt::computer_hooks();
  ewt::SaveGame::install(hooks);
  ewt::SetupChoices choices;
  choices.bandits = "medium";
  auto m = std::make_unique<Match>();
  m->humans.clear();
  const bool restoring = save.size() > 0;
  m->setup("skirmish", restoring ? save.get_int("seed", seed) : seed, restoring ? save.get_string("ai_level", "medium") : "medium",
           save, 3, choices, hooks);
  return m;
}

int winner_of(const Match& m) {
  int standing = -1;
  for (size_t p = 0; p < m.players.size(); ++p) {
    if (m.players[p].defeated) continue;
    if (standing >= 0) return -1;
    standing = static_cast<int>(p);
  }
  return standing;
}

// Plays ticks from+1 .. to, printing checkpoints; false once a clan has won.
bool play_on(Match& m, int64_t from, int64_t to, int64_t every) {
  for (int64_t t = from + 1; t <= to; ++t) {
    m._tick(DELTA);
    m.end_frame();
    if (t % every == 0) std::printf("%lld %lld\n", static_cast<long long>(t), static_cast<long long>(m.state_hash()));
    const int w = winner_of(m);
    if (w >= 0) {
      std::printf("result %lld %d %lld\n", static_cast<long long>(t), w, static_cast<long long>(m.state_hash()));
      return false;
    }
  }
  return true;
}

int64_t tick_of(const Value& record) {
  const double time = record.get_real("time", 0.0);
  return std::isfinite(time) ? static_cast<int64_t>(std::llround(time / DELTA)) : 0;
}

int run_save(int64_t seed, int64_t ticks, int64_t every, int64_t at, const std::string& file) {
  auto m = computer_match(seed, Value());
  if (!play_on(*m, 0, at, every)) return 0;
  const std::string text = ewt::SaveWriter::text_of(ewt::SaveGame::capture(*m));
  FILE* f = std::fopen(file.c_str(), "wb");
  const bool written = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f == nullptr || std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "sim_trace: cannot write %s\n", file.c_str());
    return 1;
  }
  // Rebuilt from the very text the file holds, as a later process will.
  auto again = computer_match(seed, ewt::SaveGame::parse(text));
  play_on(*again, at, ticks, every);
  return 0;
}

int run_continue(const std::string& file, int64_t ticks, int64_t every) {
  std::string text;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  const Value record = ewt::SaveGame::parse(text);
  if (record.size() == 0) {
    std::fprintf(stderr, "sim_trace: %s holds no usable save\n", file.c_str());
    return 1;
  }
  auto m = computer_match(0, record);
  play_on(*m, tick_of(record), ticks, every);
  return 0;
}

int run_resync(int64_t seed, int64_t ticks, int64_t every, int64_t at) {
  auto m = computer_match(seed, Value());
  if (!play_on(*m, 0, at, every)) return 0;
  Value record;
  std::string reason;
  if (!ewt::SaveGame::decode_payload(ewt::SaveGame::resync_payload(*m), record, reason)) {
    std::fprintf(stderr, "sim_trace: resync payload refused: %s\n", reason.c_str());
    return 1;
  }
  auto a = computer_match(seed, record);
  auto b = computer_match(seed, record);
  for (int64_t t = at + 1; t <= ticks; ++t) {
    a->_tick(DELTA);
    a->end_frame();
    b->_tick(DELTA);
    b->end_frame();
    if (t % every == 0) {
      std::printf("%lld %lld %lld\n", static_cast<long long>(t), static_cast<long long>(a->state_hash()),
                  static_cast<long long>(b->state_hash()));
    }
  }
  return 0;
}

int run_saving(int argc, char** argv) {
  const std::string mode = argv[1];
  int64_t seed = 0, ticks = 0, every = 0, at = 0;
  ewt::Defs::LOCAL = -1;
  if (mode == "continue" && argc == 5 && parse_int(argv[3], ticks) && parse_int(argv[4], every) && every > 0) {
    return run_continue(argv[2], ticks, every);
  }
  const bool shape = (mode == "save" && argc == 7) || (mode == "resync" && argc == 6);
  if (shape && parse_int(argv[2], seed) && parse_int(argv[3], ticks) && parse_int(argv[4], every) &&
      parse_int(argv[5], at) && every > 0 && at >= 0 && at <= ticks) {
    return mode == "save" ? run_save(seed, ticks, every, at, argv[6]) : run_resync(seed, ticks, every, at);
  }
  std::fprintf(stderr, "usage: sim_trace save <seed> <ticks> <every> <at> <file>\n"
               "       sim_trace continue <file> <ticks> <every>\n"
               "       sim_trace resync <seed> <ticks> <every> <at>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "ai") return run_ai(argc, argv);
  if (argc >= 2) {
    const std::string mode = argv[1];
    if (mode == "save" || mode == "continue" || mode == "resync") return run_saving(argc, argv);
  }
  std::string scenario = "skirmish";
  int first = 1;
  if (argc == 5) {
    scenario = argv[1];
    first = 2;
  }
  int64_t seed = 0;
  int64_t ticks = 0;
  int64_t every = 0;
  const bool known = scenario == "skirmish" || scenario == "skirmish4" || scenario == "battle";
  if ((argc != 4 && argc != 5) || !known || !parse_int(argv[first], seed) || !parse_int(argv[first + 1], ticks) ||
      !parse_int(argv[first + 2], every) || ticks < 0 || every <= 0) {
    std::fprintf(stderr, "usage: sim_trace [skirmish|skirmish4|battle] <seed> <ticks> <every>\n"
                 "       sim_trace ai <seed> <clans> <level> <bandits> <seconds>\n");
    return 2;
  }
  ewt::Defs::LOCAL = 0;
  if (scenario == "battle") return run_battle(seed, ticks, every);
  return run_skirmish(seed, ticks, every, scenario == "skirmish4" ? 4 : 2);
}
