// A continued mission: what it picks up from the save, that it never runs
// the prologue again, and Aren's respawn across a save.
#include <gtest/gtest.h>

#include <limits>

#include "sim/building.h"
#include "story/mission_fixture.h"

namespace ewt {
namespace story_testing {
namespace {

// Counts living goblins without a home camp, which are the raiders. Camp guards carry the id of
// their hut and are left out.
int raiders_on_map(const Match& m) {
  int n = 0;
  for (const auto& item : m.units_by_id) {
    if (!item.value->dead && item.value->owner_id == Defs::GOBLINS && item.value->home_camp < 0) ++n;
  }
  return n;
}

TEST_F(MissionRun, DamagedStoryRecordsResumeAtMoveAndNeverReplayThePrologue) {
  start_fresh();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Value records[] = {
      Value(Dict()),
      Value::dict_of({{"warriors", 1}}),
      Value::dict_of({{"step", "prologue"}}),
      Value::dict_of({{"step", ""}}),
      Value::dict_of({{"step", "ending"}}),
      Value::dict_of({{"step", 7}, {"warriors", -5}, {"wood_done", int64_t{1000000000000000000}}}),
      Value::dict_of({{"step", "move"}, {"night", Value::array_of({nan, 1.0, 1.0, 1.0})}}),
      Value("not a record"),
  };
  // Each record continues the match left by the one before, so the counts to compare with are read
  // again in every round. A prologue played twice would raise them.
  for (const Value& record : records) {
    SCOPED_TRACE(record.to_debug_string());
    const int raiders = raiders_on_map(mission()->game);
    const int warriors = count(Defs::LOCAL, "warrior");
    continue_with(record);
    ASSERT_FALSE(mission()->objectives.empty());
    EXPECT_EQ(mission()->objectives.front().id, "move") << "resumed at the first step";
    EXPECT_EQ(count(Defs::LOCAL, "aren"), 1);
    EXPECT_EQ(count(Defs::LOCAL, "warrior"), warriors) << "no second party of the prologue";
    EXPECT_EQ(raiders_on_map(mission()->game), raiders) << "no second band of raiders";
    int castles = 0;
    for (const auto& item : mission()->game.buildings_by_id) castles += item.value->kind == "castle" ? 1 : 0;
    EXPECT_EQ(castles, 1) << "no second village";
    // The record with a NaN in its night colour must fall back to plain daylight as a whole, not
    // keep its three good numbers.
    EXPECT_EQ(mission()->night(), (std::array<double, 4>{1, 1, 1, 1}));
    // The record with -5 warriors must be brought into the range 0 to 3.
    EXPECT_GE(mission()->_warriors_trained, 0);
    EXPECT_LE(mission()->_warriors_trained, 3);
  }
}

TEST_F(MissionRun, ResumedWoodNeedsOnlyWhatWasLeft) {
  start_fresh();
  PlayerState& before = mission()->game.players[0];
  // A total from before the step, which must not count towards its goal.
  before.gathered = 300;
  continue_with(Value::dict_of({{"step", "wood"}, {"wood_done", 100}}));
  Mission1& m = *mission();
  ASSERT_TRUE(frames_until([&] { return m.step == "wood"; }, 50, FAST_FRAME));
  // The start mark is set back by the wood already brought in. With 300 gathered it is 200, so 349
  // makes 149 and 350 makes the 150 that ends the step.
  EXPECT_EQ(m._wood_start, m.game.players[0].gathered - 100);
  m.game.players[0].gathered += 49;
  play(1.0);
  EXPECT_EQ(m.step, "wood") << "49 of the 50 left";
  m.game.players[0].gathered += 1;
  ASSERT_TRUE(frames_until([&] { return m.step != "wood"; }, 10, FAST_FRAME));
  EXPECT_EQ(m.step, "barracks");
}

TEST_F(MissionRun, ResumedWarriorsNeedOnlyWhatWasLeftAndEarlierOnesDoNotCount) {
  start_fresh();
  // At "barracks" with two warriors counted: the "warriors" step begins
  // afresh, so they do not count.
  continue_with(Value::dict_of({{"step", "barracks"}, {"warriors", 2}}));
  Mission1* m = mission();
  EXPECT_EQ(m->_warriors_trained, 2);
  Building* castle = m->castle_building();
  ASSERT_NE(castle, nullptr);
  // Looks for room for a 3 by 2 building near the castle; a negative x means that none was found.
  const Cell at = Mission1::_spot_near(m->game, castle->cell + Cell(-6, 8), Cell(3, 2));
  ASSERT_GE(at.x, 0);
  // Placing the barracks directly ends the "barracks" step without waiting for pawns to build it.
  ASSERT_NE(m->game.spawn_building(Defs::LOCAL, "barracks", at, true), nullptr);
  ASSERT_TRUE(frames_until([&] { return m->step == "warriors"; }, 20, FAST_FRAME));
  EXPECT_EQ(m->_warriors_trained, 0);

  // Resumed at "warriors" with two trained: one more finishes it.
  continue_with(Value::dict_of({{"step", "warriors"}, {"warriors", 2}}));
  // The second continue_with replaced the mission, so the pointer is fetched again.
  m = mission();
  play(1.0);
  EXPECT_EQ(m->step, "warriors");
  EXPECT_EQ(m->_warriors_trained, 2);
  // Sent by hand in place of real training: the mission counts the event, and 2 + 1 reaches the
  // three it needs.
  m->game.event.emit("trained", Value::dict_of({{"player", 0}, {"kind", "warrior"}}));
  ASSERT_TRUE(frames_until([&] { return m->step != "warriors"; }, 10, FAST_FRAME));
  EXPECT_EQ(m->step, "lancer");
}

TEST_F(MissionRun, ArenComesBackAfterThirtySecondsOnceAcrossASave) {
  start_fresh();
  Mission1* m = mission();
  Entity* aren = m->game.get_entity(m->aren);
  ASSERT_NE(aren, nullptr);
  m->game.on_killed(*aren, nullptr);
  EXPECT_EQ(count(Defs::LOCAL, "aren"), 0);
  // Rounding up to whole frames makes this about 20.3 s. The 12 s below bring the total to about
  // 32.5 s, so the two checks lie on either side of the 30 s.
  play(20.0);
  EXPECT_EQ(count(Defs::LOCAL, "aren"), 0) << "not before 30 s";
  play(12.0);
  EXPECT_EQ(count(Defs::LOCAL, "aren"), 1);

  // Down again, and continued inside the 30 s: the new mission brings him
  // back at once and the old respawn is gone with the old mission.
  aren = m->game.get_entity(m->aren);
  ASSERT_NE(aren, nullptr);
  m->game.on_killed(*aren, nullptr);
  play(5.0);
  continue_with(mission()->save_state());
  EXPECT_EQ(count(Defs::LOCAL, "aren"), 1);
  // Longer than the 25 s or so left of the old wait. If the old respawn had survived, a second
  // Aren would appear in this time.
  play(40.0);
  EXPECT_EQ(count(Defs::LOCAL, "aren"), 1);
}

TEST_F(MissionRun, WithoutACastleAContinuedMissionFailsAtOnce) {
  start_fresh();
  session->test_bot = true;
  Building* castle = mission()->castle_building();
  ASSERT_NE(castle, nullptr);
  // The save is put together here and not by continue_with, because that helper captures the match
  // itself and leaves no chance to take the castle out.
  Value data = SaveGame::capture(mission()->game);
  // The castle's record is dropped from the save.
  Value kept;
  // Copies all buildings but the castle into a new list, which then replaces the old one in the
  // save.
  for (const Value& b : data.get_array("buildings")) {
    if (b.get_string("kind") != "castle") kept.push(b);
  }
  data.set("buildings", kept);
  data.set("story", Value::dict_of({{"step", "wood"}}));
  std::string reason;
  ASSERT_TRUE(UserFiles::write_text(SaveGame::FILE_NAME, TextCodec::encode(data), reason)) << reason;
  ASSERT_TRUE(session->continue_game());
  frames(3);
  ASSERT_NE(mission(), nullptr);
  EXPECT_TRUE(mission()->_failed);
  EXPECT_TRUE(mission()->game.game_over);
  EXPECT_TRUE(printed("MISSION FAILED at step wood, army "));
  EXPECT_EQ(app->exit_code(), 1);
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt

namespace ewt {
namespace story_testing {
namespace {

TEST_F(MissionRun, APausingTalkHoldsTheMatchAndInputAndLeavesAPauseItDidNotMake) {
  start_fresh();
  // Must come before continue_with, whose own frames would otherwise skip the talk this test wants
  // to see.
  talk_through = false;
  continue_with(Value::dict_of({{"step", "wood"}}));
  Mission1* m = mission();
  ASSERT_TRUE(m->dlg && m->dlg->visible()) << "the talk that opens the step";
  EXPECT_TRUE(m->game.paused);
  EXPECT_FALSE(m->game.controls->enabled());
  EXPECT_FALSE(m->can_save());
  // Game time is the measure: 20 fast frames would move it by more than 10 s if the match were
  // running.
  const double t = m->game.time;
  frames(20, FAST_FRAME);
  EXPECT_DOUBLE_EQ(m->game.time, t) << "the match stands while it is said";
  m->dlg->skip();
  // Gives the mission frames in which to notice the closed talk and hand back the pause and the
  // controls.
  frames(2, FAST_FRAME);
  EXPECT_FALSE(m->game.paused);
  EXPECT_TRUE(m->game.controls->enabled());
  EXPECT_EQ(m->step, "wood");

  // Paused by someone else (the pause menu) before the talk: it stays paused.
  continue_with(Value::dict_of({{"step", "warriors"}}));
  m = mission();
  ASSERT_TRUE(m->dlg && m->dlg->visible());
  // This talk made its own pause, so it is closed and given a frame first. The pause set next is
  // then clearly not the talk's.
  m->dlg->skip();
  frames(1, FAST_FRAME);
  m->game.paused = true;  // the menu opened
  // Three warriors end the step; the lancer's talk begins while paused.
  for (int i = 0; i < 3; ++i) m->game.event.emit("trained", Value::dict_of({{"player", 0}, {"kind", "warrior"}}));
  ASSERT_TRUE(frames_until([&] { return m->dlg->visible(); }, 20, FAST_FRAME));
  m->dlg->skip();
  frames(2, FAST_FRAME);
  // A talk lifts only a pause that it made itself. Were it to clear the flag regardless, closing
  // it would restart the match behind the open menu.
  EXPECT_TRUE(m->game.paused) << "the menu's pause stays";
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt
