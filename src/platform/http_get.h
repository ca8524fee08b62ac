#pragma once
// One HTTPS GET that never blocks the frame: libcurl's multi interface,
// moved on by poll() once per frame.
//
// Safety: HTTPS only, also for redirects; the server's certificate and its
// host name are checked (against the system's store, or a CA file given for
// tests); the body is capped, and a larger one ends the transfer as a
// failure; the whole transfer has a time limit.
//
// HttpTransfer is what callers hold, so tests can hand in a fake.
#include <cstddef>
#include <memory>
#include <string>

namespace ewt {

struct HttpOptions {
  std::string url;
  double timeout_s = 8.0;
  size_t max_body = 64 * 1024;
  std::string ca_file;      // "" trusts the system's certificate store
  std::string user_agent;   // "" sends none
};

struct HttpReply {
  bool ok = false;      // the transfer finished (any status)
  long status = 0;      // the HTTP status, 0 when none came
  std::string body;
  std::string error;    // why it failed ("" when ok)
};

class HttpTransfer {
 public:
  virtual ~HttpTransfer() = default;
  // Moves the transfer on without waiting. True once it has ended; `reply`
  // is then filled (and later calls return true with the same reply).
  virtual bool poll(HttpReply& reply) = 0;
};

class HttpGet final : public HttpTransfer {
 public:
  // Starts the request. Never null: a request that cannot even start ends
  // at the first poll with the reason.
  static std::unique_ptr<HttpTransfer> start(const HttpOptions& options);
  ~HttpGet() override;
  HttpGet(const HttpGet&) = delete;
  HttpGet& operator=(const HttpGet&) = delete;

  bool poll(HttpReply& reply) override;

 private:
  HttpGet() = default;
  static size_t on_data(char* data, size_t size, size_t count, void* self);
  void finish(const std::string& error);

  void* multi_ = nullptr;  // CURLM*
  void* easy_ = nullptr;   // CURL*
  HttpOptions options_;
  std::string body_;
  bool too_big_ = false;
  bool done_ = false;
  HttpReply reply_;
  char error_buf_[256] = {};
};

}  // namespace ewt
