// What game objects ask of the match and report to it: neighbour queries,
// clan bonuses, deliveries, training and research done, fields changing
// hands, used-up resources, the battle powers, the houses' own peasants,
// effects, and saving and ending the match.
//
// Determinism: every search walks a registry in registration order and keeps
// the first candidate on equal measures (strict less-than); lists are sorted
// stably with an id tie-break. The match generator is drawn only where a rule
// says so, each draw in its own statement: the trained unit's door offset,
// the rally fallback offset (only on that branch) and a used-up tree's
// regrowth factor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

// ---------------------------------------------------------------- queries

std::vector<Entity*> Match::enemies_near(const Entity& from, double range_px, int n) const {
  // The distance is kept beside the pointer so that sorting compares stored numbers and measures
  // nothing twice.
  struct Near {
    Entity* e;
    double d;
  };
  std::vector<Near> found;
  for (Entity* a : actors()) {
    if (a->dead || a->is_resource() || !a->is_enemy_of(from.owner_id)) continue;
    const double d = from.pos.distance_to(a->pos);
    // The range is exclusive: with range_px 300, an enemy at exactly 300 is left out.
    if (d < range_px) found.push_back({a, d});
  }
  // Enemies at equal distance keep the order in which actors() listed them.
  std::stable_sort(found.begin(), found.end(), [](const Near& x, const Near& y) { return x.d < y.d; });
  // The nearest enemy is returned even for n of zero or less. The clamp also has to come before
  // the cast, because a negative n turned into size_t would become a huge limit and let the whole
  // list through.
  const size_t keep = static_cast<size_t>(std::max(1, n));
  std::vector<Entity*> out;
  for (size_t i = 0; i < found.size() && i < keep; ++i) out.push_back(found[i].e);
  return out;
}

namespace {

// The first building of the registry (in order) that passes `keep` and has
// the least measure below `bound`.
template <class Keep, class Measure>
Building* nearest_building(const IdMap<Building*>& all, double bound, Keep keep, Measure measure) {
  Building* best = nullptr;
  // The bound and the best measure so far share one variable, so one strict comparison serves
  // both. With bound 1800 and measures 1800, 900 and 900, the first is refused, the second is
  // taken and the third does not replace it. If nothing passes, the result is null.
  double best_d = bound;
  for (auto item : all) {
    Building* b = item.value;
    // The null test on def comes before keep(), so the callers' predicates may read b.def without
    // testing it again.
    if (b == nullptr || b->dead || b->def == nullptr || !keep(*b)) continue;
    const double d = measure(*b);
    if (d < best_d) {
      best = b;
      best_d = d;
    }
  }
  return best;
}

// A measure has to be below the bound, and every finite distance is below infinity.
constexpr double ANY_DISTANCE = std::numeric_limits<double>::infinity();
constexpr double WELL_RANGE = 2400.0;
constexpr double THIRSTY_RANGE = 1800.0;
constexpr int STABLE_LIMIT = 5;

}  // namespace

Building* Match::nearest_unfinished(int p, Vec2 pos, double range_px) const {
  return nearest_building(
      buildings_by_id, range_px, [p](const Building& b) { return b.owner_id == p && !b.complete; },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

Building* Match::stable_with_room(int p, Vec2 pos) const {
  return nearest_building(
      buildings_by_id, ANY_DISTANCE,
      [p](const Building& b) {
        const int64_t limit = b.def->horses > 0 ? b.def->horses : STABLE_LIMIT;
        // A stable stops being offered once its horses reach the number in its def: with room for
        // 3 it passes at 2 and fails at 3.
        return b.owner_id == p && b.complete && b.def->horses > 0 && b.horses < limit;
      },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

Building* Match::nearest_wild_field(Vec2 pos, double range_px) const {
  return nearest_building(
      buildings_by_id, range_px,
      [this](const Building& b) { return b.def->farm && b.owner_id == Defs::NEUTRAL && workers_on(b) == 0; },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

Building* Match::nearest_well(int p, Vec2 pos) const {
  return nearest_building(
      buildings_by_id, WELL_RANGE, [p](const Building& b) { return b.owner_id == p && b.complete && b.def->water; },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

// Each point of water level counts as 6 px of extra distance, so a dry field can win over a
// nearer, wetter one: a field at 300 px with level 20 measures 420 and loses to an empty one at
// 400. The range limit applies to this sum as well, so a field at 1700 px with level 20 measures
// 1820 and is out of reach.
Building* Match::thirsty_farm(int p, Vec2 pos) const {
  return nearest_building(
      buildings_by_id, THIRSTY_RANGE, [p](const Building& b) { return b.owner_id == p && b.def->farm && b.needs_water(); },
      [pos](const Building& b) { return pos.distance_to(b.pos) + 6.0 * b.water_level; });
}

// A worker is counted by the job it holds, not by what it is doing at the moment. An id left in
// job_id does not count while the job itself is empty.
int Match::workers_on(const Building& b) const {
  int n = 0;
  for (auto item : units_by_id) {
    const Unit* u = item.value;
    if (!u->dead && !u->job.empty() && u->job_id == b.id) ++n;
  }
  return n;
}

// This goes by state and target, so a carrier drops out of the count as soon as either one
// changes.
int Match::carriers_for(const Building& field) const {
  int n = 0;
  for (auto item : units_by_id) {
    const Unit* u = item.value;
    if (!u->dead && u->state == S::DELIVER && u->target_id == field.id) ++n;
  }
  return n;
}

std::vector<Unit*> Match::training_line(const Building& b) const {
  std::vector<Unit*> line;
  for (auto item : units_by_id) {
    Unit* u = item.value;
    // A negative wait_since keeps a unit out of the line even if it is on its way to this
    // building.
    if (!u->dead && u->state == S::TRAIN_GO && u->target_id == b.id && u->wait_since >= 0.0) line.push_back(u);
  }
  // Longest wait first. The id settles equal times, so units 40 and 31 that both began waiting at
  // 12.5 come out as 31, 40 whatever order the registry had.
  std::stable_sort(line.begin(), line.end(), [](const Unit* x, const Unit* y) {
    if (x->wait_since != y->wait_since) return x->wait_since < y->wait_since;
    return x->id < y->id;
  });
  return line;
}

// ---------------------------------------------------------------- bonuses

// ---------------------------------------------------------------- callbacks

void Match::deposit(int p, const std::string& res, int64_t amount, const Building* /*at*/) {
  // Nothing is booked or announced for an empty delivery or an owner that is not a clan, so
  // listeners of "deposit" can rely on a positive amount and a valid player index.
  if (amount <= 0 || !is_clan(p)) return;
  PlayerState& ps = players[static_cast<size_t>(p)];
  // One running total for all resources together. Spending through pay() does not lower it.
  ps.gathered += amount;
  ps.res.add(res, amount);
  Value data;
  data.set("player", Value(p));
  data.set("res", Value(res));
  data.set("amount", Value(amount));
  event.emit("deposit", data);
}

void Match::claim_field(Building& b, int p) {
  // A field that already has an owner is left alone, so a second claim causes no recount, event or
  // toast.
  if (b.owner_id != Defs::NEUTRAL || b.def == nullptr || !b.def->farm) return;
  b.set_field_owner(p);
  recount_pop();
  Value data;
  data.set("building", Value(b.id));
  data.set("player", Value(p));
  event.emit("field_claimed", data);
  if (p == Defs::LOCAL) presenter_->toast(strf("%s claimed! Keep it farmed and guarded", b.display_name().c_str()));
}

void Match::_waiting_note(const Building& b, const std::string& missing) {
  if (b.owner_id != Defs::LOCAL || !hud) return;
  auto it = _waiting_note_t.find(b.id);
  // The gap is kept per building, not per unit or per missing thing: after a note about a horse, a
  // note about resources at the same building is held back too. A building with no entry yet gets
  // its first note at once.
  if (it != _waiting_note_t.end() && time - it->second < WAITING_NOTE_GAP) return;
  _waiting_note_t[b.id] = time;
  presenter_->toast(strf("Units are waiting at the %s for %s", b.display_name().c_str(), missing.c_str()));
}

// Exchanges a waiting unit for a training place in the building. All refusals come before anything
// is taken, so false means that purse, horses and prepayment are unchanged. After true, u has been
// removed from the match and the caller must not go on using it as a living unit.
bool Match::enter_building(Unit& u, Building& b) {
  const TrainRow* row = Defs::train_row(b.kind, u.kind);
  if (row == nullptr || b.def == nullptr || !b.complete) return false;
  const bool stable = b.def->horses > 0;
  if (stable) {
    // A rider cannot enter a stable. This is the one refusal that also ends the unit's order; the
    // others leave the order standing.
    if (u.mounted) {
      u.order_stop();
      return false;
    }
    if (b.horses <= 0) {
      _waiting_note(b, "a horse");
      return false;
    }
  }
  // _auto_train() charges in advance when the clan can pay and leaves the price in train_paid.
  // Such a unit must not be charged a second time at the door.
  const bool prepaid = !u.train_paid.empty();
  if (!prepaid && !can_afford(u.owner_id, row->cost)) {
    std::string keys;
    for (const std::string& k : row->cost.keys()) keys += (keys.empty() ? "" : ", ") + k;
    _waiting_note(b, strf("resources (%s)", keys.c_str()));
    return false;
  }
  // The result of pay() is not looked at, because can_afford() has just passed for the same clan
  // and cost.
  if (!prepaid) pay(u.owner_id, row->cost);
  if (stable) {
    b.horses -= 1;
    b._update_badge();
  }
  // The prepayment is used up by entering, so it is cleared before the unit leaves the registry.
  u.train_paid = ResourceBundle{};
  // The building keeps only the kind to produce and the time it takes. The unit itself goes, and
  // unit_trained() later spawns a new one.
  b.enter_unit(row->result, row->seconds);
  _remove(u);
  play_sfx("enter", b.pos);
  recount_pop();
  return true;
}

void Match::unit_trained(Building& b, const std::string& kind) {
  const int p = b.owner_id;
  // 1. The new unit at the door (one draw: x).
  const double dx = rng.randf_range(-30.0, 30.0);
  Unit* u = spawn_unit(p, kind, b.door() + Vec2(dx, 30.0));
  // The offset has been drawn by now, so a spawn that fails still uses one number from the match
  // generator.
  if (u == nullptr) return;
  // Whatever comes out of a building whose def keeps horses comes out mounted.
  if (b.def != nullptr && b.def->horses > 0) u->mount();

  // 2. A first hybrid is a discovery.
  if (is_clan(p) && u->def != nullptr && u->def->hybrid) {
    PlayerState& ps = players[static_cast<size_t>(p)];
    // insert() reports true only for a kind that was not in the set, so each clan discovers a kind
    // once.
    if (ps.discovered.insert(kind).second) {
      Value data;
      data.set("player", Value(p));
      data.set("kind", Value(kind));
      event.emit("discovered", data);
      if (p == Defs::LOCAL) presenter_->banner("New unit discovered!", u->display_name(), 3.0);
    }
  }

  // 3. Where it goes.
  const bool computer = std::any_of(ais.begin(), ais.end(), [p](const auto& ai) { return ai->player() == p; });
  // The rally target is stored as an id and looked up afresh. If the lookup gives nothing, the
  // rally point decides.
  Entity* target = get_entity(b.rally_res);
  if (u->is_pawn()) {
    // Peasants of a computer player get no order here.
    if (!computer) {
      if (target != nullptr && target->is_resource()) {
        u->order_gather(*static_cast<ResourceNode*>(target));
      } else if (target != nullptr && target->is_building()) {
        auto* rb = static_cast<Building*>(target);
        // Repair comes before use: a damaged farm is first built up again, and only a complete one
        // at full health is farmed.
        if (!rb->complete || rb->hp < rb->max_hp) {
          u->order_build(*rb);
        } else if (rb->def != nullptr && rb->def->farm) {
          u->order_farm(*rb);
        } else if (rb->def != nullptr && rb->def->water) {
          u->order_water(*rb);
        } else if (rb->can_train("pawn")) {
          // A peasant rallied to a building that can train it is sent inside, and the price is
          // taken now if the clan has it.
          _auto_train(*u, *rb);
        } else {
          u->order_move(rb->door() + Vec2(0.0, 40.0));
        }
      } else if (b.rally.distance_to(b.door()) > 80.0) {
        u->order_move(b.rally);
      } else {
        // The rally point is within 80 px of the door, which counts as not set. The peasants are
        // spread over a strip 120 px wide below the door.
        const double rx = rng.randf_range(-60.0, 60.0);
        u->order_move(b.door() + Vec2(rx, 70.0));
      }
    }
  } else if (target != nullptr && target->is_building()) {
    auto* rb = static_cast<Building*>(target);
    if (rb->can_take(*u) && !computer) {
      _auto_train(*u, *rb);
    } else {
      // This also catches a computer's soldier at a building that would take it: it goes to the
      // door but is not sent in to train.
      u->order_attack_move(rb->door() + Vec2(0.0, 50.0));
    }
  } else {
    // A soldier whose rally target is a resource ends up here too, since only buildings are
    // handled above.
    u->order_attack_move(b.rally);
  }

  // 4.
  recount_pop();
  Value data;
  data.set("player", Value(p));
  data.set("kind", Value(kind));
  data.set("unit", Value(u->id));
  event.emit("trained", data);
  if (p == Defs::LOCAL) {
    play_sfx("ready", u->pos);
    if (!u->is_pawn() && faction_of(p) != "goblin") presenter_->voice("voice_ready", u->pos, 8000);
  }
}

void Match::on_building_done(Building& b) {
  // The population is recounted before the event goes out, so that listeners of "built" read
  // totals that include this building.
  recount_pop();
  Value data;
  data.set("player", Value(b.owner_id));
  data.set("kind", Value(b.kind));
  data.set("building", Value(b.id));
  event.emit("built", data);
  if (b.owner_id == Defs::LOCAL) {
    play_sfx("built", b.pos);
    if (faction_of(b.owner_id) != "goblin") presenter_->voice("voice_built", b.pos, 4000);
    presenter_->toast(strf("%s complete", b.display_name().c_str()));
  }
}

void Match::on_research_done(Building& b, const std::string& key) {
  // The upgrade is stored before the event, so a listener that looks it up finds it. An owner that
  // is not a clan stores nothing, but the event is still sent.
  if (is_clan(b.owner_id)) players[static_cast<size_t>(b.owner_id)].upgrades.insert(key);
  Value data;
  data.set("player", Value(b.owner_id));
  data.set("key", Value(key));
  event.emit("research", data);
  if (b.owner_id == Defs::LOCAL) {
    const UpgradeDef* up = Defs::upgrade(key);
    // A key without a definition is shown as it is, with no info line.
    presenter_->banner("Forged: " + (up != nullptr ? up->name : key), up != nullptr ? up->info : "", 3.0);
    play_sfx("built", b.pos);
  }
}

void Match::on_resource_gone(ResourceNode& r) {
  // A node that is already dead is ignored. Handling it again would book a second regrowth and,
  // for a tree, draw from the match generator once more.
  if (r.dead) return;
  r.become_stump();
  RegrowEntry entry;
  entry.type = r.kind;
  if (r.kind == "tree") {
    // The random factor lets trees felled at the same moment come back at different times.
    const double factor = rng.randf_range(TREE_REGROW_MIN, TREE_REGROW_MAX);
    entry.t = time + Defs::TREE_REGROW * factor;
    entry.cell = r.cell;
    // _regrow_due() needs this id to clear the stump away when the new tree grows.
    entry.stump = r.id;
  } else if (r.kind == "sheep") {
    entry.t = time + Defs::SHEEP_RESPAWN;
    // The cell comes from the animal's home, not from the place where it was used up.
    entry.cell = WorldMap::cell_of(r.home);
  } else if (r.kind == "horse") {
    entry.t = time + Defs::WILD_HORSE_RESPAWN;
    entry.cell = WorldMap::cell_of(r.home);
  } else {
    entry.type.clear();  // gold stones never come back
  }
  if (!entry.type.empty()) _regrow.push_back(entry);

  if (r.kind != "tree") {
    // The node must not be touched after this call, hence the return straight after it.
    _remove(r);
    return;
  }
  // A tree leaves the registry but stays on the map as a stump.
  const EntityId eid = r.id;
  std::unique_ptr<Entity>* slot = entities.find(eid);
  // Ownership is taken only if the registry holds this very node under the id.
  if (slot == nullptr || slot->get() != &r) return;
  // The pointer is moved out before the entry is erased; erasing first would destroy the node that
  // is to become the stump.
  std::unique_ptr<Entity> owned = std::move(*slot);
  entities.erase(eid);
  sheep_by_id.erase(eid);
  presenter_->forget(eid);
  if (controls) controls->forget(eid);
  // The registry owned the node as an Entity. It is released and taken over as a ResourceNode, so
  // from here the stumps list owns it.
  stumps.emplace_back(static_cast<ResourceNode*>(owned.release()));
}

void Match::_free_stump(EntityId stump_id) {
  for (size_t i = 0; i < stumps.size(); ++i) {
    if (stumps[i] && stumps[i]->id == stump_id) {
      stumps.erase(stumps.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing shifts the later stumps down, so the loop ends here. An id that is not found
      // changes nothing.
      return;
    }
  }
}

std::string Match::ruin_picture(const std::string& sprite) {
  static constexpr std::array<std::pair<const char*, const char*>, 4> RUINS = {
      {{"castle", "castle"}, {"house1", "house"}, {"tower", "tower"}, {"goblin_house", "goblin_house"}}};
  for (const auto& [from, to] : RUINS) {
    // The whole name must match: "house1" gives assets/buildings/house_destroyed.png, while a name
    // outside the table gives an empty string.
    if (sprite == from) return strf("assets/buildings/%s_destroyed.png", to);
  }
  return std::string();
}

// ---------------------------------------------------------------- effects

void Match::spawn_fx(const std::string& kind, Vec2 pos) { presenter_->effect(kind, pos); }

// The result is a message for the player, empty when there is nothing to report. In the background
// case it is empty as soon as the write has been handed over, so it says nothing about how the
// write went.
std::string Match::save_game(bool background) {
  if (game_over) return "Can't save: the match is over";
  if (mode == "title") return "Can't save here";
  if (story && !story->can_save()) return "Can't save right now";
  if (!save_slot) return "Save failed: no save slot";
  if (background) {
    save_slot->write(*this, true);
    return "";
  }
  return save_slot->save_now(*this);
}

void Match::end_match(bool won) {
  if (game_over) return;
  // Set before the event goes out, so a listener that calls end_match() again returns at once.
  game_over = true;
  if (net_slots.empty() && !lockstep && save_slot) save_slot->remove();
  Value data;
  data.set("won", Value(won));
  event.emit("match_over", data);
  presenter_->show_result(won);
  presenter_->play_music(won ? "title" : "defeat", 1.0);
  if (won) presenter_->play("victory", std::nullopt);
}

// ---------------------------------------------------------------- powers

void Match::_use_power(int p, const std::string& name) {
  const PowerDef* row = Defs::power(name);
  if (row == nullptr || !is_clan(p)) return;  // unknown powers are ignored
  PlayerState& ps = players[static_cast<size_t>(p)];
  const auto cd = ps.cooldowns.find(name);
  const double left = cd != ps.cooldowns.end() ? cd->second : 0.0;
  // Honour is tested before the cooldown, so a player short of both hears about the Honour.
  // Neither refusal changes any state.
  if (ps.honour < row->cost) {
    _say(p, "Not enough Honour");
    return;
  }
  if (left > 0.0) {
    _say(p, "Not ready yet");
    return;
  }
  ps.honour -= row->cost;
  if (!ps.power_uses) ps.power_uses.emplace();
  int64_t& uses = (*ps.power_uses)[name];
  // The cooldown step follows the number of earlier uses of this power and stops at the last
  // entry: the first use takes step 0, the fourth step 3, and the fifth stays at 3.
  const size_t step = static_cast<size_t>(std::clamp<int64_t>(uses, 0, 3));
  ps.cooldowns[name] = Defs::POWER_COOLDOWNS[step];
  uses += 1;
  if (name == "horn") {
    ps.horn_t = row->time > 0.0 ? row->time : HORN_SECONDS;
    presenter_->play("horn", std::nullopt);
  } else if (name == "mend") {
    std::vector<Unit*> clan;
    // The units are copied to a list first, so the registry is not being walked while heal() and
    // the effects run.
    for (auto item : units_by_id) clan.push_back(item.value);
    for (Unit* u : clan) {
      if (u->dead || u->owner_id != p) continue;
      // Healing is a share of each unit's own maximum: a share of 0.25 gives 20 points to a unit
      // with 80.
      u->heal(u->max_hp * row->heal);
      spawn_fx("heal", u->pos + Vec2(0.0, -30.0));
    }
    play_sfx("mend");
  }
  Value data;
  data.set("player", Value(p));
  data.set("name", Value(name));
  event.emit("power", data);
  if (p == Defs::LOCAL) presenter_->banner(row->name, "", 2.5);
}

// ---------------------------------------------------------------- houses

void Match::_houses_take_turns() {
  for (size_t pi = 0; pi < players.size(); ++pi) {
    const int p = static_cast<int>(pi);
    std::vector<Building*> candidates;
    for (auto item : buildings_by_id) {
      Building* b = item.value;
      if (b->dead || b->owner_id != p || !b->trains_pawns()) continue;
      if (b->pawn_orders > 0 && b->queue.empty()) {
        // The training time is fixed when the order starts and depends on how many living peasants
        // the clan has then.
        const double t = Defs::pawn_time(pawn_count(p));
        b->queue.push_back(QueueEntry{"pawn", "", t, t});
      }
      // A house with an order still open is no candidate, so the automatic rule adds an order only
      // to a house that has none.
      if (b->auto_pawns && b->pawn_orders == 0) candidates.push_back(b);
    }
    if (candidates.empty()) continue;
    const PlayerState& ps = players[pi];
    if (p == Defs::LOCAL && hud && time - _house_hint_t >= HOUSE_HINT_GAP) {
      const char* hint = nullptr;
      // Only the first shortage is named, and a full population goes first because no amount of
      // goods would help then.
      if (ps.pop >= ps.pop_cap) {
        hint = "Population full: build more (every building adds room, a House +5)";
      } else if (ps.res.get("water") < 10) {
        hint = "Peasants need water: click the lake with peasants, or build a Well";
      } else if (ps.res.get("food") < 40) {
        hint = "Peasants need food: farms or sheep";
      } else if (ps.res.get("wood") < 15) {
        hint = "Peasants need wood";
      }
      if (hint != nullptr) {
        presenter_->toast(hint);
        // The pause starts only when a hint was really shown; a pass without one leaves the next
        // hint free to come at once.
        _house_hint_t = time;
      }
    }
    // The house served longest ago goes first, so scarce goods go round all houses in turn.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Building* a, const Building* b) {
      if (a->last_auto_t != b->last_auto_t) return a->last_auto_t < b->last_auto_t;
      return a->id < b->id;
    });
    for (Building* b : candidates) {
      const int64_t before = b->pawn_orders;
      Value cmd;
      cmd.set("type", Value("pawn"));
      cmd.set("player", Value(p));
      cmd.set("target", Value(b->id));
      cmd.set("auto", Value(true));
      _apply(cmd);
      // _apply() returns nothing, so success shows only in a higher order count. A refusal comes
      // from the clan's population or purse, which its houses share, so trying the remaining ones
      // would be useless.
      if (b->pawn_orders <= before) break;
      // Only a house that got its order moves back in the turn; a refused one keeps its place.
      b->last_auto_t = time;
    }
  }
}

}  // namespace ewt
