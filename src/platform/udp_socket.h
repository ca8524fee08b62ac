#pragma once
// UdpSocket: a non-blocking IPv4 datagram socket for the LAN beacon (sends
// broadcasts) and the LAN finder (binds the beacon port, without
// SO_REUSEADDR, so a second finder on the same machine simply gets none).
//
// local_ipv4_addresses() lists the machine's IPv4 addresses in the order
// the system gives them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ewt {

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // An unbound socket for sending; with broadcast switched on when asked.
  bool open(bool broadcast, std::string& reason);
  // A socket bound to the address and port (0: any free one).
  bool bind(const std::string& address, int port, std::string& reason);
  bool is_open() const { return fd_ >= 0; }
  int port() const;
  void close();

  bool send_to(const std::string& address, int port, const uint8_t* data, size_t size);
  // One waiting datagram: false when none waits. A datagram longer than
  // `max` bytes is read and reported with `truncated` set.
  bool receive(std::vector<uint8_t>& data, std::string& from, bool& truncated, size_t max = 2048);

 private:
  int fd_ = -1;
};

std::vector<std::string> local_ipv4_addresses();

}  // namespace ewt
