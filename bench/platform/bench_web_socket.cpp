// The online transports' own costs, one core, no network:
//
//  BM_WebSocketEncodeDecode: a client masks and frames one message, the
//    server side reads it back (bytes per second of payload), for a lockstep
//    turn of 109 bytes and a resync of 4 MB.
//  BM_TlsHandshake: one full TLS handshake between our client and our
//    server over a socket pair, certificate check included. Needs the
//    openssl command for its throw-away certificates.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/tls_session.h"
#include "platform/web_socket_codec.h"

namespace {

using ewt::TlsContext;
using ewt::TlsSession;
using ewt::WebSocketCodec;

void BM_WebSocketEncodeDecode(benchmark::State& state) {
  const std::string payload(static_cast<std::size_t>(state.range(0)), 'p');
  const WebSocketCodec client(WebSocketCodec::Role::Client);
  WebSocketCodec server(WebSocketCodec::Role::Server);
  std::vector<WebSocketCodec::Message> got;
  for (auto _ : state) {
    got.clear();
    server.feed(client.encode(WebSocketCodec::Binary, payload), got);
    benchmark::DoNotOptimize(got.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WebSocketEncodeDecode)->Arg(109)->Arg(4000000);

struct Certs {
  std::string dir;
  bool ok = false;
  Certs() {
    dir = (std::filesystem::temp_directory_path() / ("ewt_bench_certs_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string q = " >/dev/null 2>&1";
    ok = std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
                      "subjectAltName=DNS:localhost -keyout '" + dir + "/k.pem' -out '" + dir + "/c.pem'" + q)
                         .c_str()) == 0;
  }
  ~Certs() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_TlsHandshake(benchmark::State& state) {
  static Certs certs;
  if (!certs.ok) {
    state.SkipWithError("the openssl command is missing");
    return;
  }
  std::string reason;
  auto server_ctx = TlsContext::server(certs.dir + "/c.pem", certs.dir + "/k.pem", reason);
  auto client_ctx = TlsContext::client(certs.dir + "/c.pem", reason);
  if (!server_ctx || !client_ctx) {
    state.SkipWithError(reason.c_str());
    return;
  }
  for (auto _ : state) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds);
    auto c = TlsSession::connect(*client_ctx, fds[0], "localhost", reason);
    auto s = TlsSession::accept(*server_ctx, fds[1], reason);
    for (int i = 0; i < 100 && (c->poll() == TlsSession::State::Handshaking || s->poll() == TlsSession::State::Handshaking);
         ++i) {
    }
    if (c->state() != TlsSession::State::Open) state.SkipWithError(c->error().c_str());
    c.reset();
    s.reset();
    close(fds[0]);
    close(fds[1]);
  }
}
BENCHMARK(BM_TlsHandshake)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
