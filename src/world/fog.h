#pragma once
// Fog of war: which enemy units and buildings the local player can see.
//
// Every UPDATE_EVERY seconds of drawn-frame time (and when a watched spot is
// added) the fog marks the cells within sight of the local clan's units and
// buildings, hides every enemy outside them, and keeps enemy buildings shown
// once they have been seen. Clans that have stood without a castle or a house
// for a while are shown whole (goblin camps never are).
//
// Presentation only: the rules never read any of this, so the machines of a
// network match, each with its own local clan, stay identical. The hidden
// state is kept here, by entity id (is_hidden), not on the entities: the
// simulation has no such field to read by mistake. An enemy that appeared
// since the last update counts as hidden until the next one.
//
// The grid is sized from the fog's own match's map (W x H cells, index
// y * W + x), never from anything process-wide.
#include <cstdint>
#include <set>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/entity.h"
#include "sim/match_hooks.h"

namespace ewt {

class Match;

class Fog : public FogBase {
 public:
  static constexpr double CASTLE_SIGHT = 11.0;    // cells
  static constexpr double BUILDING_SIGHT = 6.0;   // cells, every other building
  static constexpr double UPDATE_EVERY = 0.3;     // s of frame time
  static constexpr double WATCH_RADIUS = 7.0;     // cells, the usual watched spot

  struct Watched {
    Vec2 at;
    double radius = WATCH_RADIUS;
  };

  Match* game = nullptr;
  int w = 0;
  int h = 0;
  std::vector<uint8_t> vis;   // 1 where the local clan sees now
  std::vector<uint8_t> seen;  // 1 where it has ever seen (saved as "fog")
  std::set<EntityId> known;   // enemy buildings that have been in sight
  std::vector<Watched> watched;
  std::set<int> announced;    // clans whose reveal was told

  // Sizes the grid from the match's map; `saved` becomes `seen` when it is
  // bytes of exactly W * H; then updates once.
  void setup(Match& match, const Value& saved) override;
  // Recomputes sight and visibility.
  void update() override;
  // Once per drawn frame: updates every UPDATE_EVERY seconds, the first at once.
  void frame(double dt);
  // An extra sight spot (the tutorial's camp); updates at once.
  void add_watched(Vec2 at, double radius = WATCH_RADIUS) override;

  // The cell of p is inside the grid and visible now.
  bool sees(Vec2 p) const;
  // Not to be drawn, picked, targeted or put on the minimap.
  bool is_hidden(const Entity& e) const;
  // Does the fog decide about this entity at all? (enemy clans and camps)
  bool applies_to(const Entity& e) const;
  // `seen` as the bytes a save keeps.
  Value saved_fog() const override { return Value(Bytes(seen)); }

  // The sight radius in cells of one of the local clan's actors.
  static double sight_of(const Entity& e);
  // Has clan p stood without a producer long enough to be shown whole?
  static bool clan_revealed(const Match& m, int p);

 private:
  void mark_disc(Cell c, double r);
  bool in_grid(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h; }
  size_t index(Cell c) const { return static_cast<size_t>(c.y) * static_cast<size_t>(w) + static_cast<size_t>(c.x); }

  double countdown_ = 0.0;
  std::set<EntityId> shown_;  // enemies visible since the last update
};

}  // namespace ewt
