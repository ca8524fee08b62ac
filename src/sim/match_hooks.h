#pragma once
// The subsystems a match creates during set-up but that are written
// elsewhere (computer players, goblin camps, lockstep, fog, input, HUD,
// stories, the save restorer). Each is an abstract interface with just the
// operations the match calls; MatchHooks carries the factories. A missing or
// empty factory gives a stand-in that does nothing, so the rules build and
// test on their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/net_slot.h"

namespace ewt {

class Match;

// The decision maker of one computer clan.
class AiPlayerBase {
 public:
  virtual ~AiPlayerBase() = default;
  virtual void setup(Match& match, int player, const std::string& level) = 0;
  virtual void tick(double delta) = 0;
  virtual int player() const = 0;
  // Factor on its peasants' work speed.
  virtual double gather_rate() const = 0;
  // One of its clan's entities worth `value` was destroyed by `by_owner`.
  virtual void note_loss(int by_owner, int64_t value) = 0;
  // --- computer players ---
  // The memory a save keeps, and its restore into a freshly set-up player.
  virtual Value to_value() const { return Value(); }
  virtual void from_value(const Value& /*saved*/) {}
  // Makes the next tick think at once (the scenario runner, tests).
  virtual void force_think() {}
};

// The neutral goblin camps and their raids.
class HordeBase {
 public:
  virtual ~HordeBase() = default;
  virtual void setup(Match& match, bool raids, bool refill, double first_raid) = 0;
  virtual void tick(double delta) = 0;
  std::string level = "medium";
  double next_raid = 0.0;  // match time of the next raid; infinity for none
  // --- goblin camps ---
  // Switches the campaign, the tutorial and the runner may turn off.
  bool raids = true;    // raids are sent
  bool refill = true;   // lost guards are replaced (and camps may grow)
  bool grow = true;     // camps may grow
  int64_t raid_n = 0;   // raids sent so far
  // The saved part: {"next_raid": real (may be infinite), "raid_n": int}.
  virtual Value to_value() const;
  // Reads a saved record; a missing or mistyped entry keeps the current value.
  virtual void from_value(const Value& v);
};

// The turn exchange of a network match.
class LockstepBase {
 public:
  virtual ~LockstepBase() = default;
  virtual void setup(Match& match, const std::vector<NetSlot>& slots, int64_t epoch) = 0;
  // --- commands and tick ---
  // One fixed tick of the exchange; false while a human's commands for the
  // current turn are missing (the match then stands still for this tick). On
  // the first tick of a turn it appends that turn's commands to the queue.
  virtual bool step(double /*delta*/) { return true; }
  // A command of this machine's clan, to be sent for a later turn.
  virtual void local(const Value& /*cmd*/) {}
  // The incarnation of the network match (one more after every resync), and
  // the resyncs this host started in the whole network game.
  virtual int64_t epoch() const { return 0; }
  virtual int64_t resyncs() const { return 0; }
};

// The local clan's seen and visible cells.
class FogBase {
 public:
  virtual ~FogBase() = default;
  // saved_fog: the "fog" entry of a save (bytes), or null for a new match.
  virtual void setup(Match& match, const Value& saved_fog) = 0;
  // An extra spot the local clan sees round (radius in cells), and a fresh
  // look at once; a match without fog ignores both.
  virtual void add_watched(Vec2 /*at*/, double /*radius_cells*/) {}
  virtual void update() {}
  // --- save slot ---
  // The seen cells a save keeps (bytes), or null for none.
  virtual Value saved_fog() const { return Value(); }
};

// --- save slot ---
// The camera of a match as a save sees it (the world layer's rig).
class ViewBase {
 public:
  virtual ~ViewBase() = default;
  virtual Vec2 view_position() const = 0;
  virtual double view_zoom() const = 0;
};

// The input layer and the HUD.
class ControlsBase {
 public:
  virtual ~ControlsBase() = default;
  virtual void setup(Match& match) = 0;
  // --- commands and tick ---
  // Input is taken (the autosave waits while it is not).
  virtual bool enabled() const { return true; }
  // An entity left the match (removed, or a tree turned stump): drop it
  // from the selection.
  virtual void forget(int64_t /*entity_id*/) {}
};
class HudBase {
 public:
  virtual ~HudBase() = default;
  virtual void setup(Match& match) = 0;
};

// A scripted mode (the campaign mission, the tutorial), attached after set-up.
class StoryBase {
 public:
  virtual ~StoryBase() = default;
  // The key of the current step; "" before the first one (a prologue or an
  // opening talk), while the story keeps the music it chose.
  virtual std::string step_key() const = 0;
  virtual bool can_save() const = 0;
  virtual Value save_state() const = 0;
};

// --- match services ---
// The single save slot. Saving and ending a match reach the slot only
// through this, so the one writer that owns the file sits behind it.
class SaveSlotBase {
 public:
  virtual ~SaveSlotBase() = default;
  // Captures the match now (main thread) and writes it, in the background
  // when asked.
  virtual void write(Match& match, bool background) = 0;
  // The pause menu's save: writes now and answers "" once the game is on
  // disk, else why it is not (a refusal, or "Save failed: " and the reason).
  virtual std::string save_now(Match& match) {
    write(match, false);
    return "";
  }
  // Deletes the saved game.
  virtual void remove() = 0;
};

struct MatchHooks {
  std::function<std::unique_ptr<AiPlayerBase>()> make_ai;
  std::function<std::unique_ptr<HordeBase>()> make_horde;
  std::function<std::unique_ptr<LockstepBase>()> make_lockstep;
  std::function<std::unique_ptr<FogBase>()> make_fog;
  std::function<std::unique_ptr<ControlsBase>()> make_controls;
  std::function<std::unique_ptr<HudBase>()> make_hud;
  // Replaces players, registry, timers and next_id from a save.
  std::function<void(Match& match, const Value& save)> restore;
  // --- match services ---
  std::function<std::unique_ptr<SaveSlotBase>()> make_save_slot;
  std::unique_ptr<SaveSlotBase> save_slot() const;

  // Each calls its factory, or gives the do-nothing stand-in when the
  // factory is empty or returns nothing.
  std::unique_ptr<AiPlayerBase> ai() const;
  std::unique_ptr<HordeBase> horde() const;
  std::unique_ptr<LockstepBase> lockstep() const;
  std::unique_ptr<FogBase> fog() const;
  std::unique_ptr<ControlsBase> controls() const;
  std::unique_ptr<HudBase> hud() const;
};

}  // namespace ewt
