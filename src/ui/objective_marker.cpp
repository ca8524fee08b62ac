/*
 * Draws the arrow as a function of one clock: frame() advances it, and draw() reads the bob, glow,
 * halo and colour for that moment from static functions. Those work relative to the marker's
 * point; draw() adds the world position.
 */
#include "ui/objective_marker.h"

#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "ui/dialogue_box_text.h"

namespace ewt {

double ObjectiveMarker::bob(double t) { return 10.0 * std::sin(5.0 * t); }
double ObjectiveMarker::glow(double t) { return 0.5 + 0.5 * std::sin(4.0 * t); }

std::array<Vec2, 7> ObjectiveMarker::arrow(double t) {
  const Vec2 tip(0.0, bob(t));
  return {tip,
          tip + Vec2(-34, -40),
          tip + Vec2(-14, -40),
          tip + Vec2(-14, -84),
          tip + Vec2(14, -84),
          tip + Vec2(14, -40),
          tip + Vec2(34, -40)};
}

std::array<Vec2, 7> ObjectiveMarker::halo(double t, double scale) {
  std::array<Vec2, 7> pts = arrow(t);
  // The centre hangs from the bobbing tip, so the halo moves with the arrow. At scale 1.3 the tip,
  // 42 below the centre, lands 54.6 below it.
  const Vec2 c = pts[0] + HALO_CENTRE;
  for (Vec2& p : pts) p = c + (p - c) * scale;
  return pts;
}

std::array<double, 2> ObjectiveMarker::halo_alpha(double t) {
  const double k = 0.6 + 0.4 * glow(t);
  return {0.12 * k, 0.22 * k};
}

// The weight stops at 0.5, so the colour gets at most halfway to FILL_GLOW: blue runs from 67
// towards 176 and peaks at about 122.
Color ObjectiveMarker::fill(double t) {
  const double w = glow(t) * 0.5;
  auto mix = [w](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::lround(a + (static_cast<double>(b) - a) * w));
  };
  return Color::rgba(mix(FILL.r, FILL_GLOW.r), mix(FILL.g, FILL_GLOW.g), mix(FILL.b, FILL_GLOW.b));
}

void ObjectiveMarker::frame(double dt) {
  // A single NaN added here would stay in the clock for good, so bad or negative steps are
  // dropped.
  if (std::isfinite(dt) && dt > 0.0) clock_ += dt;
}

void ObjectiveMarker::draw(Canvas& canvas) const {
  if (!visible || !position.is_finite()) return;
  const bool world = canvas.world_space();
  canvas.set_world_space(true);
  auto at = [this](const std::array<Vec2, 7>& pts) {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back(position + p);
    return out;
  };
  const auto alpha = halo_alpha(clock_);
  // The larger ring goes first; the smaller one and then the body are painted over it.
  const double scales[2] = {1.55, 1.3};
  for (int i = 0; i < 2; ++i) {
    const auto a = static_cast<uint8_t>(std::lround(255.0 * alpha[static_cast<size_t>(i)]));
    canvas.fill_polygon(at(halo(clock_, scales[i])), Color::rgba(255, 217, 77, a));
  }
  const std::vector<Vec2> body = at(arrow(clock_));
  canvas.fill_polygon(body, fill(clock_));
  for (size_t i = 0; i < body.size(); ++i) canvas.draw_line(body[i], body[(i + 1) % body.size()], OUTLINE, 5.0);
  const Vec2 tip = body[0];
  canvas.draw_line(tip + Vec2(-6, -76), tip + Vec2(-6, -46), WHITE.with_alpha(153), 4.0);
  if (caption_visible()) {
    // Centred in the caption box; sizes follow the world's zoom.
    const Rect box(position.x + CAPTION_BOX.x, position.y + CAPTION_BOX.y, CAPTION_BOX.w, CAPTION_BOX.h);
    // The caption box hangs from position, not from the tip, so the text stays still while the
    // arrow bobs.
    const double th = ui_text::line_height(CAPTION_SIZE);  // world pixels: text scales with the zoom
    ui_text::draw(canvas, text_, Vec2(box.center().x, box.y + (box.h - th) / 2.0), CAPTION_SIZE, CAPTION,
                  CAPTION_OUTLINE, OUTLINE, TextAlign::Center);
  }
  canvas.set_world_space(world);
}

}  // namespace ewt
