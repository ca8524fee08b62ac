// LAN play inside a network namespace that has only the loopback device:
// the beacon, the finder, the fixed ports, the TLS allowance and a host with
// two joiners as separate processes. Run through scripts/netns_run.sh
// (CTest does); run directly, every test skips, since a broadcast in the
// machine's own namespace would leave by a real interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/net.h"
#include "net/net_transports.h"
#include "net/net_probe.h"  // tests/net
#include "platform/tcp_listener.h"
#include "platform/udp_socket.h"

namespace ewt {
namespace {

using namespace nettest;

// Skips each test unless EWT_NETNS is set. A skip in SetUp keeps the test body from running, so
// nothing is sent before the check.
class InNamespace : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("EWT_NETNS") == nullptr) GTEST_SKIP() << "runs only through scripts/netns_run.sh";
  }
  static Net::Options options() {
    Net::Options o;  // the real ports and the real broadcast address
    o.game_version = [] { return std::string("1.0"); };
    return o;
  }
};

// What a listener on the beacon port hears.
struct BeaconEar {
  UdpSocket sock;
  std::vector<std::string> heard;
  // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
  // allow. It occupies the finder's port for as long as it lives.
  BeaconEar() {
    std::string why;
    EXPECT_TRUE(sock.bind("0.0.0.0", Net::FIND_PORT, why)) << why;
  }
  // Takes every datagram waiting now as one string each and stops when there is none, so it can be
  // called from a polling loop.
  void drain() {
    std::vector<uint8_t> d;
    std::string from;
    bool trunc = false;
    while (sock.receive(d, from, trunc)) heard.emplace_back(d.begin(), d.end());
  }
};

void pause_ms(int ms) { settle([] {}, ms); }

TEST_F(InNamespace, TheBeaconLeavesTheFrameAfterWelcomeThenEverySecond) {
  BeaconEar ear;
  Net host(options());
  ASSERT_TRUE(host.host_lan("Blue Team"));
  uint64_t now = 0;
  // The clock is the test's own, moving 10 ms with each poll, so the beacon's timing does not
  // depend on how fast the machine runs.
  ASSERT_TRUE(wait_until([&] { host.poll(0.01, now += 10); }, [&] { return host.my_slot == 0; }));
  // Nothing in the frame that read the WELCOME...
  settle([] {}, 50);
  // The host was not polled during the 50 ms, so anything heard here could only come from the
  // frame that read the WELCOME.
  ear.drain();
  EXPECT_TRUE(ear.heard.empty());
  // ...and the first beacon in the next one.
  host.poll(0.01, now += 10);
  ASSERT_TRUE(wait_until([&] { ear.drain(); }, [&] { return !ear.heard.empty(); }));
  ASSERT_EQ(ear.heard.size(), 1u);
  EXPECT_EQ(ear.heard[0], "EWT|ewt1|Blue Team|47777");
  // 3.0 s more in frames of 1/8 s: one beacon a second.
  for (int i = 0; i < 24; ++i) {
    // 24 steps of 125 ms make 3000 ms, hence three more beacons and four in all. An eighth of a
    // second is exact in binary, so the sums gather no rounding error.
    now += 125;
    host.poll(0.125, now);
  }
  EXPECT_TRUE(wait_until([&] { ear.drain(); }, [&] { return ear.heard.size() >= 4; }));
  // Reaching four is not enough; the extra wait gives a surplus fifth beacon time to show up.
  settle([&] { ear.drain(); }, 50);
  EXPECT_EQ(ear.heard.size(), 4u);
  host.leave();
  EXPECT_FALSE(host.beaconing());
}

TEST_F(InNamespace, TheFinderListsHostsFiltersAndForgets) {
  Net finder(options());
  finder.start_finding();
  ASSERT_TRUE(finder.finding());
  Net second(options());
  second.start_finding();  // the port is taken: silently no finder
  EXPECT_FALSE(second.finding());

  UdpSocket spoof;
  std::string why;
  ASSERT_TRUE(spoof.open(true, why));
  auto beacon = [&](const std::string& text) {
    spoof.send_to("255.255.255.255", Net::FIND_PORT, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  uint64_t now = 1000;
  // Three texts that must be ignored: another version word, another leading tag, and one that
  // lacks the port field.
  beacon("EWT|ewt2|Old|47777");
  beacon("XYZ|ewt1|Other|47777");
  beacon("EWT|ewt1|Short");
  settle([&] { finder.poll(0.016, now); }, 50);
  EXPECT_TRUE(finder.found.empty());
  beacon("EWT|ewt1|Blue Team|47777");
  ASSERT_TRUE(wait_until([&] { finder.poll(0.016, now); }, [&] { return !finder.found.empty(); }));
  ASSERT_EQ(finder.found.size(), 1u);
  EXPECT_EQ(finder.found.begin()->first, "127.0.0.1");
  EXPECT_EQ(finder.found.begin()->second.name, "Blue Team");
  // The same address is heard again at 4000, which must update the entry's time and not add a
  // second one.
  now += 3000;
  beacon("EWT|ewt1|Blue Team|47777");
  ASSERT_TRUE(wait_until([&] { finder.poll(0.016, now); }, [&] { return finder.found.begin()->second.seen == now; }));
  ASSERT_EQ(finder.found.size(), 1u);  // one entry per address, with the later time
  EXPECT_EQ(finder.found.begin()->second.seen, now);
  // The clock is now 8001, which is 4001 ms after the last beacon, and the entry is dropped by a
  // poll alone with no new traffic.
  now += 4001;
  finder.poll(0.016, now);
  EXPECT_TRUE(finder.found.empty());
  finder.stop_finding();
  // Stopping the first finder released the port, so the call that failed earlier succeeds now.
  second.start_finding();
  EXPECT_TRUE(second.finding());
}

TEST_F(InNamespace, AHostIsFoundAndJoinedOnItsAddress) {
  Net host(options()), guest(options());
  Probe hp(host);
  guest.start_finding();
  ASSERT_TRUE(host.host_lan("Hostess"));
  uint64_t now = 0;
  // Both sides run in one thread, so each pass has to poll both or the exchange would stall.
  ASSERT_TRUE(wait_until(
      [&] {
        now += 16;
        host.poll(0.016, now);
        guest.poll(0.016, now);
      },
      [&] { return !guest.found.empty(); }));
  EXPECT_EQ(guest.found.begin()->second.name, "Hostess");
  // The found list has to outlast this call, as the address is read from it on the next line.
  guest.stop_finding();
  // The empty case guards against dereferencing begin() of an empty map.
  guest.join_lan(guest.found.empty() ? "" : guest.found.begin()->first, "Guest");
  ASSERT_TRUE(wait_until(
      [&] {
        now += 16;
        host.poll(0.016, now);
        guest.poll(0.016, now);
      },
      [&] { return host.peers.size() == 2 && guest.peers.size() == 2; }));
  EXPECT_EQ(guest.my_slot, 1);
  // A second host on this machine cannot open the port.
  Net other(options());
  Probe op(other);
  // The first host is still running and holds the port, so this must both return false and report
  // the reason.
  EXPECT_FALSE(other.host_lan("Other"));
  EXPECT_EQ(op.failed, (std::vector<std::string>{"Could not open port 47777 on this device"}));
}

// A secure layer that never finishes its handshake, or fails it.
class StuckTls : public ByteStream {
 public:
  // Takes over the TCP stream, as a real secure layer would, and lets fails decide for good which
  // state it shows.
  StuckTls(std::unique_ptr<ByteStream> tcp, bool fails) : tcp_(std::move(tcp)), fails_(fails) {}
  // The socket below is still driven, but its state is never passed up, so even a connected stream
  // looks like an unfinished handshake.
  State poll() override {
    tcp_->poll();
    return state();
  }
  State state() const override { return fails_ ? State::CLOSED : State::HANDSHAKING; }
  Failure failure() const override { return fails_ ? Failure::HANDSHAKE : Failure::NONE; }
  // Reads give an empty result and writes are dropped, so no game data can pass in either
  // direction.
  ReadResult read(std::vector<uint8_t>&, size_t) override { return {}; }
  void write(const uint8_t*, size_t) override {}
  size_t queued() const override { return 0; }
  void set_no_delay(bool) override {}
  void shutdown_write() override {}
  void close() override { tcp_->close(); }

 private:
  std::unique_ptr<ByteStream> tcp_;
  bool fails_;
};

TEST_F(InNamespace, TlsOnPort443SharesTheEightSecondAllowance) {
  TcpListener silent;  // accepts and never speaks
  std::string why;
  // Nothing is accepted while a case runs. The system completes the TCP connection from the listen
  // backlog, so the client gets past connecting and waits on the layer above.
  ASSERT_TRUE(silent.listen("127.0.0.1", Net::TLS_PORT, why)) << why;
  struct Case {
    int mode;  // 0: no secure layer, 1: stuck, 2: fails its handshake, 3: the game's own TLS
    const char* reason;
  } cases[] = {
      {0, "Secure connection failed"},
      {1, "No answer from the server"},
      {2, "Secure connection failed (certificate?)"},
      {3, "No answer from the server"},  // the listener never speaks TLS
  };
  for (const Case& c : cases) {
    // In mode 0 start_tls stays unset, so there is no way to secure the stream and joining must
    // fail.
    Net::Options o = options();
    if (c.mode == 3) {
      use_secure_transports(o);
    } else if (c.mode > 0) {
      bool fails = c.mode == 2;
      o.start_tls = [fails](std::unique_ptr<ByteStream> tcp, const std::string& host) -> std::unique_ptr<ByteStream> {
        // The secure layer gets the bare host, with the port and the surrounding spaces of the
        // server text already removed.
        EXPECT_EQ(host, "127.0.0.1");
        return std::make_unique<StuckTls>(std::move(tcp), fails);
      };
    }
    Net n(o);
    Probe p(n);
    n.join_room(" 127.0.0.1:443 ", "abcd", "Me");
    uint64_t now = 0;
    double t = 0;
    // Eight seconds pass on the test's clock in steps of 50 ms, while the real pause of 1 ms per
    // step gives the loopback time to answer.
    while (n.active() && t < 7.9) {
      n.poll(0.05, now += 50);
      t += 0.05;
      pause_ms(1);
    }
    // A stalled handshake must still be active at about 7.9 s and give up by about 8.2 s. The
    // other two modes have to fail before that without using up the allowance.
    if (c.mode == 1 || c.mode == 3) {
      EXPECT_TRUE(n.active()) << "gave up before 8 s";
      while (n.active() && t < 8.2) {
        n.poll(0.05, now += 50);
        t += 0.05;
      }
    }
    // Comparing the whole list also proves that the failure is reported once only.
    EXPECT_EQ(p.failed, (std::vector<std::string>{c.reason})) << c.mode;
    // Empties the backlog so that connections of this case do not pile up for the next; each
    // accepted stream is closed at once.
    while (silent.accept()) {
    }
  }
}

TEST_F(InNamespace, AServerThatAnswersInPlainTextFailsTheHandshake) {
  TcpListener plain;
  std::string why;
  ASSERT_TRUE(plain.listen("127.0.0.1", Net::TLS_PORT, why)) << why;
  Net::Options o = options();
  use_secure_transports(o);
  Net n(o);
  Probe p(n);
  n.join_room("127.0.0.1:443", "abcd", "Me");
  std::unique_ptr<TcpStream> server;
  const std::string junk = "HTTP/1.0 400 Bad Request\r\n\r\n";
  uint64_t now = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        n.poll(0.01, now += 10);
        // Accepts once and keeps the stream, which must stay alive so that later polls can push
        // the answer out.
        if (!server && (server = plain.accept())) {
          server->write(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
        }
        if (server) server->poll();
      },
      [&] { return !n.active(); }));
  // Plain text is no valid TLS record, so the handshake fails with the same message a bad
  // certificate gives.
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Secure connection failed (certificate?)"}));
}

// Runs a command and gives its standard output.
struct Proc {
  FILE* pipe = nullptr;
  // popen starts the command through the shell and returns at once, so several can run side by
  // side until finish is called.
  explicit Proc(const std::string& cmd) { pipe = popen(cmd.c_str(), "r"); }
  // Reads to the end of the output and then waits for the process. The status is 0 on success and
  // -1 if it never started; clearing pipe makes a second call give -1 instead of closing twice.
  std::string finish(int& status) {
    std::string out;
    char buf[4096];
    size_t n;
    while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    status = pipe ? pclose(pipe) : -1;
    pipe = nullptr;
    return out;
  }
};

// Keeps the lines that start with prefix: rfind from position 0 can match only there. A last line
// without a newline counts too, since its end is set to the text's size, which also ends the loop.
std::vector<std::string> lines_with(const std::string& out, const std::string& prefix) {
  std::vector<std::string> got;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) got.push_back(line);
    at = end + 1;
  }
  return got;
}

TEST_F(InNamespace, AHostAndTwoJoinersAsSeparateProcesses) {
  BeaconEar ear;
  const std::string peer = EWT_PEER_PATH;
  // The quotes are for the shell, so that the name with a space arrives as one argument.
  Proc host(peer + " host 'Blue Team' 3 --ai 2 --seed 777 --timeout 30");
  // Joiners start once the host's beacon says it holds slot 0.
  ASSERT_TRUE(wait_until([&] { ear.drain(); }, [&] { return !ear.heard.empty(); }, 10000));
  EXPECT_EQ(ear.heard[0], "EWT|ewt1|Blue Team|47777");
  Proc one(peer + " join 127.0.0.1 Uno --faction goblin --timeout 30");
  Proc two(peer + " join 127.0.0.1 Dos --timeout 30");
  int s_host = 0, s_one = 0, s_two = 0;
  // finish blocks until its process ends, so all three had to be started before the first call.
  std::string out_one = one.finish(s_one);
  std::string out_two = two.finish(s_two);
  std::string out_host = host.finish(s_host);
  EXPECT_EQ(s_host, 0) << out_host;
  EXPECT_EQ(s_one, 0) << out_one;
  EXPECT_EQ(s_two, 0) << out_two;
  auto setup = lines_with(out_host, "SETUP ");
  ASSERT_EQ(setup.size(), 1u) << out_host;
  // Each joiner must print exactly the host's SETUP line, showing that all three processes agreed
  // on the same game.
  EXPECT_EQ(lines_with(out_one, "SETUP "), setup);
  EXPECT_EQ(lines_with(out_two, "SETUP "), setup);
  EXPECT_NE(setup[0].find("777"), std::string::npos);
  auto lobby = lines_with(out_host, "LOBBY ");
  ASSERT_EQ(lobby.size(), 3u) << out_host;
  EXPECT_EQ(lobby[0], "LOBBY 0 Blue Team human ready");
  // Only the slot is compared, because the two joiners race and either may be first.
  EXPECT_EQ(lobby[1].substr(0, 8), "LOBBY 1 ");
  EXPECT_EQ(lines_with(out_one, "LOBBY ").size(), 3u);
}

}  // namespace
}  // namespace ewt
