#pragma once
// Story: a scripted mode attached to a running match (the campaign mission,
// the tutorial). The match knows it only as StoryBase (step_key, can_save,
// save_state); the scene that shows the match lends it a StoryStage when it
// enters, calls frame() once per drawn frame and lets it draw in the world
// (after everything of the world) and on the screen (after the HUD).
//
// The story is owned by Match::story and dies with the match's scene; its
// routines, timers and event connection go with it.
#include <memory>

#include "sim/match_hooks.h"
#include "story/story_stage.h"

namespace ewt {

class Canvas;
class CameraRig;

class Story : public StoryBase {
 public:
  // The scene entered: the stage stays valid for the story's whole life
  // (null: a headless stage of the story's own).
  virtual void enter(StoryStage* stage) = 0;
  virtual void frame(double /*dt*/) {}
  virtual void draw_world(Canvas& /*canvas*/, const CameraRig& /*cam*/) {}
  virtual void draw_screen(Canvas& /*canvas*/) {}
};

}  // namespace ewt
