/*
 * Runs the server end of a WebSocket on top of another byte stream, turning binary messages into
 * length-prefixed frames and back. poll and read pull bytes through take_in, which first gathers
 * the request text, then feeds the codec and queues the decoded messages in frames_. The caller
 * must keep calling poll, because the handshake and its deadline advance there alone. Once open, a
 * closing peer just sets remote_closed_; the state turns CLOSED when the queued frames have been
 * read.
 */
#include "platform/web_socket_server_stream.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ewt {

WebSocketServerStream::WebSocketServerStream(std::unique_ptr<ByteStream> inner, std::vector<uint8_t> first,
                                             uint64_t now_ms)
    : inner_(std::move(inner)), since_ms_(now_ms), now_ms_(now_ms), raw_(std::move(first)) {}

WebSocketServerStream::~WebSocketServerStream() = default;

// The first reason wins: close() after a failed handshake leaves HANDSHAKE in place, because a
// closed stream ignores later calls.
void WebSocketServerStream::end(Failure why) {
  if (state_ == State::CLOSED) return;
  failure_ = why;
  state_ = State::CLOSED;
}

void WebSocketServerStream::take_in() {
  ReadResult r = inner_->read(raw_, size_t{1} << 20);
  if (r.closed) remote_closed_ = true;
  if (raw_.empty()) return;
  std::string bytes(raw_.begin(), raw_.end());
  raw_.clear();
  if (state_ == State::HANDSHAKING) {
    // The request may arrive in pieces, so the whole text so far is parsed again until the header
    // block is complete.
    head_ += bytes;
    const WebSocketCodec::Head head = WebSocketCodec::parse_request(head_);
    if (head.status == WebSocketCodec::Head::Incomplete) return;
    if (head.status == WebSocketCodec::Head::Failed) {
      const std::string no = WebSocketCodec::server_refusal();
      inner_->write(reinterpret_cast<const uint8_t*>(no.data()), no.size());
      inner_->shutdown_write();
      end(Failure::HANDSHAKE);
      return;
    }
    path_ = head.path;
    const std::string yes = WebSocketCodec::server_response(head.key);
    inner_->write(reinterpret_cast<const uint8_t*>(yes.data()), yes.size());
    state_ = State::OPEN;
    // Frames may follow the request in the same read: with 300 bytes held and a header block of
    // 280, the last 20 go on to the codec below.
    bytes = head_.substr(head.length);
    head_.clear();
    // Sends what was written during the handshake. This has to come after the answer and after
    // state_ is OPEN, since write holds frames back until then.
    if (frames_.unsent() > 0) write(nullptr, 0);
  }
  std::vector<WebSocketCodec::Message> msgs;
  const bool ok = codec_.feed(bytes, msgs);
  for (WebSocketCodec::Message& m : msgs) {
    if (m.kind == WebSocketCodec::Binary) {
      frames_.push(m.data);
    } else if (m.kind == WebSocketCodec::Ping) {
      const std::string pong = codec_.encode(WebSocketCodec::Pong, m.data);
      inner_->write(reinterpret_cast<const uint8_t*>(pong.data()), pong.size());
    } else if (m.kind == WebSocketCodec::Close) {
      // 1005 means the close frame carried no code and may not itself be sent, so 1000 answers it;
      // a 1001 is echoed as 1001.
      const std::string bye = codec_.encode_close(m.close_code == 1005 ? WebSocketCodec::CLOSE_NORMAL : m.close_code);
      inner_->write(reinterpret_cast<const uint8_t*>(bye.data()), bye.size());
      inner_->shutdown_write();
      remote_closed_ = true;
    }
  }
  if (!ok) {
    const std::string bye = codec_.encode_close(codec_.close_code());
    inner_->write(reinterpret_cast<const uint8_t*>(bye.data()), bye.size());
    inner_->shutdown_write();
    remote_closed_ = true;
  }
}

ByteStream::State WebSocketServerStream::poll() {
  if (state_ == State::CLOSED) return state_;
  const State inner = inner_->poll();
  if (inner == State::CONNECTING || inner == State::HANDSHAKING) {
    // Started at 5000, the handshake may last until 15000 and fails from 15001. The time inner_
    // spends connecting counts too.
    if (now_ms_ > since_ms_ + HANDSHAKE_MS) end(Failure::HANDSHAKE);
    return state_;
  }
  take_in();
  if (state_ == State::HANDSHAKING) {
    if (remote_closed_ || now_ms_ > since_ms_ + HANDSHAKE_MS) end(Failure::HANDSHAKE);
    return state_;
  }
  if (remote_closed_ && frames_.inbox_empty()) end(Failure::LOST);
  return state_;
}

ByteStream::ReadResult WebSocketServerStream::read(std::vector<uint8_t>& out, size_t max) {
  ReadResult r;
  if (state_ == State::OPEN) take_in();
  r.bytes = frames_.read(out, max);
  if (frames_.inbox_empty()) {
    if (remote_closed_) end(Failure::LOST);
    r.closed = state_ == State::CLOSED;
  }
  return r;
}

void WebSocketServerStream::write(const uint8_t* data, size_t size) {
  if (state_ == State::CLOSED) return;
  if (data != nullptr) frames_.write(data, size);
  if (state_ != State::OPEN) return;
  frames_.send_whole(SIZE_MAX, [this](std::string_view body) {
    const std::string msg = codec_.encode(WebSocketCodec::Binary, body);
    inner_->write(reinterpret_cast<const uint8_t*>(msg.data()), msg.size());
    return true;
  });
}

void WebSocketServerStream::shutdown_write() {
  // Before the upgrade the peer expects HTTP, so no close frame is sent then.
  if (state_ == State::OPEN) {
    const std::string bye = codec_.encode_close(WebSocketCodec::CLOSE_NORMAL);
    inner_->write(reinterpret_cast<const uint8_t*>(bye.data()), bye.size());
  }
  inner_->shutdown_write();
}

void WebSocketServerStream::close() {
  inner_->close();
  end(Failure::LOST);
}

}  // namespace ewt
