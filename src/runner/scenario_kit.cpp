/*
 * Gives the scenario runs their map geometry, living lookups, commands and the arithmetic of their
 * reports. A run usually begins with take_match or opening, stages units at points from ahead and
 * walkable_spot, and then works by entity id, asking unit or building again after every wait.
 * Nothing here keeps state between calls: the match is passed in, and the matchup table is
 * constant. The failure helpers print and end the run but still return, so the calling routine has
 * to leave by itself.
 */
#include "runner/scenario_kit.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/pmath.h"
#include "core/text_codec.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/map/world_map.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "ui/controls.h"
#include "ui/hud.h"

namespace ewt::scenkit {

// With k from 0 to 23 the angle reaches 5.98 rad, just short of a full turn. For r = 6 and k = 6
// the angle is 1.56, which gives centre + (0, 6).
Cell ring_cell(Cell centre, int r, int k) {
  const double a = 0.26 * k;
  const int64_t dx = pmath::round_half_away(pmath::cos(a) * r);
  const int64_t dy = pmath::round_half_away(pmath::sin(a) * r);
  return Cell(centre.x + static_cast<int>(dx), centre.y + static_cast<int>(dy));
}

// Small radii probe some cells twice, while at radius 15 neighbouring probes lie about 4 cells
// apart. NO_CELL therefore means that no probe fitted, not that the map has no room.
Cell ring_search(const WorldMap& map, Cell centre, Cell size, int r_from, int r_to) {
  for (int r = r_from; r <= r_to; ++r) {
    for (int k = 0; k < 24; ++k) {
      const Cell c = ring_cell(centre, r, k);
      if (map.can_place(c, size)) return c;
    }
  }
  return NO_CELL;
}

// The kind is not tested, so this is the castle only while no later building of the clan exists.
// Take the id at the opening; castle_of is the lookup that tests the kind.
EntityId castle_id(const Match& m) {
  EntityId last = -1;
  for (auto item : m.buildings_by_id) {
    const Building* b = item.value;
    if (b != nullptr && !b->dead && b->owner_id == Defs::LOCAL) last = b->id;
  }
  return last;
}

Vec2 onto_map(const WorldMap& map, Vec2 p) {
  const Vec2 size = map.world_size();
  const double half = Defs::TILE / 2.0;
  // std::clamp needs its lower bound at or below the upper one, which a map smaller than one tile
  // would break, and it would let a NaN through.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || size.x < Defs::TILE || size.y < Defs::TILE) return {half, half};
  return {std::clamp(p.x, half, size.x - half), std::clamp(p.y, half, size.y - half)};
}

Vec2 ahead(const WorldMap& map, Vec2 from, Vec2 offset, double margin) {
  const Vec2 size = map.world_size();
  auto inside = [&](Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= margin && p.y >= margin && p.x <= size.x - margin &&
           p.y <= size.y - margin;
  };
  if (inside(from + offset)) return from + offset;
  if (inside(from - offset)) return from - offset;
  // This last resort keeps half a tile from the edge, not `margin`.
  return onto_map(map, from + offset);
}

Vec2 walkable_spot(const WorldMap& map, Vec2 p) {
  return WorldMap::cell_center(map.nearest_walkable(WorldMap::cell_of(onto_map(map, p))));
}

Unit* unit(const Match* m, EntityId id) {
  if (m == nullptr || id < 0) return nullptr;
  Unit* const* u = m->units_by_id.find(id);
  return u != nullptr && *u != nullptr && !(*u)->dead ? *u : nullptr;
}

Building* building(const Match* m, EntityId id) {
  if (m == nullptr || id < 0) return nullptr;
  Building* const* b = m->buildings_by_id.find(id);
  return b != nullptr && *b != nullptr && !(*b)->dead ? *b : nullptr;
}

Controls* controls(const Match* m) { return m != nullptr ? dynamic_cast<Controls*>(m->controls.get()) : nullptr; }

Hud* hud(const Match* m) { return m != nullptr ? dynamic_cast<Hud*>(m->hud.get()) : nullptr; }

Building* castle_of(const Match& m, int clan) {
  for (auto item : m.buildings_by_id) {
    Building* b = item.value;
    if (b != nullptr && !b->dead && b->owner_id == clan && b->kind == "castle") return b;
  }
  return nullptr;
}

void stop_raids(Match& m) {
  if (m.horde) m.horde->next_raid = Unit::INF;
}

void quiet(Match& m) {
  m.ais.clear();
  stop_raids(m);
}

std::vector<EntityId> units_of(const Match& m, int owner, const std::string& kind) {
  std::vector<EntityId> out;
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u == nullptr || u->dead || u->owner_id != owner) continue;
    if (!kind.empty() && u->kind != kind) continue;
    out.push_back(u->id);
  }
  return out;
}

int count_units(const Match& m, int owner, const std::string& kind) {
  return static_cast<int>(units_of(m, owner, kind).size());
}

int count_kind(const Match& m, const std::string& kind) {
  int n = 0;
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u != nullptr && !u->dead && u->kind == kind) ++n;
  }
  return n;
}

int living(const Match& m, const std::vector<EntityId>& ids) {
  int n = 0;
  for (EntityId id : ids) n += unit(&m, id) != nullptr ? 1 : 0;
  return n;
}

void remove_all(Match& m, const std::vector<EntityId>& ids) {
  for (EntityId id : ids) m.remove_entity(id);
}

Value order_to(const std::string& type, int owner, const std::vector<EntityId>& ids, Vec2 to) {
  Value cmd = Command::with_ids(type, owner, ids);
  cmd.set("pos", Value(to));
  return cmd;
}

Match* take_match(Run& run, const std::string& sw) {
  Match* m = run.match();
  if (m == nullptr) {
    Tester::line("FAIL %s: no skirmish started", sw.c_str());
    run.end(1);
  }
  return m;
}

Opening opening(Run& run, const std::string& sw, bool no_raids) {
  Opening o;
  o.m = take_match(run, sw);
  if (o.m == nullptr) return o;
  o.m->ais.clear();
  if (no_raids) stop_raids(*o.m);
  o.castle = castle_id(*o.m);
  if (Building* c = building(o.m, o.castle)) {
    // Copies, so they stay readable after the castle itself is gone.
    o.castle_cell = c->cell;
    o.castle_pos = c->pos;
    o.castle_door = c->door();
  } else {
    Tester::line("FAIL %s: clan 0 has no castle", sw.c_str());
    finish(run, 1);
    o.m = nullptr;
  }
  return o;
}

void not_found(Run& run, const std::string& sw, const char* what) {
  Tester::line("FAIL %s: no %s found", sw.c_str(), what);
  finish(run, 1);
}

void finish(Run& run, int code) {
  run.speed(1.0, 8);
  run.end(code);
}

std::string summary(const std::string& name, int failed, bool with_count) {
  if (failed <= 0) return name + " TEST OK";
  if (with_count) return strf("%s TEST FAILED: %d", name.c_str(), failed);
  return name + " TEST FAILED";
}

GroupShift group_shift(Vec2 before, const std::vector<std::pair<Vec2, Vec2>>& moves) {
  GroupShift g;
  g.centre_before = before;
  if (moves.empty()) return g;
  g.living = static_cast<int>(moves.size());
  for (const auto& [from, to] : moves) g.centre_after += to;
  g.centre_after = g.centre_after / static_cast<double>(g.living);
  for (const auto& [from, to] : moves) {
    // Takes the group's own movement out and leaves the change of formation. Two units at x -10
    // and 10 that reach 90 and 110 give 0. If only the second lives, the new centre is 110 and the
    // change is 0 - 10, so a loss alone shows as 10.
    const Vec2 change = (to - g.centre_after) - (from - g.centre_before);
    g.biggest = std::max(g.biggest, change.length());
  }
  return g;
}

int percent(long long count, long long samples) {
  // The division cuts: 2 of 3 gives 66. No samples give 0 instead of a division by zero.
  return static_cast<int>((100 * count) / std::max(1LL, samples));
}

const std::vector<Matchup>& matchups() {
  static const std::vector<Matchup> table = {
      {{{"lancer", 3}}, {{"warrior", 5}}},
      {{{"lancer", 3}}, {{"archer", 5}}},
      {{{"warrior", 5}}, {{"archer", 5}}},
      {{{"warrior", 3}, {"archer", 2}}, {{"warrior", 5}}},
      {{{"lancer", 3}}, {{"warrior", 3}, {"archer", 2}}},
      {{{"warrior", 4}, {"monk", 1}}, {{"warrior", 5}}},
      {{{"lancer", 2}}, {{"goblin_torch", 5}}},
      {{{"warrior", 3}}, {{"goblin_torch", 4}}},
  };
  return table;
}

// rfind from position 0 can match only at the start, so this is a prefix test.
int owner_for(const std::string& kind, int clan) { return kind.rfind("goblin", 0) == 0 ? Defs::GOBLINS : clan; }

std::string side_text(const Side& side) {
  Value d{Dict()};
  for (const auto& [kind, n] : side) d.set(kind, Value(n));
  return TextCodec::encode(d);
}

std::string pad_right(const std::string& s, size_t width) {
  size_t points = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" has two bytes
  // but takes one column.
  for (unsigned char ch : s) points += (ch & 0xC0) != 0x80 ? 1 : 0;
  return points >= width ? s : s + std::string(width - points, ' ');
}

bool left_wins(int left_spawned, int right_spawned, int left_alive, int right_alive) {
  return left_spawned > 0 && right_spawned > 0 && left_alive > 0 && right_alive == 0;
}

// The 5 is fixed text and must agree with the number of runs balance plays per matchup. The
// survivors are sums over those runs, not averages.
std::string matchup_line(const Matchup& mu, int wins, int survivors_left, int survivors_right) {
  return strf("%s vs %s : left side wins %d/5, survivors %d vs %d", pad_right(side_text(mu.left), 28).c_str(),
              pad_right(side_text(mu.right), 28).c_str(), wins, survivors_left, survivors_right);
}

}  // namespace ewt::scenkit
