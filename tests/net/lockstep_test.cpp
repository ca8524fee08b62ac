// The lockstep on an in-memory bus whose delivery the tests control, with
// real headless matches: turn timing, stalls, fingerprints, epochs, a
// forced divergence repaired by a resync, leavers handed to the computer
// at the same tick everywhere, a watcher, the host's departure and
// malformed messages.
#include "net/lockstep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "core/binary_codec.h"
#include "core/gzip.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/match_test_util.h"
#include "sim/recording_presenter.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"

namespace ewt {
namespace {

constexpr double DT = 1.0 / 60.0;

struct Bus;

struct Peer final : LockstepLink, LockstepSession {
  Bus* bus = nullptr;
  int slot = 0;
  int clan = 0;  // -1: watches
  std::vector<NetSlot> slots;
  std::vector<std::pair<int, Value>> parked;
  std::set<int> peers;
  std::map<int, std::string> names;
  Signal<int, const Value&> message;
  Signal<int> left;
  Signal<const std::string&> failed;
  std::set<int> gone;
  int64_t resync_n = 0;
  std::unique_ptr<Match> match;
  std::vector<std::unique_ptr<Match>> retired;  // freed at the end of the frame
  RecordingPresenter out;
  std::vector<double> title_after;
  int ended = 0;
  bool connected = true;
  std::vector<Value> sent;

  Lockstep* ls() const { return dynamic_cast<Lockstep*>(match->lockstep.get()); }
  void build(int64_t epoch, const Value& save);

  // --- LockstepLink ---
  void send(const Value& m) override;
  std::vector<std::pair<int, Value>>& early() override { return parked; }
  bool is_host() const override { return slot == 0; }
  int my_slot() const override { return slot; }
  bool has_peer(int s) const override { return peers.count(s) > 0; }
  std::string name_of(int s) const override {
    auto it = names.find(s);
    return it == names.end() ? std::string() : it->second;
  }
  Signal<int, const Value&>& message_signal() override { return message; }
  Signal<int>& left_signal() override { return left; }
  Signal<const std::string&>& failed_signal() override { return failed; }

  // --- LockstepSession ---
  bool net_rebuild(const std::vector<uint8_t>& state, int64_t epoch) override {
    Value data;
    std::string why;
    if (!SaveGame::decode_payload(state, data, why)) return false;
    retired.push_back(std::move(match));
    build(epoch, data);
    return true;
  }
  void go_title_after(double seconds) override { title_after.push_back(seconds); }
  void end_network_game() override { ++ended; }
  std::set<int>& departed() override { return gone; }
  int64_t& resync_count() override { return resync_n; }
};

// The relay: every body goes to every other connected peer, in the order
// sent. Tests hold back or reorder what they want.
struct Bus {
  std::vector<std::unique_ptr<Peer>> peers;
  struct Item {
    int from;
    Value msg;
  };
  std::deque<Item> wire;
  int64_t seed = 4242;

  Peer& add(int slot, int clan) {
    peers.push_back(std::make_unique<Peer>());
    Peer& p = *peers.back();
    p.bus = this;
    p.slot = slot;
    p.clan = clan;
    return p;
  }
  // Everyone in, every clan human at its slot (a clan < 0 watches).
  void start(int humans, int computers = 0) {
    std::vector<NetSlot> slots;
    for (int c = 0; c < humans + computers; ++c) {
      NetSlot s;
      s.human = c < humans;
      s.peer = c < humans ? c : -1;
      s.name = "P" + std::to_string(c);
      slots.push_back(s);
    }
    for (auto& p : peers) {
      p->slots = slots;
      for (auto& q : peers) {
        p->peers.insert(q->slot);
        p->names[q->slot] = "Player" + std::to_string(q->slot);
      }
    }
    for (auto& p : peers) p->build(0, Value());
  }
  // Delivers what is on the wire (those matching `keep` stay back).
  void deliver(const std::function<bool(const Item&)>& hold = nullptr) {
    std::deque<Item> later;
    while (!wire.empty()) {
      Item it = std::move(wire.front());
      wire.pop_front();
      if (hold && hold(it)) {
        later.push_back(std::move(it));
        continue;
      }
      for (auto& p : peers) {
        if (p->slot == it.from || !p->connected) continue;
        Defs::LOCAL = p->clan < 0 ? 0 : p->clan;
        p->message.emit(it.from, it.msg);
      }
    }
    wire = std::move(later);
  }
  // One tick on every peer (LOCAL set for each), then the frame's end.
  void tick() {
    for (auto& p : peers) {
      if (!p->connected) continue;
      Defs::LOCAL = p->clan < 0 ? 0 : p->clan;
      p->match->_tick(DT);
      p->match->end_frame();
      p->retired.clear();
    }
  }
  void run(int ticks, const std::function<bool(const Item&)>& hold = nullptr) {
    for (int i = 0; i < ticks; ++i) {
      tick();
      deliver(hold);
    }
  }
  void leave(Peer& p) {
    p.connected = false;
    for (auto& q : peers) {
      if (q.get() == &p || !q->connected) continue;
      Defs::LOCAL = q->clan < 0 ? 0 : q->clan;
      q->left.emit(p.slot);
      q->peers.erase(p.slot);
    }
  }
};

void Peer::send(const Value& m) {
  sent.push_back(m);
  if (connected) bus->wire.push_back(Bus::Item{slot, m});
}

void Peer::build(int64_t epoch, const Value& save) {
  match = std::make_unique<Match>();
  match->set_presenter(&out);
  MatchHooks hooks = computer_hooks();
  SaveGame::install(hooks);
  hooks.make_lockstep = [this] { return std::make_unique<Lockstep>(*this, *this); };
  std::vector<NetSlot> s = slots;
  // A clan the computer took over is one again in the rebuilt match.
  if (save.is_dict()) {
    for (const Value& ai : save.get_array("ais")) {
      const int64_t c = ai.get_int("player", -1);
      if (c >= 0 && c < static_cast<int64_t>(s.size())) s[static_cast<size_t>(c)].human = false;
    }
  }
  match->net_slots = s;
  match->net_epoch = epoch;
  Defs::LOCAL = clan < 0 ? 0 : clan;
  SetupChoices choices;
  choices.bandits = "off";
  match->setup("skirmish", bus->seed, "easy", save, static_cast<int>(s.size()) - 1, choices, hooks);
}

// The fingerprints two machines both took are equal (and there are some).
void expect_same_fingerprints(const Peer& a, const Peer& b) {
  int common = 0;
  for (const auto& [turn, h] : a.ls()->fingerprints()) {
    auto it = b.ls()->fingerprints().find(turn);
    if (it == b.ls()->fingerprints().end()) continue;
    ++common;
    EXPECT_EQ(h, it->second) << "turn " << turn << " of slots " << a.slot << " and " << b.slot;
  }
  EXPECT_GT(common, 0) << "slots " << a.slot << " and " << b.slot;
}

Value move_order(const Match& m, int clan, Vec2 to) {
  Value ids{Array()};
  for (const Unit* u : testing_util::units_of(m, clan, "pawn")) ids.push(Value(static_cast<int64_t>(u->id)));
  Value c;
  c.set("type", Value("move"));
  c.set("player", Value(clan));
  c.set("ids", ids);
  c.set("pos", Value(to));
  return c;
}

TEST(LockstepTiming, FirstListIsForTurnThreeAndACommandOfTurnFourAppliesInTurnEight) {
  Bus bus;
  Peer& host = bus.add(0, 0);
  Peer& guest = bus.add(1, 1);
  bus.start(2);
  int applied_at = -1;
  for (int tick = 0; tick <= 30; ++tick) {
    for (Peer* p : {&host, &guest}) {
      Defs::LOCAL = p->clan;
      p->match->command_queue.clear();
      ASSERT_TRUE(p->ls()->step(DT)) << tick;  // the lists always arrive in time here
    }
    if (!guest.match->command_queue.empty()) {
      EXPECT_EQ(applied_at, -1);
      applied_at = tick;
      EXPECT_EQ(guest.match->command_queue[0].get_int("player"), 1);
    }
    if (tick == 13) {  // in turn 4
      Defs::LOCAL = 1;
      guest.match->issue_command(move_order(*guest.match, 1, Vec2(100, 100)));
    }
    bus.deliver();
  }
  EXPECT_EQ(applied_at, 24);  // the first tick of turn 8
  ASSERT_GE(host.sent.size(), 3u);
  EXPECT_EQ(host.sent[0].get_int("t"), 3);  // turns 0..2 needed no message
  EXPECT_EQ(host.sent[0].get_int("e"), 0);
  // It went out once, for turn 8, at the start of turn 5.
  int for_eight = 0;
  for (const Value& m : guest.sent) for_eight += m.get_int("t") == 8 && !m.get_array("c").empty();
  EXPECT_EQ(for_eight, 1);
}

TEST(LockstepTiming, ALateListStallsEveryoneWithTheWaitingToast) {
  Bus bus;
  Peer& host = bus.add(0, 0);
  bus.add(1, 1);
  bus.start(2);
  auto hold_turn_ten = [](const Bus::Item& it) { return it.from == 1 && it.msg.get_int("t") == 10; };
  bus.run(30, hold_turn_ten);
  EXPECT_EQ(host.ls()->tick(), 30);  // at the first tick of turn 10
  host.out.toasts.clear();
  bus.run(59, hold_turn_ten);  // just under a second of stalling
  EXPECT_EQ(host.ls()->tick(), 30);
  EXPECT_TRUE(host.out.toasts.empty());
  bus.run(2, hold_turn_ten);
  ASSERT_EQ(host.out.toasts.size(), 1u);
  EXPECT_EQ(host.out.toasts[0], "Waiting for Player1...");
  bus.run(177, hold_turn_ten);
  EXPECT_EQ(host.out.toasts.size(), 1u);
  bus.run(5, hold_turn_ten);
  EXPECT_EQ(host.out.toasts.size(), 2u);  // then every three seconds
  bus.run(10);
  EXPECT_GT(host.ls()->tick(), 30);
}

TEST(LockstepPeers, TwoAndThreeMachinesAgreeAndADivergenceIsRepaired) {
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    Bus bus;
    for (int s = 0; s < n; ++s) bus.add(s, s);
    bus.start(n, 1);
    bus.run(60 * 3 * 50 / 60 + 10);  // past turn 50
    Peer& host = *bus.peers[0];
    ASSERT_EQ(host.ls()->fingerprints().count(50), 1u);
    EXPECT_EQ(host.ls()->fingerprints().count(0), 0u);
    for (auto& p : bus.peers) EXPECT_EQ(p->ls()->fingerprints().at(50), host.ls()->fingerprints().at(50));
    EXPECT_EQ(host.resync_n, 0);
    // One machine's battle drifts: a unit 37 px off.
    Peer& odd = *bus.peers[n - 1];
    Unit* u = testing_util::units_of(*odd.match, odd.clan, "pawn").front();
    u->pos = u->pos + Vec2(37, 0);
    bus.run(3 * 60 + 30);  // past turn 100: detected, re-sent, rebuilt
    EXPECT_EQ(host.resync_n, 1);
    for (auto& p : bus.peers) EXPECT_EQ(p->ls()->epoch(), 1) << p->slot;
    bus.run(3 * 50 + 9);
    for (auto& p : bus.peers) expect_same_fingerprints(host, *p);
    EXPECT_EQ(host.ls()->resyncs(), 1);
  }
}

TEST(LockstepPeers, ALeaverIsHandedToTheComputerAtTheSameTickEverywhere) {
  Bus bus;
  Peer& host = bus.add(0, 0);
  Peer& guest = bus.add(1, 1);
  Peer& leaver = bus.add(2, 2);
  bus.start(3);
  bus.run(200);
  // The leaver's last lists are on the wire to everyone; then it is gone,
  // and the host hears of it later than the guest.
  leaver.connected = false;
  bus.deliver();
  Defs::LOCAL = 1;
  guest.left.emit(2);
  bus.run(30);
  EXPECT_EQ(host.ls()->humans().size(), 3u);  // still waiting for clan 2
  Defs::LOCAL = 0;
  host.left.emit(2);
  bus.run(3 * 60 * 2);
  for (Peer* p : {&host, &guest}) {
    EXPECT_EQ(p->ls()->humans().count(2), 0u);
    EXPECT_EQ(p->match->ais.size(), 1u);
    EXPECT_EQ(p->resync_n, 0);
  }
  expect_same_fingerprints(host, guest);
  EXPECT_EQ(guest.out.toasts.back(), "Player2 left: the AI takes over their clan");
  EXPECT_EQ(host.resync_n, 0);
}

TEST(LockstepPeers, ALeaveBeforeOrAfterAResyncNeitherStallsNorSplits) {
  for (bool leave_first : {true, false}) {
    SCOPED_TRACE(leave_first);
    Bus bus;
    Peer& host = bus.add(0, 0);
    Peer& guest = bus.add(1, 1);
    Peer& leaver = bus.add(2, 2);
    bus.start(3);
    bus.run(140);
    // A drift the host will find at turn 50, and a departure around it.
    Unit* u = testing_util::units_of(*guest.match, 1, "pawn").front();
    u->pos = u->pos + Vec2(37, 0);
    leaver.connected = false;
    bus.deliver();
    if (leave_first) {
      Defs::LOCAL = 1;
      guest.left.emit(2);
    }
    bus.run(40);  // the host finds the drift and re-sends before it hears of the leaver
    if (!leave_first) {
      Defs::LOCAL = 1;
      guest.left.emit(2);
    }
    Defs::LOCAL = 0;
    host.left.emit(2);
    bus.run(3 * 60 * 3);
    EXPECT_EQ(host.ls()->epoch(), guest.ls()->epoch());
    EXPECT_GT(host.ls()->tick(), 3 * 60);
    expect_same_fingerprints(host, guest);
  }
}

TEST(LockstepPeers, AWatcherSendsNothingAndSeesTheSameBattle) {
  Bus bus;
  Peer& host = bus.add(0, 0);
  bus.add(1, 1);
  Peer& watcher = bus.add(5, -1);  // in the room, in no slot of the set-up
  bus.start(2);
  Defs::LOCAL = 0;
  watcher.match->issue_command(move_order(*watcher.match, 0, Vec2(300, 300)));  // clan 0 on its screen
  bus.run(3 * 50 + 12);
  EXPECT_TRUE(watcher.sent.empty());
  EXPECT_EQ(watcher.ls()->my_clan(), -1);
  expect_same_fingerprints(host, watcher);
}

TEST(LockstepPeers, TheHostGoingEndsTheMatchOnceOnEveryPath) {
  for (int path = 0; path < 2; ++path) {
    Bus bus;
    bus.add(0, 0);
    Peer& guest = bus.add(1, 1);
    bus.start(2);
    bus.run(30);
    Defs::LOCAL = 1;
    if (path == 0) {
      guest.left.emit(0);
    } else {
      guest.failed.emit("Connection lost");
    }
    guest.failed.emit("Connection lost");  // a second report changes nothing
    EXPECT_EQ(guest.title_after, std::vector<double>{3.0});
    ASSERT_FALSE(guest.out.banners.empty());
    EXPECT_EQ(guest.out.banners.back(), "The host left the match|Back to the menu...");
    const int64_t t = guest.ls()->tick();
    bus.run(10);
    EXPECT_EQ(guest.ls()->tick(), t + 10);  // nobody is waited for
  }
}

Value message(const char* k, int64_t e, int64_t t) {
  Value m;
  m.set("k", Value(k));
  m.set("e", Value(e));
  m.set("t", Value(t));
  m.set("c", Value(Array()));
  return m;
}

TEST(LockstepMessages, LaterEpochsWaitEarlierOnesAndJunkChangeNothing) {
  Bus bus;
  Peer& host = bus.add(0, 0);
  Peer& guest = bus.add(1, 1);
  bus.start(2);
  Defs::LOCAL = 1;
  guest.message.emit(0, message("turn", 2, 5));  // a later epoch: parked
  EXPECT_EQ(guest.parked.size(), 1u);
  guest.message.emit(0, message("turn", 9, 5));  // too far ahead: dropped
  EXPECT_EQ(guest.parked.size(), 1u);
  Value text_t = message("turn", 0, 3);
  text_t.set("t", Value("3"));
  Value c_not_list = message("turn", 0, 3);
  c_not_list.set("c", Value(5));
  Value not_later;
  not_later.set("k", Value("resync"));
  not_later.set("e", Value(0));
  not_later.set("state", Value(SaveGame::resync_payload(*host.match)));
  Value from_slot_two = not_later;
  from_slot_two.set("e", Value(1));
  const std::vector<std::pair<int, Value>> junk = {
      {0, text_t},   {0, c_not_list},      {0, message("turn", 0, int64_t{1} << 40)}, {0, message("hash", 0, 50)},
      {0, Value(5)}, {0, Value("turn")},   {0, not_later},  {2, from_slot_two}, {0, message("turn", -1, 4)},
      {7, message("turn", 0, 4)},
  };
  for (const auto& [from, m] : junk) guest.message.emit(from, m);
  bus.run(3 * 50 + 12);
  EXPECT_EQ(guest.ls()->epoch(), 0);
  EXPECT_EQ(guest.ended, 0);
  expect_same_fingerprints(host, guest);
}

TEST(LockstepMessages, AResyncThatCannotBeRebuiltEndsThatMachinesGame) {
  std::vector<uint8_t> zeros(size_t{64} << 20, 0);
  const std::vector<Value> states = {Value(Bytes{1, 2, 3}), Value(Gzip::compress(zeros))};
  for (const Value& state : states) {
    Bus bus;
    bus.add(0, 0);
    Peer& guest = bus.add(1, 1);
    bus.start(2);
    Value m;
    m.set("k", Value("resync"));
    m.set("e", Value(1));
    m.set("state", state);
    Defs::LOCAL = 1;
    guest.message.emit(0, m);
    EXPECT_EQ(guest.ended, 1);  // staying in the old epoch would stall everyone
    EXPECT_TRUE(guest.ls()->inert());
  }
}

}  // namespace
}  // namespace ewt
