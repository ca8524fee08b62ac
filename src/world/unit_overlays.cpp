/*
 * Copies what a unit's marks need out of the simulation into a plain value, then draws from that
 * value alone. of() decides which marks apply and limits their shares, so the two draw methods
 * need nothing but the struct and a canvas, and a copy can be drawn later. The static helpers give
 * places relative to the feet; draw_over() adds pos to them.
 */
#include "world/unit_overlays.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "sim/defs.h"
#include "sim/unit.h"
#include "world/overlay_draw.h"

namespace ewt {

namespace {

constexpr Color RING_FRIEND = Color::rgba(255, 255, 255, 230);
constexpr Color RING_ENEMY = Color::rgba(255, 89, 77, 230);
constexpr Color SIDE_BY_SIDE = Color::rgba(255, 217, 89, 115);
constexpr Color HORSE = Color::hex("b07a45");
constexpr Color WORK_BACK = Color::hex("29323f");
constexpr Color BUCKET_WOOD = Color::hex("a8683a");
constexpr Color BUCKET_WATER = Color::hex("5aa0d0");
constexpr Color BUCKET_BAND = Color::hex("6b4027");

bool in_work_cycle(S s) { return s == S::GATHER_WORK || s == S::FARM || s == S::WELL; }

// A hauled load wins over cargo. An unlisted resource kind gives null, which draw_over() takes as
// no icon.
Picture load_icon(const Unit& u) {
  if (u.haul > 0.0) return Art::icon(1);
  if (u.cargo <= 0) return nullptr;
  if (u.res_kind == "wood") return Art::icon(2);
  if (u.res_kind == "gold") return Art::icon(3);
  if (u.res_kind == "food") return Art::icon(4);
  if (u.res_kind == "water") return Art::water_icon();
  return nullptr;
}

// A small wooden bucket of water, its bottom centre at b.
void draw_bucket(Canvas& c, Vec2 b) {
  const std::vector<Vec2> rim = {b + Vec2(-6.5, -11.5), b + Vec2(6.5, -11.5), b + Vec2(5.0, 1.0), b + Vec2(-5.0, 1.0)};
  c.fill_polygon(rim, overlay::INK);
  const std::vector<Vec2> wood = {b + Vec2(-5.0, -10.0), b + Vec2(5.0, -10.0), b + Vec2(3.8, -0.5), b + Vec2(-3.8, -0.5)};
  c.fill_polygon(wood, BUCKET_WOOD);
  c.fill_rect(Rect(b.x - 4.6, b.y - 6.0, 9.2, 1.6), BUCKET_BAND);
  overlay::fill_ellipse(c, b + Vec2(0.0, -10.0), 4.6, 1.6, 12, BUCKET_WATER);
  // The handle: a half ring over the rim.
  std::vector<Vec2> handle;
  // Angles run from pi to 2 pi, where the sine is negative; with y growing downwards the arc
  // therefore bends up over the rim.
  for (int i = 0; i <= 8; ++i) {
    const double a = 3.141592653589793 * (1.0 + i / 8.0);
    handle.push_back(b + Vec2(std::cos(a) * 5.5, -11.0 + std::sin(a) * 5.0));
  }
  c.draw_polyline(handle, false, overlay::INK, 1.5);
}

}  // namespace

UnitOverlay UnitOverlay::of(const Unit& u) {
  UnitOverlay o;
  o.pos = u.pos;
  o.radius = u.radius;
  o.bar_y = u.bar_offset;
  const char* team = Defs::clan_team_color(u.owner_id);
  // A clan without a team colour, null or empty, gets no ellipse, so Color::hex() below is reached
  // only with text to parse.
  o.team = u.faction == "goblin" && team != nullptr && *team != '\0';
  if (o.team) o.team_color = Color::hex(team, 140);
  o.ring = u.selected && u.ring_at_feet();
  o.enemy = u.is_enemy_of(Defs::LOCAL);
  o.health = u.selected || (u.hp < u.max_hp && u.owner_id != Defs::NEUTRAL);
  // A unit without maximum health shows an empty bar instead of dividing by zero.
  o.hp_share = u.max_hp > 0.0 ? std::clamp(u.hp / u.max_hp, 0.0, 1.0) : 0.0;
  if (u.mounted) {
    o.horse_share = std::clamp(u.horse_hp / static_cast<double>(Defs::MOUNT_HP), 0.0, 1.0);
    o.horse_bar = u.selected || u.horse_hp < Defs::MOUNT_HP;
    // std::clamp lets a NaN through, so the share is checked once more here.
    if (!std::isfinite(o.horse_share)) o.horse_share = 0.0;
  }
  o.side_by_side = u.side_by_side;
  o.rank = std::clamp(u.rank, 0, 3);
  if (in_work_cycle(u.state) && u._work_total > 0.0 && std::isfinite(u.work_t)) {
    // work_t is the part still to do: 3 left of 4 gives 0.25. Up to 0.02 `work` keeps its -1, so
    // no bar appears for a cycle that has barely begun.
    const double p = 1.0 - u.work_t / u._work_total;
    if (p > 0.02) o.work = std::min(p, 1.0);
  }
  o.load = load_icon(u);
  o.bucket = u.cargo > 0 && u.res_kind == "water";
  o.facing_left = u.facing_left;
  return o;
}

// The other marks keep their defaults, which mean "off". A newly added mark therefore stays out of
// this reduced form unless it is copied here.
UnitOverlay UnitOverlay::ring_and_bar_only(const UnitOverlay& o) {
  UnitOverlay r;
  r.pos = o.pos;
  r.radius = o.radius;
  r.bar_y = o.bar_y;
  r.ring = o.ring;
  r.enemy = o.enemy;
  r.health = o.health;
  r.hp_share = o.hp_share;
  return r;
}

// With bar_y -72 the bar spans -81 to -76, ending 4 px above the bar line.
Rect UnitOverlay::horse_bar_rect(double radius, double bar_y) {
  const double w = overlay::health_bar_width(radius);
  return Rect(-w / 2.0, bar_y - 9.0, w, 5.0);
}
Rect UnitOverlay::work_bar_rect(double bar_y) { return Rect(-18.0, bar_y - 12.0, 36.0, 6.0); }
// The icon's bottom edge, bar_y - 12, is the top edge of the work bar, so the two touch without
// overlapping.
Rect UnitOverlay::load_rect(double bar_y) { return Rect(-14.0, bar_y - 40.0, 28.0, 28.0); }
// Chevrons stack upwards: for bar_y -72 the tips lie at -82, -88 and -94.
Vec2 UnitOverlay::chevron_tip(double bar_y, int i) { return Vec2(0.0, bar_y - 10.0 - 6.0 * i); }

void UnitOverlay::draw_ground(Canvas& c) const {
  if (team) overlay::fill_ellipse(c, pos + Vec2(0.0, 2.0), radius * 1.15, radius * 0.5, 20, team_color);
  if (ring) overlay::ellipse_outline(c, pos + Vec2(0.0, 2.0), radius * 1.3, radius * 0.55, 40, enemy ? RING_ENEMY : RING_FRIEND, 2.5);
  if (side_by_side) overlay::ellipse_outline(c, pos + Vec2(0.0, 4.0), radius * 1.15, radius * 1.15, 24, SIDE_BY_SIDE, 2.0);
}

void UnitOverlay::draw_over(Canvas& c) const {
  if (health) overlay::health_bar(c, pos, radius, bar_y, hp_share);
  if (horse_bar) {
    const Rect r = horse_bar_rect(radius, bar_y);
    overlay::bar(c, Rect(pos.x + r.x, pos.y + r.y, r.w, r.h), 1.5, overlay::BAR_BACK, horse_share, HORSE);
  }
  for (int i = 0; i < rank; ++i) {
    const Vec2 tip = pos + chevron_tip(bar_y, i);
    c.draw_polyline({tip + Vec2(-7.0, -4.0), tip, tip + Vec2(7.0, -4.0)}, false, overlay::GOLD, 2.5);
  }
  if (work >= 0.0) {
    const Rect r = work_bar_rect(bar_y);
    overlay::bar(c, Rect(pos.x + r.x, pos.y + r.y, r.w, r.h), 1.5, WORK_BACK, work, overlay::GOLD);
  }
  if (load) {
    const Rect r = load_rect(bar_y);
    c.draw_image(*load, Rect(0, 0, load->width(), load->height()), Rect(pos.x + r.x, pos.y + r.y, r.w, r.h));
  }
  // Centred 20 px to the side it faces and 22 px up (its bottom 5 px below that).
  if (bucket) draw_bucket(c, pos + Vec2(facing_left ? -20.0 : 20.0, -22.0 + 5.25));
}

}  // namespace ewt
