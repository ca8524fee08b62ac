// Controls: placing and moving buildings, laying walls.
#include <cmath>
#include <cstdlib>

#include "core/format.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/camera_rig.h"

namespace ewt {

// Falls back to one cell for an unknown kind or an empty footprint, so the ghost arithmetic always
// has a size of at least 1 by 1.
Cell Controls::place_size() const {
  const BuildingDef* def = Defs::building_def(place_kind);
  if (def == nullptr || def->w <= 0 || def->h <= 0) return Cell(1, 1);
  return Cell(def->w, def->h);
}

// Both checks come before any state changes, so a refused start leaves a placement already under
// way as it was.
void Controls::start_place(const std::string& kind) {
  if (game == nullptr) return;
  const BuildingDef* def = Defs::building_def(kind);
  if (def == nullptr) return;  // no such building
  if (!game->can_afford(Defs::LOCAL, def->cost)) {
    _toast("Not enough resources");
    return;
  }
  place_kind = kind;
  moving_id = -1;
  wall_start.reset();
  ghost_cell.reset();
  rally_mode = false;
  // place_kind has to be set by now: _update_ghost does nothing unless placing, and takes the
  // footprint from it.
  if (cam_ != nullptr) _update_ghost(cam_->screen_size / 2.0);
  const std::string faction = game->faction_of(Defs::LOCAL);
  if (kind == "wall") {
    _toast("Tap where the wall starts, then where it ends");
  } else {
    const std::string& nm = Defs::name_for(kind, faction);
    if (hud.touch_ui && hud.touch_ui()) {
      _toast(strf("Tap a spot for the %s, then tap it again (or Build here) to build", nm.c_str()));
    } else {
      _toast(strf("Click where to build the %s%s", nm.c_str(), Defs::can_turn(kind, faction) ? "  (Turn: R)" : ""));
    }
  }
  selection_changed.emit();
}

void Controls::start_move(const Building& b) {
  // The lookup must return this very object, so a building that is no longer part of the match
  // cannot be moved.
  if (game == nullptr || b.dead || game->get_entity(b.id) != &b) return;
  place_kind = b.kind;
  // An id of 0 or more makes try_place relocate this building; -1 stands for a new one.
  moving_id = b.id;
  ghost_flip = b.flipped;
  wall_start.reset();
  ghost_cell.reset();
  rally_mode = false;
  // The bottom row's middle: the ghost starts exactly over the building.
  _update_ghost(_to_screen(b.pos - Vec2(0.0, Defs::TILE / 2.0)));
  _toast(strf("Tap the new spot for the %s", b.display_name().c_str()));
  selection_changed.emit();
}

void Controls::turn_ghost() { ghost_flip = !ghost_flip; }

// Also the normal end of a successful placement. It clears place_kind, so a command that needs the
// kind must be built before this call.
void Controls::cancel_place() {
  place_kind.clear();
  moving_id = -1;
  wall_start.reset();
  ghost_cell.reset();
  selection_changed.emit();
}

void Controls::_update_ghost(Vec2 screen) {
  if (!placing() || !screen.is_finite()) return;
  const Vec2 w = _to_world(screen);
  // Bounds the position before it is turned into integer cells. A rejected point leaves the
  // previous ghost where it was.
  if (!w.is_finite() || std::fabs(w.x) > 1e9 || std::fabs(w.y) > 1e9) return;
  const Cell size = place_size();
  // Puts the pointer in the middle of the bottom row. For a 3 by 2 building and pointer cell (10,
  // 10), the top left cell is (9, 9), covering x 9 to 11 and y 9 to 10.
  ghost_cell = WorldMap::cell_of(w) - Cell(size.x / 2, size.y - 1);
}

bool Controls::on_ghost(Vec2 screen) const {
  if (!ghost_cell || !screen.is_finite()) return false;
  const Vec2 w = _to_world(screen);
  const Cell size = place_size();
  const double tile = Defs::TILE;
  const double left = ghost_cell->x * tile;
  const double bottom = (ghost_cell->y + size.y) * tile;
  const double height = 2.0 * size.y * tile;
  // The target area stands on the footprint's bottom edge, is twice its height and has a margin of
  // half a tile, so taps somewhat above the footprint also confirm.
  return Rect(left, bottom - height, size.x * tile, height).grown(tile / 2.0).contains(w);
}

void Controls::_place_tap(Vec2 screen, bool mouse) {
  const bool wall = place_kind == "wall";
  if (!mouse && !wall && !on_ghost(screen)) {
    // On touch the first tap only shows where it would stand.
    _update_ghost(screen);
    _play("click");
    return;
  }
  if (mouse || wall) _update_ghost(screen);
  // A confirming touch uses the cell already shown, so a second tap slightly off the first does
  // not shift the building. A mouse click or a wall tap has just updated it.
  if (ghost_cell) try_place(*ghost_cell);
}

// Returns true only when a command was issued. A blocked cell keeps the placement going so the
// player can try another spot.
bool Controls::try_place(Cell c) {
  if (game == nullptr || !placing()) return false;
  if (moving_id >= 0) {
    Entity* e = game->get_entity(moving_id);
    // The building may have been lost since the move began, so it is looked up again by id.
    if (e == nullptr || e->dead || !e->is_building()) {
      cancel_place();
      return false;
    }
    const auto& b = static_cast<const Building&>(*e);
    if (!game->map.can_place(c, b.size, b.id, b.kind == "tower")) {
      _toast("Can't move it there: red squares are blocked");
      _play("error");
      return false;
    }
    Value cmd = Command::make("relocate", Defs::LOCAL);
    cmd.set("target", Value(b.id));
    cmd.set("cell", Value(c));
    cmd.set("flip", Value(ghost_flip));
    _issue(cmd);
    cancel_place();
    return true;
  }
  std::vector<EntityId> peasants;
  for (Unit* u : my_units()) {
    if (u->is_pawn()) peasants.push_back(u->id);
  }
  if (peasants.empty()) {
    _toast("Select peasants first");
    cancel_place();
    return false;
  }
  if (place_kind == "wall") {
    // The first tap only stores the start and returns false; the second lays the line and ends the
    // placement.
    if (!wall_start) {
      wall_start = c;
      return false;
    }
    Value cells{Array{}};
    for (Cell w : wall_cells(*wall_start, c)) cells.push(Value(w));
    Value cmd = Command::with_ids("wall", Defs::LOCAL, peasants);
    cmd.set("cells", cells);
    _issue(cmd);
    cancel_place();
    set_selection({});
    return true;
  }
  if (!game->map.can_place(c, place_size(), WorldMap::NO_ID, place_kind == "tower")) {
    _toast("Can't build there: red squares are blocked");
    _play("error");
    return false;
  }
  Value cmd = Command::with_ids("build", Defs::LOCAL, peasants);
  cmd.set("kind", Value(place_kind));
  cmd.set("cell", Value(c));
  cmd.set("flip", Value(ghost_flip));
  _issue(cmd);
  cancel_place();
  set_selection({});
  return true;
}

// Steps along the longer axis and rounds the other. From (0, 0) to (2, 1) it gives (0, 0), (1, 0),
// (1, 1), (2, 1), where (1, 0) is the added corner. Equal ends give one cell.
std::vector<Cell> Controls::wall_cells(Cell a, Cell b) {
  std::vector<Cell> out;
  // The differences are taken in 64 bits, since two far apart int coordinates could overflow.
  const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  for (int64_t i = 0; i <= n && static_cast<int>(out.size()) < WALL_MAX; ++i) {
    // The lower bound of 1 avoids dividing zero by zero when both ends are the same cell.
    const double t = static_cast<double>(i) / static_cast<double>(std::max<int64_t>(1, n));
    // std::round takes halves away from zero.
    const Cell c(static_cast<int>(std::round(a.x + static_cast<double>(dx) * t)),
                 static_cast<int>(std::round(a.y + static_cast<double>(dy) * t)));
    if (!out.empty()) {
      // Copied, not referenced, because the push_back below may move the vector's storage.
      const Cell last = out.back();
      if (c == last) continue;
      // A diagonal step: go round the corner so the wall stays joined.
      if (c.x != last.x && c.y != last.y) out.push_back(Cell(c.x, last.y));
    }
    out.push_back(c);
  }
  // One step can add a corner and a cell, so the list may end one over WALL_MAX.
  if (out.size() > static_cast<size_t>(WALL_MAX)) out.resize(WALL_MAX);
  return out;
}

}  // namespace ewt
