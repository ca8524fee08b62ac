// Controls: wiring, per-frame work, the selection and its picks, the
// control groups and the battle orders.
#include "ui/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/format.h"
#include "platform/device.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {

// Keeps the selection and control groups as entity ids and turns them into commands for the match.
// The picks (box, kind, group, army, peasant) gather a list and pass it to set_selection(), which
// keeps the entities' selected flags, the pick sound and the signal in step. The orders start from
// my_units(), so dead, gone or foreign entities drop out before a command is built. setup()
// supplies the match and attach() the camera, fog, device and clock, and the helpers test for each
// since it may be null. frame() ages the timers and must run once per frame.
Controls::Controls() = default;
Controls::~Controls() = default;

void Controls::setup(Match& match) { game = &match; }

void Controls::attach(CameraRig* cam, Fog* fog, Device* device, std::function<uint64_t()> clock_ms) {
  cam_ = cam;
  fog_ = fog;
  device_ = device;
  clock_ms_ = std::move(clock_ms);
}

void Controls::set_enabled(bool on) {
  // Only the change from on to off clears anything, so repeating the call is harmless. The aim
  // ends here without an order, because end_aim() is what issues one.
  if (enabled_ && !on) {
    reset_gestures();
    hover = -1;
    aiming = false;
  }
  enabled_ = on;
}

bool Controls::active() const { return enabled_ && game != nullptr && !game->game_over; }

uint64_t Controls::_now_ms() const { return clock_ms_ ? clock_ms_() : 0; }
double Controls::_now_s() const { return static_cast<double>(_now_ms()) / 1000.0; }

void Controls::frame(double dt) {
  // A NaN let into _hover_t would stay there, and its test against 0 would then be false for good,
  // ending the hover refresh.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  _seconds += dt;
  // 1. Hover.
  _hover_t -= dt;
  if (_hover_t <= 0.0) {
    // Set afresh rather than advanced, so a long frame costs one pick: a dt of 0.25 s spans three
    // refreshes but runs one.
    _hover_t = HOVER_EVERY;
    // Cleared before the pick, so no old id survives when input is off, the pointer is unknown or
    // nothing lies under it.
    hover = -1;
    if (active() && cam_ != nullptr && _pointer_known) {
      if (Entity* e = entity_at(_to_world(_pointer))) hover = e->id;
    }
    _refresh_cursor();
  }
  // 2. Order marks.
  for (Mark& m : _marks) m.t -= dt;
  std::erase_if(_marks, [](const Mark& m) { return m.t <= 0.0; });
  // 3. Long press.
  _long_press_test();
}

void Controls::_refresh_cursor() {
  if (device_ == nullptr || game == nullptr) return;
  const Entity* h = game->get_entity(hover);
  // The crosshair needs own units in the selection as well as a living enemy under the pointer;
  // without them there is nobody to send.
  const bool enemy = h != nullptr && !h->dead && h->is_enemy_of(Defs::LOCAL) && !my_units().empty();
  device_->set_cursor(enemy ? CursorShape::Crosshair : CursorShape::Arrow);
}

// ---------------------------------------------------------------- helpers

void Controls::_toast(const std::string& text) {
  if (game != nullptr) game->presenter().toast(text);
}

void Controls::_play(const std::string& sound) {
  if (game != nullptr) game->presenter().play(sound, std::nullopt);
}

// my_units() and group_units() cast to Unit* on the strength of the is_unit() test here, so it
// must stay.
bool Controls::_own_unit(const Entity* e) const {
  return e != nullptr && !e->dead && e->is_unit() && e->owner_id == Defs::LOCAL;
}

bool Controls::_visible(const Entity& e) const { return fog_ == nullptr || !fog_->is_hidden(e); }

// Without a camera, screen and world coordinates are taken as the same.
Vec2 Controls::_to_world(Vec2 screen) const { return cam_ != nullptr ? cam_->screen_to_world(screen) : screen; }
Vec2 Controls::_to_screen(Vec2 world) const { return cam_ != nullptr ? cam_->world_to_screen(world) : world; }

void Controls::_glide_to(Vec2 p, double seconds) {
  if (cam_ != nullptr) cam_->glide_to(p, seconds);
}

void Controls::_issue(const Value& cmd) {
  if (game != nullptr) game->issue_command(cmd);
}

// ---------------------------------------------------------------- selection

std::vector<Entity*> Controls::selection() const {
  std::vector<Entity*> out;
  if (game == nullptr) return out;
  // Gone ids are skipped but stay in `selected`, so the result can be shorter than
  // selected.size().
  for (EntityId id : selected) {
    Entity* e = game->get_entity(id);
    if (e != nullptr && !e->dead) out.push_back(e);
  }
  return out;
}

void Controls::set_selection(const std::vector<Entity*>& list) {
  if (game != nullptr) {
    // Old flags go off before new ones go on; in the other order an entity in both selections
    // would end up unmarked.
    for (EntityId id : selected) {
      if (Entity* e = game->get_entity(id)) e->selected = false;
    }
  }
  selected.clear();
  for (Entity* e : list) {
    if (e == nullptr || e->dead) continue;
    if (game != nullptr && game->get_entity(e->id) != e) continue;  // not of this match
    // The first mention wins and the order is kept: a list of a, b, a gives a, b. The order
    // matters, since front() decides the sound here and the camera target or drop-off elsewhere.
    if (std::find(selected.begin(), selected.end(), e->id) != selected.end()) continue;
    e->selected = true;
    selected.push_back(e->id);
  }
  if (game != nullptr && !selected.empty()) {
    Entity* first = game->get_entity(selected.front());
    if (_own_unit(first)) {
      bool soldier = false;
      for (Unit* u : my_units()) soldier = soldier || !u->is_pawn();
      // One soldier among the peasants is enough for "draw". A selection led by a building or by
      // someone else's unit makes no sound.
      _play(soldier ? "draw" : "select");
    }
  }
  selection_changed.emit();
}

void Controls::set_selection_ids(const std::vector<EntityId>& ids) {
  std::vector<Entity*> list;
  if (game != nullptr) {
    // Ids that no longer resolve give null entries, which set_selection() drops.
    for (EntityId id : ids) list.push_back(game->get_entity(id));
  }
  set_selection(list);
}

std::vector<Unit*> Controls::my_units() const {
  std::vector<Unit*> out;
  for (Entity* e : selection()) {
    if (_own_unit(e)) out.push_back(static_cast<Unit*>(e));
  }
  return out;
}

Building* Controls::selected_building() const {
  // Ownership is not tested, so another player's building is returned too; a caller that needs the
  // player's own must check, as _draw_rally() does.
  if (selected.size() != 1 || game == nullptr) return nullptr;
  Entity* e = game->get_entity(selected.front());
  if (e == nullptr || e->dead || !e->is_building()) return nullptr;
  return static_cast<Building*>(e);
}

void Controls::forget(int64_t entity_id) {
  // The groups keep the id, since group_units() filters on each read. The signal fires only if the
  // entity was selected, not for a lost hover.
  if (hover == entity_id) hover = -1;
  auto it = std::find(selected.begin(), selected.end(), entity_id);
  if (it == selected.end()) return;
  selected.erase(it);
  selection_changed.emit();
}

void Controls::box_select(Vec2 screen_a, Vec2 screen_b) {
  if (game == nullptr) return;
  const Vec2 a = _to_world(screen_a), b = _to_world(screen_b);
  if (!a.is_finite() || !b.is_finite()) return;
  // The corners may come in any order: a drag from (100, 80) to (40, 20) gives x 40, y 20 and a
  // size of 60 by 60. The margin then catches units standing just outside the line.
  const Rect r = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)).grown(10.0);
  std::vector<Entity*> all, soldiers;
  for (const auto& item : game->units_by_id) {
    Unit* u = item.value;
    if (!_own_unit(u)) continue;
    // Edges count as inside.
    if (u->pos.x < r.x || u->pos.x > r.right() || u->pos.y < r.y || u->pos.y > r.bottom()) continue;
    all.push_back(u);
    if (!u->is_pawn()) soldiers.push_back(u);
  }
  // Soldiers push out peasants: a box over five peasants and one soldier selects the soldier
  // alone. A box with no own unit in it clears the selection.
  set_selection(soldiers.empty() ? all : soldiers);
}

void Controls::select_same_type(const std::string& kind, std::optional<Vec2> around) {
  if (game == nullptr) return;
  std::vector<Entity*> pick;
  // With a camera, units outside the view are left out; `around` narrows the pick further to a
  // circle of NEAR_PICK.
  const bool in_view_only = cam_ != nullptr;
  const Rect view = in_view_only ? cam_->view_rect() : Rect();
  for (const auto& item : game->units_by_id) {
    Unit* u = item.value;
    if (!_own_unit(u) || u->kind != kind) continue;
    if (in_view_only && !view.contains(u->pos)) continue;
    if (around && u->pos.distance_to(*around) > NEAR_PICK) continue;
    pick.push_back(u);
  }
  set_selection(pick);
}

// ---------------------------------------------------------------- groups

void Controls::save_group(int n) {
  if (n < 1 || n > GROUPS) return;
  std::vector<EntityId> ids;
  for (Unit* u : my_units()) ids.push_back(u->id);
  // An empty selection leaves the group's earlier members in place.
  if (ids.empty()) {
    _toast(strf("Select some units first, then hold %d to save them", n));
    return;
  }
  // Counted before the move, because the vector's contents are unspecified afterwards.
  const int count = static_cast<int>(ids.size());
  groups[n] = std::move(ids);
  _toast(strf("Group %d saved: %d units", n, count));
  _play("select");
  group_changed.emit();
}

std::vector<Unit*> Controls::group_units(int n) const {
  std::vector<Unit*> out;
  auto it = groups.find(n);
  if (it == groups.end() || game == nullptr) return out;
  // Members that died stay listed in the group and are passed over on each read.
  for (EntityId id : it->second) {
    Entity* e = game->get_entity(id);
    if (_own_unit(e)) out.push_back(static_cast<Unit*>(e));
  }
  return out;
}

void Controls::select_group(int n) {
  if (n < 1 || n > GROUPS) return;
  std::vector<Unit*> members = group_units(n);
  if (members.empty()) {
    _toast(strf("Group %d is empty: select units, then hold %d", n, n));
    return;
  }
  set_selection(std::vector<Entity*>(members.begin(), members.end()));
  _play("select");
  const double now = _now_s();
  auto it = _group_tap.find(n);
  // The default of -10 keeps a first press from counting as a second one, even with the clock at
  // 0. Presses at 12.0 s and 12.3 s are 0.3 s apart, so the second glides to the first living
  // member.
  const double last = it != _group_tap.end() ? it->second : -10.0;
  if (now - last < GROUP_GLIDE_S) _glide_to(members.front()->pos, 0.35);
  _group_tap[n] = now;
}

// ---------------------------------------------------------------- quick picks

void Controls::select_army() {
  if (game == nullptr) return;
  std::vector<Entity*> army;
  for (const auto& item : game->units_by_id) {
    if (_own_unit(item.value) && !item.value->is_pawn()) army.push_back(item.value);
  }
  set_selection(army);
  if (!army.empty()) _glide_to(army.front()->pos, 0.4);
}

namespace {
// Standing still is not enough: a peasant whose job is still set does not count as idle.
bool idle_pawn(const Unit& u) { return u.is_pawn() && u.state == S::IDLE && u.job.empty(); }
}  // namespace

void Controls::select_builder() {
  if (game == nullptr) return;
  Unit* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  // Nearness is measured from the middle of the view, or from the world's origin without a camera.
  const Vec2 centre = cam_ != nullptr ? cam_->position : Vec2();
  for (const auto& item : game->units_by_id) {
    Unit* u = item.value;
    if (!_own_unit(u) || !u->is_pawn()) continue;
    if (idle_pawn(*u)) {
      // Meeting any idle peasant hands the choice over, so the one picked follows the id order
      // there and need not be the one met here.
      select_idle_pawn();
      return;
    }
    const double d = u->pos.distance_to(centre);
    if (d < best_d) {
      best_d = d;
      best = u;
    }
  }
  if (best == nullptr) {
    _toast("No peasants: make one at your Castle or a House");
    return;
  }
  set_selection({best});
  _glide_to(best->pos, 0.4);
}

void Controls::select_idle_pawn() {
  if (game == nullptr) return;
  std::vector<Unit*> idle;
  for (const auto& item : game->units_by_id) {
    if (_own_unit(item.value) && idle_pawn(*item.value)) idle.push_back(item.value);
  }
  if (idle.empty()) {
    _toast("No idle peasants");
    return;
  }
  std::stable_sort(idle.begin(), idle.end(), [](const Unit* a, const Unit* b) { return a->id < b->id; });
  // Repeated calls walk through the idle peasants by rising id and wrap round. With 4, 9 and 15
  // idle, a selected 9 leads to 15, and 15, having none above it, leads back to 4. A selection of
  // several starts at the lowest.
  const EntityId cur = selected.size() == 1 ? selected.front() : -1;
  Unit* pick = idle.front();
  for (Unit* u : idle) {
    if (u->id > cur) {
      pick = u;
      break;
    }
  }
  set_selection({pick});
  _glide_to(pick->pos, 0.4);
}

// ---------------------------------------------------------------- battle orders

void Controls::hold() {
  std::vector<Unit*> units = my_units();
  if (units.empty()) return;
  std::vector<EntityId> ids;
  for (Unit* u : units) ids.push_back(u->id);
  _issue(Command::with_ids("stop", Defs::LOCAL, ids));
  _toast("Hold!");
  ordered.emit("hold");
  _acknowledge(false);
}

void Controls::retreat() {
  std::vector<Unit*> units = my_units();
  if (units.empty() || game == nullptr) return;
  // The drop-off nearest to the first selected unit serves the whole group, however far the others
  // are spread.
  Building* home = game->nearest_dropoff(Defs::LOCAL, units.front()->pos);
  if (home == nullptr) return;
  std::vector<EntityId> ids;
  for (Unit* u : units) ids.push_back(u->id);
  Value cmd = Command::with_ids("move", Defs::LOCAL, ids);
  // The units are sent to a point 90 units from the door along y, while the mark goes on the door
  // itself.
  cmd.set("pos", Value(home->door() + Vec2(0.0, 90.0)));
  _issue(cmd);
  _mark(home->door(), "8fd3ff");
  _toast("Retreat!");
  ordered.emit("retreat");
  _acknowledge(false);
}

Vec2 Controls::army_centre() const {
  std::vector<Unit*> units = my_units();
  Vec2 sum;
  for (Unit* u : units) sum += u->pos;
  // The divisor is at least 1, so an empty selection gives the zero vector instead of a division
  // by zero.
  return sum / static_cast<double>(std::max<size_t>(1, units.size()));
}

void Controls::attack_nearest() {
  std::vector<Unit*> units = my_units();
  if (units.empty() || game == nullptr) return;
  const Vec2 centre = army_centre();
  Entity* best = nullptr;
  // The start value is also the range limit. Buildings carry 300 extra: one at distance 1000
  // scores 1300 and loses to a unit at 1250, and one at 1200 or more is never chosen.
  double best_score = 1500.0;
  for (Entity* e : game->actors()) {
    if (e == nullptr || e->dead || e->is_resource() || !e->is_enemy_of(Defs::LOCAL) || !_visible(*e)) continue;
    const double score = e->pos.distance_to(centre) + (e->is_building() ? 300.0 : 0.0);
    if (score < best_score) {
      best_score = score;
      best = e;
    }
  }
  if (best == nullptr) {
    _toast("No enemy in sight: drag the Attack button to aim, or tap the map");
    return;
  }
  std::vector<EntityId> ids;
  for (Unit* u : units) ids.push_back(u->id);
  Value cmd = Command::with_ids("attack", Defs::LOCAL, ids);
  cmd.set("target", Value(best->id));
  _issue(cmd);
  _mark(best->pos, "ff5a4a");
  best->mark_target();
  _acknowledge(true);
}

void Controls::update_aim(Vec2 drag) {
  if (my_units().empty()) return;
  if (!drag.is_finite()) drag = Vec2();
  aiming = true;
  const double len = drag.length();
  // Dividing by the zoom below keeps the reach the same on screen. A drag of 100 px gives 600,
  // which is 300 world units at zoom 2; a drag of 20 px gives 120 and is raised to 250.
  const double reach = std::clamp(len * 6.0, 250.0, 1800.0);
  // A drag of no length has no direction, so the aim rests on the army's centre.
  const Vec2 dir = len > 0.0 ? drag / len : Vec2();
  const double zoom = cam_ != nullptr ? cam_->safe_zoom() : 1.0;
  aim_to = army_centre() + dir * (reach / zoom);
}

void Controls::end_aim() {
  // Cleared before the tests, so the aim ends even when no order follows.
  aiming = false;
  std::vector<Unit*> units = my_units();
  if (units.empty() || game == nullptr || !aim_to.is_finite()) return;
  // The aim may point at blocked ground or past the map's edge, so it is snapped to a walkable
  // cell and the result checked before use. The order and its mark then share that cell's centre.
  const Cell c = game->map.nearest_walkable(WorldMap::cell_of(aim_to));
  if (!game->map.inside(c)) return;
  const Vec2 spot = WorldMap::cell_center(c);
  std::vector<EntityId> ids;
  for (Unit* u : units) ids.push_back(u->id);
  Value cmd = Command::with_ids("amove", Defs::LOCAL, ids);
  cmd.set("pos", Value(spot));
  _issue(cmd);
  _mark(spot, "ff5a4a");
  _acknowledge(true);
}

}  // namespace ewt
