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

  // Does nothing yet: the unit's tick comes with the state machines.
  void sim(double delta);

  void mount();
  void add_xp(int64_t n);
  void apply_rank();

  void order_stop();
  void order_move(Vec2 dest);
  void order_gather(ResourceNode& r);
  void order_catch(ResourceNode& h);

  // --- commands ---
  // Orders the commands give. Until the unit's state machine lands these are
  // stand-ins (unit_order_stubs.cpp) that set what the order table says.
  void order_attack_move(Vec2 dest);
  void order_attack(Entity& t);
  void order_build(Building& b);
  void order_horses(Building& stable);
  void order_garrison(Building& b);
  void order_train(Building& b);
  void order_farm(Building& b);
  void order_water(Building& b);
  void order_water_shore(Vec2 spot);

 protected:
  double _extra_armor() const override;
  double _soak(double dmg) override;

 private:
  void _lose_horse();
  void _clear_work();
  void _restart_progress_watch();
  void _path_to(Vec2 dest);
};

}  // namespace ewt
