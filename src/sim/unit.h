#pragma once
// Every creature that walks: peasants, soldiers, monks, catapults, heroes and
// the bandit goblins. What differs between kinds is the rules row in `def`.
//
// Only the unit itself writes `state`; everybody else goes through the order
// operations. Other entities are held by id and looked up through the match
// each time.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "sim/entity.h"
#include "sim/resource_bundle.h"

namespace ewt {

class Building;
class ResourceNode;

// Unit states, in this order (state_name gives the printed names).
enum class S {
  IDLE,
  MOVE,
  ATTACK,
  GATHER_GO,
  GATHER_WORK,
  RETURN,
  BUILD_GO,
  BUILD_WORK,
  TRAIN_GO,
  FARM,
  WELL,
  DELIVER,
  FETCH,
  HAUL,
  CATCH,
};

const char* state_name(S s);
// The peasant work states that count as "working".
bool is_working_state(S s);

// The formation group of a spread move order.
struct MoveGroup {
  std::vector<EntityId> ids;
};

class Unit : public Entity {
 public:
  static constexpr double INF = std::numeric_limits<double>::infinity();
  static constexpr double RIDER_Y = -58.0;
  static constexpr double PIG_RIDER_Y = -30.0;
  static constexpr double MOUNTED_LANCER_Y_HUMAN = -96.0;
  static constexpr double MOUNTED_LANCER_Y_GOBLIN = -26.0;

  const UnitDef* def = nullptr;
  S state = S::IDLE;
  std::vector<Vec2> path;
  int path_i = 0;
  bool path_wait = false;
  EntityId target_id = -1;
  bool amove = false;
  Vec2 amove_dest;
  Vec2 guard_pos;
  double cooldown = 0.0;
  double swing = -1.0;
  double repath = 0.0;
  double scan = 0.0;
  double speed = 100.0;
  std::string res_kind;
  int64_t cargo = 0;
  double work_t = 0.0;
  EntityId res_target = -1;
  EntityId build_target = -1;
  double last_hurt = -100.0;
  EntityId flee_resume = -1;
  double flee_t = 0.0;
  EntityId home_camp = -1;
  double _prog_t = 0.0;
  Vec2 _prog_pos;
  int _stuck_n = 0;
  int _chase_fail = 0;
  double _retarget = 0.0;
  int slot = -1;
  EntityId slot_target = -1;
  std::shared_ptr<MoveGroup> group;
  double _yield_t = 0.0;
  Vec2 _chase_goal{INF, INF};
  int64_t xp = 0;
  int rank = 0;
  bool side_by_side = false;
  bool near_hero = false;
  double _sbs_t = 0.0;
  double idle_t = 0.0;
  bool parked = false;
  Vec2 rest_pos{INF, INF};
  bool _strolling = false;
  std::string job;
  EntityId job_id = -1;
  double _work_total = 0.0;
  EntityId fetch_well = -1;
  Vec2 fetch_pos{INF, INF};
  bool mounted = false;
  double horse_hp = 0.0;
  double haul = 0.0;
  double wait_since = -1.0;
  EntityId garrison_id = -1;
  double _run_dist = 0.0;
  EntityId catch_id = -1;
  std::string faction = "human";
  std::string _flee_job;
  ResourceBundle train_paid;

  // Presentation data, drawn or derived at set-up; the rules never read it.
  int start_frame = 0;       // first frame of the idle animation
  Vec2 sprite_offset{0.0, -36.0};
  double sprite_scale = 1.0;
  double rider_lift = 0.0;   // rider sprite lift while on a horse or pig

  bool is_unit() const override { return true; }
  std::string display_name() const override;
  void take_damage(double amount, Entity* attacker) override;
  DamageParty damage_party() const override { return DamageParty{DamageParty::Side::Unit, def}; }

  bool is_pawn() const { return kind == "pawn"; }
  // Goblin kinds and goblin-faction units (for sounds and voices only).
  bool is_goblin() const;
  bool can_attack() const { return def != nullptr && def->dmg > 0; }

  // Called once by the match's spawner (and the save restorer). Returns false
  // for a kind without a rules row, leaving the unit unusable.
  bool setup(Match* g, EntityId new_id, int owner, const std::string& unit_kind, Vec2 at);

  // One tick: timers, regeneration, the side-by-side and aura flags, then
  // the state's own work. Called by the match for every living unit.
  void sim(double delta);

  void mount();
  void add_xp(int64_t n);
  // Re-derives max_hp from the rank. A rank gained in play raises hp by the
  // same amount; restoring a saved unit (whose hp already holds the bonus)
  // only caps hp at the new maximum.
  void apply_rank(bool restoring = false);

  void order_stop();
  void order_move(Vec2 dest);
  void order_gather(ResourceNode& r);
  void order_catch(ResourceNode& h);

  // --- orders, dispatch and movement ---
  static constexpr double FLEE_BELOW = 0.4;        // share of max_hp under which peasants flee
  static constexpr double FLEE_OFFSET = 60.0;      // px beyond the drop-off's door, away from the foe
  static constexpr double FLEE_HOLD = 6.0;         // flee_t while running (marks the flight)
  static constexpr double RESUME_AFTER_FLEE = 4.0; // s of waiting after arriving
  static constexpr double RESUME_AFTER_FIGHT = 1.5;
  static constexpr double HERO_REGEN = 6.0;        // hp per second
  static constexpr double REGEN_AFTER_HIT = 5.0;   // s without a hit before healing
  static constexpr double SBS_PERIOD = 0.5;
  static constexpr double HORSE_SEARCH = 6000.0;
  static constexpr double HORSE_RETRY = 3.0;
  static constexpr double GARRISON_REACH = 60.0;
  // Movement.
  static constexpr double PROG_WINDOW = 1.2;       // s per progress check
  static constexpr double PROG_MIN = 10.0;         // px a window must make
  static constexpr int STUCK_GIVE_UP = 3;          // windows in a row
  static constexpr double JIGGLE = 18.0;
  static constexpr int SPLICE_AHEAD = 8;
  static constexpr double YIELD_EVERY = 0.3;
  static constexpr double STEP_ASIDE = 56.0;
  static constexpr double ARRIVE_MIN = 6.0;
  static constexpr double REPATH_AFTER = 0.8;

  // What the body should show; the world view plays it (an "attack" that
  // is still playing is not cut short there). Never read by the rules.
  std::string anim = "idle";
  bool facing_left = false;

  // --- commands ---
  void order_attack_move(Vec2 dest);
  void order_attack(Entity& t);
  void order_build(Building& b);
  void order_horses(Building& stable);
  void order_garrison(Building& b);
  void order_train(Building& b);
  void order_return();
  void order_farm(Building& b);
  void order_water(Building& b);
  void order_water_shore(Vec2 spot);
  // Back to the water job after a delivery: the well, else the shore spot, else stop.
  void back_to_water();

  // Fights back against an attacker and remembers the work to resume.
  void defend_self(Entity& attacker);
  // Makes room for a friend walking in direction dir. Keeps the job, the
  // resume plan, a prepaid training and a led horse.
  void step_aside(Vec2 dir);
  // Monks: walk up to the nearest own soldier (called from the idle scan).
  void _follow_army();

  // Path request: immediate, or queued while the match defers paths.
  void _path_to(Vec2 dest);
  // One tick of walking; true when arrived or given up.
  bool _follow_path(double delta);
  void _ask_way(Vec2 dir);
  // Walks to a building until close to its footprint; true when there.
  bool _reach(Building& b, double delta);
  void _anim(const std::string& name);
  std::string _carry_anim() const;

  // Per-state work, filled by combat and work.
  bool _idle_scan();
  bool _acquire(double range);
  void _land_hit();
  void _end_chase();
  // Back to the attack-move after a fight. The long way to its destination
  // goes through the deferred path queue: when a battle ends, a whole army
  // takes up its march in the same tick.
  void _resume_attack_move();
  void _sim_attack(double delta);
  void _sim_gather_go(double delta);
  void _sim_gather_work(double delta);
  void _sim_return(double delta);
  void _sim_build_go(double delta);
  void _sim_build_work(double delta);
  void _sim_train_go(double delta);
  void _sim_farm(double delta);
  void _sim_well(double delta);
  void _sim_deliver(double delta);
  void _sim_fetch(double delta);
  void _sim_haul(double delta);
  void _sim_catch(double delta);

  // --- combat ---
  static constexpr double SCAN_EVERY = 0.5;        // s between target searches
  static constexpr double RETARGET_EVERY = 0.8;    // s between looks for a better target
  static constexpr double LEASH = 600.0;           // px from the guard point
  static constexpr double LEASH_HEAL = 1600.0;
  static constexpr double HEAL_SEARCH = 1400.0;    // an idle monk looks this far
  static constexpr double HELP_RANGE = 480.0;      // friends fighting this close are helped
  static constexpr double SEARCH_AGAIN_EXTRA = 260.0;
  static constexpr double MELEE_REPLAN = 0.4;
  static constexpr double REPLAN_MOVE = 32.0;      // px the goal must move for a melee re-plan
  static constexpr double WAIT_NEAR = 70.0;        // px beyond reach where a slotless attacker waits
  static constexpr double CHASE_MISS = 90.0;       // px beyond reach a path may end and still count
  static constexpr int CHASE_GIVE_UP = 3;          // bad paths tolerated; the next one ends the chase
  static constexpr double CHARGE_RUN = 120.0;      // px walked for a charge
  static constexpr double TRAMPLE_RANGE = 60.0;
  static constexpr double FLANK_COS = -0.3;
  static constexpr double SWING_MELEE = 0.25;      // s from swing start to the blow
  static constexpr double SWING_RANGED = 0.35;
  static constexpr double SWING_SIEGE = 0.45;

  // Presentation: swings started so far (the view restarts "attack" on a change).
  int64_t swings = 0;

  bool is_melee() const { return def != nullptr && def->melee(); }
  // An enemy unit within range (never a building): ATTACK on it, nothing else changed.
  bool _acquire_enemy(double range);
  // The most hurt friend within range: ATTACK on it (monks).
  bool _acquire_heal(double range);
  // What a blow on t is worth before t's own defence: base, horn, upgrades,
  // charge, rank + side by side + aura (one factor), flank. `charged` tells
  // whether it counts as a charge.
  double blow_damage(const Entity& t, bool& charged) const;
  // The row's missile; the goblin faction throws bombs for arrows and fires
  // cannonballs for stones. "" for a melee row.
  std::string missile_kind() const;

  // --- peasant work ---
  static constexpr double NODE_REPLACE_RANGE = 640.0;  // a gone node's stand-in
  static constexpr double NODE_AFTER_RETURN = 900.0;   // the next node after a delivery
  static constexpr double SITE_FOLLOW_RANGE = 420.0;   // the next site after a finished one
  static constexpr double FIELD_TIME = 2.2;            // a farmer's cycle
  static constexpr double WELL_TIME = 2.4;             // drawing one load of water
  static constexpr double CATCH_REACH = 48.0;
  static constexpr double CATCH_REPATH = 0.6;
  static constexpr double LINE_GAP = 34.0;             // trainees' places below the door
  // The node of the gathering loop, or its stand-in; null when the loop ended.
  ResourceNode* _work_node();
  // Starts a cycle at the node, unless the load must go home first.
  void _begin_gather(const ResourceNode& r);
  // A load of another resource, or a full load of this one, goes home
  // first; true when it was sent.
  bool _load_goes_home(const std::string& res);
  // The site of the building loop; null (and the loop moved on) when done.
  Building* _build_site();
  // Walks toward a building's footprint; true when within px or arrived.
  bool _near_or_arrived(const Building& b, double px, double delta);
  // The living building by id, or null.
  Building* _building(EntityId bid) const;
  // After drawing water: to the field that wants it, else to a drop-off.
  void _carry_water_on(Vec2 source);

  // --- integration ---
  // Where the unit stood before its last jiggle: shoved straight back
  // there, it made no headway either.
  Vec2 _prog_back;

 protected:
  double _extra_armor() const override;
  double _soak(double dmg) override;

 private:
  void _lose_horse();
  void _clear_work();
  void _restart_progress_watch();
  // --- orders, dispatch and movement (private) ---
  void _flee(Entity& attacker);
  void _take_work_up_again();
  void _idle_life();
  void _check_side_by_side();
  void _regenerate(double delta);
  void _sim_idle(double delta);
  void _sim_move(double delta);
  void _unstick();
  // The node worked now (gathering states) or -1.
  EntityId _worked_node() const;
};

}  // namespace ewt
