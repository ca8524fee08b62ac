/*
 * Sends and receives single IPv4 datagrams on a non-blocking socket and lists the machine's own
 * IPv4 addresses. open() makes the descriptor, and bind() builds on it to add a local address;
 * both drop any earlier socket first, so an object can be reused. Failed setup leaves the object
 * closed with a reason, and sending or receiving on a closed object returns false.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ewt {

UdpSocket::~UdpSocket() { close(); }

bool UdpSocket::open(bool broadcast, std::string& reason) {
  close();
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // The descriptor stays in a local variable until setup has succeeded, so a failure here closes
  // it and fd_ keeps the -1 that close() left.
  if (broadcast) {
    int one = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
  }
  fd_ = fd;
  return true;
}

bool UdpSocket::bind(const std::string& address, int port, std::string& reason) {
  if (!open(false, reason)) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // The range is checked on the int, because the cast above wraps: 70000 would become port 4464.
  // Port 0 passes here and lets the system choose, while send_to() requires at least 1.
  if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
    reason = "bad address " + address;
    close();
    return false;
  }
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    reason = std::strerror(errno);
    close();
    return false;
  }
  return true;
}

int UdpSocket::port() const {
  if (fd_ < 0) return 0;
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  // Asks the system for the bound port, which gives the real number after bind() with port 0.
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

void UdpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool UdpSocket::send_to(const std::string& address, int port, const uint8_t* data, size_t size) {
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return false;
  ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  return n == static_cast<ssize_t>(size);
}

bool UdpSocket::receive(std::vector<uint8_t>& data, std::string& from, bool& truncated, size_t max) {
  if (fd_ < 0) return false;
  data.resize(max);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  for (;;) {
    // MSG_TRUNC makes recvfrom return the datagram's full length even when it did not fit. With
    // max 2048 and a datagram of 3000 bytes, n is 3000, truncated is set and data keeps the first
    // 2048. An empty datagram gives n = 0 and still counts as received.
    ssize_t n = ::recvfrom(fd_, data.data(), max, MSG_TRUNC, reinterpret_cast<sockaddr*>(&addr), &len);
    if (n < 0 && errno == EINTR) continue;
    // Having nothing to read and a real socket error both end here; from and truncated keep their
    // old values.
    if (n < 0) {
      data.clear();
      return false;
    }
    truncated = static_cast<size_t>(n) > max;
    data.resize(truncated ? max : static_cast<size_t>(n));
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    from = text;
    return true;
  }
}

std::vector<std::string> local_ipv4_addresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before the family is
    // read.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    out.emplace_back(text);
  }
  freeifaddrs(list);
  return out;
}

}  // namespace ewt
