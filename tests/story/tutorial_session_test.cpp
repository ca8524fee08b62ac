// The tutorial as the game starts it: another game's save survives every
// way a tutorial can end, the pause menu's saves are refused, and the
// finished tutorial's progress is written before the goodbye.
#include <gtest/gtest.h>

#include <string>

#include "app/match_scene.h"
#include "core/user_files.h"
#include "platform/gui_button.h"
#include "sim/command.h"
#include "sim/save/save_game.h"
#include "sim/save/save_writer.h"
#include "story/mission_fixture.h"
#include "story/tutorial.h"
#include "ui/hud.h"

namespace ewt {
namespace story_testing {
namespace {

class TutorialRun : public MissionRun {
 protected:
  Tutorial* tutorial() const {
    MatchScene* s = scene();
    return s != nullptr ? dynamic_cast<Tutorial*>(s->match.story.get()) : nullptr;
  }
  Hud* hud() const {
    MatchScene* s = scene();
    return s != nullptr ? s->hud() : nullptr;
  }
  // Another game's save, in the slot before the tutorial starts.
  void put_save() {
    std::string reason;
    ASSERT_TRUE(UserFiles::write_text(SaveGame::FILE_NAME, "{\"mode\": \"skirmish\"}", reason)) << reason;
  }
  bool save_there() {
    SaveWriter::shared().wait_idle();
    return UserFiles::exists(SaveGame::FILE_NAME);
  }
  void start_tutorial() {
    ASSERT_TRUE(session->start_tutorial());
    frames(3);
    ASSERT_NE(tutorial(), nullptr);
    ASSERT_TRUE(tutorial()->begun());
  }
};

TEST_F(TutorialRun, EndingTheTutorialKeepsAnotherGamesSave) {
  for (int how = 0; how < 3; ++how) {
    put_save();
    start_tutorial();
    Match& m = tutorial()->game;
    if (how == 0) {
      Value cmd = Command::make("surrender", 0);
      m.issue_command(cmd);
      frames(3);
      if (!m.game_over) m.end_match(false);  // the command takes a tick to land
    } else {
      m.end_match(how == 1);  // a victory, then a defeat
    }
    EXPECT_TRUE(m.game_over);
    EXPECT_TRUE(save_there()) << "ending " << how;
  }
}

TEST_F(TutorialRun, SurrenderInASkirmishStillDeletesTheSave) {
  put_save();
  ASSERT_TRUE(session->start_skirmish("easy"));
  frames(3);
  ASSERT_NE(scene(), nullptr);
  scene()->match.end_match(false);
  EXPECT_FALSE(save_there());
}

TEST_F(TutorialRun, ThePauseMenuSavesNothingAndStaysInTheTutorial) {
  start_tutorial();
  Match& m = tutorial()->game;
  EXPECT_EQ(m.save_game(false), "Can't save right now");
  Hud* h = hud();
  ASSERT_NE(h, nullptr);
  h->toggle_pause();
  frames(1);
  gui::Button* save = h->find_button("Save Game");
  ASSERT_NE(save, nullptr);
  save->press();
  EXPECT_EQ(h->toast_text(), "Can't save right now");
  gui::Button* leave = h->find_button("Save & Main Menu");
  ASSERT_NE(leave, nullptr);
  leave->press();
  frames(2);
  EXPECT_NE(tutorial(), nullptr);  // still in the match
  EXPECT_FALSE(save_there());
}

TEST_F(TutorialRun, TheFirstStepShowsItsObjectiveMarkerlessAndTitled) {
  start_tutorial();
  for (int i = 0; i < 600 && tutorial()->step != "camera"; ++i) {
    if (tutorial()->dlg && tutorial()->dlg->visible()) tutorial()->dlg->skip();
    frames(1);
  }
  ASSERT_EQ(tutorial()->step, "camera");
  Hud* h = hud();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->_objectives_items.size(), 1u);
  EXPECT_EQ(h->_objectives_items[0].id, "camera");
  EXPECT_FALSE(h->_objectives_items[0].done);
  // The match stood still for the talk and goes on after it.
  EXPECT_FALSE(tutorial()->game.paused);
  EXPECT_FALSE(tutorial()->arrow.visible);
  // The wording was taken from the HUD's layout once, at the start.
  EXPECT_EQ(tutorial()->_touch, h->touch_ui);
}

TEST_F(TutorialRun, ProgressIsStoredBeforeTheGoodbyeAndThePanelComesAfterIt) {
  start_tutorial();
  Tutorial* t = tutorial();
  ASSERT_NE(t->dlg, nullptr);
  talk_through = false;
  ASSERT_TRUE(frames_until([&] { return t->dlg->visible(); }, 100));
  t->dlg->skip();  // past the opening talk
  frames(2);
  EXPECT_FALSE(session->progress.tutorial);
  t->scope().spawn(t->_ending());
  frames(2);
  // Written at once: leaving now keeps the finished tutorial.
  EXPECT_TRUE(session->progress.tutorial);
  Session::flush();
  std::string text, reason;
  ASSERT_TRUE(UserFiles::read_text("save.cfg", text, reason)) << reason;
  EXPECT_NE(text.find("tutorial = true"), std::string::npos) << text;
  EXPECT_TRUE(t->dlg->visible());
  EXPECT_FALSE(static_cast<bool>(hud()->result_panel));
  EXPECT_FALSE(t->finished);
  t->dlg->skip();
  frames(3);
  EXPECT_TRUE(t->finished);
  EXPECT_TRUE(static_cast<bool>(hud()->result_panel));
}

}  // namespace
}  // namespace story_testing
}  // namespace ewt
