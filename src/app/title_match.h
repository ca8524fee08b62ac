#pragma once
// The title screen's background: a live village in a match of mode "title"
// (seed 4242, two human clans on a generated medium map, only clan 0 with a
// base and its peasants at work, no computer players, no raids, no fog, no
// input or HUD), seen through a camera that drifts slowly across the map.
//
// The camera is snapped by the match's set-up to clan 0's start + (160, 40),
// then zoomed to 0.7; the keyboard pan is off (the title takes no input).
// Each drawn frame the drift moves the position directly by drift x frame
// time (long frames are clamped so a stall does not jump the view), and the
// camera's own clamp still applies. Near the right or bottom edge of the
// world the drift component is set to -|d|, near the left or top to +|d|, so
// repeated checks agree and the view always moves away from the edge.
//
// Every return to the title builds a new one; nothing keeps pointers into it.
#include <memory>

#include "core/geometry.h"
#include "sim/match.h"
#include "world/camera_rig.h"

namespace ewt {

class Assets;
class Canvas;
class WorldView;

class TitleMatch {
 public:
  static constexpr int64_t SEED = 4242;
  static constexpr double ZOOM = 0.7;
  static constexpr Vec2 START_DRIFT{30.0, 8.0};  // px per second
  static constexpr double EDGE_BAND = 10.0;      // px from the world's edge that turns the drift
  static constexpr double MAX_FRAME = 0.1;       // s of drift at most per frame

  // Sets the match up; the picture parts come with attach_view().
  TitleMatch();
  ~TitleMatch();
  TitleMatch(const TitleMatch&) = delete;
  TitleMatch& operator=(const TitleMatch&) = delete;

  Match match;
  CameraRig cam;
  Vec2 drift = START_DRIFT;

  // Builds the world view over the facade's art (needed before draw()).
  void attach_view(Assets& assets);
  WorldView* view() const { return view_.get(); }

  // The camera enters the scene with the screen's size.
  void enter(Vec2 screen_size);
  // One fixed step of the background match.
  void tick(double dt);
  // Once per drawn frame: drift, camera, world view.
  void frame(double dt);
  void draw(Canvas& canvas);

  // The drift after looking at where the view stands in the world.
  static Vec2 turn_at_edges(Vec2 d, const Rect& view, const Rect& world);

 private:
  std::unique_ptr<WorldView> view_;
};

}  // namespace ewt
