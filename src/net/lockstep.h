#pragma once
// Lockstep: keeps the simulations of a network match identical on every
// machine. Ticks are grouped into turns of TURN_TICKS; at the start of each
// turn this machine sends its player's commands for the turn DELAY turns
// ahead (an empty list too), and a turn runs only once every human clan's
// list for it is known; the lists are applied in ascending clan order,
// each command's "player" overwritten with its clan. Every HASH_EVERY turns
// each machine fingerprints its state; the host compares them and, when
// they differ, sends its captured match to everyone ("resync") and every
// machine rebuilds from those bytes under the next epoch.
//
// A player who leaves: the relay forwards everything that player sent, in
// order and to everyone, before it announces the departure, so the first
// turn whose list from that clan is missing is the same turn everywhere.
// The clan is handed to a computer player at the first tick of that turn
// (several in ascending clan order), on every machine alike; until the
// departure is known, the machine waits there. A new Lockstep (a resync)
// treats a clan whose player left during this network game, or who is not
// in the room, the same way (in a fresh epoch at turn 3).
//
// The host leaving, or this machine's connection failing, ends the match
// here: nobody is waited for, a banner says so and three seconds later the
// session goes back to the title. A machine that plays no clan of the
// set-up watches: it sends nothing and applies nothing of its own.
//
// It reaches the network client through LockstepLink and the session
// through LockstepSession, so tests run whole matches over an in-memory bus
// whose delivery order they control. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/signal.h"
#include "core/value.h"
#include "sim/match_hooks.h"

namespace ewt {

class Match;

// The network client as the lockstep sees it.
class LockstepLink {
 public:
  virtual ~LockstepLink() = default;
  virtual void send(const Value& message) = 0;
  // Messages of later epochs, kept for the Lockstep of that epoch.
  virtual std::vector<std::pair<int, Value>>& early() = 0;
  virtual bool is_host() const = 0;
  virtual int my_slot() const = 0;
  virtual bool has_peer(int slot) const = 0;
  virtual std::string name_of(int slot) const = 0;
  virtual Signal<int, const Value&>& message_signal() = 0;
  virtual Signal<int>& left_signal() = 0;
  virtual Signal<const std::string&>& failed_signal() = 0;
};

// What the lockstep asks of the session, and what it keeps for the whole
// network game (across resyncs).
class LockstepSession {
 public:
  virtual ~LockstepSession() = default;
  // Builds the match anew from a resync payload; false when it cannot.
  virtual bool net_rebuild(const std::vector<uint8_t>& state, int64_t epoch) = 0;
  // Back to the title after `seconds` (a timer that runs while paused).
  virtual void go_title_after(double seconds) = 0;
  // Leaves the network game at once (a resync that failed here).
  virtual void end_network_game() = 0;
  // Relay slots whose players left during this network game.
  virtual std::set<int>& departed() = 0;
  // Resyncs this host started during this network game.
  virtual int64_t& resync_count() = 0;
};

class Lockstep final : public LockstepBase {
 public:
  static constexpr int TURN_TICKS = 3;
  static constexpr int DELAY = 3;
  static constexpr int HASH_EVERY = 50;
  static constexpr size_t MAX_EARLY = 256;
  static constexpr size_t MAX_RESYNC = 4000000;  // bytes of the whole message, the relay's limit

  Lockstep(LockstepLink& net, LockstepSession& session);
  ~Lockstep() override;

  void setup(Match& match, const std::vector<NetSlot>& slots, int64_t start_epoch) override;
  bool step(double delta) override;
  void local(const Value& cmd) override;
  int64_t epoch() const override { return epoch_; }
  int64_t resyncs() const override { return session_.resync_count(); }

  // --- looking in (tests, the runner) ---
  int64_t tick() const { return tick_; }
  int64_t turn() const { return tick_ / TURN_TICKS; }
  const std::map<int, int>& humans() const { return humans_; }
  // The clan this machine plays; -1 when it only watches.
  int my_clan() const { return my_clan_; }
  bool inert() const { return inert_; }
  // Fingerprints taken here, by turn.
  const std::map<int64_t, int64_t>& fingerprints() const { return fingerprints_; }

 private:
  void on_message(int slot, const Value& msg);
  void on_left(int slot);
  void host_gone();
  void store_turn(int clan, int64_t t, const Value& commands);
  void note_hash(int64_t t, int clan, int64_t hash);
  void resync_from_here(int64_t t);
  void wait(double delta, int clan);
  void stop_listening();
  int clan_of_slot(int slot) const;

  LockstepLink& net_;
  LockstepSession& session_;
  Match* game_ = nullptr;
  int64_t epoch_ = 0;
  int64_t tick_ = 0;
  std::map<int, int> humans_;  // clan -> relay slot, clans still awaited
  int my_clan_ = -1;
  Array pending_;
  std::map<int64_t, std::map<int, Array>> turns_;
  std::map<int64_t, std::map<int, int64_t>> hashes_;
  std::map<int64_t, int64_t> fingerprints_;
  std::set<int> gone_;  // relay slots reported gone, awaiting their handover turn
  int64_t sent_upto_ = -1;
  double wait_t_ = 0.0;
  double said_t_ = 0.0;
  bool leaving_ = false;
  bool inert_ = false;
  std::vector<Connection> connections_;
};

}  // namespace ewt
