#pragma once
// Helpers of the network tests: a raw client that speaks the framing by
// hand, and a bounded wait for loopback traffic (real sockets deliver
// asynchronously, so a step runs until a condition holds or about 10 s pass).
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/binary_codec.h"
#include "core/value.h"
#include "net/frame_reader.h"
#include "platform/tcp_stream.h"

namespace ewt::nettest {

inline bool wait_until(const std::function<void()>& step, const std::function<bool()>& done, int max_ms = 10000) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(max_ms)) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

// Lets traffic settle for a short while (for checks that something does
// NOT arrive).
inline void settle(const std::function<void()>& step, int ms = 60) {
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

inline Value msg(std::initializer_list<std::pair<std::string, Value>> items) { return Value::dict_of(items); }

inline std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A relay-to-client body: a notice, or a slot byte and an encoded message.
inline std::vector<uint8_t> notice_body(const std::string& text) {
  std::vector<uint8_t> b(text.size() + 1, 255);
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}
inline std::vector<uint8_t> from_slot(int slot, const Value& msg) {
  std::vector<uint8_t> b{static_cast<uint8_t>(slot)};
  std::vector<uint8_t> enc = BinaryCodec::encode(msg);
  b.insert(b.end(), enc.begin(), enc.end());
  return b;
}

struct RawClient {
  std::unique_ptr<TcpStream> stream;
  FrameReader reader{size_t{16} << 20};
  std::vector<std::vector<uint8_t>> bodies;
  bool closed = false;

  explicit RawClient(int port) {
    std::string why;
    stream = TcpStream::connect("127.0.0.1", port, why);
  }
  void send_body(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f = FrameReader::frame(body);
    stream->write(f.data(), f.size());
  }
  void send_text(const std::string& s) { send_body(bytes_of(s)); }
  void pump() {
    if (closed) return;
    stream->poll();
    auto r = stream->read(reader.input(), size_t{16} << 20);
    std::vector<uint8_t> body;
    while (reader.next(body) == FrameReader::Result::FRAME) bodies.push_back(body);
    if (r.closed) closed = true;
  }
  std::vector<std::string> notices() const {
    std::vector<std::string> out;
    for (auto& b : bodies) {
      if (!b.empty() && b[0] == 255) out.emplace_back(b.begin() + 1, b.end());
    }
    return out;
  }
  bool has_notice(const std::string& n) const {
    for (auto& s : notices()) {
      if (s == n) return true;
    }
    return false;
  }
};

}  // namespace ewt::nettest

namespace ewt::nettest {

// A stream the test drives by hand: what the client writes lands in `out`,
// what the test puts in `in` is read by the client, and `state` is what the
// next poll reports. `close_after_input` ends the stream once `in` is read.
struct FakeWire {
  ByteStream::State state = ByteStream::State::OPEN;
  ByteStream::Failure failure = ByteStream::Failure::NONE;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
  bool close_after_input = false;
  bool no_delay = false;
  bool closed_by_client = false;

  void push_body(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f = FrameReader::frame(body);
    in.insert(in.end(), f.begin(), f.end());
  }
  // Bodies the client wrote, in order.
  std::vector<std::vector<uint8_t>> written() const {
    FrameReader r(size_t{64} << 20);
    r.append(out.data(), out.size());
    std::vector<std::vector<uint8_t>> all;
    std::vector<uint8_t> b;
    while (r.next(b) == FrameReader::Result::FRAME) all.push_back(b);
    return all;
  }
  // The messages the client sent after its HELLO.
  std::vector<Value> messages() const {
    std::vector<Value> msgs;
    auto all = written();
    for (size_t i = 1; i < all.size(); ++i) {
      Value v;
      std::string why;
      if (BinaryCodec::decode(all[i], v, why)) msgs.push_back(v);
    }
    return msgs;
  }
};

class FakeStream : public ByteStream {
 public:
  explicit FakeStream(std::shared_ptr<FakeWire> w) : w_(std::move(w)) {}
  State poll() override { return w_->state; }
  State state() const override { return w_->state; }
  Failure failure() const override { return w_->failure; }
  ReadResult read(std::vector<uint8_t>& out, size_t max) override {
    ReadResult r;
    if (w_->state != State::OPEN && w_->state != State::CLOSED) return r;
    size_t n = std::min(max, w_->in.size());
    out.insert(out.end(), w_->in.begin(), w_->in.begin() + static_cast<std::ptrdiff_t>(n));
    w_->in.erase(w_->in.begin(), w_->in.begin() + static_cast<std::ptrdiff_t>(n));
    r.bytes = n;
    if (w_->in.empty() && (w_->close_after_input || w_->state == State::CLOSED)) {
      w_->state = State::CLOSED;
      r.closed = true;
    }
    return r;
  }
  void write(const uint8_t* data, size_t size) override { w_->out.insert(w_->out.end(), data, data + size); }
  size_t queued() const override { return 0; }
  void set_no_delay(bool on) override { w_->no_delay = on; }
  void shutdown_write() override {}
  void close() override { w_->closed_by_client = true; }

 private:
  std::shared_ptr<FakeWire> w_;
};

}  // namespace ewt::nettest
