/*
 * Hosts a Minimap inside a framed panel and translates between the two. pass_on() copies the
 * public settings and the map's place on screen into the map, and runs ahead of each frame, draw
 * and input call, so a changed field takes effect at the next use.
 */
#include "ui/hud_minimap_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "sim/match.h"
#include "ui/minimap_widget.h"
#include "ui/ui.h"

namespace ewt {

HudMinimapFrame::HudMinimapFrame(Match* match) : gui::Panel(Ui::wood(8, 0)), game(match) {
  name = "minimap";
  map_.game = game;
  map_.enter();
  // Both lambdas hold this, so the frame must stay at one address while they are connected.
  tapped_conn_ = map_.tapped_small.connect([this] { tapped_small.emit(); });
  released_conn_ = map_.released.connect([this] { released.emit(); });
}

void HudMinimapFrame::set_map_min_size(Vec2 size) {
  // Adds the frame's margins around the wanted map size: with 8 on each side, a 200 x 150 map
  // would need 216 x 166.
  min_size = {size.x + style->content[gui::LEFT] + style->content[gui::RIGHT],
              size.y + style->content[gui::TOP] + style->content[gui::BOTTOM]};
}

Rect HudMinimapFrame::map_rect() const { return content_rect(); }

Vec2 HudMinimapFrame::world_point(Vec2 local) const {
  const Rect m = map_rect();
  return map_.world_point(local - m.position());
}

void HudMinimapFrame::pass_on() {
  map_.game = game;
  map_.fog = fog;
  map_.opens_big = opens_big;
  map_.view_rect = view_rect;
  map_.look_at = look_at;
  const Rect m = map_rect();
  const double s = global_scale();
  const Vec2 o = global_origin();
  // From the frame's units to screen units: with origin 100, m.x 8 and scale 1.5, the left edge
  // lands at 112.
  map_.rect = Rect(o.x + m.x * s, o.y + m.y * s, m.w * s, m.h * s);
}

void HudMinimapFrame::frame(double dt) {
  pass_on();
  map_.frame(dt);
}

void HudMinimapFrame::draw(gui::Painter& p) {
  gui::Panel::draw(p);
  pass_on();
  // Must follow pass_on(), which also writes map_.rect; while drawing, the painter's own transform
  // decides.
  map_.rect = p.at(map_rect());
  map_.draw(p.canvas, p.alpha);
}

bool HudMinimapFrame::gui_input(const gui::GuiEvent& e) {
  // Input can come before the next frame, so the map's place is brought up to date here too.
  pass_on();
  // Inside the interface a touch arrives as its made-up mouse events.
  return map_.input(MinimapWidget::as_touch(e.ev));
}

}  // namespace ewt
