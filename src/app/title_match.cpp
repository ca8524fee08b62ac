/*
 * Runs and draws the village behind the title. tick() advances the simulation, while frame() moves
 * the camera and draw() paints through the world view, which exists only after attach_view().
 */
#include "app/title_match.h"

#include <algorithm>
#include <cmath>

#include "ai/computer_hooks.h"
#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/world_view.h"

namespace ewt {

TitleMatch::TitleMatch() {
  match.setup("title", SEED, "medium", Value(), 1, SetupChoices(), computer_hooks());
  cam.take_state(match.cam);
  // Set after the match's camera state is taken in, so these values stand over it.
  cam.zoom = ZOOM;
  cam.keyboard_pan = false;
}

// Defined here, where WorldView is a complete type, as the unique_ptr needs to delete it.
TitleMatch::~TitleMatch() = default;

void TitleMatch::attach_view(Assets& assets) { view_ = std::make_unique<WorldView>(match, assets); }

void TitleMatch::enter(Vec2 screen_size) {
  if (screen_size.is_finite() && screen_size.x > 0.0 && screen_size.y > 0.0) cam.screen_size = screen_size;
  cam.enter_scene();
}

void TitleMatch::tick(double dt) {
  if (!std::isfinite(dt) || dt <= 0.0) return;
  match._tick(dt);
  match.end_frame();
}

Vec2 TitleMatch::turn_at_edges(Vec2 d, const Rect& view, const Rect& world) {
  // An axis on which the view is as wide as the world or wider keeps its drift.
  const bool fits_x = view.w < world.w;
  const bool fits_y = view.h < world.h;
  if (fits_x) {
    if (view.right() >= world.right() - EDGE_BAND) {
      d.x = -std::fabs(d.x);
    } else if (view.left() <= world.left() + EDGE_BAND) {
      d.x = std::fabs(d.x);
    }
  }
  if (fits_y) {
    if (view.bottom() >= world.bottom() - EDGE_BAND) {
      d.y = -std::fabs(d.y);
    } else if (view.top() <= world.top() + EDGE_BAND) {
      d.y = std::fabs(d.y);
    }
  }
  return d;
}

void TitleMatch::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  const double step = std::min(dt, MAX_FRAME);
  cam.position += drift * step;
  cam.frame(step);
  drift = turn_at_edges(drift, cam.view_rect(), cam.bounds);
  // The world view gets the full frame time; only the camera's is cut, to 3 px of sideways drift
  // at most.
  if (view_) view_->frame(dt, cam);
}

void TitleMatch::draw(Canvas& canvas) {
  cam.screen_size = canvas.size();
  if (view_) view_->draw(canvas, cam);
}

}  // namespace ewt
