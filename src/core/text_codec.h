#pragma once
// TextCodec: the text form of a Value, used by the save file and settings.
// A tagged, JSON-like text that a person can read and edit, and that reads
// back every Value exactly (type and bits):
//
//   null  true  false                 null and flags
//   42  -7                            integers: plain digits, full int64 range
//   1.0  0.1  -0.0  1e+308  5e-324    reals: always with '.' or an exponent,
//                                     shortest digits that read back the same
//   inf  -inf  nan  nan(0x7ff4000000000000)
//                                     non-finite reals; "nan" is the default
//                                     quiet NaN, any other NaN (payload, sign)
//                                     is written as its 64 bits in hex
//   "text"                            strings, JSON escapes (\" \\ \/ \b \f \n
//                                     \r \t \uXXXX with surrogate pairs) plus
//                                     \xHH for a single byte that is not valid
//                                     UTF-8; valid UTF-8 is written as is
//   bytes("aGVsbG8=")                 bytes, standard base64 with padding
//   point(1.5, -2.0)                  Vec2, two reals (the reader also takes
//                                     integers, inf and nan forms)
//   cell(3, -4)                       Cell, two integers within int32
//   [1, 2.0, "x"]                     arrays
//   {"k": 1, "j": [2]}                dictionaries, keys in insertion order
//
// The reader is strict and never crashes: bad tokens, unterminated strings,
// bad escapes, invalid UTF-8, integers outside int64, reals outside double,
// duplicate keys, trailing commas, nesting deeper than kMaxDepth containers,
// text after the value and input longer than kMaxSize all fail with a reason
// such as "line 3, column 7: unterminated string". On failure `out` is left
// as it was.
//
// The writer recurses without a limit; a value nested deeper than kMaxDepth
// is written but will not read back.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/value.h"

namespace ewt {

class TextCodec {
 public:
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxSize = size_t{64} << 20;

  // pretty: dictionaries (and arrays holding containers) one entry a line,
  // indented by two spaces; otherwise everything on one line.
  static std::string encode(const Value& value, bool pretty = false);
  static bool decode(std::string_view text, Value& out, std::string& reason);
};

}  // namespace ewt
