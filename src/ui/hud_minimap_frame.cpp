#include "ui/hud_minimap_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/ui.h"
#include "world/fog.h"
#include "world/minimap_picture.h"

namespace ewt {

HudMinimapFrame::HudMinimapFrame(Match* match) : gui::Panel(Ui::wood(8, 0)), game(match) {
  name = "minimap";
  if (game) {
    terrain_ = MinimapPicture::build(game->map);
    world_size_ = game->map.world_size();
  }
}

void HudMinimapFrame::set_map_min_size(Vec2 size) {
  min_size = {size.x + style->content[gui::LEFT] + style->content[gui::RIGHT],
              size.y + style->content[gui::TOP] + style->content[gui::BOTTOM]};
}

Rect HudMinimapFrame::map_rect() const { return content_rect(); }

Vec2 HudMinimapFrame::world_point(Vec2 local) const {
  Rect m = map_rect();
  if (m.w <= 0 || m.h <= 0) return {};
  double u = std::clamp((local.x - m.x) / m.w, 0.0, 1.0), v = std::clamp((local.y - m.y) / m.h, 0.0, 1.0);
  return {u * world_size_.x, v * world_size_.y};
}

void HudMinimapFrame::draw(gui::Painter& p) {
  gui::Panel::draw(p);
  const Rect m = p.at(map_rect());
  const uint8_t a = static_cast<uint8_t>(std::clamp(255.0 * p.alpha, 0.0, 255.0));
  if (!terrain_.empty())
    p.canvas.draw_image(terrain_, {0, 0, static_cast<double>(terrain_.width()), static_cast<double>(terrain_.height())}, m,
                        Color{255, 255, 255, a});
  if (!game || world_size_.x <= 0 || world_size_.y <= 0) return;
  const double kx = m.w / world_size_.x, ky = m.h / world_size_.y;
  for (Entity* e : game->actors()) {
    if (e->dead) continue;
    if (fog ? fog->is_hidden(*e) : e->owner_id != Defs::LOCAL) continue;
    const bool building = e->is_building();
    const double side = building ? 4.0 : 2.5;
    Color c = Color::hex(Defs::clan_tint(e->owner_id));
    c.a = a;
    p.canvas.fill_rect({m.x + e->pos.x * kx - side / 2.0, m.y + e->pos.y * ky - side / 2.0, side, side}, c);
  }
  if (view_rect) {
    Rect v = view_rect();
    Rect s{m.x + v.x * kx, m.y + v.y * ky, v.w * kx, v.h * ky};
    double x0 = std::max(s.x, m.x), y0 = std::max(s.y, m.y);
    double x1 = std::min(s.right(), m.right()), y1 = std::min(s.bottom(), m.bottom());
    if (x1 > x0 && y1 > y0) p.canvas.draw_rect({x0, y0, x1 - x0, y1 - y0}, Color{255, 255, 255, static_cast<uint8_t>(a * 0.9)}, 1.5);
  }
}

bool HudMinimapFrame::gui_input(const gui::GuiEvent& e) {
  const InputEvent& ev = e.ev;
  if (ev.type == InputType::MouseButton && ev.button == MouseButton::Left) {
    if (ev.pressed) {
      down_ = true;
      if (!opens_big && look_at) look_at(world_point(e.pos));
      return true;
    }
    if (!down_) return false;
    down_ = false;
    if (opens_big) tapped_small.emit();
    else released.emit();
    return true;
  }
  if (ev.type == InputType::MouseMotion && down_ && !opens_big) {
    if (look_at) look_at(world_point(e.pos));
    return true;
  }
  return false;
}

}  // namespace ewt
