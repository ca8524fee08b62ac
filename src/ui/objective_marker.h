#pragma once
// ObjectiveMarker: the bobbing, glowing gold arrow that the stories stand in
// the world, pointing down at a spot on the map, with an optional caption
// above it. It is drawn in world space after everything else of the world
// (draw order 60: above the fog and the clouds), so nothing hides it.
//
// The owner sets its position and visibility; it starts hidden. An empty
// caption hides only the caption, never the arrow.
#include <array>
#include <string>

#include "core/geometry.h"
#include "platform/color.h"

namespace ewt {

class Canvas;

class ObjectiveMarker {
 public:
  static constexpr int DRAW_ORDER = 60;
  static constexpr Color FILL = Color::hex("f6c443");
  static constexpr Color FILL_GLOW = Color::hex("fff1b0");
  static constexpr Color OUTLINE = Color::hex("3b2a1e");
  static constexpr Color CAPTION = Color::hex("ffe7a8");
  static constexpr int CAPTION_SIZE = 30;
  static constexpr int CAPTION_OUTLINE = 10;
  static constexpr Rect CAPTION_BOX{-160, -132, 320, 40};  // from the marker's point
  static constexpr Vec2 HALO_CENTRE{0, -42};                 // from the tip

  Vec2 position;         // the world point it points at
  bool visible = false;  // set by the owner

  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }
  bool caption_visible() const { return visible && !text_.empty(); }

  // Once per drawn frame.
  void frame(double dt);
  double clock() const { return clock_; }
  void draw(Canvas& canvas) const;

  // --- the picture at a clock, relative to the marker's point ---
  static double bob(double clock);   // 10 sin(5 t)
  static double glow(double clock);  // 0.5 + 0.5 sin(4 t)
  // The arrow, tip first, pointing down at the spot (concave at the shaft).
  static std::array<Vec2, 7> arrow(double clock);
  // The arrow scaled about tip + HALO_CENTRE.
  static std::array<Vec2, 7> halo(double clock, double scale);
  // The halo rings' opacities (1.55 ring, 1.3 ring).
  static std::array<double, 2> halo_alpha(double clock);
  static Color fill(double clock);

 private:
  std::string text_;
  double clock_ = 0.0;
};

}  // namespace ewt
