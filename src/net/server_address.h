#pragma once
// The relay address the player typed, read the one way the client reads it.
//
//   "ws://..." or "wss://..."   a WebSocket address, taken whole
//   "host"                      plain TCP to port 47777
//   "host:443"                  TLS, the certificate checked against host
//   "host:P" or "host:P:rest"   plain TCP to port P (1..65535)
//
// Surrounding whitespace is removed first. A port that is not a whole number
// in 1..65535 (or an empty host) makes the address unusable, so "host:70000"
// never wraps round to another port. IPv6 literals cannot be written.
#include <string>
#include <string_view>

namespace ewt {

struct ServerAddress {
  enum class Kind { TCP, TLS, WEBSOCKET };
  static constexpr int DEFAULT_PORT = 47777;
  static constexpr int TLS_PORT = 443;

  bool ok = false;
  Kind kind = Kind::TCP;
  std::string host;  // also set when the port is unusable, for the message
  int port = 0;
  std::string url;   // the whole address of a WebSocket

  static ServerAddress parse(std::string_view text);
};

}  // namespace ewt
