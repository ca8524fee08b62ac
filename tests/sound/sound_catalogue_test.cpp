// Every sound the game plays is there: the synthesised catalogue, registered
// with the assets facade, is what the sound service indexes and plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "platform/assets.h"
#include "platform/audio_mixer.h"
#include "sound/sfx.h"
#include "sound/sound_synth.h"

namespace ewt {
namespace {

// Builds the service on the complete synthesised catalogue, with an offline mixer and a hand-set
// clock. Registration has to come before construction, because Sfx indexes the effects once when
// it is built. Warnings are collected so that a test can demand there were none.
class SoundCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("EWT_MUTE");
    assets_.set_root("/nonexistent/ewt-sound-catalogue");
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
    SoundSynth::register_all([this](const std::string& path, SoundSynth::Generator make) {
      assets_.register_sound_generator(path, std::move(make));
    });
    sfx_ = std::make_unique<Sfx>(std::make_unique<AudioMixer>(AudioMixer::Offline), assets_,
                                 std::vector<std::string>{}, [this] { return now_; });
  }

  Assets assets_;
  std::vector<std::string> warnings_;
  int64_t now_ = 100000;
  std::unique_ptr<Sfx> sfx_;
};

TEST_F(SoundCatalogue, EveryEffectVoiceAndTunedNameIsIndexed) {
  std::set<std::string> wanted;
  for (const auto& n : SoundSynth::effect_names()) wanted.insert(n);
  for (const auto& n : SoundSynth::voice_names()) wanted.insert(n);
  // Tuned and layered names are included because a row for a sound that does not exist would
  // otherwise go unnoticed.
  for (const auto& t : Sfx::TUNE) wanted.insert(std::string(t.name));
  for (const auto& l : Sfx::LAYERS) {
    wanted.insert(std::string(l.sound));
    wanted.insert(std::string(l.layer));
  }
  for (const auto& name : wanted) EXPECT_TRUE(sfx_->has(name)) << name;
  // Nothing indexed that the synthesiser does not make.
  std::set<std::string> made;
  for (const auto& n : SoundSynth::effect_names()) made.insert(n);
  for (const auto& n : SoundSynth::voice_names()) made.insert(n);
  // The reverse direction: together with the loop above, it ties the index to the catalogue from
  // both sides.
  for (const auto& n : sfx_->sound_names()) EXPECT_TRUE(made.count(n)) << n;
  // gtest evaluates the streamed message only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(SoundCatalogue, EffectsAndEveryTrackPlay) {
  EXPECT_TRUE(sfx_->play("click"));
  EXPECT_TRUE(sfx_->voice("voice_ok"));
  for (const auto& track : SoundSynth::music_names()) {
    // With a fade of 0 the change is immediate.
    sfx_->play_music(track, 0.0);
    EXPECT_EQ(sfx_->current_track(), track);
    // Stops the test before a negative player number is passed to the mixer.
    ASSERT_GE(sfx_->current_music_player(), 0) << track;
    EXPECT_TRUE(sfx_->mixer().playing(sfx_->current_music_player())) << track;
    now_ += 5000;
  }
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

}  // namespace
}  // namespace ewt
