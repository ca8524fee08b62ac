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
  // poll dereferences tls_ctx_ for a secure address, so a missing context has to be refused here.
  if (u->secure && !tls) {
    reason = "no TLS for a wss:// address";
    return nullptr;
  }
  std::unique_ptr<TcpStream> tcp = TcpStream::connect(u->host, u->port, reason);
  if (!tcp) return nullptr;
  // The constructor is private, so std::make_unique cannot reach it.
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
  // Without client_ the TCP connection is still being made; once the client exists, later polls
  // skip this block.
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
  // Messages are taken before the state is judged, so those that came just before a close still
  // reach the reader.
  client_->take(msgs);
  for (const std::string& m : msgs) frames_.push(m);
  switch (st) {
    case WebSocketClient::State::Handshaking:
      break;
    case WebSocketClient::State::Open:
      if (state_ == State::HANDSHAKING) {
        state_ = State::OPEN;
        // Needs state_ to be OPEN already, or send_frames would return without sending.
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
  if (remote_closed_ && frames_.inbox_empty()) end(Failure::LOST);
  return state_;
}

ByteStream::ReadResult WebSocketStream::read(std::vector<uint8_t>& out, size_t max) {
  ReadResult r;
  r.bytes = frames_.read(out, max);
  if (frames_.inbox_empty()) {
    if (remote_closed_) end(Failure::LOST);
    r.closed = state_ == State::CLOSED;
  }
  return r;
}

void WebSocketStream::send_frames() {
  if (state_ != State::OPEN) return;
  // A frame too large for one message, or a full queue: the connection
  // cannot keep up.
  if (!frames_.send_whole(WebSocketCodec::MAX_MESSAGE, [this](std::string_view body) { return client_->send(body); })) {
    end(Failure::LOST);
  }
}

void WebSocketStream::write(const uint8_t* data, size_t size) {
  if (state_ == State::CLOSED) return;
  // The 4 leaves room for the length prefix: with nothing waiting, a body of exactly
  // MAX_QUEUED_BYTES plus its prefix passes, and one byte more ends the connection.
  if (frames_.unsent() + size > WebSocketClient::MAX_QUEUED_BYTES + 4) {
    end(Failure::LOST);
    return;
  }
  frames_.write(data, size);
  send_frames();
}

void WebSocketStream::shutdown_write() {
  if (client_) client_->close();
}

void WebSocketStream::close() {
  // The client is closed while the TCP stream is still open, since it works on that stream's
  // descriptor.
  if (client_ && state_ == State::OPEN) client_->close();
  tcp_->close();
  end(Failure::LOST);
}

}  // namespace ewt
