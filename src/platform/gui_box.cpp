/*
 * Sums the children's minimum sizes along the axis, takes the largest across it, and shares out
 * any room left. Layout starts from the same sum as content_min_size(), so both must skip the same
 * hidden or freeing children.
 */
#include "platform/gui_box.h"

#include <algorithm>

namespace ewt::gui {

Vec2 Box::content_min_size() const {
  double along = 0.0, across = 0.0;
  int n = 0;
  for (const auto& c : children()) {
    if (!c->visible || c->freeing()) continue;
    Vec2 m = c->minimum_size();
    along += vertical ? m.y : m.x;
    across = std::max(across, vertical ? m.x : m.y);
    ++n;
  }
  if (n > 1) along += separation * (n - 1);
  return vertical ? Vec2{across, along} : Vec2{along, across};
}

void Box::layout_children() {
  const Vec2 need = content_min_size();
  const double room = vertical ? rect.h : rect.w;
  // Never negative: when the children need more than the box has, they keep their minimum sizes
  // and run past its end.
  double extra = std::max(0.0, room - (vertical ? need.y : need.x));
  double stretch_sum = 0.0;
  for (const auto& c : children())
    if (c->visible && !c->freeing() && ((vertical ? c->size_v : c->size_h) & EXPAND)) stretch_sum += c->stretch;
  double pos = 0.0;
  if (stretch_sum <= 0.0) {
    if (align == Align::Center) pos = extra / 2.0;
    if (align == Align::End) pos = extra;
  }
  for (const auto& c : children()) {
    if (!c->visible || c->freeing()) continue;
    Vec2 m = c->minimum_size();
    double len = vertical ? m.y : m.x;
    // With 90 to spare and stretches 1 and 2, the children grow by 30 and 60.
    if (stretch_sum > 0.0 && ((vertical ? c->size_v : c->size_h) & EXPAND)) len += extra * c->stretch / stretch_sum;
    Rect slot = vertical ? Rect{0, pos, rect.w, len} : Rect{pos, 0, len, rect.h};
    // Along the axis the slot is the child's; across it the flags decide.
    const int keep = vertical ? c->size_v : c->size_h;
    // Swapped only for this call and put back after it, because the next layout reads EXPAND from
    // the same flags.
    if (vertical) c->size_v = FILL; else c->size_h = FILL;
    fit_child(*c, slot);
    if (vertical) c->size_v = keep; else c->size_h = keep;
    pos += len + separation;
  }
}

}  // namespace ewt::gui
