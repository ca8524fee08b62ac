/*
 * Holds the pieces that the scenarios share: printing a check, finding a building site, finding a
 * clan's building, and summing up walkers or a whole match. The functions keep no state of their
 * own; apart from check, which prints a line and raises the caller's count, they just return a
 * result. A census is a dictionary built from a match, with stock_value filling in the two stocks.
 * compare_census then sets two of them side by side, as before and after a save.
 */
#include <cmath>
#include <cstdarg>

#include "core/format.h"
#include "core/pmath.h"
#include "core/text_codec.h"
#include "runner/scenarios_input.h"
#include "runner/tester.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/map/world_map.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt::scen {

// Hands `ok` back, so a caller can branch on the result.
bool check(int& fails, bool ok, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string label = vstrf(fmt, ap);
  va_end(ap);
  if (!ok) ++fails;
  Tester::line("%s %s", ok ? "PASS" : "FAIL", label.c_str());
  return ok;
}

// With r = 5, k = 3 and angle 0.26 the angle is 0.78, the offsets are 3.55 and 3.52, and the cell
// is the centre plus (4, 4).
Cell ring_cell(Cell centre, int r, int k, double angle) {
  const double a = angle * static_cast<double>(k);
  const double dx = pmath::cos(a) * static_cast<double>(r);
  const double dy = pmath::sin(a) * static_cast<double>(r);
  return Cell(centre.x + static_cast<int>(pmath::round_half_away(dx)),
              centre.y + static_cast<int>(pmath::round_half_away(dy)));
}

// Inner rings come first, so a nearer ring always wins. On small rings several steps can round to
// the same cell, which is then just tried again. Gives nullopt when no cell fits or r_from is
// above r_to.
std::optional<Cell> find_site(const WorldMap& map, const SiteSearch& s) {
  for (int r = s.r_from; r <= s.r_to; ++r) {
    for (int k = 0; k < s.steps; ++k) {
      const Cell c = ring_cell(s.centre, r, k, s.angle);
      if (map.can_place(c, s.size, WorldMap::NO_ID, s.walls_ok)) return c;
    }
  }
  return std::nullopt;
}

// Dead buildings are passed over; null when the clan has none left.
Building* castle_of(const Match& m, int clan) {
  Building* last = nullptr;
  for (auto item : m.buildings_by_id) {
    Building* b = item.value;
    if (b != nullptr && !b->dead && b->owner_id == clan) last = b;
  }
  return last;
}

std::string cell_text(Cell c) { return strf("(%d, %d)", c.x, c.y); }

// The dead are sorted out before `arrived` is looked at. Of three walkers, one dead, one arrived
// and one on the way, two get a detail line and the summary says 1/3.
WalkerTally tally_walkers(int seed, const std::vector<Walker>& walkers, int game_s) {
  WalkerTally t;
  t.walkers = static_cast<int>(walkers.size());
  for (const Walker& w : walkers) {
    if (!w.alive) {
      t.lines.push_back(strf("   seed %d walker died", seed));
      continue;
    }
    if (w.arrived) {
      ++t.arrived;
      continue;
    }
    t.lines.push_back(strf("   seed %d %s did not arrive: %d px left of %d, state %s, at cell %s -> %s", seed,
                           w.kind.c_str(), static_cast<int>(w.left_px), static_cast<int>(w.start_px), w.state.c_str(),
                           cell_text(w.at).c_str(), cell_text(w.dest).c_str()));
  }
  t.lines.push_back(strf("seed %d: %d/%d arrived in %d game s", seed, t.arrived, t.walkers, game_s));
  return t;
}

Value stock_value(const Match& m, int clan) {
  Value v{Dict()};
  // An unknown clan gives an empty dictionary and never reaches the player index.
  if (!m.is_clan(clan)) return v;
  // Training paid ahead by a walker still on its way counts as stock: a
  // saved game hands it back, since the walk is not saved.
  ResourceBundle res = m.players[static_cast<size_t>(clan)].res;
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    if (u == nullptr || u->dead || u->owner_id != clan) continue;
    // With 300 gold in stock and a walker who paid 50, the result says 350.
    for (const auto& e : u->train_paid.entries()) res.add(e.key, e.amount);
  }
  for (const auto& e : res.entries()) v.set(e.key, Value(e.amount));
  return v;
}

Value census(const Match& m) {
  int64_t units = 0, buildings = 0, resources = 0, farms = 0;
  for (auto item : m.entities) {
    const Entity* e = item.value.get();
    if (e == nullptr || e->dead) continue;
    if (e->is_unit()) ++units;
    if (e->is_resource()) ++resources;
    if (e->is_building()) {
      ++buildings;
      // A farm counts twice, under buildings and under farms.
      if (e->kind == "farm") ++farms;
    }
  }
  Value c{Dict()};
  c.set("units", Value(units));
  c.set("buildings", Value(buildings));
  c.set("resources", Value(resources));
  c.set("farms", Value(farms));
  c.set("res0", stock_value(m, 0));
  c.set("res1", stock_value(m, 1));
  // Whole seconds only: 61.9 is kept as 61.
  c.set("time", Value(static_cast<int64_t>(std::floor(m.time))));
  return c;
}

// Goes by the keys of `before`, so a key found only in `after` is not reported.
CensusCompare compare_census(const Value& before, const Value& after) {
  CensusCompare out;
  if (!before.is_dict()) return out;
  const Dict& d = before.dict();
  for (size_t i = 0; i < d.size(); ++i) {
    const std::string& key = d.key_at(i);
    const Value& a = d.value_at(i);
    const Value& b = after.get(key);
    const bool same = a == b;
    if (!same) ++out.fails;
    out.lines.push_back(strf("%s %s: %s -> %s", same ? "PASS" : "FAIL", key.c_str(), TextCodec::encode(a).c_str(),
                             TextCodec::encode(b).c_str()));
  }
  return out;
}

}  // namespace ewt::scen
