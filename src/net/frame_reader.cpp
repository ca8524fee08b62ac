/*
 * next() reads at pos_ inside buf_ and moves pos_ past each frame it returns, so consumed bytes
 * linger until the buffer is used up or compacted. A partial frame leaves pos_ on its length
 * bytes, to be parsed again later.
 */
#include "net/frame_reader.h"

namespace ewt {

FrameReader::Result FrameReader::next(std::vector<uint8_t>& body) {
  size_t avail = buf_.size() - pos_;
  if (avail < 4) {
    if (avail == 0 && pos_ > 0) clear();
    return Result::NEED_MORE;
  }
  const uint8_t* p = buf_.data() + pos_;
  // Bytes 0, 0, 1, 2 give 258.
  uint64_t len = (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
  if (len > max_body_) return Result::TOO_LONG;
  if (avail - 4 < len) {
    // Keep the front of the buffer from growing without end.
    if (pos_ > 0 && pos_ >= buf_.size() / 2) {
      // With 100 bytes and pos_ at 60, the 40 unread ones move forward; waiting for the halfway
      // mark keeps such moves rare.
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
      pos_ = 0;
    }
    return Result::NEED_MORE;
  }
  body.assign(p + 4, p + 4 + len);
  pos_ += 4 + static_cast<size_t>(len);
  if (pos_ == buf_.size()) clear();
  return Result::FRAME;
}

void FrameReader::clear() {
  buf_.clear();
  pos_ = 0;
}

void FrameReader::frame(const uint8_t* body, size_t size, std::vector<uint8_t>& out) {
  // size must fit the 32-bit length field.
  uint32_t n = static_cast<uint32_t>(size);
  out.push_back(static_cast<uint8_t>(n >> 24));
  out.push_back(static_cast<uint8_t>(n >> 16));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), body, body + size);
}

std::vector<uint8_t> FrameReader::frame(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  out.reserve(body.size() + 4);
  frame(body.data(), body.size(), out);
  return out;
}

}  // namespace ewt
