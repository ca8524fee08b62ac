/*
 * Opens an IPv4 listening socket and hands each accepted connection to a TcpStream, which then
 * owns it. The descriptor is stored only once bind and listen have both succeeded, so listening()
 * is true just for a working socket. Neither listen nor accept waits for a peer.
 */
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ewt {

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(const std::string& address, int port, std::string& reason) {
  // Any earlier socket goes first, so a failed call leaves the object not listening.
  close();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
    reason = "bad address " + address;
    return false;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 32) != 0) {
    // The text is taken before ::close, which may overwrite errno.
    reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  socklen_t len = sizeof addr;
  // With port 0 the system picks the number, so it is read back from the socket.
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  fd_ = fd;
  return true;
}

std::unique_ptr<TcpStream> TcpListener::accept() {
  if (fd_ < 0) return nullptr;
  for (;;) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return TcpStream::adopt(fd);
    if (errno == EINTR) continue;
    // EAGAIN: nobody waits. ECONNABORTED and the like: that one is gone.
    if (errno == ECONNABORTED || errno == EPROTO) continue;
    return nullptr;
  }
}

void TcpListener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

}  // namespace ewt
