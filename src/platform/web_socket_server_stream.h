#pragma once
// WebSocketServerStream: the server side of a WebSocket over an accepted
// connection (plain TCP or TLS), for the test relay. It reads the opening
// request (at most the codec's header cap, within HANDSHAKE_MS, else it
// closes), answers it, and from then on presents each binary message as one
// frame (4-byte length, most significant first) and sends each frame it is
// given as one message, like WebSocketStream on the client side. Pings are
// answered; text messages are dropped; a message over 8 MiB closes with
// 1009.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/message_frames.h"
#include "platform/web_socket_codec.h"

namespace ewt {

class WebSocketServerStream : public ByteStream {
 public:
  static constexpr uint64_t HANDSHAKE_MS = 10000;

  // `first` holds bytes already read from `inner` (the start of the request).
  WebSocketServerStream(std::unique_ptr<ByteStream> inner, std::vector<uint8_t> first, uint64_t now_ms);
  ~WebSocketServerStream() override;

  // The time the handshake deadline is measured against.
  void set_now(uint64_t now_ms) { now_ms_ = now_ms; }
  // The path the client asked for ("" until the request is read).
  const std::string& path() const { return path_; }

  State poll() override;
  State state() const override { return state_; }
  Failure failure() const override { return failure_; }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override;
  void write(const uint8_t* data, size_t size) override;
  size_t queued() const override { return inner_->queued(); }
  void set_no_delay(bool on) override { inner_->set_no_delay(on); }
  void shutdown_write() override;
  void close() override;

 private:
  void take_in();
  void end(Failure why);

  std::unique_ptr<ByteStream> inner_;
  WebSocketCodec codec_{WebSocketCodec::Role::Server};
  State state_ = State::HANDSHAKING;
  Failure failure_ = Failure::NONE;
  std::string head_;
  std::string path_;
  uint64_t since_ms_;
  uint64_t now_ms_;
  std::vector<uint8_t> raw_;         // bytes read from inner_
  MessageFrames frames_;
  bool remote_closed_ = false;
};

}  // namespace ewt
