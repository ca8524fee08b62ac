#pragma once
// A command as the rules read it: one order for one clan, parsed and checked
// from the `Value` dictionary that travels through the queue and the network
// turn exchange.
//
// A command is a dictionary with "type", "player" and the keys of its type
// ("ids", "pos", "target", "kind", "cell", "cells", "flip", "walker", "key",
// "res", "name", "auto"). parse() is the one gate every record passes before
// it can change the battle: a record from a peer may be anything, so
//   - an unknown type, a "player" that is neither a clan nor the goblin camps,
//   - a key the type needs that is missing or of the wrong type (a key of the
//     wrong type counts as missing),
//   - a non-finite point, a point or cell off the map,
//   - an "ids" or "cells" list holding anything but ids or cells,
// make it answer nothing, and the command is dropped without effect. Optional
// keys ("ids" for the types that have it, "flip", "res", "auto") of the wrong
// type read as absent.
//
// The builders make well-formed records for the deciders and the tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/entity.h"

namespace ewt {

class WorldMap;

struct Command {
  std::string type;
  int player = 0;
  std::vector<EntityId> ids;
  Vec2 pos;
  EntityId target = -1;
  std::string kind;
  Cell cell;
  std::vector<Cell> cells;
  std::optional<bool> flip;  // absent: keep (relocate) or not mirrored (build)
  std::string walker;
  std::string key;
  EntityId res = -1;
  std::string name;
  bool auto_order = false;

  // Every command type, in the order of the rules.
  static const std::vector<std::string>& TYPES();
  static bool is_type(const std::string& t);

  // The checked command, or nothing when the record must be dropped.
  // `goblins_owner` is the owner id of the goblin camps, which also order
  // their units through commands.
  static std::optional<Command> parse(const Value& v, const WorldMap& map, int clans, int goblins_owner);

  // --- builders ---
  static Value make(const std::string& type, int player);
  static Value with_ids(const std::string& type, int player, const std::vector<EntityId>& ids);
  static Value ids_value(const std::vector<EntityId>& ids);
};

}  // namespace ewt
