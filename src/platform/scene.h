#pragma once
// A scene: the one thing the App shows and runs at a time (the title screen,
// a match, the unit tree...). The App calls, each drawn frame:
//   input(event)  for each event no interface layer took (see InputQueue);
//   tick(dt)      zero or more times, dt = one fixed step of game time;
//                 not while the App is paused;
//   frame(dt)     once, dt = the frame's game time (real time x time scale);
//   draw(canvas)  once.
// A scene reaches its App through app() as soon as it was handed to
// App::change_scene (so from enter() on, not in its constructor).
#include "platform/input_event.h"

namespace ewt {

class App;
class Canvas;

class Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  virtual ~Scene() = default;

  // Called once, when the scene becomes the current one.
  virtual void enter() {}
  virtual void tick(double dt) { (void)dt; }
  virtual void frame(double dt) { (void)dt; }
  virtual void draw(Canvas& canvas) { (void)canvas; }
  // True when the scene used the event.
  virtual bool input(const InputEvent& e) {
    (void)e;
    return false;
  }

  bool has_app() const { return app_ != nullptr; }
  App& app() const { return *app_; }

 private:
  friend class App;
  App* app_ = nullptr;
};

}  // namespace ewt
