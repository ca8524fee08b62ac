// Controls: the context order for a point, acknowledgements, order marks
// and rally points.
#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"

namespace ewt {

namespace {

// The command carries ids rather than pointers, so it does not depend on the entities staying
// alive.
Value with_target(const std::string& type, const std::vector<EntityId>& ids, EntityId target) {
  Value cmd = Command::with_ids(type, Defs::LOCAL, ids);
  cmd.set("target", Value(target));
  return cmd;
}

Value with_pos(const std::string& type, const std::vector<EntityId>& ids, Vec2 pos) {
  Value cmd = Command::with_ids(type, Defs::LOCAL, ids);
  cmd.set("pos", Value(pos));
  return cmd;
}

constexpr const char* kWhite = "ffffff";
constexpr const char* kYellow = "ffe066";

}  // namespace

void Controls::_mark(Vec2 p, const char* hex) {
  if (!p.is_finite()) return;
  _marks.push_back(Mark{p, MARK_SECONDS, Color::hex(hex)});
}

// The fight flag changes the reply only for factions other than goblin, which has a single yell
// for both cases.
void Controls::_acknowledge(bool fight) {
  if (game == nullptr) return;
  _play("order");
  Presenter& out = game->presenter();
  if (game->faction_of(Defs::LOCAL) == "goblin") {
    out.voice("goblin_yell", std::nullopt, 2500);
  } else {
    out.voice(fight ? "voice_go" : "voice_ok", std::nullopt, 1500);
  }
}

// Drops the peasants from the selection once they have a job, so that the next order does not pull
// them away from it. Soldiers stay selected. Call it after the ids for the command have been
// collected.
void Controls::_put_to_work() {
  std::vector<Entity*> rest;
  for (Entity* e : selection()) {
    if (e->is_unit() && static_cast<Unit*>(e)->is_pawn()) continue;
    rest.push_back(e);
  }
  set_selection(rest);
}

// Turns a point into one order by trying the numbered cases from top to bottom; the first that
// fits returns. The order of the cases is therefore the priority: peasants sent to a damaged tower
// repair it instead of going inside.
void Controls::command_at(Vec2 w) {
  if (game == nullptr || !w.is_finite()) return;
  std::vector<Unit*> units = my_units();
  if (units.empty()) return;
  std::vector<EntityId> ids, peasants, soldiers;
  for (Unit* u : units) {
    ids.push_back(u->id);
    (u->is_pawn() ? peasants : soldiers).push_back(u->id);
  }
  Entity* e = entity_at(w);
  const std::string faction = game->faction_of(Defs::LOCAL);

  if (e != nullptr && e->is_building() && e->owner_id == Defs::LOCAL) {
    auto& b = static_cast<Building&>(*e);
    const BuildingDef* def = b.def;
    // 1. Repair or finish it.
    if (!peasants.empty() && (!b.complete || b.hp < b.max_hp)) {
      _issue(with_target("assist", peasants, b.id));
      _mark(b.pos, kYellow);
      if (b.complete) _toast(strf("Repairing the %s", b.display_name().c_str()));
      _put_to_work();
      return;
    }
    // 2. Into the tower.
    if (def != nullptr && def->garrison > 0 && b.complete && b.hp >= 0.2 * b.max_hp && b.garrison_room() > 0) {
      _issue(with_target("garrison", ids, b.id));
      _mark(b.door(), "8fd3ff");
      _toast(strf("Into the %s: each one inside adds arrows", b.display_name().c_str()));
      return;
    }
    // 3. Work the field; 4. draw water.
    if (!peasants.empty() && def != nullptr && (def->farm || def->water)) {
      // If a building is both farm and water source, farming wins.
      _issue(with_target(def->farm ? "farm" : "water", peasants, b.id));
      _mark(b.pos, def->farm ? "8fdc5a" : "5aa0d0");
      _put_to_work();
      return;
    }
    // 5. Train there.
    std::vector<EntityId> trainees;
    for (Unit* u : units) {
      // Each unit is asked separately, so a mixed group sends only those the building can take. If
      // it takes none, the whole group gathers outside.
      if (b.can_take(*u)) trainees.push_back(u->id);
    }
    if (!trainees.empty()) {
      _issue(with_target("train", trainees, b.id));
      _mark(b.door(), "8fd3ff");
      _put_to_work();
      return;
    }
    // 6. Gather in front of it.
    const Vec2 spot = b.door() + Vec2(0.0, 50.0);
    _issue(with_pos("move", ids, spot));
    _mark(spot, kWhite);
    _acknowledge(false);
    return;
  }
  // 7. Claim a wild field.
  if (e != nullptr && e->is_building() && e->owner_id == Defs::NEUTRAL && !peasants.empty()) {
    auto& b = static_cast<Building&>(*e);
    if (b.def != nullptr && b.def->farm) {
      _issue(with_target("farm", peasants, b.id));
      _mark(b.pos, "8fdc5a");
      _toast(strf("Claiming the %s", b.display_name().c_str()));
      _put_to_work();
      return;
    }
  }
  if (e != nullptr && e->is_resource()) {
    auto& r = static_cast<ResourceNode&>(*e);
    // 8. Catch a wild horse.
    if (r.res == "horse") {
      // Peasants do the catching if there are any; otherwise the whole group is sent.
      _issue(with_target("catch", peasants.empty() ? ids : peasants, r.id));
      _mark(r.pos, "d39a5c");
      _acknowledge(false);
      _put_to_work();
      return;
    }
    // 9. Gather; soldiers walk along.
    if (!peasants.empty()) {
      _issue(with_target("gather", peasants, r.id));
      // The soldiers get a plain move to the tapped point, not the fighting advance of the last
      // case. With no peasants in the group, this block is skipped and the later cases decide.
      if (!soldiers.empty()) _issue(with_pos("move", soldiers, w));
      _mark(r.pos, "f1c84a");
      _acknowledge(false);
      _put_to_work();
      return;
    }
  }
  // 10. Water from the shore.
  if (e == nullptr && !peasants.empty()) {
    // Looks for water in the tapped cell and its eight neighbours, so a tap on the bank one cell
    // away also counts. inside() is tested first, so t_at() is not asked about cells beyond the
    // map edge.
    const Cell wc = WorldMap::cell_of(w);
    bool water = false;
    for (int dy = -1; dy <= 1 && !water; ++dy) {
      for (int dx = -1; dx <= 1 && !water; ++dx) {
        const Cell c = wc + Cell(dx, dy);
        water = game->map.inside(c) && game->map.t_at(c) == WorldMap::WATER;
      }
    }
    if (water) {
      _issue(with_pos("water_shore", peasants, w));
      _mark(w, "5aa0d0");
      _toast("Fetching water from the lake");
      _acknowledge(false);
      _put_to_work();
      return;
    }
  }
  // 11. Attack an enemy.
  if (e != nullptr && e->is_enemy_of(Defs::LOCAL)) {
    // Everyone selected attacks, peasants included, because this uses the full id list.
    _issue(with_target("attack", ids, e->id));
    _mark(e->pos, "ff5a4a");
    e->mark_target();
    _acknowledge(true);
    return;
  }
  // 12. Anything else: soldiers fight their way there, peasants walk.
  if (!soldiers.empty()) _issue(with_pos("amove", soldiers, w));
  if (!peasants.empty()) _issue(with_pos("move", peasants, w));
  _mark(w, kWhite);
  _acknowledge(!soldiers.empty());
}

// Gives a point a little below the entity, measured from the door for a building, so the rally
// flag is in front of it and not on top of it.
Vec2 Controls::rally_anchor(const Entity& e) {
  if (e.is_building()) return static_cast<const Building&>(e).door() + Vec2(0.0, 30.0);
  return e.pos + Vec2(0.0, 20.0);
}

void Controls::set_rally(Vec2 w) {
  Building* b = selected_building();
  // Only an own, living building takes a rally point: any other would be
  // refused by the command after a toast that said it was set.
  if (b == nullptr || b->dead || b->owner_id != Defs::LOCAL || game == nullptr || !w.is_finite()) return;
  Entity* e = entity_at(w);
  Value cmd = Command::make("rally", Defs::LOCAL);
  cmd.set("target", Value(b->id));
  Vec2 pos = w;
  // Tapping the selected building itself counts as open ground. For a resource or another own
  // building the anchor replaces the tapped point: a resource at (300, 400) tapped at (310, 390)
  // gives (300, 420).
  if (e != nullptr && (e->is_resource() || (e->is_building() && e->owner_id == Defs::LOCAL && e != b))) {
    pos = rally_anchor(*e);
    cmd.set("res", Value(e->id));
    _toast(strf("Rally point: %s", e->display_name().c_str()));
  } else {
    _toast("Rally point set: new units go here");
  }
  // Set after the branch, because the anchor may have replaced the tapped point.
  cmd.set("pos", Value(pos));
  _issue(cmd);
  _mark(pos, "f6c443");
  _play("order");
}

}  // namespace ewt
