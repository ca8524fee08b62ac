/*
 * Holds waiting timers in a flat list and subtracts fed time from each in advance(). Timers that
 * come due are first noted by id and then run one by one, so that callbacks may change the list
 * meanwhile.
 */
#include "platform/timer_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ewt {

namespace {
// Sums of fixed steps drift by a few ulps (30 steps of 1/60 are not exactly
// 0.5); a timer this close to zero counts as due.
constexpr double kDueSlack = 1e-9;
}  // namespace

TimerId TimerList::add(double seconds, std::function<void()> fn, bool run_while_paused) {
  if (std::isnan(seconds) || seconds < 0.0) seconds = 0.0;
  Timer t;
  t.id = next_id_++;
  t.left = seconds;
  t.while_paused = run_while_paused;
  t.fn = std::move(fn);
  timers_.push_back(std::move(t));
  return timers_.back().id;
}

bool TimerList::cancel(TimerId id) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

bool TimerList::pending(TimerId id) const { return remaining(id) >= 0.0; }

double TimerList::remaining(TimerId id) const {
  for (const Timer& t : timers_) {
    // A due timer waiting behind another callback can be below zero; clamping keeps it pending, as
    // negative means absent.
    if (t.id == id) return std::max(t.left, 0.0);
  }
  return -1.0;
}

void TimerList::advance(double dt, bool paused) {
  // A bad dt counts as 0, so timers already at zero still fire.
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  struct Due {
    double left;
    TimerId id;
  };
  std::vector<Due> due;
  for (Timer& t : timers_) {
    if (paused && !t.while_paused) continue;
    t.left -= dt;
    if (t.left <= kDueSlack) due.push_back({t.left, t.id});
  }
  // The most negative remainder fell due first: delays of 0.10 and 0.05 after a step of 0.2 leave
  // -0.10 and -0.15, so the second runs first.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return a.left != b.left ? a.left < b.left : a.id < b.id;
  });
  for (const Due& d : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == d.id; });
    if (it == timers_.end()) continue;  // cancelled by an earlier callback
    // The callback is moved out and its timer erased before the call, because adding or cancelling
    // timers inside it may move or remove elements. The timer is no longer pending by then.
    std::function<void()> fn = std::move(it->fn);
    timers_.erase(it);
    if (fn) fn();
  }
}

}  // namespace ewt
