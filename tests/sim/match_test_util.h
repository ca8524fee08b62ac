#pragma once
// Shared helpers for the match tests.
#include <string>
#include <vector>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt::testing_util {

// Units of clan p (optionally of one kind), in registration order.
inline std::vector<Unit*> units_of(const Match& m, int p, const std::string& kind = "") {
  std::vector<Unit*> out;
  for (Entity* a : m.actors()) {
    if (!a->is_unit() || a->owner_id != p) continue;
    if (!kind.empty() && a->kind != kind) continue;
    out.push_back(static_cast<Unit*>(a));
  }
  return out;
}

inline std::vector<Building*> buildings_of(const Match& m, int p, const std::string& kind = "") {
  std::vector<Building*> out;
  for (Entity* a : m.actors()) {
    if (!a->is_building() || a->owner_id != p) continue;
    if (!kind.empty() && a->kind != kind) continue;
    out.push_back(static_cast<Building*>(a));
  }
  return out;
}

// Every registered entity as "id kind owner x y" lines, in registration order.
inline std::vector<std::string> registry_lines(const Match& m) {
  std::vector<std::string> out;
  for (EntityId id : m.entities.ids()) {
    const Entity* e = m.get_entity(id);
    if (e == nullptr) continue;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%lld %s %d %.17g %.17g", static_cast<long long>(e->id), e->kind.c_str(),
                  e->owner_id, e->pos.x, e->pos.y);
    out.emplace_back(buf);
  }
  return out;
}

// A non-empty save record that carries only the match's own keys.
inline Value minimal_save(int ai_count) {
  Value v;
  v.set("version", Value(3));
  v.set("ai_count", Value(ai_count));
  v.set("map_size", Value("medium"));
  v.set("map_index", Value(1));
  v.set("random_starts", Value(true));
  v.set("bandits", Value("easy"));
  return v;
}

}  // namespace ewt::testing_util
