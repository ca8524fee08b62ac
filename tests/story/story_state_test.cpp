// What a continued mission picks up from the "story" record of a save: the
// record is read like any file, so no value in it is trusted.
#include "story/story_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text_codec.h"

namespace ewt {
namespace {

// Builds a colour in the form a record keeps under "night": four numbers in red, green, blue,
// alpha order. Nothing is checked here, so a case can pass NaN or a value outside 0 to 1 and leave
// the mending to read.
Value tint(double r, double g, double b, double a) {
  return Value::array_of({Value(r), Value(g), Value(b), Value(a)});
}

// Each row pairs a raw record with the exact state read must return for it. Damage to one field
// must not disturb the others: a bad colour keeps the step "raid", while an unusable step falls
// back to "move".
TEST(StoryState, ReadMendsEveryDamagedRecordIntoOneThatResumesInsideTheSteps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Value saved;
    // The gathered total handed to read beside the record, which caps the wood. A saved 10^18 with
    // 120 gathered gives 120, a saved 400 with 900 gathered stops at the goal of 150, and a total
    // of -7 gives 0.
    int64_t gathered;
    std::string step;
    int64_t warriors;
    int64_t wood;
    std::array<double, 4> night;
    // Whether read must leave a message. A colour out of range is the quiet case: 2.0 and -1.0 are
    // clamped to 1.0 and 0.0, yet no message is expected.
    bool mended;
  };
  // The colour expected when "night" is absent, has the wrong type or length, or holds a NaN.
  const std::array<double, 4> white{1, 1, 1, 1};
  const Case cases[] = {
      {"a sound record", Value::dict_of({{"step", "wood"}, {"warriors", 2}, {"night", tint(0.5, 0.55, 0.85, 1)},
                                         {"wood_done", 100}}),
       400, "wood", 2, 100, {0.5, 0.55, 0.85, 1}, false},
      {"no step", Value::dict_of({{"warriors", 1}}), 0, "move", 1, 0, white, true},
      {"the prologue", Value::dict_of({{"step", ""}}), 0, "move", 0, 0, white, true},
      {"the ending", Value::dict_of({{"step", "ending"}}), 0, "move", 0, 0, white, true},
      {"an unknown step", Value::dict_of({{"step", "prologue"}}), 0, "move", 0, 0, white, true},
      {"a step of the wrong type", Value::dict_of({{"step", 5}}), 0, "move", 0, 0, white, true},
      {"negative warriors", Value::dict_of({{"step", "warriors"}, {"warriors", -5}}), 0, "warriors", 0, 0, white, true},
      {"huge warriors", Value::dict_of({{"step", "warriors"}, {"warriors", int64_t{1000000000000000000}}}), 0,
       "warriors", 3, 0, white, true},
      {"warriors as text", Value::dict_of({{"step", "camp"}, {"warriors", "two"}}), 0, "camp", 0, 0, white, true},
      {"more wood than was gathered", Value::dict_of({{"step", "wood"}, {"wood_done", int64_t{1000000000000000000}}}),
       120, "wood", 0, 120, white, true},
      {"more wood than the goal", Value::dict_of({{"step", "wood"}, {"wood_done", 400}}), 900, "wood", 0, 150, white,
       true},
      {"negative wood", Value::dict_of({{"step", "wood"}, {"wood_done", -5}}), 50, "wood", 0, 0, white, true},
      {"a negative gathered total", Value::dict_of({{"step", "wood"}, {"wood_done", 10}}), -7, "wood", 0, 0, white,
       true},
      {"a NaN colour", Value::dict_of({{"step", "raid"}, {"night", tint(nan, 0.5, 0.5, 1)}}), 0, "raid", 0, 0, white,
       true},
      {"a colour of three", Value::dict_of({{"step", "raid"}, {"night", Value::array_of({1.0, 0.5, 0.5})}}), 0, "raid",
       0, 0, white, true},
      {"a colour as text", Value::dict_of({{"step", "raid"}, {"night", "blue"}}), 0, "raid", 0, 0, white, true},
      {"a colour out of range", Value::dict_of({{"step", "raid"}, {"night", tint(2.0, -1.0, 0.5, 1)}}), 0, "raid", 0,
       0, {1.0, 0.0, 0.5, 1.0}, false},
      {"no record at all", Value(), 0, "move", 0, 0, white, true},
      {"an empty record", Value(Dict()), 0, "move", 0, 0, white, true},
  };
  for (const Case& c : cases) {
    std::string mended;
    const StoryState s = StoryState::read(c.saved, c.gathered, &mended);
    EXPECT_EQ(s.step, c.step) << c.what;
    EXPECT_EQ(s.warriors, c.warriors) << c.what;
    EXPECT_EQ(s.wood_done, c.wood) << c.what;
    EXPECT_EQ(s.night, c.night) << c.what;
    // Compares just whether a message exists, so its wording can change without touching the
    // table.
    EXPECT_EQ(!mended.empty(), c.mended) << c.what << ": " << mended;
  }
}

TEST(StoryState, SurvivesTheSaveFileText) {
  StoryState s;
  s.step = "warriors";
  s.warriors = 2;
  s.night = {0.5, 0.55, 0.85, 1.0};
  s.wood_done = 37;
  Value back;
  std::string reason;
  ASSERT_TRUE(TextCodec::decode(TextCodec::encode(s.to_value()), back, reason)) << reason;
  std::string mended;
  // The gathered total equals the saved 37, so the cap leaves the wood alone. A smaller total
  // would cut it and fail the checks below.
  const StoryState r = StoryState::read(back, 37, &mended);
  EXPECT_TRUE(mended.empty()) << mended;
  EXPECT_EQ(r.step, s.step);
  EXPECT_EQ(r.warriors, s.warriors);
  // Doubles are compared exactly, so the text form has to keep 0.55 and 0.85 to the last bit.
  EXPECT_EQ(r.night, s.night);
  EXPECT_EQ(r.wood_done, s.wood_done);
}

}  // namespace
}  // namespace ewt
