#pragma once
// Turns microphone chunks into 20 ms Opus frames: each chunk (stereo pairs
// at the microphone's rate, one frame's worth) is mixed to mono, brought to
// 48000 Hz, cleaned of steady noise and levelled by speexdsp's
// preprocessor, and encoded at 16000 bits per second, complexity 5.
#include <memory>
#include <string>

namespace ewt {

class VoiceEncoder {
 public:
  virtual ~VoiceEncoder() = default;
  // Microphone frames that make one encoder frame.
  virtual int chunk_size() const = 0;
  // Takes one chunk of `frames` stereo pairs; false rejects it (a wrong size).
  virtual bool take(const float* pairs, int frames) = 0;
  // The peak level (0..1) of the last chunk taken, before any processing.
  virtual double peak() const = 0;
  // A new stream: forgets the coder's history (the noise estimate stays).
  virtual void reset() = 0;
  // The last chunk, encoded, behind `prefix`; "" when the coder failed.
  virtual std::string encode(const std::string& prefix) = 0;
};

// The real encoder for a microphone at `mic_rate`; nullptr (and why) when
// the rate gives no chunk of 1..3840 frames or a coder cannot be made.
std::unique_ptr<VoiceEncoder> make_opus_voice_encoder(int mic_rate, std::string& reason);

}  // namespace ewt
