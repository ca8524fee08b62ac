// The small rules the movement and load runs lean on: numbers read from
// the environment, the closest pair of camps, and percentages.
#include "runner/scenarios_motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ewt {
namespace {

TEST(MotionEnv, NumbersFallBackWithAWarningAndNeverThrow) {
  struct Case {
    const char* text;
    double want;
    bool warns;
  };
  const Case cases[] = {
      {nullptr, 4.0, false}, {"", 4.0, true},    {"abc", 4.0, true}, {"-3", 4.0, true},   {"nan", 4.0, true},
      {"inf", 4.0, true},    {"12abc", 4.0, true}, {"12", 12.0, false}, {"1e9", 1e9, false}, {"0.5", 0.5, false},
  };
  for (const Case& c : cases) {
    std::string warning;
    EXPECT_DOUBLE_EQ(env_number("X", c.text, 4.0, &warning), c.want) << (c.text ? c.text : "(unset)");
    EXPECT_EQ(!warning.empty(), c.warns) << (c.text ? c.text : "(unset)");
  }
}

TEST(MotionEnv, WholeNumbersAreClampedToTheirRange) {
  struct Case {
    const char* text;
    int want;
    bool warns;
  };
  // The clan count of the stress match: 2 to 8, default 4.
  const Case cases[] = {
      {nullptr, 4, false}, {"", 4, true},  {"abc", 4, true}, {"-3", 4, true}, {"nan", 4, true},
      {"1e9", 8, true},    {"1", 2, true}, {"12", 8, true},  {"6", 6, false}, {"5.7", 5, false},
  };
  for (const Case& c : cases) {
    std::string warning;
    EXPECT_EQ(env_whole("STRESS_CLANS", c.text, 4, 2, 8, &warning), c.want) << (c.text ? c.text : "(unset)");
    EXPECT_EQ(!warning.empty(), c.warns) << (c.text ? c.text : "(unset)");
  }
}

TEST(MotionCamps, ClosestPairInWholeCells) {
  EXPECT_EQ(closest_apart({}), 0);
  EXPECT_EQ(closest_apart({Cell{3, 3}}), 0);
  // 3-4-5 beside a far pair: the closest wins, and 40.3 is cut to 40.
  EXPECT_EQ(closest_apart({Cell{0, 0}, Cell{100, 0}, Cell{103, 4}}), 5);
  EXPECT_EQ(closest_apart({Cell{0, 0}, Cell{40, 5}, Cell{200, 200}}), 40);
}

TEST(MotionPercent, CutTowardZero) {
  const std::pair<double, int> cases[] = {{0.999, 99}, {0.29, 29}, {1.0, 100}, {0.0, 0}, {-0.555, -55}, {1.234, 123}};
  for (auto [ratio, want] : cases) EXPECT_EQ(percent_cut(ratio), want) << ratio;
}

}  // namespace
}  // namespace ewt
