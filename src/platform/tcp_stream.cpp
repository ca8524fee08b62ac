/*
 * Carries bytes over a non-blocking socket that moves from CONNECTING to OPEN to CLOSED. The owner
 * has to call poll() regularly: it finishes the connect and sends what write() could not send at
 * once. Input is pulled by read(), which also finds out that the peer has closed. Output waits in
 * out_, where out_pos_ marks how much the kernel has already taken. end() closes with a failure
 * recorded, while close() is the owner's own, orderly end.
 */
#include "platform/tcp_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace ewt {

void ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }

namespace {

// The address to connect to: a numeric IPv4 or IPv6 address as it stands,
// else the first IPv4 result of the lookup (the first of any family when
// there is none).
bool resolve(const std::string& host, int port, sockaddr_storage& addr, socklen_t& len, std::string& reason) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_UNSPEC;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0 || res == nullptr) {
    reason = rc != 0 ? gai_strerror(rc) : "no address";
    return false;
  }
  // The list is never empty here, so its first entry is a valid fallback when the loop finds no
  // IPv4 one.
  const addrinfo* pick = res;
  for (const addrinfo* a = res; a; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      pick = a;
      break;
    }
  }
  // Copied out because freeaddrinfo releases the entry that pick points to.
  std::memcpy(&addr, pick->ai_addr, pick->ai_addrlen);
  len = pick->ai_addrlen;
  freeaddrinfo(res);
  return true;
}

}  // namespace

TcpStream::TcpStream(int fd, State state) : fd_(fd), state_(state) {}

TcpStream::~TcpStream() { close(); }

std::unique_ptr<TcpStream> TcpStream::connect(const std::string& host, int port, std::string& reason) {
  if (host.empty() || port < 1 || port > 65535) {
    reason = "bad address";
    return nullptr;
  }
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (!resolve(host, port, addr, len, reason)) return nullptr;
  int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
  // A non-blocking connect may still complete on the spot; otherwise EINPROGRESS means poll() has
  // to learn the outcome.
  if (rc == 0) return std::unique_ptr<TcpStream>(new TcpStream(fd, State::OPEN));
  if (errno != EINPROGRESS) {
    reason = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TcpStream>(new TcpStream(fd, State::CONNECTING));
}

std::unique_ptr<TcpStream> TcpStream::adopt(int fd) {
  if (fd < 0) return nullptr;
  int flags = fcntl(fd, F_GETFL, 0);
  // The loops in read() and flush() run until EAGAIN, so a blocking socket would stall them.
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return std::unique_ptr<TcpStream>(new TcpStream(fd, State::OPEN));
}

// The first cause wins: once closed, later calls change nothing. Unsent output is dropped with the
// socket.
void TcpStream::end(Failure why, int err) {
  if (state_ == State::CLOSED) return;
  failure_ = why;
  error_ = err;
  state_ = State::CLOSED;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
  out_pos_ = 0;
}

ByteStream::State TcpStream::poll() {
  if (state_ == State::CONNECTING) {
    pollfd p{fd_, POLLOUT, 0};
    // A zero timeout only asks; a result of 0 means the connect is still under way and the state
    // stays as it is.
    int n = ::poll(&p, 1, 0);
    if (n > 0) {
      int err = 0;
      socklen_t len = sizeof err;
      // Writable means the attempt is over, not that it succeeded; SO_ERROR tells which.
      if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      if (err != 0) {
        end(Failure::CONNECT, err);
      } else {
        state_ = State::OPEN;
      }
    } else if (n < 0 && errno != EINTR) {
      end(Failure::CONNECT, errno);
    }
  }
  if (state_ == State::OPEN) flush();
  return state_;
}

// Appends to out and stops at max, at an empty socket or at the close. One call can return bytes
// and closed together, so the caller should use the bytes before acting on the close.
ByteStream::ReadResult TcpStream::read(std::vector<uint8_t>& out, size_t max) {
  ReadResult r;
  if (state_ == State::CLOSED) {
    r.closed = true;
    return r;
  }
  if (state_ != State::OPEN) return r;
  uint8_t chunk[65536];
  while (r.bytes < max) {
    // With max 100000 the first request is for 65536 bytes and, if that is filled, the second for
    // 34464.
    size_t want = std::min(sizeof chunk, max - r.bytes);
    ssize_t n = ::recv(fd_, chunk, want, 0);
    if (n > 0) {
      out.insert(out.end(), chunk, chunk + n);
      r.bytes += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) {
      end(Failure::LOST, 0);
      r.closed = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    end(Failure::LOST, errno);
    r.closed = true;
    break;
  }
  return r;
}

void TcpStream::write(const uint8_t* data, size_t size) {
  if (state_ == State::CLOSED || shutdown_asked_ || broken_ || size == 0) return;
  // Sent bytes are erased only once they make up half the buffer: with 1000 bytes held, 400 sent
  // stay in place and 500 sent are removed. This keeps small sends from shifting the whole queue
  // each time.
  if (out_pos_ > 0 && out_pos_ * 2 >= out_.size()) {
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(out_pos_));
    out_pos_ = 0;
  }
  out_.insert(out_.end(), data, data + size);
  // While connecting, the bytes just queue; poll() sends them once the stream is open.
  if (state_ == State::OPEN) flush();
}

void TcpStream::flush() {
  while (!broken_ && state_ == State::OPEN && out_pos_ < out_.size()) {
    ssize_t n = ::send(fd_, out_.data() + out_pos_, out_.size() - out_pos_, MSG_NOSIGNAL);
    if (n > 0) {
      out_pos_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The peer is gone. Keep the socket for reading: what it sent before
    // its close is still waiting, and read() reports the close after it.
    broken_ = true;
    out_.clear();
    out_pos_ = 0;
    return;
  }
  if (state_ == State::OPEN && out_pos_ == out_.size()) {
    out_.clear();
    out_pos_ = 0;
    // The write side is shut only when the queue is empty, so the peer receives everything queued
    // before it sees the end. shut_ keeps this to one call.
    if (shutdown_asked_ && !shut_) {
      ::shutdown(fd_, SHUT_WR);
      shut_ = true;
    }
  }
}

void TcpStream::set_no_delay(bool on) {
  if (fd_ < 0) return;
  int v = on ? 1 : 0;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
}

bool TcpStream::no_delay() const {
  if (fd_ < 0) return false;
  int v = 0;
  socklen_t len = sizeof v;
  return getsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &v, &len) == 0 && v != 0;
}

void TcpStream::shutdown_write() {
  shutdown_asked_ = true;
  // If output remains or the connect is pending, a later flush() finishes the job; write() ignores
  // new data from here on.
  if (state_ == State::OPEN) flush();
}

void TcpStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // A stream that end() has already closed keeps its failure, so the owner can still ask for it
  // after closing.
  if (state_ != State::CLOSED) {
    state_ = State::CLOSED;
    failure_ = Failure::NONE;
  }
  out_.clear();
  out_pos_ = 0;
}

}  // namespace ewt
