#pragma once
// The network client frames every body with a 4-byte length, most
// significant byte first, while a WebSocket carries one body per message.
// MessageFrames turns messages into those frames for reading (inbox) and
// cuts the frames written into messages (outbox), for the WebSocket streams
// of both sides.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ewt {

class MessageFrames {
 public:
  // --- inbox: received messages, read out as frames ---
  void push(std::string_view message);
  // Moves at most `max` bytes of frames into out; returns how many.
  size_t read(std::vector<uint8_t>& out, size_t max);
  bool inbox_empty() const { return in_pos_ >= in_.size(); }

  // --- outbox: frames written, sent as messages ---
  void write(const uint8_t* data, size_t size) { out_.insert(out_.end(), data, data + size); }
  size_t unsent() const { return out_.size(); }
  // Hands every whole frame's body to `send`, in order. False (and nothing
  // more sent) when a frame announces more than `max_body` bytes or `send`
  // refuses one.
  bool send_whole(size_t max_body, const std::function<bool(std::string_view body)>& send);

 private:
  std::vector<uint8_t> in_;
  size_t in_pos_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace ewt
