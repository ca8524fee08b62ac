// The report of a self-playing match on a small fixture: the status line,
// and the stuck report that only counts units seen at the previous report.
#include "runner/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/bare_match.h"
#include "sim/unit.h"

namespace ewt {
namespace {

TEST(WatchReport, StatusLineThenStuckUnitsAndIdleSoldiersFromTheSecondReportOn) {
  test::BareMatch b(2);
  b.set_res(0, 120, 30, 200, 0);
  b.m.players[1].kills = 3;
  Unit* walker = b.unit(0, "pawn", {5, 5});
  Unit* guard = b.unit(1, "warrior", {20, 20});
  Unit* chaser = b.unit(0, "archer", {30, 5});
  Unit* prey = b.unit(1, "pawn", {50, 5});
  ASSERT_TRUE(walker && guard && chaser && prey);
  b.m.time = 30.0;
  WatchMemory memory;
  std::vector<std::string> first = watch_report(b.m, memory);
  ASSERT_EQ(first.size(), 1u);  // everything is new: only recorded
  EXPECT_EQ(first[0].rfind("t=  30s | P0 w120 g30 f200 pop ", 0), 0u) << first[0];
  EXPECT_NE(first[0].find(" | P1 w"), std::string::npos);
  EXPECT_NE(first[0].find("kills 3"), std::string::npos);

  // Nobody moved: the walker walks (stuck), the guard idles, the archer
  // attacks far beyond its range; a unit made since is only recorded.
  walker->state = S::MOVE;
  chaser->state = S::ATTACK;
  chaser->target_id = prey->id;
  Unit* fresh = b.unit(0, "pawn", {6, 6});
  fresh->state = S::MOVE;
  b.m.time = 60.0;
  std::vector<std::string> second = watch_report(b.m, memory);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0].rfind("t=  60s", 0), 0u);
  EXPECT_EQ(second[1], "      0:pawn:MOVE at (5, 5) path 0/0 target none (0, 0) dist -1");
  EXPECT_EQ(second[2].rfind("      0:archer:ATTACK at (30, 5) path 0/0 target pawn (50, 5) dist 1280", 0), 0u) << second[2];
  EXPECT_EQ(second[3],
            "    stuck: {\"0:pawn:MOVE\": 1, \"0:archer:ATTACK\": 1}  standing idle (soldiers by owner): {\"1\": 1}");

  // Moved on: nothing to report but the status.
  walker->pos = walker->pos + Vec2(40, 0);
  fresh->pos = fresh->pos + Vec2(40, 0);
  chaser->target_id = -1;
  chaser->state = S::IDLE;
  chaser->pos = chaser->pos + Vec2(0, 40);
  guard->pos = guard->pos + Vec2(10, 0);
  EXPECT_EQ(watch_report(b.m, memory).size(), 1u);
}

}  // namespace
}  // namespace ewt
