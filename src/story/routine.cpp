#include "story/routine.h"

#include <algorithm>

#include "platform/app.h"

namespace ewt {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// --- frames ---

namespace {
RoutineFrames* g_frames = nullptr;
App* g_frames_app = nullptr;
}  // namespace

RoutineFrames::~RoutineFrames() {
  if (g_frames == this) {
    g_frames = nullptr;
    g_frames_app = nullptr;
  }
}

RoutineFrames& RoutineFrames::of(App& app) {
  if (g_frames == nullptr || g_frames_app != &app) {
    g_frames = &app.add_service(std::make_unique<RoutineFrames>());
    g_frames_app = &app;
  }
  return *g_frames;
}

void RoutineFrames::add(RoutineScope* scope, std::coroutine_handle<> h) {
  // Inside a frame it waits for the next one; between frames, for the coming one.
  uint64_t ready_at = 0;
  if (has_app()) ready_at = app().frame_count() + (app().in_frame() ? 1 : 0);
  waiting_.push_back({scope, h, ready_at});
}

void RoutineFrames::frame(double) {
  // Those that began waiting in an earlier, drawn frame go on; those that
  // began in this frame's ticks wait for the next pass, and so does whoever
  // waits again from here.
  const uint64_t this_frame = has_app() ? app().frame_count() : 0;
  std::vector<Waiter> now;
  size_t kept = 0;
  for (const Waiter& w : waiting_) {
    if (w.ready_at <= this_frame) {
      now.push_back(w);
    } else {
      waiting_[kept++] = w;
    }
  }
  waiting_.resize(kept);
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].scope == nullptr) continue;  // its scope went meanwhile
    RoutineScope* scope = now[i].scope;
    std::shared_ptr<bool> alive = scope->alive_;
    now[i].h.resume();
    if (!*alive) {
      // The scope went while a routine ran: drop the rest of its waiters.
      for (size_t j = i + 1; j < now.size(); ++j) {
        if (now[j].scope == scope) now[j].scope = nullptr;
      }
    } else {
      scope->prune();
    }
  }
}

void RoutineFrames::forget(RoutineScope* scope) {
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [scope](const Waiter& w) { return w.scope == scope; }),
                 waiting_.end());
}

// --- scopes ---

RoutineScope::RoutineScope(App& app) : app_(app), alive_(std::make_shared<bool>(true)) {}

RoutineScope::~RoutineScope() {
  *alive_ = false;
  for (TimerId id : timers_) app_.cancel_timer(id);
  timers_.clear();
  if (g_frames != nullptr && g_frames_app == &app_) g_frames->forget(this);
  routines_.clear();  // frees the frames (and the routines they await)
}

void RoutineScope::spawn(Routine routine) {
  if (routine.done()) return;
  routines_.push_back(std::move(routine));
  std::shared_ptr<bool> alive = alive_;
  routines_.back().h_.resume();
  if (*alive) prune();
}

size_t RoutineScope::running() const {
  size_t n = 0;
  for (const Routine& r : routines_) n += r.done() ? 0 : 1;
  return n;
}

void RoutineScope::prune() {
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.done(); }),
                  routines_.end());
}

void RoutineScope::arm(double seconds, std::coroutine_handle<> h) {
  auto id = std::make_shared<TimerId>(0);
  std::shared_ptr<bool> alive = alive_;
  *id = app_.add_timer(
      seconds,
      [this, h, id, alive] {
        if (!*alive) return;
        timers_.erase(std::remove(timers_.begin(), timers_.end(), *id), timers_.end());
        h.resume();
        if (*alive) prune();
      },
      true);
  timers_.push_back(*id);
}

Routine RoutineScope::until(std::function<bool()> test, double every) {
  while (!test()) co_await wait(every);
}

}  // namespace ewt
