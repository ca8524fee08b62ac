#include "net/net_transports.h"

#include <memory>

#include "core/console.h"
#include "platform/tcp_stream.h"
#include "platform/tls_session.h"
#include "platform/tls_stream.h"
#include "platform/web_socket_stream.h"

namespace ewt {

namespace {

// One client context for the run, made when first needed.
struct Trust {
  std::string extra_ca;
  std::shared_ptr<const TlsContext> ctx;
  bool tried = false;

  std::shared_ptr<const TlsContext> get() {
    if (!tried) {
      tried = true;
      std::string why;
      ctx = TlsContext::client(extra_ca, why);
      if (!ctx) Console::line("net", "no secure connections: %s", why.c_str());
    }
    return ctx;
  }
};

}  // namespace

void use_secure_transports(Net::Options& options, const std::string& extra_ca_file) {
  auto trust = std::make_shared<Trust>();
  trust->extra_ca = extra_ca_file;
  options.start_tls = [trust](std::unique_ptr<ByteStream> tcp, const std::string& host) -> std::unique_ptr<ByteStream> {
    // Net hands over the TCP stream it connected itself.
    if (dynamic_cast<TcpStream*>(tcp.get()) == nullptr) return nullptr;
    std::shared_ptr<const TlsContext> ctx = trust->get();
    if (!ctx) return nullptr;
    std::unique_ptr<TcpStream> plain(static_cast<TcpStream*>(tcp.release()));
    std::string why;
    std::unique_ptr<TlsStream> tls = TlsStream::start(std::move(plain), *ctx, host, why);
    if (!tls) Console::line("net", "cannot start TLS with %s: %s", host.c_str(), why.c_str());
    return tls;
  };
  options.open_websocket = [trust](const std::string& url) -> std::unique_ptr<ByteStream> {
    std::shared_ptr<const TlsContext> ctx = url.rfind("wss://", 0) == 0 ? trust->get() : nullptr;
    std::string why;
    std::unique_ptr<WebSocketStream> ws = WebSocketStream::open(url, ctx, why);
    if (!ws) Console::line("net", "cannot open %s: %s", url.c_str(), why.c_str());
    return ws;
  };
}

}  // namespace ewt
