#pragma once
// Letterbox: the two black bars of a cut-scene, 4000 px wide, pinned to the
// top centre and the bottom centre of the screen (interface layer 15, above
// the HUD, below the dialogue box). They take no input. Turning them on
// shows them and eases their height from where it stands to 70 px over
// 0.5 s; turning them off eases it to 0 and hides them when that ends, so
// they count as shown while they ease down.
#include "core/geometry.h"

namespace ewt {

class Canvas;

class Letterbox {
 public:
  static constexpr int LAYER = 15;
  static constexpr double HEIGHT = 70.0;
  static constexpr double WIDTH = 4000.0;
  static constexpr double EASE = 0.5;

  void set(bool on);
  bool on() const { return on_; }
  // Shown: on, or still easing down.
  bool shown() const { return visible_; }
  double height() const { return height_; }
  // Frame time.
  void frame(double dt);
  // The bars' rectangles on a screen of this size.
  Rect top(Vec2 screen) const;
  Rect bottom(Vec2 screen) const;
  void draw(Canvas& canvas) const;

 private:
  bool on_ = false;
  bool visible_ = false;
  double height_ = 0.0;
  double from_ = 0.0;
  double t_ = EASE;  // seconds into the current ease
};

}  // namespace ewt
