/*
 * Drives Sfx through real AudioMixer and Assets objects, replacing sound files with generated
 * buffers and real time with a clock the tests set by hand. Most tests register sounds, build an
 * Sfx, call play(), voice() or play_music(), and then read the outcome back from the mixer as
 * playing flags, volumes, pitches and stream pointers. Time has two halves here: now_ feeds the
 * guards and intervals, while an offline mixer moves on when it is rendered. A test that raises
 * now_ alone therefore gets past a guard without letting any sound end. Sounds are registered
 * before the Sfx is built, because the effect index is filled at construction.
 */
#include "sound/sfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/assets.h"

namespace ewt {
namespace {

constexpr int kRate = 8000;  // low, so rendering seconds of music stays cheap

// Compares buffer pointers, not samples, so a non-null result means the player holds the very
// buffer indexed under `name`. Null means its stream is none of that name's variants.
std::shared_ptr<const SoundBuffer> find_shared(const Sfx& sfx, const std::string& name, int player) {
  for (const auto& v : sfx.variants(name)) {
    if (v == sfx.mixer().stream(player)) return v;
  }
  return nullptr;
}

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An EWT_MUTE inherited from the shell would mute the master bus of each Sfx built here, so it
    // is cleared before any is made.
    unsetenv("EWT_MUTE");
    // The folder does not exist, which leaves the registered generators as the source of sounds
    // and keeps results independent of files on disk.
    assets_.set_root("/nonexistent/ewt-sfx-test");
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
  }
  // The environment belongs to the whole process, so a value set by one test would otherwise reach
  // the tests that run after it.
  void TearDown() override { unsetenv("EWT_MUTE"); }

  // A generated effect of `seconds` (in its own constant level, to tell it apart).
  void add_sfx(const std::string& file, double seconds = 0.5, float level = 0.3f) {
    // The generator may run after this function has returned, so it captures length and level by
    // value.
    assets_.register_sound_generator(std::string(Sfx::SFX_DIR) + file, [=] {
      SoundBuffer b;
      b.rate = kRate;
      // One value per sample: 0.5 s at 8000 Hz gives 4000 samples.
      b.samples.assign(static_cast<size_t>(seconds * kRate), level);
      return b;
    });
  }
  void add_music(const std::string& file, double seconds = 3.0, bool loop = true) {
    assets_.register_sound_generator(std::string(Sfx::MUSIC_DIR) + file, [=] {
      SoundBuffer b;
      b.rate = kRate;
      b.channels = 2;
      b.loop = loop;
      // Stereo samples are interleaved, hence the factor 2: 3 s gives 24000 frames and 48000
      // samples.
      b.samples.assign(static_cast<size_t>(seconds * kRate) * 2, 0.2f);
      return b;
    });
  }
  std::unique_ptr<Sfx> make(const std::vector<std::string>& args = {}) {
    // The clock callback reads now_ through the fixture, so a later change to now_ is seen at once
    // by an Sfx that already exists. The Sfx must not outlive the fixture for the same reason.
    // Each call starts with fresh guards and intervals.
    return std::make_unique<Sfx>(std::make_unique<AudioMixer>(AudioMixer::Offline, kRate), assets_, args,
                                 [this] { return now_; });
  }
  // Lists players in pool order, not in order of starting. back() is the newest sound only while
  // the earlier ones are stopped or sit at lower places in the pool.
  static std::vector<int> busy(const Sfx& sfx) {
    std::vector<int> out;
    for (int p : sfx.effect_players()) {
      if (sfx.mixer().playing(p)) out.push_back(p);
    }
    return out;
  }
  // Real time passes: the clock moves and the mixer plays that long.
  void advance(Sfx& sfx, int64_t ms) {
    now_ += ms;
    // At 8000 Hz a millisecond is exactly 8 frames, so no time is lost to rounding: 750 ms renders
    // 6000 frames.
    sfx.mixer().render(static_cast<int>(ms * kRate / 1000));
  }
  // The music players that are playing, with their stream's frame count.
  static std::vector<int> music_playing(const Sfx& sfx) {
    std::vector<int> out;
    for (int i = 0; i < Sfx::MUSIC_PLAYERS; ++i) {
      if (sfx.mixer().playing(sfx.music_player(i))) out.push_back(sfx.music_player(i));
    }
    return out;
  }
  // Callers compare the result with a player's stream by pointer, so this relies on load_sound()
  // handing out the same shared buffer that Sfx received.
  std::shared_ptr<const SoundBuffer> track(const std::string& file) {
    return assets_.load_sound(std::string(Sfx::MUSIC_DIR) + file);
  }

  Assets assets_{"/nonexistent/ewt-sfx-test"};
  std::vector<std::string> warnings_;
  int64_t now_ = 0;
};

// A trailing underscore and whole number, with or without a sign, marks a variant and is cut from
// the name. An unsupported extension or none gives an empty name, which keeps the file out of the
// index.
TEST(SfxNaming, FileNamesGiveSoundNamesAndVariants) {
  struct Case {
    const char* file;
    const char* name;
  };
  // The edges of the rule: one suffix is cut at most ("x_3_4" gives "x_3"), the digits must run to
  // the end ("x_3a" stays whole), something must remain in front ("_5" stays), the last dot starts
  // the extension ("a.b.wav" gives "a.b"), and the extension is case-sensitive.
  const Case cases[] = {
      {"hit_sword_2.ogg", "hit_sword"}, {"work_axe.ogg", "work_axe"}, {"boom.wav", "boom"},
      {"boom_1.ogg", "boom"},           {"x_-3.wav", "x"},            {"x_+3.mp3", "x"},
      {"x_3_4.ogg", "x_3"},             {"x_.wav", "x_"},             {"x_-.wav", "x_-"},
      {"x_3a.wav", "x_3a"},             {"_5.wav", "_5"},             {"a.b.wav", "a.b"},
      {"readme.txt", ""},               {"song.flac", ""},            {"noext", ""},
      {"boom.WAV", ""},                 {"boom.", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Sfx::sound_name_of(c.file), c.name) << c.file;
}

TEST(SfxTuning, TableHoldsTheTunedSoundsOnce) {
  std::set<std::string_view> names;
  for (const auto& t : Sfx::TUNE) {
    // insert() reports false for a name already in the set, so a second row for the same sound
    // fails here.
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    EXPECT_GT(t.pitch, 0.0);
    // Tuning may lower a sound but never raise it above its recorded level.
    EXPECT_LE(t.db, 0.0);
  }
  EXPECT_EQ(Sfx::tuning("boom").pitch, 0.5);
  EXPECT_EQ(Sfx::tuning("boom").db, -2.0);
  EXPECT_EQ(Sfx::tuning("throw").pitch, 1.2);
  EXPECT_EQ(Sfx::tuning("victory").pitch, 1.0);  // untuned
  EXPECT_EQ(Sfx::tuning("victory").db, 0.0);
}

TEST_F(SfxTest, IndexFromTheSoundFolder) {
  add_sfx("boom_1.ogg", 0.5, 0.2f);
  add_sfx("boom.wav", 0.5, 0.1f);
  add_sfx("hit_sword_2.ogg");
  add_sfx("work_axe.ogg");
  add_sfx("notes.txt");
  // The name is valid but the buffer is empty, so this checks that a failed load leaves no entry
  // that play() could pick.
  assets_.register_sound_generator("assets/audio/sfx/silent.wav", [] { return SoundBuffer{}; });
  auto sfx = make();
  EXPECT_TRUE(sfx->has("boom"));
  EXPECT_TRUE(sfx->has("hit_sword"));
  EXPECT_FALSE(sfx->has("hit_sword_2"));
  EXPECT_TRUE(sfx->has("work_axe"));
  EXPECT_FALSE(sfx->has("notes"));
  EXPECT_FALSE(sfx->has("silent"));  // nothing loaded, nothing indexed
  const std::vector<std::string> names{"boom", "hit_sword", "work_axe"};
  // Vector equality checks the order as well: names come out alphabetically, and the two boom
  // files give a single entry.
  EXPECT_EQ(sfx->sound_names(), names);
  // Variants in listing order: "boom.wav" sorts before "boom_1.ogg".
  ASSERT_EQ(sfx->variants("boom").size(), 2u);
  // The files were registered the other way round, so this order comes from the sorted listing and
  // not from registration.
  EXPECT_EQ(sfx->variants("boom")[0]->samples[0], 0.1f);
  EXPECT_EQ(sfx->variants("boom")[1]->samples[0], 0.2f);
  EXPECT_TRUE(sfx->variants("nothing").empty());
}

TEST_F(SfxTest, StartUpMakesBusesPlayersAndVolumes) {
  auto mixer = std::make_unique<AudioMixer>(AudioMixer::Offline, kRate);
  // A bus named "Music" exists before Sfx starts. Sfx has to take it over; adding its own would
  // make the count below 5 and leave two buses with one name.
  const int existing = mixer->add_bus("Music");
  Sfx sfx(std::move(mixer), assets_, {}, [this] { return now_; });
  const AudioMixer& m = sfx.mixer();
  EXPECT_EQ(m.bus_count(), 4);  // Master, the Music bus already there, Effects, Voice
  EXPECT_EQ(sfx.voice_bus(), m.bus_index("Voice"));
  EXPECT_EQ(m.bus_index("Music"), existing);
  const int effects = m.bus_index("Effects");
  ASSERT_GT(effects, 0);
  ASSERT_EQ(sfx.effect_players().size(), 20u);
  for (int p : sfx.effect_players()) EXPECT_EQ(m.player_bus(p), effects);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.player_bus(sfx.music_player(i)), existing);
    EXPECT_EQ(m.volume_db(sfx.music_player(i)), Sfx::MUSIC_DB);
  }
  // The starting volumes are 0.8 for music and 0.9 for effects, about -1.94 dB and -0.92 dB.
  EXPECT_NEAR(m.bus_volume_db(existing), 20 * std::log10(0.8), 1e-9);
  EXPECT_NEAR(m.bus_volume_db(effects), 20 * std::log10(0.9), 1e-9);
  EXPECT_FALSE(m.bus_muted(AudioMixer::MASTER));
  EXPECT_EQ(sfx.current_track(), "");
  EXPECT_EQ(Sfx::instance(), &sfx);
}

TEST_F(SfxTest, ApplyVolumesInDecibels) {
  struct Case {
    double volume;
    double db;
  };
  // Levels follow 20*log10(volume) between a floor of -60 dB and a ceiling of 0 dB: 0.5 gives
  // -6.02, 0.001 lands exactly on the floor, and 2.0 is held at 0. NaN has its own row because it
  // fails ordinary comparisons and would slip through a plain clamp; it must end at the floor.
  const Case cases[] = {{0.0, -60.0}, {0.5, -6.0206}, {1.0, 0.0}, {0.001, -60.0}, {2.0, 0.0}, {NAN, -60.0}};
  auto sfx = make();
  const AudioMixer& m = sfx->mixer();
  for (const Case& c : cases) {
    sfx->music_volume = c.volume;
    sfx->sfx_volume = c.volume;
    sfx->apply_volumes();
    EXPECT_NEAR(m.bus_volume_db(m.bus_index("Music")), c.db, 1e-4) << c.volume;
    EXPECT_NEAR(m.bus_volume_db(m.bus_index("Effects")), c.db, 1e-4) << c.volume;
    EXPECT_FALSE(m.bus_muted(m.bus_index("Music")));  // a level of 0 is low, not muted
  }
}

TEST_F(SfxTest, MutedByTheEnvironmentOrAnyDoubleDashSwitch) {
  add_sfx("click.wav");
  struct Case {
    bool env;
    std::vector<std::string> args;
    bool muted;
  };
  // An argument mutes when it starts with two dashes. A single dash ("-v") or dashes inside a word
  // ("x--y") do not count, while a bare "--" does.
  const Case cases[] = {
      {false, {}, false},
      {false, {"-v", "map", "x--y"}, false},
      {false, {"--sound-check"}, true},
      {false, {"map", "--"}, true},
      {true, {}, true},
  };
  for (const Case& c : cases) {
    if (c.env) {
      setenv("EWT_MUTE", "", 1);  // present with any value, even empty
    } else {
      unsetenv("EWT_MUTE");
    }
    // The environment is prepared first because the mute state is checked straight after
    // construction.
    auto sfx = make(c.args);
    EXPECT_EQ(sfx->mixer().bus_muted(AudioMixer::MASTER), c.muted) << c.env << " " << c.args.size();
    // Players still start under a muted master, and play says so.
    now_ += 1000;
    EXPECT_TRUE(sfx->play("click"));
    EXPECT_EQ(busy(*sfx).size(), 1u);
  }
}

TEST_F(SfxTest, RepeatGuardKeepsOneNameFromStackingUp) {
  add_sfx("swing.wav");
  struct Case {
    int64_t gap_ms;
    size_t players;
  };
  // The guard lasts 70 ms and its end is inclusive: a repeat after 69 ms is refused, one after 70
  // ms plays on a second player.
  const Case cases[] = {{50, 1}, {69, 1}, {70, 2}, {80, 2}};
  for (const Case& c : cases) {
    auto sfx = make();
    now_ = 5000;
    EXPECT_TRUE(sfx->play("swing"));
    now_ += c.gap_ms;
    EXPECT_EQ(sfx->play("swing"), c.players == 2) << c.gap_ms;
    EXPECT_EQ(busy(*sfx).size(), c.players) << c.gap_ms;
  }
  // Never played counts as played at -1000 ms: at time 0 it plays.
  now_ = 0;
  auto sfx = make();
  // 0 - (-1000) is 1000 ms, well past the 70 ms guard. A starting value of 0 would refuse the
  // first sound of a fresh clock.
  EXPECT_TRUE(sfx->play("swing"));
}

TEST_F(SfxTest, PlayUsesTuningCallerDbAndASmallRandomPitch) {
  add_sfx("throw.wav");
  add_sfx("victory.wav");
  auto sfx = make();
  const AudioMixer& m = sfx->mixer();
  for (int i = 0; i < 40; ++i) {
    // 100 ms clears the repeat guard, so no round is refused.
    now_ += 100;
    ASSERT_TRUE(sfx->play("throw", -3.0));
    const int p = busy(*sfx).back();
    // The table's -8 dB for "throw" and the caller's -3 dB add up to -11 dB.
    EXPECT_EQ(m.volume_db(p), -8.0 - 3.0);
    // The random factor lies in [0.93, 1.07), so the tuned pitch 1.2 ends between 1.116 and 1.284.
    // The small tolerance covers rounding at the closed lower end.
    EXPECT_GE(m.pitch(p), 1.2 * 0.93 - 1e-12);
    EXPECT_LT(m.pitch(p), 1.2 * 1.07);
    // Nothing is rendered here, so sounds do not end by themselves. Without the stop the 20
    // players would run out before round 40.
    sfx->mixer().stop(p);
  }
  ASSERT_TRUE(sfx->play("victory"));
  EXPECT_EQ(m.volume_db(busy(*sfx).back()), 0.0);
}

TEST_F(SfxTest, ExplosionBringsABoomThroughItsOwnGuard) {
  add_sfx("explosion.wav");
  add_sfx("boom.wav");
  {
    auto sfx = make();
    EXPECT_TRUE(sfx->play("explosion"));
    // The explosion takes its player first and the layer the next one, so index 0 is the explosion
    // and index 1 the boom.
    const auto players = busy(*sfx);
    ASSERT_EQ(players.size(), 2u);
    const AudioMixer& m = sfx->mixer();
    EXPECT_NEAR(m.pitch(players[0]), 0.6, 0.6 * 0.07 + 1e-9);
    EXPECT_EQ(m.volume_db(players[0]), 0.0);
    EXPECT_NEAR(m.pitch(players[1]), 0.5, 0.5 * 0.07 + 1e-9);
    EXPECT_EQ(m.volume_db(players[1]), -2.0);
    EXPECT_TRUE(find_shared(*sfx, "boom", players[1]));
  }
  {
    auto sfx = make();
    now_ += 1000;
    EXPECT_TRUE(sfx->play("boom"));
    now_ += 30;
    EXPECT_TRUE(sfx->play("explosion"));  // the layer is dropped, not the explosion
    // The earlier boom and the explosion. A third player would mean the layer had passed boom's
    // guard after only 30 ms.
    EXPECT_EQ(busy(*sfx).size(), 2u);
  }
}

TEST_F(SfxTest, TheTwentyFirstConcurrentSoundIsDropped) {
  add_sfx("swing.wav");
  add_sfx("explosion.wav");
  add_sfx("boom.wav");
  auto sfx = make();
  for (int i = 0; i < 20; ++i) {
    // 80 ms is past the guard, and since the mixer is not rendered all earlier sounds keep their
    // players.
    now_ += 80;
    ASSERT_TRUE(sfx->play("swing")) << i;
  }
  const int first = sfx->effect_players().front();
  const auto first_stream = sfx->mixer().stream(first);
  now_ += 80;
  // The guard has run out again, so the full pool is the one reason left to refuse.
  EXPECT_FALSE(sfx->play("swing"));
  EXPECT_FALSE(sfx->play("explosion"));  // neither the explosion nor its layer finds a player
  EXPECT_EQ(busy(*sfx).size(), 20u);
  EXPECT_EQ(sfx->mixer().stream(first), first_stream);  // nothing was cut off
  // Once sounds end, the pool takes new ones again.
  advance(*sfx, 600);
  // 600 ms of rendering outlasts the 500 ms sounds, with some room for the random pitch.
  EXPECT_TRUE(busy(*sfx).empty());
  now_ += 80;
  EXPECT_TRUE(sfx->play("swing"));
}

TEST_F(SfxTest, OffUnknownAndUnheardSoundsPlayNothing) {
  add_sfx("click.wav");
  auto sfx = make();
  sfx->sfx_on = false;
  EXPECT_FALSE(sfx->play("click"));
  // Switching effects off stops playback but leaves the index alone.
  EXPECT_TRUE(sfx->has("click"));
  sfx->sfx_on = true;
  EXPECT_FALSE(sfx->play("clack"));
  EXPECT_FALSE(sfx->has("clack"));
  EXPECT_TRUE(busy(*sfx).empty());

  sfx->set_hearing([](Vec2 p) { return p.x < 100.0; });
  EXPECT_FALSE(sfx->play("click", Vec2{500.0, 0.0}));
  // The clock has not moved since the refusal, so this would fail if the unheard call had started
  // the repeat guard.
  EXPECT_TRUE(sfx->play("click", Vec2{50.0, 0.0}));  // the unheard one took no guard
  now_ += 100;
  EXPECT_TRUE(sfx->play("click"));  // no position: always heard
  EXPECT_EQ(busy(*sfx).size(), 2u);
  now_ += 100;
  // Interval and hold are 0 and the guard has passed, so the refusal can come from the hearing
  // test alone.
  EXPECT_FALSE(sfx->voice("click", 0, 0, Vec2{500.0, 0.0}));
}

TEST_F(SfxTest, VariantsComeFromThePresentationGenerator) {
  add_sfx("hit.wav", 0.5, 0.1f);
  add_sfx("hit_1.wav", 0.5, 0.2f);
  add_sfx("hit_2.wav", 0.5, 0.3f);
  auto sfx = make();
  auto run = [&](uint64_t seed) {
    // Reseeding before each run makes the draws repeatable. The clock runs on between runs, so
    // equal results also show that time plays no part in the choice.
    sfx->rng().seed(seed);
    std::vector<std::pair<float, double>> picks;
    for (int i = 0; i < 300; ++i) {
      now_ += 100;
      EXPECT_TRUE(sfx->play("hit"));
      const int p = busy(*sfx).back();
      // The constant level identifies the variant and the pitch records the random factor, so the
      // pair covers both draws.
      picks.emplace_back(sfx->mixer().stream(p)->samples[0], sfx->mixer().pitch(p));
      sfx->mixer().stop(p);
    }
    return picks;
  };
  const auto a = run(7);
  std::map<float, int> count;
  for (const auto& [level, pitch] : a) ++count[level];
  ASSERT_EQ(count.size(), 3u);
  // 300 plays over three variants average 100 each. More than 60 is a loose bound for an even
  // choice, and the fixed seed keeps the counts the same from run to run.
  for (const auto& [level, n] : count) EXPECT_GT(n, 60) << level;
  // The same generator state gives the same picks and pitches: the draws
  // come from this generator and from nothing else.
  EXPECT_EQ(run(7), a);
  EXPECT_NE(run(8), a);
}

TEST_F(SfxTest, VoiceGateIntervalAndGlobalHold) {
  for (const char* f : {"voice_cant.wav", "voice_ok.wav", "voice_go.wav", "voice_cap_human.wav"}) add_sfx(f, 0.2);
  auto sfx = make();
  struct Step {
    int64_t at_ms;
    const char* line;
    int64_t every;
    int64_t hold;
    bool accepted;
  };
  // A line needs both its own interval since it was last accepted and the hold set by the last
  // accepted line of any name; both ends are inclusive. At 2000 the hold from 900 ended at 1800,
  // so the 2500 ms interval alone refuses. The line at 3400 holds for 4500 ms, which refuses 5000
  // and lets 7900 through.
  const Step steps[] = {
      {0, "voice_cant", 2500, 900, true},        // never accepted: counts as -1,000,000
      {500, "voice_ok", 1500, 900, false},       // another line within the hold
      {899, "voice_ok", 1500, 900, false},
      {900, "voice_ok", 1500, 900, true},        // hold over
      {1000, "voice_cant", 2500, 900, false},    // interval and hold
      {2000, "voice_cant", 2500, 900, false},    // 2 s after the first: interval
      {2500, "voice_cant", 2500, 900, true},     // 2.5 s after the first
      {3400, "voice_go", 1500, 4500, true},
      {5000, "voice_ok", 1500, 900, false},      // the long hold of the last line
      {7900, "voice_ok", 1500, 900, true},
      {8000, "voice_unknown", 0, 0, false},
      {9000, "voice_cap_human", 60000, 900, true},
      {30000, "voice_cap_human", 60000, 900, false},
  };
  for (const Step& s : steps) {
    now_ = s.at_ms;
    EXPECT_EQ(sfx->voice(s.line, s.every, s.hold), s.accepted) << s.at_ms << " " << s.line;
  }
  // Refused lines are lost, not queued: nothing starts later by itself.
  for (int p : sfx->effect_players()) sfx->mixer().stop(p);
  // 22 s after the line was accepted at 9000, still inside its 60 s interval.
  now_ = 31000;
  EXPECT_FALSE(sfx->voice("voice_cap_human", 60000));
  advance(*sfx, 5000);
  EXPECT_TRUE(busy(*sfx).empty());
  sfx->sfx_on = false;
  EXPECT_FALSE(sfx->voice("voice_go"));
}

TEST_F(SfxTest, AVoiceLinePlayCannotStartIsRefusedAndCommitsNothing) {
  add_sfx("swing.wav");
  add_sfx("voice_ok.wav");
  add_sfx("goblin_yell.wav");
  {
    auto sfx = make();
    for (int i = 0; i < 20; ++i) {
      now_ += 80;
      ASSERT_TRUE(sfx->play("swing"));
    }
    now_ += 80;
    // A voice line uses the same 20 players as the effects and takes none from a sound already
    // playing.
    EXPECT_FALSE(sfx->voice("voice_ok"));  // pool full: unheard, so not given
    for (int p : sfx->effect_players()) sfx->mixer().stop(p);
    now_ += 80;  // past the play guard, well inside interval and hold
    // Only 80 ms separate the two attempts, so this succeeds only if the refused one recorded
    // neither its time nor a hold.
    EXPECT_TRUE(sfx->voice("voice_ok"));
  }
  {
    // A combat yell 30 ms before: the voice line falls to the repeat guard.
    auto sfx = make();
    now_ += 1000;
    EXPECT_TRUE(sfx->play("goblin_yell"));
    now_ += 30;
    // voice() starts its sound under the same 70 ms guard as play(), and the yell is 30 ms old.
    EXPECT_FALSE(sfx->voice("goblin_yell", 3000, 900));
    EXPECT_TRUE(sfx->voice("voice_ok"));  // the refused line set no hold
    now_ += 900;
    // 930 ms after the refusal, far short of 3000, so an interval recorded by the refused attempt
    // would show here. The earlier play() does not count towards the voice interval either.
    EXPECT_TRUE(sfx->voice("goblin_yell", 3000, 900));  // nor its own interval
  }
}

// Adds a set of tracks and a ready Sfx to the fixture. The two battle files differ in length and
// format, so a stream comparison shows which one was chosen.
class SfxMusicTest : public SfxTest {
 protected:
  void SetUp() override {
    SfxTest::SetUp();
    add_music("title.ogg");
    add_music("village.ogg");
    add_music("battle.wav");
    add_music("battle.mp3", 1.0);  // "wav" comes before "mp3"
    add_music("defeat.ogg", 3.0, true);  // even a looping stream plays once
    sfx_ = make();
  }
  // Returns the player holding the file's buffer, or -1 when no playing music player does.
  int playing_with(const std::string& file) {
    const auto want = track(file);
    int found = -1;
    for (int p : music_playing(*sfx_)) {
      if (sfx_->mixer().stream(p) == want) found = p;
    }
    return found;
  }
  // A member of the derived class is destroyed before those of the base, so the Sfx goes before
  // the clock value and assets it was built on.
  std::unique_ptr<Sfx> sfx_;
};

TEST_F(SfxMusicTest, CrossFadeBetweenTracks) {
  const AudioMixer& m = sfx_->mixer();
  sfx_->play_music("village");
  const int village = sfx_->current_music_player();
  EXPECT_EQ(m.stream(village), track("village.ogg"));
  EXPECT_TRUE(m.looping(village));
  EXPECT_EQ(m.volume_db(village), -60.0);
  advance(*sfx_, 750);
  // The fade is linear in decibels: half of the 1.5 s default covers half of the 51 dB, and -60 +
  // 25.5 is -34.5. No frame() call is needed, since advance() alone moves it.
  EXPECT_NEAR(m.volume_db(village), -34.5, 0.2);  // halfway up from -60 to -9
  advance(*sfx_, 1500);
  EXPECT_EQ(m.volume_db(village), Sfx::MUSIC_DB);

  sfx_->play_music("battle", 1.0);
  const int battle = sfx_->current_music_player();
  EXPECT_NE(battle, village);
  EXPECT_EQ(m.stream(battle), track("battle.wav"));
  advance(*sfx_, 500);
  // Both fades cover the same range in the same time, so they cross at -34.5 dB halfway through.
  EXPECT_NEAR(m.volume_db(village), -34.5, 0.2);
  EXPECT_NEAR(m.volume_db(battle), -34.5, 0.2);
  advance(*sfx_, 600);
  // At the end of its fade the old player is stopped, not merely left at -60 dB.
  EXPECT_FALSE(m.playing(village));
  EXPECT_EQ(m.volume_db(battle), Sfx::MUSIC_DB);
  EXPECT_EQ(sfx_->current_track(), "battle");
}

TEST_F(SfxMusicTest, TheSameTrackAgainChangesNothing) {
  sfx_->play_music("village");
  advance(*sfx_, 2000);
  const int p = sfx_->current_music_player();
  const double pos = sfx_->mixer().position(p);
  sfx_->play_music("village");
  EXPECT_EQ(sfx_->current_music_player(), p);
  // A restart would put the position back to 0, and a new fade would drop the volume below.
  EXPECT_EQ(sfx_->mixer().position(p), pos);
  EXPECT_EQ(sfx_->mixer().volume_db(p), Sfx::MUSIC_DB);
  // Even a track that is nowhere is not looked up twice.
  sfx_->play_music("nowhere");
  // Counted after the first request, which may warn; the second must add nothing because the name
  // is already the current track.
  const size_t warned = warnings_.size();
  sfx_->play_music("nowhere");
  EXPECT_EQ(sfx_->current_track(), "nowhere");
  EXPECT_EQ(warnings_.size(), warned);
}

TEST_F(SfxMusicTest, EmptyTrackFadesOutToSilence) {
  sfx_->play_music("village");
  advance(*sfx_, 2000);
  sfx_->play_music("", 0.3);
  advance(*sfx_, 200);
  // 200 ms into a 300 ms fade the player still runs; at 400 ms it has stopped.
  EXPECT_EQ(music_playing(*sfx_).size(), 1u);  // still fading
  advance(*sfx_, 200);
  EXPECT_TRUE(music_playing(*sfx_).empty());
  auto out = sfx_->mixer().render(100);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  // The track that played before starts again.
  sfx_->play_music("village");
  advance(*sfx_, 2000);
  EXPECT_GE(playing_with("village.ogg"), 0);
}

TEST_F(SfxMusicTest, DefeatPlaysOnceOtherTracksLoop) {
  sfx_->play_music("defeat");
  // The buffer itself is marked as looping, so the player's own setting has to override it.
  EXPECT_FALSE(sfx_->mixer().looping(sfx_->current_music_player()));
  advance(*sfx_, 3500);
  EXPECT_TRUE(music_playing(*sfx_).empty());
  for (const char* name : {"title", "village", "battle"}) {
    sfx_->play_music(name, 0.1);
    EXPECT_TRUE(sfx_->mixer().looping(sfx_->current_music_player())) << name;
  }
  advance(*sfx_, 4000);  // longer than any track: looping still
  EXPECT_GE(playing_with("battle.wav"), 0);
}

TEST_F(SfxMusicTest, MusicOffMakesReadyAndOnStartsFromTheBeginning) {
  sfx_->set_music(false);
  sfx_->play_music("battle");
  advance(*sfx_, 1000);
  EXPECT_TRUE(music_playing(*sfx_).empty());
  sfx_->set_music(true);
  const int p = sfx_->current_music_player();
  EXPECT_TRUE(sfx_->mixer().playing(p));
  // A second passed while music was off, yet the prepared track has not moved. It also starts at
  // full level, without a fade-in.
  EXPECT_EQ(sfx_->mixer().position(p), 0.0);
  EXPECT_EQ(sfx_->mixer().volume_db(p), Sfx::MUSIC_DB);
  advance(*sfx_, 1000);
  EXPECT_NEAR(sfx_->mixer().position(p), 1.0, 0.01);
  EXPECT_EQ(sfx_->mixer().volume_db(p), Sfx::MUSIC_DB);
  // Off stops both players, also one still fading out.
  sfx_->play_music("village");
  advance(*sfx_, 500);
  sfx_->set_music(false);
  EXPECT_TRUE(music_playing(*sfx_).empty());
  EXPECT_FALSE(sfx_->music_on);
}

TEST_F(SfxMusicTest, MusicOnAfterAFadeOutRestartsNoStaleTrack) {
  sfx_->play_music("title");
  advance(*sfx_, 2000);
  sfx_->play_music("village");
  advance(*sfx_, 2000);
  sfx_->play_music("");  // the current player is now the one that held "title"
  advance(*sfx_, 2000);
  // Switching on starts the current player, so a "title" stream left there by the earlier fade-out
  // would be heard again.
  sfx_->set_music(true);
  advance(*sfx_, 100);
  EXPECT_TRUE(music_playing(*sfx_).empty());
}

// A fade-out still running on a player that the next track reuses must not
// stop the new track.
TEST_F(SfxMusicTest, QuickTrackChangesKeepTheLastTrackPlaying) {
  struct Case {
    std::vector<std::pair<std::string, double>> calls;  // track, fade
    int64_t gap_ms;
    const char* file;
  };
  // Two players take turns, so the third call lands on the player of the first while its fade-out
  // is pending. In the first row the empty track would stop that player after 0.3 s, cutting off
  // the new "title" unless the old fade is dropped. The last row does this to both players.
  const Case cases[] = {
      {{{"title", 1.5}, {"", 0.3}, {"title", 1.5}}, 0, "title.ogg"},
      {{{"village", 1.5}, {"defeat", 1.5}, {"village", 1.5}}, 400, "village.ogg"},
      {{{"village", 1.5}, {"battle", 1.5}, {"village", 1.5}, {"battle", 1.5}}, 100, "battle.wav"},
  };
  for (const Case& c : cases) {
    sfx_ = make();
    for (const auto& [name, fade] : c.calls) {
      sfx_->play_music(name, fade);
      advance(*sfx_, c.gap_ms);
    }
    // 2 s outlasts the longest fade, so any stop still pending from an earlier call has struck by
    // now.
    advance(*sfx_, 2000);
    const int p = playing_with(c.file);
    ASSERT_GE(p, 0) << c.file;
    EXPECT_EQ(p, sfx_->current_music_player());
    EXPECT_EQ(sfx_->mixer().volume_db(p), Sfx::MUSIC_DB) << c.file;
    EXPECT_EQ(music_playing(*sfx_).size(), 1u) << c.file;
  }
}

TEST_F(SfxMusicTest, FrameAdvancesAWallClockMixer) {
  // Must be set before the mixer is made, so that SDL opens no real sound device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  add_sfx("click.wav", 0.1);
  Sfx sfx(std::make_unique<AudioMixer>(), assets_, {}, [this] { return now_; });
  ASSERT_EQ(sfx.mixer().mode(), AudioMixer::Mode::WallClock);
  sfx.frame(0.0);
  EXPECT_TRUE(sfx.play("click"));
  // The clock and the frame time move by the same amount: 50 ms is inside the 100 ms click, and
  // 110 ms is past its end.
  now_ += 50;
  sfx.frame(0.05);
  EXPECT_EQ(busy(sfx).size(), 1u);
  now_ += 60;
  sfx.frame(0.06);
  EXPECT_TRUE(busy(sfx).empty());
}

}  // namespace
}  // namespace ewt
