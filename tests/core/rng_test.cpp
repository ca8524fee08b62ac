/*
 * Pins the exact output of Rng for fixed seeds, then checks its bounds and its uniformity over
 * long runs, so that a changed algorithm and an uneven one both show up. The frozen tests compare
 * raw words, the bit patterns of doubles and generator states. The long runs also start from fixed
 * seeds, so they give the same verdict every time. Several tests compare state() between two
 * generators to count raw steps, because one extra step would shift all later draws.
 * PresentationRng is held against an Rng with the same seed.
 */
#include "core/rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "core/presentation_rng.h"

namespace ewt {

namespace {

// Pearson's statistic for observed counts against an equal share each.
double chi_square(const std::vector<int>& counts, int total) {
  // With 100000 draws in ten buckets the share is 10000, and a bucket holding 10100 adds 100 * 100
  // / 10000 = 1 to the sum. Needs a non-empty list and a total above zero, since both end up in a
  // division.
  const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
  double sum = 0.0;
  for (int c : counts) {
    const double d = c - expected;
    sum += d * d / expected;
  }
  return sum;
}

}  // namespace

// The first raw outputs are frozen: matches and maps are rebuilt from seeds.
TEST(Rng, RawOutputsAreFrozenPerSeed) {
  struct Case {
    uint64_t seed;
    std::array<uint32_t, 8> out;
  };
  const Case cases[] = {
      {0, {0xE823A24Eu, 0x7A7ECBD9u, 0x89FD6C06u, 0xAE646AA8u, 0xCD3CF945u, 0x6204B303u, 0x198C8585u, 0x49FCE611u}},
      {1, {0x54352D7Fu, 0x6AC20236u, 0x0768DD4Cu, 0x75560A43u, 0x4065D452u, 0x99B2E260u, 0x7D63C9E5u, 0x489B1D36u}},
      {42, {0xC2F57BD6u, 0x6B07C4A9u, 0x72B7B29Bu, 0x44215383u, 0xF5AF5EADu, 0x68BEB632u, 0xCBC7312Cu, 0xD5EFC7D7u}},
      {0xDEADBEEFCAFEF00DULL,
       {0x6BA6B7C7u, 0x90426353u, 0x8561190Du, 0xB0C81576u, 0xE5A79C02u, 0x8D2121B4u, 0x79BB29E1u, 0xACEF1A13u}},
  };
  for (const Case& c : cases) {
    // A new generator for each seed, so every row starts at draw 0 and does not depend on the rows
    // before it.
    Rng rng(c.seed);
    for (std::size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(rng.randi(), c.out[i]) << "seed " << c.seed << " draw " << i;
    }
  }
}

// The state is saved after two draws, so the resumed generator must give the third and fourth. b
// starts from a different seed, so set_state has to replace all that its later output depends on.
TEST(Rng, SeedStateAndResume) {
  Rng a(77);
  const uint32_t first = a.randi();
  a.randi();
  const uint64_t saved = a.state();
  const uint32_t next1 = a.randi();
  const uint32_t next2 = a.randi();

  Rng b(1);
  b.set_state(saved);
  EXPECT_EQ(b.randi(), next1);
  EXPECT_EQ(b.randi(), next2);

  b.seed(77);  // reseeding restarts the sequence
  EXPECT_EQ(b.randi(), first);

  Rng c(78);  // a neighbouring seed gives another sequence
  EXPECT_NE(c.randi(), first);
}

TEST(Rng, RandfIsFrozenAndInUnitInterval) {
  // Hex literals name each double exactly, with no decimal rounding in between.
  const double expected[] = {0x1.2f9e237d3564ep-2, 0x1.a3be47f1951f8p-2, 0x1.2c06428c462p-3, 0x1.21be183988ba4p-2};
  Rng rng(7);
  for (double e : expected) {
    // Comparing bit patterns asks for the very same double; == on doubles would also let 0.0 pass
    // for -0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(rng.randf()), std::bit_cast<uint64_t>(e));
  }
  // Each randf takes two raw steps.
  Rng x(7);
  Rng y(7);
  x.randf();
  y.randi();
  y.randi();
  EXPECT_EQ(x.state(), y.state());

  Rng sweep(2);
  double sum = 0.0;
  // lo and hi start at the opposite ends, so the first draw replaces both.
  double lo = 1.0;
  double hi = 0.0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const double v = sweep.randf();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The mean of 100000 uniform draws has a standard deviation of about 0.289 / 316 = 0.0009, so
  // 0.01 leaves a margin of about eleven of those. The two checks after it show that draws come
  // near both ends: about 100 of them should fall below 0.001.
  EXPECT_NEAR(sum / n, 0.5, 0.01);
  EXPECT_LT(lo, 0.001);
  EXPECT_GT(hi, 0.999);
}

TEST(Rng, RandiRangeIsFrozen) {
  {
    Rng rng(99);
    const int64_t expected[] = {0, 1, -3, 5, -5, 3, -1, 4, -2, 1, 5, -1};
    for (int64_t e : expected) {
      EXPECT_EQ(rng.randi_range(-5, 5), e);
    }
  }
  {
    Rng rng(99);  // wider than 32 bits: built from two raw steps
    const int64_t expected[] = {6507748462LL, 106018648744LL, 56735939249LL, 239998009886LL};
    for (int64_t e : expected) {
      EXPECT_EQ(rng.randi_range(0, 1000000000000LL), e);
    }
  }
  {
    // The full range holds 2^64 values, one more than uint64_t can count, so hi - lo + 1 in 64
    // bits wraps to 0. These values pin what the call gives in that case.
    Rng rng(99);
    const int64_t expected[] = {1600829006509349291LL, -3912614967676368743LL, -6420341016961585964LL};
    for (int64_t e : expected) {
      EXPECT_EQ(rng.randi_range(INT64_MIN, INT64_MAX), e);
    }
  }
}

TEST(Rng, RandiRangeBounds) {
  struct Case {
    int64_t lo;
    int64_t hi;
  };
  // A single value, a range across zero, exactly 2^32 values, more than 2^32, and both ends of
  // int64_t, where hi + 1 or lo - 1 would overflow.
  const Case cases[] = {
      {3, 3}, {-1, 0}, {0, 0xFFFFFFFFLL}, {-(1LL << 40), 1LL << 40}, {INT64_MAX - 2, INT64_MAX}, {INT64_MIN, INT64_MIN + 1},
  };
  for (const Case& c : cases) {
    Rng rng(5);
    for (int i = 0; i < 2000; ++i) {
      const int64_t v = rng.randi_range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
    }
  }
  // Swapped bounds mean the same range and the same draws.
  Rng a(11);
  Rng b(11);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.randi_range(9, -4), b.randi_range(-4, 9));
  }
}

TEST(Rng, RandiRangeIsUniform) {
  // Ten buckets, 100000 draws: chi-square with 9 degrees of freedom stays far
  // below 40 (p about 1e-5) for a fair generator.
  {
    Rng rng(31337);
    std::vector<int> counts(10, 0);
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
      // The draw itself is the bucket index, which needs both bounds to be inclusive: 0 to 9 gives
      // exactly the ten slots.
      ++counts[static_cast<std::size_t>(rng.randi_range(0, 9))];
    }
    EXPECT_LT(chi_square(counts, n), 40.0);
  }
  // A range just over 32 bits (the 64-bit path), split into thirds.
  {
    Rng rng(4242);
    const int64_t span = 3LL << 32;
    std::vector<int> counts(3, 0);
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
      // The largest draw is 0x2FFFFFFFF, which shifts down to 2, so the index runs from 0 to 2 and
      // depends on the bits above the low 32.
      ++counts[static_cast<std::size_t>(rng.randi_range(0, span - 1) >> 32)];
    }
    // Three buckets leave 2 degrees of freedom, where a fair generator goes past 25 with a chance
    // of exp(-12.5), about 4e-6.
    EXPECT_LT(chi_square(counts, n), 25.0);
  }
  // An odd span where a plain modulo would be biased: 0..2^31 + 2^30.
  {
    Rng rng(8);
    // top is 3 * 2^30, three quarters of 2^32. A 32-bit word modulo top would fold the last 2^30
    // words onto the first third and give it half the draws: 15000, 7500 and 7500 instead of 10000
    // each, a statistic of 3750.
    const int64_t top = (1LL << 31) + (1LL << 30);
    std::vector<int> counts(3, 0);
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
      const int64_t v = rng.randi_range(0, top - 1);
      ++counts[static_cast<std::size_t>(v / (1LL << 30))];
    }
    EXPECT_LT(chi_square(counts, n), 25.0);
  }
}

TEST(Rng, RandfRange) {
  Rng rng(99);
  const double expected[] = {-0x1.2722da046f334p+1, 0x1.a6ce65da63044p+1, 0x1.1b99774591366p+1, 0x1.8f4625e37c5f8p-1};
  for (double e : expected) {
    EXPECT_EQ(std::bit_cast<uint64_t>(rng.randf_range(-3.0, 5.0)), std::bit_cast<uint64_t>(e));
  }

  struct Case {
    double lo;
    double hi;
  };
  // For -1e308 to 1e308 the width hi - lo overflows to infinity, yet the result must be finite.
  // 1.0 and 1.0 + 2^-52 are neighbouring doubles, so 1.0 is the one allowed result and rounding
  // must not reach hi.
  const Case cases[] = {{0.0, 1.0}, {-1e308, 1e308}, {1.0, 1.0 + 0x1p-52}, {-0.7, 0.7}, {1e-300, 2e-300}};
  for (const Case& c : cases) {
    Rng r(3);
    for (int i = 0; i < 1000; ++i) {
      const double v = r.randf_range(c.lo, c.hi);
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
    }
  }
  Rng r(3);
  // Equal bounds leave the half-open range empty, so the bound itself comes back.
  EXPECT_EQ(r.randf_range(2.5, 2.5), 2.5);
  const double v = r.randf_range(5.0, -1.0);  // swapped
  EXPECT_GE(v, -1.0);
  EXPECT_LT(v, 5.0);

  // Bad bounds give 0 and still take the same steps, so later draws keep
  // their order.
  Rng bad(12);
  Rng good(12);
  EXPECT_EQ(bad.randf_range(NAN, 1.0), 0.0);
  EXPECT_EQ(bad.randf_range(0.0, INFINITY), 0.0);
  good.randf();
  good.randf();
  EXPECT_EQ(bad.state(), good.state());
}

TEST(Rng, ShuffleIsFrozenAndKeepsItems) {
  Rng rng(2024);
  std::vector<int> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  rng.shuffle(v);
  EXPECT_EQ(v, (std::vector<int>{0, 5, 7, 3, 4, 2, 6, 9, 1, 8}));
  // The state pins the number of draws as well as the order: an extra draw could leave this
  // permutation alone and still move everything drawn later.
  EXPECT_EQ(rng.state(), 0x6720C14235FEC709ULL);

  std::vector<int> big(500);
  std::iota(big.begin(), big.end(), 0);
  rng.shuffle(big);
  // Sorting a copy must bring back 0 to 499, which shows that no item was lost, doubled or
  // changed.
  std::vector<int> sorted = big;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
  }

  // Nothing to shuffle takes no draws.
  Rng quiet(1);
  const uint64_t before = quiet.state();
  std::vector<int> empty;
  std::vector<int> one{7};
  quiet.shuffle(empty);
  quiet.shuffle(one);
  EXPECT_EQ(quiet.state(), before);
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST(Rng, ShuffleIsUniform) {
  // All 24 orders of four items, 48000 shuffles: chi-square with 23 degrees
  // of freedom stays far below 70 (p about 1e-6).
  Rng rng(6);
  std::map<std::vector<int>, int> seen;
  const int n = 48000;
  for (int i = 0; i < n; ++i) {
    std::vector<int> v{0, 1, 2, 3};
    rng.shuffle(v);
    ++seen[v];
  }
  // A missing order would have no entry in the map, not a zero one, and chi_square would then
  // spread the total over fewer buckets. So the number of orders is checked first; each should
  // come up about 2000 times.
  ASSERT_EQ(seen.size(), 24u);
  std::vector<int> counts;
  for (const auto& [order, count] : seen) {
    counts.push_back(count);
  }
  EXPECT_LT(chi_square(counts, n), 70.0);
}

TEST(PresentationRng, UnseededDiffersAndSeededRepeats) {
  PresentationRng a;
  PresentationRng b;
  std::vector<uint32_t> da;
  std::vector<uint32_t> db;
  for (int i = 0; i < 4; ++i) {
    da.push_back(a.randi());
    db.push_back(b.randi());
  }
  EXPECT_NE(da, db);

  a.seed(42);
  Rng ref(42);
  // Both generators must make the same calls in the same order from here on, since each comparison
  // relies on their states being in step.
  EXPECT_EQ(a.randi(), ref.randi());
  EXPECT_EQ(a.randi_range(-3, 3), ref.randi_range(-3, 3));
  EXPECT_EQ(a.randf(), ref.randf());
  const double v = a.randf_range(1.0, 2.0);
  EXPECT_GE(v, 1.0);
  EXPECT_LT(v, 2.0);
}

}  // namespace ewt
