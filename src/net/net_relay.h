#pragma once
// NetRelay: the relay a LAN host runs inside its own game: a TCP listener
// feeding one RelayRoom. Polled once per drawn frame by Net (also while the
// game is paused); at most ACCEPT_BUDGET newcomers are taken per poll, the
// rest wait for the next frame.
#include <cstdint>
#include <string>

#include "net/relay_room.h"
#include "platform/tcp_listener.h"

namespace ewt {

class NetRelay {
 public:
  static constexpr int MAX_PLAYERS = RelayRoom::MAX_PLAYERS;
  static constexpr int ACCEPT_BUDGET = 16;

  // Listens on the port (0: any free one) of the IPv4 address ("0.0.0.0":
  // every address of the machine). False when that fails (reason kept).
  bool start(int port, const std::string& address = "0.0.0.0");
  // Disconnects every client, forgets them and stops listening.
  void stop();
  void poll(uint64_t now_ms);

  bool running() const { return listener_.listening(); }
  int port() const { return listener_.port(); }
  const std::string& error() const { return error_; }
  RelayRoom& room() { return room_; }
  const RelayRoom& room() const { return room_; }

 private:
  TcpListener listener_;
  RelayRoom room_;
  std::string error_;
};

}  // namespace ewt
