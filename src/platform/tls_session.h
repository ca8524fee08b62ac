#pragma once
// TLS over a connected, non-blocking socket, through OpenSSL, polled once
// per frame on the main thread. A client always verifies the server: the
// system's trust store (plus one extra authority that only tests pass), TLS
// 1.2 or later, the certificate's name checked against the host it asked
// for (or its address, for an IP literal), and SNI for names. Nothing turns
// the check off. The server side serves the test relay.
//
// The socket stays its owner's: a session never closes it. Reads take every
// decrypted byte there is (OpenSSL may hold some that poll() on the socket
// would not announce); a close_notify or a plain end of the stream closes
// the session only after the bytes before it were handed out. Writes are
// queued and retried with the same buffer; a write that would pass the
// queue's cap is refused.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct ssl_st;
struct ssl_ctx_st;

namespace ewt {

class TlsContext {
 public:
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // For clients: the system's trust store and, for tests only, the PEM file
  // of one more authority to trust ("" for none).
  static std::unique_ptr<TlsContext> client(const std::string& extra_ca_file, std::string& reason);
  // For a server: its certificate chain and key, PEM files.
  static std::unique_ptr<TlsContext> server(const std::string& cert_file, const std::string& key_file,
                                            std::string& reason);

  ssl_ctx_st* raw() const { return ctx_; }

 private:
  explicit TlsContext(ssl_ctx_st* ctx) : ctx_(ctx) {}
  ssl_ctx_st* ctx_;
};

class TlsSession {
 public:
  enum class State { Handshaking, Open, Closed, Failed };
  static constexpr std::size_t DEFAULT_MAX_QUEUED = 16u << 20;

  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // A client handshake with `host` over `fd`; nullptr (and why) when it
  // cannot even start.
  static std::unique_ptr<TlsSession> connect(const TlsContext& ctx, int fd, const std::string& host,
                                             std::string& reason);
  static std::unique_ptr<TlsSession> accept(const TlsContext& ctx, int fd, std::string& reason);

  // Moves the handshake on and sends what is queued.
  State poll();
  State state() const { return state_; }
  // Why it failed; certificate_failed() when the peer's certificate was
  // refused (unknown authority, wrong name, expired ...).
  const std::string& error() const { return error_; }
  bool certificate_failed() const { return cert_failed_; }

  // Appends every decrypted byte waiting to `out`; returns how many.
  std::size_t read(std::string& out);
  // Queues bytes to send (sent by poll() and here); false, and nothing
  // queued, when the queue would pass its cap or the session is not open
  // or handshaking.
  bool write(std::string_view bytes);
  std::size_t queued() const { return out_.size(); }
  void set_max_queued(std::size_t bytes) { max_queued_ = bytes; }
  // Sends close_notify (once); the session is closed from then on.
  void shutdown();

 private:
  TlsSession(ssl_st* ssl, bool client) : ssl_(ssl), client_(client) {}
  void handshake();
  void flush();
  void fail_from(int ssl_result, const char* what);

  ssl_st* ssl_;
  bool client_;
  State state_ = State::Handshaking;
  std::string error_;
  bool cert_failed_ = false;
  std::string out_;
  std::size_t max_queued_ = DEFAULT_MAX_QUEUED;
  bool shut_ = false;
};

}  // namespace ewt
