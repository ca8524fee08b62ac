#pragma once
// FrameReader: cuts length-prefixed frames (a 4-byte length, most
// significant byte first, then that many bytes of body) out of the bytes
// received on one connection.
//
// The length is checked against the reader's cap as soon as its 4 bytes are
// in, so an announced 4 GiB body is refused before a byte of it is buffered.
// Bytes are appended straight into input() by the stream's read; next()
// hands out whole bodies in order and keeps a partial one for later.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ewt {

class FrameReader {
 public:
  enum class Result { NEED_MORE, FRAME, TOO_LONG };

  explicit FrameReader(size_t max_body) : max_body_(max_body) {}

  // The receive buffer; append received bytes at its end.
  std::vector<uint8_t>& input() { return buf_; }
  void append(const uint8_t* data, size_t size) { buf_.insert(buf_.end(), data, data + size); }

  // The next whole body (replacing `body`), NEED_MORE while it is not all
  // there, TOO_LONG when its announced length exceeds the cap (the reader
  // then stays at that frame; the connection is meant to end).
  Result next(std::vector<uint8_t>& body);

  size_t buffered() const { return buf_.size() - pos_; }
  size_t max_body() const { return max_body_; }
  void clear();

  // Appends one frame (length, then the body) to `out`.
  static void frame(const uint8_t* body, size_t size, std::vector<uint8_t>& out);
  static std::vector<uint8_t> frame(const std::vector<uint8_t>& body);

 private:
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  size_t max_body_;
};

}  // namespace ewt
