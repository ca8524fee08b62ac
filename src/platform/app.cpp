#include "platform/app.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/canvas.h"
#include "platform/image.h"

namespace ewt {

namespace {
// Fixed steps summed in doubles drift by a few ulps; a backlog this close to
// a whole step counts as one.
constexpr double kStepSlack = 1e-9;
// Deferred calls may defer further calls; those run in the same frame, but a
// call that keeps deferring itself waits for the next frame after this many
// rounds.
constexpr int kDeferredRounds = 64;
}  // namespace

std::unique_ptr<App> App::create(AppOptions options, std::string& reason) {
  options.window.headless = Window::should_be_headless(options.window.headless);
  Window::choose_video_driver(options.window.headless);
  // We make our own mouse events from touches (and none the other way).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  std::unique_ptr<App> app(new App(std::move(options)));
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    reason = std::string("cannot start SDL: ") + SDL_GetError();
    return nullptr;
  }
  app->sdl_started_ = true;
  app->window_ = Window::create(app->options_.window, reason);
  if (!app->window_) return nullptr;
  app->canvas_ = std::make_unique<Canvas>(app->window_->renderer());
  return app;
}

App::App(AppOptions options) : options_(std::move(options)), assets_(options_.assets_dir) {
  set_tick_rate(options_.tick_rate);
  set_max_ticks_per_frame(options_.max_ticks_per_frame);
}

App::~App() {
  // Scenes first (they may still talk to services, timers and input), then
  // the services in reverse order, then callbacks that might capture them,
  // then the picture and SDL itself.
  pending_scene_.reset();
  scene_.reset();
  while (!services_.empty()) services_.pop_back();
  deferred_.clear();
  timers_.clear();
  real_timer_fn_ = nullptr;
  screenshots_.clear();
  input_.clear();
  canvas_.reset();
  window_.reset();
  if (sdl_started_) SDL_Quit();
}

uint64_t App::now_usec() const {
  if (options_.clock_usec) return options_.clock_usec();
  static const uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t c = SDL_GetPerformanceCounter();
  return (c / freq) * 1000000u + (c % freq) * 1000000u / freq;
}

void App::change_scene(std::unique_ptr<Scene> next) {
  if (next) next->app_ = this;
  if (!scene_ && !in_frame_) {
    scene_ = std::move(next);
    if (scene_) scene_->enter();
    return;
  }
  pending_scene_ = std::move(next);  // an earlier pending scene is dropped unseen
  scene_change_pending_ = true;
}

void App::quit(int exit_code) {
  if (quitting_) return;
  quitting_ = true;
  exit_code_ = exit_code;
}

void App::set_tick_rate(int per_second) { tick_rate_ = std::clamp(per_second, 1, 1000); }

void App::set_time_scale(double scale) {
  if (!std::isfinite(scale) || scale < 0.0) return;
  time_scale_ = scale;
}

void App::set_max_ticks_per_frame(int n) { max_ticks_per_frame_ = std::max(1, n); }

void App::call_deferred(std::function<void()> fn) {
  if (fn) deferred_.push_back(std::move(fn));
}

TimerId App::add_timer(double seconds, std::function<void()> fn, bool run_while_paused) {
  return timers_.add(seconds, std::move(fn), run_while_paused);
}

void App::set_real_timer(double seconds, std::function<void()> fn) {
  real_timer_left_ = std::isnan(seconds) ? 0.0 : seconds;
  real_timer_fn_ = std::move(fn);
}

void App::clear_real_timer() { real_timer_fn_ = nullptr; }

void App::request_screenshot(std::string path, std::optional<Rect> area, ScreenshotDone done) {
  screenshots_.push_back({std::move(path), area, std::move(done)});
}

int App::run() {
  uint64_t last = now_usec();
  while (!quitting_) {
    uint64_t start = now_usec();
    double dt = double(start - last) / 1e6;
    last = start;
    step_frame(dt);
    if (options_.max_fps > 0 && !quitting_) {
      uint64_t budget = 1000000u / uint64_t(options_.max_fps);
      uint64_t spent = now_usec() - start;
      if (spent < budget) SDL_Delay(uint32_t((budget - spent) / 1000u));
    }
  }
  return exit_code_;
}

void App::pump_sdl_events() {
  SDL_Event e;
  // Touch positions come normalised to the window; mouse ones are in
  // window pixels, which equal drawing pixels (no high-dpi back buffer).
  Vec2 size = window_->size();
  if (SDL_Window* w = window_->sdl_window()) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    size = {double(ww), double(wh)};
  }
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      if (close_handler_) {
        close_handler_();
      } else {
        quit(0);
      }
      continue;
    }
    input_.push_sdl(e, size);
  }
}

bool App::step_frame(double real_dt) {
  if (in_frame_) return !quitting_;  // not from inside a frame
  in_frame_ = true;
  if (!std::isfinite(real_dt) || real_dt < 0.0) real_dt = 0.0;
  real_usec_ += uint64_t(std::llround(real_dt * 1e6));

  pump_sdl_events();
  Scene* world = scene_.get();
  input_.dispatch([world](const InputEvent& e) {
    // The scene may have been replaced by an earlier event's handler; the
    // old one still runs to the end of the frame.
    return world ? world->input(e) : false;
  });

  if (real_timer_fn_) {
    real_timer_left_ -= real_dt;
    if (real_timer_left_ <= kStepSlack) {
      auto fn = std::move(real_timer_fn_);
      real_timer_fn_ = nullptr;
      fn();
    }
  }

  const double step = fixed_step();
  backlog_ += real_dt * time_scale_;
  int ran = 0;
  while (backlog_ + kStepSlack >= step && ran < max_ticks_per_frame_) {
    run_tick();
    backlog_ -= step;
    ++ran;
  }
  if (backlog_ + kStepSlack >= step) {
    backlog_ = std::fmod(backlog_, step);  // over the cap: drop the rest
    if (backlog_ + kStepSlack >= step) backlog_ = 0.0;
  }
  if (backlog_ < 0.0) backlog_ = 0.0;

  const double frame_dt = real_dt * time_scale_;
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->frame(frame_dt);
  if (scene_) scene_->frame(frame_dt);

  canvas_->clear(Color{0, 0, 0, 255});
  if (scene_) scene_->draw(*canvas_);
  take_screenshots();
  SDL_RenderPresent(window_->renderer());

  end_of_frame();
  ++frame_count_;
  in_frame_ = false;
  return !quitting_;
}

void App::run_tick() {
  uint64_t start = now_usec();
  const double step = fixed_step();
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->tick(step);
  if (!paused_ && scene_) scene_->tick(step);
  timers_.advance(step, paused_);
  last_tick_usec_ = now_usec() - start;
  ++tick_count_;
}

void App::take_screenshots() {
  if (screenshots_.empty()) return;
  std::vector<Screenshot> batch;
  batch.swap(screenshots_);
  Vec2 size = canvas_->size();
  for (Screenshot& s : batch) {
    Rect r = s.area.value_or(Rect{0.0, 0.0, size.x, size.y});
    bool ok = false;
    std::string reason;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) {
      reason = "the screenshot area is not a number";
    } else {
      double x0 = std::max(0.0, std::floor(r.x)), y0 = std::max(0.0, std::floor(r.y));
      double x1 = std::min(size.x, std::ceil(r.right())), y1 = std::min(size.y, std::ceil(r.bottom()));
      Image picture;
      if (x1 <= x0 || y1 <= y0) {
        reason = "the screenshot area lies outside the picture";
      } else if (!canvas_->read_pixels(Rect{x0, y0, x1 - x0, y1 - y0}, picture)) {
        reason = "cannot read the picture back";
      } else if (picture.save_png(s.path, reason)) {
        ok = true;
      }
    }
    if (!ok && reason.empty()) reason = "cannot save " + s.path;
    if (s.done) s.done(ok, ok ? std::string() : reason);
  }
}

void App::end_of_frame() {
  for (int round = 0; round < kDeferredRounds && !deferred_.empty(); ++round) {
    std::vector<std::function<void()>> batch;
    batch.swap(deferred_);
    for (auto& fn : batch) fn();
  }
  if (scene_change_pending_) {
    scene_change_pending_ = false;
    std::unique_ptr<Scene> old = std::move(scene_);
    old.reset();
    scene_ = std::move(pending_scene_);
    if (scene_) scene_->enter();
  }
}

}  // namespace ewt
