/*
 * Packs and unpacks whole byte buffers by driving zlib's streaming calls in a loop. Both
 * directions hand over the next input piece once the last is used up, grow the output when it is
 * full, run zlib, then advance by the bytes written. No state is kept between calls. Packing
 * reports failure as an empty vector; unpacking gives a reason.
 */
#include "core/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "core/format.h"

namespace ewt {

namespace {

// 15 bits of window, plus 16 for the gzip header and trailer.
constexpr int kGzipWindowBits = 15 + 16;
// zlib counts in uInt; feed it in pieces no larger than this.
constexpr size_t kPiece = size_t{1} << 30;
constexpr size_t kOutStep = size_t{64} << 10;

}  // namespace

std::vector<uint8_t> Gzip::compress(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return out;
  }
  // The bound covers only the first piece of up to 1 GiB; longer input relies on the growth step
  // in the loop.
  out.resize(deflateBound(&z, static_cast<uLong>(std::min(in.size(), kPiece))) + 64);
  size_t in_pos = 0;
  size_t out_pos = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && in_pos < in.size()) {
      size_t n = std::min(in.size() - in_pos, kPiece);
      z.next_in = const_cast<Bytef*>(in.data() + in_pos);
      z.avail_in = static_cast<uInt>(n);
      in_pos += n;
    }
    if (out_pos == out.size()) out.resize(out.size() + std::max(out.size() / 2, kOutStep));
    size_t room = std::min(out.size() - out_pos, kPiece);
    z.next_out = out.data() + out_pos;
    z.avail_out = static_cast<uInt>(room);
    // Z_FINISH tells zlib that no more input follows, so it must wait until the last piece is
    // handed over. Empty input gets it at once and still yields a header and trailer.
    rc = deflate(&z, in_pos == in.size() ? Z_FINISH : Z_NO_FLUSH);
    out_pos += room - z.avail_out;
    // Z_BUF_ERROR only means no progress with the current buffers; the next pass refills or grows
    // them.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      deflateEnd(&z);
      return {};
    }
  }
  deflateEnd(&z);
  out.resize(out_pos);
  return out;
}

bool Gzip::decompress(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& reason,
                      size_t max_out) {
  // Cleared before in is read, so the two must be different vectors.
  out.clear();
  if (in.empty()) {
    reason = "no compressed data";
    return false;
  }
  z_stream z{};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
    reason = "decompressor failed to start";
    return false;
  }
  // One byte past the limit is room enough to see that it was passed.
  const size_t cap = max_out < std::numeric_limits<size_t>::max() ? max_out + 1 : max_out;
  std::vector<uint8_t> buf;
  // With the default limit, 1000 bytes of input start with 64 KiB, since 4000 is less.
  buf.resize(std::min(std::max(in.size() * 4, kOutStep), cap));
  size_t in_pos = 0;
  size_t out_pos = 0;
  bool done = false;
  while (!done) {
    if (z.avail_in == 0) {
      if (in_pos == in.size()) {
        reason = "compressed data is truncated";
        break;
      }
      size_t n = std::min(in.size() - in_pos, kPiece);
      z.next_in = const_cast<Bytef*>(in.data() + in_pos);
      z.avail_in = static_cast<uInt>(n);
      in_pos += n;
    }
    if (out_pos == buf.size()) {
      if (buf.size() >= cap) {
        reason = strf("decompressed data exceeds the limit of %zu bytes", max_out);
        break;
      }
      buf.resize(std::min(buf.size() + std::max(buf.size(), kOutStep), cap));
    }
    size_t room = std::min(buf.size() - out_pos, kPiece);
    z.next_out = buf.data() + out_pos;
    z.avail_out = static_cast<uInt>(room);
    int rc = inflate(&z, Z_NO_FLUSH);
    out_pos += room - z.avail_out;
    if (rc == Z_STREAM_END) {
      done = true;
    } else if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR) {
      reason = strf("corrupt compressed data (%s)", z.msg ? z.msg : "bad stream");
      break;
    } else if (rc == Z_MEM_ERROR) {
      reason = "out of memory while decompressing";
      break;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      reason = "corrupt compressed data";
      break;
    }
  }
  // inflate stops after the first gzip member, so a second one appended to it counts as unread.
  const size_t unread = z.avail_in + (in.size() - in_pos);
  inflateEnd(&z);
  if (!done) return false;
  // The stream can end exactly on the spare byte, which the check inside the loop does not catch.
  if (out_pos > max_out) {
    reason = strf("decompressed data exceeds the limit of %zu bytes", max_out);
    return false;
  }
  if (unread > 0) {
    reason = strf("%zu bytes after the end of the compressed data", unread);
    return false;
  }
  buf.resize(out_pos);
  out = std::move(buf);
  return true;
}

}  // namespace ewt
