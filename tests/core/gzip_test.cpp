/*
 * Checks that Gzip restores what it packed, refuses damaged input with a reason, and stops at the
 * caller's output limit. The inputs run from empty to megabytes of zeros, with pseudo-random noise
 * as the kind that hardly shrinks.
 */
#include "core/gzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_samples.h"

namespace ewt {
namespace {

using B = std::vector<uint8_t>;

B noise(size_t n, uint64_t seed) {
  test::Lcg g(seed);
  B b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(g.below(256));
  return b;
}

TEST(Gzip, RoundTrips) {
  B text;
  // The phrase has 21 characters, so the modulus never reaches the terminating zero.
  for (int i = 0; i < 20000; ++i) text.push_back(static_cast<uint8_t>("wood gold food water "[i % 21]));
  const std::vector<B> inputs = {{}, {42}, text, noise(300000, 7), B(3u << 20, 0)};
  for (const B& in : inputs) {
    SCOPED_TRACE(in.size());
    B packed = Gzip::compress(in);
    ASSERT_GE(packed.size(), 18u);  // gzip header and trailer
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    B out;
    std::string reason;
    ASSERT_TRUE(Gzip::decompress(packed, out, reason)) << reason;
    EXPECT_EQ(out, in);
  }
  EXPECT_LT(Gzip::compress(text).size(), text.size() / 10);
}

TEST(Gzip, RefusesCorruptInput) {
  B packed = Gzip::compress(noise(5000, 3));
  B flipped = packed;
  flipped[packed.size() / 2] ^= 0x55;
  B bad_crc = packed;
  // The trailer is 8 bytes, a 4-byte checksum followed by the 4-byte length, so the sixth byte
  // from the end belongs to the checksum.
  bad_crc[packed.size() - 6] ^= 1;
  B trailing = packed;
  trailing.push_back(0);
  const std::vector<std::pair<const char*, B>> cases = {
      {"empty", {}},
      {"not gzip", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"header only", B(packed.begin(), packed.begin() + 10)},
      {"truncated", B(packed.begin(), packed.end() - 4)},
      {"flipped byte", flipped},
      {"bad checksum", bad_crc},
      {"trailing byte", trailing},
  };
  for (const auto& [name, in] : cases) {
    SCOPED_TRACE(name);
    // Starts non-empty to show that a refusal clears the output, also when some data was unpacked
    // before the fault.
    B out = {1, 2, 3};
    std::string reason;
    EXPECT_FALSE(Gzip::decompress(in, out, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(out.empty());
  }
}

TEST(Gzip, RefusesOutputOverTheLimit) {
  const B zeros(8u << 20, 0);
  B bomb = Gzip::compress(zeros);
  // 8 MiB packs into under 64 KiB, so the packed size gives no hint of the output size and the
  // limit has to act on the unpacked bytes.
  ASSERT_LT(bomb.size(), 64u << 10);
  B out;
  std::string reason;
  EXPECT_FALSE(Gzip::decompress(bomb, out, reason, 1u << 20));
  EXPECT_NE(reason.find("exceeds the limit"), std::string::npos) << reason;
  // One byte short of the real size must still be refused.
  EXPECT_FALSE(Gzip::decompress(bomb, out, reason, zeros.size() - 1));
  // Exactly at the limit is fine.
  EXPECT_TRUE(Gzip::decompress(bomb, out, reason, zeros.size())) << reason;
  EXPECT_EQ(out.size(), zeros.size());
}

}  // namespace
}  // namespace ewt
