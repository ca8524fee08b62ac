/*
 * Checks AudioMixer, the decibel helpers and SampleFeed by measuring the mixed output. Most tests
 * use an offline mixer, where time moves only when render is called, so results are exact to a few
 * frames and need no sound device. Sources hold one constant value: the height of the output then
 * gives the product of the gains, and the number of loud frames gives the duration. The last tests
 * drive a mixer by clock times passed to pump instead.
 */
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "platform/sample_feed.h"

namespace ewt {
namespace {

constexpr int kRate = 48000;

// A constant (DC) signal, easy to measure after gains.
std::shared_ptr<const SoundBuffer> dc(int frames, float value, int rate = kRate, bool loop = false) {
  // Built through a pointer that can write, then returned as a pointer to const, so nobody changes
  // the samples once a mixer holds them.
  auto b = std::make_shared<SoundBuffer>();
  b->rate = rate;
  b->channels = 1;
  b->loop = loop;
  b->samples.assign(static_cast<size_t>(frames), value);
  return b;
}

// Frames of the left channel whose level is above `threshold`.
int loud_frames(const std::vector<float>& out, float threshold) {
  int n = 0;
  // The output is interleaved stereo: even indexes are left, so frame n sits at 2 * n and 2 * n +
  // 1.
  for (size_t i = 0; i < out.size(); i += 2) {
    if (std::fabs(out[i]) > threshold) ++n;
  }
  return n;
}

TEST(AudioDb, LinearAndDecibelsConvertBothWays) {
  struct Case {
    double linear;
    double db;
  };
  // The rule is 20 * log10(linear): 0.1 gives -20, and 0.001 gives -60, which is also the floor.
  const Case cases[] = {{1.0, 0.0}, {0.5, -6.0206}, {0.1, -20.0}, {0.001, -60.0}, {2.0, 6.0206}};
  for (const Case& c : cases) {
    EXPECT_NEAR(linear_to_db(c.linear), c.db, 1e-4) << c.linear;
    // The tolerance grows with the value; a fixed 1e-4 would let 0.001 be wrong by a tenth.
    EXPECT_NEAR(db_to_linear(c.db), c.linear, 1e-4 * c.linear) << c.db;
  }
  // Silence and nonsense levels sit at the floor instead of -inf or NaN.
  EXPECT_EQ(linear_to_db(0.0), -60.0);
  // The formula alone would give about -68 here, so this shows the clamp at work.
  EXPECT_EQ(linear_to_db(0.0004), -60.0);
  EXPECT_EQ(linear_to_db(-1.0), -60.0);
  EXPECT_EQ(linear_to_db(std::numeric_limits<double>::quiet_NaN()), -60.0);
  // Minus infinity is true zero, while -60 dB still converts to 0.001. Silence therefore doesn't
  // survive a trip through linear_to_db and back.
  EXPECT_EQ(db_to_linear(-std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(db_to_linear(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(AudioMixer, PitchAndSampleRateSetTheLength) {
  struct Case {
    double pitch;
    int source_rate;
    int source_frames;
    int expected_frames;
  };
  // Expected frames are source_frames * kRate / source_rate / pitch. The last case gives 2400 * 2
  // / 0.5 = 9600.
  const Case cases[] = {
      {1.0, kRate, 4800, 4800},
      {0.5, kRate, 4800, 9600},   // an octave down lasts twice as long
      {2.0, kRate, 4800, 2400},
      {1.0, 24000, 2400, 4800},   // 0.1 s at any rate lasts 0.1 s
      {0.5, 24000, 2400, 9600},
  };
  for (const Case& c : cases) {
    AudioMixer mixer(AudioMixer::Offline, kRate);
    const int p = mixer.create_player();
    mixer.set_stream(p, dc(c.source_frames, 0.5f, c.source_rate));
    mixer.set_pitch(p, c.pitch);
    mixer.play(p);
    // Longer than the longest case of 9600 frames, so each sound ends inside this one call.
    const auto out = mixer.render(20000);
    EXPECT_NEAR(loud_frames(out, 0.25f), c.expected_frames, 2) << "pitch " << c.pitch << " rate " << c.source_rate;
    EXPECT_FALSE(mixer.playing(p));
    // The left sample ten frames past the end must be exactly zero, not merely quiet.
    EXPECT_EQ(out[2 * (c.expected_frames + 10)], 0.0f);
  }
}

TEST(AudioMixer, PlayerBusAndMasterGainsMultiply) {
  struct Case {
    double player_db;
    double bus_db;
    double master_db;
    double level;  // of a 0.5 signal
  };
  // Each -6.0206 dB halves the level, so three of them take 0.5 to 0.0625. The last case doubles
  // 0.5 to 1.0, which just reaches full scale without clipping.
  const Case cases[] = {
      {0.0, 0.0, 0.0, 0.5},
      {-6.0206, 0.0, 0.0, 0.25},
      {0.0, -20.0, 0.0, 0.05},
      {0.0, 0.0, -6.0206, 0.25},
      {-6.0206, -6.0206, -6.0206, 0.0625},
      {6.0206, 0.0, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    AudioMixer mixer(AudioMixer::Offline, kRate);
    const int bus = mixer.add_bus("Effects");
    const int p = mixer.create_player(bus);
    mixer.set_stream(p, dc(1000, 0.5f));
    mixer.set_volume_db(p, c.player_db);
    mixer.set_bus_volume_db(bus, c.bus_db);
    mixer.set_bus_volume_db(AudioMixer::MASTER, c.master_db);
    mixer.play(p);
    const auto out = mixer.render(100);
    // Index 100 is the left side of frame 50 and 101 its right side: a mono stream goes to both
    // sides at the same level.
    EXPECT_NEAR(out[100], c.level, 1e-4) << c.player_db << " " << c.bus_db << " " << c.master_db;
    EXPECT_NEAR(out[101], c.level, 1e-4);
    EXPECT_NEAR(mixer.volume_db(p), c.player_db, 1e-9);
  }
}

TEST(AudioMixer, LoudMixesAreClippedToFullScale) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  for (int i = 0; i < 3; ++i) {
    const int p = mixer.create_player();
    mixer.set_stream(p, dc(100, 0.6f));
    mixer.play(p);
  }
  // Three players at 0.6 sum to 1.8, which is cut to 1.0.
  const auto out = mixer.render(50);
  EXPECT_EQ(out[10], 1.0f);
}

TEST(AudioMixer, StereoStreamsKeepTheirSides) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  auto b = std::make_shared<SoundBuffer>();
  b->channels = 2;
  b->rate = kRate;
  // A stereo buffer stores left then right for each frame, the same layout as the output.
  for (int i = 0; i < 100; ++i) {
    b->samples.push_back(0.5f);
    b->samples.push_back(-0.25f);
  }
  const int p = mixer.create_player();
  mixer.set_stream(p, b);
  mixer.play(p);
  const auto out = mixer.render(50);
  EXPECT_FLOAT_EQ(out[20], 0.5f);
  EXPECT_FLOAT_EQ(out[21], -0.25f);
}

TEST(AudioMixer, MutedBusIsSilentButItsPlayersRunAndFinish) {
  for (bool mute_master : {false, true}) {
    AudioMixer mixer(AudioMixer::Offline, kRate);
    const int music = mixer.add_bus("Music");
    const int effects = mixer.add_bus("Effects");
    const int a = mixer.create_player(music);
    const int b = mixer.create_player(effects);
    mixer.set_stream(a, dc(4800, 0.5f));
    mixer.set_stream(b, dc(4800, 0.25f));
    mixer.set_bus_mute(mute_master ? AudioMixer::MASTER : music, true);
    mixer.play(a);
    mixer.play(b);
    auto out = mixer.render(2400);
    // With only the music bus muted the effects player still gives 0.25; a muted master silences
    // both.
    EXPECT_NEAR(out[200], mute_master ? 0.0 : 0.25, 1e-6) << mute_master;
    EXPECT_TRUE(mixer.playing(a));
    // The muted player has still moved on: 2400 frames at 48000 Hz are 0.05 s.
    EXPECT_NEAR(mixer.position(a), 0.05, 1e-3);
    // 2400 frames are left in each stream; one more makes sure the mixer runs past the end and
    // marks the players as stopped.
    out = mixer.render(2401);
    EXPECT_FALSE(mixer.playing(a));
    EXPECT_FALSE(mixer.playing(b));
  }
  // Unmuting brings the level back.
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  mixer.set_stream(p, dc(4800, 0.5f));
  mixer.set_bus_mute(AudioMixer::MASTER, true);
  mixer.play(p);
  EXPECT_EQ(mixer.render(10)[4], 0.0f);
  mixer.set_bus_mute(AudioMixer::MASTER, false);
  EXPECT_FLOAT_EQ(mixer.render(10)[4], 0.5f);
  EXPECT_FALSE(mixer.bus_muted(AudioMixer::MASTER));
}

TEST(AudioMixer, BusesAreNamedOnceAndFeedTheMaster) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  // The master bus is there from the start as index 0, so the first added bus gets index 1.
  EXPECT_EQ(mixer.bus_count(), 1);
  EXPECT_EQ(mixer.bus_name(0), "Master");
  const int music = mixer.add_bus("Music");
  EXPECT_EQ(music, 1);
  // Adding a name that exists returns the old index and makes no second bus.
  EXPECT_EQ(mixer.add_bus("Music"), music);
  EXPECT_EQ(mixer.add_bus(""), -1);
  EXPECT_EQ(mixer.bus_index("Music"), music);
  EXPECT_EQ(mixer.bus_index("Voice"), -1);
  EXPECT_EQ(mixer.bus_name(7), "");
  mixer.set_bus_volume_db(music, -12.0);
  EXPECT_EQ(mixer.bus_volume_db(music), -12.0);
  mixer.set_bus_volume_db(42, 3.0);  // ignored
  // Starts at the current count, so it fills exactly the slots that are left and the next add_bus
  // must fail.
  for (int i = mixer.bus_count(); i < AudioMixer::MAX_BUSES; ++i) {
    EXPECT_GE(mixer.add_bus("b" + std::to_string(i)), 0);
  }
  EXPECT_EQ(mixer.add_bus("one too many"), -1);
}

TEST(AudioMixer, PlayersAreNotAFixedPoolAndBadIdsAreIgnored) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  // Ids count up from 0 with no gaps, which makes MAX_PLAYERS itself the first id that can't
  // exist.
  for (int i = 0; i < AudioMixer::MAX_PLAYERS; ++i) ASSERT_EQ(mixer.create_player(), i);
  EXPECT_EQ(mixer.create_player(), -1);
  mixer.play(-1);
  // The calls here with an id out of range must do nothing; the queries below answer with false,
  // zero or -1.
  mixer.set_stream(AudioMixer::MAX_PLAYERS, dc(10, 0.5f));
  mixer.fade_to(9999, 0.0, 1.0);
  EXPECT_FALSE(mixer.playing(-1));
  EXPECT_EQ(mixer.position(9999), 0.0);
  EXPECT_EQ(mixer.player_bus(-3), -1);
  // A player on an unknown bus plays on the master.
  AudioMixer other(AudioMixer::Offline, kRate);
  EXPECT_EQ(other.player_bus(other.create_player(5)), AudioMixer::MASTER);
}

// Queries must reflect the latest request even though nothing has been rendered yet; otherwise a
// caller asking right after play would see a stopped player.
TEST(AudioMixer, PlayingAnswersAtOnceBeforeTheMixerRuns) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  EXPECT_FALSE(mixer.playing(p));
  mixer.play(p);  // no stream: nothing to start
  EXPECT_FALSE(mixer.playing(p));
  mixer.set_stream(p, dc(480, 0.5f));
  // The second argument is the start point in seconds: 0.004 s is frame 192 of 480.
  mixer.play(p, 0.004);
  EXPECT_TRUE(mixer.playing(p));
  EXPECT_NEAR(mixer.position(p), 0.004, 1e-9);
  mixer.stop(p);
  EXPECT_FALSE(mixer.playing(p));
  mixer.play(p);
  mixer.render(240);
  EXPECT_TRUE(mixer.playing(p));
  // 240 frames are 0.005 s, so this play began at zero and kept nothing of the earlier 0.004
  // offset.
  EXPECT_NEAR(mixer.position(p), 0.005, 1e-4);
}

TEST(AudioMixer, LoopingStreamsWrapAround) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  mixer.set_stream(p, dc(4800, 0.5f, kRate, true));
  EXPECT_TRUE(mixer.looping(p));
  mixer.play(p);
  // Two and a half passes through a loop of 4800 frames. All of them must be loud, which leaves no
  // room for a gap at the seam.
  const auto out = mixer.render(12000);
  EXPECT_EQ(loud_frames(out, 0.25f), 12000);
  EXPECT_TRUE(mixer.playing(p));
  EXPECT_NEAR(mixer.position(p), 0.05, 1e-3);  // 0.25 s into a 0.1 s loop
  mixer.set_loop(p, false);
  // 2400 frames of the current pass remain, so with looping off this call runs past the end.
  mixer.render(4800);
  EXPECT_FALSE(mixer.playing(p));
}

TEST(AudioMixer, FadeRampsLinearlyInDecibels) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  // Three seconds of sound outlast both fades, so the stream can't end on its own and hide a
  // mistake.
  mixer.set_stream(p, dc(kRate * 3, 0.5f));
  mixer.play(p);
  mixer.fade_to(p, -60.0, 1.0);
  EXPECT_TRUE(mixer.fading(p));
  auto first = mixer.render(kRate / 2);
  // Halfway from 0 to -60 dB is -30 dB, a factor of about 0.032. A ramp over linear gain would
  // still be near 0.5 at this point.
  EXPECT_NEAR(mixer.volume_db(p), -30.0, 0.1);
  // The last left sample of the block, next to the middle of the fade.
  EXPECT_NEAR(first[2 * (kRate / 2 - 1)], 0.5 * db_to_linear(-30.0), 1e-3);
  // Never louder from one moment to the next.
  for (size_t i = 2; i < first.size(); i += 2) ASSERT_LE(first[i], first[i - 2] + 1e-7f) << i;
  // A few frames more than the rest of the fade, so rounding can't leave it just short of its end.
  mixer.render(kRate / 2 + 10);
  EXPECT_FALSE(mixer.fading(p));
  EXPECT_EQ(mixer.volume_db(p), -60.0);
  EXPECT_TRUE(mixer.playing(p));  // no stop was asked
  // Fading in again.
  mixer.fade_to(p, -9.0, 0.5);
  mixer.render(kRate / 4);
  // The new fade starts from the level reached, -60, so halfway to -9 is -34.5.
  EXPECT_NEAR(mixer.volume_db(p), -34.5, 0.1);
  mixer.render(kRate / 4 + 10);
  EXPECT_EQ(mixer.volume_db(p), -9.0);
}

TEST(AudioMixer, FadeCanStopThePlayerAtItsEnd) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  mixer.set_stream(p, dc(kRate * 3, 0.5f));
  mixer.play(p);
  mixer.fade_to(p, -60.0, 0.5, true);
  // Stops 300 frames before the end of the fade; the next call crosses it and ends 300 frames
  // after.
  mixer.render(kRate / 2 - 300);
  EXPECT_TRUE(mixer.playing(p));
  mixer.render(600);
  EXPECT_FALSE(mixer.playing(p));
  // A fade on a stopped player just sets the level; zero seconds acts at once.
  mixer.fade_to(p, -20.0, 2.0);
  // Holds without any render in between: with nothing playing there is nothing to ramp, so the 2
  // seconds are ignored.
  EXPECT_EQ(mixer.volume_db(p), -20.0);
  EXPECT_FALSE(mixer.fading(p));
  mixer.play(p);
  mixer.fade_to(p, -60.0, 0.0, true);
  EXPECT_FALSE(mixer.playing(p));
}

// One fade per player: whatever takes the player over cancels a running
// fade-out and the stop at its end.
TEST(AudioMixer, NewStreamFadeOrPlayCancelsTheRunningFadeAndItsStop) {
  // The four ways to take a player over while it is fading out; each must leave it playing at 0
  // dB.
  enum class Next { NewStream, NewFade, SetVolume, Play };
  for (Next next : {Next::NewStream, Next::NewFade, Next::SetVolume, Next::Play}) {
    AudioMixer mixer(AudioMixer::Offline, kRate);
    const int p = mixer.create_player();
    // Four seconds, so only a leftover stop could end the player within the time rendered here.
    mixer.set_stream(p, dc(kRate * 4, 0.5f));
    mixer.play(p);
    mixer.fade_to(p, -60.0, 1.0, true);
    // Halfway through the fade, with its stop still pending when the switch below runs.
    mixer.render(kRate / 2);
    switch (next) {
      case Next::NewStream:
        mixer.set_stream(p, dc(kRate * 4, 0.25f));
        // Mixes no frames but lets the mixing side pick up the new stream before the fade is
        // checked.
        mixer.render(0);
        EXPECT_FALSE(mixer.fading(p));
        // Begins at the floor so that the short fade after it is a real fade-in from silence.
        mixer.set_volume_db(p, -60.0);
        mixer.play(p);
        mixer.fade_to(p, 0.0, 0.2);
        break;
      case Next::NewFade:
        mixer.fade_to(p, 0.0, 0.2);
        break;
      case Next::SetVolume:
        mixer.set_volume_db(p, 0.0);
        break;
      case Next::Play:
        mixer.play(p);
        mixer.set_volume_db(p, 0.0);
        break;
    }
    mixer.render(kRate);  // well past the end of the first fade
    // Still playing means the first fade's stop never fired; the level checked next shows that its
    // ramp didn't go on either.
    EXPECT_TRUE(mixer.playing(p)) << static_cast<int>(next);
    EXPECT_EQ(mixer.volume_db(p), 0.0) << static_cast<int>(next);
    EXPECT_FALSE(mixer.fading(p));
  }
}

TEST(AudioMixer, ReplacedStreamsStayAliveUntilTheMixerHasLetGo) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  auto first = dc(100, 0.5f);
  std::weak_ptr<const SoundBuffer> watch = first;
  // Moved in, so the test keeps no strong reference and the weak pointer tells whether the mixer
  // still holds the buffer.
  mixer.set_stream(p, std::move(first));
  mixer.play(p);
  mixer.set_stream(p, dc(100, 0.25f));
  EXPECT_FALSE(watch.expired());  // the mixing side may still read it
  // Even a render of zero frames is enough to release what was replaced.
  mixer.render(0);
  EXPECT_TRUE(watch.expired());
}

// A feed of `frames` frames of one value.
std::shared_ptr<SampleFeed> dc_feed(int frames, float value, int rate = kRate, double seconds = 1.0) {
  // The last argument sets the capacity as seconds of sound, so frames must not exceed rate *
  // seconds or the write below comes up short.
  auto feed = std::make_shared<SampleFeed>(rate, 1, seconds);
  std::vector<float> v(static_cast<size_t>(frames), value);
  // EXPECT is needed here, since ASSERT returns without a value and only compiles in void
  // functions.
  EXPECT_EQ(feed->write(v.data(), frames), frames);
  return feed;
}

TEST(AudioMixerFeed, PlaysWhatArrivesWaitsWhenBehindAndStopsWhenFinished) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  auto feed = dc_feed(1000, 0.5f);
  mixer.set_feed(p, feed);
  // A player has either a feed or a stream; with the feed set, stream is null.
  EXPECT_EQ(mixer.stream(p), nullptr);
  mixer.play(p);
  EXPECT_TRUE(mixer.playing(p));

  // The writer is behind: what there is plays, then silence, and the player
  // waits where it is.
  std::vector<float> out = mixer.render(2000);
  EXPECT_NEAR(loud_frames(out, 0.4f), 999, 2);
  EXPECT_TRUE(mixer.playing(p));
  // The position counts frames taken from the feed, 1000, not the 2000 that were rendered.
  EXPECT_NEAR(mixer.position(p), 1000.0 / kRate, 1e-9);
  out = mixer.render(500);
  EXPECT_EQ(loud_frames(out, 0.01f), 0);

  // More arrives and plays on; after finish() the player stops at the end.
  std::vector<float> more(500, -0.5f);
  ASSERT_EQ(feed->write(more.data(), 500), 500);
  // Without finish an empty feed means wait; with it the player ends once the rest has been
  // played.
  feed->finish();
  EXPECT_EQ(feed->write(more.data(), 500), 0);  // nothing after the end
  out = mixer.render(1000);
  // loud_frames compares absolute values, so the negative block counts too.
  EXPECT_NEAR(loud_frames(out, 0.4f), 500, 2);
  EXPECT_FALSE(mixer.playing(p));
  EXPECT_NEAR(mixer.position(p), 1500.0 / kRate, 1e-9);
}

TEST(AudioMixerFeed, RateAndPitchSetTheSpeedAndAFullFeedTakesNoMore) {
  struct Case {
    int feed_rate;
    double pitch;
    int expect_out;  // output frames for 1000 feed frames
  };
  // Output frames are 1000 * kRate / feed rate / pitch: half the rate gives 2000, double pitch
  // gives 500.
  for (const Case c : {Case{kRate, 1.0, 1000}, Case{kRate / 2, 1.0, 2000}, Case{kRate, 2.0, 500}}) {
    AudioMixer mixer(AudioMixer::Offline, kRate);
    const int p = mixer.create_player();
    auto feed = dc_feed(1000, 0.5f, c.feed_rate);
    // Finishing before play loses nothing; the frames already queued are still heard.
    feed->finish();
    mixer.set_feed(p, feed);
    mixer.set_pitch(p, c.pitch);
    mixer.play(p);
    const std::vector<float> out = mixer.render(4000);
    EXPECT_NEAR(loud_frames(out, 0.4f), c.expect_out, 3) << c.feed_rate << " " << c.pitch;
    EXPECT_FALSE(mixer.playing(p));
  }
  SampleFeed small(8000, 2, 0.1);
  std::vector<float> lots(2 * 2000, 0.1f);
  // write counts frames, not samples: 8000 Hz for 0.1 s holds 800 frames, so of the 2000 offered
  // only 800 are taken and the count is returned.
  EXPECT_EQ(small.write(lots.data(), 2000), 800);
  EXPECT_EQ(small.space(), 0);
}

TEST(AudioMixerFeed, ABufferAfterAFeedAndBackLetsTheOldOneGo) {
  AudioMixer mixer(AudioMixer::Offline, kRate);
  const int p = mixer.create_player();
  auto feed = dc_feed(100, 0.5f);
  std::weak_ptr<SampleFeed> watch = feed;
  mixer.set_feed(p, std::move(feed));
  mixer.play(p);
  mixer.set_stream(p, dc(100, 0.25f));
  // Setting a stream drops the feed from the player at once, even though the mixing side lets go
  // of it later.
  EXPECT_EQ(mixer.feed(p), nullptr);
  EXPECT_FALSE(watch.expired());  // the mixing side may still read it
  mixer.render(0);
  EXPECT_TRUE(watch.expired());
  mixer.play(p);
  // The buffer plays normally after the switch: 100 loud frames, then silence.
  EXPECT_NEAR(loud_frames(mixer.render(200), 0.2f), 100, 1);
}

class AudioMixerWallClock : public ::testing::Test {
 protected:
  // Must run before a mixer is constructed, which is why the tests below create theirs in the test
  // body and not as a fixture member.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(AudioMixerWallClock, DummyDriverAdvancesByRealTime) {
  AudioMixer mixer;  // a device mixer; the dummy driver makes it run on the wall clock
  ASSERT_EQ(mixer.mode(), AudioMixer::Mode::WallClock) << mixer.fallback_reason();
  EXPECT_FALSE(mixer.fallback_reason().empty());
  // The rate is the mixer's own and may differ from kRate, so the lengths below are derived from
  // it.
  const int rate = mixer.rate();
  mixer.pump(1000);  // the first pump only sets the origin
  std::vector<int> pool;
  for (int i = 0; i < 4; ++i) {
    pool.push_back(mixer.create_player());
    mixer.set_stream(pool.back(), dc(rate / 10 * (i + 1), 0.5f, rate));  // 0.1 .. 0.4 s
    mixer.play(pool.back());
  }
  // 150 ms after the origin: the 0.1 s sound is over and the 0.2 s one still runs.
  mixer.pump(1150);
  EXPECT_FALSE(mixer.playing(pool[0]));
  EXPECT_TRUE(mixer.playing(pool[1]));
  EXPECT_NEAR(mixer.position(pool[3]), 0.15, 1e-3);
  // 420 ms have passed, just beyond the longest sound of 0.4 s.
  mixer.pump(1420);
  for (int p : pool) EXPECT_FALSE(mixer.playing(p)) << p;  // all back in the pool
  // The clock going backwards changes nothing; a long stall catches up at most 5 s.
  mixer.set_stream(pool[0], dc(rate * 10, 0.5f, rate));
  mixer.play(pool[0]);
  // Earlier than the last pump at 1420, so no time may pass and the position stays at zero.
  mixer.pump(1400);
  EXPECT_NEAR(mixer.position(pool[0]), 0.0, 1e-9);
  // About a minute later, of which only 5 s are made up. The stream lasts 10 s, so it can't end
  // first and blur the result.
  mixer.pump(61420);
  EXPECT_NEAR(mixer.position(pool[0]), 5.0, 1e-3);
}

TEST_F(AudioMixerWallClock, AFeedWrittenFrameByFrameEndsOnTime) {
  AudioMixer mixer;
  ASSERT_EQ(mixer.mode(), AudioMixer::Mode::WallClock) << mixer.fallback_reason();
  const int rate = 22050;
  const int total = rate / 2;  // half a second of sound
  // Holds 0.2 s, or 4410 frames, which is less than the 11025 of the whole sound. The feed has to
  // be refilled while it plays.
  auto feed = std::make_shared<SampleFeed>(rate, 1, 0.2);
  const int p = mixer.create_player();
  mixer.set_feed(p, feed);
  mixer.play(p);
  int written = 0;
  std::vector<float> block(1024, 0.3f);
  int64_t now = 5000;
  mixer.pump(now);
  // Frames of 16 ms: top the feed up, then let the clock run.
  while (mixer.playing(p) && now < 7000) {
    while (written < total) {
      // A write may take only part of the block, so written advances by the returned count; zero
      // means the feed is full for now.
      const int n = feed->write(block.data(), std::min<int>(1024, total - written));
      if (n == 0) break;
      written += n;
    }
    // Reached again on each later pass once everything is written, so finish has to allow repeated
    // calls.
    if (written == total) feed->finish();
    now += 16;
    // A step of 16 ms uses about 353 frames, far fewer than the feed holds, so it doesn't run dry
    // between refills.
    mixer.pump(now);
  }
  EXPECT_FALSE(mixer.playing(p));
  // The clock moves in steps of 16 ms and can't hit 500 exactly; the margin of 40 allows about two
  // steps either way.
  EXPECT_NEAR(static_cast<double>(now - 5000), 500.0, 40.0);
}

}  // namespace
}  // namespace ewt
