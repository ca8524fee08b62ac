/*
 * Starts a thread that sleeps on a condition variable until stop() sets done_ or the deadline
 * passes, whichever comes first.
 */
#include "runner/watchdog.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace ewt {

Watchdog::Watchdog(double seconds) {
  thread_ = std::thread([this, seconds] {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (wake_.wait_until(lock, until, [this] { return done_; })) return;
    static const char kText[] = "\nWATCHDOG: test took too long\n";
    ssize_t ignored = ::write(1, kText, sizeof kText - 1);
    (void)ignored;
    // _Exit runs no destructors or exit handlers, so a hung main thread cannot hold the exit up.
    std::_Exit(2);
  });
}

Watchdog::~Watchdog() { stop(); }

void Watchdog::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace ewt
