#pragma once
// Minimap: the small overview map in the HUD's top-right corner, and the big
// map the HUD opens in the middle of the screen.
//
// It shows the terrain picture of the generated map (made once, when the
// widget enters the screen), a dot for every living unit and building that
// the local player may see, in its clan's minimap colour, and the frame of
// what the camera sees. Dots and the frame are rebuilt four times a second,
// and at once when the widget's size changes (the HUD switching forms).
//
// Pointer input (screen pixels, the widget's rectangle):
// - mouse events the platform makes up from touches are never acted on: the
//   touch itself is. The made-up twins are still taken while they fall on
//   the map or belong to a gesture it took, so they reach nothing below;
// - small form (`opens_big`): every touch and mouse-button event on it is
//   taken; the release of a press that began on it (a lifted finger, or the
//   left button) emits `tapped_small`. The small map never moves the camera;
// - big form: a press on it snaps the camera to the matching world point,
//   a drag keeps it following (held to the map's edges), and the release of
//   that press emits `released`. A release whose press the big map did not
//   take emits nothing.
//
// Presentation only: it reads the match, the camera and the local fog, and
// never the match's random generator.
#include <functional>
#include <optional>
#include <vector>

#include "core/geometry.h"
#include "core/signal.h"
#include "platform/color.h"
#include "platform/image.h"
#include "platform/input_event.h"

namespace ewt {

class CameraRig;
class Canvas;
class Entity;
class Fog;
class Match;

class Minimap {
 public:
  static constexpr double REDRAW_EVERY = 0.25;  // s of frame time
  static constexpr double BUILDING_DOT = 4.0;   // px, side of the square
  static constexpr double UNIT_DOT = 2.5;
  static constexpr double VIEW_LINE = 1.5;      // px, the camera frame
  static constexpr double VIEW_ALPHA = 0.9;

  struct Dot {
    Vec2 at;      // centre, in widget pixels
    double side;  // px
    Color color;
  };

  // --- set by the owner ---
  Match* game = nullptr;
  CameraRig* cam = nullptr;
  // Without a camera rig: the camera's view in world pixels, and the move
  // of the camera to a world point.
  std::function<Rect()> view_rect;
  std::function<void(Vec2)> look_at;
  // The local player's fog; none: the match's own fog when it has one,
  // else every actor shows.
  const Fog* fog = nullptr;
  // True while the map is in its small form.
  bool opens_big = false;
  // Where the widget is on screen (its size decides the scale).
  Rect rect;

  Signal<> tapped_small;  // the small map was tapped
  Signal<> released;      // a press on the big map ended

  // The widget enters the screen: the terrain picture is made from the
  // match's map (an empty picture without a match).
  void enter();
  // Once per drawn frame: the redraw timer runs down; at 0 it is set to
  // REDRAW_EVERY and the dots and the camera frame are rebuilt.
  void frame(double dt);
  // Rebuilds the dots and the camera frame now.
  void redraw();
  // alpha multiplies the whole picture (a fading interface).
  void draw(Canvas& canvas, double alpha = 1.0);
  // True when the event was taken.
  bool input(const InputEvent& e);

  // Widget pixels per world pixel on each axis; 0 on an axis whose world
  // or widget size is not above 0.
  Vec2 scale() const;
  // The world point under a point of the widget (widget pixels, held to
  // the widget); the world's top-left without a usable size.
  Vec2 world_point(Vec2 local) const;

  // The minimap colour of an owner: its clan tint, white for an owner the
  // table does not list.
  static Color dot_color(int owner);
  // Whether an actor gets a dot: living, not a resource node, not hidden
  // by the fog.
  static bool shows(const Entity& e, const Fog* fog);

  // The fog the dots follow now (see `fog`).
  const Fog* active_fog() const;

  const Image& terrain() const { return terrain_; }
  const std::vector<Dot>& dots() const { return dots_; }
  // The camera's view in widget pixels at the last redraw (none without a camera).
  const std::optional<Rect>& view_frame() const { return view_; }
  // Redraws done so far (tests and the benchmark read it).
  int redraws() const { return redraws_; }

 private:
  bool on_map(Vec2 screen) const { return rect.contains(screen); }
  void snap_camera(Vec2 screen);

  Image terrain_;
  std::vector<Dot> dots_;
  std::optional<Rect> view_;
  Vec2 drawn_size_;        // widget size at the last redraw
  double redraw_t_ = 0.0;  // s to the next redraw
  int redraws_ = 0;

  // Gestures the map took: a finger (touch) or the left button.
  std::optional<int> finger_;
  bool mouse_down_ = false;
  bool press_big_ = false;  // the gesture began on the big form
  bool twin_down_ = false;  // the made-up left button of a touch the map took
};

}  // namespace ewt
