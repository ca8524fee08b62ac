/*
 * Checks how Assets turns WAV files and registered generators into SoundBuffers. The helpers build
 * file bytes and constant tones in memory; the fixture writes files under a temporary assets
 * folder of its own and points Assets at it. Warnings land in a vector through the sink, so a test
 * can compare both the returned pointers and the exact messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/sound_buffer.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

// A RIFF WAVE file: `format` 1 = integer PCM, 3 = float; the data bytes as given.
std::string wav_bytes(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data) {
  // Both lambdas put the lowest byte first by shifting, so the header comes out the same whatever
  // the byte order of the machine.
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
  };
  std::string s = "RIFF";
  // The size field counts everything after the first 8 bytes: 4 for WAVE, 24 for the format chunk
  // and 8 for the data chunk header make 36. Three 16-bit samples give 42.
  u32(s, static_cast<uint32_t>(36 + data.size()));
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, static_cast<uint16_t>(format));
  u16(s, static_cast<uint16_t>(channels));
  u32(s, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
  u32(s, static_cast<uint32_t>(rate * channels * bits / 8));
  u16(s, static_cast<uint16_t>(channels * bits / 8));
  u16(s, static_cast<uint16_t>(bits));
  s += "data";
  u32(s, static_cast<uint32_t>(data.size()));
  s.append(data.begin(), data.end());
  return s;
}

// Lays samples out low byte first. The cast to unsigned comes before the shift so negative values
// split into plain bits: -16384 is 0xC000 and goes out as 00 C0.
std::vector<uint8_t> s16(const std::vector<int16_t>& v) {
  std::vector<uint8_t> out;
  for (int16_t x : v) {
    const auto u = static_cast<uint16_t>(x);
    out.push_back(static_cast<uint8_t>(u & 0xff));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
  return out;
}

std::vector<uint8_t> f32(const std::vector<float>& v) {
  // Sized up front, not just reserved, because memcpy writes straight into the elements.
  std::vector<uint8_t> out(v.size() * 4);
  std::memcpy(out.data(), v.data(), out.size());  // little-endian machines only, like the game
  return out;
}

// The channel count keeps the SoundBuffer default; the frame counts expected below hold only while
// that is one channel, with one sample per frame.
SoundBuffer tone(int frames, float value, bool loop = false) {
  SoundBuffer b;
  b.rate = 22050;
  b.loop = loop;
  b.samples.assign(static_cast<size_t>(frames), value);
  return b;
}

class AssetsSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests that run side by side out of each other's folders.
    base_ = fs::temp_directory_path() / ("ewt_assets_sound_test_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    root_ = base_ / "assets";
    fs::create_directories(root_);
    assets_.set_root(root_.string());
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
  }
  void TearDown() override {
    // The error_code overload reports a failed cleanup through ec instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  void write(const std::string& rel, const std::string& bytes) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a test loads it. Binary mode keeps the bytes unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
  }

  fs::path base_, root_;
  Assets assets_;
  std::vector<std::string> warnings_;
};

TEST_F(AssetsSoundTest, WavFilesBecomeFloatSamples) {
  struct Case {
    const char* name;
    std::string bytes;
    int channels;
    std::vector<float> expected;
  };
  // 16-bit samples scale by 32768, so 16384 becomes 0.5 and 32767 falls just short of 1.0, within
  // the tolerance. 8-bit samples are unsigned around 128: (192 - 128) / 128 is 0.5 and 64 gives
  // -0.5.
  const Case cases[] = {
      {"mono16.wav", wav_bytes(1, 1, 22050, 16, s16({16384, -16384, 0})), 1, {0.5f, -0.5f, 0.0f}},
      {"stereo16.wav", wav_bytes(1, 2, 22050, 16, s16({16384, -8192, 0, 32767})), 2, {0.5f, -0.25f, 0.0f, 1.0f}},
      {"mono8.wav", wav_bytes(1, 1, 22050, 8, {192, 64, 128}), 1, {0.5f, -0.5f, 0.0f}},
      {"float.wav", wav_bytes(3, 2, 22050, 32, f32({0.25f, -0.75f})), 2, {0.25f, -0.75f}},
  };
  for (const Case& c : cases) {
    write(std::string("audio/sfx/") + c.name, c.bytes);
    auto sound = assets_.load_sound(std::string("assets/audio/sfx/") + c.name);
    // ASSERT, not EXPECT: the lines below dereference the pointer.
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->rate, 22050) << c.name;
    EXPECT_EQ(sound->channels, c.channels) << c.name;
    ASSERT_EQ(sound->samples.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(sound->samples[i], c.expected[i], 1e-3) << c.name;
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(AssetsSoundTest, GeneratedSoundsAreCachedListedAndExist) {
  int made = 0;
  assets_.register_sound_generator("assets/audio/sfx/click.wav", [&] {
    ++made;
    return tone(100, 0.5f);
  });
  assets_.register_sound_generator("assets/audio/music/title.ogg", [&] { return tone(10, 0.1f, true); });
  EXPECT_TRUE(assets_.exists("assets/audio/sfx/click.wav"));
  EXPECT_TRUE(assets_.exists("audio/music/title.ogg"));
  EXPECT_FALSE(assets_.exists("assets/audio/music/title.mp3"));
  EXPECT_EQ(made, 0);  // asking whether it exists makes nothing
  auto click = assets_.load_sound("assets/audio/sfx/click.wav");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->frames(), 100);
  // Compares pointers: the path without the leading folder name must reach the same cache entry,
  // not an equal copy.
  EXPECT_EQ(assets_.load_sound("audio/sfx/click.wav"), click);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(assets_.load_sound("assets/audio/music/title.ogg")->loop);

  write("audio/sfx/real.wav", wav_bytes(1, 1, 8000, 16, s16({1, 2})));
  const std::vector<std::string> want{"click.wav", "real.wav"};
  // One name comes from a generator and one from disk; the list merges them in sorted order and
  // accepts a trailing slash.
  EXPECT_EQ(assets_.list_folder("assets/audio/sfx/"), want);
  const std::vector<std::string> top{"music", "sfx"};
  // No music folder exists on disk; its name comes from the generator path alone.
  EXPECT_EQ(assets_.list_folder("assets/audio"), top);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(AssetsSoundTest, UndecodableOrMissingSoundsWarnOnceAndGiveNull) {
  write("audio/music/battle.ogg", "OggS not really");
  write("audio/sfx/broken.wav", "RIFF....WAVEjunk");
  // The header is well formed but holds no samples, which counts as a bad sound too.
  write("audio/sfx/empty.wav", wav_bytes(1, 1, 8000, 16, {}));
  assets_.register_sound_generator("audio/music/village.ogg", [] { return tone(10, 0.2f); });
  assets_.register_sound_generator("audio/sfx/hollow.wav", [] { return SoundBuffer{}; });

  EXPECT_EQ(assets_.load_sound("assets/audio/music/battle.ogg"), nullptr);
  EXPECT_EQ(assets_.load_sound("assets/audio/music/battle.ogg"), nullptr);
  EXPECT_EQ(assets_.load_sound("assets/audio/sfx/broken.wav"), nullptr);
  EXPECT_EQ(assets_.load_sound("assets/audio/sfx/empty.wav"), nullptr);
  EXPECT_EQ(assets_.load_sound("assets/audio/sfx/hollow.wav"), nullptr);
  EXPECT_EQ(assets_.load_sound("assets/audio/sfx/nothing.wav"), nullptr);
  EXPECT_EQ(assets_.load_sound("assets/../secret.wav"), nullptr);
  // An undecodable file with no generator warns twice, bad and then missing, so battle, broken and
  // empty give 6. The second battle load adds none; hollow, nothing and the refused path add one
  // each, which makes 9.
  ASSERT_EQ(warnings_.size(), 9u);
  // rfind with position 0 is a starts-with test; the reason after the colon is left open.
  EXPECT_EQ(warnings_[0].rfind("bad sound audio/music/battle.ogg: ", 0), 0u) << warnings_[0];
  EXPECT_EQ(warnings_[1], "missing sound audio/music/battle.ogg");
  EXPECT_EQ(warnings_[2].rfind("bad sound audio/sfx/broken.wav: ", 0), 0u) << warnings_[2];
  EXPECT_EQ(warnings_[4].rfind("bad sound audio/sfx/empty.wav: ", 0), 0u) << warnings_[4];
  EXPECT_EQ(warnings_[6], "missing sound audio/sfx/hollow.wav");
  EXPECT_EQ(warnings_[7], "missing sound audio/sfx/nothing.wav");
  EXPECT_EQ(warnings_[8].rfind("refused asset path", 0), 0u) << warnings_[8];
  // A real file that cannot be decoded leaves the generator its turn.
  write("audio/music/village.ogg", "OggS");
  assets_.clear_cache();
  auto village = assets_.load_sound("assets/audio/music/village.ogg");
  ASSERT_TRUE(village);
  EXPECT_EQ(village->frames(), 10);
}

TEST_F(AssetsSoundTest, SwitchedOffGeneratorsMakeNoSounds) {
  assets_.register_sound_generator("audio/sfx/click.wav", [] { return tone(10, 0.5f); });
  // Loading first puts the sound in the cache, so the null below shows that cached generated
  // sounds are withheld as well.
  ASSERT_TRUE(assets_.load_sound("audio/sfx/click.wav"));
  assets_.set_generators_enabled(false);
  EXPECT_FALSE(assets_.exists("audio/sfx/click.wav"));
  EXPECT_EQ(assets_.load_sound("audio/sfx/click.wav"), nullptr);
  EXPECT_TRUE(assets_.list_folder("audio/sfx").empty());
}

}  // namespace
}  // namespace ewt
