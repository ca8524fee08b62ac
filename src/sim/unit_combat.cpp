// Fighting and healing: target searches, the chase with its leash, melee
// places, swings and landed hits with every damage factor. The dispatcher in
// unit.cpp calls these.
//
// Random draws (one statement each): the score factor inside best_target,
// and one draw per goblin swing for the yell, heard or not.
#include <algorithm>
#include <array>
#include <cmath>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// The six melee places around a target: angle k x 60 degrees, +y downwards.
constexpr std::array<Vec2, 6> PLACE_DIRS = {{
    {1.0, 0.0},
    {0.5, 0.8660254037844386},
    {-0.5, 0.8660254037844386},
    {-1.0, 0.0},
    {-0.5, -0.8660254037844386},
    {0.5, -0.8660254037844386},
}};

// Distance from p to an entity as target searches measure it.
double reach_distance(Vec2 p, const Entity& e) {
  return e.is_building() ? static_cast<const Building&>(e).distance_from(p) : p.distance_to(e.pos);
}

}  // namespace

// ---------------------------------------------------------------- searches

void Unit::_resume_attack_move() {
  const bool deferred = game->defer_paths;
  game->defer_paths = true;
  order_attack_move(amove_dest);
  game->defer_paths = deferred;
}

bool Unit::_idle_scan() {
  if (scan > 0.0) return false;
  scan = SCAN_EVERY;
  if (is_pawn() || def == nullptr) return false;
  if (kind == "monk") {
    if (_acquire_heal(HEAL_SEARCH)) return true;
    if (_acquire_enemy(def->sight)) return true;
    if (idle_t > 2.0 && !parked) {
      _follow_army();
      return state != S::IDLE;
    }
    return false;
  }
  if (!can_attack()) return false;
  if (_acquire(def->sight)) return true;
  if (Entity* foe = game->ally_fight_near(*this, HELP_RANGE)) {
    order_attack(*foe);
    return true;
  }
  return false;
}

bool Unit::_acquire(double range) {
  scan = SCAN_EVERY;
  if (def == nullptr || game == nullptr) return false;
  if (kind == "monk") return _acquire_heal(def->sight) || _acquire_enemy(range);
  Entity* t = game->best_target(*this, range);
  if (t == nullptr) return false;
  const bool am = amove;
  if (am) game->shout(*this, "voice_enemy");
  order_attack(*t);
  amove = am;
  return true;
}

bool Unit::_acquire_enemy(double range) {
  Entity* t = game->best_target(*this, range);
  if (t == nullptr || t->is_building()) return false;
  state = S::ATTACK;
  target_id = t->id;
  return true;
}

bool Unit::_acquire_heal(double range) {
  Unit* friend_ = game->most_hurt_ally(*this, range);
  if (friend_ == nullptr) return false;
  state = S::ATTACK;
  target_id = friend_->id;
  return true;
}

// ---------------------------------------------------------------- the chase

void Unit::_end_chase() {
  target_id = -1;
  if (is_pawn() && flee_resume >= 0) {
    state = S::IDLE;
    flee_t = 0.0;
    path.clear();
    path_i = 0;
    path_wait = false;
    return;
  }
  order_move(guard_pos);
}

void Unit::_sim_attack(double delta) {
  // 1.
  Entity* t = game->get_entity(target_id);
  const bool is_monk = kind == "monk";
  const bool healing = is_monk && t != nullptr && t->owner_id == owner_id;

  // 2. A fighting monk turns to a friend in need every 0.8 s.
  bool counted = false;
  if (is_monk && t != nullptr && !healing) {
    counted = true;
    _retarget -= delta;
    if (_retarget <= 0.0) {
      _retarget = RETARGET_EVERY;
      if (_acquire_heal(def->sight)) return;
    }
  }

  // 3. Target lost.
  bool lost = t == nullptr;
  if (!lost && healing) lost = !(t->hp < t->max_hp) || !t->is_unit();
  if (!lost && !healing && t->is_building() && !t->is_enemy_of(owner_id)) lost = true;
  if (lost) {
    target_id = -1;
    if (!is_pawn() && !healing && _acquire(def->sight + SEARCH_AGAIN_EXTRA)) return;
    if (amove) {
      _resume_attack_move();
    } else {
      state = S::IDLE;
    }
    return;
  }

  // 4. Leash (never while attack-moving).
  const double leash = healing ? LEASH_HEAL : LEASH;
  if (!amove && pos.distance_to(guard_pos) > leash && pos.distance_to(t->pos) > def->range + 40.0) {
    _end_chase();
    return;
  }

  // 5-6.
  double reach = def->range + t->radius;
  double dist = pos.distance_to(t->pos);
  if (t->is_building()) {
    dist = static_cast<Building*>(t)->distance_from(pos);
    reach = def->range + 8.0;
  }
  const bool melee_fight = is_melee() && !healing && t->is_unit();

  if (dist > reach) {
    // 7.1 Retarget.
    if (!counted) _retarget -= delta;
    if (!healing && _retarget <= 0.0) {
      _retarget = RETARGET_EVERY;
      const bool full = melee_fight && game->slots_full(*t, *this);
      const double look = full ? def->sight + 120.0 : std::min(dist, def->sight);
      Entity* other = game->best_target(*this, look);
      if (other != nullptr && other != t && (full || reach_distance(pos, *other) < dist - 60.0)) {
        const bool am = amove;
        order_attack(*other);
        amove = am;
        return;
      }
    }

    // 7.2 Goal: the target, or a free melee place around it.
    Vec2 goal = t->pos;
    if (melee_fight) {
      if (slot < 0 || slot_target != t->id) {
        slot = game->claim_slot(*this, *t);
        slot_target = slot >= 0 ? t->id : -1;
      }
      if (slot < 0) {
        if (dist <= reach + WAIT_NEAR) {
          path.clear();
          path_i = 0;
          path_wait = false;
          _anim("idle");
          return;
        }
      } else {
        const Vec2 place = t->pos + PLACE_DIRS[static_cast<size_t>(slot)] * (t->radius + radius + 4.0);
        if (game->map.walkable(WorldMap::cell_of(place))) goal = place;
      }
    }

    // 7.3 Re-plan.
    repath -= delta;
    const bool used_up = !path_wait && (path_i < 0 || static_cast<size_t>(path_i) >= path.size());
    // When the tick's search budget is spent (a great melee), the re-plan
    // waits for a later tick; the unit goes on along the way it has.
    const bool due = used_up || (repath <= 0.0 && (goal.distance_to(_chase_goal) > REPLAN_MOVE || !melee_fight));
    if (due && game->path_budget_left()) {
      _path_to(goal);
      _chase_goal = goal;
      if (melee_fight) {
        repath = MELEE_REPLAN;
        if (!path_wait && path.size() > 1) path_i = 1;
      }
      // 7.4 A path that ends far from the target counts as a failed chase.
      if (!path_wait) {
        const Vec2 end = path.empty() ? pos : path.back();
        if (end.distance_to(t->pos) > reach + CHASE_MISS) {
          _chase_fail += 1;
          if (_chase_fail > CHASE_GIVE_UP) {
            _chase_fail = 0;
            target_id = -1;
            if (amove) {
              _resume_attack_move();
            } else {
              _end_chase();
            }
            return;
          }
        }
      }
    }

    // 7.5
    _follow_path(delta);
    return;
  }

  // 8. In reach: face the target and swing when the cooldown allows.
  _chase_fail = 0;
  path.clear();
  path_i = 0;
  path_wait = false;
  if (t->pos.x > pos.x + 0.5) facing_left = false;
  if (t->pos.x < pos.x - 0.5) facing_left = true;
  if (cooldown <= 0.0) {
    cooldown = def->cd / (1.0 + static_cast<double>(rank) * Defs::RANK_SPEED);
    swing = kind == "siege" ? SWING_SIEGE : (is_melee() ? SWING_MELEE : SWING_RANGED);
    anim = "attack";
    swings += 1;
    if (is_melee()) game->play_sfx("swing", pos);
    if (is_goblin()) {
      const double r = game->rng.randf();
      if (r < 0.2) game->play_sfx("goblin_yell", pos);
    }
  } else if (swing < 0.0) {
    _anim("idle");
  }
}

// ---------------------------------------------------------------- the blow

std::string Unit::missile_kind() const {
  if (def == nullptr || def->projectile.empty()) return std::string();
  if (faction == "goblin" && def->projectile == "arrow") return "bomb";
  if (faction == "goblin" && def->projectile == "stone") return "cannonball";
  return def->projectile;
}

double Unit::blow_damage(const Entity& t, bool& charged) const {
  charged = false;
  if (def == nullptr || game == nullptr) return 0.0;
  double d = static_cast<double>(def->dmg) * game->damage_bonus(owner_id) * game->upgrade_damage(owner_id, kind);
  if (def->charge > 0.0 && _run_dist >= CHARGE_RUN) {
    d *= mounted ? def->charge_mounted : def->charge;
    charged = true;
  }
  // Rank, side by side and the hero's aura add up inside one factor.
  double lift = 1.0 + static_cast<double>(rank) * Defs::RANK_DMG;
  if (side_by_side) lift += Defs::SIDE_BY_SIDE_BONUS;
  if (near_hero) lift += Defs::HERO_AURA;
  d *= lift;
  // Flank: the target fights someone else who stands well apart from us.
  if (t.is_unit()) {
    const auto& tu = static_cast<const Unit&>(t);
    if (tu.state == S::ATTACK && tu.target_id != id) {
      const Entity* foe = game->get_entity(tu.target_id);
      if (foe != nullptr && foe != this) {
        const Vec2 to_me = (pos - t.pos).normalized();
        const Vec2 to_foe = (foe->pos - t.pos).normalized();
        if (to_me.dot(to_foe) < FLANK_COS) d *= 1.0 + Defs::FLANK_BONUS;
      }
    }
  }
  return d;
}

void Unit::_land_hit() {
  // No reach test: the swing strikes whatever target_id names now.
  Entity* t = game->get_entity(target_id);
  if (t == nullptr || def == nullptr) return;

  if (kind == "monk" && t->owner_id == owner_id) {
    t->heal(static_cast<double>(def->heal));
    game->presenter().effect("heal", t->pos + Vec2(0.0, -30.0));
    return;
  }

  bool charged = false;
  const double dmg = blow_damage(*t, charged);
  const Vec2 at = t->pos;
  const EntityId tid = t->id;
  if (charged) {
    game->presenter().effect("dust", at);
    game->play_sfx("boom", at);
    game->presenter().shake(3.0, at);
  }
  _run_dist = 0.0;

  const std::string missile = missile_kind();
  if (!missile.empty()) {
    game->spawn_projectile(*this, *t, missile, dmg);
    return;
  }

  // A melee blow. The target may die here; only its id and place are used after.
  t->take_damage(dmg, this);
  if (charged && !dead) {
    int trampled = 0;
    for (Unit* u : game->units_near(at, TRAMPLE_RANGE)) {
      if (trampled >= Defs::CHARGE_TRAMPLE) break;
      if (u->id == tid || u->dead || !u->is_enemy_of(owner_id)) continue;
      u->take_damage(dmg * Defs::TRAMPLE_DMG, this);
      ++trampled;
    }
  }
  game->play_sfx(is_goblin() ? "hit_goblin" : "hit_sword", pos);
}

}  // namespace ewt
