/*
 * Feeds one room from one listener: start() first stops whatever ran before, and poll() adds
 * waiting sockets before polling the room, so newcomers take part at once.
 */
#include "net/net_relay.h"

namespace ewt {

bool NetRelay::start(int port, const std::string& address) {
  stop();
  ignore_sigpipe();
  if (!listener_.listen(address, port, error_)) return false;
  error_.clear();
  return true;
}

void NetRelay::stop() {
  room_.clear();
  listener_.close();
}

void NetRelay::poll(uint64_t now_ms) {
  for (int i = 0; i < ACCEPT_BUDGET && listener_.listening(); ++i) {
    std::unique_ptr<TcpStream> s = listener_.accept();
    if (!s) break;
    room_.add(std::move(s), now_ms);
  }
  room_.poll(now_ms);
}

}  // namespace ewt
