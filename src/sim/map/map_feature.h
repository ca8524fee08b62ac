#pragma once
// One thing map generation puts on the map, spawned by the match in list
// order: "tree", "gold", "sheep", "horse" (resource nodes), "camp" (a goblin
// camp; `tower` when it gets a watchtower), "field" (a neutral farm field,
// `cell` is its top-left cell; `big` for a 5 x 5 field, else 3 x 3) and the
// decoration "bush", "rock", "water_rock", "duck".
#include <string>

#include "core/geometry.h"

namespace ewt {

struct MapFeature {
  std::string type;
  Cell cell;
  bool tower = false;
  bool big = false;

  bool operator==(const MapFeature&) const = default;
};

}  // namespace ewt
