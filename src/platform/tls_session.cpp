/*
 * Runs TLS over a socket the caller supplies, using OpenSSL. A TlsContext holds the shared
 * settings, and connect() or accept() makes a session from it and starts the handshake. From then
 * on poll(), read() and write() each push the work as far as the socket allows, and outgoing bytes
 * wait in out_ until flush() can send them. Fatal results go through fail_from(), which picks the
 * final state and the error text.
 */
#include "platform/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <csignal>
#include <mutex>

namespace ewt {

namespace {

// Empties this thread's OpenSSL error queue into one line, so a second call right after finds
// nothing left.
std::string ssl_errors() {
  std::string out;
  unsigned long e = 0;
  while ((e = ERR_get_error()) != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out.empty() ? "unknown TLS error" : out;
}

// OpenSSL writes to sockets with write(), which raises SIGPIPE on a socket
// the peer has closed; the game handles a closed peer itself.
void ignore_sigpipe() {
  // The setting is process-wide, so once is enough for every context.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

bool is_ip_literal(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

// --- contexts ---

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

std::unique_ptr<TlsContext> TlsContext::client(const std::string& extra_ca_file, std::string& reason) {
  ignore_sigpipe();
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr) {
    reason = ssl_errors();
    return nullptr;
  }
  // From here the object owns ctx, and the early returns below free it.
  std::unique_ptr<TlsContext> out(new TlsContext(ctx));
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // With this flag a client handshake fails when the server's certificate does not verify, rather
  // than only recording the result.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // A peer that drops the connection without a TLS close notice is then reported as an ordinary
  // end, which fail_from() turns into Closed.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // out_ can reallocate between two attempts at the same write, which OpenSSL rejects unless
  // moving buffers are allowed. Partial writes let flush() remove what was sent record by record.
  SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
    reason = "no trust store: " + ssl_errors();
    return nullptr;
  }
  // The extra authority is added to the system's trust store and does not replace it.
  if (!extra_ca_file.empty() && SSL_CTX_load_verify_locations(ctx, extra_ca_file.c_str(), nullptr) != 1) {
    reason = "cannot read the extra authority: " + ssl_errors();
    return nullptr;
  }
  return out;
}

std::unique_ptr<TlsContext> TlsContext::server(const std::string& cert_file, const std::string& key_file,
                                               std::string& reason) {
  ignore_sigpipe();
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) {
    reason = ssl_errors();
    return nullptr;
  }
  std::unique_ptr<TlsContext> out(new TlsContext(ctx));
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
  // The last check catches a key that does not belong to the certificate, at startup and not at
  // the first handshake.
  if (SSL_CTX_use_certificate_chain_file(ctx, cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    reason = "cannot use the certificate and key: " + ssl_errors();
    return nullptr;
  }
  return out;
}

// --- sessions ---

TlsSession::~TlsSession() { SSL_free(ssl_); }

// Null with a reason means the setup failed. A handshake that fails at once still returns a
// session, so the caller has to look at its state. The descriptor is not closed with the session
// and stays the caller's.
std::unique_ptr<TlsSession> TlsSession::connect(const TlsContext& ctx, int fd, const std::string& host,
                                                std::string& reason) {
  ERR_clear_error();
  SSL* ssl = SSL_new(ctx.raw());
  if (ssl == nullptr) {
    reason = ssl_errors();
    return nullptr;
  }
  std::unique_ptr<TlsSession> s(new TlsSession(ssl, true));
  // Without a name, any certificate from a trusted authority would pass, whoever it was issued to.
  if (host.empty()) {
    reason = "no host name to check the certificate against";
    return nullptr;
  }
  bool named = false;
  // An address is matched against the certificate's IP entries. A name is matched as a host name
  // and also sent to the server, so that it can choose its certificate; that extension does not
  // carry addresses.
  if (is_ip_literal(host)) {
    named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  } else {
    named = SSL_set1_host(ssl, host.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
  }
  if (!named || SSL_set_fd(ssl, fd) != 1) {
    reason = ssl_errors();
    return nullptr;
  }
  SSL_set_connect_state(ssl);
  s->handshake();
  return s;
}

std::unique_ptr<TlsSession> TlsSession::accept(const TlsContext& ctx, int fd, std::string& reason) {
  ERR_clear_error();
  SSL* ssl = SSL_new(ctx.raw());
  if (ssl == nullptr) {
    reason = ssl_errors();
    return nullptr;
  }
  std::unique_ptr<TlsSession> s(new TlsSession(ssl, false));
  if (SSL_set_fd(ssl, fd) != 1) {
    reason = ssl_errors();
    return nullptr;
  }
  SSL_set_accept_state(ssl);
  s->handshake();
  return s;
}

// Must directly follow the failed call, as SSL_get_error() reads the error queue that the call
// left. The order of the tests matters: a clean close comes first, then a refused certificate,
// whose verify result says more than the general handshake error.
void TlsSession::fail_from(int ssl_result, const char* what) {
  const int err = SSL_get_error(ssl_, ssl_result);
  if (err == SSL_ERROR_ZERO_RETURN) {
    state_ = State::Closed;
    return;
  }
  if (client_ && state_ == State::Handshaking) {
    const long verify = SSL_get_verify_result(ssl_);
    if (verify != X509_V_OK) {
      cert_failed_ = true;
      error_ = std::string("certificate refused: ") + X509_verify_cert_error_string(verify);
      state_ = State::Failed;
      ERR_clear_error();
      return;
    }
  }
  if (err == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
    // The peer went away without a word.
    error_ = std::string(what) + ": the connection closed";
    // Losing an open connection is an end, while losing it during the handshake means the session
    // never worked.
    state_ = state_ == State::Open ? State::Closed : State::Failed;
    return;
  }
  error_ = std::string(what) + ": " + ssl_errors();
  state_ = State::Failed;
}

void TlsSession::handshake() {
  if (state_ != State::Handshaking) return;
  // Errors left by earlier calls on this thread would make SSL_get_error() misjudge this one.
  ERR_clear_error();
  const int r = SSL_do_handshake(ssl_);
  if (r == 1) {
    state_ = State::Open;
    return;
  }
  const int err = SSL_get_error(ssl_, r);
  // Not an error: the socket has nothing to give or take yet, and the next call carries on.
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return;
  fail_from(r, "TLS handshake");
}

void TlsSession::flush() {
  while (state_ == State::Open && !out_.empty()) {
    ERR_clear_error();
    // The cap keeps the length within int. A retry must not offer fewer bytes than the attempt
    // before; out_ only grows at its end between attempts, so that holds.
    const int n = SSL_write(ssl_, out_.data(), static_cast<int>(std::min<std::size_t>(out_.size(), 1u << 16)));
    if (n > 0) {
      out_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    const int err = SSL_get_error(ssl_, n);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return;  // retried with the same bytes
    fail_from(n, "TLS write");
  }
}

TlsSession::State TlsSession::poll() {
  // Handshake first, so bytes queued while it ran leave in the same call that completes it.
  handshake();
  flush();
  return state_;
}

// Appends all that can be decrypted now. Bytes received before a close or failure still count in
// the result, so use them before acting on the state. The socket should be non-blocking, or the
// last SSL_read() waits for more data.
std::size_t TlsSession::read(std::string& out) {
  handshake();
  if (state_ != State::Open) return 0;
  std::size_t total = 0;
  char buf[16384];
  for (;;) {
    ERR_clear_error();
    const int n = SSL_read(ssl_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
      continue;
    }
    const int err = SSL_get_error(ssl_, n);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) break;
    fail_from(n, "TLS read");
    break;
  }
  flush();  // a read may have unblocked a write that wanted to read
  return total;
}

// Takes all of the bytes or none. True means they were queued, not that they were sent; during the
// handshake they simply wait.
bool TlsSession::write(std::string_view bytes) {
  if (state_ != State::Open && state_ != State::Handshaking) return false;
  if (out_.size() + bytes.size() > max_queued_) return false;
  out_.append(bytes);
  flush();
  return true;
}

void TlsSession::shutdown() {
  if (shut_) return;
  shut_ = true;
  if (state_ == State::Open) {
    flush();
    ERR_clear_error();
    // Sends the close notice without waiting for the peer's answer.
    SSL_shutdown(ssl_);
  }
  // Failed is kept so that the state still matches the error text.
  if (state_ != State::Failed) state_ = State::Closed;
}

}  // namespace ewt
