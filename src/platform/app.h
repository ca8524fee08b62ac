#pragma once
// The application: SDL start-up, the window (or headless target), its
// renderer and the one Canvas, the input queue, the assets facade, the shared
// services, the current scene and the main loop.
//
// One drawn frame (step_frame):
//  1. SDL events are translated into the input queue; the queue (device and
//     injected events alike) is delivered: interface handlers first, then
//     the scene's input.
//  2. The real-time timer counts down by the frame's real time.
//  3. Fixed ticks: the frame's real time x time scale is added to a backlog
//     of game time; one tick runs per fixed step in it, at most
//     max_ticks_per_frame of them. Time beyond the cap is dropped, so a slow
//     machine or a high time scale slows the game instead of piling up
//     ticks forever. A tick: every service's tick, then the scene's tick
//     (skipped while paused), then the game-time timers (only those that run
//     while paused, when paused). last_tick_usec() measures all of it.
//  4. frame(dt) of every service, then of the scene (dt = real x scale).
//  5. The canvas is cleared and the scene draws; screenshot requests are
//     served from the finished picture; the picture is presented.
//  6. End of the frame: deferred calls run, then a pending scene change
//     frees the old scene and enters the new one.
//
// The loop's clock is injectable: run() measures real time and calls
// step_frame(real_dt); tests call step_frame with chosen values and never
// sleep. ticks_ms() is the unscaled clock made of the frames' real time.
//
// Game-time timers and the real-time timer hold plain callbacks: whoever
// adds one that captures an object cancels it when that object goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "platform/assets.h"
#include "platform/device.h"
#include "platform/input_queue.h"
#include "platform/scene.h"
#include "platform/service.h"
#include "platform/timer_list.h"
#include "platform/window.h"

namespace ewt {

class Canvas;

struct AppOptions {
  WindowOptions window;  // window.headless: asked for headless
  int tick_rate = 60;
  int max_ticks_per_frame = 8;
  int max_fps = 60;  // run() sleeps out the rest of a faster frame
  // Monotonic microseconds, for run()'s frame times and the tick measurement.
  // Empty: SDL's performance counter.
  std::function<uint64_t()> clock_usec;
  std::string assets_dir = EWT_ASSETS_DIR;
};

class App {
 public:
  using ScreenshotDone = std::function<void(bool ok, std::string reason)>;

  // Starts SDL and opens the window (headless when asked or when there is
  // no display). Returns nullptr with a reason when that fails.
  static std::unique_ptr<App> create(AppOptions options, std::string& reason);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- scenes and services ---
  // With no current scene (and outside a frame) the scene starts at once;
  // otherwise the old scene runs on until the end of this frame, is freed
  // there, and the new one enters. A later call in the same frame wins.
  void change_scene(std::unique_ptr<Scene> next);
  Scene* scene() const { return scene_.get(); }
  template <class T>
  T& add_service(std::unique_ptr<T> service) {
    T& ref = *service;
    ref.app_ = this;
    services_.push_back(std::move(service));
    return ref;
  }

  // --- loop ---
  // Runs frames until quit(); returns the exit code.
  int run();
  // Runs one frame of `real_dt` real seconds. False once quit was asked.
  bool step_frame(double real_dt);
  // Ends the loop after the current frame. The first code asked for stays.
  void quit(int exit_code = 0);
  // What closing the window (or SIGINT, SIGTERM) does; empty: quit(0).
  void set_close_handler(std::function<void()> fn) { close_handler_ = std::move(fn); }
  bool quitting() const { return quitting_; }
  int exit_code() const { return exit_code_; }

  // --- time ---
  void set_tick_rate(int per_second);  // clamped to 1..1000
  int tick_rate() const { return tick_rate_; }
  double fixed_step() const { return 1.0 / tick_rate_; }
  void set_time_scale(double scale);   // game seconds per real second; >= 0
  double time_scale() const { return time_scale_; }
  void set_max_ticks_per_frame(int n);  // at least 1
  int max_ticks_per_frame() const { return max_ticks_per_frame_; }
  uint64_t last_tick_usec() const { return last_tick_usec_; }
  uint64_t ticks_ms() const { return real_usec_ / 1000; }
  uint64_t tick_count() const { return tick_count_; }
  uint64_t frame_count() const { return frame_count_; }  // frames drawn so far
  bool in_frame() const { return in_frame_; }            // inside step_frame
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // --- calls and timers ---
  void call_deferred(std::function<void()> fn);
  // Game-time one-shot timer (follows the time scale, counted in fixed ticks).
  TimerId add_timer(double seconds, std::function<void()> fn, bool run_while_paused = false);
  bool cancel_timer(TimerId id) { return timers_.cancel(id); }
  const TimerList& timers() const { return timers_; }
  // The one real-time timer: ignores the time scale and pausing. Setting it
  // again replaces the previous one.
  void set_real_timer(double seconds, std::function<void()> fn);
  void clear_real_timer();
  bool real_timer_pending() const { return static_cast<bool>(real_timer_fn_); }

  // --- picture ---
  // Saves the window's picture (or the area of it) as a PNG once this
  // frame is fully drawn, then calls done (which may be empty).
  void request_screenshot(std::string path, std::optional<Rect> area, ScreenshotDone done);

  // --- parts ---
  bool headless() const { return window_->headless(); }
  Window& window() { return *window_; }
  Canvas& canvas() { return *canvas_; }
  InputQueue& input() { return input_; }
  Assets& assets() { return assets_; }
  Device& device() { return device_; }

 private:
  struct Screenshot {
    std::string path;
    std::optional<Rect> area;
    ScreenshotDone done;
  };

  explicit App(AppOptions options);
  uint64_t now_usec() const;
  void pump_sdl_events();
  void run_tick();
  void take_screenshots();
  void end_of_frame();

  AppOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Canvas> canvas_;
  InputQueue input_;
  Assets assets_;
  Device device_;
  std::vector<std::unique_ptr<Service>> services_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> pending_scene_;
  bool scene_change_pending_ = false;

  int tick_rate_ = 60;
  double time_scale_ = 1.0;
  int max_ticks_per_frame_ = 8;
  double backlog_ = 0.0;  // game seconds not yet ticked
  uint64_t real_usec_ = 0;
  uint64_t last_tick_usec_ = 0;
  uint64_t tick_count_ = 0;
  uint64_t frame_count_ = 0;
  bool paused_ = false;
  bool in_frame_ = false;
  bool quitting_ = false;
  std::function<void()> close_handler_;
  int exit_code_ = 0;
  bool sdl_started_ = false;

  std::vector<std::function<void()>> deferred_;
  TimerList timers_;
  double real_timer_left_ = 0.0;
  std::function<void()> real_timer_fn_;
  std::vector<Screenshot> screenshots_;
};

}  // namespace ewt
