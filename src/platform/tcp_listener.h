#pragma once
// TcpListener: a non-blocking listening TCP socket with SO_REUSEADDR, so a
// player can host again at once after leaving; a second live listener on the
// same port still fails (EADDRINUSE).
#include <memory>
#include <string>

#include "platform/tcp_stream.h"

namespace ewt {

class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on the IPv4 address (a numeric text; "0.0.0.0" for every
  // address of the machine) and port (0: any free one). False with a reason
  // when that fails.
  bool listen(const std::string& address, int port, std::string& reason);
  // The next waiting connection, or null when none waits.
  std::unique_ptr<TcpStream> accept();
  void close();
  bool listening() const { return fd_ >= 0; }
  // The port actually bound (useful after listening on port 0).
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace ewt
