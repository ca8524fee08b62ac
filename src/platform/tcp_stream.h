#pragma once
// TcpStream: a plain, non-blocking TCP connection (IPv4 preferred), either
// connected by us or accepted by a TcpListener.
//
// connect() resolves the host with a blocking getaddrinfo (a numeric address
// needs no lookup) and starts a non-blocking connect. It fails at once, with
// a reason, only when the name does not resolve or the connect is refused on
// the spot; a refusal found later (SO_ERROR after EINPROGRESS) closes the
// stream with Failure::CONNECT.
//
// Output goes through an unbounded queue (the owner bounds it by queued()),
// sent with MSG_NOSIGNAL; a broken pipe closes the stream instead of raising
// SIGPIPE.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_stream.h"

namespace ewt {

class TcpStream : public ByteStream {
 public:
  static std::unique_ptr<TcpStream> connect(const std::string& host, int port, std::string& reason);
  // Takes over a connected, non-blocking socket (from accept).
  static std::unique_ptr<TcpStream> adopt(int fd);
  ~TcpStream() override;

  State poll() override;
  State state() const override { return state_; }
  Failure failure() const override { return failure_; }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override;
  void write(const uint8_t* data, size_t size) override;
  size_t queued() const override { return out_.size() - out_pos_; }
  void set_no_delay(bool on) override;
  void shutdown_write() override;
  void close() override;

  // The errno that closed the stream (0 for an orderly close).
  int error() const { return error_; }
  // The socket, for a secure layer that takes it over: from then on that
  // layer alone reads and writes it, and this stream only keeps it open.
  int fd() const { return fd_; }
  // Whether the small-packet delay is off.
  bool no_delay() const;

 private:
  explicit TcpStream(int fd, State state);
  void flush();
  void end(Failure why, int err);

  int fd_ = -1;
  State state_ = State::CLOSED;
  Failure failure_ = Failure::NONE;
  int error_ = 0;
  std::vector<uint8_t> out_;
  size_t out_pos_ = 0;
  bool shutdown_asked_ = false;
  bool shut_ = false;
  bool broken_ = false;  // a send failed; reading goes on to the close
};

// Process-wide: a write to a closed socket must never kill the game
// (libraries that write with write() cannot pass MSG_NOSIGNAL).
void ignore_sigpipe();

}  // namespace ewt
