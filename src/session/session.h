#pragma once
// Session: the shared service that holds what outlives one match: the
// player's settings and name, the campaign progress, the skirmish choices of
// the title screen, the set-up of the running network game and the one-shot
// flags for the next match. It owns the settings file (settings_file.h).
//
// Every way of starting, restarting, rebuilding or leaving a game goes
// through one of its starters. Each builds a fresh Match, attaches a story
// node where the mode has one, unpauses and makes the match the current
// scene; the App frees the previous scene at the end of the frame, so a
// starter may be called from inside the old match (a resync arrives from its
// lockstep) without pulling the ground from under the caller.
//
// The session sits below the interface, the network and the stories, so it
// reaches them only through what start-up hands it (SessionWiring): the
// hooks of a played match, the scene that shows a match, the title scene,
// the story nodes, and the network client (NetLink).
//
// Saving: save() writes all 18 keys anew after every change of a stored
// value (each slider step, each keystroke of a text field). The file goes
// through the one save writer, which writes a temporary file, flushes it to
// the disk and renames it; a burst of saves waiting in its queue collapses
// into one write, so a slider drag never stalls a frame on the disk. A write
// that fails is logged and leaves the old file as it was. A file that was
// damaged when it was read is first copied to "save.cfg.bad".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/presentation_rng.h"
#include "core/signal.h"
#include "core/value.h"
#include "platform/scene.h"
#include "platform/service.h"
#include "session/settings_file.h"
#include "sim/match_hooks.h"
#include "sim/net_slot.h"
#include "sim/setup_choices.h"

namespace ewt {

class Match;
class Sfx;

// What a story node is made with (the campaign mission, the tutorial).
struct StoryStart {
  std::string mode;        // "mission1" or "tutorial"
  Match* game = nullptr;   // the new match, set up, not yet shown
  bool auto_play = false;  // the scenario runner plays it (`test_bot`)
  Value resume;            // the saved story state of a continued mission; null otherwise
};

// The network client as the session sees it.
class NetLink {
 public:
  virtual ~NetLink() = default;
  // Leaves the room or LAN game (nothing when there is none).
  virtual void leave() = 0;
  // This machine's relay slot; -1 while not in a room.
  virtual int64_t my_slot() const = 0;
};

// What start-up hands the session.
struct SessionWiring {
  // The hooks of a played match: computer players, camps, fog, lockstep,
  // input, HUD, save slot. Empty: the computer players and camps only.
  std::function<MatchHooks()> match_hooks;
  // Sets a match up as the starter planned it. `parts` are the scene's own
  // factories (input, HUD, fog), laid over match_hooks.
  using MatchSetUp = std::function<void(Match& match, const MatchHooks& parts)>;
  // Makes the scene that shows and runs a match: the scene owns the match,
  // gives it its presenter, then calls the set-up once. Null when it could
  // not be made.
  std::function<std::unique_ptr<Scene>(const MatchSetUp&)> match_scene;
  // The title screen.
  std::function<std::unique_ptr<Scene>()> title_scene;
  // The story node of a mode; null for a mode it does not know.
  std::function<std::unique_ptr<StoryBase>(const StoryStart&)> make_story;
  // The modes make_story knows ("mission1", "tutorial").
  std::vector<std::string> story_modes;
};

class Session : public Service {
 public:
  struct Options {
    SessionWiring wiring;
    Sfx* sfx = nullptr;       // the audio settings live there; null keeps them here
    NetLink* net = nullptr;   // null: never in a network game
    bool mobile = false;      // a phone or tablet build
    // The screen's size in pixels and its density in dots per inch (for
    // the automatic HUD size on phones and tablets).
    std::function<Vec2()> screen_pixels;
    std::function<double()> screen_dpi;
    // A stored relay address containing this reads back as "".
    std::string retired_server = EWT_RETIRED_RELAY;
    // Seeds the unseeded generator (tests); empty: from the clock.
    std::optional<uint64_t> rng_seed;
  };

  static constexpr double UI_SIZES[] = {0.0, 1.0, 1.25, 1.5};
  static constexpr double HUD_FIT_W = 1110.0;
  struct VoiceMode {
    const char* key;
    const char* caption;
  };
  static constexpr VoiceMode VOICE_MODES[] = {{"ptt", "Hold to talk"}, {"vox", "Open mic"}, {"off", "Off"}};
  static constexpr int64_t TUTORIAL_SEED = 4242;
  static constexpr int64_t MISSION1_SEED = 1207;
  static constexpr int64_t STRESS_SEED = 4242;

  // Loads the settings file and hands the audio settings to the Sfx.
  explicit Session(Options options);
  ~Session() override;

  // --- what outlives a match ---
  struct Progress {
    bool mission1 = false;  // campaign mission 1 won
    std::string path;       // "honour", "fury", or "" before the choice
    bool tutorial = false;  // tutorial finished
  };
  struct LastMap {
    std::string size;  // "" until a skirmish was started
    int index = -1;
    std::string bandits;  // the camps of that game, for its restart
    bool empty() const { return size.empty(); }
  };

  std::string mode;  // "skirmish", "tutorial", "mission1", "net" or ""
  std::string ai_level = "medium";
  int ai_count = 1;
  std::string map_size = "auto";
  Value map_turn{Dict()};  // size -> last index handed out by next_map
  std::string bandits = "medium";
  LastMap last_map;
  std::string enemy_faction = "human";
  std::string player_faction = "human";
  int64_t seed_value = 0;
  Progress progress;
  bool test_bot = false;
  Value net_setup;  // the running network game's set-up; null outside one
  bool sandbox_next = false;
  bool stress_next = false;
  double stress_scale = 1.0;
  std::string player_name = "Player";
  Value tips_seen{Dict()};
  std::string net_server;
  std::string net_room;
  std::string net_lan_ip;
  std::string voice_mode = "ptt";
  double voice_volume = 1.0;
  double ui_size = 0.0;

  Signal<> ui_size_changed;

  // --- the settings file ---
  // Writes all 18 keys anew (see the header comment).
  void save();
  // Waits until every settings write handed in so far is on the disk.
  static void flush();
  // The values as the file holds them, and back.
  StoredSettings stored() const;
  void apply(const StoredSettings& s);
  // From now on saves keep the online name as it is now, whatever
  // player_name becomes (a scripted run's names hold for that run only).
  void hold_stored_name() { held_name_ = player_name; }

  // --- the settings grid of the title screen ---
  bool music_on() const;
  bool sfx_on() const;
  double music_volume() const;
  double sfx_volume() const;
  void set_music_on(bool on);
  void set_sfx_on(bool on);
  void set_music_volume(double v);
  void set_sfx_volume(double v);  // also plays "click"
  void set_voice_volume(double v);
  // "Auto" or the percentage of ui_size; the next size of UI_SIZES (an
  // unknown one moves to the first), which also emits ui_size_changed.
  std::string ui_size_caption() const;
  void next_ui_size();
  // The caption of voice_mode ("" for an unknown mode); the next mode.
  std::string voice_mode_caption() const;
  void next_voice_mode();
  // "%d%%" of a 0..1.5 value, rounded to the nearest whole percent.
  static std::string percent(double v);

  // --- maps ---
  std::string map_for(int clans) const;
  int next_map(const std::string& size);

  // --- starters ---
  // Each returns whether it switched to a new game.
  bool start_skirmish(const std::string& level, int64_t new_seed = -1, int opponents = -1, bool again = false);
  bool start_sandbox();
  bool start_stress(int clans = 4, double scale = 1.0);
  bool start_tutorial();
  bool start_mission1();
  bool continue_game();
  // Refuses (and leaves the network game) a set-up that cannot be played.
  bool start_net(const Value& setup);
  // Refuses a payload that does not decode to a usable record of this game:
  // the running match then goes on.
  bool net_rebuild(const std::vector<uint8_t>& state, int64_t epoch);
  bool restart();
  bool go_title();
  // A clan whose player left is played by a computer player from now on:
  // a resync builds it with one.
  void hand_to_computer(int clan);

  // The clan of this machine's player in a set-up; 0 when none matches.
  int _my_player(const Value& setup) const;
  // Whether the story node of a mode can be made.
  bool has_story(const std::string& story_mode) const;

  // The match the current scene shows (null for the title or none).
  Match* current_match() const;

  // The scale at which the HUD is drawn for a view of this size.
  double hud_scale(Vec2 view) const;

  // A network set-up that can be played: false with a reason otherwise.
  static bool check_net_setup(const Value& setup, std::string& reason);

  PresentationRng& rng() { return rng_; }
  const Options& options() const { return options_; }

 private:
  // Everything a starter decides before Match::setup.
  struct Plan {
    std::string match_mode = "skirmish";
    int64_t seed = 0;
    std::string level = "medium";
    Value save;
    int opponents = 1;
    SetupChoices choices;
    std::string map_size;  // "" lets set-up choose
    int map_index = -1;
    std::string bandits;   // "" lets set-up choose
    std::vector<NetSlot> slots;
    int64_t epoch = 0;
    std::string story;  // "" for none
    Value resume;
  };

  void load();
  // A scene with its match set up, not shown yet.
  struct Built {
    std::unique_ptr<Scene> scene;
    Match* match = nullptr;
    explicit operator bool() const { return scene != nullptr && match != nullptr; }
  };
  // Builds the game of a plan; empty when its saved data would not restore
  // or its story cannot be made (reason says why).
  Built build(const Plan& plan, std::string& reason);
  bool _switch(Built game);
  void leave_network();
  void play_music(const std::string& track);
  SetupChoices choices_for(const std::string& session_mode) const;

  Options options_;
  PresentationRng rng_;
  // The audio settings while there is no Sfx.
  bool sfx_on_ = true;
  bool music_on_ = true;
  double music_volume_ = 0.8;
  double sfx_volume_ = 0.9;
  // The settings file as it was read, when it was damaged: copied to
  // "save.cfg.bad" before the first save.
  bool backup_due_ = false;
  bool backup_by_rename_ = false;  // it could not even be read
  std::string damaged_text_;
  std::optional<std::string> held_name_;
  // The scene a starter made and its match (the App owns both).
  struct Shown {
    Scene* scene = nullptr;
    Match* match = nullptr;
  };
  mutable Shown shown_;
  mutable Shown next_;
};

}  // namespace ewt
