#pragma once
// Voice chat: while this machine is in a room or a network match, the
// microphone is captured, encoded in 20 ms Opus frames and sent as "v"
// messages, and every other player's packets play through a speaker of
// their own. Hold to talk ("ptt") sends while `hold` is set; open mic
// ("vox", any mode but "ptt" and "off") sends while `mic_on` and the voice
// was loud (peak >= VOX_LEVEL) within the last VOX_HANG seconds. Each
// stream is one start header, its frames and one end header.
//
// Voice reaches the network client through VoiceNet (the room, this
// machine's slot, the peers, send) and is told of received packets and of
// players who left; it reads the mode and the volume through VoiceSettings.
// Main thread only; it never touches the match.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/signal.h"
#include "core/value.h"
#include "net/voice_encoder.h"
#include "net/voice_speaker.h"
#include "platform/mic_source.h"
#include "platform/service.h"

namespace ewt {

class AudioMixer;

// What voice chat needs of the network client.
class VoiceNet {
 public:
  virtual ~VoiceNet() = default;
  // A connection with a relay slot.
  virtual bool in_room() const = 0;
  virtual int my_slot() const = 0;
  // The slot belongs to a player of the room.
  virtual bool has_peer(int slot) const = 0;
  virtual void send(const Value& message) = 0;
};

struct VoiceSettings {
  std::function<std::string()> mode;   // "ptt", "vox" or "off"
  std::function<double()> volume;      // others' voices, 0..1.5
};

class Voice : public Service {
 public:
  static constexpr double VOX_LEVEL = 0.06;
  static constexpr double VOX_HANG = 0.7;
  static constexpr double FRAME_S = 0.02;
  static constexpr double MARK_S = 0.4;
  using EncoderFactory = std::function<std::unique_ptr<VoiceEncoder>(int mic_rate, std::string& reason)>;
  using Clock = std::function<int64_t()>;  // milliseconds

  // mixer and voice_bus: where the speakers play. A null encoder factory
  // means the Opus one; `available` is whether an encoder can be made.
  Voice(VoiceNet& net, AudioMixer& mixer, int voice_bus, VoiceSettings settings, std::unique_ptr<MicSource> mic,
        Clock clock, EncoderFactory encoders = {});
  ~Voice() override;

  bool hold = false;
  bool mic_on = true;
  std::map<int, double> talking;  // slot -> seconds the mark still lasts
  bool available = false;
  Signal<> talking_changed;

  bool in_room() const { return net_.in_room(); }
  bool sending() const { return sending_; }
  bool open_encoder();
  int chunk_size() const { return chunk_; }
  // One microphone chunk of `frames` stereo pairs.
  void feed(const float* pairs, int frames);
  // A packet received from `slot` (muted players' were dropped by the
  // network client).
  void receive(int slot, const std::string& packet);
  // A player left: their speaker goes.
  void left(int slot);
  // Ends an open stream, switches the microphone off, removes every
  // speaker and every mark.
  void stop();
  void frame(double dt) override;

  // --- looking in ---
  bool mic_failed() const { return no_mic_; }
  bool has_encoder() const { return encoder_ != nullptr; }
  const VoiceSpeaker* speaker(int slot) const;
  int64_t stream_number() const { return stream_; }
  int64_t frames_sent() const { return frame_; }

 private:
  void start_mic();
  void send_packet(const std::string& packet);
  void end_stream();
  void mark(int slot);
  double now_s() const { return static_cast<double>(clock_()) / 1000.0; }
  std::string mode() const;

  VoiceNet& net_;
  AudioMixer& mixer_;
  int bus_;
  VoiceSettings settings_;
  std::unique_ptr<MicSource> mic_;
  Clock clock_;
  EncoderFactory make_encoder_;
  std::unique_ptr<VoiceEncoder> encoder_;
  int chunk_ = 0;
  bool no_mic_ = false;
  bool sending_ = false;
  int64_t stream_ = 0;
  int64_t frame_ = 0;
  double t0_ = 0.0;
  double hang_ = 0.0;
  std::map<int, std::unique_ptr<VoiceSpeaker>> speakers_;
  std::vector<int> free_players_;  // mixer players of removed speakers
  std::vector<float> mono_, pairs_;
};

}  // namespace ewt
