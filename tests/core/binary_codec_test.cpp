/*
 * Exercises BinaryCodec in both directions: values are encoded and decoded back, hand-written byte
 * layouts are compared with the encoder's output, and malformed bodies must be refused with a
 * fitting reason. Two helpers put the format byte first, so that a case lists just the bytes after
 * it. Refusals are also checked for what they leave behind: the output value stays as it was, and
 * the reason opens with the offset of the problem.
 */
#include "core/binary_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_samples.h"

namespace ewt {
namespace {

using B = std::vector<uint8_t>;

// The format byte takes offset 0, so offsets in the expected reasons count from it: in body({9, 1,
// 255}) the 255 sits at offset 3.
B body(std::initializer_list<uint8_t> bytes) {
  B b;
  b.reserve(bytes.size() + 1);
  b.push_back(BinaryCodec::kFormat);
  for (uint8_t x : bytes) b.push_back(x);
  return b;
}

// Two levels give format, 9, 1, 9, 1, 0: each count of 1 promises one item, and the closing null
// is the item of the innermost array.
B nested_arrays(int levels) {
  B b = {BinaryCodec::kFormat};
  for (int i = 0; i < levels; ++i) {
    b.push_back(9);  // array
    b.push_back(1);  // of one item
  }
  b.push_back(0);  // null
  return b;
}

TEST(BinaryCodec, RoundTripsEveryTypeExactly) {
  for (const test::NamedValue& s : test::round_trip_samples()) {
    SCOPED_TRACE(s.name);
    B bytes = BinaryCodec::encode(s.value);
    Value back;
    std::string reason;
    ASSERT_TRUE(BinaryCodec::decode(bytes, back, reason)) << reason;
    EXPECT_EQ(back, s.value);
    // Encoding again must reproduce the same bytes, which would expose a difference that Value's
    // equality overlooks.
    EXPECT_EQ(BinaryCodec::encode(back), bytes);
  }
}

TEST(BinaryCodec, LayoutIsLittleEndianWithZigZagVarints) {
  struct Case {
    Value value;
    B bytes;
  };
  // Integers are zigzag mapped, then cut into 7-bit groups, lowest first, with the high bit set on
  // all but the last. 300 maps to 600 = 4 * 128 + 88, giving 0xD8 (88 + 128) and 0x04. The
  // smallest int64 maps to 2^64 - 1, hence nine 0xFF bytes and a final 0x01. Lengths and counts
  // are plain varints without zigzag, so a string of two bytes has the length byte 2.
  const std::vector<Case> cases = {
      {Value(), body({0})},
      {Value(false), body({1})},
      {Value(true), body({2})},
      {Value(0), body({3, 0})},
      {Value(-1), body({3, 1})},
      {Value(1), body({3, 2})},
      {Value(300), body({3, 0xD8, 0x04})},
      {Value(std::numeric_limits<int64_t>::min()),
       body({3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {Value(1.0), body({4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {Value("ab"), body({5, 2, 'a', 'b'})},
      {Value(Bytes{7}), body({6, 1, 7})},
      {Value(Vec2(1.0, -0.0)), body({7, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x80})},
      {Value(Cell(-1, 2)), body({8, 1, 4})},
      {Value::array_of({1, Value()}), body({9, 2, 3, 2, 0})},
      {Value::dict_of({{"k", true}}), body({10, 1, 1, 'k', 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.to_debug_string());
    EXPECT_EQ(BinaryCodec::encode(c.value), c.bytes);
  }
}

TEST(BinaryCodec, RefusesMalformedBodiesWithAReason) {
  struct Case {
    const char* name;
    B bytes;
    const char* reason;  // a part of the expected reason
  };
  B deep = nested_arrays(65);
  // The nine length bytes carry 63 one bits, 2^63 - 1. Adding that to a read position could
  // overflow, so the length has to be compared with the bytes left.
  B long_string = body({5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  // Some limits need counting. Nine varint groups hold 63 bits, so a tenth byte of 0x02 would set
  // bit 64. The cell x decodes to 2^32, which zigzag turns into 2^31, one past the int32 maximum.
  // In the nested count case two bytes follow the inner count of 2, but one of them is owed to the
  // outer array's second item, so the inner count is already too large.
  const std::vector<Case> cases = {
      {"empty", {}, "empty body"},
      {"format only", body({}), "expected a value"},
      {"unknown format", {2, 0}, "unknown format 2"},
      {"format zero", {0, 0}, "unknown format 0"},
      {"unknown tag", body({11}), "unknown tag 11"},
      {"tag 255", body({9, 1, 255}), "offset 3: unknown tag 255"},
      {"truncated varint", body({3, 0x80}), "truncated varint"},
      {"varint past 64 bits", body({3, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}), "longer than 64"},
      {"varint of 11 bytes",
       body({3, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x00}), "longer than 64"},
      {"non-minimal varint", body({3, 0x81, 0x00}), "needless trailing zero"},
      {"truncated real", body({4, 0, 0, 0, 0, 0, 0, 0}), "truncated real"},
      {"truncated point", body({7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}), "truncated real"},
      {"string longer than body", body({5, 10, 'a', 'b'}), "string length 10 exceeds the 2 bytes left"},
      {"string length near 2^63", long_string, "string length"},
      {"bytes longer than body", body({6, 3, 1, 2}), "bytes length 3"},
      {"array count over body", body({9, 5, 0, 0}), "array count 5"},
      {"array count 2^63", body({9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "array count"},
      {"array item missing", body({9, 2, 0}), "array count 2"},
      {"nested count over promised bytes", body({9, 2, 9, 2, 0, 0}), "offset 4: array count 2"},
      {"dict count over body", body({10, 2, 1, 'a', 0}), "dict count 2"},
      {"dict key too long", body({10, 1, 9, 'a', 0}), "string length 9"},
      {"dict value missing", body({10, 1, 2, 'a', 'b'}), "expected a value"},
      {"duplicate key", body({10, 2, 1, 'a', 0, 1, 'a', 2}), "duplicate key \"a\""},
      {"cell x out of int32", body({8, 0x80, 0x80, 0x80, 0x80, 0x10, 0}), "cell coordinate out of range"},
      {"cell y missing", body({8, 0}), "truncated varint"},
      {"nesting 65", deep, "nested deeper than 64"},
      {"trailing bytes", body({0, 0}), "1 trailing bytes"},
      {"trailing after dict", body({10, 0, 5}), "trailing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinel must survive even when a complete value was read before the fault, as in the
    // trailing bytes cases.
    Value out("untouched");
    std::string reason;
    EXPECT_FALSE(BinaryCodec::decode(c.bytes, out, reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(reason.rfind("offset ", 0), 0u) << reason;
    EXPECT_EQ(out, Value("untouched"));
  }
}

// 64 arrays around a null are accepted, so the null inside them does not count as a further level.
TEST(BinaryCodec, DepthLimitIsExactly64) {
  Value v;
  std::string reason;
  EXPECT_TRUE(BinaryCodec::decode(nested_arrays(64), v, reason)) << reason;
  EXPECT_FALSE(BinaryCodec::decode(nested_arrays(65), v, reason));
}

TEST(BinaryCodec, RefusesOverlongBodiesAndNoData) {
  Value v;
  std::string reason;
  EXPECT_FALSE(BinaryCodec::decode(nullptr, 5, v, reason));
  EXPECT_FALSE(reason.empty());
  // After the format byte comes a valid null and then zeros. Without a length check up front the
  // reason would speak of trailing bytes instead of the length.
  B big(BinaryCodec::kMaxSize + 1, 0);
  big[0] = BinaryCodec::kFormat;
  reason.clear();
  EXPECT_FALSE(BinaryCodec::decode(big, v, reason));
  EXPECT_NE(reason.find("too long"), std::string::npos) << reason;
}

// Every strict prefix of a valid body is refused.
TEST(BinaryCodec, EveryTruncationIsRefused) {
  B bytes = BinaryCodec::encode(test::save_like_record(3));
  // Starts with the empty body and stops one byte short of the whole record.
  for (size_t n = 0; n < bytes.size(); ++n) {
    Value v;
    std::string reason;
    EXPECT_FALSE(BinaryCodec::decode(bytes.data(), n, v, reason)) << n;
    EXPECT_FALSE(reason.empty());
  }
}

TEST(BinaryCodec, RandomValuesRoundTrip) {
  // The fixed seed repeats the same sequence of values, so the index in a failure message
  // identifies the case.
  test::Lcg g(0x5eed0002);
  for (int i = 0; i < 400; ++i) {
    Value v = test::random_value(g, 4);
    B bytes = BinaryCodec::encode(v);
    Value back;
    std::string reason;
    ASSERT_TRUE(BinaryCodec::decode(bytes, back, reason)) << i << ": " << reason;
    ASSERT_EQ(back, v) << i << ": " << v.to_debug_string();
    ASSERT_EQ(BinaryCodec::encode(back), bytes) << i;
  }
}

}  // namespace
}  // namespace ewt
