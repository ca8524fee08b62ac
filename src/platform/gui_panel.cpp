/*
 * Gives each visible child the same inner rectangle, what is left of the panel after the style's
 * content margins. The minimum size adds those margins back, so children stack over each other
 * rather than side by side.
 */
#include "platform/gui_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace ewt::gui {

Rect Panel::content_rect() const {
  double l = style ? style->content[LEFT] : 0, t = style ? style->content[TOP] : 0;
  double r = style ? style->content[RIGHT] : 0, b = style ? style->content[BOTTOM] : 0;
  // Margins of 10 and 20 leave 70 of a width of 100; in a width of 25 the result is 0, not -5.
  return {l, t, std::max(0.0, rect.w - l - r), std::max(0.0, rect.h - t - b)};
}

Vec2 Panel::content_min_size() const {
  Vec2 m;
  for (const auto& c : children()) {
    if (!c->visible || c->freeing()) continue;
    Vec2 cm = c->minimum_size();
    // Children share one area, so the largest counts in each direction, not the sum.
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  }
  if (style) {
    m.x += style->content[LEFT] + style->content[RIGHT];
    m.y += style->content[TOP] + style->content[BOTTOM];
  }
  return m;
}

void Panel::layout_children() {
  const Rect inner = content_rect();
  for (const auto& c : children())
    if (c->visible && !c->freeing()) fit_child(*c, inner);
}

void Panel::draw(Painter& p) {
  const Rect box = p.at(Rect{0, 0, rect.w, rect.h});
  if (style) {
    style->draw(p.canvas, box, p.scale, p.alpha);
  } else if (fill.a > 0) {
    Color c = fill;
    c.a = static_cast<uint8_t>(std::clamp(std::lround(c.a * p.alpha), 0L, 255L));
    p.canvas.fill_rect(box, c);
  }
}

}  // namespace ewt::gui
