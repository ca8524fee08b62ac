#pragma once
// Routines: the small coroutine runtime of stories and scenario runs. A
// routine is a C++20 coroutine returning `Routine`; it runs on the main
// thread and suspends on
//   co_await scope.wait(s)         s game seconds (App timer: it follows the
//                                  time scale and runs while paused)
//   co_await scope.next_tick()     the next fixed tick's timers
//   co_await scope.next_frame()    the next drawn frame
//   co_await scope.until(test, s)  test() at once, then every s game seconds,
//                                  until it holds
// A RoutineScope owns its routines: destroying it (with the story, or at
// the end of a run) cancels every timer they wait on and frees their
// frames, so nothing resumes into a dead owner. After every co_await a
// routine re-checks what may have changed meanwhile (the match may be over,
// entities gone: resolve them by id again).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/service.h"
#include "platform/timer_list.h"

namespace ewt {

class App;
class RoutineScope;

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine awaiting this one
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() const noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool done() const { return !h_ || h_.done(); }

  // `co_await child;` runs the child routine to its end, then goes on.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  friend class RoutineScope;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

// Resumes the routines waiting for a drawn frame; one per App, made by the
// first scope that needs it.
class RoutineFrames : public Service {
 public:
  ~RoutineFrames() override;
  void frame(double dt) override;
  // A waiter goes on in the frame pass after the frame it began waiting in
  // was drawn, so what it did before (input it queued, a picture it asked
  // for) has been seen by then, even when a timer woke it inside a tick.
  void add(RoutineScope* scope, std::coroutine_handle<> h);
  void forget(RoutineScope* scope);
  static RoutineFrames& of(App& app);

 private:
  struct Waiter {
    RoutineScope* scope;
    std::coroutine_handle<> h;
    uint64_t ready_at;  // the frame count whose pass lets it go on
  };
  std::vector<Waiter> waiting_;
};

class RoutineScope {
 public:
  explicit RoutineScope(App& app);
  ~RoutineScope();
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

  App& app() const { return app_; }
  // Starts a routine: it runs until its first co_await.
  void spawn(Routine routine);
  // Routines still running.
  size_t running() const;
  // Timers this scope holds (cancelled when it goes).
  size_t timers() const { return timers_.size(); }

  struct Wait {
    RoutineScope* scope;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { scope->arm(seconds, h); }
    void await_resume() const noexcept {}
  };
  struct NextFrame {
    RoutineScope* scope;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { RoutineFrames::of(scope->app_).add(scope, h); }
    void await_resume() const noexcept {}
  };
  Wait wait(double seconds) { return Wait{this, seconds}; }
  Wait next_tick() { return Wait{this, 0.0}; }
  NextFrame next_frame() { return NextFrame{this}; }
  // A routine of its own that ends once test() holds; tested at once, then
  // every `every` game seconds.
  Routine until(std::function<bool()> test, double every = 0.25);

 private:
  friend class RoutineFrames;
  void arm(double seconds, std::coroutine_handle<> h);
  void prune();

  App& app_;
  std::vector<Routine> routines_;
  std::vector<TimerId> timers_;
  std::shared_ptr<bool> alive_;
};

}  // namespace ewt
