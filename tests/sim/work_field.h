#pragma once
// Drives a match headless for the work and services tests: one step runs
// every living unit, then every building's production queue, then the herd
// animals, in registration order, and frees what was removed. The queue
// step is the plain countdown the buildings' own tick performs (first entry
// only, research or training done); fields and fire are left out.
#include <string>
#include <vector>

#include "core/signal.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt::test {

inline constexpr double STEP = 1.0 / 60.0;

inline void step_world(Match& m, double dt = STEP) {
  m.time += dt;
  std::vector<EntityId> units, buildings, herd;
  for (auto item : m.units_by_id) units.push_back(item.id);
  for (auto item : m.buildings_by_id) buildings.push_back(item.id);
  for (auto item : m.sheep_by_id) herd.push_back(item.id);
  for (EntityId id : units) {
    if (Entity* e = m.get_entity(id); e != nullptr && e->is_unit()) static_cast<Unit*>(e)->sim(dt);
  }
  for (EntityId id : buildings) {
    Entity* e = m.get_entity(id);
    if (e == nullptr || !e->is_building()) continue;
    auto* b = static_cast<Building*>(e);
    if (!b->complete || b->queue.empty()) continue;
    b->queue.front().time -= dt * m.build_speed;
    if (b->queue.front().time > 0.0) continue;
    const QueueEntry done = b->queue.front();
    b->queue.erase(b->queue.begin());
    if (done.is_research()) {
      m.on_research_done(*b, done.research);
    } else {
      m.unit_trained(*b, done.result);
      if (done.result == "pawn" && b->def != nullptr && b->def->trains_pawns) {
        b->pawn_orders -= 1;
        if (b->pawn_orders > 0) {
          const double t = Defs::pawn_time(m.pawn_count(b->owner_id));
          b->queue.push_back(QueueEntry{"pawn", "", t, t});
        }
      }
    }
    m.recount_pop();
  }
  for (EntityId id : herd) {
    if (Entity* e = m.get_entity(id); e != nullptr && e->is_resource()) static_cast<ResourceNode*>(e)->sim(dt);
  }
  m.end_frame();
}

inline int count_units(const Match& m, int p, const std::string& kind) {
  int n = 0;
  for (auto item : m.units_by_id) n += !item.value->dead && item.value->owner_id == p && item.value->kind == kind;
  return n;
}

// The unit registered last, or null.
inline Unit* last_unit(const Match& m) {
  Unit* out = nullptr;
  for (auto item : m.units_by_id) out = item.value;
  return out;
}

template <class Pred>
double run_world_until(Match& m, double limit, Pred pred) {
  const int steps = static_cast<int>(limit / STEP + 0.5);
  for (int i = 1; i <= steps; ++i) {
    step_world(m);
    if (pred()) return i * STEP;
  }
  return -1.0;
}

inline void run_world(Match& m, double seconds) {
  const int steps = static_cast<int>(seconds / STEP + 0.5);
  for (int i = 0; i < steps; ++i) step_world(m);
}

// Records every event with its data.
struct EventLog {
  struct Item {
    std::string name;
    Value data;
  };
  std::vector<Item> items;
  Connection conn;
  explicit EventLog(Match& m) {
    conn = m.event.connect([this](const std::string& n, const Value& d) { items.push_back({n, d}); });
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const Item& i : items) n += i.name == name ? 1 : 0;
    return n;
  }
  const Item* last(const std::string& name) const {
    for (size_t i = items.size(); i-- > 0;) {
      if (items[i].name == name) return &items[i];
    }
    return nullptr;
  }
};

}  // namespace ewt::test
