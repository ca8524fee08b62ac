#pragma once
// Drives a match headless for the work and services tests: one step is one
// fixed tick of the match itself (commands, paths, units, buildings with
// their queues, fields and fire, herd animals, missiles, separation,
// regrowth and the houses' turns), then the frame-end clean-up.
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
  m._tick(dt);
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
