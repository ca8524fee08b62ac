// How a unit asks for a path and walks it: the request (queued while a
// spread order hands out moves), the step along the waypoints, the progress
// watch that notices a stuck unit and works it free, and making way among
// friends. Units have no physics: they set their position, and the match's
// separation pass pushes overlapping units apart afterwards.
#include <algorithm>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

void Unit::_path_to(Vec2 dest) {
  path_i = 0;
  repath = REPATH_AFTER;
  if (game == nullptr) {
    path.clear();
    path_wait = false;
    return;
  }
  if (game->defer_paths) {
    // The one point doubles as the remembered destination until the
    // queue solves it.
    path.assign(1, dest);
    path_wait = true;
    game->path_queue.push_back(id);
    return;
  }
  path_wait = false;
  path = game->map.find_path(pos, dest);
}

void Unit::_unstick() {
  // Jiggle: a direction from two draws (x, then y), 18 px if that cell is walkable.
  const double jx = game->rng.randf_range(-1.0, 1.0);
  const double jy = game->rng.randf_range(-1.0, 1.0);
  const Vec2 jump = pos + Vec2(jx, jy).normalized() * JIGGLE;
  if (game->map.walkable(WorldMap::cell_of(jump))) pos = jump;

  // Re-plan only the next stretch: up to the waypoint 8 ahead, then the old rest.
  const size_t last = path.size() - 1;
  const size_t k = std::min(static_cast<size_t>(path_i) + SPLICE_AHEAD, last);
  if (k != last) {
    std::vector<Vec2> head = game->map.find_path(pos, path[k]);
    if (!head.empty()) {
      head.insert(head.end(), path.begin() + static_cast<std::ptrdiff_t>(k) + 1, path.end());
      path = std::move(head);
      path_i = 0;
      path_wait = false;
      return;
    }
  }
  _path_to(path[last]);
}

bool Unit::_follow_path(double delta) {
  if (path_wait) return false;
  if (path_i < 0 || static_cast<size_t>(path_i) >= path.size()) return true;
  if (game == nullptr) return true;

  // Progress watch.
  _prog_t += delta;
  if (_prog_t >= PROG_WINDOW) {
    _prog_t = 0.0;
    // No headway: near where the window began, or shoved back to where
    // the last jiggle took it from.
    if (pos.distance_to(_prog_pos) < PROG_MIN || pos.distance_to(_prog_back) < PROG_MIN) {
      _stuck_n += 1;
      if (_stuck_n >= STUCK_GIVE_UP) {
        // Walled in: give up where it stands.
        _stuck_n = 0;
        path.clear();
        path_i = 0;
        _prog_pos = pos;
        _prog_back = pos;
        return true;
      }
      _prog_back = pos;
      _unstick();
      _prog_pos = pos;
      if (path_wait) return false;
      if (static_cast<size_t>(path_i) >= path.size()) return true;
    } else {
      _stuck_n = 0;
      _prog_pos = pos;
      _prog_back = pos;
    }
  }

  // A waypoint short of the end is passed once the unit stands in its cell:
  // paths step between neighbouring cells and never cut a solid corner, so
  // heading for the next centre from anywhere in this cell stays on open
  // ground. Waiting to touch the centre itself would let two units that
  // meet on the same waypoint from opposite sides, kept apart by the
  // separation pass, hold each other there for good.
  if (static_cast<size_t>(path_i) + 1 < path.size() &&
      WorldMap::cell_of(pos) == WorldMap::cell_of(path[static_cast<size_t>(path_i)])) {
    path_i += 1;
  }
  const Vec2 wp = path[static_cast<size_t>(path_i)];
  const Vec2 d = wp - pos;

  _yield_t -= delta;
  if (_yield_t <= 0.0) {
    _yield_t = YIELD_EVERY;
    _ask_way(d);
  }

  const double step = speed * game->speed_bonus(owner_id, *this) * delta;
  const double dist = d.length();
  const bool arriving = dist <= std::max(step, ARRIVE_MIN);
  const bool is_last = static_cast<size_t>(path_i) + 1 >= path.size();
  const Vec2 next = arriving && (is_last || step >= dist) ? wp : pos + d.normalized() * step;
  // Walking never takes a unit onto ground it cannot stand on. Pushed off
  // its lane by the separation pass, the straight line to the next point
  // can clip a solid corner; it then plans again from where it stands (a
  // path from an open cell leaves it towards a neighbour, clear of corners).
  if (!game->map.walkable(WorldMap::cell_of(next)) && game->map.walkable(WorldMap::cell_of(pos))) {
    _path_to(path.back());
    return false;
  }
  _run_dist += step;
  pos = next;
  if (arriving) {
    path_i += 1;
    if (is_last) return true;
  }

  if (d.x > 0.5) facing_left = false;
  if (d.x < -0.5) facing_left = true;

  if (haul > 0.0) {
    _anim("run_wood");
  } else {
    const std::string carry = cargo > 0 ? _carry_anim() : std::string();
    _anim(carry.empty() ? "run" : "run_" + carry);
  }
  return false;
}

void Unit::_ask_way(Vec2 dir) {
  if (game == nullptr || dir.length() < 1.0) return;
  const Vec2 probe = pos + dir.normalized() * (2.0 * radius + 10.0);
  for (Unit* u : game->units_near(probe, radius + 22.0)) {
    if (u == this || u->owner_id != owner_id || u->state != S::IDLE || u->parked || u->cargo != 0) continue;
    if (group != nullptr && std::find(group->ids.begin(), group->ids.end(), u->id) != group->ids.end()) continue;
    u->step_aside(dir);
    return;
  }
}

void Unit::step_aside(Vec2 dir) {
  if (game == nullptr) return;
  const Vec2 n = dir.normalized();
  Vec2 side(n.y, -n.x);
  const double r = game->rng.randf();
  if (r < 0.5) side = -side;
  const Vec2 first = pos + side * STEP_ASIDE;
  const Vec2 second = pos - side * STEP_ASIDE;
  Vec2 to;
  if (game->map.walkable(WorldMap::cell_of(first))) {
    to = first;
  } else if (game->map.walkable(WorldMap::cell_of(second))) {
    to = second;
  } else {
    return;
  }
  // Not order_move: the job, its building, the resume plan, a prepaid
  // training and a led horse all stay. Only the walk and the spot change.
  state = S::MOVE;
  target_id = -1;
  amove = false;
  garrison_id = -1;
  _strolling = false;
  guard_pos = to;
  _path_to(to);
  _restart_progress_watch();
}

bool Unit::_reach(Building& b, double delta) {
  if (b.distance_from(pos) < 34.0) {
    path.clear();
    path_i = 0;
    path_wait = false;
    return true;
  }
  if (!_follow_path(delta)) return false;
  if (b.distance_from(pos) > 80.0) {
    _path_to(b.door());
    return false;
  }
  return true;
}

void Unit::_anim(const std::string& name) {
  if (anim != name) anim = name;
}

std::string Unit::_carry_anim() const {
  if (res_kind.empty()) return std::string();
  const GatherDef* g = Defs::gather(res_kind);
  return g != nullptr ? g->carry_anim : std::string();
}

}  // namespace ewt
