/*
 * Keeps a per-cell grid of what the local clan sees now and has ever seen, and from it a set of
 * enemy ids that may be shown. setup() sizes the grids and must run first, since update() does
 * nothing without a match. frame() then calls update() on a timer, which rebuilds both the grid
 * and the set. is_hidden() only looks up that set, so its answers are as old as the last update.
 */
#include "world/fog.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// How long a clan must stand without a castle or house to be shown whole.
constexpr double kRevealAfter = 30.0;

}  // namespace

void Fog::setup(Match& match, const Value& saved) {
  game = &match;
  w = std::max(0, match.map.width());
  h = std::max(0, match.map.height());
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  vis.assign(cells, 0);
  seen.assign(cells, 0);
  // Saved bytes of any other length are ignored and the map starts unexplored; nonzero bytes
  // become 1.
  if (saved.is_bytes() && saved.bytes().size() == cells) {
    for (size_t i = 0; i < cells; ++i) seen[i] = saved.bytes()[i] != 0 ? 1 : 0;
  }
  known.clear();
  announced.clear();
  shown_.clear();
  countdown_ = 0.0;
  update();
}

double Fog::sight_of(const Entity& e) {
  double r = 0.0;
  double range = 0.0;
  if (e.is_unit()) {
    const auto& u = static_cast<const Unit&>(e);
    if (u.def != nullptr) {
      r = u.def->sight / Defs::TILE;
      range = u.def->range;
    }
  } else if (e.is_building()) {
    const auto& b = static_cast<const Building&>(e);
    r = e.kind == "castle" ? CASTLE_SIGHT : BUILDING_SIGHT;
    if (b.def != nullptr) range = b.def->range;
  }
  // An actor sees at least one cell beyond its range: a building with a range of 7 tiles gets
  // max(6, 8) = 8 cells.
  if (range > 0.0) r = std::max(r, range / Defs::TILE + 1.0);
  return std::isfinite(r) ? r : 0.0;
}

bool Fog::clan_revealed(const Match& m, int p) {
  if (!m.is_clan(p)) return false;
  // A negative remnant_t never reveals the clan. With remnant_t at 100, it is revealed from match
  // time 130 on.
  double since = m.players[static_cast<size_t>(p)].remnant_t;
  return since >= 0.0 && m.time - since >= kRevealAfter;
}

void Fog::mark_disc(Cell c, double r) {
  // The negated test also rejects NaN. A radius of 0 passes and marks just the centre cell.
  if (!(r >= 0.0) || !std::isfinite(r)) return;
  const int half = static_cast<int>(std::ceil(r));
  const double r2 = r * r;
  const int y0 = std::max(0, c.y - half);
  const int y1 = std::min(h - 1, c.y + half);
  const int x0 = std::max(0, c.x - half);
  const int x1 = std::min(w - 1, c.x + half);
  for (int y = y0; y <= y1; ++y) {
    const double dy = y - c.y;
    for (int x = x0; x <= x1; ++x) {
      const double dx = x - c.x;
      if (dx * dx + dy * dy <= r2) vis[index(Cell(x, y))] = 1;
    }
  }
}

// The order matters: vis must be complete before it is merged into seen and before sees() reads it
// for the enemies below.
void Fog::update() {
  if (game == nullptr) return;
  Match& m = *game;
  std::fill(vis.begin(), vis.end(), 0);

  // One disc per cell, with the largest radius of the actors standing there,
  // so a crowd costs one disc and no actor's sight is lost to a smaller one.
  std::map<Cell, double> discs;
  const std::vector<Entity*> actors = m.actors();
  for (const Entity* e : actors) {
    if (e->dead || e->is_resource() || e->owner_id != Defs::LOCAL || !e->pos.is_finite()) continue;
    Cell c = WorldMap::cell_of(e->pos);
    double r = sight_of(*e);
    auto [it, fresh] = discs.emplace(c, r);
    if (!fresh) it->second = std::max(it->second, r);
  }
  for (const auto& [c, r] : discs) mark_disc(c, r);
  for (const Watched& spot : watched) {
    if (spot.at.is_finite()) mark_disc(WorldMap::cell_of(spot.at), spot.radius);
  }
  for (size_t i = 0; i < vis.size(); ++i) {
    if (vis[i] != 0) seen[i] = 1;
  }

  // Announce clans that lost their last castle and house long enough ago.
  for (int p = 0; p < static_cast<int>(m.players.size()); ++p) {
    if (p == Defs::LOCAL || announced.count(p) != 0 || !clan_revealed(m, p)) continue;
    // Recorded even when there is no HUD, so each clan is handled once.
    announced.insert(p);
    if (m.hud) {
      m.presenter().toast(strf("%s has no Castle or House left: their last units are revealed", Defs::clan_name(p)));
    }
  }

  // Visibility of everything the fog decides about.
  shown_.clear();
  for (const Entity* e : actors) {
    if (e->dead || !applies_to(*e)) continue;
    const bool in_sight = sees(e->pos);
    // Entered before the test below, so a building seen once stays shown in later updates without
    // sight; units get no such memory.
    if (in_sight && e->is_building()) known.insert(e->id);
    const bool revealed = e->owner_id != Defs::GOBLINS && clan_revealed(m, e->owner_id);
    if (in_sight || revealed || (e->is_building() && known.count(e->id) != 0)) shown_.insert(e->id);
  }
}

void Fog::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  countdown_ -= dt;
  if (countdown_ <= 0.0) {
    // Restarts the full interval instead of adding to the remainder, so a frame of 1.0 s causes
    // one update, not three.
    countdown_ = UPDATE_EVERY;
    update();
  }
}

void Fog::add_watched(Vec2 at, double radius) {
  watched.push_back(Watched{at, radius});
  update();
}

bool Fog::sees(Vec2 p) const {
  if (!p.is_finite()) return false;
  Cell c = WorldMap::cell_of(p);
  return in_grid(c) && vis[index(c)] != 0;
}

bool Fog::applies_to(const Entity& e) const {
  return !e.is_resource() && e.owner_id != Defs::LOCAL && e.owner_id != Defs::NEUTRAL;
}

bool Fog::is_hidden(const Entity& e) const { return applies_to(e) && shown_.count(e.id) == 0; }

}  // namespace ewt
