#pragma once
// BinaryCodec: the compact form of a Value carried in network bodies.
//
// Layout: one format byte (kFormat), then one value. Each value is a tag
// byte followed by its payload, all little-endian:
//
//   tag  type    payload
//   0    null    -
//   1    false   -
//   2    true    -
//   3    int     zig-zag varint (LEB128, 1..10 bytes)
//   4    real    the 8 IEEE-754 bytes, bit-exact (NaN payloads kept)
//   5    string  varint length, then the bytes
//   6    bytes   varint length, then the bytes
//   7    point   x and y as 8 IEEE-754 bytes each
//   8    cell    x and y as zig-zag varints, each within int32
//   9    array   varint count, then the items
//   10   dict    varint count, then per entry: varint key length, key bytes,
//                value; keys are unique
//
// Every accepted body has exactly one encoding: varints must be minimal and
// keys unique, so encode(decode(body)) gives back the same bytes.
//
// The reader checks every length and count against the bytes left before
// it allocates, refuses unknown tags, an unknown format byte, nesting deeper
// than kMaxDepth containers, trailing bytes and bodies longer than kMaxSize,
// and fails with a reason such as "offset 17: string length 4000 exceeds the
// 12 bytes left". It never reserves room for more items than the body could
// hold, so memory stays within a small multiple of the body size. On failure
// `out` is left as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"

namespace ewt {

class BinaryCodec {
 public:
  static constexpr uint8_t kFormat = 1;
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxSize = size_t{64} << 20;

  static std::vector<uint8_t> encode(const Value& value);
  static bool decode(const uint8_t* data, size_t size, Value& out, std::string& reason);
  static bool decode(const std::vector<uint8_t>& data, Value& out, std::string& reason);
};

}  // namespace ewt
