// The night raid's waves and the castle's fall; the village set-up and the
// prologue's raiders.
#include <gtest/gtest.h>

#include "sim/building.h"

#include <cstdlib>
#include "story/mission_fixture.h"

namespace ewt {
namespace story_testing {
namespace {

// Each wave of the raid adds an objective with the id "raid", so this number tells which wave the
// mission has reached.
int wave_entries(const Mission1& m) {
  int n = 0;
  for (const StoryObjective& o : m.objectives) n += o.id == "raid" ? 1 : 0;
  return n;
}

TEST_F(MissionRun, TheCastleFallingInWaveTwoEndsTheMissionWithNoThirdWave) {
  start_fresh();
  session->test_bot = true;
  continue_with(Value::dict_of({{"step", "raid"}}));
  // Fetched after continue_with, which puts a new match and mission in place of the old ones; a
  // pointer from before would not refer to the running mission.
  Mission1* m = mission();
  ASSERT_TRUE(frames_until([&] { return wave_entries(*m) == 1; }, 50, FAST_FRAME));
  // Wave 1 falls at once: wave 2 comes at the next poll.
  for (EntityId id : m->raiders) {
    // Raiders that are gone or already dead are passed over, so none is killed twice.
    if (Entity* e = m->game.get_entity(id); e != nullptr && !e->dead) m->game.on_killed(*e, nullptr);
  }
  ASSERT_TRUE(frames_until([&] { return wave_entries(*m) == 2; }, 20, FAST_FRAME));
  // Both counts are taken before the castle falls, so that anything added afterwards shows up as a
  // difference.
  const size_t raiders = m->raiders.size();
  const size_t talks = speakers().size();
  Building* castle = m->castle_building();
  ASSERT_NE(castle, nullptr);
  m->game.on_killed(*castle, nullptr);
  EXPECT_TRUE(m->_failed);
  EXPECT_TRUE(m->game.game_over);
  EXPECT_TRUE(printed("MISSION FAILED at step raid, army "));
  EXPECT_EQ(app->exit_code(), 1);
  // 200 frames of 32 ticks are about 107 game seconds, time enough for a further wave to show. The
  // loop compares the pointer with the running mission before using it, because the mission may be
  // replaced after the failure.
  for (int i = 0; i < 200 && m == mission(); ++i) app->step_frame(FAST_FRAME);
  if (m == mission()) {
    EXPECT_EQ(wave_entries(*m), 2) << "no third wave";
    EXPECT_EQ(m->raiders.size(), raiders);
  }
  EXPECT_EQ(speakers().size(), talks) << "no talk after the fall";
}

TEST_F(MissionRun, TheVillageAndTheCampStandOnTheirSpotsOfSeed1207) {
  ASSERT_TRUE(session->start_mission1());
  ASSERT_TRUE(frames_until([&] { return mission() != nullptr && mission()->begun(); }, 10));
  Mission1& m = *mission();
  const Match& g = m.game;
  ASSERT_GE(g.map.base_cells.size(), 2u);
  // Base cell 0 is the village's and base cell 1 the camp's. Positions below are offsets from
  // these two, which keeps the expected lists readable.
  const Cell b0 = g.map.base_cells[0];
  const Cell b1 = g.map.base_cells[1];
  Building* castle = m.castle_building();
  ASSERT_NE(castle, nullptr);
  EXPECT_EQ(castle->cell, b0);
  std::vector<Cell> houses;
  for (EntityId id : m.houses) houses.push_back(static_cast<Building*>(g.get_entity(id))->cell - b0);
  Entity* range = g.get_entity(m.archery);
  ASSERT_NE(range, nullptr);
  std::vector<Cell> huts;
  for (const auto& item : g.buildings_by_id) {
    const Cell d = item.value->cell - b1;
    // Only huts within 12 cells of the camp's base count, so goblin houses elsewhere on the map
    // don't enter the list.
    if (item.value->kind == "goblin_house" && std::abs(d.x) <= 12 && std::abs(d.y) <= 12) huts.push_back(d);
  }

  // Measured once on this map: a change of the map generator or of the
  // spot rule moves them.
  EXPECT_EQ(houses, (std::vector<Cell>{{-5, -3}, {7, -3}, {-7, 7}, {7, 3}}));
  EXPECT_EQ(static_cast<Building*>(range)->cell - b0, Cell(1, 7));
  // The archery range starts damaged, at 55% of its full health.
  EXPECT_NEAR(range->hp, range->max_hp * 0.55, 1e-9);
  EXPECT_EQ(huts, (std::vector<Cell>{{0, 0}, {-2, 6}}));
  EXPECT_EQ(count(Defs::LOCAL, "pawn"), 6);
  // The camp's own four guards and four more, all kept by its first hut.
  EntityId first_hut = -1;
  for (const auto& item : g.buildings_by_id) {
    if (item.value->kind == "goblin_house" && item.value->cell == b1 + huts.front()) first_hut = item.id;
  }
  int guards = 0;
  // Guards are tied to the camp through the id of one hut, so counting that id finds all eight,
  // whichever way they were spawned.
  for (const auto& item : g.units_by_id) guards += item.value->home_camp == first_hut ? 1 : 0;
  EXPECT_EQ(guards, 8);
  const PlayerState& me = g.players[0];
  EXPECT_EQ(me.res.get("gold"), 120);
  EXPECT_EQ(me.res.get("water"), 120);
}

TEST_F(MissionRun, ThePrologueRaidersComeEastOfTheVillageFromTheirDraws) {
  ASSERT_TRUE(session->start_mission1());
  fast();
  // Stops at the first drawn frame with all eight raiders, before they have walked far from their
  // spawn points.
  ASSERT_TRUE(frames_until([&] { return mission() != nullptr && mission()->raiders.size() == 8; }, 400, FAST_FRAME));
  Mission1& m = *mission();
  Building* castle = m.castle_building();
  ASSERT_NE(castle, nullptr);
  const Vec2 east = castle->pos + Vec2(820.0, 20.0);
  for (size_t i = 0; i < m.raiders.size(); ++i) {
    Entity* e = m.game.get_entity(m.raiders[i]);
    ASSERT_NE(e, nullptr);
    // The band is ordered: indices 0 to 5 carry torches, 6 and 7 are the TNT goblins.
    EXPECT_EQ(e->kind, i < 6 ? "goblin_torch" : "goblin_tnt") << i;
    EXPECT_EQ(static_cast<Unit*>(e)->home_camp, -1);
    // Spawned at east + (a draw from [-60, 160], -180 + 50 i); a few ticks of walking since.
    EXPECT_GT(e->pos.x, east.x - 60.0 - 40.0) << i;
    EXPECT_LT(e->pos.x, east.x + 160.0 + 40.0) << i;
    // The rows are 50 apart: raider 0 belongs 180 above the east point and raider 7 170 below it.
    // The 40 on each side allows for the walking.
    EXPECT_NEAR(e->pos.y, east.y - 180.0 + 50.0 * static_cast<double>(i), 40.0) << i;
  }
  EXPECT_EQ(m.step, "") << "still the prologue";
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt

namespace ewt {
namespace story_testing {
namespace {

TEST_F(MissionRun, ThePathOfFuryIsStoredBeforeItsTalkAndBurnsThePrisoners) {
  start_fresh();
  continue_with(Value::dict_of({{"step", "camp"}}));
  Mission1* m = mission();
  // Clears the goblin buildings in up to three rounds, with two frames after each for the mission
  // to notice, and stops as soon as the step is no longer "camp".
  for (int round = 0; round < 3 && m->step == "camp"; ++round) {
    std::vector<EntityId> ids;
    for (const auto& item : m->game.buildings_by_id) {
      // Ids are collected first and killed in a second loop, so that no kill happens while the
      // building map is being walked.
      if (item.value->owner_id == Defs::GOBLINS && !item.value->dead) ids.push_back(item.id);
    }
    for (EntityId id : ids) {
      if (Entity* e = m->game.get_entity(id)) m->game.on_killed(*e, nullptr);
    }
    frames(2, FAST_FRAME);
  }
  ASSERT_TRUE(frames_until([&] { return m->choice() != nullptr; }, 200, FAST_FRAME)) << "step " << m->step;
  EXPECT_EQ(m->step, "ending");
  EXPECT_FALSE(m->can_save());
  // The prisoners are the torch goblins that belong to the neutral player; the same count is 0
  // once fury is chosen.
  EXPECT_EQ(count(Defs::NEUTRAL, "goblin_torch"), 3);
  frames(5, FAST_FRAME);
  EXPECT_NE(m->choice(), nullptr) << "the choice waits for a press";
  m->choice()->choose("fury");
  // From here the frame helper must not skip the closing talk, or the state between the choice and
  // the end of the game could not be looked at.
  talk_through = false;
  frames(1);
  EXPECT_EQ(m->choice(), nullptr) << "the layer goes";
  ASSERT_TRUE(m->dlg && m->dlg->visible()) << "the closing talk shows";
  EXPECT_TRUE(session->progress.mission1);
  EXPECT_EQ(session->progress.path, "fury");
  // Pushes the stored progress out to the file before it is read back below.
  Session::flush();
  std::string text, reason;
  ASSERT_TRUE(UserFiles::read_text("save.cfg", text, reason)) << reason;
  EXPECT_NE(text.find("fury"), std::string::npos) << "written to the settings file";
  EXPECT_EQ(count(Defs::NEUTRAL, "goblin_torch"), 0);
  EXPECT_FALSE(m->game.game_over) << "not before the talk ends";
  talk_through = true;
  // Skipping is on again, so these frames close the talk, and only then may the game be over.
  frames(3);
  EXPECT_TRUE(m->game.game_over);
  EXPECT_EQ(m->path, "fury");
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt
