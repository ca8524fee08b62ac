#pragma once
// One other player's voice: every packet that player sends (headers and
// frames) goes in, and the voice comes out of one mixer player through a
// jitter buffer. Playing starts once about TARGET seconds are buffered (or
// the stream's end header came), so late packets still make it; a burst
// that piles up more than MAX_DELAY is cut back to TARGET, oldest first;
// up to MAX_CONCEAL missing frames are filled by the decoder's concealment,
// then the voice goes silent until frames come again. At most CAP_FRAMES
// wait. Main thread only: the mixer reads what was decoded from a feed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/voice_packet.h"

struct OpusDecoder;
struct SpeexResamplerState_;

namespace ewt {

class AudioMixer;
class SampleFeed;

class VoiceSpeaker {
 public:
  static constexpr double TARGET = 0.25;     // seconds buffered before playing
  static constexpr double MAX_DELAY = 0.40;  // more than this is cut back to TARGET
  static constexpr int CAP_FRAMES = 50;      // one second
  static constexpr int MAX_CONCEAL = 5;
  static constexpr int AHEAD_FRAMES = 3;     // decoded frames kept in the mixer's feed

  // Plays on `player` of `mixer`, whose rate it resamples to.
  VoiceSpeaker(AudioMixer& mixer, int player);
  ~VoiceSpeaker();
  VoiceSpeaker(const VoiceSpeaker&) = delete;
  VoiceSpeaker& operator=(const VoiceSpeaker&) = delete;

  // A packet of this speaker's sender, already told apart (good headers and
  // frames only).
  void packet(const VoicePacket::Parsed& p);
  // Decodes what is due into the mixer's feed; once per drawn frame.
  void update();

  int player() const { return player_; }
  bool playing() const { return state_ == State::Playing; }
  // Frames waiting in the jitter buffer.
  int buffered() const { return static_cast<int>(frames_.size()); }
  // Frames decoded from packets, concealed, and dropped (late, duplicate,
  // trimmed) so far.
  int64_t decoded() const { return decoded_; }
  int64_t concealed() const { return concealed_; }
  int64_t dropped() const { return dropped_; }

 private:
  enum class State { Idle, Buffering, Playing };
  void begin_stream(bool odd);
  void trim();
  int64_t unwrap(int frame) const;
  void write_frame(const float* pcm48, int n);
  bool decode_next();

  AudioMixer& mixer_;
  int player_;
  int out_rate_;
  OpusDecoder* opus_ = nullptr;
  SpeexResamplerState_* resampler_ = nullptr;
  std::shared_ptr<SampleFeed> feed_;
  int64_t written_ = 0;  // output frames written to the feed
  State state_ = State::Idle;
  bool odd_ = false;        // parity of the stream being played
  bool ended_ = false;      // its end header came
  int64_t next_ = 0;        // unwrapped number of the next frame to play
  int missing_ = 0;         // frames concealed in a row
  std::map<int64_t, std::string> frames_;  // unwrapped number -> Opus data
  int64_t decoded_ = 0, concealed_ = 0, dropped_ = 0;
  std::vector<float> pcm_;
  std::vector<float> out_;
};

}  // namespace ewt
