// Real music files stream: a few seconds are decoded ahead in frame(), a
// looping track starts again at its end, "defeat" plays once and ends on
// time even with no device consuming the sound, and a broken file leaves
// the synthesised track its turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/sample_feed.h"
#include "platform/sound_file_maker.h"
#include "sound/sfx.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway asset folder and an Sfx whose time is now_, so playback advances only when a
// test calls run and no real waiting is needed.
class MusicStream : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("EWT_MUTE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Process id and test name keep tests that run at the same time out of each other's folders.
    base_ = fs::temp_directory_path() / ("ewt_music_stream_test_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    music_ = base_ / "assets" / "audio" / "music";
    fs::create_directories(music_);
    assets_.set_root((base_ / "assets").string());
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(base_, ec);
  }
  std::unique_ptr<Sfx> make() {
    // The clock reads now_ through this, so the Sfx must not outlive the fixture.
    auto sfx = std::make_unique<Sfx>(std::make_unique<AudioMixer>(), assets_, std::vector<std::string>{},
                                     [this] { return now_; });
    EXPECT_EQ(sfx->mixer().mode(), AudioMixer::Mode::WallClock);
    sfx->frame(0.0);
    return sfx;
  }
  // Frames of 16 ms of real time.
  void run(Sfx& sfx, int64_t ms) {
    // Whole frames only: 1500 ms takes 94 frames and moves the clock by 1504. The clock moves
    // before frame() so that the frame sees the new time.
    for (int64_t t = 0; t < ms; t += 16) {
      now_ += 16;
      sfx.frame(0.016);
    }
  }

  fs::path base_, music_;
  Assets assets_;
  std::vector<std::string> warnings_;
  int64_t now_ = 1000;
};

TEST_F(MusicStream, ARealFileStreamsLoopsAndDefeatEndsOnTime) {
  ASSERT_TRUE(test::write_ogg((music_ / "village.ogg").string(), 16000, 2, 0.4, 330.0));
  ASSERT_TRUE(test::write_mp3((music_ / "defeat.mp3").string(), 16000, 1, 0.6, 220.0));
  auto sfx = make();
  const AudioMixer& m = sfx->mixer();

  sfx->play_music("village", 0.1);
  const int village = sfx->current_music_player();
  ASSERT_NE(m.feed(village), nullptr);  // streamed, not read whole
  EXPECT_EQ(m.stream(village), nullptr);
  EXPECT_EQ(m.feed(village)->rate(), 16000);
  run(*sfx, 1500);  // almost four times the file
  EXPECT_TRUE(m.playing(village));
  // The position counts all the time played and does not wrap: 1.5 s, though the file lasts 0.4 s.
  EXPECT_NEAR(m.position(village), 1.5, 0.05);

  sfx->play_music("defeat", 0.1);
  const int defeat = sfx->current_music_player();
  ASSERT_NE(m.feed(defeat), nullptr);
  const int64_t start = now_;
  while (m.playing(defeat) && now_ - start < 3000) run(*sfx, 16);
  // The loop gives up after 3000 ms, so a track that never ends fails here instead of hanging.
  EXPECT_FALSE(m.playing(defeat));
  // The tone's length plus the MP3 coder's padding.
  EXPECT_NEAR(static_cast<double>(now_ - start), 600.0, 150.0);
  EXPECT_FALSE(m.playing(village));  // faded out long ago
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(MusicStream, MusicBackOnStartsTheFileFromItsBeginning) {
  // Two seconds long, so neither position below comes near the loop point.
  ASSERT_TRUE(test::write_ogg((music_ / "battle.ogg").string(), 22050, 1, 2.0, 440.0));
  auto sfx = make();
  sfx->play_music("battle");
  run(*sfx, 800);
  const int p = sfx->current_music_player();
  EXPECT_NEAR(sfx->mixer().position(p), 0.8, 0.05);
  sfx->set_music(false);
  // No frame runs in between: switching off stops the player at once.
  EXPECT_FALSE(sfx->mixer().playing(p));
  sfx->set_music(true);
  run(*sfx, 160);
  EXPECT_TRUE(sfx->mixer().playing(p));
  // A resumed track would stand near 0.96.
  EXPECT_NEAR(sfx->mixer().position(p), 0.16, 0.05);
  EXPECT_EQ(sfx->mixer().volume_db(p), Sfx::MUSIC_DB);
}

TEST_F(MusicStream, ABrokenFilePlaysTheSynthesisedTrackAndIsReportedOnce) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // make().
  std::ofstream(music_ / "title.ogg", std::ios::binary) << "OggS but nothing after";
  // Registered under the same path as the broken file, which makes it the fallback; the rate of
  // 8000 identifies it below.
  assets_.register_sound_generator(std::string(Sfx::MUSIC_DIR) + "title.ogg", [] {
    SoundBuffer b;
    b.rate = 8000;
    b.loop = true;
    b.samples.assign(8000, 0.2f);
    return b;
  });
  auto sfx = make();
  sfx->play_music("title", 0.1);
  const int p = sfx->current_music_player();
  EXPECT_EQ(sfx->mixer().feed(p), nullptr);
  ASSERT_NE(sfx->mixer().stream(p), nullptr);
  EXPECT_EQ(sfx->mixer().stream(p)->rate, 8000);
  run(*sfx, 300);
  EXPECT_TRUE(sfx->mixer().playing(p));
  ASSERT_EQ(warnings_.size(), 1u);
  // rfind with position 0 matches at the start only, so this tests the prefix and leaves the
  // decoder's own wording open.
  EXPECT_EQ(warnings_[0].rfind("bad sound audio/music/title.ogg: ", 0), 0u) << warnings_[0];
}

}  // namespace
}  // namespace ewt
