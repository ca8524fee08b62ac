/*
 * Turns positions, sizes and shares into canvas calls and keeps no state between them.
 * health_bar() picks a width and colour and leaves the painting to bar(); the ellipse helpers
 * build a ring of points; outlined_text() stamps the same text repeatedly. Later calls cover
 * earlier ones, so backings and outlines go first.
 */
#include "world/overlay_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/canvas.h"

namespace ewt::overlay {

namespace {
constexpr double TAU = 6.283185307179586;
constexpr Color BAR_GOOD = Color::hex("6fd04b");
constexpr Color BAR_HALF = Color::hex("f1c84a");
constexpr Color BAR_LOW = Color::hex("e0574f");
}  // namespace

void ellipse_outline(Canvas& c, Vec2 centre, double rx, double ry, int segments, Color col, double width) {
  std::vector<Vec2> pts;
  // The floor of 3 keeps a negative count from becoming a huge size_t; the loop then adds no
  // points.
  pts.reserve(static_cast<size_t>(std::max(segments, 3)));
  for (int i = 0; i < segments; ++i) {
    const double a = TAU * i / segments;
    pts.push_back(centre + Vec2(std::cos(a) * rx, std::sin(a) * ry));
  }
  c.draw_polyline(pts, true, col, width);
}

void fill_ellipse(Canvas& c, Vec2 centre, double rx, double ry, int points, Color col) {
  std::vector<Vec2> pts;
  pts.reserve(static_cast<size_t>(std::max(points, 3)));
  for (int i = 0; i < points; ++i) {
    const double a = TAU * i / points;
    pts.push_back(centre + Vec2(std::cos(a) * rx, std::sin(a) * ry));
  }
  c.fill_polygon(pts, col);
}

double health_bar_width(double radius) { return std::clamp(radius * 3.0, 36.0, 120.0); }

void health_bar(Canvas& c, Vec2 pos, double radius, double bar_y, double share) {
  const double w = health_bar_width(radius);
  // NaN or infinity counts as empty, settled before the colour is chosen. Exactly 0.5 is already
  // BAR_HALF, exactly 0.25 already BAR_LOW.
  share = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
  const Color fill = share > 0.5 ? BAR_GOOD : share > 0.25 ? BAR_HALF : BAR_LOW;
  bar(c, Rect(pos.x - w / 2.0, pos.y + bar_y, w, 6.0), 1.5, BAR_BACK, share, fill);
}

void bar(Canvas& c, Rect r, double border, Color back, double share, Color fill) {
  share = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
  c.fill_rect(r.grown(border), back);
  if (share > 0.0) c.fill_rect(Rect(r.x, r.y, r.w * share, r.h), fill);
}

void outlined_text(Canvas& c, std::string_view text, Vec2 top_left, int px, Color col, double outline,
                   Color outline_col) {
  if (text.empty()) return;
  if (outline > 0.0) {
    // The inner ring fills the gap that a thick outline would leave between the glyphs and the
    // outer ring.
    for (const auto& [radius, n] : {std::pair{outline, 16}, std::pair{outline * 0.5, 8}}) {
      for (int i = 0; i < n; ++i) {
        const double a = TAU * i / n;
        c.draw_text(text, top_left + Vec2(std::cos(a) * radius, std::sin(a) * radius), px, outline_col);
      }
    }
  }
  c.draw_text(text, top_left, px, col);
}

}  // namespace ewt::overlay
