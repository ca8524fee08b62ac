// Controls: routing of raw input (fingers, mouse buttons, motion, wheel,
// keys), taps and the long press, and picking the entity under a point.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/device.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/camera_rig.h"

namespace ewt {

namespace {

constexpr double kWheelZoom = CameraRig::ZOOM_NOTCH;

}  // namespace

// A finger gets more slack than the mouse: TAP_SLOP is the floor, and on a tall screen the share
// of its height takes over. Without a camera or a finite height, h is 0 and the floor applies.
double Controls::touch_slop() const {
  const double h = cam_ != nullptr && std::isfinite(cam_->screen_size.y) ? cam_->screen_size.y : 0.0;
  return std::max(TAP_SLOP, TOUCH_SLOP_SHARE * h);
}

void Controls::reset_gestures() {
  // Fingers and buttons stay tracked; what they were doing ends with no action.
  _touch_void = !_touches.empty();
  // Copying the drag flag voids only a button that is down now, so its release will neither tap
  // nor select a box.
  _mouse_void = _mouse_drag;
  _mid_void = _mid_drag;
  _boxing = false;
  _moved = false;
  _held = false;
  _pinch_d = 0.0;
}

// Returns true when the event was used up. Pointer events emulated from touch are dropped first,
// because the finger events themselves are handled here and would otherwise act twice.
bool Controls::input(const InputEvent& e) {
  if (game == nullptr || e.emulated_from_touch) return false;
  switch (e.type) {
    case InputType::TouchDown:
      _finger_down(e);
      return true;
    case InputType::TouchUp:
      _finger_up(e);
      return true;
    case InputType::TouchDrag:
      _finger_drag(e);
      return true;
    case InputType::MouseButton:
      _mouse_button(e);
      return true;
    case InputType::MouseMotion:
      _mouse_motion(e);
      return true;
    case InputType::MouseWheel:
      _pointer = e.pos;
      _pointer_known = true;
      // The pointer position is stored even when the zoom is refused. Only the sign of the wheel
      // counts, and the two factors are reciprocal, so one notch up and one down cancel out.
      if (!active() || cam_ == nullptr || !(e.wheel.y != 0.0) || !std::isfinite(e.wheel.y)) return false;
      cam_->zoom_at(e.wheel.y > 0.0 ? kWheelZoom : 1.0 / kWheelZoom, e.pos);
      return true;
    case InputType::Key:
      return _key(e);
    case InputType::FocusLost:
      // Releases and lifts made elsewhere never come back: forget the
      // devices' state too.
      reset_gestures();
      _touches.clear();
      _touch_void = false;
      _mouse_drag = _mouse_void = false;
      _mid_drag = _mid_void = false;
      return false;
  }
  return false;
}

// ---------------------------------------------------------------- fingers

void Controls::_measure_pinch() {
  // Zero means there is no baseline: _finger_drag then skips the zoom and only measures.
  _pinch_d = _touches.size() >= 2 ? _touches[0].second.distance_to(_touches[1].second) : 0.0;
}

void Controls::_finger_down(const InputEvent& e) {
  // A finger id that is already listed is removed and added again at the end, so each id appears
  // once and the list stays in the order the fingers went down.
  std::erase_if(_touches, [&](const auto& t) { return t.first == e.finger; });
  _touches.emplace_back(e.finger, e.pos);
  // Once set, the void lasts until the last finger lifts, so a gesture begun while the controls
  // were inactive cannot come to life halfway through.
  if (!active()) _touch_void = true;
  if (_touch_void) return;  // only recorded
  if (_touches.size() == 1) {
    _press = e.pos;
    _press_ms = _now_ms();
    _held = false;
    _moved = false;
    _boxing = box_mode;
    _box_from = _box_to = e.pos;
  } else if (_touches.size() == 2) {
    // A second finger turns the gesture into a pinch. Setting _moved and _held rules out a tap and
    // a long press even after one finger lifts; the finger that remains goes on to pan or move the
    // ghost.
    _measure_pinch();
    _moved = true;
    _held = true;
    _boxing = false;
  }
}

void Controls::_finger_up(const InputEvent& e) {
  auto it = std::find_if(_touches.begin(), _touches.end(), [&](const auto& t) { return t.first == e.finger; });
  if (it == _touches.end()) return;  // a lift we never saw go down
  // This must be worked out before the erase, which invalidates the iterator and shifts the later
  // fingers down.
  const bool first_two = it - _touches.begin() < 2;
  _touches.erase(it);
  if (!_touches.empty()) {
    // The pinch pairs the first two fingers down: when one of them lifts,
    // measure the new pair, so the zoom does not jump.
    if (first_two && _touches.size() >= 2) _measure_pinch();
    return;
  }
  // The flags are copied and then cleared, so the next gesture starts fresh even if this one
  // returns early.
  const bool voided = _touch_void;
  _touch_void = false;
  const bool boxing = _boxing;
  _boxing = false;
  if (voided || !active()) return;
  // A box counts only if the finger moved. A long press that opened a box but stayed still does
  // nothing, since _held also blocks the tap. In box mode a still, short touch is a plain tap and
  // leaves box_mode on.
  if (boxing && _moved) {
    box_select(_box_from, _box_to);
    box_mode = false;
    selection_changed.emit();
  } else if (!_moved && !_held) {
    tap(e.pos, false);
  }
}

void Controls::_finger_drag(const InputEvent& e) {
  auto it = std::find_if(_touches.begin(), _touches.end(), [&](const auto& t) { return t.first == e.finger; });
  if (it == _touches.end()) return;
  // The position is stored even for a voided gesture, so later measurements use where the finger
  // really is.
  it->second = e.pos;
  if (_touch_void || !active()) return;
  if (_touches.size() >= 2) {
    const Vec2 a = _touches[0].second, b = _touches[1].second;
    const double d = a.distance_to(b);
    // The zoom factor is the ratio to the previous spacing, centred between the fingers: from 200
    // to 250 px gives 1.25. The baseline then moves to the new spacing, so each event adds only
    // its own change. A spacing that is not finite resets it to 0.
    if (_pinch_d > 0.0 && std::isfinite(d) && d > 0.0 && cam_ != nullptr) cam_->zoom_at(d / _pinch_d, (a + b) / 2.0);
    _pinch_d = std::isfinite(d) ? d : 0.0;
    return;
  }
  // Passing the slop is remembered: a finger that wanders off and returns to its start no longer
  // counts as a tap.
  if (!_moved && e.pos.distance_to(_press) > touch_slop()) _moved = true;
  if (!_moved) return;
  if (_boxing) {
    _box_to = e.pos;
  } else if (placing()) {
    _update_ghost(e.pos);
  } else if (cam_ != nullptr && e.relative.is_finite()) {
    cam_->pan_screen(e.relative);
  }
}

// Polled while a single finger rests; it acts on the first call after LONG_PRESS_MS has passed,
// and _held then keeps it from firing again and blocks the tap on lifting.
void Controls::_long_press_test() {
  if (!active() || _touch_void) return;
  if (_touches.size() != 1 || _moved || _held || placing() || rally_mode) return;
  if (_now_ms() < _press_ms + static_cast<uint64_t>(LONG_PRESS_MS)) return;
  _held = true;
  if (device_ != nullptr) device_->vibrate(30);
  Entity* e = entity_at(_to_world(_press));
  if (_own_unit(e)) {
    select_same_type(e->kind, e->pos);
    _play("select");
  } else {
    // Away from an own unit the press arms a selection box at its starting point. Later drags
    // stretch it instead of panning, once they pass the slop.
    _boxing = true;
    _box_from = _box_to = _press;
  }
}

// ---------------------------------------------------------------- mouse

void Controls::_mouse_button(const InputEvent& e) {
  _pointer = e.pos;
  _pointer_known = true;
  switch (e.button) {
    case MouseButton::Left:
      if (e.pressed) {
        _mouse_drag = true;
        _mouse_void = !active();
        _press = e.pos;
        _box_from = _box_to = e.pos;
        _boxing = false;
      } else {
        // Copied before clearing, as every release must end the drag. A release with no recorded
        // press, such as one after the focus was lost, is ignored.
        const bool was_down = _mouse_drag, voided = _mouse_void, boxing = _boxing;
        _mouse_drag = _mouse_void = _boxing = false;
        if (!was_down || voided || !active()) return;
        if (boxing) {
          box_select(_box_from, _box_to);
          selection_changed.emit();
        } else {
          tap(e.pos, true);
        }
      }
      return;
    case MouseButton::Middle:
      _mid_drag = e.pressed;
      // A middle press made while inactive stays void until the next press or release, even if the
      // controls become active in between.
      _mid_void = e.pressed && !active();
      return;
    case MouseButton::Right: {
      if (!e.pressed || !active()) return;
      if (placing()) {
        cancel_place();
        return;
      }
      const Vec2 w = _to_world(e.pos);
      const Building* b = selected_building();
      // With an own building selected, a right click sets its rally point; otherwise it is an
      // order to the selected units.
      if (b != nullptr && b->owner_id == Defs::LOCAL) {
        set_rally(w);
      } else {
        command_at(w);
      }
      return;
    }
    default:
      return;
  }
}

void Controls::_mouse_motion(const InputEvent& e) {
  _pointer = e.pos;
  _pointer_known = true;
  if (!active()) return;
  if (_mid_drag && !_mid_void && cam_ != nullptr && e.relative.is_finite()) cam_->pan_screen(e.relative);
  if (placing()) _update_ghost(e.pos);
  // The slop matters only until the box has started; after that it follows the pointer even back
  // near the press point. While placing, no box starts, so the release still reaches tap() and
  // places the building.
  if (_mouse_drag && !_mouse_void && (_boxing || e.pos.distance_to(_press) > TAP_SLOP)) {
    _boxing = !placing();
    _box_to = e.pos;
  }
}

// ---------------------------------------------------------------- keys

bool Controls::_key(const InputEvent& e) {
  if (!e.pressed || !active()) return false;
  const bool fresh = !e.repeat;
  switch (e.key) {
    case SDLK_ESCAPE:
      // Repeats may cancel and clear; only a fresh press opens or shuts the menu.
      if (placing() || rally_mode) {
        cancel_place();
        rally_mode = false;
      } else if (!selection().empty()) {
        set_selection({});
      } else if (fresh && hud.toggle_pause) {
        // selection() is empty here, but selected may still hold ids; they are dropped before the
        // pause toggles.
        if (!selected.empty()) set_selection({});
        hud.toggle_pause();
      }
      return true;
    case SDLK_r:
      if (!fresh || !placing() || game == nullptr) return false;
      if (!Defs::can_turn(place_kind, game->faction_of(Defs::LOCAL))) return false;
      turn_ghost();
      return true;
    case SDLK_1:
    case SDLK_2:
    case SDLK_3: {
      if (!fresh) return false;
      // The digit key codes are consecutive, so SDLK_2 gives group 2.
      const int n = static_cast<int>(e.key - SDLK_1) + 1;
      if (e.ctrl || e.meta) {
        save_group(n);
      } else {
        select_group(n);
      }
      return true;
    }
    case SDLK_a:
      if (!fresh || placing()) return false;
      attack_nearest();
      return true;
    case SDLK_h:
      if (!fresh) return false;
      hold();
      return true;
    case SDLK_b:
      if (!fresh || placing()) return false;
      retreat();
      return true;
    case SDLK_m:
      if (!fresh) return false;
      if (hud.toggle_map_mode) hud.toggle_map_mode();
      return true;
    case SDLK_t:
      if (!fresh) return false;
      if (hud.open_unit_tree) hud.open_unit_tree();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- taps

void Controls::tap(Vec2 screen, bool mouse) {
  if (game == nullptr || !screen.is_finite()) return;
  if (placing()) {
    _place_tap(screen, mouse);
    return;
  }
  const Vec2 w = _to_world(screen);
  if (rally_mode) {
    // Cleared before set_rally, so the mode ends after one tap even if no rally point can be set
    // there.
    rally_mode = false;
    set_rally(w);
    return;
  }
  Entity* e = entity_at(w);
  const double now = _now_s();
  // The second tap on the same own unit within DOUBLE_TAP_S selects its type. Resetting the id to
  // -1 makes a third quick tap start a new pair.
  if (_own_unit(e) && e->id == _last_tap_id && now - _last_tap_t < DOUBLE_TAP_S) {
    select_same_type(e->kind, e->pos);
    _last_tap_id = -1;
    return;
  }
  const bool was_selected = e != nullptr && std::find(selected.begin(), selected.end(), e->id) != selected.end();
  _last_tap_id = e != nullptr ? e->id : -1;
  _last_tap_t = now;
  // A click on a selected own unit takes it out of the selection. In a double click on such a
  // unit, the first click removes it and the second reaches the branch above, which selects the
  // type.
  if (mouse && _own_unit(e) && was_selected) {
    std::vector<EntityId> rest;
    for (EntityId id : selected) {
      if (id != e->id) rest.push_back(id);
    }
    set_selection_ids(rest);
    return;
  }
  // Touch has no right button, so with own units selected a tap on anything but an own unit is an
  // order. A left click never gives orders; it only changes the selection.
  if (!mouse && !my_units().empty() && !_own_unit(e)) {
    command_at(w);
    return;
  }
  if (e != nullptr) {
    set_selection({e});
  } else {
    set_selection({});
  }
}

// ---------------------------------------------------------------- picking

Rect Controls::unit_rect(const Unit& u) {
  double w = 42.0, h = 62.0;
  if (u.mounted) {
    if (u.kind == "lancer") {
      const bool human = u.faction == "human";
      h = human ? 112.0 : 84.0;
      w = human ? 92.0 : 70.0;
    } else {
      h = 80.0;
      w = 64.0;
    }
  }
  return Rect(u.pos.x - w / 2.0, u.pos.y - h, w, h + 8.0);
}

// The lowest score wins. Units score near their plain distance, resources 500 to 546 and buildings
// 1000 or more, so a unit in front of a building is picked before it. On a tie the earlier entity
// stays.
Entity* Controls::entity_at(Vec2 w) const {
  if (game == nullptr || !w.is_finite()) return nullptr;
  Entity* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (const auto& item : game->entities) {
    Entity* e = item.value.get();
    if (e == nullptr || e->dead || !_visible(*e)) continue;
    double d = 0.0;
    if (e->is_unit()) {
      const Rect r = unit_rect(static_cast<const Unit&>(*e));
      const double to_centre = w.distance_to(r.center());
      if (r.contains(w)) {
        d = to_centre;
      } else if (e->owner_id != Defs::LOCAL && to_centre < e->radius + 30.0) {
        d = 20.0 + to_centre;  // other clans' units are easier to hit
      } else {
        continue;
      }
    } else if (e->is_building()) {
      const auto& b = static_cast<const Building&>(*e);
      // The position is the middle of the bottom edge; a building 3 cells wide can be picked 96 px
      // to either side of it.
      const double half = 32.0 * b.size.x;
      // The picture's top edge sits at bar_offset - 14 (it stands 16 px
      // below the position); the pickable part starts 40 px lower.
      const double top = b.bar_offset <= Building::NO_PICTURE_BAR ? -100.0 : b.bar_offset - 14.0 + 40.0;
      if (w.x < b.pos.x - half || w.x > b.pos.x + half || w.y < b.pos.y + top || w.y > b.pos.y) continue;
      d = 1000.0 + w.distance_to(b.pos);
    } else if (e->is_resource()) {
      // The pick circle has a radius of 46 px and is centred 20 px above the node's position.
      const double to_node = w.distance_to(e->pos - Vec2(0.0, 20.0));
      if (to_node > 46.0) continue;
      d = to_node + 500.0;
    } else {
      continue;
    }
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  }
  return best;
}

}  // namespace ewt
