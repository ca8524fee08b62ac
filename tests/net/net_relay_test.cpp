// The LAN relay against clients that speak the framing by hand, on a free
// loopback port.
#include "net/net_relay.h"

#include <gtest/gtest.h>

#include <memory>

#include "net_test_util.h"
#include "platform/tcp_listener.h"

namespace ewt {
namespace {

using namespace nettest;

class Relay : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(relay.start(0, "127.0.0.1")) << relay.error(); }

  RawClient& add() {
    clients.push_back(std::make_unique<RawClient>(relay.port()));
    return *clients.back();
  }
  void step() {
    relay.poll(now);
    for (auto& c : clients) c->pump();
  }
  bool wait(const std::function<bool()>& done) {
    return wait_until([this] { step(); }, done);
  }
  // A client that said HELLO and was welcomed.
  RawClient& join(const std::string& hello, int expect_slot) {
    RawClient& c = add();
    c.send_text(hello);
    std::string w = "WELCOME " + std::to_string(expect_slot);
    EXPECT_TRUE(wait([&] { return c.has_notice(w); })) << hello;
    return c;
  }

  NetRelay relay;
  std::vector<std::unique_ptr<RawClient>> clients;
  uint64_t now = 1000;
};

TEST_F(Relay, SlotsJoinNoticesAndCopies) {
  RawClient& a = join("HELLO LAN ewt1 Blue_Team 1.0", 0);
  RawClient& b = join("HELLO whatever ewt1 Bob 0.1", 1);  // room and version words are not checked
  RawClient& c = join("HELLO LAN ewt1", 2);
  ASSERT_TRUE(wait([&] { return a.has_notice("JOIN 2 Player") && b.has_notice("JOIN 2 Player"); }));
  EXPECT_TRUE(a.has_notice("JOIN 1 Bob"));
  EXPECT_FALSE(c.has_notice("JOIN 2 Player"));  // the newcomer hears only its WELCOME

  // A body from slot 2 reaches the others behind the byte 2, never slot 2 itself.
  size_t c_before = c.bodies.size();
  c.send_body({10, 20, 30});
  const std::vector<uint8_t> copy = {2, 10, 20, 30};
  ASSERT_TRUE(wait([&] { return !a.bodies.empty() && a.bodies.back() == copy && b.bodies.back() == copy; }));
  settle([this] { step(); });
  EXPECT_EQ(c.bodies.size(), c_before);

  // A body that starts with 255 still arrives as the sender's: nobody can forge a notice.
  b.send_body(notice_body("WELCOME 0"));
  ASSERT_TRUE(wait([&] { return a.bodies.back()[0] == 1 && a.bodies.back()[1] == 255; }));

  // Slot 1 leaves; the next newcomer takes 1, not 3.
  b.stream->close();
  ASSERT_TRUE(wait([&] { return a.has_notice("LEAVE 1") && c.has_notice("LEAVE 1"); }));
  join("HELLO LAN ewt1 Dee 1.0", 1);
  EXPECT_EQ(relay.room().slots(), (std::vector<int>{0, 2, 1}));
}

TEST_F(Relay, ALeaversLastBodiesArriveBeforeItsLeave) {
  RawClient& a = join("HELLO LAN ewt1 A 1.0", 0);
  RawClient& b = join("HELLO LAN ewt1 B 1.0", 1);
  b.send_body({1});
  b.send_body({2});
  b.stream->shutdown_write();
  b.stream->poll();
  b.stream->close();
  ASSERT_TRUE(wait([&] { return a.has_notice("LEAVE 1"); }));
  ASSERT_GE(a.bodies.size(), 4u);
  const size_t n = a.bodies.size();
  EXPECT_EQ(a.bodies[n - 3], (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(a.bodies[n - 2], (std::vector<uint8_t>{1, 2}));
}

TEST_F(Relay, RefusedHellosHearWhyBeforeTheClose) {
  RawClient& host = join("HELLO LAN ewt1 Host 1.0", 0);
  const char* hellos[] = {"HELLO LAN ewt2 Old 1.0", "HI LAN ewt1 x 1.0", "HELLO LAN", "", "hello lan ewt1"};
  for (const char* h : hellos) {
    RawClient& c = add();
    c.send_text(h);
    ASSERT_TRUE(wait([&] { return c.closed; })) << h;
    EXPECT_EQ(c.notices(), (std::vector<std::string>{"ERR This game is a different version"})) << h;
  }
  settle([this] { step(); });
  EXPECT_TRUE(host.notices() == (std::vector<std::string>{"WELCOME 0"}));  // no LEAVE for a client without a slot
}

TEST_F(Relay, TheNinthPlayerIsToldTheGameIsFull) {
  for (int i = 0; i < 8; ++i) join("HELLO LAN ewt1 P" + std::to_string(i) + " 1.0", i);
  RawClient& ninth = add();
  ninth.send_text("HELLO LAN ewt1 Late 1.0");
  ASSERT_TRUE(wait([&] { return ninth.closed; }));
  EXPECT_EQ(ninth.notices(), (std::vector<std::string>{"ERR The game is full"}));
  EXPECT_EQ(relay.room().slots().size(), 8u);
}

TEST_F(Relay, FourMillionBytesPassOneMoreDropsTheSender) {
  RawClient& a = join("HELLO LAN ewt1 A 1.0", 0);
  RawClient& b = join("HELLO LAN ewt1 B 1.0", 1);
  std::vector<uint8_t> big(RelayRoom::MAX_BODY, 7);
  b.send_body(big);
  ASSERT_TRUE(wait([&] { return !a.bodies.empty() && a.bodies.back().size() == RelayRoom::MAX_BODY + 1; }));
  EXPECT_EQ(a.bodies.back()[0], 1);
  big.push_back(7);
  b.send_body(big);
  ASSERT_TRUE(wait([&] { return a.has_notice("LEAVE 1") && b.closed; }));
}

TEST_F(Relay, ClientsWithoutASlotAreBounded) {
  RawClient& host = join("HELLO LAN ewt1 Host 1.0", 0);
  // Squatters that never say HELLO: a 17th pushes out the oldest.
  std::vector<RawClient*> squat;
  for (size_t i = 0; i < RelayRoom::MAX_WAITING + 1; ++i) {
    squat.push_back(&add());
    ASSERT_TRUE(wait([&] { return relay.room().client_count() == std::min(i + 2, RelayRoom::MAX_WAITING + 1); }));
  }
  ASSERT_TRUE(wait([&] { return squat[0]->closed; }));
  EXPECT_FALSE(squat[1]->closed);
  // After 10 s without a whole first body the others go too; a late HELLO
  // half-sent does not save one.
  std::vector<uint8_t> half = FrameReader::frame(bytes_of("HELLO LAN ewt1 Slow 1.0"));
  half.resize(6);
  squat[1]->stream->write(half.data(), half.size());
  now += RelayRoom::HELLO_WAIT_MS - 1;
  settle([this] { step(); });
  EXPECT_FALSE(squat[1]->closed);
  now += 1;
  ASSERT_TRUE(wait([&] {
    for (size_t i = 1; i < squat.size(); ++i) {
      if (!squat[i]->closed) return false;
    }
    return true;
  }));
  EXPECT_EQ(relay.room().client_count(), 1u);
  EXPECT_FALSE(host.closed);
}

TEST_F(Relay, APlayerWhoStopsReadingIsDroppedAtTheOutputCap) {
  RawClient& sender = join("HELLO LAN ewt1 S 1.0", 0);
  RawClient& reader = join("HELLO LAN ewt1 R 1.0", 1);
  RawClient& stuck = join("HELLO LAN ewt1 Stuck 1.0", 2);
  stuck.closed = true;  // from now on it never reads (pump skips it)
  std::vector<uint8_t> big(RelayRoom::MAX_BODY, 1);
  // Kernel buffers take a few MB; the relay's queue takes 32 MiB at most.
  size_t sent = 0;
  bool dropped = wait_until(
      [&] {
        if (sender.stream->queued() < (size_t{8} << 20) && sent < 40) {
          sender.send_body(big);
          ++sent;
        }
        step();
        EXPECT_LE(relay.room().queued_to(2), RelayRoom::MAX_QUEUED);
      },
      [&] { return reader.has_notice("LEAVE 2"); }, 20000);
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(sender.has_notice("LEAVE 2"));
  EXPECT_EQ(relay.room().slots(), (std::vector<int>{0, 1}));
}

TEST(RelayRoomAlone, TakesAConnectionWhoseHelloWasAlreadyRead) {
  // As a relay with several rooms does: read the HELLO, then hand over.
  TcpListener listener;
  std::string why;
  ASSERT_TRUE(listener.listen("127.0.0.1", 0, why));
  RawClient c(listener.port());
  c.send_text("HELLO ABCD ewt1 Early 1.0");
  std::unique_ptr<TcpStream> s;
  std::vector<uint8_t> peeked;
  ASSERT_TRUE(wait_until(
      [&] {
        c.pump();
        if (!s) s = listener.accept();
        if (s) s->read(peeked, 1 << 16);
      },
      [&] { return peeked.size() >= 4 + 25; }));
  RelayRoom room;
  room.add(std::move(s), 0, peeked);
  ASSERT_TRUE(wait_until([&] { room.poll(1); c.pump(); }, [&] { return c.has_notice("WELCOME 0"); }));
}

TEST_F(Relay, AnotherLiveListenerCannotTakeThePort) {
  NetRelay second;
  EXPECT_FALSE(second.start(relay.port(), "127.0.0.1"));
  // Stopping frees it at once for hosting again.
  int port = relay.port();
  relay.stop();
  EXPECT_TRUE(second.start(port, "127.0.0.1")) << second.error();
}

}  // namespace
}  // namespace ewt
