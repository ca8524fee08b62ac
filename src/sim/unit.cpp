/*
 * Turns orders into unit state and plays that state out tick by tick. An order sets state together
 * with the ids, path and timers its handler needs; sim() then runs the timers and hands over to
 * one handler per state. Damage enters through take_damage, which can replace the current order
 * with a fight or a flight. The interrupted work is then kept in flee_resume and _flee_job until
 * _sim_idle takes it up again. Many orders build on order_move or _clear_work, which reset shared
 * fields, so a caller sets its own fields after that call.
 */
#include "sim/unit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"

namespace ewt {

const char* state_name(S s) {
  // Indexed by the enum's value, so a new state has to go in at the same place here and in S.
  static constexpr std::array<const char*, 15> NAMES = {
      "IDLE", "MOVE",  "ATTACK",  "GATHER_GO", "GATHER_WORK", "RETURN", "BUILD_GO", "BUILD_WORK",
      "TRAIN_GO", "FARM", "WELL", "DELIVER", "FETCH", "HAUL", "CATCH"};
  size_t i = static_cast<size_t>(s);
  return i < NAMES.size() ? NAMES[i] : "?";
}

// TRAIN_GO and CATCH fall to the default and do not count as working.
bool is_working_state(S s) {
  switch (s) {
    case S::GATHER_GO:
    case S::GATHER_WORK:
    case S::RETURN:
    case S::BUILD_GO:
    case S::BUILD_WORK:
    case S::FARM:
    case S::WELL:
    case S::DELIVER:
    case S::FETCH:
    case S::HAUL:
      return true;
    default:
      return false;
  }
}

std::string Unit::display_name() const { return Defs::name_for(kind, faction); }

bool Unit::is_goblin() const { return kind.rfind("goblin", 0) == 0 || faction == "goblin"; }

// The faction must be known before the rules row is looked up. An unknown kind returns before the
// random draws, so it uses up no numbers of the shared generator.
bool Unit::setup(Match* g, EntityId new_id, int owner, const std::string& unit_kind, Vec2 at) {
  game = g;
  id = new_id;
  owner_id = owner;
  kind = unit_kind;
  faction = g->faction_of(owner);
  def = Defs::unit_def(kind, faction);
  if (def == nullptr) return false;
  max_hp = hp = static_cast<double>(def->hp);
  radius = def->radius;
  armor = def->armor;
  speed = def->speed;
  pos = at;
  guard_pos = at;

  // Two draws from the match generator, in this order, on every machine:
  // the scan phase (so units spawned together do not scan in the same tick),
  // then the idle animation's start frame (a whole number 0..3).
  scan = g->rng.randf() * 0.5;
  start_frame = static_cast<int>(g->rng.randi_range(0, 3));

  bool goblin_faction = faction == "goblin";
  sprite_offset = kind == "lancer" ? Vec2(0.0, -78.0) : Vec2(0.0, -36.0);
  if (def->hero) sprite_scale = 1.15;
  // The general cases come first and the special ones overwrite them, so a king's scale replaces
  // the hero scale.
  if (kind == "king") sprite_scale = goblin_faction ? 0.62 : 1.25;
  bar_offset = kind == "lancer" ? -84.0 : -72.0;
  if (kind == "king") bar_offset = goblin_faction ? -150.0 : -96.0;
  if (kind == "siege" && !goblin_faction) {
    sprite_offset = Vec2(0.0, -70.0);
    bar_offset = -100.0;
  }
  return true;
}


// Pawns get no armour from the owner's upgrades. The rank part is linear: rank 2 gives twice
// RANK_ARMOR.
double Unit::_extra_armor() const {
  double extra = 0.0;
  if (!is_pawn() && game != nullptr) extra += game->upgrade_armor(owner_id);
  extra += static_cast<double>(rank) * Defs::RANK_ARMOR;
  return extra;
}

void Unit::mount() {
  // A second call must do nothing, or speed would be multiplied and the bar shifted twice.
  if (mounted) return;
  mounted = true;
  speed *= Defs::MOUNT_SPEED;
  horse_hp = Defs::MOUNT_HP;
  if (kind == "lancer") {
    sprite_offset = Vec2(0.0, faction == "goblin" ? MOUNTED_LANCER_Y_GOBLIN : MOUNTED_LANCER_Y_HUMAN);
    // Relative shift, undone by the same amount in _lose_horse: a lancer's -84 becomes -114 and
    // later -84 again.
    bar_offset -= 30.0;
  } else {
    rider_lift = faction == "goblin" ? PIG_RIDER_Y : RIDER_Y;
    bar_offset -= 44.0;
  }
}

// The horse takes the blow first and only the rest is returned. With 20 horse_hp a blow of 30
// leaves -10, so the horse is lost and 10 is passed on; a blow of 15 passes on nothing.
double Unit::_soak(double dmg) {
  if (!mounted || horse_hp <= 0.0) return dmg;
  horse_hp -= dmg;
  if (horse_hp > 0.0) return 0.0;
  // Must be read before _lose_horse, which sets horse_hp to zero.
  double excess = -horse_hp;
  _lose_horse();
  return excess;
}

void Unit::_lose_horse() {
  mounted = false;
  horse_hp = 0.0;
  // Takes the speed from the rules row instead of dividing, so repeated mounting leaves no
  // rounding error.
  if (def != nullptr) speed = def->speed;
  if (kind == "lancer") {
    sprite_offset = Vec2(0.0, -78.0);
    bar_offset += 30.0;
  } else {
    rider_lift = 0.0;
    bar_offset += 44.0;
  }
  if (game != nullptr) {
    game->presenter().effect("dead", pos);
    game->play_sfx("death", pos);
  }
}

void Unit::add_xp(int64_t n) {
  if (n <= 0 || is_pawn() || kind.rfind("goblin", 0) == 0) return;
  xp += n;
  int new_rank = 0;
  // Keeps the last index whose threshold is reached, which relies on RANK_XP ascending. One large
  // gain can skip ranks, and apply_rank then runs once for the final rank.
  for (size_t i = 0; i < Defs::RANK_XP.size(); ++i) {
    if (xp >= Defs::RANK_XP[i]) new_rank = static_cast<int>(i);
  }
  if (new_rank <= rank) return;
  rank = new_rank;
  apply_rank();
  if (game != nullptr) {
    game->presenter().effect("heal", pos + Vec2(0.0, -40.0));
    if (owner_id == Defs::LOCAL && def != nullptr) {
      game->presenter().toast(strf("%s reached rank %d", def->name.c_str(), rank));
    }
  }
}

void Unit::apply_rank(bool restoring) {
  if (def == nullptr) return;
  double new_max = static_cast<double>(def->hp) * (1.0 + static_cast<double>(rank) * Defs::RANK_HP);
  if (restoring) {
    // A saved hp already holds the rank's bonus: never heal on a restore.
    max_hp = new_max;
    hp = std::min(hp, max_hp);
    return;
  }
  // Uses the old max_hp, so it must come before the next line. With a base of 100 and a bonus of
  // 0.1 per rank, a unit at 40 of 100 would go to 50 of 110: the wounds stay, only the gain is
  // added.
  hp += new_max - max_hp;
  max_hp = new_max;
}

// Drops whatever the unit was busy with, but leaves cargo and res_kind alone, so a carried load
// survives a change of orders.
void Unit::_clear_work() {
  haul = 0.0;
  if (catch_id >= 0 && game != nullptr) {
    if (Entity* e = game->get_entity(catch_id); e != nullptr && e->is_resource()) {
      auto* horse = static_cast<ResourceNode*>(e);
      // The horse may be led by another unit by now; only an own lead is released. Its home
      // becomes the place where it was let go.
      if (horse->led_by == id) {
        horse->led_by = -1;
        horse->home = horse->pos;
      }
    }
  }
  catch_id = -1;
  if (!train_paid.empty() && game != nullptr) game->refund(owner_id, train_paid);
  // Emptied right after the refund, so a second call cannot pay the same training back twice.
  train_paid = ResourceBundle{};
  res_target = -1;
  build_target = -1;
  job_id = -1;
  job.clear();
}

// Starts the stuck check afresh from the present position, so windows without headway on an old
// path do not count against a new order.
void Unit::_restart_progress_watch() {
  _stuck_n = 0;
  _prog_t = 0.0;
  _prog_pos = pos;
  _prog_back = pos;
}

void Unit::order_stop() {
  // Keeps _idle_life from sending the unit anywhere by itself until another order, such as
  // order_move, clears the flag.
  parked = true;
  flee_resume = -1;
  _clear_work();
  state = S::IDLE;
  target_id = -1;
  amove = false;
  path.clear();
  path_i = 0;
  path_wait = false;
  guard_pos = pos;
}

// Also the base of the attack-move, garrison and flight orders. It resets amove, garrison_id,
// guard_pos and the flee fields, so those callers set theirs afterwards.
void Unit::order_move(Vec2 dest) {
  group.reset();
  parked = false;
  garrison_id = -1;
  _clear_work();
  flee_resume = -1;
  flee_t = 0.0;
  state = S::MOVE;
  target_id = -1;
  amove = false;
  guard_pos = dest;
  _path_to(dest);
  _restart_progress_watch();
}

void Unit::order_gather(ResourceNode& r) {
  if (r.res == "horse") {
    order_catch(r);
    return;
  }
  idle_t = 0.0;
  flee_resume = -1;
  if (!is_pawn()) {
    order_move(r.pos);
    return;
  }
  // Compared before res_kind is overwritten: a load of another resource is lost, a load of the
  // same one is kept.
  if (res_kind != r.res) cargo = 0;
  res_kind = r.res;
  res_target = r.id;
  build_target = -1;
  state = S::GATHER_GO;
  _path_to(r.pos);
}

void Unit::order_catch(ResourceNode& h) {
  idle_t = 0.0;
  // Has to run before catch_id is set, because it lets go of the previous horse and sets the id to
  // -1.
  _clear_work();
  flee_resume = -1;
  catch_id = h.id;
  target_id = -1;
  state = S::CATCH;
  _path_to(h.pos);
  repath = 0.6;
}


// ---------------------------------------------------------------- more orders

void Unit::order_attack_move(Vec2 dest) {
  order_move(dest);
  // Set after order_move, which clears it. The flag makes _sim_move look for targets on the way;
  // monks get it whether or not they can attack.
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
  // Shouted only on entering ATTACK, so a switch of target in the middle of a fight stays silent.
  if (state != S::ATTACK && t.is_unit() && game != nullptr) game->shout(*this, "voice_charge");
  state = S::ATTACK;
  target_id = t.id;
  amove = false;
  repath = 0.0;
  slot = -1;
  group.reset();
  _restart_progress_watch();
}

void Unit::order_build(Building& b) {
  // Only peasants build; anyone else is left exactly as it was.
  if (!is_pawn()) return;
  idle_t = 0.0;
  build_target = b.id;
  res_target = -1;
  state = S::BUILD_GO;
  _path_to(b.door());
}

void Unit::order_horses(Building& stable) {
  ResourceNode* h = game != nullptr ? game->nearest_wild_horse(stable.pos, HORSE_SEARCH) : nullptr;
  // Without a rules row the limit is 0, which leads to the waiting branch.
  const int64_t limit = stable.def != nullptr ? stable.def->horses : 0;
  if (h == nullptr || stable.horses >= limit) {
    // Nothing to catch now: wait at hand, idle life asks again every 3 s.
    _clear_work();
    job = "horses";
    job_id = stable.id;
    state = S::IDLE;
    // A parked unit would leave _idle_life at once and never ask for a horse again.
    parked = false;
    idle_t = 0.0;
    path.clear();
    path_i = 0;
    path_wait = false;
    return;
  }
  order_catch(*h);
  // The job is set after order_catch, since that call clears it through _clear_work.
  job = "horses";
  job_id = stable.id;
}

void Unit::order_garrison(Building& b) {
  order_move(b.door());
  // Set after order_move, which resets it; _sim_move reads it to try the door.
  garrison_id = b.id;
}

void Unit::order_train(Building& b) {
  idle_t = 0.0;
  _clear_work();
  wait_since = -1.0;
  target_id = b.id;
  state = S::TRAIN_GO;
  _path_to(b.door());
}

// Does not clear the work: res_target stays set, so _worked_node still knows the node while the
// load goes home. Without a drop-off the unit stops, and that does clear it.
void Unit::order_return() {
  Building* drop = game != nullptr ? game->nearest_dropoff(owner_id, pos) : nullptr;
  if (drop == nullptr) {
    order_stop();
    return;
  }
  target_id = drop->id;
  state = S::RETURN;
  _path_to(drop->door());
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
  // An infinite position marks that no shore spot is in use, so back_to_water stops the unit if
  // the well is gone.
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
  // With no building id, back_to_water skips the lookup and goes by the finite fetch_pos.
  job_id = -1;
  fetch_well = -1;
  fetch_pos = spot;
  state = S::WELL;
  _path_to(spot);
}

void Unit::back_to_water() {
  Entity* e = game != nullptr && job_id >= 0 ? game->get_entity(job_id) : nullptr;
  if (e != nullptr && e->is_building()) {
    order_water(*static_cast<Building*>(e));
  } else if (fetch_pos.is_finite()) {
    order_water_shore(fetch_pos);
  } else {
    order_stop();
  }
}

// ---------------------------------------------------------------- reactions

EntityId Unit::_worked_node() const {
  return state == S::GATHER_GO || state == S::GATHER_WORK || state == S::RETURN ? res_target : -1;
}

void Unit::take_damage(double amount, Entity* attacker) {
  if (dead) return;
  // Noted for every hit on a living unit, with or without an attacker, since it holds back
  // regeneration.
  if (game != nullptr) last_hurt = game->time;
  Entity::take_damage(amount, attacker);
  // React afterwards, to a living enemy only.
  if (dead || attacker == nullptr || attacker->dead || game == nullptr) return;
  if (!attacker->is_enemy_of(owner_id)) return;

  if (is_pawn()) {
    // With a max_hp of 100 a peasant at 39 runs, while one at 40 still fights back.
    if (hp < FLEE_BELOW * max_hp) {
      _flee(*attacker);
    } else if (state != S::ATTACK) {
      defend_self(*attacker);
    }
    if (!attacker->dead) game->alert_allies(*this, *attacker);
    return;
  }

  // A plain move is not broken off by a hit; only idle or attack-moving units turn on the
  // attacker.
  if (can_attack() && (state == S::IDLE || (state == S::MOVE && amove))) {
    // order_attack clears amove, so it is put back to keep the march on record during the fight.
    const bool am = amove;
    order_attack(*attacker);
    amove = am;
  } else if (state == S::ATTACK && can_attack() && kind != "monk" && target_id != attacker->id) {
    const double reach = def != nullptr ? def->range : 0.0;
    Entity* cur = game->get_entity(target_id);
    // Switches only when the present target is gone or out of reach and the attacker is close.
    // With a range of 30 and radii of 14, the target must be more than 54 px away and the attacker
    // at most 84.
    const bool cur_out = cur == nullptr || pos.distance_to(cur->pos) > reach + cur->radius + 10.0;
    const bool foe_close = pos.distance_to(attacker->pos) <= reach + attacker->radius + 40.0;
    if (cur_out && foe_close) {
      const bool am = amove;
      order_attack(*attacker);
      amove = am;
    }
  }
  if (!attacker->dead) game->alert_allies(*this, *attacker);
}

void Unit::defend_self(Entity& attacker) {
  // Node and job are read before order_attack, which changes the state and clears both. A named
  // job wins over the node as the thing to resume.
  const EntityId node = _worked_node();
  const std::string old_job = job;
  const EntityId old_job_id = job_id;
  const std::string kept_kind = res_kind;
  const int64_t kept_cargo = cargo;
  order_attack(attacker);
  // The fight is guarded from where the peasant stands, not from an older guard point.
  guard_pos = pos;
  res_kind = kept_kind;
  cargo = kept_cargo;
  flee_resume = !old_job.empty() ? old_job_id : node;
  _flee_job = old_job;
  flee_t = RESUME_AFTER_FIGHT;
}

void Unit::_flee(Entity& attacker) {
  // Further hits during a flight must not restart the path or overwrite the remembered work, which
  // order_move has already cleared from the unit.
  if (state == S::MOVE && flee_t > 0.0) return;  // already running
  Building* drop = game->nearest_dropoff(owner_id, pos);
  if (drop == nullptr) return;
  const EntityId node = _worked_node();
  const std::string old_job = job;
  const EntityId old_job_id = job_id;
  const Vec2 away = (pos - attacker.pos).normalized();  // zero when on the same point
  // Puts the door between goal and foe: with the foe straight to the left, the goal lies 60 px
  // right of the door.
  order_move(drop->door() + away * FLEE_OFFSET);
  if (!old_job.empty()) {
    flee_resume = old_job_id;
    _flee_job = old_job;
  } else {
    flee_resume = node;
    _flee_job.clear();
  }
  // Follows order_move, which zeroes it. A positive value marks the flight until _sim_move puts
  // the waiting time in its place.
  flee_t = FLEE_HOLD;
}

void Unit::_take_work_up_again() {
  // The plan is copied and then dropped, so it is tried once; if the entity is gone, the unit
  // simply stays idle.
  const EntityId what = flee_resume;
  const std::string what_job = _flee_job;
  flee_resume = -1;
  _flee_job.clear();
  Entity* e = game->get_entity(what);
  if (e == nullptr) return;
  if (e->is_resource()) {
    order_gather(*static_cast<ResourceNode*>(e));
  } else if (e->is_building() && what_job == "farm") {
    order_farm(*static_cast<Building*>(e));
  } else if (e->is_building() && what_job == "water") {
    order_water(*static_cast<Building*>(e));
  }
}

// ---------------------------------------------------------------- the tick

void Unit::sim(double delta) {
  if (dead || game == nullptr || def == nullptr) return;
  // A NaN step would turn the timers into NaN, and their comparisons would then never come true.
  if (!std::isfinite(delta) || delta < 0.0) return;

  // 1. Side by side and the hero's aura, every 0.5 s.
  _sbs_t -= delta;
  if (_sbs_t <= 0.0) {
    _sbs_t = SBS_PERIOD;
    _check_side_by_side();
  }
  // 2. Regeneration.
  _regenerate(delta);
  // 3. (Overlays are drawn from the public state.)
  // 4. Timers and the swing in progress.
  cooldown -= delta;
  scan -= delta;
  // A negative swing means none is under way. From 0.25 with ticks of 0.1 it goes 0.15, 0.05,
  // -0.05, so the blow lands on the third tick.
  if (swing >= 0.0) {
    swing -= delta;
    if (swing < 0.0) {
      swing = -1.0;
      _land_hit();
      if (dead) return;
    }
  }
  // 5. The state's work.
  switch (state) {
    case S::IDLE: _sim_idle(delta); break;
    case S::MOVE: _sim_move(delta); break;
    case S::ATTACK: _sim_attack(delta); break;
    case S::GATHER_GO: _sim_gather_go(delta); break;
    case S::GATHER_WORK: _sim_gather_work(delta); break;
    case S::RETURN: _sim_return(delta); break;
    case S::BUILD_GO: _sim_build_go(delta); break;
    case S::BUILD_WORK: _sim_build_work(delta); break;
    case S::TRAIN_GO: _sim_train_go(delta); break;
    case S::FARM: _sim_farm(delta); break;
    case S::WELL: _sim_well(delta); break;
    case S::DELIVER: _sim_deliver(delta); break;
    case S::FETCH: _sim_fetch(delta); break;
    case S::HAUL: _sim_haul(delta); break;
    case S::CATCH: _sim_catch(delta); break;
  }
}

void Unit::_check_side_by_side() {
  side_by_side = !is_pawn() && can_attack() && game->kin_near(*this, Defs::SIDE_BY_SIDE_RANGE, 2);

  near_hero = false;
  auto it = game->heroes.find(owner_id);
  // The hero gets no aura from itself. Both flags are refreshed only every SBS_PERIOD, so they can
  // be up to half a second old.
  if (it != game->heroes.end() && it->second != id) {
    Entity* h = game->get_entity(it->second);
    near_hero = h != nullptr && h->is_unit() && pos.distance_to(h->pos) < Defs::HERO_AURA_RANGE;
  }
}

void Unit::_regenerate(double delta) {
  if (!(hp < max_hp) || game->time - last_hurt <= REGEN_AFTER_HIT) return;
  // The two rates add up for a hero of rank 3 or more.
  if (rank >= 3) heal(Defs::RANK3_REGEN * delta);
  if (def->hero) heal(HERO_REGEN * delta);
}

void Unit::_sim_idle(double delta) {
  if (flee_resume >= 0) {
    // The wait runs only while idle, so time spent fighting or running does not shorten it.
    flee_t -= delta;
    if (flee_t <= 0.0) {
      flee_t = 0.0;
      _take_work_up_again();
      if (state != S::IDLE) return;
    }
  }
  const S before = state;
  _idle_scan();
  // The scan may have started a fight; idle time and idle animation must not touch the unit then.
  if (state != before || dead) return;
  idle_t += delta;
  _idle_life();
  if (state == S::IDLE && anim != "guard") {
    const std::string carry = cargo > 0 ? _carry_anim() : std::string();
    _anim(carry.empty() ? "idle" : "idle_" + carry);
  }
}

void Unit::_idle_life() {
  if (parked || owner_id == Defs::NEUTRAL) return;
  if (is_pawn() && job == "horses") {
    if (idle_t <= HORSE_RETRY) return;
    idle_t = 0.0;
    Entity* e = game->get_entity(job_id);
    if (e != nullptr && e->is_building() && e->owner_id == owner_id) {
      order_horses(*static_cast<Building*>(e));
    } else {
      job.clear();
      job_id = -1;
    }
    return;
  }
  if (is_pawn()) {
    if (idle_t > 5.0 && !res_kind.empty()) {
      idle_t = 0.0;
      if (ResourceNode* r = game->nearest_resource(res_kind, pos, 1100.0)) order_gather(*r);
      // Returns even when no node was found; idle_t is already zero, so the next search waits
      // again.
      return;
    }
    // The id spreads the strolls: id 7 waits 6 s, id 9 waits 8 s.
    if (idle_t > 4.0 + static_cast<double>(id % 5)) {
      idle_t = 0.0;
      // Strolls are measured from this fixed point, so repeated ones do not drift away from it.
      if (!rest_pos.is_finite()) rest_pos = pos;
      // Two draws, x first, then y.
      const double x = game->rng.randf_range(-80.0, 80.0);
      const double y = game->rng.randf_range(-60.0, 60.0);
      const Vec2 to = rest_pos + Vec2(x, y);
      // Tested after both draws, so a blocked goal uses up the same two random numbers as a free
      // one.
      if (game->map.walkable(WorldMap::cell_of(to))) {
        const Vec2 keep = guard_pos;
        order_move(to);
        // order_move made the stroll's goal the guard point. This restores the old one, and
        // _strolling stops _sim_move from replacing it on arrival.
        guard_pos = keep;
        _strolling = true;
      }
    }
    return;
  }
  if (idle_t > 6.0 + static_cast<double>(id % 7)) {
    idle_t = 0.0;
    facing_left = !facing_left;
    anim = "guard";
  }
}

void Unit::_follow_army() {
  Unit* best = nullptr;
  // The starting value doubles as the search limit: soldiers 1000 px away or more are ignored.
  double best_d = 1000.0;
  for (auto item : game->units_by_id) {
    Unit* u = item.value;
    if (u == this || u->dead || u->owner_id != owner_id || u->is_pawn() || u->kind == "monk") continue;
    const double d = pos.distance_to(u->pos);
    if (d < best_d) {
      best = u;
      best_d = d;
    }
  }
  if (best == nullptr || best_d <= 170.0) return;
  // Stops 110 px short of the soldier: from 500 px away the monk walks 390. As it sets out only
  // beyond 170, small steps of the soldier do not make it move.
  const Vec2 to = best->pos + (pos - best->pos).normalized() * 110.0;
  const Vec2 keep = guard_pos;
  order_move(to);
  guard_pos = keep;
  _strolling = true;
  idle_t = 0.0;
}

void Unit::_sim_move(double delta) {
  if (amove && scan <= 0.0 && _acquire(def->sight)) return;
  if (garrison_id >= 0) {
    Entity* e = game->get_entity(garrison_id);
    if (e != nullptr && e->is_building()) {
      auto* b = static_cast<Building*>(e);
      // Being near is not enough: if the building refuses, the unit walks on and tries again next
      // tick.
      if (pos.distance_to(b->door()) <= GARRISON_REACH && b->add_to_garrison(*this)) {
        game->play_sfx("enter", b->pos);
        game->_remove(*this);
        game->recount_pop();
        // The unit has left the match, so nothing below may run for it.
        return;
      }
    }
  }
  if (!_follow_path(delta)) return;
  amove = false;
  garrison_id = -1;
  state = S::IDLE;
  // After a real move the place reached becomes the new guard and rest point, even if the path was
  // given up short of its goal.
  if (!_strolling) {
    guard_pos = pos;
    rest_pos = pos;
  }
  _strolling = false;
  // Replaces the flight mark with the wait that _sim_idle counts down before work resumes.
  if (flee_resume >= 0) flee_t = RESUME_AFTER_FLEE;
}

}  // namespace ewt
