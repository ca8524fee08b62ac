#pragma once
// A WebSocket connection of the network client: the opening handshake and
// binary messages over a connected, non-blocking TCP socket, or over a TLS
// session on that socket for wss://. Polled once per frame on the main
// thread.
//
// Every complete binary message received is handed out by take(), in
// order, also those that arrived just before the server closed: the close
// is reported (state Closed) only after them. Text messages are dropped.
// Pings are answered; a close from the server is answered and ends the
// connection. A send that would pass MAX_QUEUED_BYTES or MAX_QUEUED_MESSAGES
// of unsent data is refused, and the caller ends the connection: a lost
// lockstep turn must never pass silently. The answer to the handshake must
// come within the header cap of the codec.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tls_session.h"
#include "platform/web_socket_codec.h"

namespace ewt {

class WebSocketClient {
 public:
  enum class State { Handshaking, Open, Closed, Failed };
  static constexpr std::size_t MAX_QUEUED_BYTES = 8u << 20;
  static constexpr std::size_t MAX_QUEUED_MESSAGES = 4096;

  // fd stays the caller's; tls (nullptr for ws://) becomes this client's.
  WebSocketClient(int fd, std::unique_ptr<TlsSession> tls, const WebSocketCodec::Url& url);
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  State poll();
  State state() const { return state_; }
  const std::string& error() const { return error_; }
  // The TLS handshake refused the server's certificate.
  bool certificate_failed() const { return tls_ && tls_->certificate_failed(); }
  // The close code the server sent, or that this side sent on a protocol
  // error (0 when none).
  int close_code() const { return close_code_; }

  // Moves the binary messages received so far into `out`.
  void take(std::vector<std::string>& out);
  // Queues one binary message; false when the queue is full (nothing sent).
  bool send(std::string_view body);
  // Sends a close frame (once) and stops taking messages.
  void close(int code = WebSocketCodec::CLOSE_NORMAL);
  std::size_t queued_bytes() const { return queued_bytes_; }
  int dropped_text() const { return dropped_text_; }

 private:
  void read_socket(std::string& into);
  void write_out();
  bool raw_write(std::string_view bytes);
  void fail(std::string why);
  void handle(std::vector<WebSocketCodec::Message>& msgs);

  int fd_;
  std::unique_ptr<TlsSession> tls_;
  WebSocketCodec::Url url_;
  WebSocketCodec codec_{WebSocketCodec::Role::Client};
  std::string key_;
  State state_ = State::Handshaking;
  bool request_sent_ = false;
  bool closing_ = false;
  bool peer_gone_ = false;
  std::string head_;                // the answer to the handshake, while it arrives
  std::deque<std::string> queue_;   // frames not yet written, whole
  std::size_t queued_bytes_ = 0;
  std::size_t written_ = 0;         // bytes of queue_.front() already written
  std::vector<std::string> inbox_;
  std::string error_;
  int close_code_ = 0;
  int dropped_text_ = 0;
};

}  // namespace ewt
