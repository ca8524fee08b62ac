/*
 * Feeds the codec tests in two ways: round_trip_samples lists named edge cases, with nested and
 * save_like_record supplying its larger entries, and random_value grows values from an Lcg. The
 * generator is passed by reference through the whole recursion, so a value depends on all draws
 * before it, and adding or moving a draw changes every value that follows. A depth argument that
 * drops by one per container ends the recursion. The functions are inline so that several source
 * files can include them.
 */
#pragma once
// Sample values shared by the codec tests: a table of tricky values of every
// type, a save-like record and a small seeded generator of random values.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/value.h"

namespace ewt::test {

// memcpy carries the bits over unconverted and within the aliasing rules. This gives NaNs a chosen
// sign and payload, which arithmetic does not promise.
inline double real_from_bits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

struct NamedValue {
  std::string name;
  Value value;
};

// A value nested `levels` containers deep, alternating arrays and dicts.
inline Value nested(int levels) {
  // Wraps from the inside out, so the last pass makes the outermost container: nested(2) puts 7 in
  // an array and that array in a dict, {"in": [7]}. With 0 levels the bare 7 comes back.
  Value v = Value(7);
  for (int i = 0; i < levels; ++i) {
    if (i % 2 == 0) {
      v = Value::array_of({v});
    } else {
      v = Value::dict_of({{"in", v}});
    }
  }
  return v;
}

// A record shaped like a saved match: a few top-level settings and `count`
// units, each a dict of a dozen keys of mixed types.
inline Value save_like_record(int count) {
  // Starting from an explicit empty array keeps "units" an array even when count is 0.
  Value units = Value(Array());
  for (int i = 0; i < count; ++i) {
    Value u;
    u.set("id", i + 1);
    u.set("kind", i % 3 == 0 ? "peasant" : "warrior");
    u.set("owner", i % 8);
    u.set("hp", 40.0 - 0.25 * i);
    u.set("max_hp", 40);
    // Units fill rows of 50, and i / 50 is an integer division: i = 53 is column 3 of row 1, so
    // pos is (192.5, 32.25) and cell is (3, 1).
    u.set("pos", Vec2(64.0 * (i % 50) + 0.5, 32.25 * (i / 50)));
    u.set("cell", Cell(i % 50, i / 50));
    u.set("state", "GATHER_GO");
    // Most multiples of 0.1 have no exact binary form, so they need enough digits to survive a
    // round trip, while the quarters in "hp" are exact.
    u.set("facing", 0.1 * i);
    u.set("carry", Value::dict_of({{"wood", i % 10}}));
    u.set("path", Value::array_of({Cell(1, 2), Cell(2, 3), Cell(3, 3)}));
    u.set("selected", i % 5 == 0);
    units.push(u);
  }
  Value save;
  save.set("version", 3);
  save.set("mode", "skirmish");
  // This is 2^53 + 1, the first positive integer a double cannot hold; a codec that passed
  // integers through double would return 9007199254740992.
  save.set("seed", int64_t{9007199254740993});
  save.set("map_size", "medium");
  save.set("map_index", -1);
  save.set("random_starts", false);
  save.set("time", 1234.5625);
  save.set("camera", Vec2(1024.0, -12.5));
  save.set("fog", Bytes{0, 1, 2, 255, 254, 0, 0, 7});
  save.set("units", units);
  // A key whose value is null must come back as a key and not disappear.
  save.set("story", Value());
  return save;
}

inline std::vector<NamedValue> round_trip_samples() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string all_bytes_text;
  Bytes all_bytes;
  // The counter is an int because a uint8_t would wrap before reaching 256. The same bytes serve
  // as text and as Bytes, which the codec has to keep apart.
  for (int i = 0; i < 256; ++i) {
    all_bytes_text += static_cast<char>(i);
    all_bytes.push_back(static_cast<uint8_t>(i));
  }
  // Several rows are equal as numbers but not as values: 0, 0.0 and -0.0 must each come back as
  // they were. 5e-324 is the smallest positive double. The signalling NaN has the top mantissa bit
  // clear, which an arithmetic operation could set. Strings with a NUL inside are built with a
  // length, or they would end at the NUL. nested(64) sits exactly on the depth limit.
  return {
      {"null", Value()},
      {"true", Value(true)},
      {"false", Value(false)},
      {"zero", Value(0)},
      {"minus one", Value(-1)},
      {"int64 min", Value(std::numeric_limits<int64_t>::min())},
      {"int64 max", Value(std::numeric_limits<int64_t>::max())},
      {"2^53 + 1", Value(int64_t{9007199254740993})},
      {"real zero", Value(0.0)},
      {"negative zero", Value(-0.0)},
      {"one point zero", Value(1.0)},
      {"0.1", Value(0.1)},
      {"-2.5", Value(-2.5)},
      {"1e308", Value(1e308)},
      {"max double", Value(std::numeric_limits<double>::max())},
      {"smallest normal", Value(std::numeric_limits<double>::min())},
      {"smallest subnormal", Value(5e-324)},
      {"1e21", Value(1e21)},
      {"wide fixed", Value(123456789012345680000.0)},
      {"1e-7", Value(1e-7)},
      {"third", Value(1.0 / 3.0)},
      {"inf", Value(inf)},
      {"-inf", Value(-inf)},
      {"nan", Value(nan)},
      {"negative nan", Value(real_from_bits(0xfff8000000000000ull))},
      {"nan payload", Value(real_from_bits(0x7ff800000000abcdull))},
      {"signalling nan", Value(real_from_bits(0x7ff4000000000001ull))},
      {"empty string", Value("")},
      {"plain string", Value("wood")},
      {"quotes and backslashes", Value("say \"hi\" \\ back/slash")},
      {"newlines and tabs", Value("a\nb\r\nc\td\b\f")},
      {"unicode", Value("Ünïcødé ✓ 😀 ゴブリン")},
      {"nul inside", Value(std::string("a\0b\0", 4))},
      {"delete char", Value("x\x7fy")},
      {"not utf-8", Value(std::string("\xff\xfe\xc0\x80 \xed\xa0\x80 \xe2\x82"))},
      {"every byte as text", Value(all_bytes_text)},
      {"empty bytes", Value(Bytes{})},
      {"one byte", Value(Bytes{0xAB})},
      {"two bytes", Value(Bytes{0, 0xFF})},
      {"three bytes", Value(Bytes{1, 2, 3})},
      {"every byte", Value(all_bytes)},
      {"point", Value(Vec2(1.5, -2.0))},
      {"point non-finite", Value(Vec2(inf, nan))},
      {"point negative inf", Value(Vec2(-inf, real_from_bits(0xfff8000000000001ull)))},
      {"point tiny", Value(Vec2(-0.0, 5e-324))},
      {"cell", Value(Cell(3, -4))},
      {"cell extremes",
       Value(Cell(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))},
      {"empty array", Value(Array())},
      {"empty dict", Value(Dict())},
      {"mixed array", Value::array_of({1, 1.0, "1", Vec2(1, 1), Cell(1, 1), Value(), true})},
      {"nested arrays", Value::array_of({Value(Array()), Value::array_of({Value::array_of({})})})},
      {"dict order", Value::dict_of({{"z", 1}, {"a", 2}, {"m", Value::dict_of({{"", 0}})}})},
      {"odd keys", Value::dict_of({{"", 1}, {"with \"quote\"", 2}, {std::string("n\0l", 3), 3}})},
      {"deepest accepted", nested(64)},
      {"save-like record", save_like_record(20)},
  };
}

// A tiny 64-bit linear congruential generator, fixed constants, so the
// randomized tests draw the same values on every machine.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    // Unsigned arithmetic wraps modulo 2^64, which serves as the generator's modulus.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of the state repeat quickly, the lowest one simply alternating, so higher bits
    // are mixed into them.
    return state_ ^ (state_ >> 29);
  }
  // Takes the upper 32 bits, the better half, and reduces them to 0 to n - 1; n must not be 0. The
  // modulo favours small results very slightly: for n = 10, the results 0 to 5 each get one more
  // of the 2^32 words.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }

 private:
  uint64_t state_;
};

// A random value at most `depth` containers deep.
inline Value random_value(Lcg& g, int depth) {
  // Kinds 8 and 9 are the containers, with 9 landing in default. At depth 0 they cannot be drawn,
  // which ends the recursion.
  const uint32_t kinds = depth > 0 ? 10 : 8;
  switch (g.below(kinds)) {
    case 0: return g.below(3) == 0 ? Value() : Value(g.below(2) == 1);
    case 1: {
      uint64_t bits = g.next();
      // A random shift spreads the sizes: 0 keeps all 64 bits, 60 leaves a number from 0 to 15. It
      // stays below 64, as a shift by the full width is undefined.
      int shift = static_cast<int>(g.below(64));
      return Value(static_cast<int64_t>(bits >> shift) * (g.below(2) ? 1 : -1));
    }
    case 2: return Value(real_from_bits(g.next()));  // any bits: NaNs, subnormals, infinities
    // Multiples of 1/64 from -156.25 to 156.25, all exact in binary.
    case 3: return Value(static_cast<double>(static_cast<int64_t>(g.next() % 20001) - 10000) / 64.0);
    case 4: {
      std::string s;
      uint32_t n = g.below(12);
      // About one byte in four can be anything from 0 to 255, including NUL and bytes that break
      // UTF-8; the others are letters from a to z.
      for (uint32_t i = 0; i < n; ++i) s += static_cast<char>(g.below(4) == 0 ? g.below(256) : 'a' + g.below(26));
      return Value(s);
    }
    case 5: {
      Bytes b;
      uint32_t n = g.below(10);
      for (uint32_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(g.below(256)));
      return Value(b);
    }
    case 6: {
      // x may be any bit pattern, NaN and infinity included, while y is a plain multiple of 0.5 up
      // to 2047.5.
      double x = real_from_bits(g.next());
      double y = static_cast<double>(g.below(4096)) * 0.5;
      return Value(Vec2(x, y));
    }
    case 7: return Value(Cell(static_cast<int>(static_cast<int32_t>(g.next())), static_cast<int>(g.below(200)) - 100));
    case 8: {
      Value a = Value(Array());
      uint32_t n = g.below(5);
      for (uint32_t i = 0; i < n; ++i) a.push(random_value(g, depth - 1));
      return a;
    }
    default: {
      Value d = Value(Dict());
      uint32_t n = g.below(5);
      // With eight possible keys and up to four entries, a key can come up twice. The decoder
      // refuses duplicate keys, so the round trip relies on set keeping one entry per key.
      for (uint32_t i = 0; i < n; ++i) d.set("k" + std::to_string(g.below(8)), random_value(g, depth - 1));
      return d;
    }
  }
}

}  // namespace ewt::test
