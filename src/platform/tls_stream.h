#pragma once
// TlsStream: a ByteStream that speaks TLS over a connected TcpStream, for
// the network client's secure connections. It is HANDSHAKING until the
// server's certificate was checked and the session is up; a refused
// certificate or a broken handshake closes it with Failure::HANDSHAKE, a
// close after that with Failure::LOST. Bytes that arrived before a close
// are read first (see byte_stream.h). Output is queued up to MAX_QUEUED;
// a write past that closes the stream (a lost lockstep turn must never pass
// silently).
#include <memory>
#include <string>

#include "platform/byte_stream.h"
#include "platform/tcp_stream.h"
#include "platform/tls_session.h"

namespace ewt {

class TlsStream : public ByteStream {
 public:
  static constexpr size_t MAX_QUEUED = size_t{32} << 20;

  // nullptr (and why) when the session cannot even start.
  static std::unique_ptr<TlsStream> start(std::unique_ptr<TcpStream> tcp, const TlsContext& ctx,
                                          const std::string& host, std::string& reason);
  // The server side, over an accepted connection (the test relay).
  static std::unique_ptr<TlsStream> accept(std::unique_ptr<TcpStream> tcp, const TlsContext& ctx,
                                           std::string& reason);
  ~TlsStream() override;

  State poll() override;
  State state() const override { return state_; }
  Failure failure() const override { return failure_; }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override;
  void write(const uint8_t* data, size_t size) override;
  size_t queued() const override { return session_ ? session_->queued() : 0; }
  void set_no_delay(bool on) override { tcp_->set_no_delay(on); }
  void shutdown_write() override;
  void close() override;

  const TlsSession& session() const { return *session_; }

 private:
  TlsStream(std::unique_ptr<TcpStream> tcp, std::unique_ptr<TlsSession> session);
  void update();

  std::unique_ptr<TcpStream> tcp_;
  std::unique_ptr<TlsSession> session_;
  State state_ = State::HANDSHAKING;
  Failure failure_ = Failure::NONE;
  std::string in_;  // decrypted and not yet read
};

}  // namespace ewt
