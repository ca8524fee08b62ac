#include "platform/web_socket_stream.h"

#include <algorithm>
#include <utility>

namespace ewt {

std::unique_ptr<WebSocketStream> WebSocketStream::open(const std::string& url, std::shared_ptr<const TlsContext> tls,
                                                       std::string& reason) {
  std::optional<WebSocketCodec::Url> u = WebSocketCodec::parse_url(url);
  if (!u) {
    reason = "not a WebSocket address";
    return nullptr;
  }
  if (u->secure && !tls) {
    reason = "no TLS for a wss:// address";
    return nullptr;
  }
  std::unique_ptr<TcpStream> tcp = TcpStream::connect(u->host, u->port, reason);
  if (!tcp) return nullptr;
  return std::unique_ptr<WebSocketStream>(new WebSocketStream(std::move(tcp), std::move(tls), *u));
}

WebSocketStream::WebSocketStream(std::unique_ptr<TcpStream> tcp, std::shared_ptr<const TlsContext> tls,
                                 WebSocketCodec::Url url)
    : tcp_(std::move(tcp)), tls_ctx_(std::move(tls)), url_(std::move(url)) {}

WebSocketStream::~WebSocketStream() = default;

void WebSocketStream::end(Failure why) {
  if (state_ == State::CLOSED) return;
  failure_ = why;
  state_ = State::CLOSED;
}

ByteStream::State WebSocketStream::poll() {
  if (state_ == State::CLOSED) return state_;
  if (!client_) {
    const State tcp = tcp_->poll();
    if (tcp == State::CONNECTING) return state_;
    if (tcp != State::OPEN) {
      end(Failure::CONNECT);
      return state_;
    }
    std::unique_ptr<TlsSession> session;
    if (url_.secure) {
      std::string reason;
      session = TlsSession::connect(*tls_ctx_, tcp_->fd(), url_.host, reason);
      if (!session) {
        end(Failure::HANDSHAKE);
        return state_;
      }
    }
    client_ = std::make_unique<WebSocketClient>(tcp_->fd(), std::move(session), url_);
    state_ = State::HANDSHAKING;
  }
  const WebSocketClient::State st = client_->poll();
  std::vector<std::string> msgs;
  client_->take(msgs);
  for (const std::string& m : msgs) {
    const uint32_t n = static_cast<uint32_t>(m.size());
    const uint8_t head[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(n)};
    in_.insert(in_.end(), head, head + 4);
    in_.insert(in_.end(), m.begin(), m.end());
  }
  switch (st) {
    case WebSocketClient::State::Handshaking:
      break;
    case WebSocketClient::State::Open:
      if (state_ == State::HANDSHAKING) {
        state_ = State::OPEN;
        send_frames();
      }
      break;
    case WebSocketClient::State::Closed:
    case WebSocketClient::State::Failed:
      if (state_ == State::HANDSHAKING) {
        end(Failure::HANDSHAKE);
      } else {
        remote_closed_ = true;  // reported once what came before it was read
      }
      break;
  }
  if (remote_closed_ && in_pos_ >= in_.size()) end(Failure::LOST);
  return state_;
}

ByteStream::ReadResult WebSocketStream::read(std::vector<uint8_t>& out, size_t max) {
  ReadResult r;
  const size_t n = std::min(max, in_.size() - in_pos_);
  out.insert(out.end(), in_.begin() + static_cast<std::ptrdiff_t>(in_pos_),
             in_.begin() + static_cast<std::ptrdiff_t>(in_pos_ + n));
  in_pos_ += n;
  r.bytes = n;
  if (in_pos_ >= in_.size()) {
    in_.clear();
    in_pos_ = 0;
    if (remote_closed_) end(Failure::LOST);
    r.closed = state_ == State::CLOSED;
  }
  return r;
}

void WebSocketStream::send_frames() {
  size_t at = 0;
  while (state_ == State::OPEN && pending_out_.size() - at >= 4) {
    const uint32_t n = (static_cast<uint32_t>(pending_out_[at]) << 24) | (static_cast<uint32_t>(pending_out_[at + 1]) << 16) |
                       (static_cast<uint32_t>(pending_out_[at + 2]) << 8) | pending_out_[at + 3];
    if (n > WebSocketCodec::MAX_MESSAGE) {
      end(Failure::LOST);
      break;
    }
    if (pending_out_.size() - at - 4 < n) break;
    const std::string_view body(reinterpret_cast<const char*>(pending_out_.data() + at + 4), n);
    if (!client_->send(body)) {
      end(Failure::LOST);  // the queue is full: the connection cannot keep up
      break;
    }
    at += 4 + n;
  }
  pending_out_.erase(pending_out_.begin(), pending_out_.begin() + static_cast<std::ptrdiff_t>(at));
}

void WebSocketStream::write(const uint8_t* data, size_t size) {
  if (state_ == State::CLOSED) return;
  if (pending_out_.size() + size > WebSocketClient::MAX_QUEUED_BYTES + 4) {
    end(Failure::LOST);
    return;
  }
  pending_out_.insert(pending_out_.end(), data, data + size);
  if (state_ == State::OPEN) send_frames();
}

void WebSocketStream::shutdown_write() {
  if (client_) client_->close();
}

void WebSocketStream::close() {
  if (client_ && state_ == State::OPEN) client_->close();
  tcp_->close();
  end(Failure::LOST);
}

}  // namespace ewt
