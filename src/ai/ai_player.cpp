/*
 * Plays one clan for the computer by issuing the kind of commands a match accepts. The tick counts
 * down to the next think, which takes a fresh census of the clan's living units and buildings and
 * hands it to one step after another: peasants, village jobs, gathering, building, repairs,
 * research, training and fighting. The steps keep their decisions small, often one order per
 * think, so a plan emerges over many thinks. A clan without a base takes a separate path that
 * tries to found one and sends its idle soldiers at the nearest enemy. The clock and resource
 * stocks are read from the match, and random draws come from the match's own generator.
 */
#include "ai/ai_player.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/pmath.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// Lets the census hand back a reference for a kind the clan does not own; a local empty list would
// be gone when the call returned.
const std::vector<Building*> NO_BUILDINGS;

// Walking home with a load counts as gathering too, so such a peasant still fills its place in the
// gathering shares.
bool is_gather_state(S s) { return s == S::GATHER_GO || s == S::GATHER_WORK || s == S::RETURN; }
// Fetching materials and hauling them to the site are part of building: a
// peasant taken off in the middle of a trip leaves its site unraised.
bool is_building_state(S s) { return s == S::BUILD_GO || s == S::BUILD_WORK || s == S::FETCH || s == S::HAUL; }

Value ids_value(const std::vector<Unit*>& units) {
  Value list{Array{}};
  for (const Unit* u : units) list.push(Value(u->id));
  return list;
}

// The ids field of a command is a list even when a single unit is ordered.
Value one_id(const Unit& u) {
  Value list{Array{}};
  list.push(Value(u.id));
  return list;
}

// Stable sort by distance to a point (ties keep the list's order).
template <class T>
void sort_by_distance(std::vector<T*>& list, Vec2 to) {
  std::stable_sort(list.begin(), list.end(),
                   [to](const T* a, const T* b) { return a->pos.distance_to(to) < b->pos.distance_to(to); });
}

template <class T>
T* nearest_of(const std::vector<T*>& list, Vec2 to) {
  // Gives null for an empty list. The first entry is taken whatever its distance, and the strict
  // comparison leaves the earlier of two equally near entries in place.
  T* best = nullptr;
  double best_d = AiPlayer::INF;
  for (T* e : list) {
    const double d = e->pos.distance_to(to);
    if (best == nullptr || d < best_d) {
      best = e;
      best_d = d;
    }
  }
  return best;
}

// Any other text, water and the empty string included, gives -1, so callers must test the result
// before using it as an index.
int res_index(const std::string& res) {
  if (res == "wood") return 0;
  if (res == "food") return 1;
  if (res == "gold") return 2;
  return -1;
}

// The inverse of res_index: both orders, and that of the share array in _assign_idle, must stay
// the same.
constexpr const char* RES_KEYS[3] = {"wood", "food", "gold"};

}  // namespace

// ---------------------------------------------------------------- set-up

void AiPlayer::setup(Match& match, int player, const std::string& lvl) {
  // The match is borrowed, not owned, and must outlive this object's use of it.
  game = &match;
  clan = player;
  cfg = Defs::ai_level(lvl);
  // An unknown level name falls back to medium, for the name as well as for the settings, so the
  // temper lookup below agrees with them.
  level = cfg != nullptr ? lvl : "medium";
  if (cfg == nullptr) cfg = Defs::ai_level("medium");
  aggression = 1.0;
  courage = 1.5;
  for (const Temper& t : TEMPERS) {
    if (level == t.level) {
      aggression = t.aggression;
      courage = t.courage;
    }
  }
  // Spreads the clans' thinks over one interval so that they do not all fall on the same tick.
  // With an interval of 1.6 s, clan 0 first thinks after 2.0 s and clan 3 after 2.0 + 3 * 1.6 / 8
  // = 2.6 s.
  think_t = 2.0 + player * cfg->think / 8.0;
  wave = 0;
  next_attack = cfg->first_attack;
  next_raid = cfg->raid;
  roles.clear();
  // An infinite point means that no rally is set; _walkable and from_value rely on this.
  rally = Vec2(INF, INF);
  main_target = -1;
  main_kind.clear();
  raid_until = 0.0;
  next_patrol = 0.0;
  // Far enough in the past that the start of a match does not look like an attack: at time 0 the
  // difference is 100 s, beyond the 60 s in which _build_order answers with towers.
  attacked_t = -100.0;
  rival = -1;
  hurt_by.clear();
  last_attacker = -1;
  pushes = 0;
}

// Adds up what each other clan has cost this one. Losses without an owner, or caused by the clan
// itself, are ignored and leave the last attacker as it was.
void AiPlayer::note_loss(int by_owner, int64_t value) {
  if (by_owner < 0 || by_owner == clan) return;
  hurt_by[by_owner] += value;
  last_attacker = by_owner;
}

// Holds the schedule, the rally and the time of the last attack. Roles, the rival, the tally of
// losses and the think countdown are not written, and from_value leaves them as they are.
Value AiPlayer::to_value() const {
  Value v;
  v.set("player", Value(clan));
  v.set("wave", Value(wave));
  v.set("next_attack", Value(next_attack));
  v.set("next_raid", Value(next_raid));
  v.set("rally", Value(rally));
  v.set("attacked_t", Value(attacked_t));
  return v;
}

void AiPlayer::from_value(const Value& v) {
  // Each read below passes the present value as its fallback, so setup should run first: it
  // supplies those values and the level settings.
  if (!v.is_dict()) return;
  wave = v.get_int("wave", wave);
  next_attack = v.get_real("next_attack", next_attack);
  next_raid = v.get_real("next_raid", next_raid);
  // A rally that is not a point (or holds NaN) counts as unset.
  const Vec2 r = v.get_vec2("rally", Vec2(INF, INF));
  rally = std::isnan(r.x) || std::isnan(r.y) ? Vec2(INF, INF) : r;
  attacked_t = v.get_real("attacked_t", attacked_t);
  // Every comparison with NaN is false, so a NaN time would never come due. The plain numbers
  // serve when no level settings are loaded.
  if (std::isnan(next_attack)) next_attack = cfg != nullptr ? cfg->first_attack : 300.0;
  if (std::isnan(next_raid)) next_raid = cfg != nullptr ? cfg->raid : 150.0;
  if (std::isnan(attacked_t)) attacked_t = -100.0;
}

// ---------------------------------------------------------------- cadence

void AiPlayer::tick(double delta) {
  if (game == nullptr || !game->is_clan(clan)) return;
  think_t -= delta;
  if (think_t > 0.0 || game->players[static_cast<size_t>(clan)].defeated) return;
  // Restarts the full interval and drops the overshoot, so a long delta causes one think, not
  // several. With an interval of 1.0 and ticks of 0.4 the countdown runs 1.0, 0.6, 0.2, -0.2 and
  // the think comes after 1.2 s.
  think_t = cfg->think;
  think();
}

void AiPlayer::_cmd(Value c) {
  // Stamps the clan on the command last, so whatever the caller put there, the order goes out in
  // this clan's name.
  c.set("player", Value(clan));
  game->issue_command(c);
}

// The reference points into the census and is valid only as long as that census lives.
const std::vector<Building*>& AiPlayer::Census::of(const std::string& kind) const {
  for (const auto& [k, list] : by_kind) {
    if (k == kind) return list;
  }
  return NO_BUILDINGS;
}

// Takes a snapshot in one pass over the actors. The pointers belong to the match, and the lists
// are not refreshed during the think. Building sites not yet complete are listed too, so steps
// that need a working building must test for that themselves.
AiPlayer::Census AiPlayer::_census() const {
  Census cs;
  for (Entity* a : game->actors()) {
    if (a->dead || a->owner_id != clan) continue;
    if (a->is_unit()) {
      auto* u = static_cast<Unit*>(a);
      (u->is_pawn() ? cs.pawns : cs.army).push_back(u);
    } else if (a->is_building()) {
      auto* b = static_cast<Building*>(a);
      cs.buildings.push_back(b);
      // Kinds stand in the order in which they are first met, and _repairs walks them in that
      // order.
      auto it = std::find_if(cs.by_kind.begin(), cs.by_kind.end(), [b](const auto& e) { return e.first == b->kind; });
      if (it == cs.by_kind.end()) {
        cs.by_kind.emplace_back(b->kind, std::vector<Building*>{b});
      } else {
        it->second.push_back(b);
      }
    }
  }
  return cs;
}

Building* AiPlayer::_castle_of(int p) const {
  for (auto item : game->buildings_by_id) {
    Building* b = item.value;
    if (!b->dead && b->owner_id == p && b->kind == "castle") return b;
  }
  return nullptr;
}

// The result may be another kind of building when the clan has no castle, so code that needs a
// real castle must check the kind, as the hero order does. Null means the clan has no base.
Building* AiPlayer::_castle() const {
  if (Building* c = _castle_of(clan)) return c;
  // A field is no base: a clan left with only fields could never build
  // (no site is started with fewer than 4 peasants) nor make peasants, so it
  // rebuilds as a clan without buildings does.
  for (auto item : game->buildings_by_id) {
    Building* b = item.value;
    if (!b->dead && b->owner_id == clan && !b->is_field()) return b;
  }
  return nullptr;
}

Vec2 AiPlayer::_walkable(Vec2 p) const {
  // An unset rally is infinite and must pass through untouched, as it lies in no cell of the map.
  if (!p.is_finite()) return p;
  return WorldMap::cell_center(game->map.nearest_walkable(WorldMap::cell_of(p)));
}

// An empty string means the unit has no role; _train treats such a soldier as available.
std::string AiPlayer::role_of(EntityId id) const {
  for (const auto& [uid, role] : roles) {
    if (uid == id) return role;
  }
  return "";
}

void AiPlayer::_set_role(EntityId id, const std::string& role) {
  // Overwrites an existing entry, which keeps one role per unit; role_of would only ever find the
  // first of two.
  for (auto& entry : roles) {
    if (entry.first == id) {
      entry.second = role;
      return;
    }
  }
  roles.emplace_back(id, role);
}

// ---------------------------------------------------------------- the think

void AiPlayer::think() {
  // Without a base none of the ordinary steps run: they need a building to train at or to build
  // around.
  Building* castle = _castle();
  const Census cs = _census();
  if (castle == nullptr) {
    _remnant(cs);
    return;
  }
  PlayerState& ps = game->players[static_cast<size_t>(clan)];

  // Hero.
  if (castle->kind == "castle" && castle->complete && game->time > 0.6 * cfg->first_attack && !game->has_hero(clan) &&
      game->can_afford(clan, Defs::HERO_COST)) {
    Value c = Command::make("hero", clan);
    c.set("target", Value(castle->id));
    _cmd(c);
  }

  // Peasant production.
  std::vector<Building*> houses;
  // Peasants ordered but not yet made count as if they existed, both against the population room
  // and against the wanted number. With a cap of 30, a population of 26 and 3 ordered, the room is
  // 1.
  int64_t ordered = 0;
  for (Building* h : cs.of("house")) {
    if (!h->complete) continue;
    houses.push_back(h);
    ordered += h->pawn_orders;
  }
  const int64_t room = ps.pop_cap - ps.pop - ordered;
  if (!houses.empty() && static_cast<int64_t>(cs.pawns.size()) + ordered < cfg->pawns && room > 0) {
    // The house with the fewest orders comes first. If even that one has two waiting, no peasant
    // is ordered in this think.
    std::stable_sort(houses.begin(), houses.end(),
                     [](const Building* a, const Building* b) { return a->pawn_orders < b->pawn_orders; });
    if (houses.front()->pawn_orders < 2) {
      Value c = Command::make("pawn", clan);
      c.set("target", Value(houses.front()->id));
      _cmd(c);
    }
  }

  _village_jobs(cs);
  _assign_idle(cs);
  // The room passed here was worked out before this think's peasant order, so it does not count
  // that one.
  _build_order(cs, room, *castle);
  _repairs(cs);
  _forge(cs);
  _train(cs);
  _fight(cs.army, castle);
}

// ---------------------------------------------------------------- village jobs

Building* AiPlayer::_wild_field(Vec2 pos, double range_px) const {
  // Unowned fields nobody works: no peasant holds the field as its job.
  Building* best = nullptr;
  // Starting at the range makes one comparison do two jobs: it rejects fields at or beyond the
  // range and keeps the nearest so far.
  double best_d = range_px;
  for (auto item : game->buildings_by_id) {
    Building* b = item.value;
    if (b->dead || b->def == nullptr || !b->def->farm || b->owner_id != Defs::NEUTRAL) continue;
    const double d = pos.distance_to(b->pos);
    if (!(d < best_d)) continue;
    bool worked = false;
    // Looks at the peasants of all clans, so a field that another clan is claiming is passed over
    // as well. It comes after the distance test because it walks every unit.
    for (auto uitem : game->units_by_id) {
      const Unit* u = uitem.value;
      if (!u->dead && u->job == "farm" && u->job_id == b->id) {
        worked = true;
        break;
      }
    }
    if (worked) continue;
    best = b;
    best_d = d;
  }
  return best;
}

void AiPlayer::_village_jobs(const Census& cs) {
  std::vector<Building*> fields;
  for (const char* k : {"farm", "big_farm"}) {
    for (Building* b : cs.of(k)) {
      if (b->complete) fields.push_back(b);
    }
  }
  std::vector<Building*> wells;
  for (Building* b : cs.of("well")) {
    if (b->complete) wells.push_back(b);
  }

  // A farmer or carrier the build plan took keeps its job through the build
  // but stands idle once the site is up: it goes back to its field or well.
  for (const Unit* u : cs.pawns) {
    if (u->state != S::IDLE || u->build_target >= 0 || (u->job != "farm" && u->job != "water")) continue;
    const Entity* e = game->get_entity(u->job_id);
    const auto* b = e != nullptr && e->is_building() ? static_cast<const Building*>(e) : nullptr;
    // A farmer may hold a neutral field, since that is how a claim runs; a well must be the clan's
    // own. If the place is dead, unfinished or someone else's, the peasant gets a stop instead.
    const bool ours = b != nullptr && !b->dead && b->complete &&
                      (b->owner_id == clan || (u->job == "farm" && b->owner_id == Defs::NEUTRAL));
    Value c = Command::make(ours ? u->job : "stop", clan);
    c.set("ids", one_id(*u));
    if (ours) c.set("target", Value(b->id));
    _cmd(c);
  }

  // One wild field is claimed at a time: a farmer whose field is still neutral holds back the next
  // claim.
  bool claiming = false;
  int64_t carriers = 0;
  for (const Unit* u : cs.pawns) {
    if (u->job == "farm") {
      const Entity* f = game->get_entity(u->job_id);
      if (f != nullptr && f->owner_id == Defs::NEUTRAL) claiming = true;
    } else if (u->job == "water") {
      ++carriers;
    }
  }
  // Counts by job, so farmers still on their way to the field are included and it is not
  // overfilled.
  auto farmers_on = [&cs](EntityId fid) {
    int64_t n = 0;
    for (const Unit* u : cs.pawns) {
      if (u->job == "farm" && u->job_id == fid) ++n;
    }
    return n;
  };

  std::vector<Unit*> free;
  for (Unit* u : cs.pawns) {
    // A peasant with cargo is passed over until it has emptied its hands.
    if (!u->job.empty() || u->cargo != 0) continue;
    if (u->state == S::IDLE || u->state == S::GATHER_GO || u->state == S::GATHER_WORK) free.push_back(u);
  }
  // Idle peasants go first, so that send(0, ...) disturbs gatherers only when nobody is idle. The
  // sorts by distance further down replace this order.
  std::stable_sort(free.begin(), free.end(),
                   [](const Unit* a, const Unit* b) { return a->state == S::IDLE && b->state != S::IDLE; });

  // Field and water jobs never take the last KEEP_GATHERING peasants without
  // a job: a clan whose every peasant farms or carries water gathers no wood,
  // so it can never pay for another peasant and stalls for good.
  int64_t unjobbed = 0;
  for (const Unit* u : cs.pawns) unjobbed += u->job.empty() ? 1 : 0;
  // Counts every peasant without a job, not just the free ones. If the reserve were 3 and 5 had no
  // job, two could be taken before this turns false.
  auto may_take = [&unjobbed]() { return unjobbed > KEEP_GATHERING; };
  // A clan that has fallen below the reserve (peasants lost) frees one
  // farmer per think, else one carrier while another carrier stays; the
  // gathering shares place it. The first carrier is always allowed (below):
  // without water no peasant or soldier can be paid for.
  if (unjobbed < KEEP_GATHERING) {
    Unit* freed = nullptr;
    int64_t carrying = 0;
    for (const Unit* u : cs.pawns) carrying += u->job == "water" ? 1 : 0;
    // Searches from the end of the census; the carrier loop below runs only if no farmer was
    // found. The freed peasant is not in the free list, which was filled earlier, so no later step
    // here gives it a new job in this think.
    for (auto it = cs.pawns.rbegin(); it != cs.pawns.rend() && freed == nullptr; ++it) {
      if ((*it)->job == "farm") freed = *it;
    }
    for (auto it = cs.pawns.rbegin(); it != cs.pawns.rend() && freed == nullptr && carrying > 1; ++it) {
      if ((*it)->job == "water") freed = *it;
    }
    if (freed != nullptr) {
      Value c = Command::make("stop", clan);
      c.set("ids", one_id(*freed));
      _cmd(c);
    }
  }

  auto send = [this, &free, &unjobbed](size_t i, const char* type, const Entity& target) {
    // Catching a horse is an errand, not a lasting job, so it does not use up the reserve.
    if (std::string(type) != "catch") --unjobbed;
    Value c = Command::make(type, clan);
    c.set("ids", one_id(*free[i]));
    c.set("target", Value(target.id));
    _cmd(c);
    // Must come last: the unit is read through its index above, and removing it keeps it from
    // getting a second order in this step.
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
  };

  // Fields of our own: fill each up to its farmers.
  for (Building* f : fields) {
    int64_t n = farmers_on(f->id);
    while (n < f->def->farmers && !free.empty() && may_take()) {
      send(0, "farm", *f);
      ++n;
    }
  }

  // Claim a wild field when we have fewer than wanted.
  const double t = game->time;
  // One field up to 200 s, two up to 400 s, then three. Only the clan's own complete fields count
  // towards it.
  const size_t wanted_fields = t < 200.0 ? 1 : (t < 400.0 ? 2 : 3);
  const std::vector<Building*>& castles = cs.of("castle");
  if (fields.size() < wanted_fields && !claiming && !free.empty() && !castles.empty() && may_take()) {
    if (Building* wf = _wild_field(castles.front()->pos, 2600.0)) {
      sort_by_distance(free, wf->pos);
      send(0, "farm", *wf);
    }
  }

  // Horses for a stable with room.
  Building* stable = nullptr;
  for (Building* b : cs.of("stable")) {
    if (b->complete && b->horses < b->def->horses) {
      stable = b;
      break;
    }
  }
  // One horse catcher at a time.
  const bool catching = std::any_of(cs.pawns.begin(), cs.pawns.end(), [](const Unit* u) { return u->state == S::CATCH; });
  if (stable != nullptr && !free.empty() && !catching) {
    if (ResourceNode* horse = game->nearest_wild_horse(stable->pos, 3500.0)) {
      sort_by_distance(free, horse->pos);
      send(0, "catch", *horse);
    }
  }

  // Water carriers.
  int64_t wanted = wells.empty() ? 0 : 1 + static_cast<int64_t>(fields.size());
  // The base number is one carrier and one more per field. With two fields and 30 water, that
  // makes 1 + 2 + 1 = 4 carriers.
  if (game->players[static_cast<size_t>(clan)].res.get("water") < 40) ++wanted;
  while (carriers < wanted && !free.empty() && !wells.empty() && (carriers == 0 || may_take())) {
    Building* well = nearest_of(wells, free.front()->pos);
    send(0, "water", *well);
    ++carriers;
  }
}

// ---------------------------------------------------------------- gathering shares

void AiPlayer::_assign_idle(const Census& cs) {
  // Index 0 is wood, 1 food and 2 gold in all the arrays here, as in res_index.
  std::array<std::vector<Unit*>, 3> gatherers;
  std::array<int64_t, 3> count{0, 0, 0};
  for (Unit* u : cs.pawns) {
    const int r = res_index(u->res_kind);
    if (!u->job.empty() || r < 0 || !is_gather_state(u->state)) continue;
    gatherers[static_cast<size_t>(r)].push_back(u);
    ++count[static_cast<size_t>(r)];
  }
  const ResourceBundle& stock = game->players[static_cast<size_t>(clan)].res;
  // The shares need not add up to 1, as they are only compared. With 700 wood, 50 food and 200
  // gold they become 0.0875, 0.45 and 0.35, so of 20 peasants about 1.75, 9 and 7 are wanted.
  std::array<double, 3> share{0.35, 0.30, 0.35};
  for (size_t i = 0; i < 3; ++i) {
    const int64_t have = stock.get(RES_KEYS[i]);
    if (have > 600) share[i] *= 0.25;
    if (have < 60) share[i] *= 1.5;
  }
  const double all = static_cast<double>(cs.pawns.size());
  // Positive when a resource has too few gatherers, negative when it has too many. The total
  // includes peasants with other jobs, although the counts do not.
  auto gap = [&](size_t i) { return share[i] * all - static_cast<double>(count[i]); };
  auto most_needed = [&]() {
    size_t best = 0;
    for (size_t i = 1; i < 3; ++i) {
      if (gap(i) > gap(best)) best = i;
    }
    return best;
  };
  auto most_spare = [&]() {
    size_t best = 0;
    for (size_t i = 1; i < 3; ++i) {
      if (gap(i) < gap(best)) best = i;
    }
    return best;
  };

  std::vector<Unit*> idle;
  for (Unit* u : cs.pawns) {
    if (u->state == S::IDLE && u->job.empty()) idle.push_back(u);
  }
  // With nobody idle, one empty-handed gatherer may change over, but only if one side is short by
  // a whole peasant and the other over by one; smaller gaps would send peasants back and forth.
  // With 20 peasants, plain shares and 9, 6 and 5 gatherers, the gaps are -2, 0 and 2, so one goes
  // from wood to gold.
  if (idle.empty()) {
    const size_t need = most_needed();
    const size_t spare = most_spare();
    if (gap(need) >= 1.0 && gap(spare) <= -1.0) {
      for (Unit* u : gatherers[spare]) {
        if (u->cargo == 0) {
          idle.push_back(u);
          --count[spare];
          break;
        }
      }
    }
  }

  for (Unit* u : idle) {
    // Asked anew for each peasant, because the count raised at the end of the loop may have
    // changed which resource is shortest.
    const size_t need = most_needed();
    ResourceNode* node = game->nearest_resource(RES_KEYS[need], u->pos, 2600.0);
    if (node == nullptr) node = game->nearest_resource("wood", u->pos, 3000.0);
    if (node == nullptr) continue;
    Value c = Command::make("gather", clan);
    c.set("ids", one_id(*u));
    c.set("target", Value(node->id));
    _cmd(c);
    // Counts what the node really gives, which is wood when the fallback was used, not the
    // resource that was wanted.
    const int r = res_index(node->res);
    if (r >= 0) ++count[static_cast<size_t>(r)];
  }
}

// ---------------------------------------------------------------- building

AiPlayer::Mix AiPlayer::_enemy_mix() const {
  Mix mix;
  for (auto item : game->units_by_id) {
    const Unit* u = item.value;
    if (u->dead || u->is_pawn() || u->owner_id == clan || u->owner_id == Defs::GOBLINS || u->def == nullptr) continue;
    // With a rival chosen only its soldiers count; with -1 those of all other clans do, goblins
    // excepted.
    if (rival >= 0 && u->owner_id != rival) continue;
    if (u->def->range > 100.0) {
      ++mix.ranged;
    } else {
      ++mix.melee;
    }
  }
  return mix;
}

Cell AiPlayer::_find_spot(const Building& castle, Cell size) {
  const Cell c(castle.cell.x + 2, castle.cell.y + 1);
  // Tries 24 random directions on each ring from 5 to 15 cells out, so nearer spots win. Every try
  // draws from the match's generator, so changing the number of tries shifts all later draws.
  for (int r = 5; r <= 15; ++r) {
    for (int i = 0; i < 24; ++i) {
      const double angle = game->rng.randf_range(0.0, pmath::TAU);
      const double dx = pmath::cos(angle) * r;
      const double dy = pmath::sin(angle) * r;
      const Cell p(c.x + static_cast<int>(pmath::round_half_away(dx)), c.y + static_cast<int>(pmath::round_half_away(dy)));
      // Asks for one clear cell on every side, which leaves lanes between buildings: a 3 by 2
      // building needs 5 by 4 free cells.
      if (game->map.can_place(Cell(p.x - 1, p.y - 1), Cell(size.x + 2, size.y + 2))) return p;
    }
  }
  return Cell(-1, -1);
}

void AiPlayer::_build_order(const Census& cs, int64_t room, const Building& castle) {
  const double t = game->time;
  const PlayerState& ps = game->players[static_cast<size_t>(clan)];
  const int64_t wood = ps.res.get("wood");
  const int64_t food = ps.res.get("food");
  auto n = [&cs](const char* k) { return static_cast<int64_t>(cs.count(k)); };
  const bool rich = wood > 600 && food > 400;
  // Sets how many barracks the late game aims for. At 600 s with 15 buildings and a rich stock, 1
  // + 2 + 2 + 1 = 6 is cut to 5.
  const int64_t halls = std::clamp<int64_t>(1 + pmath::whole(t / 300.0) + static_cast<int64_t>(cs.buildings.size()) / 7 +
                                                (rich ? 1 : 0),
                                            1, 5);
  const Mix foe = _enemy_mix();

  // A list of wishes by priority, of which only the first is acted on in a think. The order of
  // these lines is therefore the build order.
  std::vector<std::string> plan;
  if (n("castle") == 0) plan.emplace_back("castle");
  if (n("house") == 0) plan.emplace_back("house");
  if (t - attacked_t < 60.0 && n("tower") < 3) plan.emplace_back("tower");
  if ((room <= 5 || (room <= 10 && wood > 500)) && ps.pop_cap < game->pop_limit) plan.emplace_back("house");
  if (t > 35.0 && n("well") == 0) plan.emplace_back("well");
  if (t > 40.0 && n("barracks") == 0) plan.emplace_back("barracks");
  if (t > 150.0 && n("storehouse") < (t >= 400.0 ? 2 : 1)) plan.emplace_back("storehouse");
  if (t > 320.0 && n("armory") == 0) plan.emplace_back("armory");
  if (t > 380.0 && n("stable") == 0) plan.emplace_back("stable");
  if (t > 130.0 && n("archery") == 0) plan.emplace_back("archery");
  if (t > 240.0 && n("tower") == 0) plan.emplace_back("tower");
  // The answers to the enemy's mix jump the queue. Seven ranged against three melee gives 7 > 6
  // and asks for a stable. This and the next condition cannot both hold.
  if (t > 200.0 && foe.ranged > foe.melee + 3 && n("stable") == 0) plan.insert(plan.begin(), "stable");
  if (t > 200.0 && foe.melee > foe.ranged + 4 && n("archery") < 2) plan.insert(plan.begin(), "archery");
  if (t > 320.0 && n("barracks") < halls) plan.emplace_back("barracks");
  if (t > 420.0 && n("archery") < halls - 1) plan.emplace_back("archery");
  if (t > 420.0 && n("monastery") == 0) plan.emplace_back("monastery");

  if (plan.empty()) return;
  const std::string& head = plan.front();
  const bool site_open = std::any_of(cs.buildings.begin(), cs.buildings.end(), [](const Building* b) { return !b->complete; });
  // One site at a time, except that houses and towers need not wait for an open one.
  if (site_open && head != "house" && head != "tower") return;
  if (cs.pawns.size() < 4) return;
  const BuildingDef* row = Defs::building_def(head);
  // If the first wish cannot be paid for, nothing cheaper is built in its place, so the stock can
  // grow towards it.
  if (row == nullptr || !game->can_afford(clan, row->cost)) return;
  const Cell spot = _find_spot(castle, Cell(row->w, row->h));
  if (spot.x < 0 && spot.y < 0) return;

  std::vector<Unit*> builders;
  for (Unit* u : cs.pawns) {
    // Farmers and carriers may be taken as well; _village_jobs sends them back to their work
    // afterwards.
    if (!is_building_state(u->state)) builders.push_back(u);
  }
  if (builders.empty()) return;
  sort_by_distance(builders, castle.pos);
  if (builders.size() > 2) builders.resize(2);
  Value c = Command::make("build", clan);
  c.set("ids", ids_value(builders));
  c.set("kind", Value(head));
  c.set("cell", Value(spot));
  _cmd(c);
}

// ---------------------------------------------------------------- repairs

void AiPlayer::_repairs(const Census& cs) {
  for (const auto& [kind, list] : cs.by_kind) {
    for (Building* b : list) {
      if (!b->complete || b->kind == "wall") continue;
      // A building with 500 hit points is left alone above 300 unless it burns.
      if (b->hp > 0.6 * b->max_hp && !b->burning()) continue;
      if (game->nearest_enemy(*b, 500.0) != nullptr) continue;
      const auto helpers =
          std::count_if(cs.pawns.begin(), cs.pawns.end(), [b](const Unit* u) { return u->build_target == b->id; });
      if (helpers >= 2) continue;
      std::vector<Unit*> free;
      for (Unit* u : cs.pawns) {
        if (u->cargo == 0 && u->job.empty() && u->state != S::TRAIN_GO && u->build_target < 0) free.push_back(u);
      }
      if (Unit* u = nearest_of(free, b->pos)) {
        Value c = Command::make("assist", clan);
        c.set("ids", one_id(*u));
        c.set("target", Value(b->id));
        _cmd(c);
      }
      // Ends the step at the first building that needs a hand, even if no peasant was free, so at
      // most one helper is sent per think.
      return;
    }
  }
}

// ---------------------------------------------------------------- research

void AiPlayer::_forge(const Census& cs) {
  const PlayerState& ps = game->players[static_cast<size_t>(clan)];
  for (Building* b : cs.of("armory")) {
    if (!b->complete || !b->queue.empty()) continue;
    for (const char* key : FORGE_ORDER) {
      if (ps.has_upgrade(key)) continue;
      const UpgradeDef* up = Defs::upgrade(key);
      // Keeps 120 gold in reserve: an upgrade costing 200 gold waits until there are 320.
      if (up != nullptr && ps.res.get("gold") >= up->cost.get("gold") + 120 && game->can_afford(clan, up->cost)) {
        Value c = Command::make("research", clan);
        c.set("target", Value(b->id));
        c.set("key", Value(key));
        _cmd(c);
      }
      // Only the first missing upgrade is considered, so one that is too dear holds back those
      // after it and the order is kept.
      break;
    }
  }
}

// ---------------------------------------------------------------- training

void AiPlayer::_train(const Census& cs) {
  if (cs.pawns.size() < 8) return;
  const PlayerState& ps = game->players[static_cast<size_t>(clan)];
  int64_t walking = 0;
  for (const Unit* u : cs.pawns) walking += u->state == S::TRAIN_GO ? 1 : 0;
  for (const Unit* u : cs.army) walking += u->state == S::TRAIN_GO ? 1 : 0;
  // Counts those already walking to be trained, and allows fewer of them while food is short.
  const int64_t limit = ps.res.get("food") < 300 ? 2 : 5;
  if (walking >= limit) return;

  int ranged = 0;
  int melee = 0;
  for (auto item : game->units_by_id) {
    const Unit* u = item.value;
    if (u->dead || u->is_pawn() || u->owner_id == clan || u->owner_id == Defs::GOBLINS || u->def == nullptr) continue;
    if (u->def->range > 100.0) {
      ++ranged;
    } else {
      ++melee;
    }
  }
  // Equal numbers count in favour of ranged troops. Unlike _enemy_mix, the count above covers all
  // other clans even when a rival is chosen.
  const bool want_ranged = melee >= ranged;
  auto own = [&cs](const char* kind) {
    return std::count_if(cs.army.begin(), cs.army.end(), [kind](const Unit* u) { return u->kind == kind; });
  };
  const auto archers = own("archer");
  const auto warriors = own("warrior");
  const auto sieges = own("siege");
  const auto monks = own("monk");
  const auto raiders = own("raider");
  const bool has_lancer = own("lancer") > 0;
  const double t = game->time;

  struct Option {
    std::string walker;
    Building* at;
    ResourceBundle cost;
    double weight;
  };
  std::vector<Option> options;
  // The cost is used only to test whether the option is affordable; the stable passes true and so
  // is never held back by it.
  auto add = [&options](const std::string& walker, Building* b, double weight, bool free_of_cost = false) {
    const TrainRow* row = Defs::train_row(b->kind, walker);
    options.push_back(Option{walker, b, free_of_cost || row == nullptr ? ResourceBundle{} : row->cost, weight});
  };
  for (Building* b : cs.of("barracks")) {
    if (!b->complete || b->queue.size() >= 3) continue;
    add("pawn", b, want_ranged ? 2.0 : 4.0);
    if (archers > 3 && !want_ranged) add("archer", b, 3.0);
  }
  for (Building* b : cs.of("archery")) {
    if (!b->complete || b->queue.size() >= 3) continue;
    add("pawn", b, want_ranged ? 4.0 : 2.0);
    if (warriors > 2 && t > 300.0) add("warrior", b, want_ranged ? 1.5 : 3.0);
  }
  for (Building* b : cs.of("armory")) {
    if (b->complete && b->queue.empty() && sieges < 2 && t > 480.0) add("pawn", b, 2.5);
  }
  for (Building* b : cs.of("monastery")) {
    if (!b->complete || !b->queue.empty()) continue;
    // Aims at about one monk per six soldiers: with 2 monks and an army of 13, 12 < 13 asks for
    // another.
    if (monks * 6 < static_cast<int64_t>(cs.army.size())) add("pawn", b, 3.0);
    if (warriors > 2 && raiders < 4 && t > 360.0) add("warrior", b, 2.5);
  }
  for (Building* b : cs.of("stable")) {
    if (b->complete && b->queue.empty() && b->horses >= 1) add(has_lancer ? "lancer" : "warrior", b, 3.5, true);
  }
  for (Option& o : options) {
    // The random factor lets a weaker choice win at times: a weight of 2.0 can reach 2.8 while 4.0
    // drops to 2.4.
    const double f = game->rng.randf_range(0.6, 1.4);
    o.weight *= f;
  }
  std::stable_sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.weight > b.weight; });

  auto usable = [](const Unit* u) { return !is_building_state(u->state) && u->state != S::TRAIN_GO; };
  for (const Option& o : options) {
    if (!game->can_afford(clan, o.cost)) continue;
    std::vector<Unit*> cands;
    if (o.walker == "pawn") {
      for (Unit* u : cs.pawns) {
        if (usable(u)) cands.push_back(u);
      }
    } else {
      for (Unit* u : cs.army) {
        if (u->kind != o.walker || !usable(u)) continue;
        const std::string role = role_of(u->id);
        // Soldiers with any role but home are left to that task and not pulled out for training.
        if ((role.empty() || role == "home") && o.at->can_take(*u)) cands.push_back(u);
      }
    }
    Unit* u = nearest_of(cands, o.at->pos);
    if (u == nullptr) continue;
    Value c = Command::make("train", clan);
    c.set("ids", one_id(*u));
    c.set("target", Value(o.at->id));
    _cmd(c);
    // One trainee per think; an option that is too dear or has no candidate falls through to the
    // next.
    return;
  }
}

// ---------------------------------------------------------------- remnant

void AiPlayer::_remnant(const Census& cs) {
  const BuildingDef* house = Defs::building_def("house");
  const BuildingDef* castle = Defs::building_def("castle");
  const bool building_now =
      std::any_of(cs.pawns.begin(), cs.pawns.end(), [](const Unit* u) { return is_building_state(u->state); });
  if (!cs.pawns.empty() && house != nullptr && game->can_afford(clan, house->cost) && !building_now) {
    // A castle is preferred when it can be paid for, but the price of a house is the least needed
    // to start.
    const BuildingDef* row = castle != nullptr && game->can_afford(clan, castle->cost) ? castle : house;
    const Cell start = WorldMap::cell_of(cs.pawns.front()->pos);
    // Takes the first offset from the first peasant's cell where the building fits; if none fits,
    // a later think tries again.
    for (const Cell& off : SPIRAL) {
      const Cell at(start.x + off.x, start.y + off.y);
      if (!game->map.can_place(at, Cell(row->w, row->h))) continue;
      std::vector<Unit*> crew(cs.pawns.begin(), cs.pawns.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(3, cs.pawns.size())));
      Value c = Command::make("build", clan);
      c.set("ids", ids_value(crew));
      c.set("kind", Value(row->kind));
      c.set("cell", Value(at));
      _cmd(c);
      break;
    }
  }
  std::vector<Unit*> idle;
  for (Unit* u : cs.army) {
    if (u->state == S::IDLE) idle.push_back(u);
  }
  if (idle.empty()) return;
  // The search starts from the first idle soldier, and the whole idle group is sent to where that
  // enemy stands now.
  if (Entity* foe = game->nearest_enemy(*idle.front(), 6000.0)) {
    Value c = Command::make("amove", clan);
    c.set("ids", ids_value(idle));
    c.set("pos", Value(foe->pos));
    _cmd(c);
  }
}

}  // namespace ewt
