/*
 * Implements the encoder with speexdsp and Opus. open() builds the chain for one microphone rate;
 * after that take() prepares a chunk as 16-bit samples in pcm_, and encode() codes whatever pcm_
 * holds, so take() must come first. Preparation runs on chunks that are never sent as well, which
 * keeps the noise estimate and gain current between streams.
 */
#include "net/voice_encoder.h"

#include <opus.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/voice_packet.h"

namespace ewt {

namespace {

class OpusVoiceEncoder final : public VoiceEncoder {
 public:
  static constexpr float AGC_LEVEL = 32000.0f;

  // open() can fail halfway, so each pointer may still be null here.
  ~OpusVoiceEncoder() override {
    if (opus_ != nullptr) opus_encoder_destroy(opus_);
    if (pre_ != nullptr) speex_preprocess_state_destroy(pre_);
    if (resampler_ != nullptr) speex_resampler_destroy(resampler_);
  }

  bool open(int mic_rate, std::string& reason) {
    // 20 ms of input: 48000 gives 960 frames and 44100 gives 882. The 64-bit product cannot
    // overflow for any int rate, and the upper limit of 3840 corresponds to 192000.
    chunk_ = static_cast<int>(static_cast<int64_t>(mic_rate) * 20 / 1000);
    if (mic_rate <= 0 || chunk_ < 1 || chunk_ > 3840) {
      reason = "a microphone rate of " + std::to_string(mic_rate) + " gives no usable chunk";
      return false;
    }
    mic_rate_ = mic_rate;
    int err = 0;
    if (mic_rate != VoicePacket::RATE) {
      resampler_ = speex_resampler_init(1, static_cast<spx_uint32_t>(mic_rate), VoicePacket::RATE, 5, &err);
      if (resampler_ == nullptr) {
        reason = "no resampler";
        return false;
      }
    }
    pre_ = speex_preprocess_state_init(VoicePacket::FRAME, VoicePacket::RATE);
    if (pre_ == nullptr) {
      reason = "no noise suppressor";
      return false;
    }
    int on = 1;
    speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_AGC, &on);
    // The loudest target the gain control takes: speech comes out at about
    // 0.1 RMS, a quiet microphone is raised towards it, a loud one lowered.
    float level = AGC_LEVEL;
    speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    opus_ = opus_encoder_create(VoicePacket::RATE, 1, OPUS_APPLICATION_VOIP, &err);
    if (opus_ == nullptr || err != OPUS_OK) {
      opus_ = nullptr;
      reason = "no Opus encoder";
      return false;
    }
    opus_encoder_ctl(opus_, OPUS_SET_BITRATE(16000));
    opus_encoder_ctl(opus_, OPUS_SET_COMPLEXITY(5));
    // take() writes this buffer by index and accepts only chunks of exactly this size.
    mono_.resize(static_cast<std::size_t>(chunk_));
    return true;
  }

  int chunk_size() const override { return chunk_; }

  bool take(const float* pairs, int frames) override {
    if (pairs == nullptr || frames != chunk_) return false;
    double peak = 0.0;
    for (int i = 0; i < frames; ++i) {
      const float m = 0.5f * (pairs[2 * i] + pairs[2 * i + 1]);
      // A NaN or infinite sample becomes silence; otherwise it would spread into the peak and the
      // resampler's state.
      mono_[static_cast<std::size_t>(i)] = std::isfinite(m) ? std::clamp(m, -1.0f, 1.0f) : 0.0f;
      peak = std::max(peak, static_cast<double>(std::fabs(mono_[static_cast<std::size_t>(i)])));
    }
    // Measured before the gain control, so a raised quiet background does not count as speech in
    // open mic.
    peak_ = peak;
    // Starts as silence, so if the resampler returns fewer samples than a full frame the tail is
    // zero rather than stale.
    std::vector<float> at48(VoicePacket::FRAME, 0.0f);
    if (resampler_ != nullptr) {
      spx_uint32_t in_len = static_cast<spx_uint32_t>(frames);
      spx_uint32_t out_len = VoicePacket::FRAME;
      speex_resampler_process_float(resampler_, 0, mono_.data(), &in_len, at48.data(), &out_len);
    } else {
      std::copy(mono_.begin(), mono_.end(), at48.begin());
    }
    for (int i = 0; i < VoicePacket::FRAME; ++i) {
      // Full scale 1.0 becomes 32767 and 0.5 becomes 16384. The second clamp matters because
      // resampling can overshoot the input's range.
      pcm_[i] = static_cast<opus_int16>(std::lround(std::clamp(at48[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f));
    }
    speex_preprocess_run(pre_, pcm_);
    return true;
  }

  double peak() const override { return peak_; }

  void reset() override { opus_encoder_ctl(opus_, OPUS_RESET_STATE); }

  std::string encode(const std::string& prefix) override {
    // At 16000 bits per second a 20 ms frame averages 40 bytes, so this leaves ample room.
    unsigned char out[1400];
    const opus_int32 n = opus_encode(opus_, pcm_, VoicePacket::FRAME, out, sizeof out);
    if (n <= 0) return "";
    return prefix + std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
  }

 private:
  int mic_rate_ = 0;
  int chunk_ = 0;
  double peak_ = 0.0;
  std::vector<float> mono_;
  opus_int16 pcm_[VoicePacket::FRAME] = {};
  SpeexResamplerState* resampler_ = nullptr;
  SpeexPreprocessState* pre_ = nullptr;
  OpusEncoder* opus_ = nullptr;
};

}  // namespace

std::unique_ptr<VoiceEncoder> make_opus_voice_encoder(int mic_rate, std::string& reason) {
  auto enc = std::make_unique<OpusVoiceEncoder>();
  // On failure the half-built encoder is destroyed here, which frees the parts already made.
  if (!enc->open(mic_rate, reason)) return nullptr;
  return enc;
}

}  // namespace ewt
