// TLS between our client and our server over a socket pair, with a test
// authority made at test time: a good certificate opens, a wrong name or an
// authority nobody trusts is refused, data passes both ways in order, and
// bytes sent just before a close still arrive.
#include "platform/tls_session.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/test_certificates.h"

namespace ewt {
namespace {

class TlsSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certs_ = new test::TestCertificates(); }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }
  void SetUp() override {
    if (!certs_->ok()) GTEST_SKIP() << certs_->why();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_), 0);
    std::string reason;
    server_ctx_ = TlsContext::server(certs_->cert(), certs_->key(), reason);
    ASSERT_TRUE(server_ctx_) << reason;
  }
  void TearDown() override {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // Polls both sides until neither is handshaking (at most 200 rounds).
  static void settle(TlsSession& a, TlsSession& b) {
    for (int i = 0; i < 200; ++i) {
      a.poll();
      b.poll();
      if (a.state() != TlsSession::State::Handshaking && b.state() != TlsSession::State::Handshaking) return;
    }
  }

  static test::TestCertificates* certs_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<TlsContext> server_ctx_;
};
test::TestCertificates* TlsSessionTest::certs_ = nullptr;

TEST_F(TlsSessionTest, TheRightNameOrAddressOpensWrongNamesAndStrangersAreRefused) {
  struct Case {
    const char* host;
    bool trust_ca;
    bool opens;
  };
  for (const Case c : {Case{"localhost", true, true}, Case{"127.0.0.1", true, true}, Case{"wrong.example", true, false},
                       Case{"127.0.0.2", true, false}, Case{"localhost", false, false}}) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    std::string reason;
    auto client_ctx = TlsContext::client(c.trust_ca ? certs_->ca() : "", reason);
    ASSERT_TRUE(client_ctx) << reason;
    auto client = TlsSession::connect(*client_ctx, fds[0], c.host, reason);
    auto server = TlsSession::accept(*server_ctx_, fds[1], reason);
    ASSERT_TRUE(client && server) << reason;
    settle(*client, *server);
    if (c.opens) {
      EXPECT_EQ(client->state(), TlsSession::State::Open) << c.host << ": " << client->error();
    } else {
      EXPECT_EQ(client->state(), TlsSession::State::Failed) << c.host;
      EXPECT_TRUE(client->certificate_failed()) << c.host << ": " << client->error();
    }
    close(fds[0]);
    close(fds[1]);
  }
}

TEST_F(TlsSessionTest, BytesPassBothWaysAndTheLastOnesBeforeACloseArrive) {
  std::string reason;
  auto client_ctx = TlsContext::client(certs_->ca(), reason);
  auto client = TlsSession::connect(*client_ctx, fds_[0], "localhost", reason);
  auto server = TlsSession::accept(*server_ctx_, fds_[1], reason);
  ASSERT_TRUE(client && server) << reason;
  // Written while still handshaking: queued, sent once open.
  ASSERT_TRUE(client->write("HELLO LAN ewt1 Blue 1.0"));
  settle(*client, *server);
  ASSERT_EQ(client->state(), TlsSession::State::Open) << client->error();

  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  ASSERT_TRUE(server->write(big));
  std::string at_server, at_client;
  for (int i = 0; i < 500 && (at_client.size() < big.size() || at_server.size() < 23); ++i) {
    server->poll();
    client->poll();
    server->read(at_server);
    client->read(at_client);
  }
  EXPECT_EQ(at_server, "HELLO LAN ewt1 Blue 1.0");
  EXPECT_EQ(at_client, big);

  // The server's last words, then its close: the words come first.
  ASSERT_TRUE(server->write("ERR The game is full"));
  server->shutdown();
  close(fds_[1]);
  fds_[1] = -1;
  std::string last;
  for (int i = 0; i < 50 && client->state() == TlsSession::State::Open; ++i) client->read(last);
  EXPECT_EQ(last, "ERR The game is full");
  EXPECT_EQ(client->state(), TlsSession::State::Closed);
  EXPECT_FALSE(client->write("more"));  // nothing is queued on a closed session
}

TEST_F(TlsSessionTest, AFullQueueRefusesAndAServerThatNeverAnswersKeepsHandshaking) {
  std::string reason;
  auto client_ctx = TlsContext::client(certs_->ca(), reason);
  auto client = TlsSession::connect(*client_ctx, fds_[0], "localhost", reason);
  ASSERT_TRUE(client) << reason;
  for (int i = 0; i < 20; ++i) client->poll();  // the other end is silent
  EXPECT_EQ(client->state(), TlsSession::State::Handshaking);
  client->set_max_queued(1000);
  EXPECT_TRUE(client->write(std::string(600, 'a')));
  EXPECT_FALSE(client->write(std::string(600, 'b')));
  EXPECT_EQ(client->queued(), 600u);
  // A peer that goes away mid-handshake fails the session.
  close(fds_[1]);
  fds_[1] = -1;
  for (int i = 0; i < 5; ++i) client->poll();
  EXPECT_EQ(client->state(), TlsSession::State::Failed);
  EXPECT_FALSE(client->certificate_failed());
}

}  // namespace
}  // namespace ewt
