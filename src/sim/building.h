#pragma once
// Every structure on the map: castles, houses, stores, stables, armories,
// wells, barracks, ranges, monasteries, towers, walls, the goblin huts and
// watchtowers, and the fields. A building blocks the cells of its footprint,
// is raised from a site, and runs a production queue.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "sim/entity.h"
#include "sim/garrison_entry.h"
#include "sim/queue_entry.h"

namespace ewt {

class Unit;

class Building : public Entity {
 public:
  const BuildingDef* def = nullptr;
  Cell cell;                  // top-left cell of the footprint
  Cell size{1, 1};            // footprint in cells
  bool complete = true;
  double progress = 0.0;      // construction, 0..1
  std::vector<QueueEntry> queue;
  int64_t pawn_orders = 0;    // peasants paid for but not yet made
  Vec2 rally;                 // where units it makes go
  double tower_cd = 0.0;
  EntityId tower_target = -1;
  bool flipped = false;
  EntityId rally_res = -1;
  bool auto_pawns = false;
  double wet_t = 0.0;
  double _repair_wood = 0.0;
  int64_t horses = 0;
  std::vector<GarrisonEntry> garrison;
  double mat_total = 0.0;     // materials the site needs: sum of the cost
  double mat_in = 0.0;        // materials delivered so far
  double last_auto_t = -1000.0;
  std::string alert;
  double _alert_t = 0.0;

  bool is_building() const override { return true; }
  std::string display_name() const override;
  bool ring_at_feet() const override { return false; }
  DamageParty damage_party() const override { return DamageParty{DamageParty::Side::Building, nullptr}; }

  // Called once by the match's spawner (and the save restorer). Returns false
  // for a kind without a rules row, leaving the building off the map.
  bool setup(Match* g, EntityId new_id, int owner, const std::string& b_kind, Cell c, bool built);

  // Does nothing yet: the building's tick comes with production and defence.
  void sim(double delta);

  // Where units enter, leave and queue: just below the middle of the bottom edge.
  Vec2 door() const { return pos + Vec2(0.0, 24.0); }
  // Distance from p to the footprint rectangle; 0 inside.
  double distance_from(Vec2 p) const;
  Rect footprint() const;

  void set_flipped(bool v) { flipped = v; }
  // Clears the blockers of every footprint cell.
  void remove_from_map();

  // --- garrison (entering, used by unit orders) ---
  // Free places inside: the row's garrison minus the occupants; 0 for a site.
  int garrison_room() const;
  // Takes the unit's record in when there is room; the match then removes the unit.
  bool add_to_garrison(const Unit& u);

  // --- peasant work ---
  // Field state and the construction, production and field operations the
  // peasants and the match services call. These are the smallest forms, in
  // building_stand_ins.cpp, until the buildings' own tick lands.
  double growth = 0.0;        // present crop, 0..1
  int64_t ripe_food = 0;      // ripe food still to harvest
  double water_level = 0.0;   // 0..100
  int tenders = 0;
  int _tenders_now = 0;
  std::string badge;          // count shown beside the building (presentation)
  bool needs_materials() const;
  void deliver(double amount);
  void add_build_progress(double delta, Unit* worker);
  void repair(double delta, Unit* worker);
  // Complete, and the training table has a row here for that walker kind.
  bool can_train(const std::string& walker) const;
  bool can_take(const Unit& u) const;
  bool trains_pawns() const;
  void order_pawn();
  void enter_unit(const std::string& result, double seconds);
  void release_garrison();
  void _update_badge();
  void set_field_owner(int p);
  void tend() { _tenders_now += 1; }
  void add_water(int64_t amount);
  bool needs_water() const;
  int64_t harvest(int64_t want);

 private:
  void _place_blockers();
};

}  // namespace ewt
