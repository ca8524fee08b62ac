/*
 * Keeps a world position and a zoom and turns them into the canvas camera and the conversions
 * between screen and world. frame() works in a fixed order: the glide moves first, the keyboard
 * pans only if no glide is running, then the view is clamped and the shake offset drawn. The
 * offset is kept apart from the position, so shaking cannot make the view drift; apply_to()
 * combines the two.
 */
#include "world/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "core/pmath.h"
#include "platform/canvas.h"
#include "sim/camera_state.h"

namespace ewt {

namespace {

double clamp_axis(double v, double lo, double hi) {
  // lo..max(lo, hi): a view larger than the bounds sits at lo.
  double top = std::max(lo, hi);
  if (v < lo) return lo;
  if (v > top) return top;
  return v;
}

}  // namespace

double CameraGlide::eased() const {
  // Counts a glide of no length as done, which also avoids dividing by zero.
  if (seconds <= 0.0) return 1.0;
  double t = std::clamp(elapsed / seconds, 0.0, 1.0);
  return 0.5 - 0.5 * pmath::cos(pmath::PI * t);
}

CameraRig::CameraRig() = default;

void CameraRig::take_state(const CameraState& state) {
  bounds = state.bounds;
  if (state.snapped) snap_to(state.pos);
}

void CameraRig::enter_scene() {
  in_scene_ = true;
  clamp_view();
}

double CameraRig::safe_zoom() const { return std::isfinite(zoom) && zoom > 0.0 ? zoom : ZOOM_DEFAULT; }

void CameraRig::apply_to(Canvas& canvas) const {
  const double z = safe_zoom();
  // Dividing by the zoom makes the shake a distance on screen: an offset of 10 px is 20 world px
  // at zoom 0.5.
  canvas.set_camera(position - draw_offset_ / z, z);
}

Vec2 CameraRig::view_size() const { return screen_size / safe_zoom(); }

Rect CameraRig::view_rect() const {
  Vec2 size = view_size();
  return Rect(position.x - size.x / 2.0, position.y - size.y / 2.0, size.x, size.y);
}

void CameraRig::clamp_view() {
  if (!in_scene_) return;
  // A NaN would pass through clamp_axis() unchanged, since both of its comparisons would be false.
  if (!position.is_finite()) position = bounds.center();
  Vec2 half = view_size() / 2.0;
  Vec2 lo = bounds.position() + half;
  Vec2 hi = Vec2(bounds.right(), bounds.bottom()) - half;
  // With bounds from 0 to 1000 and a view 1600 wide, lo is 800 and hi is 200, so x becomes 800.
  position.x = clamp_axis(position.x, lo.x, hi.x);
  position.y = clamp_axis(position.y, lo.y, hi.y);
}

void CameraRig::snap_to(Vec2 p) {
  if (!p.is_finite()) return;
  // Callers may still hold this glide and poll it; dropping the pointer alone would leave them
  // waiting for good.
  if (glide_) glide_->running = false;
  glide_.reset();
  position = p;
  clamp_view();
}

void CameraRig::pan_screen(Vec2 delta_px) {
  if (is_gliding() || !delta_px.is_finite()) return;
  position -= delta_px / safe_zoom();
  clamp_view();
}

void CameraRig::zoom_at(double factor, Vec2 screen_pos) {
  if (!std::isfinite(factor) || factor <= 0.0 || !screen_pos.is_finite()) return;
  // The world point under the pointer is taken before and after the zoom, and the difference moves
  // the view. Going from 0.8 to 1.0 with the pointer 320 px right of the centre, the point was 400
  // world px away and is now 320, so the position moves 80 to the right. The clamp may still shift
  // it near the bounds.
  Vec2 before = screen_to_world(screen_pos);
  zoom = std::clamp(safe_zoom() * factor, ZOOM_MIN, ZOOM_MAX);
  Vec2 after = screen_to_world(screen_pos);
  position += before - after;
  clamp_view();
}

Vec2 CameraRig::screen_to_world(Vec2 p) const { return position + (p - screen_size / 2.0) / safe_zoom(); }

Vec2 CameraRig::world_to_screen(Vec2 p) const { return (p - position) * safe_zoom() + screen_size / 2.0; }

void CameraRig::shake(double amount, std::optional<Vec2> at) {
  if (!std::isfinite(amount)) return;
  if (at.has_value() && !can_hear(*at)) return;
  shake_amount = std::max(shake_amount, amount);
}

bool CameraRig::can_hear(Vec2 p) const {
  if (!p.is_finite()) return false;
  Rect r = view_rect().grown(HEAR_MARGIN);
  return p.x >= r.left() && p.x <= r.right() && p.y >= r.top() && p.y <= r.bottom();
}

std::shared_ptr<CameraGlide> CameraRig::glide_to(Vec2 p, double seconds, double to_zoom) {
  // Comes before the target is checked, so even a refused call ends the running glide.
  if (glide_) glide_->running = false;
  glide_.reset();
  auto g = std::make_shared<CameraGlide>();
  g->from = position;
  g->to = p;
  g->from_zoom = safe_zoom();
  g->to_zoom = std::isfinite(to_zoom) && to_zoom > 0.0 ? to_zoom : -1.0;
  g->seconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
  if (!p.is_finite()) {
    g->running = false;
    return g;
  }
  if (g->seconds <= 0.0) {
    // A glide of no length is a snap.
    if (g->to_zoom > 0.0) zoom = g->to_zoom;
    position = p;
    clamp_view();
    g->running = false;
    return g;
  }
  glide_ = g;
  return g;
}

bool CameraRig::is_gliding() const { return glide_ && glide_->running; }

void CameraRig::restore(Vec2 pos, double restored_zoom) {
  if (pos.is_finite()) position = pos;
  if (std::isfinite(restored_zoom) && restored_zoom >= RESTORE_ZOOM_MIN && restored_zoom <= RESTORE_ZOOM_MAX) {
    zoom = restored_zoom;
  }
  clamp_view();
}

void CameraRig::key_input(const InputEvent& e) {
  if (e.type != InputType::Key) return;
  bool down = e.pressed;
  switch (e.key) {
    case SDLK_LEFT: arrow_[0] = down; break;
    case SDLK_RIGHT: arrow_[1] = down; break;
    case SDLK_UP: arrow_[2] = down; break;
    case SDLK_DOWN: arrow_[3] = down; break;
    default: break;
  }
  switch (e.scancode) {
    case SDL_SCANCODE_A: wasd_[0] = down; break;
    case SDL_SCANCODE_D: wasd_[1] = down; break;
    case SDL_SCANCODE_W: wasd_[2] = down; break;
    case SDL_SCANCODE_S: wasd_[3] = down; break;
    default: break;
  }
}

void CameraRig::release_keys() {
  for (int i = 0; i < 4; ++i) {
    arrow_[i] = false;
    wasd_[i] = false;
  }
}

Vec2 CameraRig::pan_direction() const {
  if (!keyboard_pan || text_focus) return {};
  Vec2 d;
  // Opposite keys cancel out. Left arrow and A together give -2, which does no harm because
  // frame() normalises the direction.
  for (const bool* keys : {arrow_, wasd_}) {
    if (keys[0]) d.x -= 1.0;
    if (keys[1]) d.x += 1.0;
    if (keys[2]) d.y -= 1.0;
    if (keys[3]) d.y += 1.0;
  }
  return d;
}

void CameraRig::advance_glide(double dt) {
  if (!is_gliding()) return;
  glide_->elapsed += dt;
  // Applied before the end is tested: eased() caps the share at 1, so the last step lands exactly
  // on the target however far dt overshoots.
  apply_glide();
  if (glide_->elapsed >= glide_->seconds) {
    glide_->running = false;
    glide_.reset();
  }
}

void CameraRig::apply_glide() {
  const CameraGlide& g = *glide_;
  double k = g.eased();
  position = Vec2(pmath::lerp(g.from.x, g.to.x, k), pmath::lerp(g.from.y, g.to.y, k));
  if (g.to_zoom > 0.0) zoom = pmath::lerp(g.from_zoom, g.to_zoom, k);
}

void CameraRig::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  advance_glide(dt);
  Vec2 dir = pan_direction();
  // Asked again after the glide has advanced, so held keys already pan in the frame in which a
  // glide ends.
  if (dir.length_squared() > 0.0 && !is_gliding()) {
    position += dir.normalized() * (PAN_SPEED * dt / safe_zoom());
  }
  clamp_view();
  if (shake_amount > 0.0) {
    double ox = shake_rng_.randf_range(-1.0, 1.0);
    double oy = shake_rng_.randf_range(-1.0, 1.0);
    draw_offset_ = Vec2(ox, oy) * shake_amount;
    // A strength of 12 fades to nothing in 0.4 s.
    shake_amount = std::max(0.0, shake_amount - SHAKE_FALL * dt);
  } else {
    draw_offset_ = Vec2();
  }
}

}  // namespace ewt
