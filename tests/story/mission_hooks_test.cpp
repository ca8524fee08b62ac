// The hooks the match reaches: when the mission may be saved, and the
// music that waits while the story has no step.
#include <gtest/gtest.h>

#include "platform/headless_app.h"
#include "sim/match.h"
#include "story/mission1.h"
#include "story/mission_fixture.h"

namespace ewt {
namespace {

// Goes through 10 steps, 2 talk states and 3 bar states, 60 cases in all. Just 8 of them expect a
// save to be allowed: the steps between the prologue and the ending, with no talk and no bars.
TEST(Mission1Hooks, SavingIsAllowedOnlyInsideTheStepsOutsideTalksAndCutScenes) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  Match match;
  StoryStart start;
  start.mode = "mission1";
  start.game = &match;
  enum Bars { HIDDEN, SHOWN, EASING_DOWN };
  const char* steps[] = {"", "move", "fight", "wood", "barracks", "warriors", "lancer", "raid", "camp", "ending"};
  for (const char* step : steps) {
    for (bool talking : {false, true}) {
      for (Bars bars : {HIDDEN, SHOWN, EASING_DOWN}) {
        Mission1 m(start, *app, nullptr);
        m.step = step;
        m._talking = talking;
        // No frame has run yet in the SHOWN case, so the bars must bar a save from the moment they
        // are asked for, not once they have grown.
        if (bars != HIDDEN) m.letterbox.set(true);
        if (bars == EASING_DOWN) {
          // One second outlasts the 0.5 s ease, so the way down starts from full height.
          m.letterbox.frame(1.0);
          m.letterbox.set(false);
          m.letterbox.frame(0.4);  // 0.1 s of the 0.5 s ease left
        }
        const std::string s = step;
        const bool inside = s != "" && s != "ending";
        EXPECT_EQ(m.can_save(), inside && !talking && bars == HIDDEN)
            << "step '" << s << "' talking " << talking << " bars " << bars;
      }
    }
  }
}

TEST(Mission1Hooks, TheLetterboxCountsAsShownUntilItsEaseDownEnds) {
  Letterbox box;
  box.set(true);
  box.frame(0.25);
  EXPECT_GT(box.height(), 0.0);
  EXPECT_LT(box.height(), Letterbox::HEIGHT);
  // 0.25 + 0.3 s passes the 0.5 s ease, so this also checks that the height stops at its limit.
  box.frame(0.3);
  EXPECT_DOUBLE_EQ(box.height(), Letterbox::HEIGHT);
  box.set(false);
  // 0.49 s is just inside the ease and the next 0.02 s takes it to 0.51, just past the end.
  box.frame(0.49);
  EXPECT_TRUE(box.shown());
  box.frame(0.02);
  EXPECT_FALSE(box.shown());
  EXPECT_DOUBLE_EQ(box.height(), 0.0);
}

// Counts the music the match asks for.
class MusicLog final : public Presenter {
 public:
  std::vector<std::string> music;
  void toast(const std::string&) override {}
  void banner(const std::string&, const std::string&, double) override {}
  void show_result(bool) override {}
  void play(const std::string&, std::optional<Vec2>) override {}
  void play_music(const std::string& name, double) override { music.push_back(name); }
  void voice(const std::string&, std::optional<Vec2>, int) override {}
  void effect(const std::string&, Vec2) override {}
  void shake(double, Vec2) override {}
  bool can_hear(Vec2) const override { return true; }
  void forget(int64_t) override {}
};

// A story whose step key the test sets by hand, so the match can be taken from no step to a step
// without running a mission.
struct KeyStory final : StoryBase {
  std::string key;
  std::string step_key() const override { return key; }
  bool can_save() const override { return false; }
  Value save_state() const override { return Value(); }
};

TEST(Mission1Hooks, TheMatchMusicWaitsWhileTheStoryHasNoStep) {
  Defs::LOCAL = 0;
  Match match;
  match.setup("mission1", Session::MISSION1_SEED);
  MusicLog log;
  match.set_presenter(&log);
  auto story = std::make_unique<KeyStory>();
  // Taken before the move, because the match owns the story from then on. The pointer is good as
  // long as the match keeps that story.
  KeyStory* s = story.get();
  match.story = std::move(story);
  for (int i = 0; i < 5; ++i) match.frame(1.0);
  EXPECT_TRUE(log.music.empty()) << "the prologue keeps the story's music";
  s->key = "move";
  for (int i = 0; i < 3; ++i) match.frame(1.0);
  EXPECT_FALSE(log.music.empty());
  // The log is declared after the match and so is destroyed first; detaching it leaves the match
  // no pointer to a dead presenter.
  match.set_presenter(nullptr);
}

using story_testing::MissionRun;

TEST_F(MissionRun, NeitherThePauseMenuSaveNorTheAutosaveWritesDuringThePrologue) {
  ASSERT_TRUE(session->start_mission1());
  // The small frame limit catches the mission as it begins, while its step is still empty.
  ASSERT_TRUE(frames_until([&] { return mission() != nullptr && mission()->begun(); }, 10));
  Match& m = mission()->game;
  ASSERT_EQ(mission()->step, "");
  const SaveResult refused = SaveGame::save_game(m);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.reason, "Can't save right now");
  // Less than one frame of 1/60 s, so the autosave falls due within the five frames that follow.
  m._autosave_t = 0.01;
  frames(5);
  ASSERT_EQ(mission()->step, "") << "still in the prologue";
  // Writing may still be going on in the background. Without the wait, a missing file would not
  // prove that nothing was written.
  SaveWriter::shared().wait_idle();
  EXPECT_FALSE(UserFiles::exists(SaveGame::FILE_NAME));
  // Once the steps run, the same autosave writes.
  ASSERT_TRUE(frames_until([&] { return mission()->can_save(); }, 4000));
  mission()->game._autosave_t = 0.01;
  frames(3);
  SaveWriter::shared().wait_idle();
  EXPECT_TRUE(UserFiles::exists(SaveGame::FILE_NAME));
}

}  // namespace
}  // namespace ewt
