#pragma once
// Sfx: the one audio service of the run. It plays short effects by name
// (numbered variants, a repeat guard, a fixed pool of players), gates voice
// lines so they never pile up, and cross-fades music. It owns the buses
// "Music", "Effects" and "Voice" (where voice chat plays the other players)
// and the volume and on/off settings.
//
// Nothing here touches the match: every random choice (variant, pitch)
// comes from the unseeded presentation generator. All times are real
// milliseconds from the injected clock (default: a steady clock started
// with the service), blind to pause and time scale. Main thread only: the
// audio callback only mixes what the mixer was told.
//
// Sounds come from the assets facade: every file (or generated sound) in
// SFX_DIR whose extension is one of EXTS, named after the file without its
// extension; a last "_<signed integer>" part marks a numbered variant
// ("hit_sword_2" is a variant of "hit_sword"). Music tracks are
// MUSIC_DIR + track + "." + ext, the first ext of EXTS that exists.
//
// A real ".ogg" or ".mp3" music file is not read whole: it streams. Its
// decoder runs on the main thread in frame(), a few seconds ahead of the
// player, into the player's SampleFeed, and a looping track starts again at
// its end. Synthesised tracks and ".wav" files play from memory.
//
// One fade per player: play_music gives a reused player its new stream
// first, which cancels a fade-out still running on it (and the stop at its
// end), so a quick "title", "", "title" or "village", "defeat", "village"
// keeps playing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/presentation_rng.h"
#include "platform/audio_mixer.h"
#include "platform/sample_feed.h"
#include "platform/service.h"
#include "platform/sound_buffer.h"
#include "platform/sound_decoder.h"

namespace ewt {

class Assets;

class Sfx : public Service {
 public:
  struct Tuning {
    std::string_view name;
    double pitch;
    double db;
  };
  struct Layer {
    std::string_view sound;
    std::string_view layer;
  };
  using Clock = std::function<int64_t()>;
  using Hearing = std::function<bool(Vec2)>;

  static constexpr std::string_view SFX_DIR = "assets/audio/sfx/";
  static constexpr std::string_view MUSIC_DIR = "assets/audio/music/";
  static constexpr std::array<std::string_view, 3> EXTS{"ogg", "wav", "mp3"};  // in order of preference
  static constexpr double MUSIC_DB = -9.0;
  static constexpr int EFFECT_PLAYERS = 20;
  static constexpr int MUSIC_PLAYERS = 2;
  static constexpr int64_t REPEAT_GUARD_MS = 70;
  static constexpr double PITCH_SPREAD_MIN = 0.93;
  static constexpr double PITCH_SPREAD_MAX = 1.07;
  // Base pitch and level of the tuned sounds; others play at 1.0 and 0 dB.
  static const std::array<Tuning, 46> TUNE;
  static constexpr std::array<Layer, 1> LAYERS{{{"explosion", "boom"}}};

  // Builds the buses, players and sound index. `user_args` are the user's
  // command-line switches: any beginning with "--" mutes the master bus, as
  // does the environment variable EWT_MUTE (any value).
  Sfx(std::unique_ptr<AudioMixer> mixer, Assets& assets, const std::vector<std::string>& user_args,
      Clock clock = {});
  ~Sfx() override;

  // The service of the run: the first Sfx made, while it lives.
  static Sfx* instance();

  // --- settings (the settings screen and file read and write these) ---
  bool sfx_on = true;
  bool music_on = true;      // change through set_music()
  double music_volume = 0.8;  // linear 0..1
  double sfx_volume = 0.9;    // linear 0..1

  // Whether the sound index knows the name.
  bool has(std::string_view sound) const;
  // Plays one variant; true when a player started (also when the master is
  // muted). With a position, a point the hearing test refuses plays nothing.
  // "explosion" also plays "boom" through its own guard; the result is true
  // when either started.
  bool play(const std::string& sound, double volume_db = 0.0);
  bool play(const std::string& sound, std::optional<Vec2> pos, double volume_db = 0.0);
  // A voice line, if the gate allows it: refused while another line holds
  // the voice (hold_ms after it), within every_ms of the same line, when
  // effects are off, for an unknown name or when play() starts nothing. The
  // gate only moves for a line that really started. Refused lines are lost.
  bool voice(const std::string& sound, int64_t every_ms = 1500, int64_t hold_ms = 900,
             std::optional<Vec2> pos = std::nullopt);
  // Cross-fades to a track over `fade` seconds; "" fades out. The same
  // track again is a no-op. "defeat" plays once, other tracks loop.
  void play_music(const std::string& track, double fade = 1.5);
  // On: the current track (if any) restarts from its beginning at MUSIC_DB.
  // Off: both music players stop.
  void set_music(bool on);
  // Pushes music_volume and sfx_volume to the buses, in dB (0 gives -60).
  void apply_volumes();
  // Where positional sounds can be heard (the camera plugs in here); empty
  // means everywhere.
  void set_hearing(Hearing hearing) { hearing_ = std::move(hearing); }

  // Decodes the streamed music a little further and advances the mixer on
  // the wall clock when no device consumes the sound.
  void frame(double dt) override;
  // Seconds of streamed music decoded ahead of the player.
  static constexpr double STREAM_AHEAD = 3.0;

  // The sound name a file in SFX_DIR stands for, or "" when its extension
  // is not one of EXTS.
  static std::string sound_name_of(std::string_view file_name);

  // --- looking in ---
  AudioMixer& mixer() { return *mixer_; }
  const AudioMixer& mixer() const { return *mixer_; }
  PresentationRng& rng() { return rng_; }
  int64_t now() const { return clock_(); }
  const std::vector<int>& effect_players() const { return effects_; }
  int music_player(int which) const { return music_[which & 1]; }
  int current_music_player() const { return music_[current_]; }
  int voice_bus() const { return voice_bus_; }
  const std::string& current_track() const { return track_; }
  // The loaded variants of a sound, in listing order (empty when unknown).
  const std::vector<std::shared_ptr<const SoundBuffer>>& variants(std::string_view sound) const;
  std::vector<std::string> sound_names() const;
  static Tuning tuning(std::string_view sound);

 private:
  // A music player's streamed file: its decoder and the feed it fills.
  struct MusicStream {
    std::unique_ptr<SoundDecoder> decoder;
    std::shared_ptr<SampleFeed> feed;
    bool loop = false;
  };

  bool play_sound(const std::string& sound, std::optional<Vec2> pos, double volume_db);
  void build_index();
  // Gives music player `which` a new feed from the start of its file.
  void restart_stream(int which);
  void top_up(MusicStream& stream);

  std::unique_ptr<AudioMixer> mixer_;
  Assets& assets_;
  Clock clock_;
  Hearing hearing_;
  PresentationRng rng_;
  int music_bus_ = AudioMixer::MASTER;
  int effects_bus_ = AudioMixer::MASTER;
  int voice_bus_ = AudioMixer::MASTER;
  std::vector<int> effects_;
  std::array<int, MUSIC_PLAYERS> music_{-1, -1};
  std::array<MusicStream, MUSIC_PLAYERS> streams_;
  int current_ = 0;
  std::string track_;
  bool track_ready_ = false;  // the current music player holds the current track
  std::map<std::string, std::vector<std::shared_ptr<const SoundBuffer>>, std::less<>> index_;
  std::map<std::string, int64_t, std::less<>> last_play_;
  std::map<std::string, int64_t, std::less<>> last_voice_;
  int64_t voice_busy_until_ = 0;
};

}  // namespace ewt
