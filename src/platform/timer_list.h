#pragma once
// One-shot timers counted down by the time the owner feeds in.
//
// The App feeds game time (one fixed step per fixed tick, so the timers
// follow the time scale and stay in step with the simulation even when the
// tick cap drops time). While paused, only timers made with
// run_while_paused count down.
//
// A timer fires at the first advance after which the time fed since it was
// added reaches its delay. Due timers fire in the order they fall due, ties
// in the order they were added. A callback may add or cancel timers: new ones
// start counting with the next advance, cancelled ones never fire.
#include <cstdint>
#include <functional>
#include <vector>

namespace ewt {

using TimerId = uint64_t;  // 0 is never a timer

class TimerList {
 public:
  // Fires after `seconds` of fed time (at the next advance when <= 0 or NaN;
  // never when +infinity).
  TimerId add(double seconds, std::function<void()> fn, bool run_while_paused = false);
  // True when the timer was still waiting.
  bool cancel(TimerId id);
  bool pending(TimerId id) const;
  // Seconds until the timer fires; a negative value when there is no such timer.
  double remaining(TimerId id) const;
  size_t size() const { return timers_.size(); }
  void clear() { timers_.clear(); }

  void advance(double dt, bool paused);

 private:
  struct Timer {
    TimerId id = 0;
    double left = 0.0;
    bool while_paused = false;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  TimerId next_id_ = 1;
};

}  // namespace ewt
