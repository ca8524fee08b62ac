#pragma once
// A small hand-drawn battlefield for unit tests: an open meadow (or any
// ASCII picture), two human clans and helpers to place things and run ticks.
#include <memory>
#include <string>
#include <vector>

#include "ascii_map.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt::test {

inline std::vector<std::string> meadow(int w, int h) { return std::vector<std::string>(h, std::string(w, '.')); }

class UnitField {
 public:
  static constexpr double DT = 1.0 / 60.0;
  Match m;

  explicit UnitField(const std::vector<std::string>& rows = meadow(40, 30), int clans = 2) {
    Defs::LOCAL = 0;
    draw_ascii(m.map, rows);
    for (int p = 0; p < clans; ++p) m.players.push_back(PlayerState::fresh("human"));
    // A fixture, not a skirmish: the tick's result check stays off (clans here
    // own no castle and would be out at the first check).
    m.mode = "fixture";
  }
  ~UnitField() { Defs::LOCAL = 0; }

  static Vec2 at(int cx, int cy) { return WorldMap::cell_center(Cell(cx, cy)); }

  Unit* unit(int p, const std::string& kind, Vec2 where) { return m.spawn_unit(p, kind, where); }
  Building* building(int p, const std::string& kind, Cell c) { return m.spawn_building(p, kind, c, true); }
  ResourceNode* node(const std::string& type, Cell c) {
    auto n = std::make_unique<ResourceNode>();
    ResourceNode* raw = n.get();
    if (!n->setup(&m, m._new_id(), type, c, 0)) return nullptr;
    return m.add_entity(std::move(n)) != nullptr ? raw : nullptr;
  }

  // Runs the given units (in order) for `seconds` of match time.
  void run(const std::vector<Unit*>& units, double seconds) {
    const int ticks = static_cast<int>(seconds / DT + 0.5);
    for (int i = 0; i < ticks; ++i) tick(units);
  }
  void tick(const std::vector<Unit*>& units) {
    m.time += DT;
    m._fill_buckets();  // what the previous tick's separation pass left
    for (Unit* u : units) {
      if (!u->dead) u->sim(DT);
    }
  }
  // Ticks until pred holds or the time runs out; the seconds taken, or -1.
  template <class Pred>
  double run_until(const std::vector<Unit*>& units, double limit, Pred pred) {
    const int ticks = static_cast<int>(limit / DT + 0.5);
    for (int i = 1; i <= ticks; ++i) {
      tick(units);
      if (pred()) return i * DT;
    }
    return -1.0;
  }
};

}  // namespace ewt::test
