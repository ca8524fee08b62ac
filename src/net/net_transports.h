#pragma once
// The secure transports of the network client: TLS over its TCP stream
// (the server's certificate checked against the host name, never switched
// off) and WebSocket streams for ws:// and wss:// addresses. The game's
// start-up fills a Net's options with them; tests that need no secure layer
// leave them empty.
#include <string>

#include "net/net.h"

namespace ewt {

// Fills start_tls and open_websocket. `extra_ca_file` adds one authority to
// the system's trust store (tests only; "" for none). The trust store is
// loaded on the first secure connection; when it cannot be, that
// connection fails as a secure connection that could not start.
void use_secure_transports(Net::Options& options, const std::string& extra_ca_file = "");

}  // namespace ewt
