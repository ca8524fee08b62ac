#pragma once
// ByteStream: the non-blocking connection under the network client. A plain
// TCP stream implements it; a TLS stream wraps one, and a WebSocket stream
// presents each received message as one length-prefixed frame (4 bytes, most
// significant first) and strips that prefix from what it is given to send,
// so the client frames and unframes the same way over every transport.
//
// Everything is polled from the main thread and never blocks:
//   poll()   advances connecting and any handshake and sends queued output;
//   read()   appends what has arrived; a close (or a reset) is reported only
//            after every byte that came before it, so the relay's last words
//            are never lost to the close that follows them;
//   write()  queues bytes and sends as much as the socket takes at once.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ewt {

class ByteStream {
 public:
  enum class State {
    CONNECTING,   // the transport connection is not made yet
    HANDSHAKING,  // connected; a security or upgrade handshake is under way
    OPEN,         // bytes flow
    CLOSED,       // ended: refused, failed, reset or closed by either side
  };
  // Why a stream closed, as far as the transport can tell.
  enum class Failure { NONE, CONNECT, HANDSHAKE, LOST };

  struct ReadResult {
    size_t bytes = 0;     // appended to the buffer
    bool closed = false;  // the stream ended after those bytes
  };

  ByteStream() = default;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  virtual ~ByteStream() = default;

  virtual State poll() = 0;
  virtual State state() const = 0;
  virtual Failure failure() const = 0;
  // Appends at most `max` waiting bytes to `out`.
  virtual ReadResult read(std::vector<uint8_t>& out, size_t max) = 0;
  // Queues bytes; a stream that is not open yet sends them once it is.
  virtual void write(const uint8_t* data, size_t size) = 0;
  // Bytes queued and not yet taken by the socket.
  virtual size_t queued() const = 0;
  // Switches the small-packet delay off (true) or on.
  virtual void set_no_delay(bool on) = 0;
  // No more output: sends what is queued, then ends the sending direction.
  virtual void shutdown_write() = 0;
  // Closes at once.
  virtual void close() = 0;
};

}  // namespace ewt
