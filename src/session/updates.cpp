/*
 * Fetches the version document once, keeps the newest versions heard of and holds the link to open
 * for a download. frame() drives it: the first allowed call starts the transfer, later ones poll
 * it, and a finished reply goes to take_reply, which merges it and emits changed. note_min_online
 * goes through the same newer_of merge, so the two sources can come in either order.
 */
#include "session/updates.h"

#include <algorithm>
#include <cstdint>

#include "core/console.h"
#include "core/text_codec.h"
#include "session/link_opener.h"

namespace ewt {

namespace {

Updates* g_instance = nullptr;

// One part of a version as a number: its leading digits, saturating at a
// bound far beyond any real version; no digits count 0.
uint64_t part_value(std::string_view part) {
  constexpr uint64_t CAP = uint64_t{1} << 60;
  uint64_t n = 0;
  for (char c : part) {
    // One stray character zeroes the whole part, not just the rest: "12b" counts 0.
    if (c < '0' || c > '9') return 0;
    // The product cannot overflow: n is at most 2^60, about 1.15e18, and ten times that plus 9
    // still fits 64 bits.
    n = std::min(CAP, n * 10 + static_cast<uint64_t>(c - '0'));
  }
  return n;
}

std::vector<std::string_view> split_dots(std::string_view v) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = v.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(v.substr(start));
      return parts;
    }
    parts.push_back(v.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

Updates::Updates(const std::vector<std::string>& user_args, Options options) : options_(std::move(options)) {
  if (g_instance == nullptr) g_instance = this;
  download = options_.site;
  if (options_.web) allowed_ = false;
  for (const std::string& a : user_args) {
    if (a.rfind("--", 0) == 0) allowed_ = false;
  }
}

Updates::~Updates() {
  if (g_instance == this) g_instance = nullptr;
}

Updates* Updates::instance() { return g_instance; }

std::string Updates::mine() {
  const std::string v = EWT_VERSION;
  return v.empty() ? "1.0" : v;
}

bool Updates::older(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> pa = split_dots(a), pb = split_dots(b);
  const size_t n = std::max(pa.size(), pb.size());
  for (size_t i = 0; i < n; ++i) {
    // The first differing part decides, compared as numbers: 1.9 is older than 1.10, while 1.2 and
    // 1.2.0 come out equal.
    const uint64_t x = i < pa.size() ? part_value(pa[i]) : 0;
    const uint64_t y = i < pb.size() ? part_value(pb[i]) : 0;
    if (x != y) return x < y;
  }
  return false;
}

bool Updates::usable_link(std::string_view url) {
  if (url.rfind("https://", 0) != 0 || url.size() <= 8) return false;
  for (char ch : url) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string Updates::newer_of(const std::string& known, const std::string& offered) {
  if (offered.empty()) return known;
  if (!known.empty() && older(offered, known)) return known;
  return offered;
}

bool Updates::open_download() {
  if (!usable_link(download)) return false;
  if (options_.open_link) return options_.open_link(download);
  std::string reason;
  if (!LinkOpener::open(download, reason)) {
    Console::warn("cannot open %s: %s", download.c_str(), reason.c_str());
    return false;
  }
  return true;
}

void Updates::note_min_online(const std::string& version) {
  min_online = newer_of(min_online, version);
  changed.emit();
}

void Updates::begin() {
  // Set before the transfer starts, so frame() does not ask again even if no transfer comes back.
  requested_ = true;
  HttpOptions http;
  http.url = options_.url;
  http.timeout_s = options_.timeout_s;
  http.max_body = options_.max_body;
  http.ca_file = options_.ca_file;
  http.user_agent = "ewt/" + mine();
  transfer_ = options_.fetch ? options_.fetch(http) : HttpGet::start(http);
}

void Updates::frame(double /*dt*/) {
  // Stands before the allowed_ test because links can be opened in runs that make no request.
  LinkOpener::reap();
  if (!allowed_) return;
  if (!requested_) begin();
  if (!transfer_) return;
  HttpReply reply;
  if (!transfer_->poll(reply)) return;
  // Released before the reply is read, so listeners on changed already see pending() as false.
  transfer_.reset();
  take_reply(reply);
}

void Updates::take_reply(const HttpReply& reply) {
  // A failed request changes nothing, emits nothing and is not retried.
  if (!reply.ok || reply.status != 200) return;
  Value doc;
  std::string reason;
  if (!TextCodec::decode(reply.body, doc, reason) || !doc.is_dict()) return;
  auto text = [&](const char* key) {
    const Value& v = doc.get(key);
    return v.is_string() ? v.as_string() : std::string();
  };
  latest = newer_of(latest, text("latest"));
  min_online = newer_of(min_online, text("min_online"));
  const char* key = options_.os == "ios" ? "ios_url" : options_.os == "android" ? "android_url" : "url";
  std::string link = text(key);
  // On "ios" without an "ios_url" the link falls back to "url", then to options_.site.
  if (link.empty()) link = text("url");
  if (link.empty()) link = options_.site;
  if (usable_link(link)) download = link;
  changed.emit();
}

}  // namespace ewt
