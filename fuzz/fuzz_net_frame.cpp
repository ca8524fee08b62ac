// Feeds arbitrary bytes to the network client's frame handler (as if the
// relay had sent them) and to a relay room (as if a client had). Neither
// may crash, and what peers control must stay within its bounds.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/net.h"
#include "net/net_text.h"
#include "net/relay_room.h"
#include "net/server_address.h"

namespace {

// A connection whose incoming bytes are the fuzzer's and whose output is
// thrown away.
class Wire : public ewt::ByteStream {
 public:
  Wire(const uint8_t* d, size_t n) : in_(d, d + n) {}
  State poll() override { return state_; }
  State state() const override { return state_; }
  Failure failure() const override { return Failure::NONE; }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override {
    ReadResult r;
    size_t n = std::min(max, in_.size() - pos_);
    out.insert(out.end(), in_.begin() + static_cast<std::ptrdiff_t>(pos_),
               in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    r.bytes = n;
    return r;
  }
  void write(const uint8_t*, size_t size) override { queued_ += size; }
  size_t queued() const override { return queued_; }
  void set_no_delay(bool) override {}
  void shutdown_write() override {}
  void close() override { state_ = State::CLOSED; }

 private:
  std::vector<uint8_t> in_;
  size_t pos_ = 0;
  size_t queued_ = 0;
  State state_ = State::OPEN;
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks this machine's slot (0 makes it the host).
  ewt::Net::Options o;
  o.beacon_address = "";
  ewt::Net net(o);
  std::string welcome = "\xFFWELCOME " + std::to_string(data[0] % 8);
  std::vector<uint8_t> w = {0, 0, 0, static_cast<uint8_t>(welcome.size())};
  w.insert(w.end(), welcome.begin(), welcome.end());
  net.feed(w.data(), w.size(), 1000);
  net.feed(data + 1, size - 1, 5000);
  check(net.peers.size() <= 8);
  check(net.chat_log.size() <= ewt::Net::CHAT_LOG);
  for (const auto& line : net.chat_log) {
    check(ewt::net_text::valid_utf8(line.text) == line.text);
    check(ewt::net_text::char_count(line.text) <= ewt::Net::CHAT_MAX);
  }
  for (const auto& [slot, p] : net.peers) {
    check(slot >= 0 && slot < 8);
    check(ewt::net_text::valid_utf8(p.name) == p.name);
  }
  for (const auto& [slot, ms] : net.ping) check(ms >= 0);

  ewt::RelayRoom room;
  room.add(std::make_unique<Wire>(data, size), 0);
  room.poll(1);
  room.poll(ewt::RelayRoom::HELLO_WAIT_MS + 1);
  check(room.client_count() <= 1);

  ewt::ServerAddress a = ewt::ServerAddress::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  check(!a.ok || a.kind == ewt::ServerAddress::Kind::WEBSOCKET || (a.port >= 1 && a.port <= 65535));
  return 0;
}
