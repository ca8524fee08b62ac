/*
 * Draws the overview map and turns pointer events into camera moves or signals. enter() makes the
 * terrain picture; frame() runs a timer that calls redraw(), which stores dots and the view frame
 * in widget pixels; draw() paints what is stored, shifted to the widget's place. scale() and
 * world_point() convert between world and widget in opposite directions. input() tracks one
 * gesture at a time, by finger or left button, and remembers which form the map had when it began.
 */
#include "ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "sim/defs.h"
#include "sim/entity.h"
#include "sim/match.h"
#include "world/camera_rig.h"
#include "world/fog.h"
#include "world/minimap_picture.h"

namespace ewt {

Color Minimap::dot_color(int owner) {
  const char* tint = Defs::clan_tint(owner);
  // A tint of any other length than six characters falls back to white instead of being parsed.
  if (tint == nullptr || std::string_view(tint).size() != 6) return WHITE;
  return Color::hex(tint);
}

bool Minimap::shows(const Entity& e, const Fog* fog) {
  if (e.dead || e.is_resource()) return false;
  return fog == nullptr || !fog->is_hidden(e);
}

// A fog set by the owner wins over the match's own, which counts only if it really is a Fog.
const Fog* Minimap::active_fog() const {
  if (fog != nullptr) return fog;
  return game != nullptr ? dynamic_cast<const Fog*>(game->fog.get()) : nullptr;
}

void Minimap::enter() {
  terrain_ = game != nullptr ? MinimapPicture::build(game->map) : Image();
  // A spent timer makes the next frame() redraw at once.
  redraw_t_ = 0.0;
}

void Minimap::frame(double dt) {
  if (std::isfinite(dt) && dt > 0.0) redraw_t_ -= dt;
  if (redraw_t_ <= 0.0) {
    // Set to the full interval, not added to, so one long frame of 1 s causes a single redraw and
    // not four.
    redraw_t_ = REDRAW_EVERY;
    redraw();
  }
}

Vec2 Minimap::scale() const {
  if (game == nullptr) return {};
  const Vec2 world = game->map.world_size();
  auto axis = [](double widget, double w) { return widget > 0.0 && w > 0.0 ? widget / w : 0.0; };
  return {axis(rect.w, world.x), axis(rect.h, world.y)};
}

Vec2 Minimap::world_point(Vec2 local) const {
  if (game == nullptr || !(rect.w > 0.0) || !(rect.h > 0.0) || !local.is_finite()) return {};
  const Vec2 world = game->map.world_size();
  // Clamped before dividing: on a widget 200 wide over a world 6400 wide, x = 50 gives 1600, and x
  // = 250 is held to 200 and gives 6400.
  const double fx = std::clamp(local.x, 0.0, rect.w) / rect.w;
  const double fy = std::clamp(local.y, 0.0, rect.h) / rect.h;
  return {fx * std::max(0.0, world.x), fy * std::max(0.0, world.y)};
}

void Minimap::redraw() {
  ++redraws_;
  // Recorded before the return for a missing match, so draw() does not see a changed size and
  // redraw on every call.
  drawn_size_ = rect.size();
  dots_.clear();
  view_.reset();
  if (game == nullptr) return;
  const Vec2 k = scale();
  const Fog* f = active_fog();
  for (const Entity* e : game->actors()) {
    if (e == nullptr || !shows(*e, f)) continue;
    dots_.push_back({Vec2(e->pos.x * k.x, e->pos.y * k.y), e->is_building() ? BUILDING_DOT : UNIT_DOT,
                     dot_color(e->owner_id)});
  }
  std::optional<Rect> v;
  if (cam != nullptr) {
    v = cam->view_rect();
  } else if (view_rect) {
    v = view_rect();
  }
  // A view with a non-finite value leaves the frame out; the dots stay.
  if (v && v->position().is_finite() && v->size().is_finite())
    view_ = Rect(v->x * k.x, v->y * k.y, v->w * k.x, v->h * k.y);
}

void Minimap::draw(Canvas& canvas, double alpha) {
  if (!(rect.w > 0.0) || !(rect.h > 0.0)) return;
  alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
  if (alpha <= 0.0) return;
  auto faded = [alpha](Color c) { return c.with_alpha(static_cast<uint8_t>(std::lround(c.a * alpha))); };
  // Only the size matters here. Dots are stored relative to the widget and get rect's position
  // below, so moving the map needs no redraw.
  if (rect.size() != drawn_size_) redraw();
  // The caller's coordinate mode is kept and put back at the end, as the map is drawn in screen
  // pixels.
  const bool world = canvas.world_space();
  canvas.set_world_space(false);
  if (!terrain_.empty()) {
    canvas.draw_image(terrain_, Rect(0, 0, terrain_.width(), terrain_.height()), rect, faded(WHITE));
  }
  // Cuts off dots that straddle the edge and the parts of the camera frame outside the map.
  canvas.set_clip(rect);
  for (const Dot& d : dots_) {
    const double h = d.side / 2.0;
    canvas.fill_rect(Rect(rect.x + d.at.x - h, rect.y + d.at.y - h, d.side, d.side), faded(d.color));
  }
  if (view_) {
    const Rect v(rect.x + view_->x, rect.y + view_->y, view_->w, view_->h);
    canvas.draw_rect(v, faded(WHITE.with_alpha(static_cast<uint8_t>(std::lround(255 * VIEW_ALPHA)))), VIEW_LINE);
  }
  canvas.clear_clip();
  canvas.set_world_space(world);
}

void Minimap::snap_camera(Vec2 screen) {
  const Vec2 p = world_point(screen - rect.position());
  if (cam != nullptr) {
    cam->snap_to(p);
  } else if (look_at) {
    look_at(p);
  }
}

bool Minimap::input(const InputEvent& e) {
  if (e.emulated_from_touch) {
    // The touch itself is handled; its made-up mouse twin only must not
    // reach what lies below.
    if (e.type == InputType::MouseButton && e.button == MouseButton::Left) {
      if (e.pressed) {
        // While a finger gesture runs, its twin press is taken even off the map. twin_down_ then
        // makes sure the matching release is taken too, wherever it falls.
        if (!finger_ && !on_map(e.pos)) return false;
        twin_down_ = true;
        return true;
      }
      if (twin_down_) {
        twin_down_ = false;
        return true;
      }
      return on_map(e.pos);
    }
    if (e.type == InputType::MouseMotion) return twin_down_ || on_map(e.pos);
    return on_map(e.pos);
  }

  switch (e.type) {
    case InputType::TouchDown:
      if (!on_map(e.pos)) return false;
      // A second finger, or a touch during a mouse press, is taken but starts no gesture, so the
      // first one keeps control.
      if (!finger_ && !mouse_down_) {
        finger_ = e.finger;
        // The form at the press is remembered because the map may change form before the release.
        press_big_ = !opens_big;
        if (press_big_) snap_camera(e.pos);
      }
      return true;
    case InputType::TouchDrag:
      if (finger_ && *finger_ == e.finger) {
        // Both must hold: the gesture began on the big form and the map is still big. Otherwise
        // the drag is taken without moving the camera.
        if (press_big_ && !opens_big) snap_camera(e.pos);
        return true;
      }
      return on_map(e.pos);
    case InputType::TouchUp:
      if (finger_ && *finger_ == e.finger) {
        // Copied first, since the gesture is cleared before a signal is emitted; a listener that
        // calls back in finds the map free.
        const bool big = press_big_;
        finger_.reset();
        press_big_ = false;
        // A press begun on the big form emits released even if the map has shrunk since. One begun
        // on the small form emits nothing if the map has grown.
        if (big) {
          released.emit();
        } else if (opens_big) {
          tapped_small.emit();
        }
        return true;
      }
      return on_map(e.pos);
    case InputType::MouseButton:
      // Other buttons are taken on the map without any effect.
      if (e.button != MouseButton::Left) return on_map(e.pos);
      if (e.pressed) {
        if (!on_map(e.pos)) return false;
        if (!mouse_down_ && !finger_) {
          mouse_down_ = true;
          press_big_ = !opens_big;
          if (press_big_) snap_camera(e.pos);
        }
        return true;
      }
      if (mouse_down_) {
        const bool big = press_big_;
        mouse_down_ = false;
        press_big_ = false;
        if (big) {
          released.emit();
        } else if (opens_big) {
          tapped_small.emit();
        }
        return true;
      }
      return on_map(e.pos);
    case InputType::MouseMotion:
      if (mouse_down_) {
        // The mask must still show the left button held, or the motion is taken but the camera
        // stays.
        if (press_big_ && !opens_big && (e.button_mask & button_bit(MouseButton::Left))) snap_camera(e.pos);
        return true;
      }
      return on_map(e.pos);
    case InputType::MouseWheel:
      return on_map(e.pos);
    case InputType::Key:
    case InputType::FocusLost:  // every layer hears it; nothing to take
      return false;
  }
  return false;
}

}  // namespace ewt
