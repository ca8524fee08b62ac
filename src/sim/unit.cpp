#include "sim/unit.h"

#include <array>

#include "core/format.h"
#include "sim/match.h"
#include "sim/resource_node.h"

namespace ewt {

const char* state_name(S s) {
  static constexpr std::array<const char*, 15> NAMES = {
      "IDLE", "MOVE",  "ATTACK",  "GATHER_GO", "GATHER_WORK", "RETURN", "BUILD_GO", "BUILD_WORK",
      "TRAIN_GO", "FARM", "WELL", "DELIVER", "FETCH", "HAUL", "CATCH"};
  size_t i = static_cast<size_t>(s);
  return i < NAMES.size() ? NAMES[i] : "?";
}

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
  if (kind == "king") sprite_scale = goblin_faction ? 0.62 : 1.25;
  bar_offset = kind == "lancer" ? -84.0 : -72.0;
  if (kind == "king") bar_offset = goblin_faction ? -150.0 : -96.0;
  if (kind == "siege" && !goblin_faction) {
    sprite_offset = Vec2(0.0, -70.0);
    bar_offset = -100.0;
  }
  return true;
}

void Unit::sim(double /*delta*/) {}

void Unit::take_damage(double amount, Entity* attacker) {
  if (dead) return;
  if (game != nullptr) last_hurt = game->time;
  Entity::take_damage(amount, attacker);
}

double Unit::_extra_armor() const {
  double extra = 0.0;
  if (!is_pawn() && game != nullptr) extra += game->upgrade_armor(owner_id);
  extra += static_cast<double>(rank) * Defs::RANK_ARMOR;
  return extra;
}

void Unit::mount() {
  if (mounted) return;
  mounted = true;
  speed *= Defs::MOUNT_SPEED;
  horse_hp = Defs::MOUNT_HP;
  if (kind == "lancer") {
    sprite_offset = Vec2(0.0, faction == "goblin" ? MOUNTED_LANCER_Y_GOBLIN : MOUNTED_LANCER_Y_HUMAN);
    bar_offset -= 30.0;
  } else {
    rider_lift = faction == "goblin" ? PIG_RIDER_Y : RIDER_Y;
    bar_offset -= 44.0;
  }
}

double Unit::_soak(double dmg) {
  if (!mounted || horse_hp <= 0.0) return dmg;
  horse_hp -= dmg;
  if (horse_hp > 0.0) return 0.0;
  double excess = -horse_hp;
  _lose_horse();
  return excess;
}

void Unit::_lose_horse() {
  mounted = false;
  horse_hp = 0.0;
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

void Unit::apply_rank() {
  if (def == nullptr) return;
  double new_max = static_cast<double>(def->hp) * (1.0 + static_cast<double>(rank) * Defs::RANK_HP);
  hp += new_max - max_hp;
  max_hp = new_max;
}

void Unit::_clear_work() {
  haul = 0.0;
  if (catch_id >= 0 && game != nullptr) {
    if (Entity* e = game->get_entity(catch_id); e != nullptr && e->is_resource()) {
      auto* horse = static_cast<ResourceNode*>(e);
      if (horse->led_by == id) {
        horse->led_by = -1;
        horse->home = horse->pos;
      }
    }
  }
  catch_id = -1;
  if (!train_paid.empty() && game != nullptr) game->refund(owner_id, train_paid);
  train_paid = ResourceBundle{};
  res_target = -1;
  build_target = -1;
  job_id = -1;
  job.clear();
}

void Unit::_restart_progress_watch() {
  _stuck_n = 0;
  _prog_t = 0.0;
  _prog_pos = pos;
}

void Unit::_path_to(Vec2 dest) {
  path_i = 0;
  // During a spread order the destination waits in the match's path queue;
  // the single point doubles as the remembered destination.
  if (game != nullptr && game->defer_paths) {
    path = {dest};
    path_wait = true;
    game->path_queue.push_back(id);
    return;
  }
  path = game != nullptr ? game->map.find_path(pos, dest) : std::vector<Vec2>{};
  path_wait = false;
}

void Unit::order_stop() {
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
  if (res_kind != r.res) cargo = 0;
  res_kind = r.res;
  res_target = r.id;
  build_target = -1;
  state = S::GATHER_GO;
  _path_to(r.pos);
}

void Unit::order_catch(ResourceNode& h) {
  idle_t = 0.0;
  _clear_work();
  flee_resume = -1;
  catch_id = h.id;
  target_id = -1;
  state = S::CATCH;
  _path_to(h.pos);
  repath = 0.6;
}

}  // namespace ewt
