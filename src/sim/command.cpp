/*
 * Turns a loosely typed Value into a checked Command, and builds such Values for senders. One
 * table lists the command types and the keys each requires; parse finds the row, then reads and
 * tests just those keys, plus a few optional ones. The first bad required key ends the parse with
 * no command, so callers never get a half-filled one. The make helpers check nothing themselves,
 * so what they build still has to go through parse.
 */
#include "sim/command.h"

#include <algorithm>

#include "sim/map/world_map.h"

namespace ewt {

namespace {

// Keys a type cannot do without.
enum Need : unsigned {
  NONE = 0,
  POS = 1u << 0,
  TARGET = 1u << 1,
  KIND = 1u << 2,
  CELL = 1u << 3,
  CELLS = 1u << 4,
  WALKER = 1u << 5,
  KEY = 1u << 6,
  NAME = 1u << 7,
};

struct TypeRow {
  const char* type;
  unsigned needs;
};

// Needs combine as bits: "recruit" holds TARGET | WALKER, 2 + 32 = 34. A new type needs a row here
// to be accepted, and a required key left out of its row is not read by parse.
constexpr TypeRow ROWS[] = {
    {"move", POS},           {"amove", POS},          {"stop", NONE},          {"attack", TARGET},
    {"gather", TARGET},      {"garrison", TARGET},    {"release", TARGET},     {"recruit", TARGET | WALKER},
    {"train", TARGET},       {"assist", TARGET},      {"build", KIND | CELL},  {"wall", CELLS},
    {"turn", TARGET},        {"relocate", TARGET | CELL}, {"pawn", TARGET},    {"auto", TARGET},
    {"horses", TARGET},      {"hero", TARGET},        {"catch", TARGET},       {"farm", TARGET},
    {"water_shore", POS},    {"water", TARGET},       {"surrender", NONE},     {"research", TARGET | KEY},
    {"rally", TARGET | POS}, {"power", NAME},
};

const TypeRow* row_of(const std::string& t) {
  for (const TypeRow& r : ROWS) {
    if (t == r.type) return &r;
  }
  return nullptr;
}

bool point_on_map(Vec2 p, const WorldMap& map) {
  if (!p.is_finite()) return false;
  const Vec2 world = map.world_size();
  // The far edges are outside: on a world 640 wide, x = 639.9 passes and 640 does not.
  return p.x >= 0.0 && p.y >= 0.0 && p.x < world.x && p.y < world.y;
}

}  // namespace

const std::vector<std::string>& Command::TYPES() {
  // Built on the first call and kept, so the returned reference stays valid; the order is that of
  // the table.
  static const std::vector<std::string> types = [] {
    std::vector<std::string> out;
    for (const TypeRow& r : ROWS) out.emplace_back(r.type);
    return out;
  }();
  return types;
}

bool Command::is_type(const std::string& t) { return row_of(t) != nullptr; }

std::optional<Command> Command::parse(const Value& v, const WorldMap& map, int clans, int goblins_owner) {
  if (!v.is_dict()) return std::nullopt;
  const Value& type_v = v.get("type");
  const Value& player_v = v.get("player");
  if (!type_v.is_string() || !player_v.is_int()) return std::nullopt;
  const TypeRow* row = row_of(type_v.string_ref());
  if (row == nullptr) return std::nullopt;
  const int64_t player = player_v.as_int();
  // With 4 clans, players 0 to 3 pass, as does the goblins' own number. The test runs on the
  // 64-bit value, before the cast to int could cut a large number down to a valid one.
  if (!((player >= 0 && player < clans) || player == goblins_owner)) return std::nullopt;

  Command c;
  c.type = row->type;
  c.player = static_cast<int>(player);

  const Value& ids_v = v.get("ids");
  // Ids are optional for every type: a missing or non-array value leaves the list empty, but one
  // non-integer inside an array rejects the command.
  if (ids_v.is_array()) {
    for (const Value& id : ids_v.array()) {
      if (!id.is_int()) return std::nullopt;
      c.ids.push_back(id.as_int());
    }
  }
  if (row->needs & POS) {
    const Value& p = v.get("pos");
    if (!p.is_point() || !point_on_map(p.as_point(), map)) return std::nullopt;
    c.pos = p.as_point();
  }
  if (row->needs & TARGET) {
    const Value& t = v.get("target");
    if (!t.is_int()) return std::nullopt;
    c.target = t.as_int();
  }
  if (row->needs & KIND) {
    const Value& k = v.get("kind");
    if (!k.is_string()) return std::nullopt;
    c.kind = k.string_ref();
  }
  if (row->needs & CELL) {
    const Value& cv = v.get("cell");
    if (!cv.is_cell() || !map.inside(cv.as_cell())) return std::nullopt;
    c.cell = cv.as_cell();
  }
  if (row->needs & CELLS) {
    const Value& cs = v.get("cells");
    if (!cs.is_array()) return std::nullopt;
    // One cell off the map rejects the whole list, while an empty list passes.
    for (const Value& cv : cs.array()) {
      if (!cv.is_cell() || !map.inside(cv.as_cell())) return std::nullopt;
      c.cells.push_back(cv.as_cell());
    }
  }
  if (row->needs & WALKER) {
    const Value& w = v.get("walker");
    if (!w.is_string()) return std::nullopt;
    c.walker = w.string_ref();
  }
  if (row->needs & KEY) {
    const Value& k = v.get("key");
    if (!k.is_string()) return std::nullopt;
    c.key = k.string_ref();
  }
  if (row->needs & NAME) {
    const Value& n = v.get("name");
    if (!n.is_string()) return std::nullopt;
    c.name = n.string_ref();
  }
  // These extras never reject a command; a missing or wrongly typed one leaves the field's
  // default.
  if (const Value& f = v.get("flip"); f.is_bool()) c.flip = f.as_bool();
  if (const Value& r = v.get("res"); r.is_int()) c.res = r.as_int();
  if (const Value& a = v.get("auto"); a.is_bool()) c.auto_order = a.as_bool();
  return c;
}

Value Command::make(const std::string& type, int player) {
  Value v;
  v.set("type", Value(type));
  v.set("player", Value(player));
  return v;
}

Value Command::ids_value(const std::vector<EntityId>& ids) {
  // Starts as an array so that an empty selection is still sent as a list.
  Value list{Array{}};
  for (EntityId id : ids) list.push(Value(id));
  return list;
}

Value Command::with_ids(const std::string& type, int player, const std::vector<EntityId>& ids) {
  Value v = make(type, player);
  v.set("ids", ids_value(ids));
  return v;
}

}  // namespace ewt
