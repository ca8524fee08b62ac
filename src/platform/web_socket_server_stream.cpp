#include "platform/web_socket_server_stream.h"

#include <algorithm>
#include <utility>

namespace ewt {

WebSocketServerStream::WebSocketServerStream(std::unique_ptr<ByteStream> inner, std::vector<uint8_t> first,
                                             uint64_t now_ms)
    : inner_(std::move(inner)), since_ms_(now_ms), now_ms_(now_ms), raw_(std::move(first)) {}

WebSocketServerStream::~WebSocketServerStream() = default;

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
    bytes = head_.substr(head.length);
    head_.clear();
    if (!out_pending_.empty()) write(nullptr, 0);
  }
  std::vector<WebSocketCodec::Message> msgs;
  const bool ok = codec_.feed(bytes, msgs);
  for (WebSocketCodec::Message& m : msgs) {
    if (m.kind == WebSocketCodec::Binary) {
      const uint32_t n = static_cast<uint32_t>(m.data.size());
      const uint8_t h[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(n)};
      in_.insert(in_.end(), h, h + 4);
      in_.insert(in_.end(), m.data.begin(), m.data.end());
    } else if (m.kind == WebSocketCodec::Ping) {
      const std::string pong = codec_.encode(WebSocketCodec::Pong, m.data);
      inner_->write(reinterpret_cast<const uint8_t*>(pong.data()), pong.size());
    } else if (m.kind == WebSocketCodec::Close) {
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
    if (now_ms_ > since_ms_ + HANDSHAKE_MS) end(Failure::HANDSHAKE);
    return state_;
  }
  take_in();
  if (state_ == State::HANDSHAKING) {
    if (remote_closed_ || now_ms_ > since_ms_ + HANDSHAKE_MS) end(Failure::HANDSHAKE);
    return state_;
  }
  if (remote_closed_ && in_pos_ >= in_.size()) end(Failure::LOST);
  return state_;
}

ByteStream::ReadResult WebSocketServerStream::read(std::vector<uint8_t>& out, size_t max) {
  ReadResult r;
  if (state_ == State::OPEN) take_in();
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

void WebSocketServerStream::write(const uint8_t* data, size_t size) {
  if (state_ == State::CLOSED) return;
  if (data != nullptr) out_pending_.insert(out_pending_.end(), data, data + size);
  if (state_ != State::OPEN) return;
  size_t at = 0;
  while (out_pending_.size() - at >= 4) {
    const uint32_t n = (static_cast<uint32_t>(out_pending_[at]) << 24) | (static_cast<uint32_t>(out_pending_[at + 1]) << 16) |
                       (static_cast<uint32_t>(out_pending_[at + 2]) << 8) | out_pending_[at + 3];
    if (out_pending_.size() - at - 4 < n) break;
    const std::string msg = codec_.encode(
        WebSocketCodec::Binary, std::string_view(reinterpret_cast<const char*>(out_pending_.data() + at + 4), n));
    inner_->write(reinterpret_cast<const uint8_t*>(msg.data()), msg.size());
    at += 4 + n;
  }
  out_pending_.erase(out_pending_.begin(), out_pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

void WebSocketServerStream::shutdown_write() {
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
