// Voice chat per 20 ms frame, one core: the whole sending side (mono mix,
// noise suppression and gain, Opus at 16 kbit/s and complexity 5) and the
// receiving side (jitter buffer, Opus decoding, resampling to 44100 into
// the mixer's feed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "net/voice_encoder.h"
#include "net/voice_packet.h"
#include "net/voice_speaker.h"
#include "platform/audio_mixer.h"

namespace {

// Times voice chat one 20 ms frame at a time, from a synthetic 220 Hz tone. Sending hands samples
// to the encoder and then asks for a packet; receiving plays back 500 packets encoded before
// timing starts. The sample position runs on across frames, because a frame holds 4.4 cycles and
// restarting at zero would put a jump at each seam.
std::vector<float> tone_pairs(int frame) {
  std::vector<float> pairs(2 * 960);
  for (int i = 0; i < 960; ++i) {
    const float s = static_cast<float>(0.3 * std::sin(2 * M_PI * 220.0 * (frame * 960 + i) / 48000.0));
    pairs[2 * i] = pairs[2 * i + 1] = s;
  }
  return pairs;
}

void BM_VoiceEncodeFrame(benchmark::State& state) {
  std::string reason;
  auto enc = ewt::make_opus_voice_encoder(48000, reason);
  const std::vector<float> pairs = tone_pairs(0);
  int64_t n = 0;
  for (auto _ : state) {
    // The count is in left and right pairs, so 960 stands for the 1920 floats in the vector.
    enc->take(pairs.data(), 960);
    benchmark::DoNotOptimize(enc->encode(ewt::VoicePacket::prefix(n++, 0)));
  }
}
BENCHMARK(BM_VoiceEncodeFrame)->Unit(benchmark::kMicrosecond);

void BM_VoiceDecodeFrame(benchmark::State& state) {
  std::string reason;
  auto enc = ewt::make_opus_voice_encoder(48000, reason);
  std::vector<std::string> packets;
  for (int f = 0; f < 500; ++f) {
    const std::vector<float> pairs = tone_pairs(f);
    enc->take(pairs.data(), 960);
    packets.push_back(enc->encode(ewt::VoicePacket::prefix(f, 0)));
  }
  ewt::AudioMixer mixer(ewt::AudioMixer::Offline, 44100);
  auto speaker = std::make_unique<ewt::VoiceSpeaker>(mixer, mixer.create_player());
  speaker->packet(ewt::VoicePacket::parse(ewt::VoicePacket::start_header(0, 0.0)));
  size_t i = 0;
  for (auto _ : state) {
    speaker->packet(ewt::VoicePacket::parse(packets[i % packets.size()]));
    speaker->update();
    // 882 frames at 44100 Hz are 20 ms, so the mixer draws out as much sound as one packet brings
    // in.
    mixer.render(882);
    // The 500 packets last 10 seconds and then come round again with their prefixes counting from
    // 0, so a new start header goes ahead of each replay: 2 at i = 500, 4 at i = 1000.
    if (++i % packets.size() == 0) {
      speaker->packet(ewt::VoicePacket::parse(ewt::VoicePacket::start_header(static_cast<int64_t>(i / packets.size()) * 2, 0.0)));
    }
  }
}
BENCHMARK(BM_VoiceDecodeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
