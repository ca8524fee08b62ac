#pragma once
// Small drawing pieces shared by the marks over units and buildings: the
// ring at the feet, bars with a backing, outlined text. Every position is in
// the canvas' current space (the world, for the view).
#include <string_view>

#include "core/geometry.h"
#include "platform/color.h"

namespace ewt {

class Canvas;

namespace overlay {

inline constexpr Color INK = Color::hex("29323f");
inline constexpr Color GOLD = Color::hex("f6c443");
inline constexpr Color BAR_BACK = Color::rgba(26, 20, 15, 217);

// The outline of an ellipse in `segments` straight pieces.
void ellipse_outline(Canvas& c, Vec2 centre, double rx, double ry, int segments, Color col, double width);
// A filled ellipse as a polygon of `points` corners.
void fill_ellipse(Canvas& c, Vec2 centre, double rx, double ry, int points, Color col);
// The health bar of an entity: w = radius x 3 clamped to 36..120, 6 high,
// top-left at (-w/2, bar_y) from pos, a 1.5 px backing, the fill coloured by
// the share left.
double health_bar_width(double radius);
void health_bar(Canvas& c, Vec2 pos, double radius, double bar_y, double share);
// A bar whose backing reaches `border` px beyond it on every side; `share`
// (clamped to 0..1) of its width filled from the left.
void bar(Canvas& c, Rect r, double border, Color back, double share, Color fill);
// Text whose top-left corner is at top_left, with an outline of `outline`
// px: the text is laid in the outline colour on two rings of offsets (the
// full width and half of it, 16 and 8 directions) and then once on top.
void outlined_text(Canvas& c, std::string_view text, Vec2 top_left, int px, Color col, double outline,
                   Color outline_col);

}  // namespace overlay
}  // namespace ewt
