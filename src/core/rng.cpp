#include "core/rng.h"

#include <cmath>
#include <cstring>

namespace ewt {

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;  // odd: full period

// The next double below h (h finite and above the lowest double).
double just_below(double h) {
  uint64_t bits = 0;
  std::memcpy(&bits, &h, sizeof bits);
  if (h > 0.0) {
    --bits;
  } else if (h < 0.0) {
    ++bits;
  } else {
    bits = 0x8000000000000001ULL;  // the smallest negative subnormal
  }
  double out = 0.0;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

}  // namespace

void Rng::seed(uint64_t seed) {
  // Two steps around adding the seed spread nearby seeds apart.
  state_ = 0;
  randi();
  state_ += seed;
  randi();
}

uint32_t Rng::randi() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rot = static_cast<uint32_t>(old >> 59);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t Rng::draw64() {
  const uint64_t hi = randi();
  const uint64_t lo = randi();
  return (hi << 32) | lo;
}

double Rng::randf() {
  const uint32_t a = randi() >> 5;  // 27 bits
  const uint32_t b = randi() >> 6;  // 26 bits
  return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
  if (lo > hi) {
    std::swap(lo, hi);
  }
  const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);  // count - 1
  const uint64_t base = static_cast<uint64_t>(lo);
  if (span <= 0xFFFFFFFFULL) {
    if (span == 0xFFFFFFFFULL) {
      return static_cast<int64_t>(base + randi());
    }
    const auto n = static_cast<uint32_t>(span + 1);
    // Outputs below the threshold would favour small results; skip them.
    const uint32_t threshold = (0u - n) % n;
    for (;;) {
      const uint32_t r = randi();
      if (r >= threshold) {
        return static_cast<int64_t>(base + r % n);
      }
    }
  }
  if (span == UINT64_MAX) {
    return static_cast<int64_t>(draw64());
  }
  const uint64_t n = span + 1;
  const uint64_t threshold = (0ULL - n) % n;
  for (;;) {
    const uint64_t r = draw64();
    if (r >= threshold) {
      return static_cast<int64_t>(base + r % n);
    }
  }
}

double Rng::randf_range(double lo, double hi) {
  const double t = randf();
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    return 0.0;
  }
  if (lo > hi) {
    std::swap(lo, hi);
  }
  if (lo == hi) {
    return lo;
  }
  double r = lo + (hi - lo) * t;
  if (!std::isfinite(r)) {  // hi - lo overflowed
    r = lo * (1.0 - t) + hi * t;
  }
  if (r >= hi) {  // rounding may land on the open end
    r = just_below(hi);
  }
  if (r < lo) {
    r = lo;
  }
  return r;
}

}  // namespace ewt
