#pragma once
// OnlineRelay: the room relay of online play, for tests and for anyone who
// hosts one (tools/ewt_relay). It speaks what the LAN relay speaks, over
// plain TCP, TLS (when given a certificate) and WebSocket (a request for
// "/ws" on either), and keeps one RelayRoom per room code: the second word
// of a client's HELLO. The first in a room holds slot 0; when a player
// leaves, the others hear LEAVE with the slot. A minimum version refuses an
// older game (the fifth word of HELLO, compared as version numbers: 1.2 is
// older than 1.10, 1.2 equals 1.2.0) with "ERR UPDATE <minimum>".
//
// It faces the internet, so everything a stranger can make it hold is
// bounded: at most MAX_CONNECTIONS connections in all; a connection that
// has not finished its TLS handshake, its WebSocket upgrade and its HELLO
// within HELLO_WAIT_MS is dropped; each room keeps the LAN relay's caps
// (slot-less clients, body size, queued output, per-poll budgets); empty
// rooms go. Everything runs in poll(), on one thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/relay_room.h"
#include "platform/byte_stream.h"
#include "platform/tcp_listener.h"
#include "platform/tls_session.h"

namespace ewt {

class OnlineRelay {
 public:
  static constexpr size_t MAX_CONNECTIONS = 256;
  static constexpr uint64_t HELLO_WAIT_MS = 10000;
  static constexpr int ACCEPT_BUDGET = 16;
  static constexpr size_t MAX_HELLO = 1024;  // bytes of a first body

  struct Options {
    std::string address = "127.0.0.1";
    int port = 0;               // 0: any free one
    std::string cert_file;      // with key_file: every connection is TLS
    std::string key_file;
    std::string min_version;    // "" lets every version in
  };

  OnlineRelay() = default;
  ~OnlineRelay();
  OnlineRelay(const OnlineRelay&) = delete;
  OnlineRelay& operator=(const OnlineRelay&) = delete;

  bool start(const Options& options, std::string& reason);
  void stop();
  void poll(uint64_t now_ms);

  int port() const { return listener_.port(); }
  size_t room_count() const { return rooms_.size(); }
  size_t connection_count() const;
  // The slots held in a room (empty for a room that is not there).
  std::vector<int> slots(const std::string& room) const;

 private:
  struct Pending {
    std::unique_ptr<ByteStream> stream;
    std::vector<uint8_t> got;
    uint64_t since_ms = 0;
    bool decided = false;  // plain frames or a WebSocket, known
  };
  // Moves a pending connection on; true when it is done with (placed in a
  // room or dropped).
  bool advance(Pending& p, uint64_t now_ms);

  Options options_;
  TcpListener listener_;
  std::shared_ptr<TlsContext> tls_;
  std::vector<Pending> pending_;
  std::map<std::string, std::unique_ptr<RelayRoom>> rooms_;
};

}  // namespace ewt
