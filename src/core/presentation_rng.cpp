/*
 * Seeds a generator from the wall clock, the monotonic clock and a process-wide construction
 * count, mixing after each.
 */
#include "core/presentation_rng.h"

#include <atomic>
#include <chrono>

namespace ewt {

namespace {

// A 64-bit finaliser that spreads every input bit over the output.
uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::atomic<uint64_t> g_instances{0};

}  // namespace

PresentationRng::PresentationRng() {
  const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const uint64_t count = g_instances.fetch_add(1, std::memory_order_relaxed);
  uint64_t s = mix64(wall);
  s = mix64(s ^ mono);
  // Objects made within one clock tick still get different seeds: the odd multiplier and mix64
  // both keep distinct counts distinct.
  s = mix64(s ^ (count * 0x9E3779B97F4A7C15ULL));
  rng_.seed(s);
}

}  // namespace ewt
