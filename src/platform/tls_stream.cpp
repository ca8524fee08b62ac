/*
 * Wraps a TLS session and the TCP connection under it as one byte stream. start() and accept()
 * take over an open connection and build the session on its descriptor; poll() then drives the
 * session and pulls decrypted bytes into a buffer that read() empties. update() copies the
 * session's state into the stream's own and is held back while that buffer has bytes, so a close
 * found by the session shows only after the data before it.
 */
#include "platform/tls_stream.h"

#include <algorithm>
#include <utility>

namespace ewt {

std::unique_ptr<TlsStream> TlsStream::start(std::unique_ptr<TcpStream> tcp, const TlsContext& ctx,
                                            const std::string& host, std::string& reason) {
  if (!tcp || tcp->state() != State::OPEN) {
    reason = "the connection is not open";
    return nullptr;
  }
  std::unique_ptr<TlsSession> session = TlsSession::connect(ctx, tcp->fd(), host, reason);
  // The connection was passed by value, so a failure here destroys it along with the parameter;
  // the caller does not get it back.
  if (!session) return nullptr;
  session->set_max_queued(MAX_QUEUED);
  return std::unique_ptr<TlsStream>(new TlsStream(std::move(tcp), std::move(session)));
}

std::unique_ptr<TlsStream> TlsStream::accept(std::unique_ptr<TcpStream> tcp, const TlsContext& ctx,
                                             std::string& reason) {
  if (!tcp || tcp->state() != State::OPEN) {
    reason = "the connection is not open";
    return nullptr;
  }
  std::unique_ptr<TlsSession> session = TlsSession::accept(ctx, tcp->fd(), reason);
  if (!session) return nullptr;
  session->set_max_queued(MAX_QUEUED);
  return std::unique_ptr<TlsStream>(new TlsStream(std::move(tcp), std::move(session)));
}

TlsStream::TlsStream(std::unique_ptr<TcpStream> tcp, std::unique_ptr<TlsSession> session)
    : tcp_(std::move(tcp)), session_(std::move(session)) {
  update();
}

// Members are destroyed in reverse order of declaration: the session goes first, while the
// TcpStream whose descriptor it uses still exists.
TlsStream::~TlsStream() = default;

void TlsStream::update() {
  if (state_ == State::CLOSED) return;
  switch (session_->state()) {
    case TlsSession::State::Handshaking:
      state_ = State::HANDSHAKING;
      break;
    case TlsSession::State::Open:
      state_ = State::OPEN;
      break;
    case TlsSession::State::Closed:
    case TlsSession::State::Failed:
      // The kind of failure depends on the state before this change, so it must be worked out
      // before state_ is overwritten.
      failure_ = state_ == State::HANDSHAKING ? Failure::HANDSHAKE : Failure::LOST;
      state_ = State::CLOSED;
      break;
  }
}

ByteStream::State TlsStream::poll() {
  if (state_ == State::CLOSED) return state_;
  session_->poll();
  // Decrypted bytes wait here, so a close found now is reported after them.
  if (session_->state() == TlsSession::State::Open) session_->read(in_);
  if (in_.empty()) {
    update();
  } else if (state_ == State::HANDSHAKING) {
    // Decrypted bytes prove that the handshake finished, even if the session has closed since.
    // Moving to OPEN here makes update() report that close as LOST and not as HANDSHAKE.
    state_ = State::OPEN;
  }
  return state_;
}

ByteStream::ReadResult TlsStream::read(std::vector<uint8_t>& out, size_t max) {
  ReadResult r;
  if (session_->state() == TlsSession::State::Open) session_->read(in_);
  // With 10 bytes held and max 4, 4 are handed out, 6 stay and closed remains false, whatever the
  // session's state.
  const size_t n = std::min(max, in_.size());
  out.insert(out.end(), in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(n));
  in_.erase(0, n);
  r.bytes = n;
  if (in_.empty()) {
    update();
    r.closed = state_ == State::CLOSED;
  }
  return r;
}

void TlsStream::write(const uint8_t* data, size_t size) {
  if (state_ == State::CLOSED) return;
  if (!session_->write(std::string_view(reinterpret_cast<const char*>(data), size))) {
    failure_ = Failure::LOST;  // over the cap: the connection cannot keep up
    state_ = State::CLOSED;
  }
}

void TlsStream::shutdown_write() { session_->shutdown(); }

void TlsStream::close() {
  // The session has to send its close_notify while the descriptor is still open, so this comes
  // before the TCP close.
  if (state_ != State::CLOSED) session_->shutdown();
  tcp_->close();
  state_ = State::CLOSED;
  if (failure_ == Failure::NONE) failure_ = Failure::LOST;
}

}  // namespace ewt
