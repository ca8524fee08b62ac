/*
 * Mixes player voices into stereo float frames, with a controlling side and a mixing side that
 * talk through a command queue and atomics. A setter records the new state on the controlling side
 * and pushes a Command; Engine::process applies the queued commands, mixes, and publishes each
 * voice's state. The state getters use the published values once the generation numbers match, and
 * the controlling side's own record until then. Replaced buffers and feeds wait in retired_ until
 * the mixing side has passed the command that dropped them. The mode decides who runs process: the
 * SDL callback, pump() or render().
 */
#include "platform/audio_mixer.h"

#include <dlfcn.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/sample_feed.h"
#include "platform/spsc_ring.h"

namespace ewt {

double linear_to_db(double linear) {
  // The cut at 0.001 lies at -60 dB. Above it, 1.0 gives 0 dB and 0.5 gives about -6.02 dB.
  if (!(linear > 0.001)) return AudioMixer::SILENT_DB;  // also NaN
  if (std::isinf(linear)) return 200.0;
  return 20.0 * std::log10(linear);
}

double db_to_linear(double db) {
  if (std::isnan(db) || db == -INFINITY) return 0.0;
  // The cap keeps the result finite: 200 dB is already a gain of 10^10.
  if (db > 200.0) db = 200.0;
  return std::pow(10.0, db / 20.0);
}

namespace {

constexpr int kChunk = 256;          // frames mixed with one gain ramp
constexpr std::size_t kQueue = 4096;  // commands in flight
constexpr int kPumpBlock = 1024;

double clamp_pitch(double pitch) {
  if (!std::isfinite(pitch)) return 1.0;
  // The lower bound keeps the playing step above zero, so a pitch of 0 becomes 1/16 and the voice
  // still moves forward.
  return std::clamp(pitch, 1.0 / 16.0, 16.0);
}

// Levels must stay finite because a fade subtracts them, and the difference of two infinities
// would be NaN.
double finite_db(double db) {
  if (std::isnan(db)) return AudioMixer::SILENT_DB;
  return std::clamp(db, -200.0, 200.0);
}

}  // namespace

// The meaning of a, b and flag depends on the kind. BusGain carries a linear gain in a, Create the
// bus, SetPitch the pitch, SetVolume a level in dB and Play the start in seconds. Fade has the
// target dB in a, the seconds in b and stop-at-end in flag; for SetStream and SetLoop flag is the
// loop switch.
struct AudioMixer::Command {
  enum Kind : uint8_t { BusGain, Create, SetStream, SetFeed, SetLoop, SetPitch, SetVolume, Play, Stop, Fade };
  Kind kind = BusGain;
  int target = 0;
  uint32_t gen = 0;
  uint64_t seq = 0;
  // These two pointers own nothing. The controlling side holds the shared pointers and keeps them
  // until the command that replaces them has been applied.
  const SoundBuffer* buffer = nullptr;
  SampleFeed* feed = nullptr;
  double a = 0.0;
  double b = 0.0;
  bool flag = false;
};

// Everything below runs on the mixing side only (the SDL callback thread,
// or the main thread in WallClock and Offline modes), except the atomics,
// which the main thread reads.
class AudioMixer::Engine {
 public:
  // What the mixing side last reported for one player. The generation is stored after the other
  // fields, so a reader that sees it also sees values at least that new.
  struct Status {
    std::atomic<uint32_t> gen{0};
    std::atomic<bool> active{false};
    std::atomic<bool> fading{false};
    std::atomic<double> position{0.0};
    std::atomic<double> db{0.0};
  };

  // Voices and status slots are allocated here for the full number of players, so applying a
  // Create command allocates nothing on the audio thread.
  explicit Engine(int rate)
      : rate_(rate), queue(kQueue), status(new Status[MAX_PLAYERS]), voices_(MAX_PLAYERS) {
    std::fill(std::begin(bus_gain_), std::end(bus_gain_), 1.0f);
  }

  void set_rate(int rate) { rate_ = rate; }

  // Applies the queued commands, then mixes `frames` stereo frames.
  void process(float* out, int frames) {
    // Commands are drained before the frame count is tested, so process(nullptr, 0) is a way to
    // apply them without mixing; send() and pump() use it so.
    Command cmd;
    while (queue.pop(cmd)) apply(cmd);
    if (frames <= 0 || out == nullptr) return;
    // The voices add into the buffer, so it has to start from zero.
    std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
    for (int p = 0; p < voice_count_; ++p) {
      Voice& v = voices_[p];
      if (v.active) mix_voice(v, out, frames);
    }
    // Clipped after summing, not per voice: two voices at 0.8 reach 1.6 and come out as 1.0.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    for (int p = 0; p < voice_count_; ++p) publish(p);
  }

  static void callback(void* self, Uint8* stream, int len) {
    // SDL counts bytes, and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    const int frames = len / static_cast<int>(2 * sizeof(float));
    static_cast<Engine*>(self)->process(reinterpret_cast<float*>(stream), frames);
  }

 private:
  int rate_;

 public:
  SpscRing<Command> queue;
  std::atomic<uint64_t> processed_seq{0};
  std::unique_ptr<Status[]> status;

 private:
  struct Voice {
    const SoundBuffer* buffer = nullptr;
    SampleFeed* feed = nullptr;  // instead of a buffer: frames as they arrive
    float feed_prev[2] = {0.0f, 0.0f};  // the two feed frames pos lies between
    float feed_next[2] = {0.0f, 0.0f};
    int64_t feed_read = 0;
    int bus = MASTER;
    bool active = false;
    bool loop = false;
    double pos = 0.0;  // in frames of the buffer
    double pitch = 1.0;
    double db = 0.0;
    bool fading = false;
    bool stop_at_end = false;
    double fade_from = 0.0;
    double fade_to = 0.0;
    int64_t fade_len = 0;
    int64_t fade_done = 0;
  };

  static bool has_sound(const Voice& v) {
    if (v.feed != nullptr) return true;
    return v.buffer != nullptr && v.buffer->channels > 0 && v.buffer->rate > 0 && v.buffer->frames() > 0;
  }

  // The level is left where it is, even in the middle of a fade, so a later Play goes on from
  // there.
  void halt(Voice& v) {
    v.active = false;
    v.pos = v.feed != nullptr ? 1.0 : 0.0;  // a feed takes its next frame first
    v.fading = false;
  }

  void apply(const Command& c) {
    if (c.kind == Command::BusGain) {
      if (c.target >= 0 && c.target < MAX_BUSES) bus_gain_[c.target] = static_cast<float>(c.a);
      processed_seq.store(c.seq, std::memory_order_release);
      return;
    }
    if (c.target < 0 || c.target >= MAX_PLAYERS) return;
    Voice& v = voices_[c.target];
    switch (c.kind) {
      case Command::Create:
        v = Voice{};
        v.bus = static_cast<int>(c.a);
        // A high-water mark: mixing and publishing visit the slots below it and skip the rest.
        voice_count_ = std::max(voice_count_, c.target + 1);
        break;
      case Command::SetStream:
        v.buffer = c.buffer;
        v.feed = nullptr;
        v.loop = c.flag;
        // Comes after the source has changed, because halt() picks the start position by whether a
        // feed is set.
        halt(v);
        break;
      case Command::SetFeed:
        v.buffer = nullptr;
        v.feed = c.feed;
        v.loop = false;
        v.feed_prev[0] = v.feed_prev[1] = v.feed_next[0] = v.feed_next[1] = 0.0f;
        v.feed_read = 0;
        halt(v);
        break;
      case Command::SetLoop:
        v.loop = c.flag;
        break;
      case Command::SetPitch:
        v.pitch = c.a;
        break;
      case Command::SetVolume:
        v.db = c.a;
        // Without this a running fade would overwrite the new level at the next chunk.
        v.fading = false;
        break;
      case Command::Play:
        halt(v);
        if (v.feed != nullptr) {
          v.active = !v.feed->drained();  // a feed goes on from where it is
        } else if (has_sound(v)) {
          v.active = true;
          // The start is turned into frames and held inside the buffer: 1.5 s at 44100 Hz is frame
          // 66150. A start at the very end wraps round for a looping voice and ends any other at
          // its first frame.
          v.pos = std::clamp(c.a * v.buffer->rate, 0.0, static_cast<double>(v.buffer->frames()));
        }
        break;
      case Command::Stop:
        halt(v);
        break;
      case Command::Fade: {
        // Fades are counted in output frames, so 0.5 s at 48000 Hz is 24000. The limit of one hour
        // keeps the product small enough for the conversion.
        const int64_t len = std::llround(std::min(c.b, 3600.0) * rate_);
        // A voice that is not running gets no frames to fade over, so the target applies at once;
        // the same holds for a time that rounds to zero frames.
        if (!v.active || !(c.b > 0.0) || len <= 0) {
          v.db = c.a;
          v.fading = false;
          if (c.flag) halt(v);
        } else {
          v.fading = true;
          v.stop_at_end = c.flag;
          v.fade_from = v.db;
          v.fade_to = c.a;
          v.fade_len = len;
          v.fade_done = 0;
        }
        break;
      }
      case Command::BusGain:
        break;
    }
    // The order matters: the state, then the generation that vouches for it, then the sequence
    // number that lets the controlling side free what this command replaced.
    publish(c.target);
    status[c.target].gen.store(c.gen, std::memory_order_release);
    processed_seq.store(c.seq, std::memory_order_release);
  }

  void publish(int p) {
    const Voice& v = voices_[p];
    Status& s = status[p];
    s.active.store(v.active, std::memory_order_relaxed);
    s.fading.store(v.fading, std::memory_order_relaxed);
    s.db.store(v.db, std::memory_order_relaxed);
    double seconds = 0.0;
    if (v.feed != nullptr) {
      // Counts frames taken from the feed since it was set, at the feed's own rate. Stop and Play
      // do not reset it.
      seconds = static_cast<double>(v.feed_read) / v.feed->rate();
    } else if (v.buffer && v.buffer->rate > 0) {
      seconds = v.pos / v.buffer->rate;
    }
    s.position.store(seconds, std::memory_order_relaxed);
  }

  float gain_of_bus(int bus) const {
    if (bus < 0 || bus >= MAX_BUSES) bus = MASTER;
    // Other buses run through the master: a bus at 0.5 under a master at 0.5 gives 0.25. The
    // master itself is applied once.
    return bus == MASTER ? bus_gain_[MASTER] : bus_gain_[bus] * bus_gain_[MASTER];
  }

  // One stereo frame of a buffer voice at its position, moving it on by
  // `step`; false once a voice that does not loop has played its end.
  static bool buffer_frame(Voice& v, double step, float& l, float& r) {
    const SoundBuffer& b = *v.buffer;
    const int64_t length = b.frames();
    if (v.pos >= static_cast<double>(length)) {
      if (!v.loop) return false;
      // fmod rather than one subtraction, since a high pitch on a very short loop can step past
      // several lengths at once.
      v.pos = std::fmod(v.pos, static_cast<double>(length));
    }
    const int ch = b.channels;
    const int64_t i0 = static_cast<int64_t>(v.pos);
    const float f = static_cast<float>(v.pos - static_cast<double>(i0));
    int64_t i1 = i0 + 1;
    // The neighbour past the end is the first frame for a loop and the same frame otherwise. With
    // 4 frames and pos 3.5, a loop blends frames 3 and 0 half and half, while a single play holds
    // frame 3.
    if (i1 >= length) i1 = v.loop ? 0 : i0;
    const float* s0 = b.samples.data() + i0 * ch;
    const float* s1 = b.samples.data() + i1 * ch;
    l = s0[0] + (s1[0] - s0[0]) * f;
    r = ch > 1 ? s0[1] + (s1[1] - s0[1]) * f : l;
    v.pos += step;
    return true;
  }

  enum class FeedState { Frame, Waiting, Ended };
  // The same for a feed: pos runs between the last two frames taken. When
  // the writer has fallen behind the voice waits where it is (silence).
  static FeedState feed_frame(Voice& v, double step, float& l, float& r) {
    SampleFeed& feed = *v.feed;
    // Takes one frame for each whole step passed. After a halt pos is 1.0, so one frame is taken
    // and pos falls to 0; at step 2 the next call takes two. Output starts from feed_prev, so it
    // runs one frame behind the newest one taken.
    while (v.pos >= 1.0) {
      float frame[2];
      // Leaving here keeps pos at 1.0 or above, so the next call carries on with the same step and
      // no frame is skipped.
      if (!feed.pop_frame(frame)) return feed.drained() ? FeedState::Ended : FeedState::Waiting;
      if (feed.channels() == 1) frame[1] = frame[0];
      v.feed_prev[0] = v.feed_next[0];
      v.feed_prev[1] = v.feed_next[1];
      v.feed_next[0] = frame[0];
      v.feed_next[1] = frame[1];
      v.pos -= 1.0;
      ++v.feed_read;
    }
    const float f = static_cast<float>(v.pos);
    l = v.feed_prev[0] + (v.feed_next[0] - v.feed_prev[0]) * f;
    r = v.feed_prev[1] + (v.feed_next[1] - v.feed_prev[1]) * f;
    v.pos += step;
    return FeedState::Frame;
  }

  void mix_voice(Voice& v, float* out, int frames) {
    if (!has_sound(v)) {
      halt(v);
      return;
    }
    const bool fed = v.feed != nullptr;
    // Source frames per output frame: a 22050 Hz sound on a 44100 Hz output at pitch 1 moves by
    // 0.5, and pitch 2 makes that 1.0.
    const double step = v.pitch * (fed ? v.feed->rate() : v.buffer->rate) / rate_;
    const float bus = gain_of_bus(v.bus);
    int done = 0;
    bool waiting = false;
    while (done < frames && v.active && !waiting) {
      int n = std::min(kChunk, frames - done);
      const double db0 = v.db;
      bool fade_ends = false;
      if (v.fading) {
        const int64_t left = v.fade_len - v.fade_done;
        if (left <= n) {
          // The chunk is cut short so that the fade ends exactly on its last frame. At least one
          // frame is taken, which also keeps the division for dg away from zero.
          n = static_cast<int>(std::max<int64_t>(left, 1));
          fade_ends = true;
        }
        v.fade_done += n;
        // The level moves evenly in dB from chunk to chunk. From 0 to -60 dB over 24000 frames,
        // the first 256 frames bring it to -0.64 dB. The last chunk takes the target itself, so no
        // rounding is left over.
        v.db = fade_ends ? v.fade_to
                         : v.fade_from + (v.fade_to - v.fade_from) * static_cast<double>(v.fade_done) /
                                             static_cast<double>(v.fade_len);
      }
      const float g0 = static_cast<float>(db_to_linear(db0)) * bus;
      const float g1 = static_cast<float>(db_to_linear(v.db)) * bus;
      // Within a chunk the linear gain moves in a straight line, which costs two pow() calls a
      // chunk instead of one per sample and avoids a jump between chunks.
      const float dg = (g1 - g0) / static_cast<float>(n);
      float* o = out + 2 * done;
      for (int i = 0; i < n; ++i) {
        float l = 0.0f;
        float r = 0.0f;
        if (fed) {
          const FeedState got = feed_frame(v, step, l, r);
          if (got == FeedState::Ended) {
            halt(v);
            break;
          }
          if (got == FeedState::Waiting) {
            // The rest of this block stays silent for this voice, but it remains active and tries
            // the feed again in the next block.
            waiting = true;
            break;
          }
        } else if (!buffer_frame(v, step, l, r)) {
          halt(v);
          break;
        }
        // Counting from i + 1 brings the last frame of the chunk exactly to g1, where the next
        // chunk starts.
        const float g = g0 + dg * static_cast<float>(i + 1);
        o[2 * i] += l * g;
        o[2 * i + 1] += r * g;
      }
      done += n;
      // If the sound ran out inside the loop, halt() has already cleared fading and there is
      // nothing more to finish.
      if (fade_ends && v.fading) {
        v.fading = false;
        if (v.stop_at_end) halt(v);
      }
    }
  }

  std::vector<Voice> voices_;
  int voice_count_ = 0;
  float bus_gain_[MAX_BUSES];
};

namespace {

// libasound reports a missing sound card itself, on stderr, with eight lines
// of its configuration errors, when SDL's ALSA backend opens "default". The
// game says it in one line of its own instead: the library's error handler
// is set to one that prints nothing before SDL loads the library (the same
// copy, as it is loaded once per process). Without the library, nothing to
// do.
void silent_alsa(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
  // Makes the work happen once per process, however many mixers are created.
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
  if (set != nullptr) set(&silent_alsa);
  // Kept loaded for the whole run, so the handler stays in place.
}

}  // namespace

// Starts in one of three modes. Offline touches no SDL; otherwise the mixer begins in WallClock
// and moves to Device once a device is open. The early returns in between leave a mixer that works
// without output and give the cause in fallback_reason_.
AudioMixer::AudioMixer(Output output, int rate) {
  rate_ = std::clamp(rate, 8000, 192000);
  engine_ = std::make_unique<Engine>(rate_);
  // No command is sent for this bus, because the engine starts its bus gains at 1, which is 0 dB.
  buses_.push_back(Bus{"Master", 0.0, false});
  if (output == Offline) {
    mode_ = Mode::Offline;
    return;
  }
  mode_ = Mode::WallClock;
  quiet_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fallback_reason_ = std::string("no audio: ") + SDL_GetError();
    return;
  }
  // Recorded so that the destructor undoes this start, and does so even when no device could be
  // opened.
  sdl_audio_started_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) {
    fallback_reason_ = "the dummy audio driver consumes nothing";
    return;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Engine::callback;
  want.userdata = engine_.get();
  // The device may choose another frequency, which the engine then mixes at. Format and channel
  // count are not negotiable, so SDL converts them if the hardware differs.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    fallback_reason_ = std::string("no audio device: ") + SDL_GetError();
    return;
  }
  if (have.freq >= 8000 && have.freq <= 192000) rate_ = have.freq;
  engine_->set_rate(rate_);
  mode_ = Mode::Device;
  // SDL opens devices paused, so the callback starts here. The rate must be set before this, as it
  // is a plain int that the callback reads.
  SDL_PauseAudioDevice(device_, 0);
}

AudioMixer::~AudioMixer() {
  // Must come before the members are destroyed, because the callback holds a raw pointer to the
  // engine.
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // the callback has ended after this
  if (sdl_audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Takes the command by reference because set_stream and set_feed read the sequence number back
// from it to tag what they retire.
void AudioMixer::send(Command& cmd) {
  cmd.seq = next_seq_++;
  int waits = 0;
  while (!engine_->queue.push(cmd)) {
    if (mode_ != Mode::Device) {
      engine_->process(nullptr, 0);  // the mixing side is this thread: apply now
      continue;
    }
    // Each wait sleeps 1 ms, so the caller can block here for about a second.
    if (++waits > 1000) {  // the device has stopped calling back for a second
      if (!warned_full_) std::fprintf(stderr, "[audio] command queue full, dropping commands\n");
      warned_full_ = true;
      // A lost stream change would leave the mixing side holding a buffer
      // this side thinks it may free: from now on nothing is freed.
      keep_retired_ = true;
      return;
    }
    SDL_Delay(1);
  }
}

void AudioMixer::free_retired() {
  if (keep_retired_) return;
  // The acquire pairs with the release store in apply(): once a number is seen here, the mixing
  // side has finished with the pointers that command replaced.
  const uint64_t seen = engine_->processed_seq.load(std::memory_order_acquire);
  retired_.erase(std::remove_if(retired_.begin(), retired_.end(), [&](const Retired& r) { return r.seq <= seen; }),
                 retired_.end());
}

// --- buses ---

int AudioMixer::add_bus(std::string name) {
  if (name.empty()) return -1;
  // Asking for a name that exists gives its index and changes nothing, even when the table is
  // full.
  if (int at = bus_index(name); at >= 0) return at;
  if (bus_count() >= MAX_BUSES) return -1;
  buses_.push_back(Bus{std::move(name), 0.0, false});
  const int bus = bus_count() - 1;
  send_bus(bus);
  return bus;
}

int AudioMixer::bus_index(std::string_view name) const {
  for (int i = 0; i < bus_count(); ++i) {
    if (buses_[i].name == name) return i;
  }
  return -1;
}

std::string AudioMixer::bus_name(int bus) const {
  return bus >= 0 && bus < bus_count() ? buses_[bus].name : std::string();
}

void AudioMixer::send_bus(int bus) {
  Command c;
  c.kind = Command::BusGain;
  c.target = bus;
  // Mute is sent as gain 0 and the stored level is kept, so unmuting brings the old volume back.
  c.a = buses_[bus].muted ? 0.0 : db_to_linear(buses_[bus].db);
  send(c);
}

void AudioMixer::set_bus_volume_db(int bus, double db) {
  if (bus < 0 || bus >= bus_count()) return;
  buses_[bus].db = finite_db(db);
  send_bus(bus);
}

double AudioMixer::bus_volume_db(int bus) const {
  return bus >= 0 && bus < bus_count() ? buses_[bus].db : SILENT_DB;
}

void AudioMixer::set_bus_mute(int bus, bool mute) {
  if (bus < 0 || bus >= bus_count()) return;
  buses_[bus].muted = mute;
  send_bus(bus);
}

bool AudioMixer::bus_muted(int bus) const { return bus >= 0 && bus < bus_count() && buses_[bus].muted; }

// --- players ---

int AudioMixer::create_player(int bus) {
  if (player_count() >= MAX_PLAYERS) return -1;
  // An unknown bus is replaced by the master instead of failing, so -1 means just that there is no
  // room.
  if (bus < 0 || bus >= bus_count()) bus = MASTER;
  Player p;
  p.bus = bus;
  players_.push_back(std::move(p));
  const int id = player_count() - 1;
  Command c = player_command(Command::Create, id);
  c.a = bus;
  send(c);
  return id;
}

int AudioMixer::player_bus(int player) const { return valid(player) ? players_[player].bus : -1; }

// Copies what the mixing side last published into the record. It has to run before
// player_command() raises the generation, because from then on the getters answer from that record
// until the command is applied.
void AudioMixer::catch_up(int player) {
  Player& p = players_[player];
  p.position = position(player);
  p.playing = playing(player);
  p.db = volume_db(player);
  p.fading = fading(player);
}

AudioMixer::Command AudioMixer::player_command(int kind, int player) {
  Command c;
  c.kind = static_cast<Command::Kind>(kind);
  c.target = player;
  // Raising the number marks the published state as out of date: with 5 here and 4 published, the
  // getters use the record until the mixing side stores 5.
  c.gen = ++players_[player].gen;
  return c;
}

void AudioMixer::set_stream(int player, std::shared_ptr<const SoundBuffer> buffer) {
  if (!valid(player)) return;
  free_retired();
  Player& p = players_[player];
  Command c = player_command(Command::SetStream, player);
  c.buffer = buffer.get();
  c.flag = buffer && buffer->loop;
  send(c);
  // The old source is parked, not released, since the mixing side may be reading it until it has
  // applied this command.
  if (p.buffer) retired_.push_back(Retired{c.seq, std::move(p.buffer), nullptr});
  if (p.feed) retired_.push_back(Retired{c.seq, nullptr, std::move(p.feed)});
  p.buffer = std::move(buffer);
  p.loop = c.flag;
  p.playing = false;
  p.position = 0.0;
  p.fading = false;
}

void AudioMixer::set_feed(int player, std::shared_ptr<SampleFeed> feed) {
  if (!valid(player)) return;
  free_retired();
  Player& p = players_[player];
  Command c = player_command(Command::SetFeed, player);
  c.feed = feed.get();
  send(c);
  if (p.buffer) retired_.push_back(Retired{c.seq, std::move(p.buffer), nullptr});
  if (p.feed) retired_.push_back(Retired{c.seq, nullptr, std::move(p.feed)});
  p.buffer = nullptr;
  p.feed = std::move(feed);
  p.loop = false;
  p.playing = false;
  p.position = 0.0;
  p.fading = false;
}

const std::shared_ptr<SampleFeed>& AudioMixer::feed(int player) const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::shared_ptr<SampleFeed> none;
  return valid(player) ? players_[player].feed : none;
}

const std::shared_ptr<const SoundBuffer>& AudioMixer::stream(int player) const {
  static const std::shared_ptr<const SoundBuffer> none;
  return valid(player) ? players_[player].buffer : none;
}

void AudioMixer::set_loop(int player, bool loop) {
  if (!valid(player)) return;
  Player& p = players_[player];
  catch_up(player);
  p.loop = loop;
  Command c = player_command(Command::SetLoop, player);
  c.flag = loop;
  send(c);
}

bool AudioMixer::looping(int player) const { return valid(player) && players_[player].loop; }

void AudioMixer::set_pitch(int player, double pitch) {
  if (!valid(player)) return;
  Player& p = players_[player];
  catch_up(player);
  p.pitch = clamp_pitch(pitch);
  Command c = player_command(Command::SetPitch, player);
  c.a = p.pitch;
  send(c);
}

double AudioMixer::pitch(int player) const { return valid(player) ? players_[player].pitch : 1.0; }

void AudioMixer::set_volume_db(int player, double db) {
  if (!valid(player)) return;
  Player& p = players_[player];
  catch_up(player);
  p.db = finite_db(db);
  p.fading = false;
  Command c = player_command(Command::SetVolume, player);
  c.a = p.db;
  send(c);
}

void AudioMixer::play(int player, double from_seconds) {
  if (!valid(player)) return;
  Player& p = players_[player];
  if (!std::isfinite(from_seconds) || from_seconds < 0.0) from_seconds = 0.0;
  // The same test as has_sound() on the mixing side, so the record and the voice agree on whether
  // anything will play.
  const bool sound = p.buffer && p.buffer->channels > 0 && p.buffer->rate > 0 && p.buffer->frames() > 0;
  // Read before the generation changes. Play ends a fade but keeps the level reached so far, and
  // the mixing side does the same.
  p.db = volume_db(player);
  p.fading = false;
  if (p.feed) {
    p.playing = !p.feed->drained();
    // A feed cannot seek, so from_seconds has no effect on it and the position goes on from where
    // it was.
    p.position = position(player);
  } else {
    p.playing = sound;
    p.position = sound ? std::min(from_seconds, p.buffer->seconds()) : 0.0;
  }
  Command c = player_command(Command::Play, player);
  c.a = from_seconds;
  send(c);
}

void AudioMixer::stop(int player) {
  if (!valid(player)) return;
  Player& p = players_[player];
  // Taken while the published level still counts, so that stopping in mid-fade does not bring back
  // an older level.
  p.db = volume_db(player);
  p.playing = false;
  p.position = 0.0;
  p.fading = false;
  Command c = player_command(Command::Stop, player);
  send(c);
}

void AudioMixer::fade_to(int player, double target_db, double seconds, bool stop_at_end) {
  if (!valid(player)) return;
  Player& p = players_[player];
  target_db = finite_db(target_db);
  if (!std::isfinite(seconds)) seconds = 0.0;
  catch_up(player);
  // Mirrors the Fade case in apply(): with nothing playing or no time given, the target holds at
  // once, and stop_at_end stops the player now.
  if (!p.playing || seconds <= 0.0) {
    p.db = target_db;
    p.fading = false;
    if (stop_at_end) {
      p.playing = false;
      p.position = 0.0;
    }
  } else {
    p.fading = true;
  }
  Command c = player_command(Command::Fade, player);
  c.a = target_db;
  c.b = seconds;
  c.flag = stop_at_end;
  send(c);
}

// The mixing side's view once it has seen every command for the player;
// until then the main thread's record.
bool AudioMixer::fading(int player) const {
  if (!valid(player)) return false;
  const Engine::Status& s = engine_->status[player];
  // The acquire load comes first, so the relaxed read below cannot give a value older than this
  // generation. The three getters that follow work the same way.
  if (s.gen.load(std::memory_order_acquire) != players_[player].gen) return players_[player].fading;
  return s.fading.load(std::memory_order_relaxed);
}

bool AudioMixer::playing(int player) const {
  if (!valid(player)) return false;
  const Engine::Status& s = engine_->status[player];
  if (s.gen.load(std::memory_order_acquire) != players_[player].gen) return players_[player].playing;
  return s.active.load(std::memory_order_relaxed);
}

double AudioMixer::position(int player) const {
  if (!valid(player)) return 0.0;
  const Engine::Status& s = engine_->status[player];
  if (s.gen.load(std::memory_order_acquire) != players_[player].gen) return players_[player].position;
  return s.position.load(std::memory_order_relaxed);
}

double AudioMixer::volume_db(int player) const {
  if (!valid(player)) return SILENT_DB;
  const Engine::Status& s = engine_->status[player];
  if (s.gen.load(std::memory_order_acquire) != players_[player].gen) return players_[player].db;
  return s.db.load(std::memory_order_relaxed);
}

// --- time ---

void AudioMixer::pump(int64_t now_ms) {
  if (mode_ == Mode::WallClock) {
    if (!wall_started_) {
      wall_started_ = true;
      wall_origin_ms_ = now_ms;
      wall_frames_done_ = 0;
      engine_->process(nullptr, 0);
    } else if (now_ms >= wall_origin_ms_) {
      // Counted from the origin and not from the last call, so rounding does not add up: at 44100
      // Hz, 1 ms is 44 frames but 10 ms is 441.
      const int64_t due = (now_ms - wall_origin_ms_) * rate_ / 1000;
      int64_t lag = due - wall_frames_done_;
      const int64_t cap = 5 * static_cast<int64_t>(rate_);
      if (lag > cap) {
        // After a long pause at most 5 seconds are mixed and the rest is skipped, so the loop
        // below stays bounded. At 48000 Hz a 60 s gap mixes 240000 frames and counts the other
        // 2640000 as done.
        wall_frames_done_ = due - cap;
        lag = cap;
      }
      if (scratch_.empty()) scratch_.resize(2 * kPumpBlock);
      // Applies commands even when no frame is due yet, as with two calls in the same millisecond.
      engine_->process(nullptr, 0);
      while (lag > 0) {
        // Works in blocks that fit scratch_: 12000 due frames become eleven blocks of 1024 and one
        // of 736.
        const int n = static_cast<int>(std::min<int64_t>(lag, kPumpBlock));
        engine_->process(scratch_.data(), n);
        lag -= n;
        wall_frames_done_ += n;
      }
    }
  }
  free_retired();
}

void AudioMixer::render(float* out, int frames) {
  if (frames < 0) frames = 0;
  // Outside Offline mode the engine is driven by the callback or by pump(), so this gives silence
  // and leaves the engine alone.
  if (mode_ != Mode::Offline) {
    if (out != nullptr && frames > 0) std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
    return;
  }
  engine_->process(out, frames);
  free_retired();
}

std::vector<float> AudioMixer::render(int frames) {
  // A negative count gives an empty result; queued commands are still applied in Offline mode.
  std::vector<float> out(2 * static_cast<std::size_t>(std::max(frames, 0)));
  render(out.data(), frames);
  return out;
}

}  // namespace ewt
