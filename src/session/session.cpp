/*
 * Turns the player's choices into a running match and keeps the settings in step with their file.
 * A starter fills a Plan, build() makes a scene and sets the match up from inside the scene's
 * callback, and _switch() hands the finished scene to the App. Until _switch() the old scene stays
 * on screen, so a failed build has nothing to undo there. On the settings side load() decodes the
 * file and apply() spreads the values, while the setters change one value and call save(), which
 * encodes the result of stored().
 */
#include "session/session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ai/computer_hooks.h"
#include "core/console.h"
#include "core/format.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "platform/scene.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/save/save_writer.h"
#include "sound/sfx.h"

namespace ewt {

namespace {

void settings_write_done(const SaveResult& r) {
  // Runs on the writer thread; console lines are whole and locked.
  if (!r.ok) Console::warn("settings not saved (the old file stays): %s", r.reason.c_str());
}

// Exact comparison is enough: 0, 1, 1.25 and 1.5 have exact binary forms, so a size taken from the
// table always matches itself. A size such as 1.1 is outside the cycle.
bool in_cycle(double v) {
  for (double s : Session::UI_SIZES) {
    if (v == s) return true;
  }
  return false;
}

}  // namespace

// load() comes last because it reads options_.retired_server and writes to options_.sfx, so the
// options must already be moved in.
Session::Session(Options options) : options_(std::move(options)) {
  if (options_.rng_seed) rng_.seed(*options_.rng_seed);
  load();
}

Session::~Session() = default;

// ---------------------------------------------------------------- settings file

void Session::load() {
  std::string text, reason;
  if (!UserFiles::read_text(SettingsFile::FILE_NAME, text, reason)) {
    // No file: the defaults (the Sfx already has the same ones). A file that
    // is there but cannot be read is kept aside before the first save.
    std::error_code ec;
    const std::string where = UserFiles::path(SettingsFile::FILE_NAME);
    // symlink_status does not follow links, so a link with a missing target still counts as a file
    // that is there. A plain missing file gives no warning and no backup.
    if (!where.empty() && std::filesystem::symlink_status(where, ec).type() != std::filesystem::file_type::not_found &&
        !ec) {
      Console::warn("%s cannot be read (%s): using the defaults", SettingsFile::FILE_NAME, reason.c_str());
      backup_due_ = true;
      // No text was read that could be written out again, so save() has to move the file itself.
      backup_by_rename_ = true;
    }
    return;
  }
  StoredSettings s;
  std::vector<std::string> problems;
  if (!SettingsFile::decode(text, s, problems, options_.retired_server)) {
    for (const std::string& p : problems) Console::warn("%s: %s", SettingsFile::FILE_NAME, p.c_str());
    Console::warn("%s: the rest is kept; the file as it was goes to %s at the next save", SettingsFile::FILE_NAME,
                  SettingsFile::BAD_NAME);
    backup_due_ = true;
    damaged_text_ = std::move(text);
  }
  apply(s);
}

// The audio values come through the getters, so with an Sfx its live values are stored, even if
// something changed them without calling a setter here. tips_seen and map_turn are written as
// empty dictionaries when they hold anything else.
StoredSettings Session::stored() const {
  StoredSettings s;
  s.sfx = sfx_on();
  s.music = music_on();
  s.music_volume = music_volume();
  s.sfx_volume = sfx_volume();
  s.ui_size = ui_size;
  s.tips_seen = tips_seen.is_dict() ? tips_seen : Value(Dict());
  s.voice_mode = voice_mode;
  s.voice_volume = voice_volume;
  s.map_size = map_size;
  s.map_turn = map_turn.is_dict() ? map_turn : Value(Dict());
  s.bandits = bandits;
  s.name = held_name_ ? *held_name_ : player_name;
  s.server = net_server;
  s.room = net_room;
  s.lan_ip = net_lan_ip;
  s.mission1 = progress.mission1;
  s.path = progress.path;
  s.tutorial = progress.tutorial;
  return s;
}

// Only copies: nothing is saved and ui_size_changed is not emitted. The audio values go into the
// members as well as the Sfx, so both start out equal.
void Session::apply(const StoredSettings& s) {
  sfx_on_ = s.sfx;
  music_on_ = s.music;
  music_volume_ = s.music_volume;
  sfx_volume_ = s.sfx_volume;
  if (Sfx* sfx = options_.sfx) {
    sfx->sfx_on = s.sfx;
    sfx->music_on = s.music;
    sfx->music_volume = s.music_volume;
    sfx->sfx_volume = s.sfx_volume;
    sfx->apply_volumes();
  }
  ui_size = s.ui_size;
  tips_seen = s.tips_seen;
  voice_mode = s.voice_mode;
  voice_volume = s.voice_volume;
  map_size = s.map_size;
  map_turn = s.map_turn;
  bandits = s.bandits;
  player_name = s.name;
  net_server = s.server;
  net_room = s.room;
  net_lan_ip = s.lan_ip;
  progress.mission1 = s.mission1;
  progress.path = s.path;
  progress.tutorial = s.tutorial;
}

// The damaged file must be put aside before the new one is queued. The rename happens at once on
// this thread; done after the write, it could carry off the fresh settings instead of the damaged
// ones.
void Session::save() {
  const std::string dir = UserFiles::folder();
  SaveWriter& writer = SaveWriter::shared();
  if (backup_due_) {
    // Cleared before the attempt, so the backup is tried once and later saves go straight to the
    // settings.
    backup_due_ = false;
    if (backup_by_rename_) {
      if (!UserFiles::rename(SettingsFile::FILE_NAME, SettingsFile::BAD_NAME)) {
        Console::warn("%s could not be moved to %s", SettingsFile::FILE_NAME, SettingsFile::BAD_NAME);
      }
    } else {
      writer.write_text_async(dir, SettingsFile::BAD_NAME, std::move(damaged_text_), settings_write_done);
      // A moved-from string has an unspecified value; clearing it makes it surely empty.
      damaged_text_.clear();
    }
  }
  // encode(stored()) runs here, on the calling thread. The writer receives finished text and does
  // not read the session's fields while the game changes them.
  writer.write_text_async(dir, SettingsFile::FILE_NAME, SettingsFile::encode(stored()), settings_write_done);
}

void Session::flush() { SaveWriter::shared().wait_idle(); }

// ---------------------------------------------------------------- settings grid

bool Session::music_on() const { return options_.sfx != nullptr ? options_.sfx->music_on : music_on_; }
bool Session::sfx_on() const { return options_.sfx != nullptr ? options_.sfx->sfx_on : sfx_on_; }
double Session::music_volume() const {
  return options_.sfx != nullptr ? options_.sfx->music_volume : music_volume_;
}
double Session::sfx_volume() const { return options_.sfx != nullptr ? options_.sfx->sfx_volume : sfx_volume_; }

void Session::set_music_on(bool on) {
  music_on_ = on;
  if (options_.sfx != nullptr) options_.sfx->set_music(on);
  save();
}

void Session::set_sfx_on(bool on) {
  sfx_on_ = on;
  if (options_.sfx != nullptr) options_.sfx->sfx_on = on;
  save();
}

void Session::set_music_volume(double v) {
  // std::clamp would let a NaN through, since every comparison with it is false. Such a value is
  // dropped and nothing is saved.
  if (!std::isfinite(v)) return;
  music_volume_ = std::clamp(v, 0.0, 1.0);
  if (options_.sfx != nullptr) {
    options_.sfx->music_volume = music_volume_;
    options_.sfx->apply_volumes();
  }
  save();
}

void Session::set_sfx_volume(double v) {
  if (!std::isfinite(v)) return;
  sfx_volume_ = std::clamp(v, 0.0, 1.0);
  if (options_.sfx != nullptr) {
    options_.sfx->sfx_volume = sfx_volume_;
    options_.sfx->apply_volumes();
    // Played last, after the new volume is in place, so that the click can serve as a sample of
    // it.
    options_.sfx->play("click");
  }
  save();
}

void Session::set_voice_volume(double v) {
  if (!std::isfinite(v)) return;
  // The upper limit is VOICE_VOLUME_MAX instead of the 1.0 of the other two volumes, and no audio
  // object is told: the value is only stored here.
  voice_volume = std::clamp(v, 0.0, SettingsFile::VOICE_VOLUME_MAX);
  save();
}

std::string Session::percent(double v) {
  // NaN and infinity read as "0%". The clamp below keeps the product within 1e8 either way, which
  // fits a long even where that has 32 bits.
  if (!std::isfinite(v)) v = 0.0;
  // 1.15 x 100 is 114.99999999999999: round, never truncate.
  const long n = std::lround(std::clamp(v, -1e6, 1e6) * 100.0);
  return strf("%ld%%", n);
}

std::string Session::ui_size_caption() const { return ui_size == 0.0 ? "Auto" : percent(ui_size); }

void Session::next_ui_size() {
  // The first size is the answer unless the loop finds a successor. The loop stops one entry
  // early, so 1.0 gives 1.25, while 1.5, the last, falls back to 0.0 (Auto), as does a size
  // outside the table.
  double next = UI_SIZES[0];
  if (in_cycle(ui_size)) {
    for (size_t i = 0; i + 1 < std::size(UI_SIZES); ++i) {
      if (UI_SIZES[i] == ui_size) next = UI_SIZES[i + 1];
    }
  }
  ui_size = next;
  // Emitted after the assignment, so a listener that reads ui_size gets the new value.
  ui_size_changed.emit();
  save();
}

std::string Session::voice_mode_caption() const {
  for (const VoiceMode& m : VOICE_MODES) {
    if (voice_mode == m.key) return m.caption;
  }
  return "";
}

void Session::next_voice_mode() {
  std::string next = VOICE_MODES[0].key;
  for (size_t i = 0; i < std::size(VOICE_MODES); ++i) {
    // The remainder wraps the last mode round: "off" is entry 2, and (2 + 1) % 3 is 0, "ptt".
    // voice_mode itself changes only after the loop, so one call cannot step twice. An unknown
    // mode ends at "ptt".
    if (voice_mode == VOICE_MODES[i].key) next = VOICE_MODES[(i + 1) % std::size(VOICE_MODES)].key;
  }
  voice_mode = next;
  save();
}

// A ui_size of 0 or a non-finite one means automatic: 1.0, or on a mobile build a scale by
// physical size. A shorter side of 1080 pixels at 400 dpi is 2.7 inches and gives 1.5; 1600 pixels
// at 264 dpi is about 6.1 inches and gives 1.2. The width of the view then caps the result, chosen
// sizes included.
double Session::hud_scale(Vec2 view) const {
  double scale = std::isfinite(ui_size) ? ui_size : 0.0;
  if (scale == 0.0) {
    scale = 1.0;
    if (options_.mobile && options_.screen_pixels) {
      const Vec2 px = options_.screen_pixels();
      double dpi = options_.screen_dpi ? options_.screen_dpi() : 1.0;
      // Keeps the division below from meeting zero. With 1 dpi the inches equal the pixels, so a
      // screen of ordinary size gets the tablet scale of 1.2.
      if (!std::isfinite(dpi) || dpi < 1.0) dpi = 1.0;
      const double shorter = std::min(px.x, px.y);
      const double inches = std::isfinite(shorter) ? shorter / dpi : 0.0;
      scale = inches < 4.5 ? 1.5 : 1.2;
    }
  }
  const double fit = std::isfinite(view.x) ? view.x / HUD_FIT_W : 1.0;
  // A view 1332 wide allows 1332 / 1110 = 1.2, so a chosen 1.5 is drawn at 1.2. Below 1110 the
  // inner max lifts the limit to 1.0, because std::clamp needs an upper bound no lower than its
  // lower one.
  return std::clamp(scale, 1.0, std::max(1.0, fit));
}

// ---------------------------------------------------------------- maps

std::string Session::map_for(int clans) const { return SetupChoices::map_for(clans, map_size); }

// Steps through the five map indices of one size and saves the position, so the rotation carries
// on in the next run of the game. A size with no stored turn starts from a random index.
int Session::next_map(const std::string& size) {
  if (!map_turn.is_dict()) map_turn = Value(Dict());
  const Value& stored_turn = map_turn.get(size);
  int64_t index = stored_turn.is_int() ? stored_turn.as_int() : rng_.randi_range(0, 4);
  // The double remainder keeps the result in 0 to 4 even for a negative stored value: 4 gives 0,
  // and -3 gives -2, then 3.
  const int next = static_cast<int>(((index + 1) % 5 + 5) % 5);
  map_turn.set(size, Value(next));
  save();
  return next;
}

// ---------------------------------------------------------------- building a match

SetupChoices Session::choices_for(const std::string& session_mode) const {
  SetupChoices c;
  c.session_mode = session_mode;
  c.player_faction = player_faction;
  c.enemy_faction = enemy_faction;
  c.bandits = bandits;
  c.map_size = map_size;
  c.sandbox_next = sandbox_next;
  c.stress_next = stress_next;
  c.stress_scale = stress_scale;
  return c;
}

Session::Built Session::build(const Plan& plan, std::string& reason) {
  Built game;
  if (!has_app() || !options_.wiring.match_scene) {
    reason = "there is no scene to show a match in";
    return game;
  }
  // The restore runs inside set-up; its verdict decides whether the new match
  // may replace the running one.
  const bool has_save = plan.save.is_dict() && plan.save.size() > 0;
  // With a save this starts as false, so a set-up that never reaches the restore hook counts as
  // failed. Without one there is nothing to restore.
  bool restored = !has_save;
  bool made = false;
  std::string why;
  // The callback borrows build()'s locals by reference. The scene has to call it before
  // match_scene() returns and must not keep it for later.
  const SessionWiring::MatchSetUp set_up = [&](Match& match, const MatchHooks& parts) {
    made = true;
    MatchHooks hooks = options_.wiring.match_hooks ? options_.wiring.match_hooks() : computer_hooks();
    // The scene's own parts (input, HUD, fog) on top.
    if (parts.make_controls) hooks.make_controls = parts.make_controls;
    // Only a factory the scene really supplies replaces the one from the wiring; an empty one
    // leaves it alone.
    if (parts.make_hud) hooks.make_hud = parts.make_hud;
    if (parts.make_fog) hooks.make_fog = parts.make_fog;
    if (parts.make_lockstep) hooks.make_lockstep = parts.make_lockstep;
    // The tutorial never saves, and ending it (surrender, a result) must
    // not delete the save of another game: its match has no save slot.
    if (plan.choices.session_mode == "tutorial") hooks.make_save_slot = nullptr;
    if (has_save) {
      hooks.restore = [&restored, &why](Match& m, const Value& data) {
        restored = SaveGame::restore(m, data, &why);
        // A non-empty `why` also marks the build as failed further down, so it is only filled on a
        // failure.
        if (!restored) why = "the saved game does not fit: " + why;
      };
    }
    // These fields go in before setup() runs, because the slots, the epoch and the map index are
    // not among its arguments.
    match.map_size = plan.map_size;
    match.map_index = plan.map_index;
    match.bandits = plan.bandits;
    match.net_slots = plan.slots;
    match.net_epoch = plan.epoch;
    match.setup(plan.match_mode, plan.seed, plan.level, plan.save, plan.opponents, plan.choices, hooks);
    game.match = &match;
    // A story is attached only to a match that is set up and, where there was a save, restored; it
    // receives that match through start.game.
    if (!restored || plan.story.empty()) return;
    StoryStart start;
    start.mode = plan.story;
    start.game = &match;
    start.auto_play = test_bot;
    start.resume = plan.resume;
    match.story = options_.wiring.make_story ? options_.wiring.make_story(start) : nullptr;
    if (!match.story) why = "the " + plan.story + " is not part of this build";
  };
  // Checked before any scene is made, so a mode without a story node costs no set-up.
  if (!plan.story.empty() && !has_story(plan.story)) {
    reason = "the " + plan.story + " is not part of this build";
    return game;
  }
  game.scene = options_.wiring.match_scene(set_up);
  // `made` tells a scene that never called the set-up from one whose set-up ran and failed, where
  // `why` holds the reason.
  if (!made || !game.scene) {
    reason = "the match scene could not be made";
  } else if (!restored || !why.empty()) {
    reason = why;
  } else if (game.match != nullptr) {
    return game;
  }
  game.scene.reset();  // never shown: freed at once
  // The match belonged to the scene just freed. Clearing the pointer makes the returned Built test
  // false and leaves nothing dangling.
  game.match = nullptr;
  return game;
}

bool Session::_switch(Built game) {
  if (!game) return false;
  // Both pointers are noted before the scene is moved away, since game.scene is null afterwards.
  // They wait in next_ until the App really shows that scene.
  next_ = Shown{game.scene.get(), game.match};
  app().set_paused(false);
  app().change_scene(std::move(game.scene));
  return true;
}

// A scene change does not have to take effect at once. While the old scene is still current,
// shown_ answers with the old match; the first call that finds the new scene current moves next_
// into shown_. A scene that is neither, such as the title, gives null. The two fields are mutable
// because this const getter does that hand-over.
Match* Session::current_match() const {
  if (!has_app()) return nullptr;
  const Scene* now = app().scene();
  if (now == nullptr) return nullptr;
  if (next_.scene == now) {
    shown_ = next_;
    next_ = Shown{};
  }
  return shown_.scene == now ? shown_.match : nullptr;
}

// Also returns this machine to clan 0, the player's clan in a game without a network. start_net()
// and net_rebuild() do not call this, as they need the room to stay open.
void Session::leave_network() {
  if (options_.net != nullptr) options_.net->leave();
  net_setup = Value();
  Defs::LOCAL = 0;
}

void Session::play_music(const std::string& track) {
  if (options_.sfx != nullptr) options_.sfx->play_music(track);
}

// A mode listed in story_modes still counts as absent when there is no factory to make its node.
bool Session::has_story(const std::string& story_mode) const {
  if (!options_.wiring.make_story) return false;
  const auto& modes = options_.wiring.story_modes;
  return std::find(modes.begin(), modes.end(), story_mode) != modes.end();
}

// ---------------------------------------------------------------- starters

bool Session::start_skirmish(const std::string& level, int64_t new_seed, int opponents, bool again) {
  leave_network();
  mode = "skirmish";
  ai_level = level;
  // Zero or less keeps the earlier count. The limit is one below MAX_CLANS because the player's
  // own clan takes a place.
  if (opponents > 0) ai_count = std::clamp(opponents, 1, Defs::MAX_CLANS - 1);
  // Any negative seed asks for a random one. The result is kept in seed_value, which is what
  // restart() passes back in.
  seed_value = new_seed >= 0 ? new_seed : rng_.randi_range(0, 99999);

  Plan plan;
  plan.seed = seed_value;
  plan.level = level;
  plan.opponents = ai_count;
  plan.choices = choices_for("skirmish");
  const int clans = ai_count + 1;
  // Tested first because a restart also passes a seed of 0 or more and would otherwise fall into
  // the given-seed branch, losing the size, index and camps of the game being replayed.
  if (again && !last_map.empty()) {
    plan.map_size = last_map.size;
    plan.map_index = last_map.index;
    plan.bandits = last_map.bandits;
  } else if (new_seed < 0) {
    // Only this branch advances the saved rotation; restarts and given seeds leave it where it
    // was.
    plan.map_size = map_for(clans);
    plan.map_index = next_map(plan.map_size);
  } else {
    // A given seed: the size from the setting (auto reads as medium), the
    // index from the seed (set-up derives it).
    std::string size = map_size == "auto" ? "medium" : map_size;
    // When the chosen size has too few spots, 5 clans move to "medium" and 7 to "large". map_index
    // stays at -1.
    if (clans > SetupChoices::spots_for(size)) size = clans <= 6 ? "medium" : "large";
    plan.map_size = size;
  }
  std::string reason;
  Built game = build(plan, reason);
  // The one-shot layouts are used up by this set-up.
  sandbox_next = false;
  // Cleared whether or not the build worked, so a failed sandbox or stress start cannot leak its
  // layout into the next skirmish. The plan already holds its own copy of the flags.
  stress_next = false;
  if (!game) {
    Console::warn("the skirmish cannot start: %s", reason.c_str());
    return false;
  }
  // Read back from the match instead of the plan, which may still hold -1 or "" for what set-up
  // chose itself.
  last_map.size = game.match->map_size;
  last_map.index = game.match->map_index;
  last_map.bandits = game.match->bandits;
  if (!_switch(std::move(game))) return false;
  play_music("village");
  return true;
}

bool Session::start_sandbox() {
  // Must be set before the call, because choices_for() copies the flag into the plan there.
  sandbox_next = true;
  return start_skirmish("easy", -1, 1);
}

bool Session::start_stress(int clans, double scale) {
  stress_next = true;
  stress_scale = scale;
  // One clan or fewer leaves the number of opponents as it was.
  return start_skirmish("easy", STRESS_SEED, clans - 1);
}

bool Session::start_tutorial() {
  leave_network();
  mode = "tutorial";
  ai_count = 1;
  Plan plan;
  plan.seed = TUTORIAL_SEED;
  plan.level = "easy";
  plan.opponents = 1;
  plan.choices = choices_for("tutorial");
  // Cleared in the plan's copy only: a one-shot flag that is waiting in the session stays there
  // for the next skirmish.
  plan.choices.sandbox_next = false;
  plan.choices.stress_next = false;
  plan.story = "tutorial";
  std::string reason;
  Built game = build(plan, reason);
  if (!game) {
    Console::warn("the tutorial cannot start: %s", reason.c_str());
    return false;
  }
  if (!_switch(std::move(game))) return false;
  play_music("village");
  return true;
}

bool Session::start_mission1() {
  leave_network();
  mode = "mission1";
  Plan plan;
  // The mission has a match mode of its own, whereas the tutorial runs in the default "skirmish"
  // mode with a story on top.
  plan.match_mode = "mission1";
  plan.seed = MISSION1_SEED;
  plan.level = "medium";
  plan.opponents = 1;
  plan.choices = choices_for("mission1");
  plan.choices.sandbox_next = false;
  plan.choices.stress_next = false;
  plan.story = "mission1";
  std::string reason;
  Built game = build(plan, reason);
  if (!game) {
    Console::warn("the campaign cannot start: %s", reason.c_str());
    return false;
  }
  return _switch(std::move(game));  // the mission chooses its own music
}

bool Session::continue_game() {
  const Value data = SaveGame::read();
  // No usable record means there is nothing to continue, so the player goes to the title and the
  // mode, level and seed are not touched.
  if (!data.is_dict() || data.size() == 0) {
    go_title();
    return false;
  }
  leave_network();
  mode = data.get_string("mode", "skirmish");
  ai_level = data.get_string("ai_level", "medium");
  seed_value = data.get_int("seed", 0);

  Plan plan;
  plan.seed = seed_value;
  plan.save = data;
  plan.choices = choices_for(mode);
  plan.choices.sandbox_next = false;
  plan.choices.stress_next = false;
  if (mode == "mission1") {
    plan.match_mode = "mission1";
    plan.level = "medium";
    plan.story = "mission1";
    plan.resume = data.get("story");
    // A continued mission always resumes, even from an empty or damaged record.
    if (!plan.resume.is_dict()) plan.resume = Value(Dict());
  } else {
    plan.level = ai_level;
  }
  std::string reason;
  Built game = build(plan, reason);
  if (!game) {
    Console::warn("the saved game cannot be continued: %s", reason.c_str());
    // Unlike the other starters, which stay where they are when a build fails, this one goes to
    // the title.
    go_title();
    return false;
  }
  Match* match = game.match;
  if (mode != "mission1") {
    // Restart after Continue replays this very game from its beginning: the
    // same map, opponents, factions and camps, not those of the last
    // skirmish set up from the menu.
    last_map.size = match->map_size;
    last_map.index = match->map_index;
    last_map.bandits = match->bandits;
    ai_count = match->ai_count;
    if (!match->players.empty()) player_faction = match->players[0].faction;
    // Player 0 is the user, so the opponents start at 1. One goblin and one human clan make
    // "mixed", goblins alone "goblin"; anything else, no opponents included, reads as "human".
    bool goblins = false, humans = false;
    for (size_t p = 1; p < match->players.size(); ++p) {
      (match->players[p].faction == "goblin" ? goblins : humans) = true;
    }
    enemy_faction = goblins && humans ? "mixed" : goblins ? "goblin" : "human";
  }
  if (!_switch(std::move(game))) return false;
  play_music("village");
  return true;
}

// The set-up comes from another machine, so the type of each entry is checked before its value is
// used. The rules of play are checked last, by validate_net_setup().
bool Session::check_net_setup(const Value& setup, std::string& reason) {
  if (!setup.is_dict()) {
    reason = "the set-up is not a record";
    return false;
  }
  if (!setup.get("seed").is_int()) {
    reason = "the set-up has no whole-number seed";
    return false;
  }
  const Value& slots_v = setup.get("slots");
  if (!slots_v.is_array()) {
    reason = "the set-up has no list of clans";
    return false;
  }
  std::vector<NetSlot> slots;
  for (const Value& s : slots_v.array()) {
    if (!s.is_dict()) {
      reason = "a clan of the set-up is not a record";
      return false;
    }
    slots.push_back(NetSlot::from_value(s));
  }
  for (const char* key : {"level", "size", "bandits"}) {
    const Value& v = setup.get(key);
    if (!v.is_null() && !v.is_string()) {
      reason = strf("the set-up's \"%s\" is not a text", key);
      return false;
    }
  }
  const Value& map = setup.get("map");
  // A missing map passes and is later read as -1, which leaves the choice to set-up. The range is
  // checked on the 64-bit value, so the cast to int in start_net() cannot cut a large number down
  // to a valid index.
  if (!map.is_null() && (!map.is_int() || map.as_int() < -1 || map.as_int() > 4)) {
    reason = "the set-up's map index is not one of -1 to 4";
    return false;
  }
  // The fallbacks for camps and size are the ones start_net() uses, so what is checked here is
  // what gets built.
  return validate_net_setup(slots, setup.get_string("level"), setup.get_string("bandits", "medium"),
                            setup.get_string("size", "medium"), reason);
}

int Session::_my_player(const Value& setup) const {
  const int64_t mine = options_.net != nullptr ? options_.net->my_slot() : -1;
  static const Array none;
  const Array& slots = setup.is_dict() ? setup.get_array("slots") : none;
  // The position in the list is the clan number, and the first human slot with this machine's
  // relay slot wins. With slots of peers 5, 2 and 7, a machine in relay slot 2 plays clan 1.
  for (size_t i = 0; i < slots.size(); ++i) {
    const NetSlot s = NetSlot::from_value(slots[i]);
    if (s.human && s.peer == mine) return static_cast<int>(i);
  }
  Console::warn("no clan of the set-up is played from this machine (relay slot %lld): playing clan 0",
                static_cast<long long>(mine));
  return 0;
}

bool Session::start_net(const Value& setup) {
  std::string reason;
  // Checked before any field changes, so a refused set-up leaves net_setup, mode and Defs::LOCAL
  // as they were.
  if (!check_net_setup(setup, reason)) {
    if (options_.net != nullptr) options_.net->leave();
    Console::line("net", "the host's match cannot be played: %s", reason.c_str());
    return false;
  }
  net_setup = setup;
  mode = "net";
  // Set ahead of build(), so that whatever runs during set-up already sees the clan this machine
  // plays.
  Defs::LOCAL = _my_player(setup);

  Plan plan;
  for (const Value& s : setup.get_array("slots")) plan.slots.push_back(NetSlot::from_value(s));
  plan.seed = setup.get_int("seed");
  plan.level = setup.get_string("level");
  plan.opponents = static_cast<int>(plan.slots.size()) - 1;
  plan.map_size = setup.get_string("size", "medium");
  plan.map_index = static_cast<int>(setup.get_int("map", -1));
  plan.bandits = setup.get_string("bandits", "medium");
  // Nothing of this machine's own choices: every machine builds the same game.
  plan.choices = SetupChoices();
  plan.choices.bandits = plan.bandits;
  plan.choices.map_size = plan.map_size;
  seed_value = plan.seed;
  Built game = build(plan, reason);
  if (!game) {
    Console::line("net", "the host's match cannot be built: %s", reason.c_str());
    return false;
  }
  if (!_switch(std::move(game))) return false;
  play_music("village");
  return true;
}

// Replaces the running network match with one restored from the state received. The checks form a
// chain in which a non-empty reason means refusal, and nothing of the running match is touched
// before the final _switch().
bool Session::net_rebuild(const std::vector<uint8_t>& state, int64_t epoch) {
  Value data;
  std::string reason;
  const size_t slot_count = net_setup.is_dict() ? net_setup.get_array("slots").size() : 0;
  if (slot_count == 0) {
    reason = "there is no network game";
  } else if (!SaveGame::decode_payload(state, data, reason)) {
    // reason given
  } else if (data.get_string("mode") != "skirmish") {
    reason = "the battle is not a network game";
  } else if (data.get_array("players").size() != slot_count) {
    reason = strf("the battle has %zu clans, the game %zu", data.get_array("players").size(), slot_count);
  } else {
    // Whatever the decoding may have left in `reason` is dropped, since the test below takes any
    // text as a refusal.
    reason.clear();
  }
  if (!reason.empty()) {
    Console::line("net", "resync refused, the match goes on: %s", reason.c_str());
    return false;
  }
  // Each machine keeps its own view: camera and seen fog.
  if (const Match* now = current_match()) {
    const Vec2 pos = now->view != nullptr ? now->view->view_position() : now->cam.pos;
    const double zoom = now->view != nullptr ? now->view->view_zoom() : now->view_zoom;
    // Overwrites the camera that came with the state, and must happen before `data` is moved into
    // the plan.
    data.set("camera", Value::array_of({Value(pos), Value(zoom)}));
    if (now->fog) {
      Value seen = now->fog->saved_fog();
      if (!seen.is_null()) data.set("fog", std::move(seen));
    }
  }
  Plan plan;
  for (const Value& s : net_setup.get_array("slots")) plan.slots.push_back(NetSlot::from_value(s));
  // A clan the battle has a computer player for (its player left) is built
  // as a computer clan, so set-up gives it its computer player and the
  // restore its memory; it stays a human clan for its houses, as before.
  std::vector<int> taken_over;
  for (const Value& ai : data.get_array("ais")) {
    const int64_t clan = ai.get_int("player", -1);
    if (clan < 0 || clan >= static_cast<int64_t>(plan.slots.size())) continue;
    NetSlot& slot = plan.slots[static_cast<size_t>(clan)];
    // Skips slots that are computer clans already, so taken_over lists just the ones changed here,
    // each of them once.
    if (!slot.human) continue;
    slot.human = false;
    taken_over.push_back(static_cast<int>(clan));
  }
  plan.epoch = epoch;
  plan.seed = data.get_int("seed");
  plan.level = data.get_string("ai_level", "medium");
  // The last use of `data`: the seed and level above have to be read before this move empties it.
  plan.save = std::move(data);
  plan.opponents = static_cast<int>(slot_count) - 1;
  plan.choices = SetupChoices();
  plan.choices.bandits = net_setup.get_string("bandits", "medium");
  Built game = build(plan, reason);
  if (!game) {
    Console::line("net", "resync refused, the match goes on: %s", reason.c_str());
    return false;
  }
  // The slots told set-up that these clans are computer clans, so they are put back among the
  // humans afterwards. If clan 2 was taken over and the list is 0, 3, it becomes 0, 2, 3; the
  // search prevents duplicates and the sort restores ascending order.
  for (int clan : taken_over) {
    std::vector<int>& humans = game.match->humans;
    if (std::find(humans.begin(), humans.end(), clan) == humans.end()) humans.push_back(clan);
    std::sort(humans.begin(), humans.end());
  }
  return _switch(std::move(game));
}

// Changes only the stored set-up, not the running match; net_rebuild() reads the slots from there.
// A clan number outside the list is ignored.
void Session::hand_to_computer(int clan) {
  if (!net_setup.is_dict() || !net_setup.get("slots").is_array()) return;
  // find_mut() is dereferenced without a test because the line above has established that "slots"
  // is there and is an array.
  Array& slots = net_setup.dict_mut().find_mut("slots")->array_mut();
  if (clan < 0 || static_cast<size_t>(clan) >= slots.size() || !slots[static_cast<size_t>(clan)].is_dict()) return;
  Value& slot = slots[static_cast<size_t>(clan)];
  slot.set("human", Value(false));
  slot.set("peer", Value(-1));
}

bool Session::restart() {
  // The -1 keeps ai_count, and the final true asks for the map and camps in last_map. A network
  // game matches none of these modes and ends at the title.
  if (mode == "skirmish") return start_skirmish(ai_level, seed_value, -1, true);
  if (mode == "mission1") return start_mission1();
  if (mode == "tutorial") return start_tutorial();
  return go_title();
}

bool Session::go_title() {
  leave_network();
  // With both records cleared, current_match() gives null at once, even while the old match's
  // scene is still the current one.
  shown_ = Shown{};
  next_ = Shown{};
  if (!has_app()) return false;
  app().set_paused(false);
  if (!options_.wiring.title_scene) {
    Console::warn("no title screen to return to");
    return false;
  }
  app().change_scene(options_.wiring.title_scene());
  return true;
}

}  // namespace ewt
