// The command set: the one entry for orders, a table with one handler per
// command type (after the shared part: parsing, the issuing clan's own units
// and building, and paying or saying why not), refusals, spread group moves
// and deferred paths.
//
// Every command passes Command::parse first, so a record from a peer that is
// malformed in any way is dropped before it can touch the battle. Commands
// that pass check ownership, room, placement and cost; a refusal goes
// through _say and changes nothing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/format.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// Sets the match's deferral for as long as it lives, and clears it on every
// way out.
class DeferPaths {
 public:
  // The flag covers just the scope of the guard, so orders given while it lives run with deferral
  // on, and an early return or an exception can't leave it set.
  explicit DeferPaths(Match& m) : m_(m) { m_.defer_paths = true; }
  // Writes false instead of restoring the earlier value, so scopes must not nest: the inner one's
  // end would switch deferral off for the rest of the outer one.
  ~DeferPaths() { m_.defer_paths = false; }
  // A copy would clear the flag when it died, while the first guard was still in use.
  DeferPaths(const DeferPaths&) = delete;
  DeferPaths& operator=(const DeferPaths&) = delete;

 private:
  Match& m_;
};

// A recruit's or catcher's distance: idle units count half, so they are
// preferred at up to twice the distance.
double pick_distance(const Unit& u, Vec2 to) {
  // An idle unit 300 px away counts as 150 and wins over a busy one at 200 px.
  const double d = u.pos.distance_to(to);
  return u.state == S::IDLE ? d * 0.5 : d;
}

}  // namespace

// ---------------------------------------------------------------- entry

void Match::issue_command(const Value& cmd) {
  const Value& player = cmd.is_dict() ? cmd.get("player") : cmd;
  // In a lockstep match the local player's own orders go to the lockstep object and not straight
  // into the queue. Records of other players, and every record when there is no lockstep, are
  // queued here unparsed, since _apply does the parsing.
  if (lockstep && player.is_int() && player.as_int() == Defs::LOCAL) {
    lockstep->local(cmd);
    return;
  }
  command_queue.push_back(cmd);
}

void Match::_apply(const Value& cmd) {
  // Parsing gets the map and the number of players, so a record is judged against this very match.
  // An empty result ends the matter silently, without a toast.
  std::optional<Command> c = Command::parse(cmd, map, static_cast<int>(players.size()), Defs::GOBLINS);
  if (!c) return;
  _apply_parsed(*c);
}

// ---------------------------------------------------------------- purse

bool Match::can_afford(int p, const ResourceBundle& cost) const {
  // is_clan has to come first: it keeps owners that are not clans, such as neutral ones, from
  // being used as an index into players.
  return is_clan(p) && players[static_cast<size_t>(p)].res.covers(cost);
}

// Returns true when the cost has been taken, not merely when it could be. A caller that then fails
// to deliver must give it back with refund, as _cmd_build and _cmd_wall do.
bool Match::pay(int p, const ResourceBundle& cost) {
  return is_clan(p) && players[static_cast<size_t>(p)].res.pay(cost);
}

// Handlers may call this for any clan: refusals are shown to the local player alone, and a match
// without a hud stays silent. The goblin faction gets the toast and the error sound but no voice.
void Match::_say(int p, const std::string& text) {
  if (p != Defs::LOCAL || !hud) return;
  presenter_->toast(text);
  presenter_->play("error", std::nullopt);
  if (faction_of(p) != "goblin") presenter_->voice("voice_cant", std::nullopt, 2500);
}

// Pawns ordered but not yet trained, over all living buildings of the clan. _cmd_pawn and
// _cmd_hero add this to the current population so that queued pawns hold their room: with 18 of 20
// places used and 2 pawns ordered, the next order is refused.
int64_t Match::_queued_pop(int p) const {
  int64_t n = 0;
  for (auto item : buildings_by_id) {
    const Building* b = item.value;
    if (!b->dead && b->owner_id == p) n += b->pawn_orders;
  }
  return n;
}

void Match::_auto_train(Unit& u, Building& b) {
  const TrainRow* row = Defs::train_row(b.kind, u.kind);
  ResourceBundle cost = row != nullptr ? row->cost : ResourceBundle{};
  u.order_train(b);
  // The order stands even if the clan can't pay. train_paid is written only after a successful
  // payment, so it records nothing that was not taken from the purse.
  if (pay(u.owner_id, cost)) u.train_paid = cost;
}

// ---------------------------------------------------------------- group moves

void Match::_spread_orders(const std::vector<Unit*>& units, Vec2 goal, UnitOrder order) {
  const size_t n = units.size();
  if (n == 0) return;
  // A lone unit gets the exact goal, with no cell search, no group and no deferral from this
  // function.
  if (n == 1) {
    (units[0]->*order)(goal);
    return;
  }

  // Free cells around the goal, breadth first through walkable cells only.
  const Cell start = map.nearest_walkable(map.cell_of(goal));
  std::vector<Cell> free;
  if (map.walkable(start)) {
    std::vector<uint8_t> seen(static_cast<size_t>(map.width()) * static_cast<size_t>(map.height()), 0);
    std::deque<Cell> open{start};
    seen[static_cast<size_t>(map.idx(start))] = 1;
    static constexpr std::array<Cell, 4> STEPS = {Cell(-1, 0), Cell(1, 0), Cell(0, -1), Cell(0, 1)};
    // Collects up to three cells per unit, 12 for a group of 4, so that each has a choice. The
    // search may end with fewer cells than units, in a small pocket for instance, and the loop
    // below allows for that.
    while (!open.empty() && free.size() < 3 * n) {
      const Cell c = open.front();
      open.pop_front();
      free.push_back(c);
      for (const Cell& s : STEPS) {
        const Cell nb = c + s;
        if (!map.walkable(nb)) continue;
        const size_t i = static_cast<size_t>(map.idx(nb));
        if (seen[i] != 0) continue;
        const double dx = nb.x - start.x;
        const double dy = nb.y - start.y;
        // Limits the search to a circle of 12 cells around the start. A rejected cell is not
        // marked as seen, which does no harm because it fails the same test again.
        if (std::sqrt(dx * dx + dy * dy) >= 12.0) continue;
        seen[i] = 1;
        open.push_back(nb);
      }
    }
  }

  Vec2 centre;
  for (const Unit* u : units) centre += u->pos;
  centre = centre / static_cast<double>(n);
  double spread = 0.0;
  for (const Unit* u : units) spread = std::max(spread, u->pos.distance_to(centre));
  // Shrinks a scattered group but never stretches a tight one. For 4 units the allowed radius is 1
  // + 2 * 0.8 = 2.6 tiles: a spread of 5.2 tiles gives 0.5, a spread of 2 tiles is capped at 1 and
  // keeps its shape. The lower bound of 1 on the spread prevents a division by zero when all units
  // stand on one point.
  const double squeeze =
      std::min(1.0, Defs::TILE * (1.0 + std::sqrt(static_cast<double>(n)) * 0.8) / std::max(1.0, spread));

  // All units of the order share this one record, which lists every member's id.
  auto group = std::make_shared<MoveGroup>();
  for (const Unit* u : units) group->ids.push_back(u->id);

  // Units nearest the centre choose their cells first, so the middle of the formation is filled
  // before its edge. The id settles equal distances, so the outcome doesn't hang on the order of
  // selection. The copy leaves the caller's list as it was.
  std::vector<Unit*> order_list = units;
  std::stable_sort(order_list.begin(), order_list.end(), [&](const Unit* a, const Unit* b) {
    const double da = a->pos.distance_squared_to(centre);
    const double db = b->pos.distance_squared_to(centre);
    if (da != db) return da < db;
    return a->id < b->id;
  });

  // Declared after the early returns and before the loop, so that every order given below runs
  // with deferral on.
  DeferPaths defer(*this);
  for (Unit* u : order_list) {
    // Used when the free cells have run out or none were found: the remaining units all head for
    // the start cell.
    Vec2 dest = map.cell_center(start);
    if (!free.empty()) {
      // The unit's place in the group, carried over to the goal. With a squeeze of 0.5, a unit 200
      // px left of the centre wants a spot 100 px left of the goal and takes the free cell closest
      // to it.
      const Vec2 want = goal + (u->pos - centre) * squeeze;
      size_t best = 0;
      double best_d = std::numeric_limits<double>::infinity();
      for (size_t i = 0; i < free.size(); ++i) {
        const double d = map.cell_center(free[i]).distance_squared_to(want);
        if (d < best_d) {
          best_d = d;
          best = i;
        }
      }
      dest = map.cell_center(free[best]);
      // A cell given away leaves the list, so no two units of the group receive the same free
      // cell.
      free.erase(free.begin() + static_cast<std::ptrdiff_t>(best));
    }
    (u->*order)(dest);
    u->group = group;
  }
}

void Match::_plan_paths() {
  int budget = PATHS_PER_TICK;
  // The first path of a call is planned whatever path_budget_left says, so the queue keeps moving
  // even under heavy load. After that, both the count and that budget must allow another.
  while (budget > 0 && !path_queue.empty() && (budget == PATHS_PER_TICK || path_budget_left())) {
    const EntityId id = path_queue.front();
    path_queue.pop_front();
    Unit* const* slot = units_by_id.find(id);
    // Queue entries are ids, not pointers, because a unit may be gone by its turn. Such entries,
    // and those of units that died or no longer wait, are dropped without using up the budget.
    if (slot == nullptr) continue;
    Unit* u = *slot;
    if (u->dead || !u->path_wait || u->path.empty()) continue;
    // While a unit waits, the last point of its provisional path is its destination. It must be
    // read before the path is replaced, and the search starts from where the unit stands now, not
    // from where it was ordered.
    const Vec2 dest = u->path.back();
    u->path = map.find_path(u->pos, dest);
    u->path_i = 0;
    u->path_wait = false;
    --budget;
  }
}

// ---------------------------------------------------------------- applying

// One row per command type, in the order of the rules: its name and its
// handler.
struct Match::CommandRow {
  std::string_view type;
  void (Match::*apply)(const Applying&);
};

const Match::CommandRow* Match::command_row(const std::string& type) {
  // The table is static, so the returned pointer stays valid. A new command type needs a row here:
  // without one, _apply_parsed drops the command silently.
  static constexpr CommandRow ROWS[] = {
      {"move", &Match::_cmd_move},
      {"amove", &Match::_cmd_move},
      {"stop", &Match::_cmd_stop},
      {"attack", &Match::_cmd_attack},
      {"gather", &Match::_cmd_gather},
      {"garrison", &Match::_cmd_garrison},
      {"release", &Match::_cmd_release},
      {"recruit", &Match::_cmd_recruit},
      {"train", &Match::_cmd_train},
      {"assist", &Match::_cmd_assist},
      {"build", &Match::_cmd_build},
      {"wall", &Match::_cmd_wall},
      {"turn", &Match::_cmd_turn},
      {"relocate", &Match::_cmd_relocate},
      {"pawn", &Match::_cmd_pawn},
      {"auto", &Match::_cmd_auto},
      {"horses", &Match::_cmd_horses},
      {"hero", &Match::_cmd_hero},
      {"catch", &Match::_cmd_catch},
      {"farm", &Match::_cmd_farm},
      {"water_shore", &Match::_cmd_water_shore},
      {"water", &Match::_cmd_water},
      {"surrender", &Match::_cmd_surrender},
      {"research", &Match::_cmd_research},
      {"rally", &Match::_cmd_rally},
      {"power", &Match::_cmd_power},
  };
  for (const CommandRow& r : ROWS) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

void Match::_apply_parsed(const Command& c) {
  const CommandRow* row = command_row(c.type);
  if (row == nullptr) return;
  // The shared part: the issuing clan's own units among the ids (each once,
  // in the order given), the target, and the target as one of its buildings.
  Applying x{c, c.player, {}, nullptr, nullptr};
  for (EntityId id : c.ids) {
    Entity* e = get_entity(id);
    if (e == nullptr || !e->is_unit() || e->owner_id != x.p) continue;
    auto* u = static_cast<Unit*>(e);
    // A repeated id would count twice further on: in a garrison order it would use up two places,
    // in a group move two cells. The ids 4, 4, 7 yield two units.
    if (std::find(x.units.begin(), x.units.end(), u) == x.units.end()) x.units.push_back(u);
  }
  x.target = c.target >= 0 ? get_entity(c.target) : nullptr;
  if (x.target != nullptr && x.target->is_building() && x.target->owner_id == x.p) {
    // Handlers rely on this as their ownership check: own is null for a missing target, a unit, a
    // resource or another clan's building.
    x.own = static_cast<Building*>(x.target);
  }
  (this->*row->apply)(x);
}

bool Match::_pay_or_say(int p, const ResourceBundle& cost, const std::string& refusal) {
  if (pay(p, cost)) return true;
  _say(p, refusal);
  return false;
}

// ---------------------------------------------------------------- the handlers

void Match::_cmd_move(const Applying& x) {
  const Command& c = x.c;
  const std::string& t = x.c.type;
  const std::vector<Unit*>& units = x.units;
  // Both command types share the spreading and differ only in the unit method that is called with
  // each destination.
  _spread_orders(units, c.pos, t == "move" ? &Unit::order_move : &Unit::order_attack_move);
}

void Match::_cmd_stop(const Applying& x) {
  const std::vector<Unit*>& units = x.units;
  for (Unit* u : units) u->order_stop();
}

void Match::_cmd_attack(const Applying& x) {
  const int p = x.p;
  const std::vector<Unit*>& units = x.units;
  Entity* target = x.target;
  // Only an enemy of the issuing clan can be attacked.
  if (target == nullptr || !target->is_enemy_of(p) || target->is_resource()) return;
  // The chosen target stays at index 0 and its neighbours follow by distance, so earlier entries
  // are filled first. A building has no neighbours added, so all attackers go for it.
  std::vector<Entity*> foes{target};
  if (target->is_unit()) {
    std::vector<Unit*> near;
    for (auto item : units_by_id) {
      Unit* o = item.value;
      if (o == target || o->dead || o->owner_id != target->owner_id) continue;
      if (o->pos.distance_to(target->pos) < 360.0) near.push_back(o);
    }
    std::stable_sort(near.begin(), near.end(), [&](const Unit* a, const Unit* b) {
      const double da = a->pos.distance_squared_to(target->pos);
      const double db = b->pos.distance_squared_to(target->pos);
      if (da != db) return da < db;
      return a->id < b->id;
    });
    foes.insert(foes.end(), near.begin(), near.end());
  }
  std::vector<Unit*> sorted = units;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Unit* a, const Unit* b) {
    const double da = a->pos.distance_squared_to(target->pos);
    const double db = b->pos.distance_squared_to(target->pos);
    if (da != db) return da < db;
    return a->id < b->id;
  });
  std::vector<int> taken(foes.size(), 0);
  const Vec2 spot = target->pos;
  for (Unit* u : sorted) {
    // The limit depends on the attacker, but the counts in taken are shared by melee and ranged
    // units.
    const int cap = u->def != nullptr && u->def->melee() ? MELEE_SLOTS : 3;
    size_t pick = foes.size();
    for (size_t i = 0; i < foes.size(); ++i) {
      if (taken[i] < cap) {
        pick = i;
        break;
      }
    }
    if (pick == foes.size()) {
      // Every foe is full for this unit, so it joins the least crowded one, the earliest on a tie.
      // Ten ranged units against three foes are dealt 3, 3 and 3, and the tenth goes to the chosen
      // target.
      pick = 0;
      for (size_t i = 1; i < foes.size(); ++i) {
        if (taken[i] < taken[pick]) pick = i;
      }
    }
    taken[pick] += 1;
    u->order_attack(*foes[pick]);
    u->amove = true;
    // The spot was read once, before the loop, so units sent against a neighbour also keep the
    // chosen target's position as their destination and guard point.
    u->amove_dest = spot;
    u->guard_pos = spot;
  }
}

void Match::_cmd_gather(const Applying& x) {
  const std::vector<Unit*>& units = x.units;
  Entity* target = x.target;
  if (target == nullptr || !target->is_resource()) return;
  for (Unit* u : units) u->order_gather(*static_cast<ResourceNode*>(target));
}

void Match::_cmd_garrison(const Applying& x) {
  const int p = x.p;
  const std::vector<Unit*>& units = x.units;
  Building* own = x.own;
  if (own == nullptr) return;
  int room = own->garrison_room();
  if (room <= 0) {
    _say(p, strf("The %s is full", own->display_name().c_str()));
    return;
  }
  // Room is counted down per order because the units have yet to arrive. With 3 places and 5
  // units, the first three in the order given are sent.
  for (Unit* u : units) {
    if (room <= 0) break;
    u->order_garrison(*own);
    --room;
  }
}

void Match::_cmd_release(const Applying& x) {
  Building* own = x.own;
  if (own != nullptr) own->release_garrison();
}

void Match::_cmd_recruit(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  Building* own = x.own;
  const std::string faction = faction_of(x.p);
  if (own == nullptr) return;
  const bool any = c.walker == "any";
  if (!any && !own->can_train(c.walker)) return;
  Unit* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (auto item : units_by_id) {
    Unit* u = item.value;
    if (u->dead || u->owner_id != p) continue;
    if (!any && u->kind != c.walker) continue;
    // Leaves out units already on their way to training and those carrying something.
    if (!own->can_take(*u) || u->state == S::TRAIN_GO || u->cargo > 0 || u->haul > 0.0) continue;
    const double d = pick_distance(*u, own->pos);
    if (d < best_d) {
      best_d = d;
      best = u;
    }
  }
  if (best == nullptr) {
    const std::string who = any ? std::string("soldier") : Defs::name_for(c.walker, faction);
    _say(p, strf("No free %s to send", who.c_str()));
    return;
  }
  const TrainRow* row = Defs::train_row(own->kind, best->kind);
  const ResourceBundle cost = row != nullptr ? row->cost : ResourceBundle{};
  // Payment comes after the choice, since the cost depends on the kind of the unit found, and
  // before the order, so a refusal leaves the unit at its task.
  if (!_pay_or_say(p, cost, "Not enough resources to train")) return;
  best->order_train(*own);
  best->train_paid = cost;
}

void Match::_cmd_train(const Applying& x) {
  const int p = x.p;
  const std::vector<Unit*>& units = x.units;
  Building* own = x.own;
  if (own == nullptr) return;
  for (Unit* u : units) {
    if (!own->can_take(*u)) continue;
    const TrainRow* row = Defs::train_row(own->kind, u->kind);
    const ResourceBundle cost = row != nullptr ? row->cost : ResourceBundle{};
    // Ends the whole command at the first unit that can't be paid for, so the player hears one
    // refusal. Units sent before it keep their orders.
    if (!_pay_or_say(p, cost, "Not enough resources to train")) return;
    u->order_train(*own);
    u->train_paid = cost;
  }
}

void Match::_cmd_assist(const Applying& x) {
  const std::vector<Unit*>& units = x.units;
  Building* own = x.own;
  if (own == nullptr) return;
  for (Unit* u : units) {
    if (u->is_pawn()) u->order_build(*own);
  }
}

void Match::_cmd_build(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  const std::vector<Unit*>& units = x.units;
  const BuildingDef* row = Defs::building_def(c.kind);
  if (row == nullptr) return;
  if (units.empty() || !map.can_place(c.cell, Cell(row->w, row->h), WorldMap::NO_ID, c.kind == "tower")) {
    _say(p, "Can't build there");
    return;
  }
  if (!_pay_or_say(p, row->cost, "Not enough resources")) return;
  Building* site = spawn_building(p, c.kind, c.cell, false);
  if (site == nullptr) {
    // The cost was taken before the site existed, so it has to go back when none could be made.
    refund(p, row->cost);
    return;
  }
  if (c.flip.value_or(false)) site->set_flipped(true);
  const Building* drop = nearest_dropoff(p, site->pos);
  // With no drop-off within hauling range, or for a kind that needs no hauling, the site starts
  // with all its material delivered. The null test must precede the distance test.
  if (row->no_haul || drop == nullptr || drop->pos.distance_to(site->pos) > Defs::HAUL_RANGE) {
    site->mat_in = site->mat_total;
  }
  for (Unit* u : units) u->order_build(*site);
  Value data;
  data.set("player", Value(p));
  data.set("kind", Value(c.kind));
  data.set("building", Value(site->id));
  event.emit("build_started", data);
}

void Match::_cmd_wall(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  const std::vector<Unit*>& units = x.units;
  const BuildingDef* row = Defs::building_def("wall");
  if (row == nullptr) return;
  Building* first = nullptr;
  for (const Cell& cell : c.cells) {
    // Each cell is checked and paid for by itself: a blocked one is skipped, while an empty purse
    // ends the wall and keeps the sections already placed.
    if (!map.can_place(cell, Cell(1, 1))) continue;
    if (!pay(p, row->cost)) {
      _say(p, "Not enough wood for the whole wall");
      break;
    }
    Building* site = spawn_building(p, "wall", cell, false);
    if (site == nullptr) {
      refund(p, row->cost);
      continue;
    }
    if (first == nullptr) first = site;
  }
  // Builders are sent to the first section placed, which need not be the first cell of the
  // command.
  if (first != nullptr) {
    for (Unit* u : units) u->order_build(*first);
  }
}

void Match::_cmd_turn(const Applying& x) {
  Building* own = x.own;
  if (own != nullptr) own->set_flipped(!own->flipped);
}

void Match::_cmd_relocate(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  Building* own = x.own;
  if (own == nullptr) return;
  if (nearest_enemy(*own, 600.0) != nullptr) {
    _say(p, "Can't move a building while enemies are near");
    return;
  }
  if (!map.can_place(c.cell, own->size, own->id, own->kind == "tower")) {
    _say(p, "Can't move it there");
    return;
  }
  own->relocate(c.cell);
  clear_footprint(*own);
  // Turns the building only if the command says so. In _cmd_build a missing value counts as not
  // flipped, but here the present facing is kept.
  if (c.flip) own->set_flipped(*c.flip);
  presenter_->effect("dust", own->pos);
  play_sfx("built", own->pos);
}

void Match::_cmd_pawn(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  Building* own = x.own;
  if (own == nullptr || !own->trains_pawns()) return;
  const PlayerState& ps = players[static_cast<size_t>(p)];
  const int64_t n = ps.pop + _queued_pop(p);
  // Tells the two refusals apart: houses help only while the cap is below the match limit. With a
  // limit of 100, a full cap of 20 asks for houses and a full cap of 100 reports the limit.
  // Automatic orders are refused without a message.
  if (n >= ps.pop_cap && ps.pop_cap >= pop_limit) {
    if (!c.auto_order) _say(p, strf("Population limit reached (%d)", pop_limit));
    return;
  }
  if (n >= ps.pop_cap) {
    if (!c.auto_order) _say(p, "Build more Houses");
    return;
  }
  if (!pay(p, Defs::PAWN_COST)) {
    if (!c.auto_order) {
      _say(p, strf("A peasant needs %lld food, %lld wood and %lld water",
                   static_cast<long long>(Defs::PAWN_COST.get("food")),
                   static_cast<long long>(Defs::PAWN_COST.get("wood")),
                   static_cast<long long>(Defs::PAWN_COST.get("water"))));
    }
    return;
  }
  own->order_pawn();
  recount_pop();
}

void Match::_cmd_auto(const Applying& x) {
  Building* own = x.own;
  if (own != nullptr && own->def != nullptr && own->def->trains_pawns) own->auto_pawns = !own->auto_pawns;
}

void Match::_cmd_horses(const Applying& x) {
  const int p = x.p;
  Building* own = x.own;
  if (own == nullptr || !own->complete || own->def == nullptr || own->def->horses <= 0) return;
  Unit* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (auto item : units_by_id) {
    Unit* u = item.value;
    // Peasants already on this job are passed over, so repeating the command sends another one.
    if (u->dead || u->owner_id != p || !u->is_pawn() || u->cargo > 0 || u->job == "horses") continue;
    const double d = pick_distance(*u, own->pos);
    if (d < best_d) {
      best_d = d;
      best = u;
    }
  }
  if (best == nullptr) {
    _say(p, "No free peasant to catch horses");
    return;
  }
  if (nearest_wild_horse(own->pos, 4000.0) == nullptr) {
    _say(p, "No wild horses nearby");
    return;
  }
  best->order_horses(*own);
}

void Match::_cmd_hero(const Applying& x) {
  const int p = x.p;
  Building* own = x.own;
  const std::string faction = faction_of(x.p);
  if (own == nullptr || own->kind != "castle" || !own->complete) return;
  const std::string king = Defs::name_for("king", faction);
  if (has_hero(p)) {
    _say(p, strf("Your %s already leads your army", king.c_str()));
    return;
  }
  const PlayerState& ps = players[static_cast<size_t>(p)];
  if (ps.pop + _queued_pop(p) >= ps.pop_cap) {
    if (ps.pop_cap >= pop_limit) {
      _say(p, strf("Population limit reached (%d)", pop_limit));
    } else {
      _say(p, strf("Build more: no room for the %s", king.c_str()));
    }
    return;
  }
  if (!_pay_or_say(p, Defs::HERO_COST, strf("Not enough resources for the %s", king.c_str()))) return;
  // The research slot stays empty for a king, so the duplicate check in _cmd_research doesn't
  // match this entry.
  own->queue.push_back(QueueEntry{"king", "", Defs::HERO_TIME, Defs::HERO_TIME});
  own->_update_badge();
}

void Match::_cmd_catch(const Applying& x) {
  const std::vector<Unit*>& units = x.units;
  Entity* target = x.target;
  if (target == nullptr || !target->is_resource() || units.empty()) return;
  auto* horse = static_cast<ResourceNode*>(target);
  if (horse->res != "horse" || horse->led_by >= 0) return;
  // Only one of the selected units goes after the horse, the nearest, and the others keep their
  // orders. On a tie the earlier one in the selection stays.
  Unit* best = units.front();
  for (Unit* u : units) {
    if (u->pos.distance_to(horse->pos) < best->pos.distance_to(horse->pos)) best = u;
  }
  best->order_catch(*horse);
}

void Match::_cmd_farm(const Applying& x) {
  const int p = x.p;
  const std::vector<Unit*>& units = x.units;
  Entity* target = x.target;
  if (target == nullptr || !target->is_building()) return;
  // Works from the target and not from own, because neutral fields may be farmed too and own would
  // be null for them.
  auto* field = static_cast<Building*>(target);
  if (!field->complete || field->def == nullptr || !field->def->farm) return;
  if (field->owner_id != p && field->owner_id != Defs::NEUTRAL) return;
  for (Unit* u : units) u->order_farm(*field);
}

void Match::_cmd_water_shore(const Applying& x) {
  const Command& c = x.c;
  const std::vector<Unit*>& units = x.units;
  const Vec2 spot = map.nearest_shore(c.pos);
  // A shore position that is not finite ends the command before any unit is given it.
  if (!spot.is_finite()) return;
  for (Unit* u : units) u->order_water_shore(spot);
}

void Match::_cmd_water(const Applying& x) {
  const std::vector<Unit*>& units = x.units;
  Building* own = x.own;
  if (own == nullptr || !own->complete || own->def == nullptr || !own->def->water) return;
  for (Unit* u : units) u->order_water(*own);
}

void Match::_cmd_surrender(const Applying& x) {
  const int p = x.p;
  // Only raises the flag; units and buildings are left untouched here.
  if (is_clan(p)) players[static_cast<size_t>(p)].surrendered = true;
}

void Match::_cmd_research(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  Building* own = x.own;
  if (own == nullptr || !own->complete || own->def == nullptr || !own->def->forge) return;
  const UpgradeDef* up = Defs::upgrade(c.key);
  if (up == nullptr || players[static_cast<size_t>(p)].has_upgrade(c.key)) return;
  // One research per clan: a second armory must not take the same key.
  for (auto item : buildings_by_id) {
    const Building* b = item.value;
    if (b->dead || b->owner_id != p) continue;
    for (const QueueEntry& q : b->queue) {
      // Covers every living building of the clan, including the one addressed. A running research
      // is not yet among the clan's upgrades, so has_upgrade alone would let the same key be paid
      // for twice.
      if (q.research == c.key) return;
    }
  }
  if (!_pay_or_say(p, up->cost, "Not enough resources")) return;
  own->queue.push_back(QueueEntry{"", c.key, up->time, up->time});
  own->_update_badge();
  recount_pop();
}

void Match::_cmd_rally(const Applying& x) {
  const Command& c = x.c;
  Building* own = x.own;
  if (own == nullptr) return;
  own->rally = c.pos;
  // Written together with the position every time, so a new rally point never keeps the resource
  // of the previous one.
  own->rally_res = c.res;
}

void Match::_cmd_power(const Applying& x) {
  const int p = x.p;
  const Command& c = x.c;
  // Units and target play no part: the clan and the name of the power are all that is passed on.
  _use_power(p, c.name);
}

}  // namespace ewt
