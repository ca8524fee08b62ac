#pragma once
// The running battle: its set-up for every mode, the entity registry and its
// queries, the hand-out of ids, the spawners, and the state fingerprint.
//
// Ownership: `entities` owns every unit, building and resource node; the
// three typed maps hold non-owning pointers in registration order. Removal
// marks the entity dead, unregisters it everywhere and parks the object in a
// graveyard that end_frame() frees, so a pointer taken during a tick stays
// valid until the end of the frame. Across ticks, keep ids and resolve them
// through get_entity().
//
// Determinism: every draw from `rng` happens in a fixed order during set-up
// (features, decoration, clouds, camp guards, unit spawns), so every machine
// that sets up from the same inputs gets the same match.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/geometry.h"
#include "core/id_map.h"
#include "core/rng.h"
#include "core/signal.h"
#include "core/value.h"
#include "sim/camera_state.h"
#include "sim/entity.h"
#include "sim/map/world_map.h"
#include "sim/match_hooks.h"
#include "sim/missile_base.h"
#include "sim/net_slot.h"
#include "sim/player_state.h"
#include "sim/presenter.h"
#include "sim/setup_choices.h"

namespace ewt {

class Unit;
class Building;
class ResourceNode;
class Projectile;
struct Command;

// --- commands and tick ---
// A resource due to come back: a tree on its cell, a sheep or wild horse near it.
struct RegrowEntry {
  double t = 0.0;  // match time it is due
  Cell cell;
  std::string type;      // "tree", "sheep" or "horse"
  EntityId stump = -1;   // the old tree node, for trees (not saved)
};

// --- match services ---
// What is left of a destroyed building: its ruin picture at the building's
// position (the world view lifts it by half the picture's height minus 16).
struct RuinRecord {
  std::string picture;  // "assets/buildings/%s_destroyed.png"
  Vec2 pos;
};

// A drifting cloud above the battlefield (drawn by the world view).
struct CloudRecord {
  int texture = 1;  // clouds_0N picture number, 1..8
  Vec2 pos;
  double speed = 0.0;  // px per second
};

// A decoration: bush, rock, water rock or duck (drawn by the world view).
struct DecorRecord {
  std::string type;
  Cell cell;
  int variant = 1;  // 1..4
  Vec2 offset;      // from the cell centre, whole pixels
  int frame = 0;    // start frame 0..3
  bool in_object_layer = false;  // bushes and rocks; water rocks and the duck lie under everything
};

class Match {
 public:
  Match();
  ~Match();
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // --- fields ---
  std::string mode = "skirmish";
  int64_t seed_value = 0;
  Rng rng;
  WorldMap map;
  CameraState cam;
  std::unique_ptr<ControlsBase> controls;
  std::unique_ptr<HudBase> hud;
  IdMap<std::unique_ptr<Entity>> entities;
  IdMap<Unit*> units_by_id;
  IdMap<Building*> buildings_by_id;
  IdMap<ResourceNode*> sheep_by_id;
  EntityId next_id = 1;
  std::vector<PlayerState> players;
  std::vector<int> humans{0};
  std::vector<std::unique_ptr<AiPlayerBase>> ais;
  std::unique_ptr<HordeBase> horde;
  std::unique_ptr<StoryBase> story;
  std::unique_ptr<FogBase> fog;
  std::unique_ptr<LockstepBase> lockstep;
  std::vector<NetSlot> net_slots;
  int64_t net_epoch = 0;
  std::vector<Value> command_queue;
  double time = 0.0;
  bool game_over = false;
  bool paused = false;
  double combat_t = -100.0;  // for the music only; never read by the rules
  std::string ai_level = "medium";
  int ai_count = 1;
  std::string map_size;
  int map_index = -1;
  std::string map_name;
  bool random_starts = false;
  std::string bandits;
  int pop_limit = Defs::POP_MAX;
  double build_speed = 1.0;
  bool sandbox = false;
  bool stress = false;
  double tick_ms = 0.0;

  // Resource node id -> units gathering it (refilled by the tick).
  std::unordered_map<EntityId, int> gatherers;

  // Presentation records made at set-up, in the order they were drawn.
  std::vector<CloudRecord> clouds;
  std::vector<DecorRecord> decor;

  // Stress layout: each clan's rally point, by clan.
  std::vector<Vec2> stress_homes;

  Signal<const std::string&, const Value&> event;

  static constexpr int CLOUD_COUNT = 26;

  // --- presentation ---
  Presenter& presenter() const { return *presenter_; }
  // Null restores the silent presenter.
  void set_presenter(Presenter* p);
  // A sound; with a position only when the view can hear it.
  void play_sfx(const std::string& sound, std::optional<Vec2> at = std::nullopt);

  // --- set-up ---
  // Builds the whole match. A save is a non-empty dictionary; anything else
  // counts as none. Before the call the starter may set map_size, map_index,
  // net_slots and net_epoch.
  void setup(const std::string& match_mode, int64_t map_seed, const std::string& level = "medium",
             const Value& save = Value(), int opponents = 1, const SetupChoices& choices = SetupChoices(),
             const MatchHooks& hooks = MatchHooks());

  // --- ids and registry ---
  EntityId _new_id() { return ++next_id; }
  // Null for an unknown kind or a non-finite position.
  Unit* spawn_unit(int p, const std::string& kind, Vec2 at);
  // Null for an unknown kind.
  Building* spawn_building(int p, const std::string& kind, Cell c, bool built);
  // Registers an entity; null (and the entity dropped) when its id is taken.
  Entity* add_entity(std::unique_ptr<Entity> e);
  Entity* get_entity(EntityId eid) const;
  // Units then buildings, each in registration order.
  std::vector<Entity*> actors() const;
  bool has_hero(int p) const;
  std::string faction_of(int p) const;
  bool is_human(int p) const;
  bool is_clan(int p) const { return p >= 0 && static_cast<size_t>(p) < players.size(); }
  void add_ai(int p);
  void spawn_camp(Cell c, bool with_tower);
  void setup_sandbox();
  void setup_stress(double scale);

  // --- services for game objects ---
  // (match_powers.cpp, match_rewards.cpp, match_queries.cpp,
  // match_population.cpp; taking entities out in match.cpp)
  int upgrade_armor(int p) const;
  double gather_rate(int p) const;
  void refund(int p, const ResourceBundle& cost);
  ResourceNode* nearest_resource(const std::string& res, Vec2 from, double range_px) const;
  void recount_pop();
  // A death: fields are trampled instead; anything else is marked dead,
  // rewarded and removed.
  void on_killed(Entity& e, Entity* attacker);
  // Takes an entity out of the match (dead, unregistered, freed at end_frame).
  void _remove(Entity& e);
  void remove_entity(EntityId eid);
  // Frees what was removed during the frame; the scene calls it at the end of every frame.
  void end_frame();

  // --- fingerprint ---
  int64_t state_hash() const;

  // --- commands and tick ---
  // The command set (match_commands.cpp) and the fixed tick with its caches
  // and spatial queries (match_tick.cpp).
  static constexpr int PATHS_PER_TICK = 6;
  // Re-plans of units whose way a new building cut, solved per tick on top
  // of PATHS_PER_TICK (the units walk their old way meanwhile).
  static constexpr int REPLANS_PER_TICK = 4;
  // The tick's budget of path search work that can wait, in cells closed
  // (a count every machine agrees on, never a clock): once the tick's
  // searches have closed this many, the deferred queue, the re-plans round
  // new buildings and the chase re-plans wait for the next tick. The first
  // deferred search of a tick always runs, so the queue keeps moving.
  static constexpr uint64_t PATH_CELLS_PER_TICK = 12000;
  // Whether the tick's searches so far leave room for one more that can wait.
  bool path_budget_left() const { return map.astar.closed_total() - _tick_closed0 < PATH_CELLS_PER_TICK; }
  static constexpr int MELEE_SLOTS = 6;
  static constexpr double GRID = 256.0;        // target-search buckets
  static constexpr double SEP_BUCKET = 96.0;   // separation and units_near buckets
  static constexpr double SOLDIER_GAP = 60.0;
  static constexpr double SOLDIER_GAP_BUSY = 42.0;
  static constexpr double RIDER_EXTRA_GAP = 30.0;

  // While set, a unit's path request only queues it (spread orders).
  bool defer_paths = false;
  // Units waiting for a deferred path, first come first served.
  std::deque<EntityId> path_queue;
  // A unit to plan again because a building took the cells `cell` to
  // `cell + size`, first come first served.
  struct Replan {
    EntityId unit;
    Cell cell;
    Cell size;
  };
  std::deque<Replan> replan_queue;
  // best_target's list of candidates, kept between calls.
  std::vector<Unit*> _target_scratch;
  // Cells the pathfinder had closed when the tick began.
  uint64_t _tick_closed0 = 0;
  // Missiles in flight, oldest first.
  std::vector<std::unique_ptr<MissileBase>> projectiles;
  // Resources due to come back.
  std::vector<RegrowEntry> _regrow;
  // Per-tick caches: bucket key -> living unit ids (registration order).
  // Each entry keeps the unit's address beside its id: while _grid_live
  // (from the grid's filling to the end of the frame, when removed units are
  // freed) a living unit is read through it without a registry look-up.
  struct GridEntry {
    EntityId id;
    Unit* unit;
  };
  std::unordered_map<int64_t, std::vector<GridEntry>> unit_grid;
  bool _grid_live = false;
  std::vector<int64_t> _grid_keys;  // the unit_grid buckets filled this tick
  // The 96 px buckets of the last separation pass: bucket key -> indices into
  // bucket_units; _bucket_order lists the keys in first-filled order.
  std::unordered_map<int64_t, std::vector<size_t>> unit_buckets;
  std::vector<EntityId> bucket_units;
  std::vector<int64_t> _bucket_order;
  // Target id -> units attacking it (monks excluded).
  std::unordered_map<EntityId, int> attackers;
  // Target id -> holder of each melee place (-1 free).
  std::unordered_map<EntityId, std::array<EntityId, MELEE_SLOTS>> melee_slots;
  // Clan -> its living king.
  std::map<int, EntityId> heroes;
  // Timers of the tick and the frame.
  double _result_t = 0.0;
  double _house_t = 0.0;
  double _autosave_t = 60.0;
  double _stress_t = 3.0;
  int64_t _stress_k = 0;
  double _house_hint_t = -1000.0;   // last population/resource hint of the houses
  // Frame-side (presentation) state; the rules never read it.
  double _voice_t = 3.0;
  double _music_t = 0.0;
  std::map<std::string, bool> _low_warned;
  bool _cap_warned = false;
  double _perf_t = 5.0;
  int64_t _perf_frames = 0;
  int64_t _perf_ticks = 0;
  double _perf_sum = 0.0;
  double _perf_worst = 0.0;
  // Test and tool probe: called with the name of every tick step as it
  // starts, and with "unit", "building", "herd", "missile" and the entity id
  // (missile: its index) as each one acts. Never changes the battle.
  std::function<void(const char* step, EntityId id)> tick_probe;

  // Commands: the only entry for orders.
  void issue_command(const Value& cmd);
  // Applies one command now; a malformed one is dropped.
  void _apply(const Value& cmd);
  bool pay(int p, const ResourceBundle& cost);
  bool can_afford(int p, const ResourceBundle& cost) const;
  void _say(int p, const std::string& text);
  int64_t _queued_pop(int p) const;
  void _auto_train(Unit& u, Building& b);
  using UnitOrder = void (Unit::*)(Vec2);
  void _spread_orders(const std::vector<Unit*>& units, Vec2 goal, UnitOrder order);
  void _plan_paths();
  // Solves up to REPLANS_PER_TICK of replan_queue: a unit whose remaining
  // way still crosses its building plans again from where it stands.
  void _replan_around_sites();

  // Searches the commands and the tick use (match_queries.cpp).
  Building* nearest_dropoff(int p, Vec2 pos) const;
  // Units by centre distance, buildings by footprint distance + 40; below range_px.
  Entity* nearest_enemy(const Entity& from, double range_px) const;
  ResourceNode* nearest_wild_horse(Vec2 pos, double range_px) const;

  // The fixed tick (delta in seconds) and the per-frame presentation step.
  void _tick(double delta);
  void frame(double delta);
  std::vector<Unit*> units_near(Vec2 pos, double r) const;
  // Whether at least `enough` other units of u's clan and kind are among
  // units_near(u.pos, r); stops looking once that many are found.
  bool kin_near(const Unit& u, double r, int enough) const;
  std::vector<Unit*> _grid_units(Vec2 pos, double r) const;
  // Calls f(Unit*) for every unit _grid_units(pos, r) would list, in its order.
  template <class F>
  void _each_grid_unit(Vec2 pos, double r, F&& f) const;
  std::vector<Entity*> _actors_near(Vec2 pos, double r) const;
  int claim_slot(Unit& u, const Entity& t);
  bool slots_full(const Entity& t, const Unit& me) const;
  Entity* best_target(const Unit& from, double range_px);
  bool revealed(int p) const;
  int pawn_count(int p) const;
  void _check_result();
  void _build_grid();
  void _count_attackers();
  void _separate();
  // Refills the 96 px buckets (separation and units_near read them); returns
  // the units it bucketed, in registration order.
  std::vector<Unit*> _fill_buckets();
  void _regrow_due();
  void _stress_tick(double delta);
  void _step_entities(double delta);
  void _step_missiles(double delta);

  // --- unit services (match_powers.cpp, match_rewards.cpp) ---
  // The war horn's speed factor: soldiers only.
  double speed_bonus(int p, const Unit& u) const;
  // A unit of a clan was hurt by an enemy: its friends react.
  void alert_allies(Unit& victim, Entity& attacker);
  // A battle cry; presentation only.
  void shout(const Unit& u, const std::string& line);

  // --- combat and missiles ---
  // Bonuses (match_powers.cpp), searches for friends (match_queries.cpp),
  // missiles and blasts (match_combat.cpp).
  // 1.35 while clan p's war horn sounds, else 1.0.
  double damage_bonus(int p) const;
  // 1 + the damage share of every upgrade clan p has researched for the kind
  // ("castle" also counts those for "tower"); 1.0 for an owner that is no clan.
  double upgrade_damage(int p, const std::string& unit_kind) const;
  // from's own living unit other than itself, closer than range_px, with the
  // lowest health share below 0.95; the first on a tie.
  Unit* most_hurt_ally(const Unit& from, double range_px) const;
  // The living enemy that the first own unit within range_px (in target-grid
  // order) is fighting, when that enemy is closer than range_px + 300 to from.
  Entity* ally_fight_near(const Unit& from, double range_px) const;
  // Launches a missile (nullptr for an unknown kind) and plays "bow" for an
  // arrow, "throw" for anything else, at the shooter.
  Projectile* spawn_projectile(Entity& shooter, Entity& target, const std::string& kind, double dmg,
                               Vec2 offset = Vec2());
  // Every living actor that is an enemy of by_owner within radius_px of pos
  // (buildings by footprint) takes dmg, falling to half at the rim. `by` may
  // be null (a thrower that died in flight).
  void explode(Vec2 pos, double radius_px, double dmg, Entity* by, int by_owner);

  // --- match services ---
  // Searches (match_queries.cpp), reports and rewards (match_rewards.cpp),
  // the battle powers (match_powers.cpp), population and training doors
  // (match_population.cpp), effects (match_combat.cpp), saving and ending
  // (match_tick.cpp).
  static constexpr double TREE_REGROW_MIN = 0.8;  // factor drawn per used-up tree
  static constexpr double TREE_REGROW_MAX = 1.3;
  static constexpr double WAITING_NOTE_GAP = 20.0;
  static constexpr double HOUSE_HINT_GAP = 30.0;
  static constexpr double HORN_SECONDS = 12.0;
  // Used-up trees standing as stumps until they grow back (not registered).
  std::vector<std::unique_ptr<ResourceNode>> stumps;
  std::vector<RuinRecord> ruins;
  std::unique_ptr<SaveSlotBase> save_slot;
  std::unordered_map<EntityId, double> _waiting_note_t;  // building id -> time of its last note

  // Living actors other than resource nodes that are enemies of from's
  // owner, centre distance below range_px, nearest first (ties by
  // registration order); at most max(1, n).
  std::vector<Entity*> enemies_near(const Entity& from, double range_px, int n) const;
  Building* nearest_unfinished(int p, Vec2 pos, double range_px) const;
  // p's living complete stable keeping fewer horses than its limit, any distance.
  Building* stable_with_room(int p, Vec2 pos) const;
  // A living NEUTRAL field nobody works, closer than range_px.
  Building* nearest_wild_field(Vec2 pos, double range_px) const;
  // p's nearest living complete well within 2400 px.
  Building* nearest_well(int p, Vec2 pos) const;
  // p's field needing water with the least distance + 6 x water level, below 1800.
  Building* thirsty_farm(int p, Vec2 pos) const;
  int workers_on(const Building& b) const;
  int carriers_for(const Building& field) const;
  // Units waiting at b's door to train, by (wait_since, id).
  std::vector<Unit*> training_line(const Building& b) const;


  void deposit(int p, const std::string& res, int64_t amount, const Building* at = nullptr);
  void claim_field(Building& b, int p);
  void trample_field(Building& b, Entity* attacker) { _trample_field(b, attacker); }
  // A trainee at the door asks to go in; false when refused.
  bool enter_building(Unit& u, Building& b);
  void unit_trained(Building& b, const std::string& kind);
  void on_building_done(Building& b);
  void on_research_done(Building& b, const std::string& key);
  void on_resource_gone(ResourceNode& r);
  // Frees a stump kept for a tree that grows back.
  void _free_stump(EntityId stump_id);

  void spawn_fx(const std::string& kind, Vec2 pos);
  // Saves into the slot. The answer is "" when the game was written (or,
  // in the background, handed to the writer), else the message that says
  // why not; nothing is written then.
  std::string save_game(bool background = false);
  void end_match(bool won);
  void _use_power(int p, const std::string& name);
  void _houses_take_turns();
  void _waiting_note(const Building& b, const std::string& missing);
  // "" for a building sprite that leaves no ruin.
  static std::string ruin_picture(const std::string& sprite);

  // --- integration ---
  // A building has just taken its cells (placed or moved): units standing
  // in its footprint step out to the nearest open cell, and units whose
  // path runs through it queue a re-plan (replan_queue) and keep walking
  // until their turn comes. Keeps orders and jobs.
  void clear_footprint(const Building& b);

  // --- save slot ---
  // The live camera while a view shows this match (set by the owner of the
  // camera rig, cleared before the rig goes); a save reads its position and
  // zoom. Without one a save keeps `cam.pos` and `view_zoom`.
  ViewBase* view = nullptr;
  // The zoom the camera takes when it is made; a restore sets it.
  double view_zoom = 0.8;

 private:
  // The command set (match_commands.cpp): _apply_parsed does the shared part
  // (the issuing clan's own units among the ids, the target, the target as
  // one of its buildings) and hands it to the handler of the command's type,
  // found in one table row per type.
  struct Applying {
    const Command& c;
    int p;
    std::vector<Unit*> units;
    Entity* target;
    Building* own;
  };
  struct CommandRow;
  static const CommandRow* command_row(const std::string& type);
  void _apply_parsed(const Command& c);
  // Pays, or tells the local player `refusal` and pays nothing.
  bool _pay_or_say(int p, const ResourceBundle& cost, const std::string& refusal);
  void _cmd_move(const Applying& x);
  void _cmd_stop(const Applying& x);
  void _cmd_attack(const Applying& x);
  void _cmd_gather(const Applying& x);
  void _cmd_garrison(const Applying& x);
  void _cmd_release(const Applying& x);
  void _cmd_recruit(const Applying& x);
  void _cmd_train(const Applying& x);
  void _cmd_assist(const Applying& x);
  void _cmd_build(const Applying& x);
  void _cmd_wall(const Applying& x);
  void _cmd_turn(const Applying& x);
  void _cmd_relocate(const Applying& x);
  void _cmd_pawn(const Applying& x);
  void _cmd_auto(const Applying& x);
  void _cmd_horses(const Applying& x);
  void _cmd_hero(const Applying& x);
  void _cmd_catch(const Applying& x);
  void _cmd_farm(const Applying& x);
  void _cmd_water_shore(const Applying& x);
  void _cmd_water(const Applying& x);
  void _cmd_surrender(const Applying& x);
  void _cmd_research(const Applying& x);
  void _cmd_rally(const Applying& x);
  void _cmd_power(const Applying& x);

  void _start_base(int p, Cell c);
  void _spawn_features(bool decor_only);
  void _decor(const std::string& type, Cell c);
  void _add_clouds();
  void _trample_field(Building& b, Entity* attacker);
  Vec2 _start_center(int p) const;
  bool _has_start(int p) const { return p >= 0 && static_cast<size_t>(p) < map.base_cells.size(); }

  Presenter* presenter_;
  MatchHooks hooks_;  // kept for computer players added later (a network player leaving)
  std::vector<std::unique_ptr<Entity>> _graveyard;
};

}  // namespace ewt
