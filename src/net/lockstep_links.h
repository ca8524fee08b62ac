#pragma once
// The lockstep's two links in a running game: NetLockstepLink over the
// network client, and SessionLockstep over the session, which also keeps
// what outlives one Lockstep in a network game (the relay slots that left,
// the resyncs started) and runs the three-second way back to the title on
// an App timer that also runs while paused.
#include <cstdint>
#include <set>
#include <string>

#include "net/lockstep.h"
#include "net/net.h"
#include "platform/timer_list.h"

namespace ewt {

class App;
class Session;

class NetLockstepLink final : public LockstepLink {
 public:
  explicit NetLockstepLink(Net& net) : net_(net) {}
  void send(const Value& message) override { net_.send(message); }
  std::vector<std::pair<int, Value>>& early() override { return net_.early; }
  bool is_host() const override { return net_.is_host(); }
  int my_slot() const override { return net_.my_slot; }
  bool has_peer(int slot) const override { return net_.peers.count(slot) > 0; }
  std::string name_of(int slot) const override {
    auto it = net_.peers.find(slot);
    return it == net_.peers.end() ? std::string() : it->second.name;
  }
  Signal<int, const Value&>& message_signal() override { return net_.message; }
  Signal<int>& left_signal() override { return net_.left; }
  Signal<const std::string&>& failed_signal() override { return net_.failed; }

 private:
  Net& net_;
};

class SessionLockstep final : public LockstepSession {
 public:
  // app may be null (then the way back to the title is at once).
  SessionLockstep(Session& session, App* app) : session_(session), app_(app) {}
  ~SessionLockstep() override;

  // A new network game begins: nobody has left, no resync was started.
  void new_game();

  bool net_rebuild(const std::vector<uint8_t>& state, int64_t epoch) override;
  void go_title_after(double seconds) override;
  void end_network_game() override;
  std::set<int>& departed() override { return departed_; }
  int64_t& resync_count() override { return resyncs_; }

 private:
  Session& session_;
  App* app_;
  std::set<int> departed_;
  int64_t resyncs_ = 0;
  TimerId title_timer_ = 0;
};

}  // namespace ewt
