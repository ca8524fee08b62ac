// The plain sockets under the network client, on loopback: the order of
// data and close, a peer that vanishes, refused connects, and ports that
// are taken.
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "net_test_util.h"
#include "platform/tcp_listener.h"
#include "platform/udp_socket.h"

namespace ewt {
namespace {

using namespace nettest;

// Pair builds a connected client and server stream on loopback inside one thread, so progress
// comes only from the calls made in the wait loops. The first three tests write on one end, close
// or shut it down, and read the other end until it reports the close. What counts is the order:
// the data written before a close must come out before the close does. The last test uses no Pair
// and looks at connects and ports that fail.
struct Pair {
  TcpListener listener;
  std::unique_ptr<TcpStream> client, server;
  // Port 0 lets the system choose a free port. Client and listener are served in the same loop,
  // because both ends of the connection live in this thread.
  Pair() {
    std::string why;
    EXPECT_TRUE(listener.listen("127.0.0.1", 0, why)) << why;
    client = TcpStream::connect("127.0.0.1", listener.port(), why);
    EXPECT_TRUE(wait_until([&] { client->poll(); if (!server) server = listener.accept(); },
                           [&] { return server && client->state() == ByteStream::State::OPEN; }));
  }
  // Reads the client until it reports a close; the bytes seen before.
  std::string drain(bool& closed) {
    std::vector<uint8_t> got;
    closed = false;
    // The flag is latched: once a read has reported the close, a later read that reports none
    // cannot take it back. got collects the bytes of all the reads.
    wait_until([&] { closed = client->read(got, 1 << 20).closed || closed; }, [&] { return closed; });
    return std::string(got.begin(), got.end());
  }
};

TEST(Sockets, DataBeforeACloseOrAResetIsReadFirst) {
  for (bool reset : {false, true}) {
    Pair p;
    ASSERT_TRUE(p.server);
    const std::string last_words = "ERR The game is full";
    p.server->write(reinterpret_cast<const uint8_t*>(last_words.data()), last_words.size());
    if (reset) {
      // Unread input makes the close a reset.
      const uint8_t x = 1;
      p.client->write(&x, 1);
      // The byte needs time to reach the server's socket; closing before it arrives would not find
      // any unread input.
      settle([] {}, 20);
    }
    p.server->close();
    bool closed = false;
    EXPECT_EQ(p.drain(closed), last_words) << "reset " << reset;
    EXPECT_TRUE(closed);
    EXPECT_EQ(p.client->state(), ByteStream::State::CLOSED);
    // Even an orderly close by the peer counts as LOST, once the connection had been open.
    EXPECT_EQ(p.client->failure(), ByteStream::Failure::LOST);
  }
}

TEST(Sockets, WritingToAVanishedPeerNeitherKillsTheProcessNorHidesItsLastBytes) {
  Pair p;
  ASSERT_TRUE(p.server);
  const std::string bye = "bye";
  p.server->write(reinterpret_cast<const uint8_t*>(bye.data()), bye.size());
  p.server->close();
  std::vector<uint8_t> big(1 << 20, 9);
  for (int i = 0; i < 8; ++i) {  // EPIPE or ECONNRESET, never SIGPIPE
    p.client->write(big.data(), big.size());
    p.client->poll();
  }
  bool closed = false;
  // The failed writes must not throw away what the peer had sent before it left.
  EXPECT_EQ(p.drain(closed), bye);
  EXPECT_TRUE(closed);
}

TEST(Sockets, ShutdownWriteSendsTheQueueThenEndsTheStream) {
  Pair p;
  ASSERT_TRUE(p.server);
  // 3 MiB is more than a socket usually takes in one go, so the rest waits in the server's own
  // queue, and the loop below has to keep polling the server to send it.
  std::vector<uint8_t> big(3 << 20, 4);
  p.server->write(big.data(), big.size());
  p.server->shutdown_write();
  std::vector<uint8_t> got;
  bool closed = false;
  ASSERT_TRUE(wait_until(
      [&] {
        p.server->poll();
        closed = p.client->read(got, 1 << 20).closed || closed;
      },
      [&] { return closed; }));
  EXPECT_EQ(got.size(), big.size());
}

TEST(Sockets, RefusedConnectsAndTakenPorts) {
  TcpListener l;
  std::string why;
  ASSERT_TRUE(l.listen("127.0.0.1", 0, why));
  int port = l.port();
  // Closing the listener leaves a port that was free a moment ago and has nobody listening, so the
  // connect to it is refused.
  l.close();
  auto s = TcpStream::connect("127.0.0.1", port, why);
  ASSERT_NE(s, nullptr);  // a refusal is found later, not at once
  ASSERT_TRUE(wait_until([&] { s->poll(); }, [&] { return s->state() == ByteStream::State::CLOSED; }));
  EXPECT_EQ(s->failure(), ByteStream::Failure::CONNECT);
  // Arguments that name no target fail at once with null, while a refusal by the other side shows
  // up later as CONNECT.
  EXPECT_EQ(TcpStream::connect("127.0.0.1", 0, why), nullptr);
  EXPECT_EQ(TcpStream::connect("", 5, why), nullptr);

  UdpSocket a, b;
  ASSERT_TRUE(a.bind("127.0.0.1", 0, why));
  EXPECT_FALSE(b.bind("127.0.0.1", a.port(), why));  // no SO_REUSEADDR: the second finder has none
  EXPECT_FALSE(b.is_open());
  const std::string hi = "hi";
  UdpSocket c;
  ASSERT_TRUE(c.open(false, why));
  ASSERT_TRUE(c.send_to("127.0.0.1", a.port(), reinterpret_cast<const uint8_t*>(hi.data()), hi.size()));
  std::vector<uint8_t> d;
  std::string from;
  // Starts as true so that the check at the end proves that receive wrote it.
  bool trunc = true;
  ASSERT_TRUE(wait_until([] {}, [&] { return a.receive(d, from, trunc); }));
  EXPECT_EQ(std::string(d.begin(), d.end()), hi);
  EXPECT_EQ(from, "127.0.0.1");
  EXPECT_FALSE(trunc);
}

}  // namespace
}  // namespace ewt
