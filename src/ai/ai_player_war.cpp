// The military half of a think: defence, raids, patrols, camp clearing,
// attack waves, retreats and powers.
#include <algorithm>
#include <cmath>

#include "ai/ai_player.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// A command holds ids in the caller's order, not pointers, so it stays meaningful when it is
// applied at the next tick.
Value ids_of(const std::vector<Unit*>& units) {
  Value list{Array{}};
  for (const Unit* u : units) list.push(Value(u->id));
  return list;
}

// Goblin houses can pass this test, so a caller that wants rival clans has to exclude GOBLINS
// itself.
bool is_living_clan_building(const Entity& e) { return e.is_building() && !e.dead && e.owner_id >= 0; }

}  // namespace

// ---------------------------------------------------------------- measures

double AiPlayer::power_of(const Entity& e) {
  if (e.is_unit()) {
    const auto& u = static_cast<const Unit&>(e);
    // Written as a negated comparison so that a zero, negative or NaN cooldown leaves here before
    // the division.
    if (u.def == nullptr || !(u.def->cd > 0.0)) return 0.0;
    // Current hp is used, so a half-dead soldier counts half. Damage below 8 is raised to 8: hp
    // 100, dmg 5, cd 2 gives 100 * 8 / 2 = 400.
    return u.hp * std::max(static_cast<double>(u.def->dmg), 8.0) / u.def->cd;
  }
  if (e.is_building()) {
    const auto& b = static_cast<const Building&>(e);
    if (b.def == nullptr || b.def->dmg <= 0 || !(b.def->cd > 0.0)) return 0.0;
    // An armed building counts a quarter of its raw figure: hp 400, dmg 10, cd 2 gives 2000 * 0.25
    // = 500. Unlike units there is no damage floor, so unarmed buildings add nothing.
    return b.hp * b.def->dmg / b.def->cd * 0.25;
  }
  return 0.0;
}

double AiPlayer::strength(const std::vector<Unit*>& units) {
  double s = 0.0;
  for (const Unit* u : units) s += power_of(*u);
  return s;
}

// Sums the power of everyone hostile around p, from all other clans and not just the rival. Pass
// goblins = true when they would join the fight, as for camps and defence.
double AiPlayer::strength_near(Vec2 p, double r, bool goblins) const {
  double s = 0.0;
  for (Entity* a : game->actors()) {
    if (a->dead || a->owner_id == clan || a->is_resource() || a->owner_id == Defs::NEUTRAL) continue;
    if (a->owner_id == Defs::GOBLINS && !goblins) continue;
    // Peasants are skipped here because power_of would give them a value through its damage floor.
    if (a->is_unit() && static_cast<Unit*>(a)->is_pawn()) continue;
    if (!(a->pos.distance_to(p) < r)) continue;
    s += power_of(*a);
  }
  return s;
}

// Averages each unit's own health fraction, so big units weigh no more than small ones: 10/10 and
// 20/100 give 0.6. An empty list gives 0, which would read as nearly dead; callers test for empty
// first.
double AiPlayer::avg_health(const std::vector<Unit*>& units) {
  if (units.empty()) return 0.0;
  double sum = 0.0;
  for (const Unit* u : units) sum += u->max_hp > 0.0 ? u->hp / u->max_hp : 0.0;
  return sum / static_cast<double>(units.size());
}

Vec2 AiPlayer::centre(const std::vector<Unit*>& units) {
  if (units.empty()) return Vec2();
  Vec2 sum;
  for (const Unit* u : units) sum += u->pos;
  return sum / static_cast<double>(units.size());
}

// ---------------------------------------------------------------- lookups

Building* AiPlayer::_enemy_target_from(Vec2 p) const {
  // The search stays on the rival while _castle_of still finds something of theirs; after that,
  // buildings of every other clan qualify.
  const bool rival_only = rival >= 0 && _castle_of(rival) != nullptr;
  Building* best = nullptr;
  double best_d = INF;
  for (auto item : game->buildings_by_id) {
    Building* b = item.value;
    if (!is_living_clan_building(*b) || b->owner_id == clan || b->owner_id == Defs::GOBLINS) continue;
    if (rival_only && b->owner_id != rival) continue;
    const double d = b->pos.distance_to(p);
    // The strict comparison keeps the earlier building on a tie, so the result depends on the
    // fixed walk order alone.
    if (best == nullptr || d < best_d) {
      best = b;
      best_d = d;
    }
  }
  return best;
}

Building* AiPlayer::_enemy_target(const Building& b) const { return _enemy_target_from(b.pos); }

Vec2 AiPlayer::_rally_point(const Building& castle) const {
  const Vec2 door = castle.door();
  Vec2 dir(0.0, 1.0);
  if (const Building* t = _enemy_target(castle)) {
    const Vec2 d = (t->pos - door).normalized();
    // With no target, or one exactly on the door, the direction stays (0, 1) and the rally point
    // is still defined.
    if (d.length_squared() > 0.0) dir = d;
  }
  // A door at (1000, 1000) and a target due +x give (1520, 1000), then moved to the nearest
  // walkable cell.
  return _walkable(door + dir * 520.0);
}

Unit* AiPlayer::_enemy_peasant(const Building& castle) {
  // Picking a rival draws random numbers, so calling this lookup can advance the match's
  // generator.
  if (rival < 0) _pick_rival(castle);
  Unit* best = nullptr;
  double best_d = INF;
  for (auto item : game->units_by_id) {
    Unit* u = item.value;
    if (u->dead || !u->is_pawn() || u->owner_id < 0 || u->owner_id == clan || u->owner_id == Defs::GOBLINS) continue;
    // Once a rival is set there is no fallback: if it has no living peasant the result is null,
    // even when other clans have some.
    if (rival >= 0 && u->owner_id != rival) continue;
    const double d = u->pos.distance_to(castle.pos);
    if (best == nullptr || d < best_d) {
      best = u;
      best_d = d;
    }
  }
  return best;
}

Unit* AiPlayer::_enemy_unit_from(Vec2 p) const {
  Unit* best = nullptr;
  double best_d = INF;
  for (auto item : game->units_by_id) {
    Unit* u = item.value;
    // The rival is ignored and peasants count, since this is the last resort for finding something
    // to attack.
    if (u->dead || !game->is_clan(u->owner_id) || u->owner_id == clan) continue;
    const double d = u->pos.distance_to(p);
    if (best == nullptr || d < best_d) {
      best = u;
      best_d = d;
    }
  }
  return best;
}

Unit* AiPlayer::_enemy_peasant_near(Vec2 p) const {
  Unit* best = nullptr;
  // Starting from 900 instead of infinity makes this the search radius; a peasant at exactly 900
  // is not taken.
  double best_d = 900.0;
  for (auto item : game->units_by_id) {
    Unit* u = item.value;
    if (u->dead || !u->is_pawn() || u->owner_id < 0 || u->owner_id == clan || u->owner_id == Defs::GOBLINS) continue;
    const double d = u->pos.distance_to(p);
    if (d < best_d) {
      best = u;
      best_d = d;
    }
  }
  return best;
}

Building* AiPlayer::_weak_camp(const Building& castle, double power) const {
  Building* best = nullptr;
  double best_d = 3600.0;
  for (auto item : game->buildings_by_id) {
    Building* b = item.value;
    if (b->dead || b->kind != "goblin_house") continue;
    const double d = b->pos.distance_to(castle.pos);
    if (!(d < best_d)) continue;
    // Tested after the distance because it walks all actors. The camp's surroundings must hold
    // less than half our power: with 1000, a camp at 499 qualifies and one at 500 does not.
    if (!(strength_near(b->pos, 500.0, true) < power / 2.0)) continue;
    best = b;
    best_d = d;
  }
  return best;
}

void AiPlayer::_pick_rival(const Building& castle) {
  // Candidates in order of the first appearance of their buildings.
  std::vector<std::pair<int, int64_t>> cands;
  // A vector, not a map, keeps candidates in walk order. One random number is drawn per candidate
  // below, so this order decides who gets which draw.
  for (auto item : game->buildings_by_id) {
    const Building* b = item.value;
    const int p = b->owner_id;
    if (b->dead || p < 0 || !game->is_clan(p) || p == clan || p == Defs::GOBLINS) continue;
    auto it = std::find_if(cands.begin(), cands.end(), [p](const auto& c) { return c.first == p; });
    if (it == cands.end()) {
      cands.emplace_back(p, 1);
    } else {
      ++it->second;
    }
  }
  int best = -1;
  double best_score = 0.0;
  for (const auto& [p, weight] : cands) {
    const Building* theirs = _castle_of(p);
    // A clan that has buildings but no base to measure to is treated as very far away.
    const double d = theirs != nullptr ? castle.pos.distance_to(theirs->pos) : 9000.0;
    const double draw = game->rng.randf();
    auto hurt = hurt_by.find(p);
    const double grudge = hurt != hurt_by.end() ? static_cast<double>(hurt->second) : 0.0;
    // Small, near and hurtful clans score high. Three buildings at 2000 px, a draw of 0.5 and 100
    // of destroyed value give 2 + 2 + 0.6 + 2 = 6.6. The grudge term reaches its cap of 3 at a
    // value of 150.
    double score = 6.0 / std::max<double>(1.0, static_cast<double>(weight)) + 4000.0 / d + 1.2 * draw +
                   std::min(3.0, 0.02 * grudge);
    if (p == last_attacker) score += 1.0;
    // The bonus for the current rival is half the largest random swing of 1.2, which dampens
    // switching without preventing it.
    if (p == rival) score += 0.6;
    if (best < 0 || score > best_score) {
      best = p;
      best_score = score;
    }
  }
  // Without candidates the previous rival is kept.
  if (best >= 0) rival = best;
}

// ---------------------------------------------------------------- the fight step

void AiPlayer::_fight(const std::vector<Unit*>& army, Building* castle) {
  if (castle == nullptr) return;
  // 1. Rally point.
  if (!rally.is_finite()) rally = _rally_point(*castle);

  // 2. Roles.
  std::vector<Unit*> home;
  // These three lists are a snapshot for this think. Later role changes go to roles, and soldiers
  // released from an operation are not counted as home until the next think.
  std::vector<Unit*> raid;
  std::vector<Unit*> main;
  for (Unit* u : army) {
    std::string role = role_of(u->id);
    if (role.empty()) {
      role = "home";
      roles.emplace_back(u->id, role);
    }
    (role == "raid" ? raid : role == "main" ? main : home).push_back(u);
  }
  // Entries are dropped once the entity no longer exists, so the list does not grow with every
  // fallen soldier.
  roles.erase(std::remove_if(roles.begin(), roles.end(),
                             [this](const auto& entry) { return game->get_entity(entry.first) == nullptr; }),
              roles.end());

  // 3. Defence.
  Entity* threat = nullptr;
  for (auto item : game->buildings_by_id) {
    Building* b = item.value;
    if (b->dead || b->owner_id != clan) continue;
    // The first building in walk order with an enemy in range decides the threat, not the closest
    // enemy overall. The castle looks further out than other buildings.
    threat = game->nearest_enemy(*b, b == castle ? 900.0 : 650.0);
    if (threat != nullptr) break;
  }
  if (threat != nullptr) {
    attacked_t = game->time;
    const Vec2 at = threat->pos;
    // Defenders are gathered until they outweigh the enemy by half: 800 around the threat asks for
    // 1200.
    const double need = strength_near(at, 600.0, true) * 1.5;
    // The raid squad is left out of the pool; soldiers on an attack or camp operation can be
    // called back.
    std::vector<Unit*> pool = home;
    pool.insert(pool.end(), main.begin(), main.end());
    auto urgency = [at](const Unit* u) {
      const double eta = u->speed > 0.0 ? u->pos.distance_to(at) / u->speed : INF;
      // Ranks by power per second of arrival time. Power 600 at 300 px and speed 100 gives 600 /
      // (3 + 2) = 120. The added 2 s avoids dividing by zero on the spot, and an immobile unit
      // scores 0.
      return power_of(*u) / (eta + 2.0);
    };
    std::stable_sort(pool.begin(), pool.end(), [&](const Unit* a, const Unit* b) { return urgency(a) > urgency(b); });
    std::vector<Unit*> taken;
    double got = 0.0;
    for (Unit* u : pool) {
      // Both conditions must hold, so at least three go if available. This matters when the threat
      // is a lone peasant, for which need is 0.
      if (got >= need && taken.size() >= 3) break;
      taken.push_back(u);
      got += power_of(*u);
    }
    for (Unit* u : taken) {
      if (role_of(u->id) == "main") _set_role(u->id, "home");
    }
    const bool main_left =
        std::any_of(main.begin(), main.end(), [this](const Unit* u) { return role_of(u->id) != "home"; });
    // If the defence took the whole main force, the operation is dropped here. Left set, the next
    // quiet think would find an empty force and make _end_main impose its long wait.
    if (!main_left) main_kind.clear();
    if (!taken.empty()) {
      Value c = Command::make("amove", clan);
      c.set("ids", ids_of(taken));
      c.set("pos", Value(at));
      _cmd(c);
    }
    // While a threat lasts, the remaining steps are suspended, including raid timeouts and retreat
    // checks; soldiers not called up keep their earlier orders.
    return;
  }

  // 4-5. Raid squad and main force.
  _run_raid(raid);
  // May end the operation, which moves rally and clears main_kind; the patrol and launch steps
  // below rely on seeing those new values.
  _run_main(main);

  // 6. Patrol. The offsets are drawn only when some home unit stands idle.
  if (game->time >= next_patrol) {
    const double gap = game->rng.randf_range(14.0, 22.0);
    next_patrol = game->time + gap;
    std::vector<Unit*> idle;
    for (Unit* u : home) {
      if (u->state == S::IDLE) idle.push_back(u);
    }
    if (!idle.empty()) {
      const double dx = game->rng.randf_range(-160.0, 160.0);
      const double dy = game->rng.randf_range(-120.0, 120.0);
      const Vec2 to = _walkable(rally + Vec2(dx, dy));
      if (to.is_finite()) {
        Value c = Command::make("amove", clan);
        c.set("ids", ids_of(idle));
        c.set("pos", Value(to));
        _cmd(c);
      }
    }
  }

  // 7. Raid launch.
  if (game->time >= next_raid && raid.empty()) {
    std::vector<Unit*> fast;
    for (Unit* u : home) {
      if ((u->kind == "raider" || u->kind == "lancer" || u->kind == "warrior") && u->hp > 0.7 * u->max_hp &&
          u->def != nullptr) {
        fast.push_back(u);
      }
    }
    // The comparison reads def without a check, which is why units lacking one were filtered out
    // above.
    std::stable_sort(fast.begin(), fast.end(), [](const Unit* a, const Unit* b) { return a->def->speed > b->def->speed; });
    // Looked up even when too few fast soldiers exist. It may draw from the generator, so moving
    // it behind the size test would change the random sequence.
    Unit* prey = _enemy_peasant(*castle);
    if (fast.size() >= 3 && prey != nullptr) {
      const size_t n = std::min<size_t>(level == "hard" ? 4 : 3, fast.size());
      fast.resize(n);
      for (Unit* u : fast) _set_role(u->id, "raid");
      raid_until = game->time + 45.0;
      const double gap = game->rng.randf_range(110.0, 160.0);
      // Set on a successful launch alone; otherwise the raid is tried again at the next think.
      next_raid = game->time + gap;
      Value c = Command::make("amove", clan);
      c.set("ids", ids_of(fast));
      c.set("pos", Value(prey->pos));
      _cmd(c);
    }
  }

  // 8. A running main operation keeps the home army at home.
  if (!main_kind.empty()) return;

  // 9-10. Camp clearing.
  const double home_power = strength(home);
  if (game->time > 200.0 && home.size() >= 6) {
    if (Building* camp = _weak_camp(*castle, home_power)) {
      _launch(home, *camp, "camp");
      return;
    }
  }

  // 11. Attack wave.
  const int64_t needed = std::min<int64_t>(cfg->army + 2 * wave, 16);
  if (game->time >= next_attack && static_cast<int64_t>(home.size()) >= needed) {
    // Chosen anew each time a wave is due, even if it is then held back, so the target can change
    // between attempts.
    _pick_rival(*castle);
    Entity* target = _enemy_target(*castle);
    // No clan building left anywhere: hunt the last units instead, or a
    // clan holding out with a few soldiers and no base would never fall.
    if (target == nullptr) target = _enemy_unit_from(castle->pos);
    if (target == nullptr) return;
    const double guard = strength_near(target->pos, 700.0, false);
    // With courage 1.5, a guard of 1000 needs 1500 at home. A refusal moves next_attack forward,
    // so the 240 s clause applies after a long delay from another cause, such as too few soldiers.
    if (home_power >= guard * courage || game->time > next_attack + 240.0) {
      ++wave;
      pushes = 0;
      _launch(home, *target, "attack");
    } else {
      next_attack = game->time + 30.0;
      if (pushes < 3) {
        ++pushes;
        // Each held-back attempt shifts the rally a fifth of the remaining way to the target.
        // Three pushes cover about 49% (1 - 0.8^3), and the count restarts with the next launch.
        rally = _walkable(rally + (target->pos - rally) * 0.2);
      }
    }
  }
}

void AiPlayer::_launch(const std::vector<Unit*>& squad, const Entity& target, const std::string& why) {
  for (const Unit* u : squad) _set_role(u->id, "main");
  // Stored as an id and looked up again each think, because the target may vanish in the meantime.
  main_target = target.id;
  main_kind = why;
  Value c = Command::make("amove", clan);
  c.set("ids", ids_of(squad));
  c.set("pos", Value(target.pos));
  _cmd(c);
  Value data;
  data.set("player", Value(clan));
  data.set("target", Value(target.owner_id));
  data.set("why", Value(why));
  data.set("size", Value(static_cast<int64_t>(squad.size())));
  game->event.emit("ai_attack", data);
}

void AiPlayer::_run_raid(const std::vector<Unit*>& raid) {
  if (raid.empty()) return;
  // The raid ends on poor average health or on its time limit, and its members are home soldiers
  // again from the next think.
  if (avg_health(raid) < 0.45 || game->time > raid_until) {
    for (const Unit* u : raid) _set_role(u->id, "home");
    if (rally.is_finite()) {
      Value c = Command::make("move", clan);
      c.set("ids", ids_of(raid));
      c.set("pos", Value(rally));
      _cmd(c);
    }
    return;
  }
  std::vector<Unit*> idle;
  for (Unit* u : raid) {
    if (u->state == S::IDLE) idle.push_back(u);
  }
  // Raiders busy with an earlier order are not interrupted. Without prey in range, the squad stays
  // where it is until its time runs out.
  if (idle.empty()) return;
  if (Unit* prey = _enemy_peasant_near(centre(raid))) {
    Value c = Command::make("attack", clan);
    c.set("ids", ids_of(idle));
    c.set("target", Value(prey->id));
    _cmd(c);
  }
}

void AiPlayer::_run_main(const std::vector<Unit*>& main) {
  if (main_kind.empty()) return;
  if (main.empty()) {
    _end_main(90.0);
    return;
  }
  const Vec2 mid = centre(main);
  Entity* target = game->get_entity(main_target);
  // A target that changed hands counts as gone too: a field whose farmers
  // left goes back to nobody, and the force would stand on it for good.
  const bool lost = target == nullptr || target->dead || target->owner_id < 0 || target->owner_id == clan;
  if (lost) {
    if (main_kind == "attack") {
      // An attack wave rolls on to the building nearest to where the force now stands, whereas a
      // camp operation ends with its one target.
      if (Building* next = _enemy_target_from(mid)) {
        main_target = next->id;
        Value c = Command::make("amove", clan);
        // The whole force is redirected, not just idle soldiers, since the others may still be
        // heading for the lost target.
        c.set("ids", ids_of(main));
        c.set("pos", Value(next->pos));
        _cmd(c);
        return;
      }
    }
    _end_main(40.0);
    return;
  }
  const double ours = strength(main);
  const double theirs = strength_near(mid, 650.0, false);
  // Goblins are not counted here. With 1000 of our own, the force holds at 1600 and retreats above
  // it.
  if (theirs > 1.6 * ours) {
    _end_main(70.0);
    Value data;
    data.set("player", Value(clan));
    game->event.emit("ai_retreat", data);
    return;
  }
  if (theirs > 0.0) {
    const PlayerState& ps = game->players[static_cast<size_t>(clan)];
    auto cooldown = [&ps](const char* k) {
      auto it = ps.cooldowns.find(k);
      // A power without an entry has no cooldown running and counts as ready.
      return it != ps.cooldowns.end() ? it->second : 0.0;
    };
    const PowerDef* horn = Defs::power("horn");
    const PowerDef* mend = Defs::power("mend");
    const char* use = nullptr;
    // At most one power is used per think, and the horn is tried first; mend gets its turn when
    // the horn is unavailable and average health is below half.
    if (horn != nullptr && ps.honour >= horn->cost && cooldown("horn") <= 0.0) {
      use = "horn";
    } else if (mend != nullptr && avg_health(main) < 0.5 && ps.honour >= mend->cost && cooldown("mend") <= 0.0) {
      use = "mend";
    }
    if (use != nullptr) {
      Value c = Command::make("power", clan);
      c.set("name", Value(use));
      _cmd(c);
    }
  }
  std::vector<Unit*> idle;
  for (Unit* u : main) {
    if (u->state == S::IDLE) idle.push_back(u);
  }
  if (!idle.empty()) {
    Value c = Command::make("amove", clan);
    c.set("ids", ids_of(idle));
    // Uses the target's present position, so a wave hunting a moving unit follows it as soldiers
    // fall idle.
    c.set("pos", Value(target->pos));
    _cmd(c);
  }
}

void AiPlayer::_end_main(double wait) {
  const Vec2 old_rally = rally;
  for (auto& [id, role] : roles) {
    if (role != "main") continue;
    role = "home";
    const double dx = game->rng.randf_range(-120.0, 120.0);
    const double dy = game->rng.randf_range(-90.0, 90.0);
    // Each soldier gets its own offset, which spreads the returning force. Both draws happen
    // before the finite check, so a skipped order does not shift the random sequence.
    const Vec2 to = _walkable(old_rally + Vec2(dx, dy));
    if (!to.is_finite()) continue;
    Value ids{Array{}};
    ids.push(Value(id));
    Value c = Command::make("move", clan);
    c.set("ids", ids);
    c.set("pos", Value(to));
    _cmd(c);
  }
  main_kind.clear();
  main_target = -1;
  const double rest = game->rng.randf_range(90.0, 360.0) / aggression;
  // The wait is a minimum for the random rest: at aggression 1.2 a draw of 96 gives 80 s, and a
  // wait of 90 wins. An already later next_attack is never brought forward.
  next_attack = std::max(next_attack, game->time + std::max(wait, rest));
  // Computed afresh because the nearest enemy building may have changed; this also undoes forward
  // pushes. Without a castle the old point stays.
  if (Building* castle = _castle()) rally = _rally_point(*castle);
}

}  // namespace ewt
