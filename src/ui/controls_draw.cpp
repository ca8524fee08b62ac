// Controls: the overlays drawn in the world every frame, in this order:
// routes, selection corners, the aim, target rings, the rally flag, order
// marks, the placement ghost and the selection box.
#include <algorithm>
#include <cmath>
#include <set>

#include "core/format.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/visual_rect.h"
#include "world/art.h"
#include "world/camera_rig.h"

namespace ewt {

namespace {

// Draws the selection, orders and placement state over the world, reading the state that input and
// the orders have set. draw() tests the match and the camera once, and the passes it calls rely on
// that. Later passes cover earlier ones. Line widths are multiplied by `px`, one screen pixel in
// world units, so they look the same at every zoom, while radii and arm lengths are in world units
// and scale with the view. The rally banner and its tried flag are the only members written here.
constexpr double kTau = 6.283185307179586;
constexpr Color kRouteMove = Color::rgba(255, 255, 255, 120);
constexpr Color kRouteAttack = Color::rgba(255, 178, 102, 130);
constexpr Color kShadow = Color::rgba(10, 8, 6, 150);
constexpr Color kCornerFriend = Color::rgba(255, 255, 255, 235);
constexpr Color kCornerEnemy = Color::rgba(255, 110, 96, 235);
constexpr Color kAim = Color::rgba(235, 60, 50, 220);
constexpr Color kGold = Color::hex("f6c443");
constexpr Color kGridFaint = Color::rgba(150, 235, 150, 46);
constexpr Color kGridNear = Color::rgba(170, 255, 170, 80);
constexpr Color kCellGood = Color::rgba(80, 220, 90, 110);
constexpr Color kCellBad = Color::rgba(235, 60, 50, 120);

// Clamps first, so a pulse outside 0..1 cannot wrap round in the byte, then rounds: 0.5 gives
// 127.5 + 0.5, so 128.
uint8_t alpha_of(double a) { return static_cast<uint8_t>(std::clamp(a, 0.0, 1.0) * 255.0 + 0.5); }

// Scales the colour's own alpha instead of replacing it: 230 at k 0.5 becomes 115.
Color faded(Color c, double k) { return c.with_alpha(alpha_of(c.a / 255.0 * k)); }

// An ellipse outline: centre, radii, segments.
void ellipse(Canvas& c, Vec2 centre, double rx, double ry, Color col, double width, int segments = 32) {
  Vec2 prev = centre + Vec2(rx, 0.0);
  // The last step reaches the full turn, back at the starting point, which closes the outline.
  for (int i = 1; i <= segments; ++i) {
    const double a = kTau * i / segments;
    const Vec2 next = centre + Vec2(std::cos(a) * rx, std::sin(a) * ry);
    c.draw_line(prev, next, col, width);
    prev = next;
  }
}

// The ellipse a target ring follows: centre and radii (world).
struct Ring {
  Vec2 centre;
  double rx, ry;
};

Ring ring_of(const Entity& e) {
  if (e.is_building()) {
    const auto& b = static_cast<const Building&>(e);
    const double w = b.size.x * Defs::TILE, h = b.size.y * Defs::TILE;
    // A building's pos is at the bottom middle of its footprint, so the centre lies half the
    // height above it. The factor 0.62 instead of 0.5 takes the ring past the edges: 3 cells of
    // width give a radius of 1.86 cells against a half width of 1.5.
    return Ring{b.pos + Vec2(0.0, -h * 0.5), w * 0.62, h * 0.62};
  }
  const double k = e.is_unit() ? 1.07 : 1.0;
  return Ring{e.pos + Vec2(0.0, 2.0), e.radius * 1.3 * k, e.radius * 0.55 * k};
}

}  // namespace

Rect Controls::box_rect_world() const {
  // Both corners are converted at each call, so a camera that moves during the drag changes the
  // world area covered.
  const Vec2 a = _to_world(_box_from), b = _to_world(_box_to);
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

void Controls::draw(Canvas& canvas) {
  if (game == nullptr || cam_ == nullptr) return;
  cam_->apply_to(canvas);
  // Must be switched off again after the last pass; a return added in between would leave the
  // canvas in world space for whatever draws next.
  canvas.set_world_space(true);
  _draw_routes(canvas);
  _draw_corners(canvas);
  _draw_aim(canvas);
  _draw_target_rings(canvas);
  _draw_rally(canvas);
  _draw_marks(canvas);
  _draw_ghost(canvas);
  _draw_box(canvas);
  canvas.set_world_space(false);
}

void Controls::_draw_routes(Canvas& c) {
  std::vector<Unit*> units = my_units();
  // Above the limit no route is drawn at all, not just those of the first units.
  if (units.size() > static_cast<size_t>(ROUTES_MAX)) return;
  const double px = 1.0 / cam_->safe_zoom();
  for (const Unit* u : units) {
    // A unit attacking without `amove` gets no route; its target ring shows where it is headed.
    const bool attack = u->state == S::ATTACK && u->amove;
    if (!(u->state == S::MOVE || attack)) continue;
    // Besides skipping finished paths, this guarantees a path that isn't empty for the back() call
    // below.
    if (u->path_i < 0 || static_cast<size_t>(u->path_i) >= u->path.size()) continue;
    const Color col = attack ? kRouteAttack : kRouteMove;
    // Dashes 8 px long every 18 px; the rhythm runs on across corners.
    double phase = 0.0;
    Vec2 from = u->pos;
    for (size_t i = static_cast<size_t>(u->path_i); i < u->path.size(); ++i) {
      const Vec2 to = u->path[i];
      if (!to.is_finite()) break;
      const double len = from.distance_to(to);
      if (len > 0.0) {
        const Vec2 dir = (to - from) / len;
        // Starts before the corner by the part of the rhythm already used. A first leg of 50 has
        // dashes at 0, 18 and 36 and leaves a phase of 14; the next leg starts at -14, where the
        // dash ends before the corner and is skipped, and draws its first at 4. With a phase of 5
        // the rest of the broken dash is drawn, from 0 to 3.
        double s = -phase;
        while (s < len) {
          const double a = std::max(0.0, s), b = std::min(len, s + 8.0);
          if (b > a) c.draw_line(from + dir * a, from + dir * b, col, 2.0 * px);
          s += 18.0;
        }
        phase = std::fmod(phase + len, 18.0);
      }
      from = to;
    }
    ellipse(c, u->path.back(), 9.0, 4.5, col, 1.5 * px, 16);
  }
}

void Controls::_draw_corners(Canvas& c) {
  const double px = 1.0 / cam_->safe_zoom();
  for (const Entity* e : selection()) {
    if (e->ring_at_feet()) continue;
    const Rect r = visual_rect(*e, *game).grown(6.0);
    // A fifth of the shorter side, within limits: 100 by 140 gives 20, a side of 30 is raised to
    // 10 and one of 400 cut to 36.
    const double arm = std::clamp(std::min(r.w, r.h) * 0.2, 10.0, 36.0);
    const Color col = e->is_enemy_of(Defs::LOCAL) ? kCornerEnemy : kCornerFriend;
    // The shadow goes first, shifted by 1.5 screen pixels, so the coloured arms lie on top of it.
    for (int pass = 0; pass < 2; ++pass) {
      const Vec2 o = pass == 0 ? Vec2(1.5 * px, 1.5 * px) : Vec2();
      const Color k = pass == 0 ? kShadow : col;
      const double w = 3.0 * px;
      const Vec2 corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.x, r.bottom()}, {r.right(), r.bottom()}};
      for (int i = 0; i < 4; ++i) {
        const Vec2 p = corners[i] + o;
        // Follows the order of `corners`: even entries are on the left and the first two at the
        // top, so the signs turn both arms inwards.
        const double sx = (i % 2 == 0) ? 1.0 : -1.0, sy = (i < 2) ? 1.0 : -1.0;
        c.draw_line(p, p + Vec2(arm * sx, 0.0), k, w);
        c.draw_line(p, p + Vec2(0.0, arm * sy), k, w);
      }
    }
  }
}

void Controls::_draw_aim(Canvas& c) {
  if (!aiming || !aim_to.is_finite()) return;
  const double px = 1.0 / cam_->safe_zoom();
  const Vec2 from = army_centre();
  const Vec2 d = aim_to - from;
  const double len = d.length();
  // With the aim on the army itself there is no direction to divide out, so only the circle is
  // drawn.
  if (len > 1e-6) {
    const Vec2 dir = d / len, side(-dir.y, dir.x);
    // The arrow head shrinks when the aim is close: at a distance of 10 its base sits on the
    // army's centre rather than behind it.
    const Vec2 base = aim_to - dir * std::min(22.0, len);
    c.draw_line(from, base, kAim, 4.0 * px);
    c.fill_polygon({aim_to, base + side * 16.0, base - side * 16.0}, kAim);
  }
  c.draw_circle(aim_to, 46.0, kAim, 3.0 * px);
}

void Controls::_draw_target_rings(Canvas& c) {
  const double px = 1.0 / cam_->safe_zoom();
  std::vector<const Entity*> targets;
  std::set<EntityId> seen;
  for (const Unit* u : my_units()) {
    if (u->state != S::ATTACK) continue;
    const Entity* t = game->get_entity(u->target_id);
    if (t == nullptr || t->dead || !t->is_enemy_of(Defs::LOCAL) || !_visible(*t)) continue;
    // Twenty units on one target give one ring; stacked rings would add up their alpha and hide
    // the pulse. The hovered enemy goes through the same set.
    if (seen.insert(t->id).second) targets.push_back(t);
  }
  if (const Entity* h = game->get_entity(hover)) {
    if (!h->dead && h->is_enemy_of(Defs::LOCAL) && !h->is_resource() && seen.insert(h->id).second) targets.push_back(h);
  }
  // Swings between 0.2 and 1.0, about once every 754 ms of the attached clock.
  const double pulse = 0.6 + 0.4 * std::sin(static_cast<double>(_now_ms()) / 120.0);
  for (const Entity* t : targets) {
    const Ring r = ring_of(*t);
    ellipse(c, r.centre, r.rx, r.ry, faded(Color::rgba(255, 70, 60, 230), pulse), 2.5 * px, 40);
  }
}

void Controls::_draw_rally(Canvas& c) {
  const Building* b = selected_building();
  if (b == nullptr || b->owner_id != Defs::LOCAL) return;
  // The def may be null, so it is tested before its flag; the list of trained kinds alone can also
  // qualify a building.
  const bool trains = !Defs::trains_at(b->kind).empty() || (b->def != nullptr && b->def->trains_pawns);
  if (!trains) return;
  const double px = 1.0 / cam_->safe_zoom();
  const double t = _seconds;
  const double pulse = 0.6 + 0.4 * std::sin(t * 4.0);
  Vec2 flag = b->rally;
  // A living linked entity overrides the stored rally point. Once it is dead or gone, the flag
  // falls back to b->rally.
  if (const Entity* linked = game->get_entity(b->rally_res); linked != nullptr && !linked->dead) {
    if (linked->is_building()) {
      c.draw_rect(static_cast<const Building*>(linked)->footprint().grown(6.0), faded(kGold, pulse), 3.0 * px);
    } else {
      ellipse(c, linked->pos + Vec2(0.0, 2.0), linked->radius * 1.8, linked->radius * 1.8 * 0.45, faded(kGold, pulse),
              2.5 * px);
    }
    flag = rally_anchor(*linked);
  }
  if (!flag.is_finite()) return;
  // A line of dots from the door, their brightness running along it.
  const Vec2 door = b->door();
  const double len = door.distance_to(flag);
  // The dots stand 26 units apart with none on the door: a distance of 100 gives three, at 26, 52
  // and 78. A distance under 26 gives none.
  const int dots = static_cast<int>(std::floor(len / 26.0));
  for (int i = 1; i <= dots; ++i) {
    const double f = len > 0.0 ? (i * 26.0) / len : 0.0;
    // k runs from 0 to 0.7, so the alpha stays between 0.3 and 1. Time and distance have opposite
    // signs, which makes the bright spot travel from the door towards the flag.
    const double k = 0.35 + 0.35 * std::sin(6.0 * t - 8.0 * f);
    c.fill_circle(door + (flag - door) * f, 3.5, faded(kGold, 0.3 + k));
  }
  c.fill_circle(flag, 14.0 + 4.0 * pulse, faded(kGold, 0.25 * pulse));
  if (!_banner_tried) {
    // Set before the lookup, so a missing picture is searched for once and not every frame. The
    // banner stays that of the faction at the first draw.
    _banner_tried = true;
    const std::string path = strf("assets/ui/rally/rally_%s.png", game->faction_of(Defs::LOCAL).c_str());
    if (Assets* a = Art::assets(); a != nullptr && a->exists(path)) _banner = a->load_image(path);
  }
  if (_banner) {
    const double w = _banner->width() * 0.8, h = _banner->height() * 0.8;
    // The picture's bottom middle is placed on the flag point, so it appears to stand there.
    c.draw_image(*_banner, Rect(0, 0, _banner->width(), _banner->height()), Rect(flag.x - w / 2.0, flag.y - h, w, h));
  } else {
    // No banner picture: a pole with a pennant.
    c.draw_line(flag, flag + Vec2(0.0, -44.0), Color::rgba(90, 64, 40), 3.0 * px);
    c.fill_polygon({flag + Vec2(1.0, -44.0), flag + Vec2(26.0, -36.0), flag + Vec2(1.0, -28.0)}, kGold);
  }
}

void Controls::_draw_marks(Canvas& c) {
  const double px = 1.0 / cam_->safe_zoom();
  for (const Mark& m : _marks) {
    const double left = std::clamp(m.t / MARK_SECONDS, 0.0, 1.0);
    // The radius grows from 10 to 32 as the alpha falls. With 0.25 s of 0.5 s left, it is 21 at
    // half strength.
    const double r = 10.0 + 22.0 * (1.0 - left);
    ellipse(c, m.p, r, r * 0.5, faded(m.c, left), 2.5 * px, 28);
  }
}

void Controls::_draw_ghost(Canvas& c) {
  if (!placing() || !ghost_cell) return;
  const double px = 1.0 / cam_->safe_zoom();
  const double tile = Defs::TILE;
  const Cell size = place_size();
  const bool wall = place_kind == "wall";
  // While a building is being moved, its own id goes to the map tests, so that it does not stand
  // in its own way.
  const EntityId ignore = moving_id >= 0 ? moving_id : WorldMap::NO_ID;
  const Rect fp(ghost_cell->x * tile, ghost_cell->y * tile, size.x * tile, size.y * tile);
  // The grid over the view, brighter near the footprint.
  const Rect view = cam_->view_rect();
  const Rect near_fp = fp.grown(3.0 * tile);
  // Starts on a cell border at or before the view's edge. floor() also holds for negative values:
  // an edge at -10 starts one tile left of 0, where truncation would start at 0 and leave a gap.
  const double x0 = std::floor(view.x / tile) * tile, y0 = std::floor(view.y / tile) * tile;
  for (double x = x0; x <= view.right(); x += tile) c.draw_line({x, view.y}, {x, view.bottom()}, kGridFaint, px);
  for (double y = y0; y <= view.bottom(); y += tile) c.draw_line({view.x, y}, {view.right(), y}, kGridFaint, px);
  // The extra 0.5 keeps the last line from being lost to rounding error in the repeated additions.
  for (double x = near_fp.x; x <= near_fp.right() + 0.5; x += tile) {
    c.draw_line({x, near_fp.y}, {x, near_fp.bottom()}, kGridNear, px);
  }
  for (double y = near_fp.y; y <= near_fp.bottom() + 0.5; y += tile) {
    c.draw_line({near_fp.x, y}, {near_fp.right(), y}, kGridNear, px);
  }
  const WorldMap& map = game->map;
  // Inset by 2 units on each side, so neighbouring cells show a gap between them.
  auto cell_rect = [tile](Cell p) { return Rect(p.x * tile + 2.0, p.y * tile + 2.0, tile - 4.0, tile - 4.0); };
  if (!wall) {
    const bool walls_ok = place_kind == "tower";
    for (Cell p : WorldMap::road_ring(*ghost_cell, size)) {
      // Only ring cells that fail the road test are painted; for a tower the test is told to
      // accept walls. Walls themselves skip the ring.
      if (!map.road_ok(p, ignore, walls_ok)) c.fill_rect(cell_rect(p), kCellBad);
    }
  }
  std::vector<Cell> cells;
  if (wall) {
    // Until the first end is set, the wall is just the cell under the ghost; after that it is the
    // whole line to it.
    cells = wall_start ? wall_cells(*wall_start, *ghost_cell) : std::vector<Cell>{*ghost_cell};
  } else {
    for (int dy = 0; dy < size.y; ++dy) {
      for (int dx = 0; dx < size.x; ++dx) cells.push_back(*ghost_cell + Cell(dx, dy));
    }
  }
  // Each cell is judged by itself, so one blocked cell shows red among green ones.
  for (Cell p : cells) c.fill_rect(cell_rect(p), map.cell_buildable(p, ignore) ? kCellGood : kCellBad);
  if (wall) return;
  const BuildingDef* def = Defs::building_def(place_kind);
  // A kind without a definition uses its own name as the sprite name.
  const std::string sprite = def != nullptr ? def->sprite : place_kind;
  BuildingPicture pic = Art::faction_building(place_kind, sprite, "blue", game->faction_of(Defs::LOCAL));
  if (!pic.picture) return;
  const double w = pic.picture->width() * pic.scale, h = pic.picture->height() * pic.scale;
  // Centred on the footprint, with the picture's lower edge 16 units below it; a tall picture
  // therefore rises above the cells it will occupy.
  const Rect dst(fp.center().x - w / 2.0, fp.bottom() + 16.0 - h, w, h);
  c.draw_image(*pic.picture, Rect(0, 0, pic.picture->width(), pic.picture->height()), dst,
               Color::rgba(255, 255, 255, alpha_of(0.55)), ghost_flip);
}

void Controls::_draw_box(Canvas& c) {
  // The corners of the last drag remain stored, so this flag alone decides whether a box is shown.
  if (!_boxing) return;
  const double px = 1.0 / cam_->safe_zoom();
  const Rect r = box_rect_world();
  c.fill_rect(r, Color::rgba(255, 255, 255, 28));
  c.draw_rect(r, Color::rgba(255, 255, 255, 220), 1.5 * px);
}

}  // namespace ewt
