#pragma once
// A small HTTPS server for the update check's tests: OpenSSL on a port of
// 127.0.0.1 that the system picks, one connection at a time on its own
// thread, answering each request as the test says. The certificates are
// made at test time by the openssl tool into a temporary folder: a test CA,
// a server certificate it signed for 127.0.0.1, one it signed for another
// host, and a self-signed one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace ewt {
namespace testing_https {

// Certificates made once per test program.
struct TestCerts {
  std::string dir;
  TestCerts() = default;
  TestCerts(TestCerts&& o) noexcept : dir(std::move(o.dir)) { o.dir.clear(); }
  TestCerts(const TestCerts&) = delete;
  ~TestCerts() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string ca() const { return dir + "/ca.pem"; }
  std::string cert(const std::string& which) const { return dir + "/" + which + ".pem"; }
  std::string key(const std::string& which) const { return dir + "/" + which + ".key"; }

  // Empty on failure (the openssl tool is missing).
  static const TestCerts& get() {
    static TestCerts certs = make();
    return certs;
  }

 private:
  static bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
  static TestCerts make() {
    TestCerts c;
    char tmpl[] = "/tmp/ewt_https_test_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return c;
    const std::string d = tmpl;
    c.dir = d;  // removed with the certificates at exit, also when making them fails
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    bool ok = run("openssl req -x509" + ec + "-keyout " + d + "/ca.key -out " + d +
                  "/ca.pem -days 2 -subj /CN=EwtTestCA");
    for (const char* which : {"good", "wrong"}) {
      const std::string w = which;
      {
        std::ofstream ext(d + "/" + w + ".ext");
        ext << "subjectAltName=" << (w == "good" ? "IP:127.0.0.1" : "DNS:wrong.example") << "\n";
      }
      ok = ok && run("openssl req" + ec + "-keyout " + d + "/" + w + ".key -out " + d + "/" + w +
                     ".csr -subj /CN=" + (w == "good" ? "127.0.0.1" : "wrong.example"));
      ok = ok && run("openssl x509 -req -in " + d + "/" + w + ".csr -CA " + d + "/ca.pem -CAkey " + d +
                     "/ca.key -CAcreateserial -days 2 -out " + d + "/" + w + ".pem -extfile " + d + "/" + w + ".ext");
    }
    ok = ok && run("openssl req -x509" + ec + "-keyout " + d + "/self.key -out " + d +
                   "/self.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
    if (!ok) {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
      c.dir.clear();
    }
    return c;
  }
};

class HttpsServer {
 public:
  // Gets the request's first line, returns the whole reply to send ("" to
  // send nothing and hold the connection open until the server stops).
  using Answer = std::function<std::string(const std::string& request_line)>;

  HttpsServer(const std::string& cert, const std::string& key, Answer answer) : answer_(std::move(answer)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (ctx_ == nullptr || SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1) {
      return;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpsServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    if (ctx_ != nullptr) SSL_CTX_free(ctx_);
  }

  bool ok() const { return port_ != 0; }
  int port() const { return port_; }
  std::string url(const std::string& path = "/version.json") const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_.load(); }

  static std::string reply(int status, const std::string& body, bool with_length = true) {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
    if (with_length) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
  }

 private:
  bool wait_readable(int fd) const {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void serve() {
    while (wait_readable(fd_)) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      if (SSL_accept(ssl) == 1) handle(ssl);
      SSL_free(ssl);
      ::close(c);
    }
  }
  void handle(SSL* ssl) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    requests_ += 1;
    const std::string out = answer_(request.substr(0, request.find("\r\n")));
    if (out.empty()) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return;
    }
    size_t sent = 0;
    while (sent < out.size()) {
      const int n = SSL_write(ssl, out.data() + sent, static_cast<int>(std::min<size_t>(out.size() - sent, 16384)));
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    SSL_shutdown(ssl);
  }

  Answer answer_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace testing_https
}  // namespace ewt
