/*
 * Computes the arrow's placement once per frame and draws from that stored result. frame() asks
 * the target function for a rectangle, place() picks a side and polygon() turns tip and direction
 * into corners. When no rectangle comes back, the placement stays empty and draw() does nothing.
 */
#include "ui/hint_arrow.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/canvas.h"

namespace ewt {

void HintArrow::set_target(Target target) {
  target_ = std::move(target);
  // The old placement belongs to the previous target, so the arrow stays hidden until the next
  // frame().
  placement_.reset();
}

HintArrow::Target HintArrow::follow(gui::WidgetRef<> widget) {
  return [widget]() -> std::optional<Rect> {
    gui::Widget* w = widget.get();
    // Checked on each call, since the widget may go or hide between frames.
    if (w == nullptr || w->freeing() || !w->visible_in_tree()) return std::nullopt;
    return w->global_rect();
  };
}

HintArrow::Placement HintArrow::place(Rect r, Vec2 screen, double bob) {
  const Vec2 c = r.center();
  if (c.x < screen.x * 0.15) return {Vec2(r.right() + GAP + bob, c.y), Vec2(1, 0)};
  if (c.x > screen.x * 0.75 && c.y > screen.y * 0.5) return {Vec2(r.left() - GAP - bob, c.y), Vec2(-1, 0)};
  if (r.top() < screen.y * 0.35) return {Vec2(c.x, r.bottom() + GAP + bob), Vec2(0, 1)};
  return {Vec2(c.x, r.top() - GAP - bob), Vec2(0, -1)};
}

std::array<Vec2, 7> HintArrow::polygon(const Placement& p) {
  const Vec2 t = p.tip, d = p.dir;
  // For an arrow below its target, d is (0, 1) and s is (-1, 0), so the tail runs downwards.
  const Vec2 s(-d.y, d.x);  // d turned a quarter
  return {t,
          t + d * 32.0 + s * 26.0,
          t + d * 32.0 + s * 10.0,
          t + d * 66.0 + s * 10.0,
          t + d * 66.0 - s * 10.0,
          t + d * 32.0 - s * 10.0,
          t + d * 32.0 - s * 26.0};
}

void HintArrow::frame(double dt, Vec2 screen) {
  if (std::isfinite(dt) && dt > 0.0) clock_ += dt;
  placement_.reset();
  if (!target_) return;
  const std::optional<Rect> r = target_();
  if (!r) return;
  placement_ = place(*r, screen, BOB * std::sin(BOB_RATE * clock_));
}

void HintArrow::draw(Canvas& canvas) const {
  if (!placement_) return;
  const bool world = canvas.world_space();
  canvas.set_world_space(false);
  const auto pts = polygon(*placement_);
  const std::vector<Vec2> poly(pts.begin(), pts.end());
  canvas.fill_polygon(poly, FILL);
  for (size_t i = 0; i < poly.size(); ++i)
    canvas.draw_line(poly[i], poly[(i + 1) % poly.size()], OUTLINE, OUTLINE_WIDTH);
  canvas.set_world_space(world);
}

}  // namespace ewt
