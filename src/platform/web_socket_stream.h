#pragma once
// WebSocketStream: a ByteStream over a WebSocket (ws:// or wss://), for the
// network client. Each binary message received is handed out as one frame
// (a 4-byte length, most significant byte first, then the message), and
// what the client writes is cut back into its frames, each sent as one
// message without its length, so the client frames the same way over every
// transport. States: CONNECTING while the TCP connection is made,
// HANDSHAKING through TLS (wss://) and the upgrade, OPEN, CLOSED. A
// refused certificate or upgrade closes with Failure::HANDSHAKE; a message
// over 8 MiB from the server, a send past the client's queue caps, or a
// frame to send over 8 MiB close with Failure::LOST.
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/message_frames.h"
#include "platform/tcp_stream.h"
#include "platform/tls_session.h"
#include "platform/web_socket_client.h"
#include "platform/web_socket_codec.h"

namespace ewt {

class WebSocketStream : public ByteStream {
 public:
  // Starts connecting to `url`; nullptr (and why) when the address does not
  // parse or the host does not resolve. `tls` is needed for wss://.
  static std::unique_ptr<WebSocketStream> open(const std::string& url, std::shared_ptr<const TlsContext> tls,
                                               std::string& reason);
  ~WebSocketStream() override;

  State poll() override;
  State state() const override { return state_; }
  Failure failure() const override { return failure_; }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override;
  void write(const uint8_t* data, size_t size) override;
  size_t queued() const override { return client_ ? client_->queued_bytes() : frames_.unsent(); }
  void set_no_delay(bool on) override { tcp_->set_no_delay(on); }
  void shutdown_write() override;
  void close() override;

  // The close code the server sent or that was sent to it (0 for none).
  int close_code() const { return client_ ? client_->close_code() : 0; }

 private:
  WebSocketStream(std::unique_ptr<TcpStream> tcp, std::shared_ptr<const TlsContext> tls, WebSocketCodec::Url url);
  void end(Failure why);
  void send_frames();

  std::unique_ptr<TcpStream> tcp_;
  std::shared_ptr<const TlsContext> tls_ctx_;
  WebSocketCodec::Url url_;
  std::unique_ptr<WebSocketClient> client_;
  State state_ = State::CONNECTING;
  Failure failure_ = Failure::NONE;
  MessageFrames frames_;
  bool remote_closed_ = false;
};

}  // namespace ewt
