#pragma once
// HintArrow: the bobbing gold arrow that points at one HUD widget (a button,
// the minimap frame) for the tutorial. The HUD makes it on first use and
// aims it with point_at_button.
//
// The target is held weakly: a function that answers the target's rectangle
// on screen while the target still exists and shows (itself and every
// parent), and nothing otherwise. The arrow shows only while it answers, so
// a hidden or freed target hides the arrow, and it comes back when the
// target shows again. It draws above the other interface widgets and never
// takes the pointer.
#include <array>
#include <functional>
#include <optional>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/gui_widget.h"

namespace ewt {

class Canvas;

class HintArrow {
 public:
  using Target = std::function<std::optional<Rect>()>;

  static constexpr Color FILL = Color::hex("f6c443");
  static constexpr Color OUTLINE = Color::hex("3b2a1e");
  static constexpr double OUTLINE_WIDTH = 4.0;
  static constexpr double GAP = 6.0;   // px between the target and the tip
  static constexpr double BOB = 8.0;   // px
  static constexpr double BOB_RATE = 6.0;

  // Where the arrow sits: its tip, and the unit direction from the tip to the tail.
  struct Placement {
    Vec2 tip;
    Vec2 dir;
  };

  // Points at a target; an empty function points at nothing and hides the arrow.
  void set_target(Target target);
  // A target that follows a widget of the interface kit by its handle:
  // its rectangle on screen while it lives and it and every parent show.
  static Target follow(gui::WidgetRef<> widget);
  bool has_target() const { return static_cast<bool>(target_); }

  // Once per drawn frame: the clock runs, and the arrow follows its target.
  void frame(double dt, Vec2 screen);
  bool visible() const { return placement_.has_value(); }
  const std::optional<Placement>& placement() const { return placement_; }
  double clock() const { return clock_; }
  void draw(Canvas& canvas) const;

  // The first rule that holds, for a target rectangle on a screen of that
  // size: centre in the left 15 % - on its right, pointing left; centre
  // right of 75 % and below half the height - on its left, pointing right;
  // top above 35 % of the height - below it, pointing up; otherwise above
  // it, pointing down.
  static Placement place(Rect target, Vec2 screen, double bob);
  // The seven corners of the arrow (tip first), concave at the shaft.
  static std::array<Vec2, 7> polygon(const Placement& p);

 private:
  Target target_;
  double clock_ = 0.0;
  std::optional<Placement> placement_;
};

}  // namespace ewt
