#pragma once
// The secure and WebSocket transports of the network client: TLS over its
// TCP stream (the server's certificate checked against the host name, always)
// and WebSocket streams for ws:// and wss:// addresses.
#include <string>

#include "net/net.h"

namespace ewt {

// Sets the TLS and WebSocket transports of `options`. `extra_ca_file` is
// the PEM file of one more certificate authority to trust besides the
// system's: tests pass the one they made; the game passes "".
void use_secure_transports(Net::Options& options, const std::string& extra_ca_file = "");

}  // namespace ewt
