// Voice chat: the packet forms, the streams a sender opens and closes, what
// a receiver drops, the jitter buffer, and a 440 Hz tone through the whole
// path into another player's mixer.
#include "net/voice.h"

#include <gtest/gtest.h>
#include <opus.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/text_codec.h"
#include "net/voice_packet.h"
#include "net/voice_speaker.h"
#include "platform/audio_mixer.h"

namespace ewt {
namespace {

using Kind = VoicePacket::Kind;

// The fakes replace the network, the encoder and the microphone, so that Voice can be driven chunk
// by chunk with a clock of our own. Rig ties them together: a test feeds sound or hands in
// packets, and reads back what Voice sent from net.sent. SpeakerRig leaves Voice out and gives
// real Opus frames straight to a VoiceSpeaker, then renders an offline mixer to let time pass. The
// last test joins two Voice objects by carrying packets from one fake network to the other and
// measures the sound that comes out.
struct FakeNet final : VoiceNet {
  bool room = true;
  int slot = 1;
  std::vector<int> peers{0, 1, 2};
  std::vector<std::string> sent;  // the packets
  bool in_room() const override { return room; }
  int my_slot() const override { return slot; }
  bool has_peer(int s) const override {
    for (int p : peers) {
      if (p == s) return true;
    }
    return false;
  }
  // Voice messages have the kind "v" and the packet as bytes under "p"; only the packet is kept,
  // ready for VoicePacket::parse.
  void send(const Value& m) override {
    EXPECT_EQ(m.get_string("k"), "v");
    const Bytes& b = m.get("p").bytes();
    sent.emplace_back(b.begin(), b.end());
  }
};

// An encoder that encodes nothing: its "frame" is the chunk's peak.
struct FakeEncoder final : VoiceEncoder {
  // 960 frames at 48000 Hz are 20 ms, the step by which Rig::feed moves the clock.
  int chunk = 960;
  double level = 0.0;
  int resets = 0;
  int chunk_size() const override { return chunk; }
  // Refuses anything but a whole chunk. The samples are left and right pairs, so there are twice
  // as many floats as frames, and the peak covers this chunk alone.
  bool take(const float* pairs, int frames) override {
    if (frames != chunk) return false;
    level = 0.0;
    for (int i = 0; i < 2 * frames; ++i) level = std::max(level, static_cast<double>(std::fabs(pairs[i])));
    return true;
  }
  double peak() const override { return level; }
  void reset() override { ++resets; }
  // The text behind the prefix matters: a packet of two bytes would be dropped by the parser, not
  // read as a frame.
  std::string encode(const std::string& prefix) override { return prefix + "opus"; }
};

struct FakeMic final : MicSource {
  bool can_start = true;
  bool on = false;
  int mic_rate = 48000;
  std::vector<float> queued;
  bool start(std::string& r) override {
    r = can_start ? "ok" : "no device";
    on = can_start;
    return can_start;
  }
  void stop() override { on = false; }
  bool running() const override { return on; }
  // A stopped microphone reports rate 0, so the rate is only of use after start.
  int rate() const override { return on ? mic_rate : 0; }
  std::vector<std::string> devices() const override { return {"fake"}; }
  int waiting() const override { return static_cast<int>(queued.size()); }
  // One queued float is one frame here, unlike the pairs that Voice::feed takes. It hands out what
  // there is, up to frames, and removes it from the queue.
  int pull(float* out, int frames) override {
    const int n = std::min<int>(frames, static_cast<int>(queued.size()));
    std::copy(queued.begin(), queued.begin() + n, out);
    queued.erase(queued.begin(), queued.begin() + n);
    return n;
  }
};

std::vector<float> chunk_of(float level, int frames = 960) { return std::vector<float>(2 * frames, level); }

// The callbacks given to Voice capture this Rig, so it must stay where it was built and cannot be
// copied or moved.
struct Rig {
  FakeNet net;
  AudioMixer mixer{AudioMixer::Offline, 48000};
  int64_t now = 10000;
  std::string mode = "ptt";
  double volume = 1.0;
  FakeEncoder* enc = nullptr;  // the last one made
  bool encoders_work = true;
  // Declared last and so destroyed first, while the net, the mixer and the fields read by its
  // callbacks still exist.
  std::unique_ptr<Voice> voice;
  explicit Rig(std::unique_ptr<MicSource> mic = nullptr) {
    voice = std::make_unique<Voice>(
        net, mixer, AudioMixer::MASTER, VoiceSettings{[this] { return mode; }, [this] { return volume; }},
        std::move(mic), [this] { return now; },
        [this](int, std::string& why) -> std::unique_ptr<VoiceEncoder> {
          if (!encoders_work) {
            why = "broken";
            return nullptr;
          }
          auto e = std::make_unique<FakeEncoder>();
          // Voice owns the encoder; this pointer is good only for as long as Voice keeps it.
          enc = e.get();
          return e;
        });
  }
  // The clock moves after the chunk is fed, so the first chunk is seen at 10000 and the next at
  // 10020.
  void feed(float level) {
    const auto c = chunk_of(level);
    voice->feed(c.data(), 960);
    now += 20;
  }
  std::vector<VoicePacket::Parsed> parsed() const {
    std::vector<VoicePacket::Parsed> out;
    for (const std::string& p : net.sent) out.push_back(VoicePacket::parse(p));
    return out;
  }
};

TEST(VoicePacket, PrefixBytesWrapAndCarryTheStreamsParity) {
  struct Case {
    int64_t frame, stream;
    int b0, b1;
  };
  // The low byte comes first, and the top bit of the second byte tells whether the stream number
  // is odd. Frame 300 is 256 + 44, giving 44 and 1; stream 3 is odd, which adds 128 and makes 129.
  // Frame 32768 no longer fits the 15 bits left and starts again at 0.
  for (const Case c : {Case{0, 0, 0, 0}, Case{255, 0, 255, 0}, Case{256, 0, 0, 1}, Case{300, 3, 44, 129},
                       Case{32767, 1, 255, 255}, Case{32768, 1, 0, 128}, Case{32768 + 300, 2, 44, 1}}) {
    const std::string p = VoicePacket::prefix(c.frame, c.stream);
    EXPECT_EQ(static_cast<unsigned char>(p[0]), c.b0) << c.frame;
    EXPECT_EQ(static_cast<unsigned char>(p[1]), c.b1) << c.frame;
    const auto back = VoicePacket::parse(p + "x");
    EXPECT_EQ(back.kind, Kind::Frame);
    EXPECT_EQ(back.frame, c.frame % 32768);
    EXPECT_EQ(back.odd, c.stream % 2 == 1);
  }
}

TEST(VoicePacket, ReceivedPacketsAreToldApartAndCheckedOneByOne) {
  const std::string good = VoicePacket::start_header(4, 12.5);
  // The frame count is left out here, so that the cases can add a good one, a bad one or none.
  const std::string start_body =
      "\"opusframesize\": 960, \"opussamplerate\": 48000, \"opuschannels\": 1, \"lenchunkprefix\": 2, "
      "\"opusstreamcount\": 4, \"talkingtimestart\": 1.0";
  struct Case {
    const char* what;
    std::string packet;
    Kind kind;
  };
  // 123 is the code of the opening brace, so this frame starts with the same byte as a header. The
  // parser may not decide by the first byte alone.
  std::string brace_frame = VoicePacket::prefix(123, 0) + "opus data";
  // A count must be a finite whole number, not negative, that fits an integer. NaN and 1e300 would
  // have no valid conversion, so they must be turned away before one is tried.
  const Case cases[] = {
      {"our start header", good, Kind::Start},
      {"our end header", VoicePacket::end_header(4, 50, 12.5, 13.5), Kind::End},
      {"no spaces", "{\"opusframesize\":960,\"opussamplerate\":48000,\"opuschannels\":1,\"lenchunkprefix\":2,"
                    "\"opusstreamcount\":0,\"opusframecount\":0,\"talkingtimestart\":1.0}",
       Kind::Start},
      {"counts as reals", "{" + start_body + ", \"opusframecount\": 0.0}", Kind::Start},
      {"rate 44100", "{\"opusframesize\": 960, \"opussamplerate\": 44100, \"opuschannels\": 1, \"lenchunkprefix\": 2, "
                     "\"opusstreamcount\": 4, \"opusframecount\": 0, \"talkingtimestart\": 1.0}",
       Kind::BadHeader},
      {"missing frame count", "{" + start_body + "}", Kind::BadHeader},
      {"count NaN", "{" + start_body + ", \"opusframecount\": nan}", Kind::BadHeader},
      {"count 1e300", "{" + start_body + ", \"opusframecount\": 1e300}", Kind::BadHeader},
      {"count -1", "{" + start_body + ", \"opusframecount\": -1}", Kind::BadHeader},
      {"start time inf", "{\"opusframesize\": 960, \"opussamplerate\": 48000, \"opuschannels\": 1, "
                         "\"lenchunkprefix\": 2, \"opusstreamcount\": 4, \"opusframecount\": 0, "
                         "\"talkingtimestart\": inf}",
       Kind::BadHeader},
      {"end without its time", "{\"opusstreamcount\": 4, \"opusframecount\": 50, \"talkingtimeduration\": 1.0}",
       Kind::BadHeader},
      {"two bytes", "ab", Kind::Dropped},
      {"1501 bytes", std::string(1501, 'x'), Kind::Dropped},
      {"frame 123 begins with a brace", brace_frame, Kind::Frame},
  };
  for (const Case& c : cases) EXPECT_EQ(VoicePacket::parse(c.packet).kind, c.kind) << c.what;
  const auto s = VoicePacket::parse(good);
  EXPECT_EQ(s.stream, 4);
  Value v;
  std::string reason;
  // Our own header must also be readable by the general text decoder, with the time unchanged.
  ASSERT_TRUE(TextCodec::decode(good, v, reason)) << reason;
  EXPECT_EQ(v.get_real("talkingtimestart"), 12.5);
}

TEST(VoiceSending, HoldToTalkForOneSecondIsOneStream) {
  Rig r;
  // This Rig has no microphone, so the encoder is opened by hand and the chunks are fed directly.
  ASSERT_TRUE(r.voice->open_encoder());
  r.voice->feed(chunk_of(0.5f).data(), 960);  // not held: nothing
  EXPECT_TRUE(r.net.sent.empty());
  r.voice->hold = true;
  // 50 chunks of 20 ms make the one second.
  for (int i = 0; i < 50; ++i) r.feed(0.0f);  // the level does not matter when held
  r.voice->hold = false;
  // Letting go is noticed at the next chunk, which sends the end header and no frame. That gives 1
  // start, 50 frames and 1 end, 52 packets.
  r.feed(0.0f);
  const auto p = r.parsed();
  ASSERT_EQ(p.size(), 52u);
  EXPECT_EQ(p.front().kind, Kind::Start);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(p[1 + i].kind, Kind::Frame);
    EXPECT_EQ(p[1 + i].frame, i);
  }
  EXPECT_EQ(p.back().kind, Kind::End);
  EXPECT_EQ(p.back().frames, 50);
  // The encoder is reset once per stream, so nothing of an earlier stream colours a new one.
  EXPECT_EQ(r.enc->resets, 1);
  EXPECT_EQ(r.voice->stream_number(), 1);
  EXPECT_EQ(r.voice->talking.count(1), 1u);  // our own slot is marked
  // The next stream is odd.
  r.voice->hold = true;
  r.feed(0.0f);
  EXPECT_TRUE(VoicePacket::parse(r.net.sent.back()).odd);
}

TEST(VoiceSending, OpenMicStaysOpenFor34QuietChunksAfterALoudOne) {
  Rig r;
  r.mode = "vox";
  ASSERT_TRUE(r.voice->open_encoder());
  r.feed(0.5f);
  // The loud chunk is frame 0, and the 34 quiet ones after it are frames 1 to 34. The 35th quiet
  // chunk closes the stream, and the last five send nothing.
  for (int i = 0; i < 40; ++i) r.feed(0.01f);
  const auto p = r.parsed();
  ASSERT_EQ(p.size(), 37u);  // start, 35 frames, end
  EXPECT_EQ(p[0].kind, Kind::Start);
  EXPECT_EQ(p[35].kind, Kind::Frame);
  EXPECT_EQ(p[35].frame, 34);
  EXPECT_EQ(p[36].kind, Kind::End);
  EXPECT_EQ(p[36].frames, 35);
  // The open-mic switch off: a loud chunk sends nothing.
  r.net.sent.clear();
  r.voice->mic_on = false;
  r.feed(0.9f);
  EXPECT_TRUE(r.net.sent.empty());
}

TEST(VoiceSending, OffWhileTalkingEndsTheStreamThenClearsEverything) {
  Rig r(std::make_unique<FakeMic>());
  r.voice->frame(0.016);  // the microphone starts and the encoder opens
  ASSERT_TRUE(r.voice->has_encoder());
  r.voice->hold = true;
  // Opens a stream, so that switching off has something to end.
  r.feed(0.0f);
  r.voice->receive(2, VoicePacket::start_header(0, 1.0));
  ASSERT_NE(r.voice->speaker(2), nullptr);
  int changes = 0;
  Connection c = r.voice->talking_changed.connect([&] { ++changes; });
  r.mode = "off";
  // The end header has to go out before the encoder and the speakers are cleared, or the others
  // would wait for frames that never come.
  r.voice->frame(0.016);
  EXPECT_EQ(VoicePacket::parse(r.net.sent.back()).kind, Kind::End);
  EXPECT_FALSE(r.voice->sending());
  EXPECT_FALSE(r.voice->has_encoder());
  EXPECT_EQ(r.voice->speaker(2), nullptr);
  EXPECT_TRUE(r.voice->talking.empty());
  EXPECT_GE(changes, 1);
  // Packets are not heard while off.
  r.voice->receive(2, VoicePacket::start_header(1, 2.0));
  EXPECT_EQ(r.voice->speaker(2), nullptr);
}

TEST(VoiceSending, AFailingEncoderLeavesTheMicOffUntilVoiceStops) {
  auto mic = std::make_unique<FakeMic>();
  // Kept because the unique_ptr moves into Voice, which owns the microphone from then on.
  FakeMic* m = mic.get();
  Rig r(std::move(mic));
  r.encoders_work = false;
  r.voice->frame(0.016);
  EXPECT_FALSE(m->on);  // switched off at once: nothing would drain it
  EXPECT_TRUE(r.voice->mic_failed());
  r.voice->frame(0.016);
  EXPECT_FALSE(m->on);  // not retried in this room
  // Leaving the room clears the mark; back in, it is tried again.
  r.net.room = false;
  r.voice->frame(0.016);
  EXPECT_FALSE(r.voice->mic_failed());
  r.net.room = true;
  r.encoders_work = true;
  r.voice->frame(0.016);
  EXPECT_TRUE(m->on);
  // Whole chunks only: 1.5 chunks waiting give one chunk fed.
  r.voice->hold = true;
  m->queued.assign(960 + 480, 0.2f);
  r.voice->frame(0.016);
  EXPECT_EQ(r.voice->frames_sent(), 1);
  // The half chunk stays in the microphone and waits for the samples that complete it.
  EXPECT_EQ(m->waiting(), 480);
}

TEST(VoiceReceiving, OnlyPeersGetSpeakersAndTheirPlayersAreReused) {
  Rig r;
  r.voice->receive(5, VoicePacket::start_header(0, 1.0));   // not in the room
  r.voice->receive(255, VoicePacket::start_header(0, 1.0));  // no such slot
  r.voice->receive(1, VoicePacket::start_header(0, 1.0));   // ourselves
  EXPECT_EQ(r.voice->speaker(5), nullptr);
  EXPECT_EQ(r.voice->speaker(1), nullptr);
  // Counted before the first speaker, because the mixer may have players of its own; only the
  // difference matters.
  const int before = r.mixer.player_count();
  r.voice->receive(2, VoicePacket::start_header(0, 1.0));
  ASSERT_NE(r.voice->speaker(2), nullptr);
  const int player = r.voice->speaker(2)->player();
  r.volume = 50.0;  // clamped to 1.5
  // The changed volume takes effect when the next packet arrives, here an end header. The factor
  // 1.5 is about 3.52 dB.
  r.voice->receive(2, VoicePacket::end_header(0, 0, 1.0, 1.0));
  EXPECT_NEAR(r.mixer.volume_db(player), 20.0 * std::log10(1.5), 1e-9);
  r.voice->left(2);
  EXPECT_EQ(r.voice->speaker(2), nullptr);
  r.voice->receive(0, VoicePacket::start_header(0, 1.0));
  ASSERT_NE(r.voice->speaker(0), nullptr);
  // Slot 0 gets the player that slot 2 gave back, so two speakers one after the other cost the
  // mixer only one new player.
  EXPECT_EQ(r.voice->speaker(0)->player(), player);
  EXPECT_EQ(r.mixer.player_count(), before + 1);
}

// --- the jitter buffer, with real Opus frames of a tone ---

class OpusFrames {
 public:
  // An Opus encoder carries state from frame to frame, so it is best called in frame order. The
  // tests that mix up the order only count frames and do not judge the sound.
  OpusFrames() {
    int err = 0;
    enc_ = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
    opus_encoder_ctl(enc_, OPUS_SET_BITRATE(16000));
  }
  ~OpusFrames() { opus_encoder_destroy(enc_); }
  // Frame `n` of a 440 Hz tone at 0.3, as a packet of stream `stream`.
  std::string packet(int64_t n, int64_t stream = 0) {
    opus_int16 pcm[960];
    for (int i = 0; i < 960; ++i) {
      // The sample index runs on over all frames, so the tone has no jump in phase where two
      // frames meet.
      pcm[i] = static_cast<opus_int16>(0.3 * 32767 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n * 960 + i) / 48000.0));
    }
    unsigned char out[1000];
    const int len = opus_encode(enc_, pcm, 960, out, sizeof out);
    return VoicePacket::prefix(n, stream) + std::string(reinterpret_cast<char*>(out), static_cast<size_t>(len));
  }

 private:
  OpusEncoder* enc_ = nullptr;
};

// The mixer runs at 44100 Hz while the frames are 48000 Hz, so playing them involves a change of
// rate. The order of the members matters: the speaker needs the mixer and the player made before
// it.
struct SpeakerRig {
  AudioMixer mixer{AudioMixer::Offline, 44100};
  int player = mixer.create_player();
  VoiceSpeaker sp{mixer, player};
  OpusFrames opus;
  std::vector<float> out;
  void give(const std::string& p) { sp.packet(VoicePacket::parse(p)); }
  // 20 ms of real time.
  void step() {
    // update comes first, so that the frames it decodes can sound in the block rendered next. 882
    // frames at 44100 Hz are 20 ms, as long as one Opus frame.
    sp.update();
    const std::vector<float> block = mixer.render(882);
    out.insert(out.end(), block.begin(), block.end());
  }
};

TEST(VoiceSpeaker, ReorderingDuplicatesLossLateFramesAndPlayOut) {
  struct Case {
    const char* what;
    std::vector<int> order;  // frame numbers in arrival order, -1 an end header
    int64_t decoded, concealed, dropped;
  };
  // Decoded, concealed and dropped account for each frame. The duplicate case has numbers 0 to 13,
  // 14 decoded, and the second 1 dropped. In the lost case 3 never comes, so 14 are decoded and
  // one gap is concealed. In the short stream the end header lets three frames play that would
  // otherwise wait for more.
  const Case cases[] = {
      {"in order, then the end", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1}, 15, 0, 0},
      {"reordered", {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 14, -1}, 15, 0, 0},
      {"a duplicate", {0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1}, 14, 0, 1},
      {"one lost", {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1}, 14, 1, 0},
      {"short stream played out at its end", {0, 1, 2, -1}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SpeakerRig r;
    r.give(VoicePacket::start_header(0, 1.0));
    // All packets are given before the first step, so the speaker sees the whole stream at once.
    // The end header says 15 frames in each case, even where fewer arrive.
    for (int n : c.order) r.give(n < 0 ? VoicePacket::end_header(0, 15, 1.0, 1.3) : r.opus.packet(n));
    // 40 steps are 800 ms, ample for 15 frames, which last 300 ms.
    for (int i = 0; i < 40; ++i) r.step();
    EXPECT_EQ(r.sp.decoded(), c.decoded) << c.what;
    EXPECT_EQ(r.sp.concealed(), c.concealed) << c.what;
    EXPECT_EQ(r.sp.dropped(), c.dropped) << c.what;
    EXPECT_EQ(r.sp.buffered(), 0) << c.what;
  }
}

TEST(VoiceSpeaker, BurstsAreCutBackMutesGoSilentAndNumbersWrap) {
  {  // a whole second in one poll: cut back to about 0.25 s
    SpeakerRig r;
    r.give(VoicePacket::start_header(0, 1.0));
    for (int n = 0; n < 50; ++n) r.give(r.opus.packet(n));
    EXPECT_LE(r.sp.buffered(), 20);  // never more than 0.40 s
    // No step has run yet, so nothing was played: of 50 frames at most 20 are kept, and at least
    // 30 must have been dropped.
    EXPECT_GE(r.sp.dropped(), 30);
    const int64_t dropped = r.sp.dropped();
    r.give(r.opus.packet(3));  // older than what plays now: dropped as late
    EXPECT_EQ(r.sp.dropped(), dropped + 1);
  }
  {  // a sender muted mid-stream never sends its end: a few frames concealed, then silence
    SpeakerRig r;
    r.give(VoicePacket::start_header(0, 1.0));
    for (int n = 0; n < 14; ++n) r.give(r.opus.packet(n));
    // 14 frames last 280 ms, so one second of steps runs well past the end and past the concealed
    // frames.
    for (int i = 0; i < 50; ++i) r.step();
    EXPECT_EQ(r.sp.decoded(), 14);
    EXPECT_EQ(r.sp.concealed(), VoiceSpeaker::MAX_CONCEAL);
    EXPECT_FALSE(r.sp.playing());
    const std::vector<float> tail = r.mixer.render(4410);
    double peak = 0.0;
    for (float v : tail) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    // Exactly zero and not merely quiet: a stopped speaker leaves nothing in the mixer.
    EXPECT_EQ(peak, 0.0);
  }
  {  // frame numbers wrap at 32768 inside one stream (no start header seen)
    SpeakerRig r;
    // On the wire 32768 becomes 0 and 32779 becomes 11. The receiver has to take 0 as the follower
    // of 32767; read as a plain number it would look long past and be dropped as late.
    for (int64_t n = 32760; n < 32780; ++n) {
      r.give(r.opus.packet(n, 1));
      r.step();
    }
    for (int i = 0; i < 20; ++i) r.step();
    EXPECT_EQ(r.sp.decoded(), 20);
    EXPECT_EQ(r.sp.dropped(), 0);
  }
}

// --- the whole path ---

double rms(const std::vector<float>& v, size_t from) {
  double s = 0.0;
  size_t n = 0;
  // Steps over pairs and so measures the left channel only; from must be even to start on it. With
  // no samples the result is 0.
  for (size_t i = from; i < v.size(); i += 2, ++n) s += static_cast<double>(v[i]) * v[i];
  return n ? std::sqrt(s / n) : 0.0;
}

// Counts one rise per wave: the signal must fall below -0.05 before a climb above 0.05 counts.
// Small noise around zero never passes both marks, so it adds nothing in the pauses.
int rises(const std::vector<float>& v, size_t from, size_t to) {
  int n = 0;
  bool low = false;
  for (size_t i = from; i < to; i += 2) {
    if (v[i] < -0.05f) low = true;
    if (low && v[i] > 0.05f) {
      ++n;
      low = false;
    }
  }
  return n;
}

// The tone comes and goes every 200 ms, as speech does: the noise
// suppressor takes a steady tone for noise.
TEST(VoicePath, AToneReachesTheOtherPlayerAtItsPitchAndLevel) {
  FakeNet a_net;
  a_net.slot = 0;
  FakeNet b_net;
  // The default peers 0, 1 and 2 cover both ends, so each side accepts the other as present.
  b_net.slot = 2;
  AudioMixer a_mixer(AudioMixer::Offline, 48000);
  AudioMixer b_mixer(AudioMixer::Offline, 44100);  // the other machine's device rate differs
  int64_t now = 5000;
  VoiceSettings ptt{[] { return std::string("ptt"); }, [] { return 1.0; }};
  // Unlike in Rig, no encoder maker is passed, so Voice uses its own encoder and the packets hold
  // real Opus data.
  Voice a(a_net, a_mixer, AudioMixer::MASTER, ptt, nullptr, [&] { return now; });
  Voice b(b_net, b_mixer, AudioMixer::MASTER, ptt, nullptr, [&] { return now; });
  ASSERT_TRUE(a.available);
  ASSERT_TRUE(a.open_encoder());
  ASSERT_EQ(a.chunk_size(), 960);
  a.hold = true;
  std::vector<float> heard;
  std::vector<float> pairs(2 * 960);
  for (int step = 0; step < 150; ++step) {  // 3 s, fed at a 20 ms pace as a joiner does
    for (int i = 0; i < 960; ++i) {
      // Ten steps of 20 ms sound, then ten are silent: steps 0 to 9 carry the tone, 10 to 19 do
      // not.
      const double on = (step / 10) % 2 == 0 ? 1.0 : 0.0;
      const float s = static_cast<float>(on * 0.3 * std::sin(2 * M_PI * 440.0 * (step * 960 + i) / 48000.0));
      pairs[2 * i] = pairs[2 * i + 1] = s;
    }
    a.feed(pairs.data(), 960);
    // The packets go straight across, as if from slot 0. The list is emptied afterwards, or the
    // next round would deliver them again as duplicates.
    for (const std::string& p : a_net.sent) b.receive(0, p);
    a_net.sent.clear();
    b.frame(0.02);
    now += 20;
    // 882 frames at 44100 Hz last as long as the 960 fed at 48000 Hz, so the two sides keep pace
    // and the jitter buffer neither grows nor runs dry.
    const std::vector<float> block = b_mixer.render(882);
    heard.insert(heard.end(), block.begin(), block.end());
  }
  const VoiceSpeaker* sp = b.speaker(0);
  ASSERT_NE(sp, nullptr);
  // 150 chunks were fed. The margin of 30 allows for the frames still buffered at the end and
  // those lost to the start.
  EXPECT_GT(sp->decoded(), 120);
  // The last two seconds, half of them sounding: 440 Hz (440 rises) at the
  // level the gain control aims for (about 0.1 RMS while sounding; the
  // tone was sent at 0.21).
  const size_t from = heard.size() - 2 * 2 * 44100;
  EXPECT_NEAR(rises(heard, from, heard.size()), 440, 30);
  // The pauses are measured too: 0.1 while sounding for half the time gives about 0.07 overall,
  // well inside the limits below.
  const double level = rms(heard, from);
  EXPECT_GT(level, 0.03);
  EXPECT_LT(level, 0.25);
  EXPECT_EQ(b.talking.count(0), 1u);
}

}  // namespace
}  // namespace ewt
