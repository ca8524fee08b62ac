// The peasants' work loops and the walk to a training building. The
// dispatcher in unit.cpp calls one of these per tick for the unit's state.
//
// Every loop looks its node or building up again each tick and falls back
// when it is gone (the next node, the nearest drop-off or stable, stop); none
// waits for a gone entity.
//
// Loads: a cycle never throws away what a peasant carries. A load of the
// same resource is topped up to the resource's `carry`; a full load, or a
// load of another resource, is taken home before the next cycle starts.
#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

int64_t carry_of(const std::string& res) {
  const GatherDef* g = Defs::gather(res);
  return g != nullptr ? g->carry : 10;
}

}  // namespace

Building* Unit::_building(EntityId bid) const {
  if (game == nullptr || bid < 0) return nullptr;
  Entity* e = game->get_entity(bid);
  return e != nullptr && e->is_building() ? static_cast<Building*>(e) : nullptr;
}

bool Unit::_near_or_arrived(const Building& b, double px, double delta) {
  if (b.distance_from(pos) <= px) return true;
  return _follow_path(delta);
}

bool Unit::_load_goes_home(const std::string& res) {
  if (cargo <= 0) return false;
  if (res_kind == res && cargo < carry_of(res)) return false;
  order_return();
  return true;
}

// ---------------------------------------------------------------- gathering

ResourceNode* Unit::_work_node() {
  Entity* e = res_target >= 0 ? game->get_entity(res_target) : nullptr;
  if (e != nullptr && e->is_resource()) return static_cast<ResourceNode*>(e);
  ResourceNode* next = game->nearest_resource(res_kind, pos, NODE_REPLACE_RANGE);
  if (next != nullptr) {
    res_target = next->id;
    state = S::GATHER_GO;
    _path_to(next->pos);
    return nullptr;  // walks there from the next tick
  }
  if (cargo > 0) {
    order_return();
  } else {
    order_stop();
  }
  return nullptr;
}

void Unit::_begin_gather(const ResourceNode& r) {
  path.clear();
  path_i = 0;
  path_wait = false;
  if (_load_goes_home(r.res)) return;
  const GatherDef* g = Defs::gather(r.res);
  const double rate = game->gather_rate(owner_id);
  state = S::GATHER_WORK;
  work_t = (g != nullptr ? g->time : 2.5) / (rate > 0.0 ? rate : 1.0);
  _work_total = work_t;
}

// GATHER_GO: walk to the resource node; mark it unreachable when the way ends far off.
void Unit::_sim_gather_go(double delta) {
  ResourceNode* r = _work_node();
  if (r == nullptr) return;
  const double reach = r->radius + radius;
  if (pos.distance_to(r->pos) <= reach + 34.0) {
    _begin_gather(*r);
    return;
  }
  if (!_follow_path(delta)) return;
  if (pos.distance_to(r->pos) > reach + 60.0) {
    if (r->kind == "sheep" && !r->butchered) {
      _path_to(r->pos);  // it wandered off: follow it
    } else {
      r->unreachable = true;  // for every clan, for good
      res_target = -1;
    }
    return;
  }
  _begin_gather(*r);
}

// GATHER_WORK: chop, mine or butcher until the load is full.
void Unit::_sim_gather_work(double delta) {
  ResourceNode* r = _work_node();
  if (r == nullptr) return;
  facing_left = r->pos.x < pos.x;
  const GatherDef* g = Defs::gather(r->res);
  _anim("work_" + (g != nullptr ? g->tool : std::string()));
  work_t -= delta;
  if (work_t > 0.0) return;
  if (_load_goes_home(r->res)) return;
  const std::string res = r->res;
  const int64_t room = carry_of(res) - (res_kind == res ? cargo : 0);
  const int64_t taken = r->harvest(room);  // may use the node up
  if (res_kind != res) cargo = 0;
  res_kind = res;
  cargo += taken;
  if (taken > 0) {
    game->play_sfx("gather_" + res, pos);
    order_return();
    return;
  }
  work_t = _work_total;  // nothing came off: start the cycle again
}

// RETURN: carry the load to the drop-off and deposit it, then go back.
void Unit::_sim_return(double delta) {
  Building* drop = _building(target_id);
  if (drop == nullptr || drop->owner_id != owner_id || !drop->complete || drop->def == nullptr ||
      !drop->def->dropoff) {
    order_return();
    return;
  }
  // A drop-off no path reaches counts as reached once the way is used up.
  if (!_near_or_arrived(*drop, 60.0, delta)) return;
  game->deposit(owner_id, res_kind, cargo, drop);
  if (owner_id == Defs::LOCAL) game->play_sfx("deposit", drop->pos);
  cargo = 0;

  if (job == "farm") {
    if (Building* field = _building(job_id)) {
      order_farm(*field);
      return;
    }
  } else if (job == "water") {
    back_to_water();
    return;
  }
  Entity* e = res_target >= 0 ? game->get_entity(res_target) : nullptr;
  if (e != nullptr && e->is_resource()) {
    order_gather(*static_cast<ResourceNode*>(e));
  } else if (ResourceNode* r = game->nearest_resource(res_kind, pos, NODE_AFTER_RETURN)) {
    order_gather(*r);
  } else {
    order_stop();
  }
}

// ---------------------------------------------------------------- building

Building* Unit::_build_site() {
  Building* b = _building(build_target);
  if (b != nullptr && !(b->complete && b->hp >= b->max_hp)) return b;
  build_target = -1;
  state = S::IDLE;
  path.clear();
  path_i = 0;
  if (b != nullptr && b->complete && b->def != nullptr) {
    if (b->def->farm && game->workers_on(*b) == 0) {
      order_farm(*b);
      return nullptr;
    }
    if (b->def->horses > 0 && game->workers_on(*b) == 0) {
      order_horses(*b);
      return nullptr;
    }
    if (b->def->water && game->workers_on(*b) < 2) {
      order_water(*b);
      return nullptr;
    }
  }
  if (Building* next = game->nearest_unfinished(owner_id, pos, SITE_FOLLOW_RANGE)) order_build(*next);
  return nullptr;
}

// BUILD_GO: walk to a site or a damaged building.
void Unit::_sim_build_go(double delta) {
  Building* b = _build_site();
  if (b == nullptr) return;
  if (b->distance_from(pos) <= 40.0) {
    state = S::BUILD_WORK;
    path.clear();
    path_i = 0;
    return;
  }
  if (!_follow_path(delta)) return;
  if (b->distance_from(pos) > 90.0) {
    _path_to(b->door());
    return;
  }
  state = S::BUILD_WORK;
}

// BUILD_WORK: raise the site or repair the building.
void Unit::_sim_build_work(double delta) {
  Building* b = _build_site();
  if (b == nullptr) return;
  if (!b->complete && b->needs_materials()) {
    if (Building* store = game->nearest_dropoff(owner_id, pos)) {
      target_id = store->id;
      state = S::FETCH;
      _path_to(store->door());
      return;
    }
    // No store anywhere: hammering adds nothing until materials arrive.
  }
  facing_left = b->pos.x < pos.x;
  _anim("work_hammer");
  if (!b->complete) {
    b->add_build_progress(delta, this);
  } else {
    b->repair(delta, this);
  }
}

// FETCH: walk to a store for building materials.
void Unit::_sim_fetch(double delta) {
  Building* site = _build_site();
  if (site == nullptr) return;
  Building* store = _building(target_id);
  if (store == nullptr || store->owner_id != owner_id || !store->complete || store->def == nullptr ||
      !store->def->dropoff) {
    store = game->nearest_dropoff(owner_id, pos);
    if (store == nullptr) return;  // waits for a store
    target_id = store->id;
    _path_to(store->door());
    return;
  }
  if (!_near_or_arrived(*store, 50.0, delta)) return;
  // The materials were paid when the site was placed: a trip only moves them.
  haul = Defs::HAUL_LOAD;
  state = S::HAUL;
  _path_to(site->door());
}

// HAUL: carry the materials to the site.
void Unit::_sim_haul(double delta) {
  Building* site = _build_site();
  if (site == nullptr) return;
  if (!_near_or_arrived(*site, 44.0, delta)) return;
  site->deliver(haul);
  haul = 0.0;
  state = S::BUILD_WORK;
  path.clear();
  path_i = 0;
}

// ---------------------------------------------------------------- training

// TRAIN_GO: walk to the training building and wait in line at its door.
void Unit::_sim_train_go(double delta) {
  Building* b = _building(target_id);
  if (b == nullptr || !b->complete || b->owner_id != owner_id) {
    order_stop();  // refunds a prepaid cost
    return;
  }
  const Vec2 door = b->door();
  if (wait_since < 0.0) {
    if (pos.distance_to(door) <= 60.0 || _follow_path(delta)) {
      wait_since = game->time;
      path.clear();
      path_i = 0;
    }
    return;
  }
  const std::vector<Unit*> line = game->training_line(*b);
  size_t k = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == this) k = i;
  }
  if (k == 0 && b->queue.empty()) {
    if (game->enter_building(*this, *b)) return;  // inside now, and removed
    if (dead || state != S::TRAIN_GO) return;
  }
  const double kk = static_cast<double>(k);
  Vec2 place = door + Vec2(0.0, 46.0 + LINE_GAP * kk);
  if (!game->map.walkable(WorldMap::cell_of(place))) place = door + Vec2(LINE_GAP * kk, 46.0);
  const Vec2 d = place - pos;
  const double dist = d.length();
  const Vec2 next = pos + d.normalized() * std::min(dist, speed * delta);
  // The line never leads onto ground a unit cannot stand on (water or a
  // building by the door): it waits where it stands instead.
  const bool open = game->map.walkable(WorldMap::cell_of(next)) || !game->map.walkable(WorldMap::cell_of(pos));
  if (dist > 6.0 && open) {
    pos = next;
    if (d.x > 0.5) facing_left = false;
    if (d.x < -0.5) facing_left = true;
    _anim("run");
  } else {
    _anim("idle");
  }
}

// ---------------------------------------------------------------- fields and water

// FARM: tend and harvest the field of the job.
void Unit::_sim_farm(double delta) {
  Building* f = _building(job_id);
  if (f == nullptr || f->def == nullptr || !f->def->farm ||
      (f->owner_id != owner_id && f->owner_id != Defs::NEUTRAL)) {
    order_stop();
    return;
  }
  if (!_reach(*f, delta)) return;
  if (f->owner_id == Defs::NEUTRAL) game->claim_field(*f, owner_id);
  facing_left = f->pos.x < pos.x;

  if (f->ripe_food > 0) {
    if (_load_goes_home("food")) return;  // job kept: it comes back
    _anim("work_knife");
    work_t -= delta;
    if (work_t > 0.0) return;
    work_t = FIELD_TIME;
    _work_total = FIELD_TIME;
    if (res_kind != "food") cargo = 0;
    const int64_t taken = f->harvest(carry_of("food") - cargo);
    res_kind = "food";
    cargo += taken;
    if (taken > 0) {
      game->play_sfx("gather_food", pos);
      order_return();
    }
    return;
  }

  if (f->water_level < 30.0 && game->carriers_for(*f) == 0) {
    Building* well = game->nearest_well(owner_id, pos);
    fetch_well = well != nullptr ? well->id : -1;
    fetch_pos = well != nullptr ? well->door() : game->map.nearest_shore(pos);
    if (fetch_pos.is_finite()) {
      state = S::WELL;
      _path_to(fetch_pos);
      return;
    }
  }
  _anim("work_pickaxe");
  work_t = FIELD_TIME;
  _work_total = FIELD_TIME;
  f->tend();
}

void Unit::_carry_water_on(Vec2 source) {
  game->spawn_fx("splash", source + Vec2(0.0, -30.0));
  Building* to = nullptr;
  if (job == "farm") {
    to = _building(job_id);
  } else {
    to = game->thirsty_farm(owner_id, pos);
  }
  if (to != nullptr) {
    target_id = to->id;
    state = S::DELIVER;
    _path_to(to->door());
    return;
  }
  order_return();  // nobody thirsty: the water goes into the stock
}

// WELL: draw water at the well or the shore spot.
void Unit::_sim_well(double delta) {
  const bool farmer = job == "farm";
  const EntityId source_id = farmer ? fetch_well : job_id;
  Vec2 source = fetch_pos;
  if (source_id < 0) {
    if (!fetch_pos.is_finite()) {
      order_stop();
      return;
    }
    if (pos.distance_to(fetch_pos) > 40.0 && !_follow_path(delta)) return;
  } else {
    Building* w = _building(source_id);
    if (w == nullptr || w->owner_id != owner_id || !w->complete) {
      Building* field = farmer ? _building(job_id) : nullptr;
      if (field != nullptr) {
        order_farm(*field);
      } else {
        order_stop();
      }
      return;
    }
    if (!_reach(*w, delta)) return;
    source = w->pos;
  }

  if (cargo > 0 && res_kind != "water") {
    order_return();  // another load goes home first; the job brings it back
    return;
  }
  if (res_kind == "water" && cargo >= carry_of("water")) {
    _carry_water_on(source);  // a full bucket goes straight on
    return;
  }
  _anim("work_hammer");
  if (work_t <= 0.0 || work_t > WELL_TIME) {
    work_t = WELL_TIME;
    _work_total = WELL_TIME;
  }
  work_t -= delta;
  if (work_t > 0.0) return;
  res_kind = "water";
  cargo = carry_of("water");
  _carry_water_on(source);
}

// DELIVER: carry water to the thirsty field target_id.
void Unit::_sim_deliver(double delta) {
  Building* f = _building(target_id);
  // Only a field of our own clan takes the water; one trampled wild or taken
  // by another clan meanwhile gets none, and the water goes into the stock.
  if (f == nullptr || f->def == nullptr || !f->def->farm || f->owner_id != owner_id) {
    order_return();
    return;
  }
  if (!_reach(*f, delta)) return;
  f->add_water(cargo);
  game->spawn_fx("splash", pos + Vec2(0.0, -20.0));
  game->play_sfx("gather_food", pos);
  cargo = 0;
  if (job == "farm") {
    order_farm(*f);
  } else {
    back_to_water();
  }
}

// ---------------------------------------------------------------- horses

// CATCH: catch a wild horse, then lead it to the stable.
void Unit::_sim_catch(double delta) {
  Entity* e = catch_id >= 0 ? game->get_entity(catch_id) : nullptr;
  auto* h = e != nullptr && e->is_resource() ? static_cast<ResourceNode*>(e) : nullptr;
  if (h == nullptr || h->res != "horse" || (h->led_by >= 0 && h->led_by != id)) {
    Building* st = job == "horses" ? _building(job_id) : nullptr;
    if (st != nullptr) {
      order_horses(*st);
    } else {
      order_stop();
    }
    return;
  }

  if (h->led_by != id) {
    if (pos.distance_to(h->pos) > CATCH_REACH) {
      repath -= delta;
      const bool used_up = !path_wait && (path_i < 0 || static_cast<size_t>(path_i) >= path.size());
      if (used_up || (repath <= 0.0 && h->pos.distance_to(_chase_goal) > 40.0)) {
        _path_to(h->pos);
        _chase_goal = h->pos;
        repath = CATCH_REPATH;
        if (path.size() > 1) path_i = 1;
      }
      _follow_path(delta);
      return;
    }
    Building* st = job == "horses" ? _building(job_id) : nullptr;
    const bool room = st != nullptr && st->def != nullptr && st->horses < st->def->horses;
    if (!room) st = game->stable_with_room(owner_id, pos);
    if (st == nullptr) {
      if (owner_id == Defs::LOCAL) game->presenter().toast("Build a Stable with room to keep a wild horse");
      order_stop();  // lets the horse go
      return;
    }
    h->led_by = id;
    target_id = st->id;
    game->play_sfx("ready", pos);
    _path_to(st->door());
    return;
  }

  // Leading it home.
  Building* st = _building(target_id);
  const bool room = st != nullptr && st->owner_id == owner_id && st->complete && st->def != nullptr &&
                    st->horses < st->def->horses;
  if (!room) {
    st = game->stable_with_room(owner_id, pos);
    if (st == nullptr) {
      order_stop();
      return;
    }
    target_id = st->id;
    _path_to(st->door());
    return;
  }
  if (!_near_or_arrived(*st, 60.0, delta)) return;
  if (st->distance_from(pos) > 90.0) {
    _path_to(st->door());
    return;
  }
  st->horses += 1;
  st->_update_badge();
  h->led_by = -1;
  catch_id = -1;
  game->on_resource_gone(*h);
  if (owner_id == Defs::LOCAL) {
    game->presenter().toast(strf("A horse for the Stable (%lld/%d)", static_cast<long long>(st->horses),
                                 st->def != nullptr ? st->def->horses : 0));
  }
  if (job == "horses") {
    if (Building* js = _building(job_id)) {
      order_horses(*js);
      return;
    }
  }
  order_stop();
  parked = false;
}

}  // namespace ewt
