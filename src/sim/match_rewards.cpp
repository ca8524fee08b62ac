// Match services: what game objects report and what it earns. Deliveries
// and refunds, fields claimed and trampled, units trained, buildings and
// research done, used-up resources and their regrowth, stumps and ruins,
// and deaths with their honour, experience and the losers' notes; a hurt
// unit's call for help and the battle cries.
//
// Determinism: the match generator is drawn only where a rule says so, each
// draw in its own statement: the trained unit's door offset, the rally
// fallback offset (only on that branch) and a used-up tree's regrowth factor.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/presentation_rng.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

// ---------------------------------------------------------------- stock

void Match::deposit(int p, const std::string& res, int64_t amount, const Building* /*at*/) {
  // An empty or negative delivery is dropped whole, without an event. The clan test guards the
  // index below.
  if (amount <= 0 || !is_clan(p)) return;
  PlayerState& ps = players[static_cast<size_t>(p)];
  ps.gathered += amount;
  ps.res.add(res, amount);
  Value data;
  data.set("player", Value(p));
  data.set("res", Value(res));
  data.set("amount", Value(amount));
  event.emit("deposit", data);
}

// Puts back what was paid, but leaves the gathered total alone and emits no event, so a cancelled
// order does not look like income.
void Match::refund(int p, const ResourceBundle& cost) {
  if (!is_clan(p)) return;
  auto& res = players[static_cast<size_t>(p)].res;
  for (const auto& k : cost.keys()) res.add(k, cost.get(k));
}

// ---------------------------------------------------------------- fields

void Match::claim_field(Building& b, int p) {
  // Only an ownerless farm can be claimed, so when two peasants of different clans arrive, the
  // first one gets it and the second call does nothing.
  if (b.owner_id != Defs::NEUTRAL || b.def == nullptr || !b.def->farm) return;
  b.set_field_owner(p);
  // The recount reads owner_id, so it must follow the change of owner: the field's room now goes
  // to the new clan.
  recount_pop();
  Value data;
  data.set("building", Value(b.id));
  data.set("player", Value(p));
  event.emit("field_claimed", data);
  if (p == Defs::LOCAL) presenter_->toast(strf("%s claimed! Keep it farmed and guarded", b.display_name().c_str()));
}

void Match::_trample_field(Building& b, Entity* attacker) {
  // A field nobody owns is simply restored to full health, with no Honour, event or note.
  if (b.owner_id == Defs::NEUTRAL) {
    b.hp = b.max_hp;
    return;
  }
  // Taken before set_field_owner replaces it; the event and the note to the loser need the old
  // owner.
  const int former = b.owner_id;
  if (attacker != nullptr && is_clan(attacker->owner_id) && b.def != nullptr) {
    // The trampler earns Honour as for a kill, but the counts of kills and losses stay as they
    // are.
    players[static_cast<size_t>(attacker->owner_id)].honour += b.def->value * Defs::HONOUR_PER_VALUE;
  }
  // The field is not removed. It goes back to neutral, where claim_field can take it again.
  b.set_field_owner(Defs::NEUTRAL);
  presenter_->effect("dead", b.pos + Vec2(0.0, -40.0));
  play_sfx("collapse", b.pos);
  recount_pop();
  Value data;
  data.set("building", Value(b.id));
  data.set("owner", Value(former));
  event.emit("field_trampled", data);
  if (former == Defs::LOCAL) {
    presenter_->toast(strf("Your %s was trampled! Send a peasant to claim it back", b.display_name().c_str()));
  }
}

// ---------------------------------------------------------------- done

void Match::unit_trained(Building& b, const std::string& kind) {
  const int p = b.owner_id;
  // 1. The new unit at the door (one draw: x).
  const double dx = rng.randf_range(-30.0, 30.0);
  Unit* u = spawn_unit(p, kind, b.door() + Vec2(dx, 30.0));
  // The door offset is already drawn at this point, so a failed spawn uses up one number of the
  // match generator all the same.
  if (u == nullptr) return;
  if (b.def != nullptr && b.def->horses > 0) u->mount();

  // 2. A first hybrid is a discovery.
  if (is_clan(p) && u->def != nullptr && u->def->hybrid) {
    PlayerState& ps = players[static_cast<size_t>(p)];
    // insert reports true only the first time a kind is added, so the event and banner come once
    // per clan and kind.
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
  // The rally id may name a resource or a building, and gives null once that entity has gone; the
  // branches below must cope with all three.
  Entity* target = get_entity(b.rally_res);
  if (u->is_pawn()) {
    // Peasants of a computer clan get no order here, and no number is drawn for them.
    if (!computer) {
      if (target != nullptr && target->is_resource()) {
        u->order_gather(*static_cast<ResourceNode*>(target));
      } else if (target != nullptr && target->is_building()) {
        auto* rb = static_cast<Building*>(target);
        // Building and repair come before the building's own use: a finished farm with 80 of 100
        // health is mended first, not farmed.
        if (!rb->complete || rb->hp < rb->max_hp) {
          u->order_build(*rb);
        } else if (rb->def != nullptr && rb->def->farm) {
          u->order_farm(*rb);
        } else if (rb->def != nullptr && rb->def->water) {
          u->order_water(*rb);
        } else if (rb->can_train("pawn")) {
          _auto_train(*u, *rb);
        } else {
          u->order_move(rb->door() + Vec2(0.0, 40.0));
        }
      } else if (b.rally.distance_to(b.door()) > 80.0) {
        // A rally point more than 80 from the door is taken as a real destination. A closer one
        // falls to the branch below, which scatters new peasants in front of the door.
        u->order_move(b.rally);
      } else {
        const double rx = rng.randf_range(-60.0, 60.0);
        u->order_move(b.door() + Vec2(rx, 70.0));
      }
    }
  } else if (target != nullptr && target->is_building()) {
    auto* rb = static_cast<Building*>(target);
    // Only a human clan's soldiers go on into further training by themselves; a computer's walk up
    // to the building and wait for its orders.
    if (rb->can_take(*u) && !computer) {
      _auto_train(*u, *rb);
    } else {
      u->order_attack_move(rb->door() + Vec2(0.0, 50.0));
    }
  } else {
    // A rally resource means nothing to a soldier, so it goes to the plain rally point, fighting
    // on the way.
    u->order_attack_move(b.rally);
  }

  // 4.
  recount_pop();
  // The event goes out after the recount, so a listener sees the new population.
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
  // The building gives room only once it is complete, so the clan's cap has to be counted anew
  // before anyone hears of it.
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
  // Stored by key for has_upgrade, which the damage and armour bonuses ask. An owner that is no
  // clan has no place to keep it.
  if (is_clan(b.owner_id)) players[static_cast<size_t>(b.owner_id)].upgrades.insert(key);
  Value data;
  data.set("player", Value(b.owner_id));
  data.set("key", Value(key));
  event.emit("research", data);
  if (b.owner_id == Defs::LOCAL) {
    const UpgradeDef* up = Defs::upgrade(key);
    // A key without a def still gets its banner, showing the bare key and no info line.
    presenter_->banner("Forged: " + (up != nullptr ? up->name : key), up != nullptr ? up->info : "", 3.0);
    play_sfx("built", b.pos);
  }
}

// ---------------------------------------------------------------- resources used up

void Match::on_resource_gone(ResourceNode& r) {
  // Without this a node reported twice would queue two regrowths.
  if (r.dead) return;
  r.become_stump();
  RegrowEntry entry;
  entry.type = r.kind;
  if (r.kind == "tree") {
    const double factor = rng.randf_range(TREE_REGROW_MIN, TREE_REGROW_MAX);
    // With a factor of 1.2, a base time of 100 would become 120, so trees felled together do not
    // all return together.
    entry.t = time + Defs::TREE_REGROW * factor;
    entry.cell = r.cell;
    // Ties the regrowth to the stump left behind, which keeps the tree's id; _free_stump finds it
    // by that id.
    entry.stump = r.id;
  } else if (r.kind == "sheep") {
    entry.t = time + Defs::SHEEP_RESPAWN;
    // The new animal is entered for the home cell of the old one, not for the place where that one
    // was used up. Horses do the same.
    entry.cell = WorldMap::cell_of(r.home);
  } else if (r.kind == "horse") {
    entry.t = time + Defs::WILD_HORSE_RESPAWN;
    entry.cell = WorldMap::cell_of(r.home);
  } else {
    entry.type.clear();  // gold stones never come back
  }
  if (!entry.type.empty()) _regrow.push_back(entry);

  if (r.kind != "tree") {
    // r must not be used after this call, hence the return.
    _remove(r);
    return;
  }
  // A tree leaves the registry but stays on the map as a stump.
  const EntityId eid = r.id;
  std::unique_ptr<Entity>* slot = entities.find(eid);
  // Goes on only if the registry slot really holds this node, since the ownership is about to be
  // taken out of it.
  if (slot == nullptr || slot->get() != &r) return;
  // The pointer is moved out before the erase; erasing a slot that still owned the node would
  // destroy it.
  std::unique_ptr<Entity> owned = std::move(*slot);
  entities.erase(eid);
  sheep_by_id.erase(eid);
  // The node lives on as a stump, but its id no longer resolves, so the presenter and the
  // selection have to drop it.
  presenter_->forget(eid);
  if (controls) controls->forget(eid);
  // Ownership passes to stumps. The cast holds because the slot was checked to be this same
  // ResourceNode.
  stumps.emplace_back(static_cast<ResourceNode*>(owned.release()));
}

void Match::_free_stump(EntityId stump_id) {
  for (size_t i = 0; i < stumps.size(); ++i) {
    if (stumps[i] && stumps[i]->id == stump_id) {
      // The erase shifts the later entries, so the loop ends here. An unknown id changes nothing.
      stumps.erase(stumps.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// ---------------------------------------------------------------- deaths

void Match::on_killed(Entity& e, Entity* attacker) {
  // Two blows landing on the same victim pay out only once.
  if (e.dead) return;
  if (e.is_building()) {
    auto& b = static_cast<Building&>(e);
    if (b.def != nullptr && b.def->farm) {
      // A farm is never marked dead or removed; it only loses its owner.
      _trample_field(b, attacker);
      return;
    }
  }
  e.dead = true;
  // Used when the victim has no def to read a value from.
  int64_t value = 2;
  if (e.is_unit()) {
    if (const UnitDef* d = static_cast<Unit&>(e).def) value = d->value;
  } else if (e.is_building()) {
    if (const BuildingDef* d = static_cast<Building&>(e).def) value = d->value;
  }
  if (attacker != nullptr && is_clan(attacker->owner_id)) {
    auto& ps = players[static_cast<size_t>(attacker->owner_id)];
    // The clan is paid even if the attacker has died meanwhile, while the experience below goes
    // only to a unit still alive.
    ps.honour += value * Defs::HONOUR_PER_VALUE;
    ps.kills += 1;
  }
  if (attacker != nullptr && attacker->is_unit() && !attacker->dead) static_cast<Unit*>(attacker)->add_xp(value);
  if (attacker != nullptr) {
    for (const auto& ai : ais) {
      // Only the losing clan's computer player is told, and only when there is an attacker to
      // name.
      if (ai->player() == e.owner_id) ai->note_loss(attacker->owner_id, value);
    }
  }
  if (is_clan(e.owner_id)) players[static_cast<size_t>(e.owner_id)].losses += 1;
  Value data;
  data.set("entity", Value(e.id));
  data.set("owner", Value(e.owner_id));
  data.set("kind", Value(e.kind));
  // Stands for a death without an attacker.
  data.set("by", Value(attacker != nullptr ? attacker->owner_id : -99));
  event.emit("killed", data);

  if (e.is_building()) {
    auto& b = static_cast<Building&>(e);
    // The map cells and the garrison have to be freed while the building still exists; _remove
    // comes at the end.
    b.remove_from_map();
    b.release_garrison();
    if (b.kind == "goblin_house" && attacker != nullptr && is_clan(attacker->owner_id)) {
      auto& ps = players[static_cast<size_t>(attacker->owner_id)];
      // Comes on top of the Honour already paid for the building's value.
      ps.res.add("gold", 120);
      ps.honour += 40;
      if (attacker->owner_id == Defs::LOCAL) presenter_->banner("Goblin camp burned!", "+120 gold   +40 Honour", 3.0);
    }
    presenter_->effect("explosion", b.pos + Vec2(0.0, -40.0));
    presenter_->shake(8.0, b.pos);
    play_sfx("collapse", b.pos);
    if (b.def != nullptr) {
      const std::string ruin = ruin_picture(b.def->sprite);
      if (!ruin.empty()) ruins.push_back(RuinRecord{ruin, b.pos});
    }
  } else if (e.is_unit()) {
    auto& u = static_cast<Unit&>(e);
    presenter_->effect("dead", u.pos);
    // rfind with position 0 tests only the start of the kind, so any kind beginning with goblin
    // matches, whatever its clan.
    bool goblin = u.kind.rfind("goblin", 0) == 0 || faction_of(u.owner_id) == "goblin";
    play_sfx(goblin ? "death_goblin" : "death", u.pos);
    // Only for the ear: the presentation generator, never the match's.
    static PresentationRng voice_rng;
    if (!goblin && voice_rng.randf() < 0.35 && presenter_->can_hear(u.pos)) {
      presenter_->voice("voice_die", u.pos, 2500);
    }
  }
  // Everything that reads e must stand above this line. The recount follows, once the victim is
  // out and its garrison released.
  _remove(e);
  recount_pop();
}

std::string Match::ruin_picture(const std::string& sprite) {
  static constexpr std::array<std::pair<const char*, const char*>, 4> RUINS = {
      {{"castle", "castle"}, {"house1", "house"}, {"tower", "tower"}, {"goblin_house", "goblin_house"}}};
  for (const auto& [from, to] : RUINS) {
    // The picture's name can differ from the sprite's: house1 gives
    // assets/buildings/house_destroyed.png. Sprites outside the table give an empty string, and
    // on_killed then records no ruin.
    if (sprite == from) return strf("assets/buildings/%s_destroyed.png", to);
  }
  return std::string();
}

// ---------------------------------------------------------------- calls for help

void Match::alert_allies(Unit& victim, Entity& attacker) {
  const int p = victim.owner_id;
  if (p == Defs::LOCAL && faction_of(Defs::LOCAL) != "goblin") {
    for (auto item : buildings_by_id) {
      Building* b = item.value;
      if (b == nullptr || b->dead || b->owner_id != Defs::LOCAL) continue;
      // One local building closer than 900 is enough, and the break keeps several from raising the
      // alarm for the same blow.
      if (b->pos.distance_to(victim.pos) < 900.0) {
        presenter_->voice("voice_alarm", victim.pos, 25000);
        break;
      }
    }
  }
  // A snapshot: the reactions below give orders, never spawn or remove.
  std::vector<Unit*> friends;
  for (auto item : units_by_id) friends.push_back(item.value);
  for (Unit* u : friends) {
    if (u == &victim || u->dead || u->owner_id != p || !u->can_attack()) continue;
    if (attacker.dead) break;
    const double d = u->pos.distance_to(victim.pos);
    if (u->is_pawn()) {
      // A peasant helps only if it is near, working, empty-handed and above 60 percent health: 31
      // of 50 will do, 30 of 50 will not. One carrying cargo keeps going so its load is not held
      // up.
      if (d < 220.0 && u->hp > 0.6 * u->max_hp && is_working_state(u->state) && u->cargo == 0) u->defend_self(attacker);
    } else if (u->state == S::IDLE && d < 500.0) {
      // Only idle soldiers answer, so the call never overrides an order already given.
      u->order_attack(attacker);
    }
  }
}

void Match::shout(const Unit& u, const std::string& line) {
  if (u.is_pawn() || u.kind.rfind("goblin", 0) == 0 || faction_of(u.owner_id) == "goblin") return;
  // Other clans' sightings stay silent, as the line would tell the local player what they have
  // seen. Their other cries can be heard.
  if (line == "voice_enemy" && u.owner_id != Defs::LOCAL) return;
  if (!presenter_->can_hear(u.pos)) return;
  presenter_->voice(line, u.pos, line == "voice_charge" ? 6000 : 30000);
}

}  // namespace ewt
