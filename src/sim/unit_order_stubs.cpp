// Stand-ins for the unit orders the commands give, each setting what the
// order table of the unit says, so the command set runs and tests before the
// unit's state machine is in. The state machine replaces this whole file.
#include <limits>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

// Each order writes the state, target ids and job fields that the per-tick loops read, and most
// also request a path to a door or spot. Field and water orders given to a non-pawn become a plain
// walk there. Extra fields such as amove and garrison_id are written after order_move returns.
void Unit::order_attack_move(Vec2 dest) {
  order_move(dest);
  amove = can_attack() || kind == "monk";
  amove_dest = dest;
}

void Unit::order_attack(Entity& t) {
  if (kind == "monk" && t.is_building()) {
    order_attack_move(t.pos);
    return;
  }
  idle_t = 0.0;
  _clear_work();
  state = S::ATTACK;
  target_id = t.id;
  // _acquire and the chase save this flag before calling and restore it afterwards, so an
  // attack-move survives picking a target.
  amove = false;
  // No path is requested here; zero lets _sim_attack plan on its first tick out of reach.
  repath = 0.0;
  slot = -1;
  group.reset();
  _restart_progress_watch();
}

void Unit::order_build(Building& b) {
  idle_t = 0.0;
  if (!is_pawn()) return;
  // Separate from target_id, which names the store while materials are fetched.
  build_target = b.id;
  res_target = -1;
  state = S::BUILD_GO;
  _path_to(b.door());
}

void Unit::order_horses(Building& stable) {
  ResourceNode* horse = game != nullptr ? game->nearest_wild_horse(stable.pos, 6000.0) : nullptr;
  const int64_t limit = stable.def != nullptr ? stable.def->horses : 0;
  // A null def gives limit 0, so the pawn idles but keeps the job.
  if (horse == nullptr || stable.horses >= limit) {
    _clear_work();
    job = "horses";
    job_id = stable.id;
    state = S::IDLE;
    parked = false;
    idle_t = 0.0;
    path.clear();
    path_i = 0;
    path_wait = false;
    return;
  }
  order_catch(*horse);
  job = "horses";
  job_id = stable.id;
}

void Unit::order_garrison(Building& b) {
  order_move(b.door());
  garrison_id = b.id;
}

void Unit::order_train(Building& b) {
  idle_t = 0.0;
  _clear_work();
  // Negative means still walking; _sim_train_go stamps the time at the door.
  wait_since = -1.0;
  target_id = b.id;
  state = S::TRAIN_GO;
  _path_to(b.door());
}

void Unit::order_farm(Building& b) {
  if (!is_pawn()) {
    order_move(b.door());
    return;
  }
  _clear_work();
  idle_t = 0.0;
  flee_resume = -1;
  job = "farm";
  job_id = b.id;
  // Food aboard counts: carrying 4 of 10, _sim_farm harvests at most 6.
  if (res_kind != "food") cargo = 0;
  state = S::FARM;
  _path_to(b.door());
}

void Unit::order_water(Building& b) {
  if (!is_pawn()) {
    order_move(b.door());
    return;
  }
  _clear_work();
  idle_t = 0.0;
  flee_resume = -1;
  job = "water";
  job_id = b.id;
  fetch_pos = Vec2(INF, INF);
  state = S::WELL;
  _path_to(b.door());
}

void Unit::order_water_shore(Vec2 spot) {
  if (!is_pawn()) {
    order_move(spot);
    return;
  }
  _clear_work();
  idle_t = 0.0;
  flee_resume = -1;
  job = "water";
  // A negative id makes _sim_well draw at fetch_pos instead of a building.
  job_id = -1;
  fetch_well = -1;
  fetch_pos = spot;
  state = S::WELL;
  _path_to(spot);
}

}  // namespace ewt
