#pragma once
// Our own small audio mixer on the SDL audio callback.
//
// Buses: "Master" (index 0) and the ones added later, each feeding the
// master. A bus has a volume in dB and a mute; a muted bus is silent but its
// players still start, advance and finish as usual.
//
// Players: one stream (a SoundBuffer) each, on one bus, with a volume in dB,
// a pitch (resampled: pitch 0.5 plays an octave lower and twice as long), a
// loop flag (taken from SoundBuffer::loop when the stream is set), play/stop,
// playing() and position(). A player may run ONE fade (a volume ramp in dB
// over seconds, optionally stopping at its end). A new stream, a new fade,
// set_volume_db, play and stop all cancel the running fade and its pending
// stop, so a stop meant for an old sound never reaches a new one.
// Players are created on demand (up to MAX_PLAYERS), so later streaming
// users (one player per voice-chat sender) simply add their own.
//
// A player plays either a whole buffer (set_stream) or a SampleFeed
// (set_feed): frames the main thread writes a little ahead while it plays,
// as music files are decoded. A feed player plays once, at the feed's rate
// times its pitch, waits in silence when the writer falls behind, and stops
// once the feed is finished and played out; play() goes on from where the
// feed is (its start argument is ignored) and position() counts the frames
// played.
//
// Threads: every public call belongs to the main thread. The main thread
// sends commands to the mixing side through a lock-free single-producer /
// single-consumer ring (no mutex is ever taken, the callback never blocks or
// allocates); the mixing side publishes each player's state back through
// atomics. playing()/position()/volume_db() answer at once: a command not
// yet seen by the mixing side answers from the main thread's own record.
// Sound buffers stay owned by the main thread until the mixing side has
// seen the command that replaced them, so no buffer is freed in the callback.
//
// Outputs:
//  - Device: an SDL audio device, float stereo at 48000 Hz (or what the
//    device offers). The dummy driver, a failed SDL audio start or a device
//    that will not open fall back to WallClock.
//  - WallClock: no device consumes the sound, so pump(now_ms) on the main
//    thread advances every player by the real time that passed, and sounds
//    still finish on time (otherwise the player pools would fill up).
//  - Offline: nothing runs by itself; render() mixes N frames into a buffer
//    (for tests and tools).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_buffer.h"

namespace ewt {

// 20 x log10(linear); levels at or below 0.001 (and non-finite ones) give
// -60 dB, so a volume of 0 is -60 dB.
double linear_to_db(double linear);
// 10^(db / 20); NaN and -infinity give 0.
double db_to_linear(double db);

class SampleFeed;

class AudioMixer {
 public:
  enum Output { Device, Offline };
  enum class Mode { Device, WallClock, Offline };

  static constexpr int MASTER = 0;
  static constexpr int MAX_BUSES = 32;
  static constexpr int MAX_PLAYERS = 256;
  static constexpr double SILENT_DB = -60.0;
  static constexpr int DEFAULT_RATE = 48000;

  // Offline and WallClock mix at `rate`; Device takes the device's rate.
  explicit AudioMixer(Output output = Device, int rate = DEFAULT_RATE);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  Mode mode() const { return mode_; }
  int rate() const { return rate_; }
  // Why a Device mixer runs on the wall clock instead ("" when it does not).
  const std::string& fallback_reason() const { return fallback_reason_; }

  // --- buses ---
  // Adds a bus feeding the master; a name already present gives its index.
  // -1 for an empty name or when MAX_BUSES are in use.
  int add_bus(std::string name);
  int bus_index(std::string_view name) const;  // -1 when unknown
  int bus_count() const { return static_cast<int>(buses_.size()); }
  std::string bus_name(int bus) const;  // "" for a bad index
  void set_bus_volume_db(int bus, double db);
  double bus_volume_db(int bus) const;
  void set_bus_mute(int bus, bool mute);
  bool bus_muted(int bus) const;

  // --- players ---
  // A new stopped player on `bus` (a bad bus means the master); -1 when full.
  int create_player(int bus = MASTER);
  int player_count() const { return static_cast<int>(players_.size()); }
  int player_bus(int player) const;  // -1 for a bad id
  // Stops the player, rewinds it and cancels its fade; the loop flag becomes
  // the buffer's. nullptr empties the player.
  void set_stream(int player, std::shared_ptr<const SoundBuffer> buffer);
  const std::shared_ptr<const SoundBuffer>& stream(int player) const;
  // The same with a feed in place of a buffer (nullptr empties the player);
  // a feed never loops.
  void set_feed(int player, std::shared_ptr<SampleFeed> feed);
  const std::shared_ptr<SampleFeed>& feed(int player) const;
  void set_loop(int player, bool loop);
  bool looping(int player) const;
  // Clamped to 1/16 .. 16; non-finite values give 1.
  void set_pitch(int player, double pitch);
  double pitch(int player) const;
  void set_volume_db(int player, double db);
  double volume_db(int player) const;  // current level, fades included
  // Starts from `from_seconds` of the stream (nothing without a stream).
  void play(int player, double from_seconds = 0.0);
  void stop(int player);  // also rewinds
  // Ramps the volume from where it is to target_db over `seconds` (linear
  // in dB); seconds <= 0 sets it at once. With stop_at_end the player stops
  // when the ramp completes.
  void fade_to(int player, double target_db, double seconds, bool stop_at_end = false);
  bool fading(int player) const;
  bool playing(int player) const;
  double position(int player) const;  // seconds into the stream

  // --- time ---
  // Main thread, once per frame, with a monotonic real-time clock. WallClock:
  // advances playback to `now_ms` (the first call only sets the origin; at
  // most 5 s are caught up at once). Every mode: frees retired buffers.
  void pump(int64_t now_ms);
  // Offline only (other modes leave out zeroed): mixes `frames` stereo
  // frames, interleaved L R, into out. render(0) just applies the commands.
  void render(float* out, int frames);
  std::vector<float> render(int frames);

  class Engine;  // the mixing side; lives in the .cpp

 private:
  struct Bus {
    std::string name;
    double db = 0.0;
    bool muted = false;
  };
  struct Player {
    int bus = MASTER;
    std::shared_ptr<const SoundBuffer> buffer;
    std::shared_ptr<SampleFeed> feed;
    bool loop = false;
    double pitch = 1.0;
    uint32_t gen = 0;  // commands sent to this player
    // What the player will be once the mixing side has seen them:
    bool playing = false;
    double position = 0.0;
    double db = 0.0;
    bool fading = false;
  };
  struct Retired {
    uint64_t seq;
    std::shared_ptr<const SoundBuffer> buffer;
    std::shared_ptr<SampleFeed> feed;
  };

  bool valid(int player) const { return player >= 0 && player < player_count(); }
  void send_bus(int bus);
  struct Command;
  // Stamps the command with its sequence number and queues it.
  void send(Command& cmd);
  // Brings the player's record up to what the mixing side last reported.
  void catch_up(int player);
  // A command of the given Command::Kind for the player, under its next
  // generation.
  Command player_command(int kind, int player);
  void free_retired();

  Mode mode_ = Mode::Offline;
  int rate_ = DEFAULT_RATE;
  std::string fallback_reason_;
  uint32_t device_ = 0;  // SDL_AudioDeviceID
  bool sdl_audio_started_ = false;
  std::unique_ptr<Engine> engine_;
  std::vector<Bus> buses_;
  std::vector<Player> players_;
  std::vector<Retired> retired_;
  uint64_t next_seq_ = 1;
  bool wall_started_ = false;
  int64_t wall_origin_ms_ = 0;
  int64_t wall_frames_done_ = 0;
  std::vector<float> scratch_;
  bool warned_full_ = false;
  bool keep_retired_ = false;
};

}  // namespace ewt
