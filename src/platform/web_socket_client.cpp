/*
 * Runs a client WebSocket connection by polling, over a plain socket or a TLS session. poll()
 * carries it through its stages: finish TLS, send the request, collect the answer's header, then
 * feed the bytes to the codec, which turns them into messages. handle() sorts those into the inbox
 * that take() empties, or into replies on the same queue that send() fills and write_out() drains.
 * Failed and Closed are final, and poll() does nothing more once either is reached.
 */
#include "platform/web_socket_client.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>

#include <utility>

namespace ewt {

namespace {

// Bounds the loop on the plain socket, so a fast sender cannot hold up the frame; what is left
// stays in the socket for the next poll.
constexpr std::size_t kReadBudget = 16u << 20;  // bytes read in one poll at most

}  // namespace

WebSocketClient::WebSocketClient(int fd, std::unique_ptr<TlsSession> tls, const WebSocketCodec::Url& url)
    : fd_(fd), tls_(std::move(tls)), url_(url), key_(WebSocketCodec::make_key()) {
  // make_key() returns an empty string when it gets no random bytes; the connection then starts
  // out Failed and poll() sends nothing.
  if (key_.empty()) fail("no random bytes for the handshake");
}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::fail(std::string why) {
  // The first outcome stands: a later failure neither replaces the error text nor turns a Closed
  // connection into a Failed one.
  if (state_ == State::Failed || state_ == State::Closed) return;
  state_ = State::Failed;
  error_ = std::move(why);
}

void WebSocketClient::read_socket(std::string& into) {
  if (tls_) {
    tls_->read(into);
    if (tls_->state() == TlsSession::State::Closed) peer_gone_ = true;
    if (tls_->state() == TlsSession::State::Failed) {
      // Before the WebSocket is open, a TLS failure is the connection's error. Afterwards it only
      // marks the peer as gone, so poll() still handles the bytes just read and then ends in
      // Closed.
      if (state_ == State::Handshaking) {
        fail(tls_->error());
      } else {
        peer_gone_ = true;
      }
    }
    return;
  }
  char buf[65536];
  std::size_t total = 0;
  while (total < kReadBudget) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) {
      peer_gone_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    peer_gone_ = true;  // a reset after data counts as a close after the data
    return;
  }
}

bool WebSocketClient::raw_write(std::string_view bytes) {
  if (tls_) return tls_->write(bytes);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // Adds up across calls, so write_out() can resume inside a frame: if 600 of 1000 bytes went out,
  // the next call starts at offset 600. Over TLS this counter is not touched.
  written_ += done;
  return done == bytes.size();
}

void WebSocketClient::write_out() {
  while (!queue_.empty()) {
    std::string& front = queue_.front();
    if (tls_) {
      // The session queues and retries with the same buffer itself.
      if (!tls_->write(front)) return;
      queued_bytes_ -= front.size();
      queue_.pop_front();
      continue;
    }
    raw_write(std::string_view(front).substr(written_));
    if (written_ < front.size()) return;  // the socket is full: the rest next time
    queued_bytes_ -= front.size();
    written_ = 0;
    queue_.pop_front();
  }
}

void WebSocketClient::handle(std::vector<WebSocketCodec::Message>& msgs) {
  for (WebSocketCodec::Message& m : msgs) {
    switch (m.kind) {
      case WebSocketCodec::Binary:
        // Once either side has begun to close, further binary messages are dropped.
        if (!closing_) inbox_.push_back(std::move(m.data));
        break;
      case WebSocketCodec::Text:
        ++dropped_text_;
        break;
      case WebSocketCodec::Ping:
        queue_.push_back(codec_.encode(WebSocketCodec::Pong, m.data));
        queued_bytes_ += queue_.back().size();
        break;
      case WebSocketCodec::Close:
        close_code_ = m.close_code;
        if (!closing_) {
          // 1005 is the codec's mark for a close frame without a code and must not be sent itself,
          // so the reply carries CLOSE_NORMAL. Other codes are echoed. If this side has already
          // sent its close, the peer's frame is the answer and gets no reply.
          queue_.push_back(codec_.encode_close(m.close_code == 1005 ? WebSocketCodec::CLOSE_NORMAL : m.close_code));
          queued_bytes_ += queue_.back().size();
        }
        closing_ = true;
        peer_gone_ = true;
        break;
      default:
        break;
    }
  }
  msgs.clear();
}

WebSocketClient::State WebSocketClient::poll() {
  if (state_ == State::Failed || state_ == State::Closed) return state_;
  if (tls_) {
    tls_->poll();
    // The request may only go out once TLS is up, so nothing below runs until then.
    if (tls_->state() == TlsSession::State::Handshaking) return state_;
    if (tls_->state() == TlsSession::State::Failed && state_ == State::Handshaking) {
      fail(tls_->error());
      return state_;
    }
  }
  if (!request_sent_) {
    request_sent_ = true;
    // The request has to go out in one call: on a plain socket, a partial send ends the connection
    // as failed.
    if (!raw_write(WebSocketCodec::client_request(url_, key_))) {
      fail("could not send the WebSocket request");
      return state_;
    }
    // raw_write() counted the request's bytes here; without the reset, write_out() would skip that
    // many bytes of the first queued frame.
    written_ = 0;
  }
  std::string got;
  read_socket(got);
  if (state_ == State::Failed) return state_;
  std::vector<WebSocketCodec::Message> msgs;
  if (state_ == State::Handshaking) {
    head_ += got;
    got.clear();
    const WebSocketCodec::Head head = WebSocketCodec::check_response(head_, key_);
    if (head.status == WebSocketCodec::Head::Failed) {
      fail(head.reason);
      return state_;
    }
    if (head.status == WebSocketCodec::Head::Incomplete) {
      // A missing rest of the header is fatal only if the peer has gone. With a complete header,
      // the messages that came with it are still taken in before the state becomes Closed.
      if (peer_gone_) fail("the server closed before answering");
      return state_;
    }
    state_ = State::Open;
    // If 150 bytes have arrived and the header takes 129, the last 21 go to the codec as frames.
    got = head_.substr(head.length);  // the first frames may follow at once
    head_.clear();
  }
  if (!got.empty() && !codec_.feed(got, msgs)) {
    handle(msgs);  // what came complete before the broken frame still counts
    close_code_ = codec_.close_code();
    const std::string bye = codec_.encode_close(codec_.close_code());
    raw_write(bye);
    fail("WebSocket: " + codec_.reason());
    return state_;
  }
  handle(msgs);
  write_out();
  // Lets the session send what write_out() has just handed it, without waiting for the next
  // frame's poll.
  if (tls_) tls_->poll();
  if (peer_gone_) state_ = State::Closed;  // only after the messages before it were taken in
  return state_;
}

void WebSocketClient::take(std::vector<std::string>& out) {
  // The state is not checked, so messages that arrived before a close or a failure can still be
  // collected afterwards.
  for (std::string& m : inbox_) out.push_back(std::move(m));
  inbox_.clear();
}

bool WebSocketClient::send(std::string_view body) {
  if (state_ != State::Open && state_ != State::Handshaking) return false;
  if (closing_) return false;
  std::string frame = codec_.encode(WebSocketCodec::Binary, body);
  // Both limits are tested before anything changes, so a refused message leaves the queue as it
  // was. During the handshake frames are only queued, and the poll() that opens the connection
  // writes them.
  if (queue_.size() + 1 > MAX_QUEUED_MESSAGES || queued_bytes_ + frame.size() > MAX_QUEUED_BYTES) return false;
  queued_bytes_ += frame.size();
  queue_.push_back(std::move(frame));
  if (state_ == State::Open) write_out();
  return true;
}

void WebSocketClient::close(int code) {
  if (closing_ || state_ != State::Open) {
    closing_ = true;
    return;
  }
  // Set before the peer answers, so that handle() does not reply to its close frame with a second
  // one. The state stays Open until poll() sees that frame or the end of the stream.
  closing_ = true;
  queue_.push_back(codec_.encode_close(code));
  queued_bytes_ += queue_.back().size();
  write_out();
}

}  // namespace ewt
