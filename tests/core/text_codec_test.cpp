/*
 * Checks TextCodec from both sides: encode must give a fixed text for a value, and decode must
 * either rebuild an equal value or refuse with a reason and leave its output alone. Round trips
 * run over the shared sample table and over seeded random values, in the compact and the pretty
 * form. One table pins the written format, a second lists looser hand-written input that is
 * accepted, and a third lists malformed input with part of the reason expected. The limits on
 * nesting and total size have tests of their own.
 */
#include "core/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_samples.h"

namespace ewt {
namespace {

// Nests exactly `levels` arrays around a scalar: deep_text(2) is [[1]]. The scalar itself does not
// count as a level.
std::string deep_text(int levels) {
  return std::string(static_cast<size_t>(levels), '[') + "1" + std::string(static_cast<size_t>(levels), ']');
}

TEST(TextCodec, RoundTripsEveryTypeExactly) {
  for (const test::NamedValue& s : test::round_trip_samples()) {
    for (bool pretty : {false, true}) {
      SCOPED_TRACE(s.name + (pretty ? " (pretty)" : ""));
      std::string text = TextCodec::encode(s.value, pretty);
      Value back;
      std::string reason;
      ASSERT_TRUE(TextCodec::decode(text, back, reason)) << reason << "\n" << text;
      // The samples include NaNs, so this needs an equality on Value that accepts a NaN as equal
      // to itself, unlike == on double.
      EXPECT_EQ(back, s.value) << text;
      // This second check compares text, so it does not depend on how Value defines equality.
      EXPECT_EQ(TextCodec::encode(back, pretty), text);
    }
  }
}

TEST(TextCodec, WritesReadableTaggedText) {
  struct Case {
    Value value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {Value(1), "1"},
      {Value(1.0), "1.0"},
      {Value(-0.0), "-0.0"},
      {Value(0.1), "0.1"},
      {Value(1e308), "1e+308"},
      {Value(std::numeric_limits<double>::infinity()), "inf"},
      {Value(-std::numeric_limits<double>::infinity()), "-inf"},
      {Value(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {Value(test::real_from_bits(0xfff8000000000000ull)), "nan(0xfff8000000000000)"},
      {Value("a\"b\\c\n\x01\x7f"), "\"a\\\"b\\\\c\\n\\u0001\\u007f\""},
      {Value("ü"), "\"ü\""},
      {Value(std::string("\xff")), "\"\\xff\""},
      {Value(Bytes{'h', 'i'}), "bytes(\"aGk=\")"},
      {Value(Vec2(1.5, -2)), "point(1.5, -2.0)"},
      {Value(Cell(3, -4)), "cell(3, -4)"},
      {Value::array_of({1, "x"}), "[1, \"x\"]"},
      {Value::dict_of({{"b", true}, {"a", Value()}}), "{\"b\": true, \"a\": null}"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCodec::encode(c.value), c.text);
}

TEST(TextCodec, PrettyFormPutsOneEntryALine) {
  // An array of plain numbers stays on one line, while an array holding a dictionary opens up,
  // indented two spaces per level. The pretty form also ends with a newline.
  Value v = Value::dict_of({{"version", 3}, {"ids", Value::array_of({1, 2})},
                            {"units", Value::array_of({Value::dict_of({{"id", 1}})})}});
  EXPECT_EQ(TextCodec::encode(v, true),
            "{\n"
            "  \"version\": 3,\n"
            "  \"ids\": [1, 2],\n"
            "  \"units\": [\n"
            "    {\n"
            "      \"id\": 1\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST(TextCodec, ReadsHandWrittenForms) {
  struct Case {
    const char* text;
    Value value;
  };
  const std::vector<Case> cases = {
      {" \t\r\n 42 \n", Value(42)},
      {"-0", Value(0)},
      {"2E3", Value(2000.0)},
      {"1.5e-1", Value(0.15)},
      {"\"\\/\\u00e9\\ud83d\\ude00\\x41\"", Value("/é😀A")},
      {"point( 1 , -2 )", Value(Vec2(1, -2))},
      {"point(inf, -inf)",
       Value(Vec2(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()))},
      {"point(nan, nan(0x7ff8000000000000))",
       Value(Vec2(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()))},
      {"cell(-0, 7)", Value(Cell(0, 7))},
      {"bytes(\"\")", Value(Bytes{})},
      {"[ ]", Value(Array())},
      {"{ }", Value(Dict())},
      {"{\"a\" : [1,{\"b\":null}] }", Value::dict_of({{"a", Value::array_of({1, Value::dict_of({{"b", Value()}})})}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Value v;
    std::string reason;
    ASSERT_TRUE(TextCodec::decode(c.text, v, reason)) << reason;
    EXPECT_EQ(v, c.value);
  }
}

TEST(TextCodec, RefusesMalformedTextWithAReason) {
  struct Case {
    // A std::string and not a pointer, so that the row with a NUL after [1] keeps all 4 bytes.
    std::string text;
    const char* reason;  // a part of the expected reason
  };
  // Lines and columns count from 1. A control character is reported where it stands: `"name":
  // "Blue` is 13 characters, so the newline is column 14. An unterminated string is reported at
  // its opening quote. In the UTF-8 rows, c0 80 is an overlong form, ed a0 80 an encoded surrogate
  // and e2 82 a cut-off sequence. "QR==" leaves the bits 0001 over after its one byte, and they
  // must be zero. The last row is one dictionary around 64 arrays, so both kinds of container
  // count toward the limit.
  const std::vector<Case> cases = {
      {"", "line 1, column 1: unexpected end of text"},
      {"   ", "expected a value"},
      {"[1, 2", "unterminated array"},
      {"{\"a\": 1", "unterminated dictionary"},
      {"{\"a\" 1}", "expected ':'"},
      {"{1: 2}", "expected a string key"},
      {"{\"a\": 1,}", "expected a string key"},
      {"[1, 2,]", "expected a value"},
      {"[1 2]", "expected ',' or ']'"},
      {"{\"a\": 1 \"b\": 2}", "expected ',' or '}'"},
      {"{\"a\": 1, \"a\": 2}", "duplicate key \"a\""},
      {"{\n\"name\": \"Blue\n", "line 2, column 14: control character"},
      {"{\n\n  \"name\": \"Blue", "line 3, column 11: unterminated string"},
      {"\"abc\\", "unterminated string"},
      {"\"\\q\"", "unknown escape"},
      {"\"\\u12\"", "bad \\u escape"},
      {"\"\\x4\"", "bad \\x escape"},
      {"\"\\udc00\"", "lone low surrogate"},
      {"\"\\ud800\"", "high surrogate"},
      {"\"\\ud800\\u0041\"", "high surrogate"},
      {"\"\xff\"", "invalid UTF-8"},
      {"\"\xc0\x80\"", "invalid UTF-8"},
      {"\"\xed\xa0\x80\"", "invalid UTF-8"},
      {"\"\xe2\x82\"", "invalid UTF-8"},
      {"9223372036854775808", "integer out of range"},
      {"-9223372036854775809", "integer out of range"},
      {"123456789012345678901234567890", "integer out of range"},
      {"1e999", "real out of range"},
      {"-1e400", "real out of range"},
      {"01", "leading zero"},
      {"1.", "digits after '.'"},
      {".5", "unexpected '.'"},
      {"1e", "exponent"},
      {"+1", "unexpected '+'"},
      {"-", "bad number"},
      {"-infinity", "bad number"},
      {"1 2", "unexpected text after the value"},
      {"null x", "unexpected text after the value"},
      {"nul", "unknown word 'nul'"},
      {"True", "unknown word 'True'"},
      {"NaN", "unknown word"},
      {"nan(0x0)", "not a NaN"},
      {"nan(0x7ff0000000000000)", "not a NaN"},
      {"nan(0x17ff8000000000000)", "more than 16 hex digits"},
      {"nan(7ff8)", "bad nan"},
      {"bytes(\"A\")", "multiple of 4"},
      {"bytes(\"A===\")", "bad base64"},
      {"bytes(\"QR==\")", "padding bits"},
      {"bytes(\"QQ==QQ==\")", "bad base64"},
      {"bytes(\"Q!==\")", "bad base64"},
      {"bytes(\"QQ==\"", "expected ')'"},
      {"bytes(1)", "expected a base64 string"},
      {"point(1)", "expected ','"},
      {"point(1, \"2\")", "bad number"},
      {"point(1, 2, 3)", "expected ')'"},
      {"point(1e999, 0)", "real out of range"},
      {"cell(1, 2.5)", "expected an integer"},
      {"cell(2147483648, 0)", "cell coordinate out of range"},
      {"cell(0, -2147483649)", "cell coordinate out of range"},
      {"cell", "expected '('"},
      {std::string("[1]\0", 4), "unexpected text after the value"},
      {"@", "unexpected '@'"},
      {"\x01", "byte 0x01"},
      {deep_text(65), "nested deeper than 64"},
      {std::string(100000, '['), "nested deeper than 64"},
      {"{\"a\":" + deep_text(64) + "}", "nested deeper than 64"},
  };
  for (const Case& c : cases) {
    // Cut to 80 bytes, since one row is 100000 brackets long and would flood the failure output.
    SCOPED_TRACE(c.text.substr(0, 80));
    // A known starting value shows that a failed decode does not leave a half-built result behind.
    Value out("untouched");
    std::string reason;
    EXPECT_FALSE(TextCodec::decode(c.text, out, reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // rfind from position 0 can match at the start alone, so this asks that the reason open with
    // the place of the error.
    EXPECT_EQ(reason.rfind("line ", 0), 0u) << reason;
    EXPECT_EQ(out, Value("untouched"));
  }
}

// Tests both sides of the limit, so a check that is off by one fails here in either direction.
TEST(TextCodec, DepthLimitIsExactly64) {
  Value v;
  std::string reason;
  EXPECT_TRUE(TextCodec::decode(deep_text(64), v, reason)) << reason;
  EXPECT_FALSE(TextCodec::decode(deep_text(65), v, reason));
}

TEST(TextCodec, RefusesOverlongInput) {
  // A number followed by spaces is otherwise valid, so the length, one byte over the limit, is the
  // sole ground for refusal.
  std::string text(TextCodec::kMaxSize + 1, ' ');
  text[0] = '1';
  Value v;
  std::string reason;
  EXPECT_FALSE(TextCodec::decode(text, v, reason));
  EXPECT_NE(reason.find("too long"), std::string::npos) << reason;
}

TEST(TextCodec, RandomValuesRoundTrip) {
  // With a fixed seed a build repeats the same values, so the index in a failure message leads
  // back to the value. Even indexes use the pretty form.
  test::Lcg g(0x5eed0001);
  for (int i = 0; i < 400; ++i) {
    Value v = test::random_value(g, 4);
    std::string text = TextCodec::encode(v, i % 2 == 0);
    Value back;
    std::string reason;
    ASSERT_TRUE(TextCodec::decode(text, back, reason)) << i << ": " << reason << "\n" << text;
    ASSERT_EQ(back, v) << i << ": " << text;
  }
}

}  // namespace
}  // namespace ewt
