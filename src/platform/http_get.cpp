/*
 * Runs one HTTPS download on a libcurl multi handle that holds a single easy handle. start checks
 * the address and prepares the handles, poll drives the transfer, on_data gathers the body under
 * the size cap, and finish freezes the outcome as the reply. Failures in start go through finish
 * too, so callers learn of them from the first poll. The object must stay at one address while the
 * transfer runs, because libcurl keeps pointers to it and to its error buffer.
 */
#include "platform/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ewt {

namespace {

bool global_ready() {
  static std::once_flag once;
  static bool ok = false;
  // The result of the one attempt is remembered, so a failed start of libcurl is not retried.
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

CURL* as_easy(void* p) { return static_cast<CURL*>(p); }
CURLM* as_multi(void* p) { return static_cast<CURLM*>(p); }

}  // namespace

std::unique_ptr<HttpTransfer> HttpGet::start(const HttpOptions& options) {
  std::unique_ptr<HttpGet> get(new HttpGet());
  get->options_ = options;
  if (options.url.rfind("https://", 0) != 0) {
    get->finish("only https:// addresses are fetched");
    return get;
  }
  if (!global_ready()) {
    get->finish("the HTTP library did not start");
    return get;
  }
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  // Both handles are stored before the null check, so the destructor releases the one that was
  // created if the other was not.
  get->easy_ = easy;
  get->multi_ = multi;
  if (easy == nullptr || multi == nullptr) {
    get->finish("the HTTP library did not start");
    return get;
  }
  const double secs = std::isfinite(options.timeout_s) && options.timeout_s > 0.0 ? options.timeout_s : 8.0;
  const long timeout_ms = static_cast<long>(std::min(secs, 3600.0) * 1000.0);
  // One refused option fails the whole request, so it cannot run without, say, the certificate
  // check or the protocol limit.
  bool set = true;
  set &= curl_easy_setopt(easy, CURLOPT_URL, options.url.c_str()) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // This can refuse a reply by its announced size; on_data still counts the bytes of one that
  // announces none.
  set &= curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body)) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpGet::on_data) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, get.get()) == CURLE_OK;
  set &= curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, get->error_buf_) == CURLE_OK;
  if (!options.ca_file.empty()) set &= curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_file.c_str()) == CURLE_OK;
  if (!options.user_agent.empty()) {
    set &= curl_easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent.c_str()) == CURLE_OK;
  }
  if (!set) {
    get->finish("the HTTP library refused the request's settings");
    return get;
  }
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    get->finish("the HTTP request could not start");
    return get;
  }
  return get;
}

HttpGet::~HttpGet() {
  // libcurl wants this order: detach the easy handle, clean it up, then the multi handle.
  if (multi_ != nullptr && easy_ != nullptr) curl_multi_remove_handle(as_multi(multi_), as_easy(easy_));
  if (easy_ != nullptr) curl_easy_cleanup(as_easy(easy_));
  if (multi_ != nullptr) curl_multi_cleanup(as_multi(multi_));
}

size_t HttpGet::on_data(char* data, size_t size, size_t count, void* self) {
  auto* get = static_cast<HttpGet*>(self);
  const size_t n = size * count;
  // Subtracting avoids an overflowing sum, and the first test keeps the subtraction from wrapping.
  // With a cap of 100 and 80 bytes held, a chunk of 30 fails because 80 > 70.
  if (n > get->options_.max_body || get->body_.size() > get->options_.max_body - n) {
    get->too_big_ = true;
    return 0;  // ends the transfer
  }
  get->body_.append(data, n);
  return n;
}

void HttpGet::finish(const std::string& error) {
  done_ = true;
  reply_ = HttpReply();
  reply_.ok = error.empty();
  reply_.error = error;
  // Any finished exchange counts as ok, so a 404 arrives here with its body; a failed one drops
  // the partial body and leaves status 0.
  if (reply_.ok) {
    reply_.body = std::move(body_);
    if (easy_ != nullptr) curl_easy_getinfo(as_easy(easy_), CURLINFO_RESPONSE_CODE, &reply_.status);
  }
  body_.clear();
}

bool HttpGet::poll(HttpReply& reply) {
  if (!done_) {
    int running = 0;
    if (curl_multi_perform(as_multi(multi_), &running) != CURLM_OK) {
      finish("the HTTP transfer failed");
    } else {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(as_multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != as_easy(easy_)) continue;
        const CURLcode code = msg->data.result;
        if (code == CURLE_OK) {
          finish("");
        } else if (too_big_ || code == CURLE_FILESIZE_EXCEEDED) {
          finish("the reply is larger than " + std::to_string(options_.max_body) + " bytes");
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
          finish("no reply in time");
        } else {
          finish(error_buf_[0] != '\0' ? std::string(error_buf_) : std::string(curl_easy_strerror(code)));
        }
      }
    }
  }
  if (!done_) return false;
  reply = reply_;
  return true;
}

}  // namespace ewt
