// Whole network sessions in one process: a LAN host's relay on a free
// loopback port and several clients, stepped with injected frame times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "net/net.h"
#include "net/net_transports.h"
#include "net_probe.h"
#include "platform/tcp_listener.h"

namespace ewt {
namespace {

using namespace nettest;

// For a host, port 0 lets the system pick a free one; a client needs the real number, which
// start_host() reads back from the relay.
Net::Options loopback(int port) {
  Net::Options o;
  o.lan_port = port;
  o.relay_address = "127.0.0.1";
  o.beacon_address = "";  // never broadcast outside a test namespace
  o.game_version = [] { return std::string("1.0"); };
  return o;
}

class Lan : public testing::Test {
 protected:
  Net& host() { return *nets[0]; }
  void start_host() {
    nets.push_back(std::make_unique<Net>(loopback(0)));
    // Connected before host_lan(), so signals raised inside that call are recorded too.
    probes.push_back(std::make_unique<Probe>(*nets.back()));
    ASSERT_TRUE(host().host_lan("Host"));
    ASSERT_NE(host().relay(), nullptr);
    port = host().relay()->port();
  }
  // The reference survives later add() calls because the vector holds pointers, so growing it does
  // not move a Net. `port` must be set first, by start_host() or by the test.
  Net& add(const std::string& name) {
    nets.push_back(std::make_unique<Net>(loopback(port)));
    probes.push_back(std::make_unique<Probe>(*nets.back()));
    nets.back()->join_lan("127.0.0.1", name);
    return *nets.back();
  }
  void step() {
    // Keeps the clock in line with the 0.016 s frame time. wait() sleeps only about 0.3 ms between
    // steps, so frame time can run far ahead of real time: 2 s of it is 125 steps.
    now += 16;
    for (auto& n : nets) n->poll(0.016, now);
  }
  bool wait(const std::function<bool()>& done) { return wait_until([this] { step(); }, done); }
  // Peers include the player itself, so three players means a size of 3 in each Net. Inactive Nets
  // are skipped, which makes this true when none is active.
  bool everyone_sees(size_t players) {
    for (auto& n : nets) {
      if (n->active() && n->peers.size() != players) return false;
    }
    return true;
  }

  std::vector<std::unique_ptr<Net>> nets;
  // Filled in step with nets by start_host() and add(), so equal indexes belong together; without
  // start_host(), index 0 is the first client. Being declared after nets, the probes are destroyed
  // while their Nets still exist.
  std::vector<std::unique_ptr<Probe>> probes;
  int port = 0;
  uint64_t now = 5000;
};

TEST_F(Lan, ThreePlayersFillALobbyChatPingAndStartFromOneSetUp) {
  start_host();
  Net& one = add("Blue Team");
  Net& two = add("  ");
  // Player counts alone would not prove the join order that the slot checks below rely on.
  ASSERT_TRUE(wait([&] { return everyone_sees(3) && two.my_slot == 2; }));
  EXPECT_EQ(host().my_slot, 0);
  EXPECT_EQ(one.my_slot, 1);
  EXPECT_EQ(host().peers.at(1).name, "Blue Team");
  EXPECT_EQ(two.my_name, "Player");
  EXPECT_TRUE(host().peers.at(0).ready);  // the host is always ready
  EXPECT_FALSE(host().all_ready());

  one.my_ready = true;
  one.my_faction = "goblin";
  one.send_lobby();
  two.my_ready = true;
  two.send_lobby();
  // Each Net judges readiness from its own copy of the peers, so all three must agree.
  ASSERT_TRUE(wait([&] {
    for (auto& n : nets) {
      if (!n->all_ready()) return false;
    }
    return true;
  }));
  EXPECT_EQ(two.peers.at(1).faction, "goblin");  // through the host's lobby_state too

  one.say("hello there");
  ASSERT_TRUE(wait([&] { return host().chat_log.size() == 1 && two.chat_log.size() == 1; }));
  EXPECT_EQ(two.chat_log[0].name, "Blue Team");
  EXPECT_EQ(two.chat_log[0].from, 1);
  // The relay sends no copy back to the sender, so a second line here would mean the speaker
  // logged itself twice.
  EXPECT_EQ(one.chat_log.size(), 1u);  // its own line

  // Pings go out every 2 s of frame time; each player measures the others.
  ASSERT_TRUE(wait([&] {
    for (auto& n : nets) {
      // Two entries for three players: a Net keeps no ping for itself.
      if (n->ping.size() != 2) return false;
    }
    return true;
  }));
  for (auto& n : nets) EXPECT_GE(n->worst_ping(), 0);

  host().ai_count = 2;
  host().send_lobby_state();
  // Both clients must know the AI count before the match starts.
  ASSERT_TRUE(wait([&] { return one.ai_count == 2 && two.ai_count == 2; }));
  host().start_match(31337, "mixed");
  ASSERT_TRUE(wait([&] { return probes[1]->started.size() == 1 && probes[2]->started.size() == 1; }));
  ASSERT_EQ(probes[0]->started.size(), 1u);
  const Value& setup = probes[0]->started[0];
  // Three people and two AI players make five slots.
  EXPECT_EQ(setup.get_array("slots").size(), 5u);
  EXPECT_EQ(probes[1]->started[0], setup);
  EXPECT_EQ(probes[2]->started[0], setup);
}

TEST_F(Lan, ALeaverIsReportedAndItsSlotReused) {
  start_host();
  Net& one = add("One");
  Net& two = add("Two");
  ASSERT_TRUE(wait([&] { return everyone_sees(3); }));
  // Muted by slot number, so the entry must go with the leaver or it would silence the next player
  // in slot 1.
  host().toggle_mute(1);
  one.leave();
  ASSERT_TRUE(wait([&] { return host().peers.size() == 2 && two.peers.size() == 2; }));
  EXPECT_EQ(probes[0]->left, (std::vector<int>{1}));
  EXPECT_EQ(probes[0]->left_was_in_peers, (std::vector<bool>{true}));
  EXPECT_TRUE(host().muted.empty());
  Net& three = add("Three");
  ASSERT_TRUE(wait([&] { return three.my_slot == 1 && everyone_sees(3); }));
  three.say("not muted");
  // Had the old mute stuck to the slot, this line would not arrive and the wait would time out.
  ASSERT_TRUE(wait([&] { return host().chat_log.size() == 1; }));
}

TEST_F(Lan, TheHostStoppingIsConnectionLostForEveryone) {
  start_host();
  add("One");
  add("Two");
  ASSERT_TRUE(wait([&] { return everyone_sees(3); }));
  // The relay belongs to the host's Net, so leaving takes the connection away from both clients.
  host().leave();
  ASSERT_TRUE(wait([&] { return !nets[1]->active() && !nets[2]->active(); }));
  EXPECT_EQ(probes[1]->failed, (std::vector<std::string>{"Connection lost"}));
  EXPECT_EQ(probes[2]->failed, (std::vector<std::string>{"Connection lost"}));
  EXPECT_TRUE(probes[0]->failed.empty());  // leaving is not a failure
}

TEST_F(Lan, AFullGameGivesTheRelaysTextNotConnectionLost) {
  NetRelay relay;
  ASSERT_TRUE(relay.start(0, "127.0.0.1"));
  std::vector<std::unique_ptr<RawClient>> raw;
  for (int i = 0; i < 8; ++i) {
    raw.push_back(std::make_unique<RawClient>(relay.port()));
    raw.back()->send_text("HELLO LAN ewt1 P 1.0");
  }
  port = relay.port();
  Net& late = add("Late");
  ASSERT_TRUE(wait_until(
      [&] {
        // No Net owns this relay, so the test must poll it alongside the raw clients and the late
        // player.
        relay.poll(now);
        for (auto& r : raw) r->pump();
        step();
      },
      [&] { return !late.active(); }));
  // Exactly one entry: the relay's ERR text arrives without its prefix, and the close that follows
  // must not add a second failure.
  EXPECT_EQ(probes[0]->failed, (std::vector<std::string>{"The game is full"}));
}

TEST_F(Lan, ConnectFailures) {
  // Nobody listens on a port that was just freed.
  TcpListener l;
  std::string why;
  ASSERT_TRUE(l.listen("127.0.0.1", 0, why));
  // Read before close(), while the listener still has a port to report.
  port = l.port();
  l.close();
  Net& refused = add("A");
  ASSERT_TRUE(wait([&] { return !refused.active(); }));
  EXPECT_EQ(probes.back()->failed, (std::vector<std::string>{"Could not connect"}));

  // An address that cannot be used is "Could not reach".
  Net& bad = *nets.emplace_back(std::make_unique<Net>(loopback(0)));
  // This Net does not come from add(), so it needs its own Probe.
  Probe p(bad);
  bad.join_room("127.0.0.1:70000", "ROOM", "A");
  // Ports end at 65535, so 70000 fails inside join_room() with no poll needed, and the text names
  // the host without the port.
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Could not reach 127.0.0.1"}));
  bad.join_room(" :5 ", "ROOM", "A");
  // With no host before the colon, the text shows the whole trimmed input instead.
  EXPECT_EQ(p.failed.back(), "Could not reach :5");

  // A blank server text means the build's relay (here a closed loopback port).
  Net::Options o = loopback(0);
  o.default_server = "127.0.0.1:" + std::to_string(port);
  Net blank(o);
  Probe bp(blank);
  blank.join_room("   ", "abcd", "A");
  ASSERT_TRUE(blank.active());
  // step() only polls Nets in the fixture's list, so this one is polled directly.
  ASSERT_TRUE(wait_until([&] { blank.poll(0.016, now); }, [&] { return !blank.active(); }));
  EXPECT_EQ(bp.failed, (std::vector<std::string>{"Could not connect"}));
  // The room code typed as "abcd" is kept in upper case.
  EXPECT_EQ(blank.room, "ABCD");
}

TEST_F(Lan, AConnectThatNeverCompletesRunsOutAfterEightSeconds) {
  // A listener with a full backlog that never accepts: further connects hang.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t len = sizeof addr;
  // The bind asked for port 0, so the chosen number has to be read back.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  std::vector<std::unique_ptr<TcpStream>> fillers;
  std::string why;
  // These connections fill the accept queue; they must stay open so that the next connect finds no
  // room.
  for (int i = 0; i < 4; ++i) fillers.push_back(TcpStream::connect("127.0.0.1", port, why));
  settle([&] {
    for (auto& f : fillers) f->poll();
  });
  Net& slow = add("Slow");
  // A dt of 0 gives the kernel real time to answer without using up any of the eight seconds.
  settle([&] { slow.poll(0.0, now); });
  if (slow.active() && !slow.connected()) {
    // 499 polls of 0.016 s make 7.984 s; the 0.03 s poll after them reaches 8.014 s, clear of
    // rounding at the limit. The clock stays fixed here, so the limit must count frame time.
    for (int i = 0; i < 499; ++i) slow.poll(0.016, now);  // 7.98 s
    EXPECT_TRUE(slow.active());
    slow.poll(0.03, now);
    EXPECT_EQ(probes.back()->failed, (std::vector<std::string>{"No answer from the host or server"}));
  } else {
    GTEST_SKIP() << "this kernel completed the connect despite the full backlog";
  }
  ::close(fd);
}

TEST_F(Lan, AWebSocketAddressUsesTheWebSocketTransport) {
  TcpListener silent;  // takes the connection, never answers the upgrade
  std::string why;
  ASSERT_TRUE(silent.listen("127.0.0.1", 0, why));
  Net::Options o = loopback(0);
  use_secure_transports(o);
  Net n(o);
  Probe p(n);
  n.join_room("ws://127.0.0.1:" + std::to_string(silent.port()) + "/ws", "abcd", "Me");
  ASSERT_TRUE(n.active());
  double t = 0;
  uint64_t at = 0;
  std::vector<std::unique_ptr<TcpStream>> held;  // open, and silent
  // Steps of 0.05 s stop at about 9.9 s, just short of the limit; the four further polls below
  // carry the total past 10 s.
  while (n.active() && t < 9.9) {
    n.poll(0.05, at += 50);
    t += 0.05;
    while (auto s = silent.accept()) held.push_back(std::move(s));
  }
  // The TCP connection was accepted, so the time that runs out is spent waiting for the upgrade.
  EXPECT_EQ(held.size(), 1u);
  EXPECT_TRUE(n.active()) << "a web socket has 10 s to connect";
  for (int i = 0; i < 4 && n.active(); ++i) n.poll(0.05, at += 50);
  EXPECT_EQ(p.failed, (std::vector<std::string>{"No answer from the server"}));
}

// The relay cannot listen while `taken` holds the port, so host_lan() reports the failure before
// it returns and no poll is needed.
TEST_F(Lan, HostingTwiceOnOnePortFailsWithTheMessage) {
  TcpListener taken;
  std::string why;
  ASSERT_TRUE(taken.listen("127.0.0.1", 0, why));
  Net n(loopback(taken.port()));
  Probe p(n);
  EXPECT_FALSE(n.host_lan("Host"));
  EXPECT_FALSE(n.active());
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Could not open port " + std::to_string(taken.port()) +
                                                " on this device"}));
}

}  // namespace
}  // namespace ewt
