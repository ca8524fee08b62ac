#pragma once
// The runner's watchdog: a thread that waits on the steady clock, blind to
// the time scale, pauses and hung frames. When the time runs out it writes
// "WATCHDOG: test took too long" and ends the process at once with 2. A
// run that ends normally stops it (the thread is joined).
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ewt {

class Watchdog {
 public:
  explicit Watchdog(double seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace ewt
