// The built-in player plays the whole mission unattended, as
// "--mission-test" does; and a run saved half-way goes on in a new match.
#include <gtest/gtest.h>

#include "story/mission_fixture.h"
#include "story/mission_test.h"

namespace ewt {
namespace story_testing {

// Speakers of a full play on the path of honour, block by block.
const std::vector<std::string> kHonourSpeakers = {
    "narrator", "villager", "maren",                      // P1
    "skarn",                                              // P2
    "villager",                                           // P3
    "brin",     "aren",     "aren",                       // P4
    "maren",    "aren",     "maren", "aren",              // W
    "brin",                                               // B
    "aren",     "brin",     "maren",                      // R
    "brin",     "aren",                                   // L1
    "brin",                                               // L2
    "maren",    "maren",                                  // N1
    "brin",     "aren",                                   // N2
    "narrator", "skarn",    "brin",  "maren",             // E
    "aren",     "maren",                                  // H
};

// 32 ticks per drawn frame at scale 4.
constexpr double kFastFrame = 32.0 / 60.0 / 4.0;

namespace {

TEST_F(MissionRun, TheBuiltInPlayerFinishesTheMissionOnThePathOfHonour) {
  ASSERT_TRUE(MissionTest::start(*app, *session));
  frames_until([&] { return app->quitting(); }, 40000, kFastFrame);
  ASSERT_TRUE(app->quitting()) << "still running at step " << (mission() ? mission()->step : "?");
  EXPECT_EQ(app->exit_code(), 0);
  EXPECT_TRUE(printed("MISSION COMPLETE path=honour t="));
  EXPECT_FALSE(printed("TIME LIMIT"));
  EXPECT_FALSE(printed("MISSION FAILED"));
  EXPECT_EQ(speakers(), kHonourSpeakers);
  EXPECT_TRUE(session->progress.mission1);
  EXPECT_EQ(session->progress.path, "honour");
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt

namespace ewt {
namespace story_testing {
namespace {

TEST_F(MissionRun, SavedAtWarriorsAndContinuedTheBuiltInPlayerStillFinishes) {
  ASSERT_TRUE(MissionTest::start(*app, *session));
  ASSERT_TRUE(frames_until([&] { return mission() != nullptr && mission()->step == "warriors" && mission()->can_save(); },
                           20000, kFastFrame));
  const SaveResult saved = SaveGame::save_game(mission()->game);
  ASSERT_TRUE(saved.ok) << saved.reason;
  const size_t talks_before = speakers().size();
  ASSERT_TRUE(session->continue_game());
  frames(2, kFastFrame);
  ASSERT_NE(mission(), nullptr);
  EXPECT_EQ(mission()->step, "warriors");
  EXPECT_GE(mission()->aren, 0);
  EXPECT_NE(mission()->castle_building(), nullptr);
  frames_until([&] { return app->quitting(); }, 40000, kFastFrame);
  EXPECT_EQ(app->exit_code(), 0);
  EXPECT_TRUE(printed("MISSION COMPLETE path=honour t="));
  // The resumed step's talk again, then the rest of the mission.
  const std::vector<std::string> all = speakers();
  const std::vector<std::string> after(all.begin() + static_cast<long>(talks_before), all.end());
  const std::vector<std::string> expected(kHonourSpeakers.begin() + 13, kHonourSpeakers.end());
  EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt
