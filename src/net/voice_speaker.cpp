#include "net/voice_speaker.h"

#include <opus.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

#include "platform/audio_mixer.h"
#include "platform/sample_feed.h"

namespace ewt {

namespace {

constexpr int kFrame = VoicePacket::FRAME;
constexpr int kWrap = VoicePacket::FRAME_WRAP;
constexpr int kTargetFrames = static_cast<int>(VoiceSpeaker::TARGET * 50 + 0.5);   // 13 (0.26 s)
constexpr int kMaxDelayFrames = static_cast<int>(VoiceSpeaker::MAX_DELAY * 50);    // 20

}  // namespace

VoiceSpeaker::VoiceSpeaker(AudioMixer& mixer, int player) : mixer_(mixer), player_(player), out_rate_(mixer.rate()) {
  int err = 0;
  opus_ = opus_decoder_create(VoicePacket::RATE, 1, &err);
  if (err != OPUS_OK) opus_ = nullptr;
  if (out_rate_ != VoicePacket::RATE) {
    resampler_ = reinterpret_cast<SpeexResamplerState_*>(
        speex_resampler_init(1, VoicePacket::RATE, static_cast<spx_uint32_t>(out_rate_), 5, &err));
  }
  pcm_.resize(5760);
  out_.resize(static_cast<std::size_t>(kFrame) * static_cast<std::size_t>(out_rate_) / VoicePacket::RATE + 64);
  feed_ = std::make_shared<SampleFeed>(out_rate_, 1, 0.5);
  mixer_.set_feed(player_, feed_);
  mixer_.play(player_);
}

VoiceSpeaker::~VoiceSpeaker() {
  mixer_.stop(player_);
  mixer_.set_feed(player_, nullptr);
  if (opus_ != nullptr) opus_decoder_destroy(opus_);
  if (resampler_ != nullptr) speex_resampler_destroy(reinterpret_cast<SpeexResamplerState*>(resampler_));
}

void VoiceSpeaker::begin_stream(bool odd) {
  frames_.clear();
  if (opus_ != nullptr) opus_decoder_ctl(opus_, OPUS_RESET_STATE);
  odd_ = odd;
  ended_ = false;
  next_ = 0;
  missing_ = 0;
  state_ = State::Buffering;
}

// The frame number nearest to the one to play next (numbers wrap at 32768).
int64_t VoiceSpeaker::unwrap(int frame) const {
  int d = (frame - static_cast<int>(next_ % kWrap) + kWrap) % kWrap;
  if (d >= kWrap / 2) d -= kWrap;
  return next_ + d;
}

void VoiceSpeaker::packet(const VoicePacket::Parsed& p) {
  switch (p.kind) {
    case VoicePacket::Kind::Start:
      begin_stream((p.stream % 2) != 0);
      return;
    case VoicePacket::Kind::End:
      ended_ = true;
      if (state_ == State::Buffering && !frames_.empty()) state_ = State::Playing;  // play out what is there
      return;
    case VoicePacket::Kind::Frame:
      break;
    default:
      return;
  }
  if (state_ == State::Idle || p.odd != odd_ || (ended_ && frames_.empty() && state_ != State::Playing)) {
    // Frames with no start header (it was lost, or we came in late) or of a
    // new stream: a stream begins here.
    begin_stream(p.odd);
    next_ = p.frame;
  }
  int64_t n = unwrap(p.frame);
  if (n < next_) {
    ++dropped_;  // too late: its time has passed
    return;
  }
  if (n >= next_ + CAP_FRAMES && frames_.empty()) {
    next_ = n;  // a jump with nothing waiting: start from here
  } else if (n >= next_ + 2 * CAP_FRAMES) {
    ++dropped_;  // an implausible jump
    return;
  }
  if (!frames_.emplace(n, std::string(p.opus)).second) {
    ++dropped_;  // a duplicate
    return;
  }
  trim();
  if (state_ == State::Buffering && frames_.rbegin()->first - next_ + 1 >= kTargetFrames) state_ = State::Playing;
}

void VoiceSpeaker::trim() {
  // A burst: cut back to the target delay; never more than the cap.
  const int64_t span = frames_.empty() ? 0 : frames_.rbegin()->first - next_ + 1;
  if (span > kMaxDelayFrames || static_cast<int>(frames_.size()) > CAP_FRAMES) {
    const int64_t keep_from = frames_.rbegin()->first - kTargetFrames + 1;
    while (!frames_.empty() && frames_.begin()->first < keep_from) {
      frames_.erase(frames_.begin());
      ++dropped_;
    }
    next_ = std::max(next_, keep_from);
  }
}

void VoiceSpeaker::write_frame(const float* pcm48, int n) {
  if (resampler_ == nullptr) {
    written_ += feed_->write(pcm48, n);
    return;
  }
  spx_uint32_t in_len = static_cast<spx_uint32_t>(n);
  spx_uint32_t out_len = static_cast<spx_uint32_t>(out_.size());
  speex_resampler_process_float(reinterpret_cast<SpeexResamplerState*>(resampler_), 0, pcm48, &in_len, out_.data(),
                                &out_len);
  written_ += feed_->write(out_.data(), static_cast<int>(out_len));
}

bool VoiceSpeaker::decode_next() {
  if (opus_ == nullptr) return false;
  auto it = frames_.find(next_);
  int got = 0;
  if (it != frames_.end()) {
    const auto* data = reinterpret_cast<const unsigned char*>(it->second.data());
    const int len = static_cast<int>(it->second.size());
    // Only whole 20 ms frames play; anything else counts as lost.
    if (opus_packet_get_nb_samples(data, len, VoicePacket::RATE) == kFrame) {
      got = opus_decode_float(opus_, data, len, pcm_.data(), static_cast<int>(pcm_.size()), 0);
    }
    frames_.erase(it);
    if (got == kFrame) {
      ++decoded_;
      missing_ = 0;
    }
  }
  if (got != kFrame) {
    const bool more_coming = !frames_.empty() || !ended_;
    if (!more_coming || missing_ >= MAX_CONCEAL) return false;
    got = opus_decode_float(opus_, nullptr, 0, pcm_.data(), kFrame, 0);  // concealment
    if (got != kFrame) return false;
    ++missing_;
    ++concealed_;
  }
  ++next_;
  for (int i = 0; i < kFrame; ++i) pcm_[static_cast<std::size_t>(i)] = std::clamp(pcm_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
  write_frame(pcm_.data(), kFrame);
  return true;
}

void VoiceSpeaker::update() {
  if (state_ != State::Playing) return;
  const int64_t ahead_limit = static_cast<int64_t>(AHEAD_FRAMES) * kFrame * out_rate_ / VoicePacket::RATE;
  while (written_ - feed_->frames_read() < ahead_limit) {
    if (!decode_next()) {
      // Nothing to play: silence until frames come again.
      if (frames_.empty()) {
        state_ = ended_ ? State::Idle : State::Buffering;
      } else {
        // A gap longer than the concealment: skip to the next frame there is.
        next_ = frames_.begin()->first;
        missing_ = 0;
        continue;
      }
      break;
    }
  }
  if (!mixer_.playing(player_)) mixer_.play(player_);
}

}  // namespace ewt
