#pragma once
// The LAN side of discovery: the beacon text a host broadcasts once a
// second, and the finder that listens for it and keeps the games heard.
//
// The finder binds the beacon port without SO_REUSEADDR, so when another
// game on this machine already listens there it simply has no socket and
// finds nothing. Any device on the network can send beacons, so one poll
// takes at most MAX_DATAGRAMS of them, the list holds at most MAX_FOUND
// addresses (newcomers wait while it is full), and names are cleaned and
// cut for the screen.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/udp_socket.h"

namespace ewt {

struct LanHost {
  std::string name;   // the host's player name as the beacon gives it
  uint64_t seen = 0;  // finder clock, ms, when last heard
};

using LanHosts = std::map<std::string, LanHost>;  // by sender address

class LanFinder {
 public:
  static constexpr int FIND_PORT = 47779;
  static constexpr size_t MAX_DATAGRAMS = 64;
  static constexpr size_t MAX_FOUND = 32;
  static constexpr uint64_t EXPIRE_MS = 4000;

  // "EWT|ewt1|<name, spaces kept>|<port>".
  static std::string beacon_text(std::string_view name, int port = 47777);
  // One datagram from `from`: a beacon with at least 4 fields, tag "EWT"
  // and version "ewt1" sets that address's entry; anything else is ignored.
  static void hear(const std::string& from, std::string_view text, uint64_t now_ms, LanHosts& found);
  // Forgets every host last heard more than EXPIRE_MS ago.
  static void expire(uint64_t now_ms, LanHosts& found);

  // Binds the port on every address; false (silently) when it is taken.
  bool start(int port = FIND_PORT);
  void stop() { socket_.close(); }
  bool running() const { return socket_.is_open(); }
  // Takes the waiting beacons (at most MAX_DATAGRAMS), then expires.
  void poll(uint64_t now_ms, LanHosts& found);

 private:
  UdpSocket socket_;
};

}  // namespace ewt
