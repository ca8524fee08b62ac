/*
 * Takes in new connections and reads just enough of each to learn which room it belongs to, then
 * hands it to that room for good. A connection waits in pending_ while advance() moves it on at
 * every poll(), through a possible switch to WebSocket, until its first length-prefixed body is
 * whole. The bytes read on the way go along in a ReplayStream, so the room parses the same HELLO
 * from its start.
 */
#include "net/online_relay.h"

#include <algorithm>
#include <utility>

#include "net/net_text.h"
#include "platform/tls_stream.h"
#include "platform/web_socket_server_stream.h"
#include "session/updates.h"

namespace ewt {

namespace {

// A stream whose first bytes were already read (to find the room): they
// come out of read() again before the rest.
class ReplayStream final : public ByteStream {
 public:
  ReplayStream(std::unique_ptr<ByteStream> inner, std::vector<uint8_t> first)
      : inner_(std::move(inner)), first_(std::move(first)) {}
  State poll() override { return inner_->poll(); }
  State state() const override {
    // An inner stream that has already closed still counts as open while replay bytes remain, so a
    // short-lived client's HELLO is not lost.
    return !first_.empty() && inner_->state() == State::CLOSED ? State::OPEN : inner_->state();
  }
  Failure failure() const override { return inner_->failure(); }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override {
    ReadResult r;
    // With 10 bytes held, a max of 4 returns 4 and leaves 6, without asking the inner stream; a
    // max of 16 gives all 10 and then up to 6 from the inner stream.
    if (!first_.empty()) {
      const size_t n = std::min(max, first_.size());
      out.insert(out.end(), first_.begin(), first_.begin() + static_cast<std::ptrdiff_t>(n));
      first_.erase(first_.begin(), first_.begin() + static_cast<std::ptrdiff_t>(n));
      r.bytes = n;
      if (n == max) return r;
      max -= n;
    }
    const ReadResult more = inner_->read(out, max);
    r.bytes += more.bytes;
    r.closed = more.closed;
    return r;
  }
  void write(const uint8_t* data, size_t size) override { inner_->write(data, size); }
  size_t queued() const override { return inner_->queued(); }
  void set_no_delay(bool on) override { inner_->set_no_delay(on); }
  void shutdown_write() override { inner_->shutdown_write(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<ByteStream> inner_;
  std::vector<uint8_t> first_;
};

}  // namespace

OnlineRelay::~OnlineRelay() { stop(); }

bool OnlineRelay::start(const Options& options, std::string& reason) {
  stop();
  options_ = options;
  ignore_sigpipe();
  // Either path alone is enough to ask for TLS, so half a pair never falls back to plain TCP here;
  // a failure returns before the port is opened.
  if (!options_.cert_file.empty() || !options_.key_file.empty()) {
    std::unique_ptr<TlsContext> ctx = TlsContext::server(options_.cert_file, options_.key_file, reason);
    if (!ctx) return false;
    tls_ = std::move(ctx);
  }
  return listener_.listen(options_.address, options_.port, reason);
}

void OnlineRelay::stop() {
  for (Pending& p : pending_) p.stream->close();
  pending_.clear();
  for (auto& [code, room] : rooms_) room->clear();
  rooms_.clear();
  listener_.close();
}

size_t OnlineRelay::connection_count() const {
  size_t n = pending_.size();
  for (const auto& [code, room] : rooms_) n += room->client_count() + room->lingering_count();
  return n;
}

// Looks up with find() because rooms_[room] would create an entry just by asking.
std::vector<int> OnlineRelay::slots(const std::string& room) const {
  auto it = rooms_.find(room);
  return it == rooms_.end() ? std::vector<int>{} : it->second->slots();
}

bool OnlineRelay::advance(Pending& p, uint64_t now_ms) {
  // The time counts from the accept and an upgrade does not restart it.
  if (now_ms > p.since_ms + HELLO_WAIT_MS) {
    p.stream->close();  // too slow: a handshake, an upgrade or a HELLO that never came
    return true;
  }
  if (auto* ws = dynamic_cast<WebSocketServerStream*>(p.stream.get())) ws->set_now(now_ms);
  const ByteStream::State st = p.stream->poll();
  if (st == ByteStream::State::CLOSED) return true;
  if (st != ByteStream::State::OPEN) return false;
  // Never holds more than MAX_HELLO + 4 bytes: with 1000 held, at most 28 more are read. The inner
  // min keeps the unsigned subtraction from wrapping.
  const ByteStream::ReadResult r = p.stream->read(p.got, MAX_HELLO + 4 - std::min(p.got.size(), MAX_HELLO + 4));
  if (!p.decided && p.got.size() >= 4) {
    p.decided = true;
    // No valid frame can be mistaken for this: read as a big-endian length, "GET " is over a
    // billion, far beyond MAX_HELLO.
    if (std::string(p.got.begin(), p.got.begin() + 4) == "GET ") {
      // A WebSocket upgrade: from here on the frames come out of its messages.
      p.stream = std::make_unique<WebSocketServerStream>(std::move(p.stream), std::move(p.got), now_ms);
      // A moved-from vector has no guaranteed contents, so it is emptied before it collects the
      // length and body again, now from the WebSocket's messages.
      p.got.clear();
      return false;
    }
  }
  if (p.got.size() < 4) return r.closed;
  const uint32_t n = (static_cast<uint32_t>(p.got[0]) << 24) | (static_cast<uint32_t>(p.got[1]) << 16) |
                     (static_cast<uint32_t>(p.got[2]) << 8) | p.got[3];
  if (n > MAX_HELLO) {
    p.stream->close();
    return true;
  }
  // A prefix of 0 0 0 12 needs 16 bytes in all; until then the connection stays pending, unless
  // the peer has closed.
  if (p.got.size() < 4 + n) return r.closed;
  if (auto* ws = dynamic_cast<WebSocketServerStream*>(p.stream.get()); ws != nullptr && ws->path() != "/ws") {
    p.stream->close();
    return true;
  }
  const std::vector<std::string> words = net_text::split(std::string(p.got.begin() + 4, p.got.begin() + 4 + n));
  // A body that is no HELLO is answered by a room like any other (refused).
  const std::string code = words.size() >= 2 && words[0] == "HELLO" ? words[1] : std::string();
  std::unique_ptr<RelayRoom>& room = rooms_[code];
  if (!room) {
    room = std::make_unique<RelayRoom>();
    const std::string min = options_.min_version;
    // Captures its own copy of the minimum, so a later change to options_ does not reach rooms
    // already made. A HELLO with fewer than five words is compared as an empty version.
    room->set_hello_check([min](const std::vector<std::string>& w) -> std::string {
      if (min.empty()) return "";
      const std::string mine = w.size() >= 5 ? w[4] : std::string();
      return Updates::older(mine, min) ? "UPDATE " + min : "";
    });
  }
  room->add(std::make_unique<ReplayStream>(std::move(p.stream), std::move(p.got)), now_ms);
  return true;
}

void OnlineRelay::poll(uint64_t now_ms) {
  for (int i = 0; i < ACCEPT_BUDGET && listener_.listening(); ++i) {
    std::unique_ptr<TcpStream> tcp = listener_.accept();
    if (!tcp) break;
    // Counted afresh for each accept, so those added earlier in this loop are included. A refused
    // connection still uses up one of the ACCEPT_BUDGET turns.
    if (connection_count() >= MAX_CONNECTIONS) {
      tcp->close();
      continue;
    }
    std::unique_ptr<ByteStream> stream;
    if (tls_) {
      std::string why;
      stream = TlsStream::accept(std::move(tcp), *tls_, why);
      if (!stream) continue;
    } else {
      stream = std::move(tcp);
    }
    pending_.push_back(Pending{std::move(stream), {}, now_ms, false});
  }
  for (size_t i = 0; i < pending_.size();) {
    if (advance(pending_[i], now_ms)) {
      // The next entry slides into place i, so i only advances when nothing was erased.
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // Rooms run after the pending list, so a connection placed just now is served in this same poll.
  // A room with only lingering connections is kept until they are gone.
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    it->second->poll(now_ms);
    if (it->second->client_count() == 0 && it->second->lingering_count() == 0) {
      it = rooms_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ewt
