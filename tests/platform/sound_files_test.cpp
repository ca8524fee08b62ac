// Real compressed sound files: Ogg Vorbis and MP3 made at test time in a
// temporary folder, read whole and streamed; broken ones fall back to the
// generated sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/sound_buffer.h"
#include "platform/sound_decoder.h"
#include "platform/sound_file_maker.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

// Gives each test its own asset root on disk, an Assets reading from it and a record of the
// warnings it raised. The process id and test name in the folder name keep parallel runs apart.
class SoundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("ewt_sound_files_test_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    root_ = base_ / "assets";
    // The writers create no folders, so a sound can only be made below one that exists here.
    fs::create_directories(root_ / "audio" / "music");
    assets_.set_root(root_.string());
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of the test.
    fs::remove_all(base_, ec);
  }
  std::string file(const std::string& rel) const { return (root_ / rel).string(); }
  // The suffix picks the encoder; whatever does not end in .ogg is written as MP3.
  bool make(const std::string& rel, int rate, int channels, double seconds, double hz) {
    return rel.ends_with(".ogg") ? test::write_ogg(file(rel), rate, channels, seconds, hz)
                                 : test::write_mp3(file(rel), rate, channels, seconds, hz);
  }
  void write_bytes(const std::string& rel, const std::string& bytes) {
    std::ofstream(file(rel), std::ios::binary) << bytes;
  }

  fs::path base_, root_;
  Assets assets_;
  std::vector<std::string> warnings_;
};

// The name is relative to the asset root: file() takes it as it is, while calls to Assets put
// "assets/" in front.
struct FileCase {
  const char* name;
  int rate;
  int channels;
};
// MP3 adds an encoder delay and pads to whole frames: its length is checked
// more loosely.
constexpr FileCase kFiles[] = {
    {"audio/music/mono.ogg", 44100, 1},
    {"audio/music/stereo.ogg", 48000, 2},
    {"audio/music/mono.mp3", 44100, 1},
    {"audio/music/stereo.mp3", 22050, 2},
};

TEST_F(SoundFiles, OggAndMp3DecodeToTheirToneRateAndLength) {
  for (const FileCase& c : kFiles) {
    ASSERT_TRUE(make(c.name, c.rate, c.channels, 1.0, 440.0)) << c.name;
    auto sound = assets_.load_sound(std::string("assets/") + c.name);
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->rate, c.rate) << c.name;
    EXPECT_EQ(sound->channels, c.channels) << c.name;
    const bool mp3 = std::string(c.name).ends_with(".mp3");
    // 0.002 s is about 88 frames at 44100 Hz. 0.12 s is between four and five MP3 frames of 1152
    // samples, some 26 ms each.
    EXPECT_NEAR(sound->seconds(), 1.0, mp3 ? 0.12 : 0.002) << c.name;
    // 440 Hz on the left, 880 Hz on the right.
    EXPECT_NEAR(test::upward_crossings(sound->samples, c.channels, 0), 440, 6) << c.name;
    if (c.channels == 2) {
      // The octave between the channels exposes swapped or mixed ones, which would both pass if
      // they carried one tone.
      EXPECT_NEAR(test::upward_crossings(sound->samples, 2, 1), 880, 10) << c.name;
    }
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SoundFiles, AStreamGivesTheSameFramesAsAWholeReadAndRewinds) {
  for (const FileCase& c : kFiles) {
    ASSERT_TRUE(make(c.name, c.rate, c.channels, 0.5, 300.0)) << c.name;
    SoundBuffer whole;
    std::string reason;
    // The reference comes straight from the decoder, so the stream opened through Assets is held
    // against a separate read.
    ASSERT_TRUE(SoundDecoder::read_whole(file(c.name), whole, reason)) << reason;
    auto stream = assets_.open_sound_stream(std::string("assets/") + c.name);
    ASSERT_TRUE(stream) << c.name;
    // The second pass runs after a rewind and must match from the first sample on, so no decoder
    // state may carry over.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<float> got;
      // 333 divides none of the file lengths, so the last read is a short one. read() counts
      // frames, hence the multiplication by channels when the block is copied.
      std::vector<float> block(333 * static_cast<size_t>(c.channels));
      int n = 0;
      while ((n = stream->read(block.data(), 333)) > 0) got.insert(got.end(), block.begin(), block.begin() + n * c.channels);
      // Zero is the normal end; a negative count would also leave the loop, and this tells them
      // apart.
      ASSERT_EQ(n, 0) << c.name;
      ASSERT_EQ(got.size(), whole.samples.size()) << c.name << " pass " << pass;
      // The step is odd, so in stereo files it lands on both channels in turn.
      for (size_t i = 0; i < got.size(); i += 97) ASSERT_NEAR(got[i], whole.samples[i], 1e-5) << c.name;
      ASSERT_TRUE(stream->rewind());
    }
  }
}

TEST_F(SoundFiles, ARealFileWinsAndABrokenOneLeavesTheGeneratedSound) {
  SoundBuffer made;
  // No file made in this test has this rate, so the rate alone tells whether the file or the
  // generator answered.
  made.rate = 8000;
  made.samples.assign(80, 0.25f);
  for (const char* path : {"audio/music/title.ogg", "audio/music/title.mp3", "audio/music/good.ogg"}) {
    assets_.register_sound_generator(path, [made] { return made; });
  }
  ASSERT_TRUE(make("audio/music/good.ogg", 22050, 1, 0.25, 500.0));
  auto good = assets_.load_sound("assets/audio/music/good.ogg");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->rate, 22050);  // the file, not the generator

  // Not Ogg at all, and an MP3 of garbage; also cut-off real files.
  write_bytes("audio/music/title.ogg", "OggS\0\0this is not a vorbis stream");
  write_bytes("audio/music/title.mp3", std::string(3000, '\x5a'));
  // Each path is tried four times, by load and by stream in two rounds, yet may add only one
  // warning.
  for (int round = 0; round < 2; ++round) {
    for (const char* path : {"assets/audio/music/title.ogg", "assets/audio/music/title.mp3"}) {
      auto sound = assets_.load_sound(path);
      ASSERT_TRUE(sound) << path;
      EXPECT_EQ(sound->rate, 8000) << path;
      // A generator stands in for a whole load only; a stream needs a readable file.
      EXPECT_EQ(assets_.open_sound_stream(path), nullptr) << path;
    }
  }
  ASSERT_EQ(warnings_.size(), 2u);  // each broken file is reported once
  // rfind with position 0 is a starts-with check; the decoder's reason after the colon is left
  // open.
  EXPECT_EQ(warnings_[0].rfind("bad sound audio/music/title.ogg: ", 0), 0u) << warnings_[0];
  EXPECT_EQ(warnings_[1].rfind("bad sound audio/music/title.mp3: ", 0), 0u) << warnings_[1];

  ASSERT_TRUE(make("audio/music/cut.ogg", 44100, 2, 1.0, 440.0));
  ASSERT_TRUE(make("audio/music/cut.mp3", 44100, 2, 1.0, 440.0));
  for (const char* rel : {"audio/music/cut.ogg", "audio/music/cut.mp3"}) {
    // An MP3 frame at 128 kbit/s and 44100 Hz takes about 417 bytes, so not even one is left
    // whole.
    fs::resize_file(file(rel), 60);  // the header, or less, survives
    SoundBuffer out;
    std::string reason;
    EXPECT_FALSE(SoundDecoder::read_whole(file(rel), out, reason)) << rel;
    EXPECT_FALSE(reason.empty()) << rel;
  }
  // No file at all: no stream, and the generators are not a stream.
  EXPECT_EQ(assets_.open_sound_stream("assets/audio/music/none.ogg"), nullptr);
  EXPECT_EQ(assets_.open_sound_stream("assets/../../etc/passwd.ogg"), nullptr);
}

}  // namespace
}  // namespace ewt
