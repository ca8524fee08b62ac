// Online play over TLS on port 443, as the server text "host:443" asks for,
// inside the loopback-only namespace of the LAN tests (where binding 443
// needs no privilege and touches nothing else): a good certificate, a name
// the certificate does not carry, an authority nobody trusts, a relay that
// never speaks TLS, and the relay's last words before its close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/net.h"
#include "net/net_probe.h"  // tests/net
#include "net/net_transports.h"
#include "net/online_relay.h"
#include "platform/tcp_listener.h"
#include "platform/test_certificates.h"

namespace ewt {
namespace {

using namespace nettest;

// Runs a TLS relay and any number of clients in one thread on a shared clock, with a certificate
// made for the name localhost only.
class Tls443 : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("EWT_NETNS") == nullptr) GTEST_SKIP() << "runs only through scripts/netns_run.sh";
    // Without test certificates no case can be set up, so this skips instead of failing.
    if (!certs.ok()) GTEST_SKIP() << certs.why();
  }
  bool start(const std::string& min_version = "") {
    OnlineRelay::Options o;
    o.port = 443;
    o.cert_file = certs.cert();
    o.key_file = certs.key();
    o.min_version = min_version;
    std::string why;
    const bool ok = relay.start(o, why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }
  Net& add(bool trust = true) {
    Net::Options o;
    o.beacon_address = "";
    o.game_version = [] { return std::string("1.0"); };
    o.min_online = [this](const std::string& v) { min_online.push_back(v); };
    // With trust off the client is not given the test authority, so the relay's certificate has no
    // issuer it accepts.
    use_secure_transports(o, trust ? certs.ca() : "");
    // Held by pointer so that the reference returned here stays valid when a later add makes the
    // vector grow.
    nets.push_back(std::make_unique<Net>(o));
    probes.push_back(std::make_unique<Probe>(*nets.back()));
    return *nets.back();
  }
  // The relay and every client see the same time, 16 ms further each step; earlier clients go on
  // being polled while a later one joins.
  void step() {
    now += 16;
    relay.poll(now);
    for (auto& n : nets) n->poll(0.016, now);
  }
  bool wait(const std::function<bool()>& done) { return wait_until([this] { step(); }, done, 5000); }

  test::TestCertificates certs{"DNS:localhost"};
  OnlineRelay relay;
  std::vector<std::unique_ptr<Net>> nets;
  // Declared after nets and so destroyed first, while the Net each probe was built on still
  // exists.
  std::vector<std::unique_ptr<Probe>> probes;
  std::vector<std::string> min_online;
  uint64_t now = 1000;
};

TEST_F(Tls443, AGoodCertificateJoinsOthersAreRefused) {
  ASSERT_TRUE(start());
  Net& good = add();
  good.join_room("localhost:443", "ABCD", "Secure");
  // The good join comes first: it proves the relay works, so the refusals below come down to the
  // certificate.
  ASSERT_TRUE(wait([&] { return good.my_slot == 0; })) << (probes[0]->failed.empty() ? "" : probes[0]->failed[0]);
  struct Case {
    const char* server;
    bool trust;
  };
  // The first case trusts the authority but uses an address the certificate does not name; the
  // second has the right name but no trust.
  for (const Case c : {Case{"127.0.0.1:443", true}, Case{"localhost:443", false}}) {
    Net& n = add(c.trust);
    n.join_room(c.server, "ABCD", "Refused");
    ASSERT_TRUE(wait([&] { return !probes.back()->failed.empty(); })) << c.server;
    EXPECT_EQ(probes.back()->failed, std::vector<std::string>{"Secure connection failed (certificate?)"}) << c.server;
  }
}

TEST_F(Tls443, ARelayThatNeverSpeaksTlsRunsOutAfterEightSeconds) {
  TcpListener silent;
  std::string why;
  ASSERT_TRUE(silent.listen("127.0.0.1", 443, why)) << why;
  Net& n = add();
  n.join_room("localhost:443", "ABCD", "P");
  std::vector<std::unique_ptr<TcpStream>> held;
  // 600 steps of 16 ms are 9.6 s, enough to pass the limit of 8 s without looping forever.
  for (int i = 0; i < 600 && probes.back()->failed.empty(); ++i) {
    // Accepted streams are kept, because dropping one would close it and end the wait early.
    if (auto s = silent.accept()) held.push_back(std::move(s));
    step();
  }
  EXPECT_EQ(probes.back()->failed, std::vector<std::string>{"No answer from the server"});
  // 8000 ms are 500 steps from the starting clock of 1000, and the margin of 40 ms allows two
  // steps either way.
  EXPECT_NEAR(static_cast<double>(now - 1000), 8000.0, 40.0);
}

TEST_F(Tls443, TheUpdateNoticeArrivesBeforeTheClose) {
  // The relay demands 1.4 while the clients call themselves 1.0, so the join is turned down.
  ASSERT_TRUE(start("1.4"));
  Net& n = add();
  n.join_room("localhost:443", "ABCD", "Old");
  ASSERT_TRUE(wait([&] { return !probes.back()->failed.empty(); }));
  EXPECT_EQ(min_online, std::vector<std::string>{"1.4"});
  // A bare "Connection lost" would mean the close was noticed before the relay's last message had
  // been read.
  EXPECT_NE(probes.back()->failed[0], "Connection lost");
}

}  // namespace
}  // namespace ewt
