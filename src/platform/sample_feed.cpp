/*
 * Passes sound from one writer to one reader through a ring of single floats. Both sides check for
 * whole frames before moving values, so left and right stay in step.
 */
#include "platform/sample_feed.h"

#include <algorithm>
#include <cmath>

namespace ewt {

namespace {

// Half a second of 48000 Hz stereo gives 24000 * 2 + 1 = 48001 values. NaN, infinite or too short
// lengths become 0.1 s.
std::size_t ring_size(int rate, int channels, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.1) seconds = 0.1;
  seconds = std::min(seconds, 60.0);
  return static_cast<std::size_t>(std::ceil(seconds * rate)) * static_cast<std::size_t>(channels) + 1;
}

}  // namespace

SampleFeed::SampleFeed(int rate, int channels, double seconds)
    : rate_(std::clamp(rate, 8000, 192000)),
      channels_(channels == 1 ? 1 : 2),
      ring_(ring_size(rate_, channels_, seconds)) {}

int SampleFeed::space() const { return static_cast<int>(ring_.writable() / static_cast<std::size_t>(channels_)); }

int SampleFeed::write(const float* interleaved, int frames) {
  if (interleaved == nullptr || frames <= 0 || finished()) return 0;
  const int n = std::min(frames, space());
  const int values = n * channels_;
  for (int i = 0; i < values; ++i) ring_.push(interleaved[i]);  // room was checked: never fails
  return n;
}

bool SampleFeed::pop_frame(float* out) {
  // The writer pushes value by value, so a stereo frame may be half there; it is left until
  // complete.
  if (ring_.readable() < static_cast<std::size_t>(channels_)) return false;
  for (int c = 0; c < channels_; ++c) ring_.pop(out[c]);
  read_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace ewt
