// Online play through our room relay on 127.0.0.1, in one process: rooms by
// code over plain TCP, WebSocket and WebSocket over TLS, each refusal with
// its exact reason, the relay's last words before its close, and the
// WebSocket message cap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/net.h"
#include "net/net_transports.h"
#include "net/online_relay.h"
#include "net_probe.h"
#include "platform/tcp_listener.h"
#include "platform/test_certificates.h"
#include "platform/web_socket_server_stream.h"

namespace ewt {
namespace {

using namespace nettest;

// One OnlineRelay and several Net clients run in this process, and a clock moved by hand drives
// them all. step adds milliseconds, polls the relay, then polls each client with the same time;
// wait repeats step until a condition holds or wait_until gives up. A test starts the relay first,
// because port is only known afterwards, then adds clients and joins them to rooms. add gives each
// client its own Probe at the same index, and the tests judge a client by what that probe
// recorded: set-ups started, slots that left, reasons for failure.
class Online : public testing::Test {
 protected:
  static void SetUpTestSuite() { certs_ = new test::TestCertificates("DNS:localhost"); }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }
  // The environment belongs to the whole process. It is cleared here against values inherited from
  // the shell, and again in TearDown so that a test which sets the switches does not steer the
  // next one.
  void SetUp() override {
    unsetenv("EWT_WS");
    unsetenv("EWT_WS_URL");
  }
  void TearDown() override {
    unsetenv("EWT_WS");
    unsetenv("EWT_WS_URL");
  }
  void start_relay(bool tls, const std::string& min_version = "") {
    OnlineRelay::Options o;
    if (tls) {
      if (!certs_->ok()) GTEST_SKIP() << certs_->why();
      o.cert_file = certs_->cert();
      o.key_file = certs_->key();
    }
    o.min_version = min_version;
    std::string why;
    ASSERT_TRUE(relay.start(o, why)) << why;
    port = relay.port();
  }
  // The version goes in as a callback on the fixture's field, so a test sets version before it
  // adds a client. Without trust_ca the client is not given our own authority. The returned
  // reference stays valid when more clients are added, because the vector holds pointers.
  Net& add(bool trust_ca = true) {
    Net::Options o;
    o.beacon_address = "";
    o.game_version = [this] { return version; };
    o.min_online = [this](const std::string& v) { min_online.push_back(v); };
    use_secure_transports(o, trust_ca && certs_->ok() ? certs_->ca() : "");
    nets.push_back(std::make_unique<Net>(o));
    probes.push_back(std::make_unique<Probe>(*nets.back()));
    return *nets.back();
  }
  // Net::poll takes the elapsed time in seconds and the absolute time in milliseconds: the first
  // default step passes 0.016 and 5016.
  void step(uint64_t ms = 16) {
    now += ms;
    relay.poll(now);
    for (auto& n : nets) n->poll(static_cast<double>(ms) / 1000.0, now);
  }
  bool wait(const std::function<bool()>& done) { return wait_until([this] { step(); }, done, 5000); }

  static test::TestCertificates* certs_;
  OnlineRelay relay;
  int port = 0;
  std::vector<std::unique_ptr<Net>> nets;
  std::vector<std::unique_ptr<Probe>> probes;
  std::string version = "1.0";
  std::vector<std::string> min_online;
  uint64_t now = 5000;
};
test::TestCertificates* Online::certs_ = nullptr;

TEST_F(Online, RoomsByCodeOverEveryTransportStartOneSetUp) {
  struct Case {
    const char* what;
    bool tls;
    // A function rather than a finished string, because each case starts the relay anew and the
    // port is known only after that.
    std::string (*server)(int port);
  };
  const Case cases[] = {
      {"plain", false, [](int p) { return "127.0.0.1:" + std::to_string(p); }},
      {"ws", false, [](int p) { return "ws://127.0.0.1:" + std::to_string(p) + "/ws"; }},
      {"wss", true, [](int p) { return "wss://localhost:" + std::to_string(p) + "/ws"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping the old clients and probes makes index 0 the host again in each case; the checks
    // below rely on 0 host, 1 guest, 2 the other room.
    relay.stop();
    nets.clear();
    probes.clear();
    start_relay(c.tls);
    Net& host = add();
    // The code is typed with spaces and in small letters on purpose: it must lead to the same room
    // as the guest's ABCD.
    host.join_room(c.server(port), "  abcd ", "Host");
    // The guest joins only after the host holds slot 0, which fixes who gets slot 1.
    ASSERT_TRUE(wait([&] { return host.my_slot == 0; })) << (probes[0]->failed.empty() ? "" : probes[0]->failed[0]);
    Net& guest = add();
    guest.join_room(c.server(port), "ABCD", "Guest");
    Net& other = add();
    other.join_room(c.server(port), "WXYZ", "Elsewhere");  // another room: its own slot 0
    // peers counts the client itself, so a host with one guest has two.
    ASSERT_TRUE(wait([&] { return guest.my_slot == 1 && other.my_slot == 0 && host.peers.size() == 2; }));
    EXPECT_EQ(relay.room_count(), 2u);
    EXPECT_EQ(host.room, "ABCD");
    host.start_match(77, "human");
    ASSERT_TRUE(wait([&] { return !probes[1]->started.empty(); }));
    ASSERT_EQ(probes[0]->started.size(), 1u);
    EXPECT_EQ(probes[1]->started[0], probes[0]->started[0]);
    // The start stays inside its room: the client in WXYZ hears nothing of it.
    EXPECT_TRUE(probes[2]->started.empty());
    // The host leaves: the guest hears LEAVE 0.
    host.leave();
    ASSERT_TRUE(wait([&] { return !probes[1]->left.empty(); }));
    EXPECT_EQ(probes[1]->left[0], 0);
  }
}

TEST_F(Online, TheWebSocketSwitchesPickTheTransport) {
  start_relay(false);
  setenv("EWT_WS", "1", 1);
  setenv("EWT_WS_URL", ("ws://127.0.0.1:" + std::to_string(port) + "/ws").c_str(), 1);
  EXPECT_TRUE(Net::web());
  Net& n = add();
  // Names under .invalid never resolve, so reaching slot 0 proves that the address came from
  // EWT_WS_URL and not from this argument.
  n.join_room("not.used.invalid:1", "ROOM", "Web");
  ASSERT_TRUE(wait([&] { return n.my_slot == 0; }));
}

TEST_F(Online, RefusalsAndSilenceGiveTheirReasons) {
  start_relay(true);
  struct Case {
    const char* what;
    std::string server;
    bool trust;
    const char* reason;
  };
  const Case cases[] = {
      {"wss, unknown authority", "wss://localhost:" + std::to_string(port) + "/ws", false, "Could not connect"},
      {"wss, wrong name", "wss://127.0.0.1:" + std::to_string(port) + "/ws", true, "Could not connect"},
      {"unparsable address", "ws://", true, "Could not reach the server"},
      {"name that does not resolve", "ws://no-such-host.invalid/ws", true, "Could not reach the server"},
  };
  // The first two cases do reach the running relay and fail in the TLS check, one for the
  // authority and one for the name. The last two fail before there is any server to talk to, which
  // is why their reason differs.
  for (const Case& c : cases) {
    Net& n = add(c.trust);
    n.join_room(c.server, "ABCD", "P");
    ASSERT_TRUE(wait([&] { return !probes.back()->failed.empty(); })) << c.what;
    // Comparing the whole list also proves that the failure is reported once and not again on
    // later polls.
    EXPECT_EQ(probes.back()->failed, std::vector<std::string>{c.reason}) << c.what;
  }
  // A relay that accepts and never speaks: ten seconds of frames.
  TcpListener silent;
  std::string why;
  ASSERT_TRUE(silent.listen("127.0.0.1", 0, why)) << why;
  Net& n = add();
  n.join_room("ws://127.0.0.1:" + std::to_string(silent.port()) + "/ws", "ABCD", "P");
  // The accepted streams are kept until the test ends, so the client faces a silent relay and not
  // one that hung up.
  std::vector<std::unique_ptr<TcpStream>> held;
  // 640 steps of 16 ms are 10240 ms, just over the ten seconds of silence that the client allows.
  for (int i = 0; i < 640 && probes.back()->failed.empty(); ++i) {
    if (auto s = silent.accept()) held.push_back(std::move(s));
    step();
  }
  EXPECT_EQ(probes.back()->failed, std::vector<std::string>{"No answer from the server"});
  EXPECT_GE(now, 5000u + 10000u);
}

TEST_F(Online, AnOlderGameHearsUpdateBeforeTheRelayCloses) {
  for (bool ws : {false, true}) {
    relay.stop();
    nets.clear();
    probes.clear();
    min_online.clear();
    start_relay(false, "1.10");
    // Versions compare number by number: 2 is less than 10, although as text "1.2" would sort
    // after "1.10".
    version = "1.2";  // older than 1.10
    Net& n = add();
    const std::string server = ws ? "ws://127.0.0.1:" + std::to_string(port) + "/ws" : "127.0.0.1:" + std::to_string(port);
    n.join_room(server, "ABCD", "Old");
    ASSERT_TRUE(wait([&] { return !probes.back()->failed.empty(); })) << ws;
    EXPECT_EQ(min_online, std::vector<std::string>{"1.10"}) << ws;
    EXPECT_EQ(probes.back()->failed.size(), 1u) << ws;
    // The wording is left open, but the generic reason would mean that the close overtook the
    // relay's message about the version.
    EXPECT_NE(probes.back()->failed[0], "Connection lost") << ws;
    // The same version, and a later one written longer, get in.
    for (const char* v : {"1.10", "1.10.0", "2.0"}) {
      version = v;
      Net& ok = add();
      ok.join_room(server, "GOOD", "New");
      ASSERT_TRUE(wait([&] { return ok.my_slot >= 0; })) << v;
      ok.leave();
    }
  }
}

TEST_F(Online, EightMebibytesPassOneByteMoreEndsTheWebSocket) {
  // A server of our own that sends one message of exactly 8 MiB, then one
  // of 8 MiB + 1.
  TcpListener listener;
  std::string why;
  ASSERT_TRUE(listener.listen("127.0.0.1", 0, why)) << why;
  Net& n = add();
  n.join_room("ws://127.0.0.1:" + std::to_string(listener.port()) + "/ws", "ABCD", "P");
  std::unique_ptr<WebSocketServerStream> server;
  bool sent = false;
  ASSERT_TRUE(wait([&] {
    if (!server) {
      if (auto s = listener.accept()) server = std::make_unique<WebSocketServerStream>(std::move(s), std::vector<uint8_t>{}, now);
    }
    if (server) {
      server->poll();
      std::vector<uint8_t> in;
      server->read(in, 1 << 20);
      // Nothing can be sent before the WebSocket handshake is done, hence the wait for OPEN. The
      // lambda runs again on each step, so sent keeps the two messages from going out twice.
      if (server->state() == ByteStream::State::OPEN && !sent) {
        sent = true;
        for (size_t size : {WebSocketCodec::MAX_MESSAGE, WebSocketCodec::MAX_MESSAGE + 1}) {
          // Four bytes of length, highest first, then the body. For 8 MiB, 8388608, they are 0,
          // 128, 0, 0; for one byte more, 0, 128, 0, 1.
          std::vector<uint8_t> frame(4 + size, 7);
          frame[0] = static_cast<uint8_t>(size >> 24);
          frame[1] = static_cast<uint8_t>(size >> 16);
          frame[2] = static_cast<uint8_t>(size >> 8);
          frame[3] = static_cast<uint8_t>(size);
          server->write(frame.data(), frame.size());
        }
      }
    }
    return !probes.back()->failed.empty();
  }));
  EXPECT_EQ(probes.back()->failed, std::vector<std::string>{"Connection lost"});
}

}  // namespace
}  // namespace ewt
