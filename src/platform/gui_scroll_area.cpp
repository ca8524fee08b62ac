/*
 * Shows one child through a smaller window by placing it at the negative scroll offset. Wheel and
 * drag change the offset through one clamping function, and the next layout moves the child.
 */
#include "platform/gui_scroll_area.h"

#include <algorithm>

namespace ewt::gui {

ScrollArea::ScrollArea(bool h, bool v) : horizontal(h), vertical(v) {
  // The content is laid out past the edges, so without clipping it would be drawn and picked
  // outside.
  clip = true;
  mouse_filter = MouseFilter::Pass;
}

Widget* ScrollArea::content() const {
  for (const auto& c : children())
    if (!c->freeing()) return c.get();
  return nullptr;
}

Vec2 ScrollArea::content_min_size() const {
  Widget* c = content();
  if (!c) return {};
  Vec2 m = c->minimum_size();
  // A scrolling axis asks for no room, as its content may be larger than the area.
  return {horizontal ? 0.0 : m.x, vertical ? 0.0 : m.y};
}

Vec2 ScrollArea::max_scroll() const {
  Widget* c = content();
  if (!c) return {};
  Vec2 m = c->minimum_size();
  return {horizontal ? std::max(0.0, m.x - rect.w) : 0.0, vertical ? std::max(0.0, m.y - rect.h) : 0.0};
}

void ScrollArea::scroll_to(Vec2 s) {
  Vec2 mx = max_scroll();
  // One non-finite component sends both axes to 0.
  scroll = {std::clamp(s.is_finite() ? s.x : 0.0, 0.0, mx.x), std::clamp(s.is_finite() ? s.y : 0.0, 0.0, mx.y)};
}

void ScrollArea::layout_children() {
  Widget* c = content();
  if (!c) return;
  // Clamped again because sizes may have changed: content shrinking from 500 to 300 in a height of
  // 200 pulls an offset of 250 back to 100.
  scroll_to(scroll);
  Vec2 m = c->minimum_size();
  c->rect = {-scroll.x, -scroll.y, horizontal ? std::max(m.x, rect.w) : rect.w, vertical ? std::max(m.y, rect.h) : rect.h};
}

bool ScrollArea::gui_input(const GuiEvent& e) {
  const InputEvent& ev = e.ev;
  if (ev.type == InputType::MouseWheel) {
    Vec2 before = scroll;
    double d = -ev.wheel.y * wheel_step;
    if (horizontal && (!vertical || ev.shift)) scroll_to({scroll.x + d - ev.wheel.x * wheel_step, scroll.y});
    else scroll_to({scroll.x - ev.wheel.x * wheel_step, scroll.y + d});
    // Taken even at the end of the range, so the wheel does not pass to an outer area while this
    // one can scroll.
    return !(before == scroll) || max_scroll().x > 0 || max_scroll().y > 0;
  }
  if (ev.type == InputType::MouseButton && ev.button == MouseButton::Left) {
    // Pressing on the content itself (not on a button inside) drags it.
    dragging_ = ev.pressed;
    dragged_ = false;
    drag_from_ = e.pos;
    return ev.pressed && (max_scroll().x > 0 || max_scroll().y > 0);
  }
  if (ev.type == InputType::MouseMotion && dragging_) {
    Vec2 d = e.pos - drag_from_;
    drag_from_ = e.pos;
    if (d.length_squared() > 0) dragged_ = true;
    // Subtracting makes the content follow the pointer: dragging down by 10 lowers the offset by
    // 10.
    scroll_to(scroll - d);
    return true;
  }
  return false;
}

}  // namespace ewt::gui
