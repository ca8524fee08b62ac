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
#include "net/net_probe.h"  // tests/net
#include "platform/tcp_listener.h"
#include "platform/udp_socket.h"

namespace ewt {
namespace {

using namespace nettest;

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
  BeaconEar() {
    std::string why;
    EXPECT_TRUE(sock.bind("0.0.0.0", Net::FIND_PORT, why)) << why;
  }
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
  int welcome_frame = -1, first_beacon_frame = -1;
  for (int frame = 0; frame < 400 && first_beacon_frame < 0; ++frame) {
    now += 10;
    host.poll(0.01, now);
    pause_ms(2);
    ear.drain();
    if (welcome_frame < 0 && host.my_slot == 0) welcome_frame = frame;
    if (!ear.heard.empty()) first_beacon_frame = frame;
  }
  ASSERT_GE(welcome_frame, 0);
  EXPECT_EQ(first_beacon_frame, welcome_frame + 1);
  ASSERT_EQ(ear.heard.size(), 1u);
  EXPECT_EQ(ear.heard[0], "EWT|ewt1|Blue Team|47777");
  // 3.0 s more in frames of 1/8 s: one beacon a second.
  for (int i = 0; i < 24; ++i) {
    now += 125;
    host.poll(0.125, now);
  }
  pause_ms(20);
  ear.drain();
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
  beacon("EWT|ewt2|Old|47777");
  beacon("XYZ|ewt1|Other|47777");
  beacon("EWT|ewt1|Short");
  pause_ms(20);
  finder.poll(0.016, now);
  EXPECT_TRUE(finder.found.empty());
  beacon("EWT|ewt1|Blue Team|47777");
  pause_ms(20);
  finder.poll(0.016, now);
  ASSERT_EQ(finder.found.size(), 1u);
  EXPECT_EQ(finder.found.begin()->first, "127.0.0.1");
  EXPECT_EQ(finder.found.begin()->second.name, "Blue Team");
  now += 3000;
  beacon("EWT|ewt1|Blue Team|47777");
  pause_ms(20);
  finder.poll(0.016, now);
  ASSERT_EQ(finder.found.size(), 1u);  // one entry per address, with the later time
  EXPECT_EQ(finder.found.begin()->second.seen, now);
  now += 4001;
  finder.poll(0.016, now);
  EXPECT_TRUE(finder.found.empty());
  finder.stop_finding();
  second.start_finding();
  EXPECT_TRUE(second.finding());
}

TEST_F(InNamespace, AHostIsFoundAndJoinedOnItsAddress) {
  Net host(options()), guest(options());
  Probe hp(host);
  guest.start_finding();
  ASSERT_TRUE(host.host_lan("Hostess"));
  uint64_t now = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        now += 16;
        host.poll(0.016, now);
        guest.poll(0.016, now);
      },
      [&] { return !guest.found.empty(); }));
  EXPECT_EQ(guest.found.begin()->second.name, "Hostess");
  guest.stop_finding();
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
  EXPECT_FALSE(other.host_lan("Other"));
  EXPECT_EQ(op.failed, (std::vector<std::string>{"Could not open port 47777 on this device"}));
}

// A secure layer that never finishes its handshake, or fails it.
class StuckTls : public ByteStream {
 public:
  StuckTls(std::unique_ptr<ByteStream> tcp, bool fails) : tcp_(std::move(tcp)), fails_(fails) {}
  State poll() override {
    tcp_->poll();
    return state();
  }
  State state() const override { return fails_ ? State::CLOSED : State::HANDSHAKING; }
  Failure failure() const override { return fails_ ? Failure::HANDSHAKE : Failure::NONE; }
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
  ASSERT_TRUE(silent.listen("127.0.0.1", Net::TLS_PORT, why)) << why;
  struct Case {
    int mode;  // 0: no secure layer, 1: stuck, 2: fails its handshake
    const char* reason;
    double seconds;
  } cases[] = {
      {0, "Secure connection failed", 0.1},
      {1, "No answer from the server", 8.05},
      {2, "Secure connection failed (certificate?)", 0.1},
  };
  for (const Case& c : cases) {
    Net::Options o = options();
    if (c.mode > 0) {
      bool fails = c.mode == 2;
      o.start_tls = [fails](std::unique_ptr<ByteStream> tcp, const std::string& host) -> std::unique_ptr<ByteStream> {
        EXPECT_EQ(host, "127.0.0.1");
        return std::make_unique<StuckTls>(std::move(tcp), fails);
      };
    }
    Net n(o);
    Probe p(n);
    n.join_room(" 127.0.0.1:443 ", "abcd", "Me");
    uint64_t now = 0;
    double t = 0;
    while (n.active() && t < 7.9) {
      n.poll(0.05, now += 50);
      t += 0.05;
      pause_ms(1);
    }
    if (c.mode == 1) {
      EXPECT_TRUE(n.active()) << "gave up before 8 s";
      while (n.active() && t < 8.2) {
        n.poll(0.05, now += 50);
        t += 0.05;
      }
    }
    EXPECT_EQ(p.failed, (std::vector<std::string>{c.reason})) << c.mode;
    while (silent.accept()) {
    }
  }
}

// Runs a command and gives its standard output.
struct Proc {
  FILE* pipe = nullptr;
  explicit Proc(const std::string& cmd) { pipe = popen(cmd.c_str(), "r"); }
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
  Proc host(peer + " host 'Blue Team' 3 --ai 2 --seed 777 --timeout 30");
  // Joiners start once the host's beacon says it holds slot 0.
  ASSERT_TRUE(wait_until([&] { ear.drain(); }, [&] { return !ear.heard.empty(); }, 10000));
  EXPECT_EQ(ear.heard[0], "EWT|ewt1|Blue Team|47777");
  Proc one(peer + " join 127.0.0.1 Uno --faction goblin --timeout 30");
  Proc two(peer + " join 127.0.0.1 Dos --timeout 30");
  int s_host = 0, s_one = 0, s_two = 0;
  std::string out_one = one.finish(s_one);
  std::string out_two = two.finish(s_two);
  std::string out_host = host.finish(s_host);
  EXPECT_EQ(s_host, 0) << out_host;
  EXPECT_EQ(s_one, 0) << out_one;
  EXPECT_EQ(s_two, 0) << out_two;
  auto setup = lines_with(out_host, "SETUP ");
  ASSERT_EQ(setup.size(), 1u) << out_host;
  EXPECT_EQ(lines_with(out_one, "SETUP "), setup);
  EXPECT_EQ(lines_with(out_two, "SETUP "), setup);
  EXPECT_NE(setup[0].find("777"), std::string::npos);
  auto lobby = lines_with(out_host, "LOBBY ");
  ASSERT_EQ(lobby.size(), 3u) << out_host;
  EXPECT_EQ(lobby[0], "LOBBY 0 Blue Team human ready");
  EXPECT_EQ(lobby[1].substr(0, 8), "LOBBY 1 ");
  EXPECT_EQ(lines_with(out_one, "LOBBY ").size(), 3u);
}

}  // namespace
}  // namespace ewt
