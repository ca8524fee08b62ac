#pragma once
// The unseeded generator for what is only for the eye and ear: animation
// jitter, particle scatter, which of several sounds plays. It is seeded once
// from the clock when it is made, so it differs from run to run. The rules
// never touch it: anything that can change the match draws from a seeded
// Rng instead.
//
// Same draw API as Rng; choose variants as "variant mod n" from randi(),
// which is unsigned and so never negative by type.
#include <cstdint>
#include <vector>

#include "core/rng.h"

namespace ewt {

class PresentationRng {
 public:
  // Seeds from the clocks and a per-process counter.
  PresentationRng();

  // Fixed seed, for tests and tools that want a repeatable picture.
  void seed(uint64_t seed) { rng_.seed(seed); }

  uint32_t randi() { return rng_.randi(); }
  double randf() { return rng_.randf(); }
  int64_t randi_range(int64_t lo, int64_t hi) { return rng_.randi_range(lo, hi); }
  double randf_range(double lo, double hi) { return rng_.randf_range(lo, hi); }
  template <class T>
  void shuffle(std::vector<T>& items) {
    rng_.shuffle(items);
  }

 private:
  Rng rng_;
};

}  // namespace ewt
