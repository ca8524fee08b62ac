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
  std::string alert;           // the alert bubble's text; "" for none
  double _alert_t = 0.0;

  bool is_building() const override { return true; }
  std::string display_name() const override;
  bool ring_at_feet() const override { return false; }
  DamageParty damage_party() const override { return DamageParty{DamageParty::Side::Building, nullptr}; }

  // Called once by the match's spawner (and the save restorer). Returns false
  // for a kind without a rules row, leaving the building off the map.
  bool setup(Match* g, EntityId new_id, int owner, const std::string& b_kind, Cell c, bool built);

  // One tick, after every unit: fire, the production queue, shooting, and a
  // field's growth. A site does nothing.
  void sim(double delta);

  // Where units enter, leave and queue: just below the middle of the bottom edge.
  Vec2 door() const { return pos + Vec2(0.0, 24.0); }
  // Distance from p to the footprint rectangle; 0 inside.
  double distance_from(Vec2 p) const;
  Rect footprint() const;

  void set_flipped(bool v) { flipped = v; }
  // Clears the blockers of every footprint cell.
  void remove_from_map();

  // --- garrison ---
  // Free garrison places; 0 for a site.
  int garrison_room() const;
  bool add_to_garrison(const Unit& u);

  // --- buildings and fields ---
  // Construction, production, defence, fire and repair (building.cpp) and
  // the field side (building_field.cpp).
  static constexpr double REPAIR_SHARE = 0.025;   // of max_hp per second per worker
  static constexpr double WET_SECONDS = 60.0;     // safety from fire after a dousing
  static constexpr double RETRY_SHOT = 0.4;       // s until a tower looks again
  static constexpr double GARRISON_SPREAD = 14.0; // px between side-by-side arrows
  static constexpr double NO_PICTURE_BAR = -120.0;

  std::string badge;           // count shown beside it (presentation reads it)
  // Fire effects shown on it, as points relative to pos. How many there are
  // follows health (fire_wanted) and each point is drawn from the match's
  // generator, so this is rules state, identical headless and with pictures.
  std::vector<Vec2> fires;
  // Field state.
  double growth = 0.0;         // present crop, 0..1
  int64_t ripe_food = 0;       // food of the ripe crop still to harvest
  double water_level = 0.0;    // 0..100
  int tenders = 0;             // farmers who tended it during the last tick
  int _tenders_now = 0;        // counted in the running tick
  int _crop_stage = -1;        // picture stage last shown (see crop_stage)

  // Height in px (times its scale) of the picture a kind shows for a
  // faction. A fixed table in the rules: the health bar, the badge and the
  // start of every arrow it shoots follow it, never a loaded texture.
  static double picture_height(const std::string& b_kind, const std::string& faction);

  void take_damage(double amount, Entity* attacker) override;
  void heal(double amount) override;

  // Construction.
  bool needs_materials() const;
  void deliver(double amount);
  void add_build_progress(double delta, Unit* worker);
  // Douses a burning building with water, then restores health for wood.
  void repair(double delta, Unit* worker);

  // Production.
  bool can_train(const std::string& walker) const;
  // can_train for the unit's kind; a stable refuses a rider.
  bool can_take(const Unit& u) const;
  void enter_unit(const std::string& result, double seconds);
  bool trains_pawns() const;
  // One more peasant paid for; the first starts a "pawn" entry.
  void order_pawn();
  // 0..1 of the first queue entry; 0 with an empty queue.
  double train_progress() const;
  void _update_badge();

  // Defence.
  bool burning() const;
  // Every occupant comes out at the door, at its kept health.
  void release_garrison();
  // Fire effects wanted for the present health: 0, 1, 2 or 3.
  int fire_wanted() const;
  // Adds (two draws each: x, then y) or drops fire effects to match health.
  // Called after every hit and heal, and by the save restorer.
  void _update_fires();

  // Alerts (building_alert.cpp), for the local player's complete buildings.
  static constexpr double ALERT_EVERY = 0.5;  // s of frame time between looks
  // The first that applies: "Fire!", "Repair", a field's "Harvest!", "Need
  // farmer" or "Dry", a well's "Need workers", a training building's
  // "Waiting" or "Idle", a peasant-making house's "Pop full" or "Need food",
  // "Need wood", "Need water"; "" when nothing is wanted.
  std::string alert_now() const;
  // Counts the frame time down and refreshes `alert` every ALERT_EVERY.
  void update_alert(double frame_dt);

  // Placement: moves the footprint to c (the caller has tested the place).
  void relocate(Cell c);

  // Fields.
  bool is_field() const { return def != nullptr && def->farm; }
  // Hands the field to a clan or NEUTRAL, resetting it completely.
  void set_field_owner(int p);
  void tend() { _tenders_now += 1; }
  void add_water(int64_t amount);
  bool needs_water() const;
  int64_t harvest(int64_t want);
  // Food of one ripe crop: FARM_CROP times the row's crop factor (1 when absent).
  int64_t crop_food() const;
  // The stage the field's crop pictures show: 0 site, 1..3 growing, 4 ripe.
  int crop_stage() const;

  // Steps of the tick.
  void _sim_fire(double delta);
  void _sim_queue(double delta);
  void _sim_shoot(double delta);
  void _sim_field(double delta);
  void _set_position();
  double _footprint_width() const { return static_cast<double>(size.x) * Defs::TILE; }
 private:
  void _place_blockers();
};

}  // namespace ewt
