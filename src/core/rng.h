#pragma once
// Seeded random generator for everything the rules decide: the match draws
// from one, the map generator from another (same class, different seeds).
//
// Algorithm: PCG32 (XSH-RR output over a 64-bit linear congruential state,
// one fixed stream). Unsigned integer arithmetic only, so a seed gives the
// same sequence on every machine and compiler. The whole state is one
// uint64_t, so it can be read and restored cheaply.
//
// Determinism rules for callers:
// - Make every draw its own statement. C++ leaves the order of evaluation of
//   operands and arguments open, so `f(rng.randi(), rng.randi())` is not
//   portable.
// - Choose a variant as "variant mod n" from randi(): randi() is unsigned, so
//   the remainder is never negative by type.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ewt {

class Rng {
 public:
  explicit Rng(uint64_t seed = 0) { this->seed(seed); }

  // Restarts the sequence for the given seed; equal seeds, equal sequences.
  void seed(uint64_t seed);

  // Raw 32-bit output; one step of the generator.
  uint32_t randi();

  // A real in [0, 1) with 53 random bits (two steps).
  double randf();

  // A whole number in lo..hi, both ends included, every value equally likely
  // (rejection sampling, so the number of steps taken can vary, but it is a
  // pure function of the state). When lo > hi the bounds are swapped.
  int64_t randi_range(int64_t lo, int64_t hi);

  // A real in [lo, hi) (or exactly lo when lo == hi); lo > hi are swapped.
  // Always takes exactly the steps of one randf(). Non-finite bounds give 0.
  double randf_range(double lo, double hi);

  // Fisher-Yates shuffle with our own draws: every order equally likely.
  // Draws randi_range(0, i) for i = size-1 down to 1.
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      const auto j = static_cast<std::size_t>(randi_range(0, static_cast<int64_t>(i - 1)));
      using std::swap;
      swap(items[i - 1], items[j]);
    }
  }

  // The complete generator state; set_state(state()) resumes exactly.
  uint64_t state() const { return state_; }
  void set_state(uint64_t state) { state_ = state; }

 private:
  uint64_t draw64();  // two steps: high word first, then low word

  uint64_t state_ = 0;
};

}  // namespace ewt
