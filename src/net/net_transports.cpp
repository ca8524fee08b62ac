/*
 * Fills the two transport hooks of Net::Options with closures that share one lazily made TLS
 * context. Each hook returns a null stream on failure and logs the reason where the library gives
 * one.
 */
#include "net/net_transports.h"

#include <memory>
#include <utility>

#include "core/console.h"
#include "platform/tcp_stream.h"
#include "platform/tls_session.h"
#include "platform/tls_stream.h"
#include "platform/web_socket_stream.h"

namespace ewt {

namespace {

// One client context for the run, made when first needed.
std::shared_ptr<const TlsContext> client_context(const std::string& extra_ca_file) {
  std::string reason;
  std::shared_ptr<const TlsContext> ctx = TlsContext::client(extra_ca_file, reason);
  if (!ctx) Console::line("net", "no secure connections: %s", reason.c_str());
  return ctx;
}

}  // namespace

void use_secure_transports(Net::Options& options, const std::string& extra_ca_file) {
  // Both closures, and any copies of them, hold this one cell. A failed creation leaves it null,
  // so the next connection attempts it again.
  auto shared = std::make_shared<std::shared_ptr<const TlsContext>>();
  auto context = [shared, extra_ca_file]() {
    if (!*shared) *shared = client_context(extra_ca_file);
    return *shared;
  };
  options.start_tls = [context](std::unique_ptr<ByteStream> tcp, const std::string& host) -> std::unique_ptr<ByteStream> {
    std::shared_ptr<const TlsContext> ctx = context();
    auto* plain = dynamic_cast<TcpStream*>(tcp.get());
    if (!ctx || plain == nullptr) return nullptr;
    // Ownership moves to a TcpStream pointer. Releasing after the checks matters: on the early
    // return `tcp` still owns the stream and closes it.
    tcp.release();
    std::string reason;
    std::unique_ptr<TlsStream> tls = TlsStream::start(std::unique_ptr<TcpStream>(plain), *ctx, host, reason);
    if (!tls) Console::line("net", "TLS did not start: %s", reason.c_str());
    return tls;
  };
  options.open_websocket = [context](const std::string& url) -> std::unique_ptr<ByteStream> {
    std::string reason;
    std::unique_ptr<WebSocketStream> ws = WebSocketStream::open(url, context(), reason);
    if (!ws) Console::line("net", "cannot open %s: %s", url.c_str(), reason.c_str());
    return ws;
  };
}

}  // namespace ewt
