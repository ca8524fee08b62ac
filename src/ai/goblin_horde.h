#pragma once
// The neutral goblin camps: huts and watchtowers of GOBLINS and the guards
// bound to each hut. Once per second of game time the horde lets idle guards
// wander around their hut, replaces lost guards, sends timed bandit raids at
// the clans' bases and grows the camps with new huts and a watchtower.
//
// It spawns its goblins and buildings through the match's spawners and moves
// them only by "amove" commands of GOBLINS, queued like any other clan's.
//
// Determinism: every draw comes from the match generator, one per
// statement, in the order of the step (patrol draws per idle guard, refill
// kind then spawn offset, raid interval then target then spawn offsets,
// growth interval then the hut shuffle then one angle per tried radius).
// Huts and guards are walked over id snapshots taken in actor order, since
// the step spawns units while it walks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/defs.h"
#include "sim/entity.h"
#include "sim/match_hooks.h"

namespace ewt {

class Building;
class Match;
class Unit;

class GoblinHorde final : public HordeBase {
 public:
  static constexpr int PLAYER = Defs::GOBLINS;
  static constexpr int GUARD_CAP = 4;          // guards per hut kept by refilling
  static constexpr double REFILL_TIME = 50.0;  // horde steps between replacement guards
  static constexpr int CAMP_HUTS = 3;          // huts before a camp gets its watchtower
  static constexpr double STEP = 1.0;          // seconds between horde steps
  static constexpr double FIRST_GROW = 200.0;  // game time of the first camp growth
  static constexpr double CAMP_RADIUS = 520.0; // px around a hut that make up its camp
  static constexpr double PATROL_CHANCE = 0.12;
  static constexpr double BOMBER_CHANCE = 0.3;

  // Not saved: rebuilt to these values after a load.
  double next_grow = FIRST_GROW;

  void setup(Match& match, bool with_raids, bool with_refill, double first_raid) override;
  void tick(double delta) override;
  // After a load: the saved raid clock and count; the countdowns, the step
  // timer and the growth clock start afresh.
  void from_value(const Value& v) override;

  // Where guards return to: the hut's door + (0, 50).
  static Vec2 camp_centre(const Building& hut);
  // A goblin of the kind for GOBLINS near the hut's door, guarding the camp
  // centre; null when it could not be spawned.
  Unit* spawn_goblin(const Building& hut, const std::string& kind);

  // The raid row of the level; a level without a row reads as "medium".
  const BanditLevel& bandit_row() const;
  // Goblins in raid number n (from 1) at the level: one more per raid up to
  // the level's largest raid.
  int64_t raid_size(int64_t n) const;
  // Whether the goblin with index i (from 0) of a raid carries dynamite.
  static bool raid_bomber(int64_t i) { return i % 3 == 2; }

  // Refill countdown of a hut in horde steps; REFILL_TIME when it has none.
  double refill_left(EntityId hut) const;

 private:
  void _patrol(const Building& hut, const std::vector<EntityId>& guards);
  void _refill(const Building& hut, size_t guard_count);
  void _raid(const std::vector<EntityId>& huts);
  void _grow(const std::vector<EntityId>& huts);
  void _amove(const std::vector<EntityId>& ids, Vec2 spot);

  Match* game_ = nullptr;
  double _think = STEP;
  std::map<EntityId, double> _refill_t;  // hut id -> countdown in horde steps
};

}  // namespace ewt
