/*
 * Trims the text, tries the WebSocket prefixes, then splits at the first colon; ok turns true only
 * at the end of a successful path.
 */
#include "net/server_address.h"

#include <charconv>

#include "net/net_text.h"

namespace ewt {

ServerAddress ServerAddress::parse(std::string_view text) {
  ServerAddress a;
  std::string t = net_text::trim(text);
  if (t.rfind("wss://", 0) == 0 || t.rfind("ws://", 0) == 0) {
    a.kind = Kind::WEBSOCKET;
    a.url = t;
    a.ok = true;
    return a;
  }
  size_t colon = t.find(':');
  a.host = t.substr(0, colon);
  if (colon == std::string::npos) {
    a.port = DEFAULT_PORT;
  } else {
    size_t second = t.find(':', colon + 1);
    // For "host:5000:x" this is "5000"; the rest is ignored.
    std::string_view digits = std::string_view(t).substr(colon + 1, second == std::string::npos ? std::string::npos
                                                                                              : second - colon - 1);
    int port = 0;
    const char* end = digits.data() + digits.size();
    auto [p, ec] = std::from_chars(digits.data(), end, port);
    // from_chars() stops at the first non-digit, so p != end is what rejects "80a".
    if (digits.empty() || ec != std::errc() || p != end || port < 1 || port > 65535) return a;
    a.port = port;
  }
  a.kind = a.port == TLS_PORT ? Kind::TLS : Kind::TCP;
  a.ok = !a.host.empty();
  return a;
}

}  // namespace ewt
