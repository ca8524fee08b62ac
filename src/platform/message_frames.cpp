/*
 * Keeps two independent byte buffers: push and read turn messages into a framed byte stream, and
 * send_whole cuts written bytes back into messages.
 */
#include "platform/message_frames.h"

#include <algorithm>

namespace ewt {

void MessageFrames::push(std::string_view message) {
  const uint32_t n = static_cast<uint32_t>(message.size());
  // A 300-byte message gets the head 0, 0, 1, 44.
  const uint8_t head[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)};
  in_.insert(in_.end(), head, head + 4);
  in_.insert(in_.end(), message.begin(), message.end());
}

size_t MessageFrames::read(std::vector<uint8_t>& out, size_t max) {
  const size_t n = std::min(max, in_.size() - in_pos_);
  out.insert(out.end(), in_.begin() + static_cast<std::ptrdiff_t>(in_pos_),
             in_.begin() + static_cast<std::ptrdiff_t>(in_pos_ + n));
  // Advances a position instead of erasing the front on every read; the buffer is emptied once all
  // is read.
  in_pos_ += n;
  if (in_pos_ >= in_.size()) {
    in_.clear();
    in_pos_ = 0;
  }
  return n;
}

bool MessageFrames::send_whole(size_t max_body, const std::function<bool(std::string_view body)>& send) {
  size_t at = 0;
  bool ok = true;
  while (out_.size() - at >= 4) {
    const uint32_t n = (static_cast<uint32_t>(out_[at]) << 24) | (static_cast<uint32_t>(out_[at + 1]) << 16) |
                       (static_cast<uint32_t>(out_[at + 2]) << 8) | out_[at + 3];
    if (n > max_body) {
      ok = false;
      break;
    }
    // An incomplete frame waits for more bytes.
    if (out_.size() - at - 4 < n) break;
    // The view points into out_, so send must not write to this object.
    if (!send(std::string_view(reinterpret_cast<const char*>(out_.data() + at + 4), n))) {
      ok = false;
      break;
    }
    at += 4 + n;
  }
  // Drops only the frames sent; a refused one stays at the front.
  out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(at));
  return ok;
}

}  // namespace ewt
