/*
 * Builds a name index of loaded effects once, then answers play requests from a pool of mixer
 * players and moves music between two others. Effects and voice lines both end in play_sound,
 * which checks the setting, index, hearing test and repeat guard before it takes a free player;
 * voice adds its own gate in front. Music flips current_ between two players, each paired with a
 * slot in streams_ that may hold a decoder and its feed. The owner has to call frame() regularly,
 * because that is where decoded music is topped up and the mixer is pumped.
 */
#include "sound/sfx.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/assets.h"

namespace ewt {

const std::array<Sfx::Tuning, 46> Sfx::TUNE{{
    {"explosion", 0.6, 0.0},
    {"boom", 0.5, -2.0},
    {"collapse", 0.7, -2.0},
    {"death", 0.8, -6.0},
    {"death_goblin", 1.35, -4.0},
    {"goblin_yell", 1.4, -6.0},
    {"horn_goblin", 0.8, -2.0},
    {"bow", 1.0, -8.0},
    {"arrow_hit", 1.0, -10.0},
    {"hit_sword", 1.0, -7.0},
    {"hit_goblin", 1.0, -7.0},
    {"swing", 1.0, -11.0},
    {"draw", 1.0, -6.0},
    {"throw", 1.2, -8.0},
    {"work_axe", 1.0, -16.0},
    {"work_pickaxe", 1.0, -16.0},
    {"work_knife", 1.0, -16.0},
    {"work_hammer", 1.0, -15.0},
    {"gather_wood", 1.0, -12.0},
    {"gather_gold", 1.0, -12.0},
    {"gather_food", 1.0, -12.0},
    {"deposit", 1.0, -10.0},
    {"select", 1.0, -6.0},
    {"order", 1.0, -6.0},
    {"talk", 1.0, -12.0},
    {"click", 1.0, -4.0},
    {"enter", 1.0, -6.0},
    {"error", 1.0, -8.0},
    {"mend", 0.9, -2.0},
    {"voice_ok", 1.0, -3.0},
    {"voice_go", 1.0, -3.0},
    {"voice_ready", 1.0, -3.0},
    {"voice_built", 1.0, -3.0},
    {"voice_enemy", 1.0, -3.0},
    {"voice_charge", 1.0, -5.0},
    {"voice_alarm", 1.0, -2.0},
    {"voice_cant", 1.0, -4.0},
    {"voice_die", 1.0, -9.0},
    {"voice_low_food_human", 1.0, -2.0},
    {"voice_low_wood_human", 1.0, -2.0},
    {"voice_low_gold_human", 1.0, -2.0},
    {"voice_low_food_goblin", 1.0, -2.0},
    {"voice_low_wood_goblin", 1.0, -2.0},
    {"voice_low_gold_goblin", 1.0, -2.0},
    {"voice_cap_human", 1.0, -2.0},
    {"voice_cap_goblin", 1.0, -2.0},
}};

namespace {

Sfx* g_instance = nullptr;

// Digits with an optional leading sign.
bool is_integer(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  // A bare sign or nothing at all is no number; without this test all_of would accept the empty
  // rest.
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Sfx::Clock steady_ms() {
  const auto start = std::chrono::steady_clock::now();
  return [start] {
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
}

}  // namespace

// The assets are kept by reference and used again by play_music, so they must outlive this object.
// Buses come first, since players are created on them and apply_volumes addresses them.
Sfx::Sfx(std::unique_ptr<AudioMixer> mixer, Assets& assets, const std::vector<std::string>& user_args,
         Clock clock)
    : mixer_(std::move(mixer)), assets_(assets), clock_(clock ? std::move(clock) : steady_ms()) {
  // With a mixer guaranteed here, the other methods use mixer_ without a null check.
  if (!mixer_) mixer_ = std::make_unique<AudioMixer>(AudioMixer::Offline);
  if (g_instance == nullptr) g_instance = this;

  music_bus_ = mixer_->add_bus("Music");
  effects_bus_ = mixer_->add_bus("Effects");
  voice_bus_ = mixer_->add_bus("Voice");
  if (music_bus_ < 0) music_bus_ = AudioMixer::MASTER;
  if (voice_bus_ < 0) voice_bus_ = AudioMixer::MASTER;
  if (effects_bus_ < 0) effects_bus_ = AudioMixer::MASTER;

  for (int i = 0; i < EFFECT_PLAYERS; ++i) {
    const int p = mixer_->create_player(effects_bus_);
    // A refused player is left out, so the pool can be smaller than EFFECT_PLAYERS.
    if (p >= 0) effects_.push_back(p);
  }
  for (int& p : music_) {
    p = mixer_->create_player(music_bus_);
    mixer_->set_volume_db(p, MUSIC_DB);
  }
  apply_volumes();
  build_index();

  bool mute = std::getenv("EWT_MUTE") != nullptr;
  for (const std::string& arg : user_args) {
    if (arg.rfind("--", 0) == 0) mute = true;
  }
  if (mute) mixer_->set_bus_mute(AudioMixer::MASTER, true);
}

Sfx::~Sfx() {
  // A later Sfx never took the pointer, so its end must not clear the first one's. A survivor does
  // not take over either.
  if (g_instance == this) g_instance = nullptr;
}

Sfx* Sfx::instance() { return g_instance; }

// "hit_sword_2.wav" has the stem "hit_sword_2", and its last part "2" is a number, so the result
// is "hit_sword". "work_axe.ogg" stays "work_axe". The extension must match in lower case.
std::string Sfx::sound_name_of(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view ext = file_name.substr(dot + 1);
  if (std::find(EXTS.begin(), EXTS.end(), ext) == EXTS.end()) return {};
  std::string_view stem = file_name.substr(0, dot);
  const size_t cut = stem.rfind('_');
  // An empty first part would name nothing; such a file keeps its whole stem.
  if (cut != std::string_view::npos && cut > 0 && is_integer(stem.substr(cut + 1))) stem = stem.substr(0, cut);
  return std::string(stem);
}

void Sfx::build_index() {
  const std::string dir(SFX_DIR);
  for (const std::string& file : assets_.list_folder(dir)) {
    std::string name = sound_name_of(file);
    if (name.empty()) continue;
    auto sound = assets_.load_sound(dir + file);
    if (!sound) continue;  // the facade has said why
    // The entry is created only once a sound has loaded, so an indexed name has at least one
    // variant. Files with the same stem but different extensions also become variants of one name.
    index_[name].push_back(std::move(sound));
  }
}

bool Sfx::has(std::string_view sound) const { return index_.find(sound) != index_.end(); }

const std::vector<std::shared_ptr<const SoundBuffer>>& Sfx::variants(std::string_view sound) const {
  static const std::vector<std::shared_ptr<const SoundBuffer>> none;
  auto it = index_.find(sound);
  return it == index_.end() ? none : it->second;
}

std::vector<std::string> Sfx::sound_names() const {
  std::vector<std::string> names;
  for (const auto& entry : index_) names.push_back(entry.first);
  return names;
}

Sfx::Tuning Sfx::tuning(std::string_view sound) {
  for (const Tuning& t : TUNE) {
    if (t.name == sound) return t;
  }
  // The name is a view of the caller's text, so it must not be kept longer than that text.
  return Tuning{sound, 1.0, 0.0};
}

bool Sfx::play(const std::string& sound, double volume_db) { return play_sound(sound, std::nullopt, volume_db); }

bool Sfx::play(const std::string& sound, std::optional<Vec2> pos, double volume_db) {
  return play_sound(sound, pos, volume_db);
}

bool Sfx::play_sound(const std::string& sound, std::optional<Vec2> pos, double volume_db) {
  if (!sfx_on) return false;
  auto found = index_.find(sound);
  if (found == index_.end() || found->second.empty()) return false;
  if (pos && hearing_ && !hearing_(*pos)) return false;

  const int64_t t = now();
  auto last = last_play_.find(sound);
  // The clock may start at 0, so a sound never played counts as played at -1000, well clear of the
  // guard.
  const int64_t last_ms = last == last_play_.end() ? -1000 : last->second;
  if (t - last_ms < REPEAT_GUARD_MS) return false;
  // The guard is set before a player is sought, so a request that finds the whole pool busy also
  // counts. After a request accepted at 100, the same name is refused up to 169 and accepted from
  // 170, whichever variant was drawn.
  last_play_[sound] = t;

  const Tuning tune = tuning(sound);
  bool started = false;
  for (int p : effects_) {
    if (mixer_->playing(p)) continue;
    const auto& list = found->second;
    const uint32_t draw = rng_.randi();
    const size_t variant = draw % list.size();
    const double spread = rng_.randf_range(PITCH_SPREAD_MIN, PITCH_SPREAD_MAX);
    mixer_->set_stream(p, list[variant]);
    mixer_->set_volume_db(p, tune.db + volume_db);
    mixer_->set_pitch(p, tune.pitch * spread);
    mixer_->play(p);
    started = true;
    break;
  }
  for (const Layer& layer : LAYERS) {
    // The layer goes through the whole path with its own tuning and player. "boom" has no layer
    // itself, which ends the recursion.
    if (layer.sound == sound && play_sound(std::string(layer.layer), pos, volume_db)) started = true;
  }
  return started;
}

bool Sfx::voice(const std::string& sound, int64_t every_ms, int64_t hold_ms, std::optional<Vec2> pos) {
  if (!sfx_on || !has(sound)) return false;
  const int64_t t = now();
  if (t < voice_busy_until_) return false;
  auto last = last_voice_.find(sound);
  const int64_t last_ms = last == last_voice_.end() ? -1000000 : last->second;
  if (t - last_ms < every_ms) return false;
  // Both gate times move only after this succeeds. With the defaults, a line started at 1000
  // blocks other lines until 1900 and itself until 2500.
  if (!play_sound(sound, pos, 0.0)) return false;
  last_voice_[sound] = t;
  voice_busy_until_ = t + hold_ms;
  return true;
}

void Sfx::play_music(const std::string& track, double fade) {
  if (track == track_) return;
  track_ = track;
  std::shared_ptr<const SoundBuffer> stream;
  std::unique_ptr<SoundDecoder> decoder;
  if (!track.empty()) {
    for (std::string_view ext : EXTS) {
      const std::string path = std::string(MUSIC_DIR) + track + "." + std::string(ext);
      if (!assets_.exists(path)) continue;
      decoder = assets_.open_sound_stream(path);  // a real compressed file streams
      if (!decoder) stream = assets_.load_sound(path);
      // Only the first extension that exists is tried, even if it yields no sound.
      break;
    }
  }
  const int old = music_[current_];
  // The flip happens for an empty track too. The old player's slot is left alone, so frame() can
  // keep feeding it while it fades out.
  current_ ^= 1;
  const int cur = music_[current_];
  if (mixer_->playing(old)) mixer_->fade_to(old, AudioMixer::SILENT_DB, fade, true);
  MusicStream& slot = streams_[current_];
  slot = MusicStream{};
  track_ready_ = stream != nullptr || decoder != nullptr;
  if (!track_ready_) return;  // a fade-out (or a track that is nowhere)

  // A new stream cancels whatever fade the reused player was still running.
  if (decoder) {
    // A file can always start again from its beginning.
    slot.decoder = std::move(decoder);
    slot.loop = track != "defeat";
    restart_stream(current_);
  } else {
    // Read before the move below empties the pointer.
    const bool loop = stream->loop && track != "defeat";
    mixer_->set_stream(cur, std::move(stream));
    mixer_->set_loop(cur, loop);
  }
  // Silence is set before play so the fade-in starts from nothing. With music off the track stays
  // loaded, ready for set_music.
  mixer_->set_volume_db(cur, AudioMixer::SILENT_DB);
  if (music_on) {
    mixer_->play(cur);
    mixer_->fade_to(cur, MUSIC_DB, fade);
  }
}

void Sfx::set_music(bool on) {
  music_on = on;
  const int cur = music_[current_];
  if (on && track_ready_) {
    if (streams_[current_].decoder) restart_stream(current_);
    mixer_->set_volume_db(cur, MUSIC_DB);
    mixer_->play(cur);
    return;
  }
  // Also reached when switching on without a ready track. track_ and track_ready_ are kept, so a
  // later switch on can restart the music.
  for (int p : music_) mixer_->stop(p);
}

void Sfx::apply_volumes() {
  // NaN and infinities become 0, as clamp would let NaN through; 1.7 becomes 1.0, which is 0 dB.
  auto level = [](double v) { return linear_to_db(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0); };
  mixer_->set_bus_volume_db(music_bus_, level(music_volume));
  mixer_->set_bus_volume_db(effects_bus_, level(sfx_volume));
}

void Sfx::restart_stream(int which) {
  MusicStream& slot = streams_[which & 1];
  if (!slot.decoder) return;
  if (!slot.decoder->rewind()) {
    slot.decoder.reset();
    return;
  }
  // A fresh feed drops samples left from the earlier position and any finished mark, which would
  // make top_up return at once.
  slot.feed = std::make_shared<SampleFeed>(slot.decoder->rate(), slot.decoder->channels(), STREAM_AHEAD);
  mixer_->set_feed(music_[which & 1], slot.feed);
  top_up(slot);
}

// Fills the feed until it has no space. A looping track of 5000 frames with room for 10000 is read
// to its end, rewound and read again, so the join falls inside the feed without a gap. The buffer
// counts floats, frames times channels, while room and n count frames.
void Sfx::top_up(MusicStream& stream) {
  if (!stream.decoder || !stream.feed || stream.feed->finished()) return;
  constexpr int kBlock = 4096;
  std::vector<float> block(static_cast<std::size_t>(kBlock) * static_cast<std::size_t>(stream.decoder->channels()));
  bool rewound = false;  // a file that gives nothing after a rewind ends
  for (;;) {
    const int room = stream.feed->space();
    if (room <= 0) return;
    const int n = stream.decoder->read(block.data(), std::min(room, kBlock));
    if (n > 0) {
      stream.feed->write(block.data(), n);
      rewound = false;
      continue;
    }
    // The flag is cleared only by real samples, so an empty looping file ends instead of rewinding
    // forever.
    if (n == 0 && stream.loop && !rewound && stream.decoder->rewind()) {
      rewound = true;
      continue;
    }
    stream.feed->finish();  // the end (or broken data): the player stops when it has played it
    return;
  }
}

void Sfx::frame(double dt) {
  (void)dt;
  // Topping up first lets the pump find fresh samples.
  for (MusicStream& stream : streams_) top_up(stream);
  mixer_->pump(now());
}

}  // namespace ewt
