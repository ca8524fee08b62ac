#pragma once
// A shared service that lives for the whole run (session, network, sound...).
// The App owns it, ticks it on every fixed tick (also while paused, before
// the scene's tick) and calls frame() once per drawn frame, before the
// scene's frame. Services are freed in reverse order of registration, after
// the last scene.
namespace ewt {

class App;

class Service {
 public:
  Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  virtual ~Service() = default;

  virtual void tick(double dt) { (void)dt; }
  virtual void frame(double dt) { (void)dt; }

  bool has_app() const { return app_ != nullptr; }
  App& app() const { return *app_; }

 private:
  friend class App;
  App* app_ = nullptr;
};

}  // namespace ewt
