#pragma once
// A small match on a flat drawn map, without generation: clans, a HUD
// stand-in and a recording presenter, for the command and tick tests.
#include <memory>
#include <string>
#include <vector>

#include "ascii_map.h"
#include "recording_presenter.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt::test {

struct BareMatch {
  Match m;
  RecordingPresenter rec;

  // The mode is "mission1" so that no victory check ends the match under a
  // test; the result tests set "skirmish" themselves.
  explicit BareMatch(int clans = 2, std::vector<std::string> rows = {}) {
    Defs::LOCAL = 0;
    if (rows.empty()) rows.assign(40, std::string(60, '.'));
    draw_ascii(m.map, rows);
    m.mode = "mission1";
    m.players.clear();
    for (int p = 0; p < clans; ++p) m.players.push_back(PlayerState::fresh("human"));
    m.pop_limit = Defs::pop_limit(clans);
    m.set_presenter(&rec);
    m.hud = MatchHooks().hud();
    m.recount_pop();
  }
  ~BareMatch() { m.set_presenter(nullptr); }

  Unit* unit(int p, const std::string& kind, Cell c, Vec2 offset = Vec2()) {
    return m.spawn_unit(p, kind, WorldMap::cell_center(c) + offset);
  }
  Building* building(int p, const std::string& kind, Cell c, bool built = true) {
    return m.spawn_building(p, kind, c, built);
  }
  ResourceNode* node(const std::string& type, Cell c) {
    auto n = std::make_unique<ResourceNode>();
    ResourceNode* raw = n.get();
    if (!n->setup(&m, m._new_id(), type, c, 0)) return nullptr;
    return m.add_entity(std::move(n)) != nullptr ? raw : nullptr;
  }
  void set_res(int p, int64_t wood, int64_t gold, int64_t food, int64_t water) {
    ResourceBundle& r = m.players[static_cast<size_t>(p)].res;
    r.set("wood", wood);
    r.set("gold", gold);
    r.set("food", food);
    r.set("water", water);
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) m._tick(1.0 / 60.0);
  }
};

inline Value ids_of(const std::vector<Unit*>& units) {
  Value list{Array{}};
  for (const Unit* u : units) list.push(Value(u->id));
  return list;
}

inline Value cmd(const std::string& type, int player, std::initializer_list<std::pair<std::string, Value>> keys = {}) {
  Value v = Command::make(type, player);
  for (const auto& [k, val] : keys) v.set(k, val);
  return v;
}

}  // namespace ewt::test
