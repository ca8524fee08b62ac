#pragma once
// A sound that arrives while it plays: interleaved float frames written by
// the main thread (a music file decoded a little ahead, a voice-chat
// speaker) and read by the mixing side through a lock-free ring, so the
// audio callback never decodes, waits or allocates. The writer calls
// finish() after the last frame; a player on the feed stops once it has
// played everything.
#include <atomic>
#include <cstdint>

#include "platform/spsc_ring.h"

namespace ewt {

class SampleFeed {
 public:
  // rate: frames per second (clamped to 8000..192000); channels: 1 or 2
  // (anything else gives 2); room for `seconds` of sound (at least 0.1 s).
  SampleFeed(int rate, int channels, double seconds);
  SampleFeed(const SampleFeed&) = delete;
  SampleFeed& operator=(const SampleFeed&) = delete;

  int rate() const { return rate_; }
  int channels() const { return channels_; }

  // --- the writer (main thread) ---
  // Whole frames the ring can take now.
  int space() const;
  // Appends up to `frames` frames; returns how many were taken. Nothing is
  // taken after finish().
  int write(const float* interleaved, int frames);
  // No more frames will come.
  void finish() { finished_.store(true, std::memory_order_release); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Frames the reader has taken so far.
  int64_t frames_read() const { return read_.load(std::memory_order_acquire); }

  // --- the reader (mixing side) ---
  // Takes one frame into out[0..channels-1]; false when none is waiting.
  bool pop_frame(float* out);
  // Finished and every written frame read.
  bool drained() const { return finished() && ring_.readable() < static_cast<std::size_t>(channels_); }

 private:
  int rate_;
  int channels_;
  SpscRing<float> ring_;
  std::atomic<bool> finished_{false};
  std::atomic<int64_t> read_{0};
};

}  // namespace ewt
