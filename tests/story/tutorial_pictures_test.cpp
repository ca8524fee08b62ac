// Pictures of the tutorial as a player sees it, with the mouse wording and
// in the touch layout: brin's opening talk, a step with its marker and the
// HUD's hint arrow, and the "Tutorial complete!" panel. They go to
// artefacts/tutorial/ for a person to look at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/match_scene.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "story/mission_fixture.h"
#include "story/tutorial.h"
#include "ui/controls.h"
#include "ui/hud.h"

namespace ewt {
namespace story_testing {
namespace {

class TutorialPictures : public MissionRun, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    unsetenv("EWT_TOUCH_UI");
    MissionRun::TearDown();
  }
  Tutorial* tutorial() const {
    MatchScene* s = scene();
    return s != nullptr ? dynamic_cast<Tutorial*>(s->match.story.get()) : nullptr;
  }
  void picture(const std::string& name) {
    app->step_frame(0.0);
    Image shot;
    Canvas& c = app->canvas();
    ASSERT_TRUE(c.read_pixels({0, 0, c.size().x, c.size().y}, shot));
    std::filesystem::create_directories("artefacts/tutorial");
    std::string reason;
    EXPECT_TRUE(shot.save_png("artefacts/tutorial/" + name + ".png", reason)) << reason;
  }
  bool touch() const { return GetParam(); }
  std::string layout() const { return touch() ? "touch" : "mouse"; }
  // The tutorial in this layout, its talks shown as a player gets them,
  // begun at `step` ("" for the start); null when it did not start.
  Tutorial* begin(const std::string& step = "") {
    if (touch()) setenv("EWT_TOUCH_UI", "1", 1);
    talk_through = false;
    if (!session->start_tutorial()) return nullptr;
    Tutorial* t = tutorial();
    if (t != nullptr && !step.empty()) t->start_step = step;
    frames(3);
    return t;
  }
};

TEST_P(TutorialPictures, TheOpeningTalk) {
  Tutorial* t = begin();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->dlg, nullptr);
  EXPECT_EQ(t->_touch, touch());
  frames(90);  // the first line types out
  EXPECT_TRUE(t->dlg->visible());
  EXPECT_TRUE(t->game.paused);
  picture(layout() + "_talk");
}

TEST_P(TutorialPictures, AHouseToBuild) {
  Tutorial* t = begin("house");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->step, "house");
  // A peasant picked: the marker stands at the build spot, the camera
  // follows it there, and the hint arrow points at the House button.
  const std::vector<Unit*> pawns = t->pawns();
  ASSERT_FALSE(pawns.empty());
  t->controls()->set_selection({pawns.front()});
  frames(90);
  EXPECT_TRUE(t->arrow.visible);
  EXPECT_EQ(t->arrow.text(), "Build here");
  EXPECT_EQ(t->hud()->hint_name, "house_btn");
  picture(layout() + "_house");
  // Placing the House: the pointer steps aside, the marker stays.
  t->controls()->start_place("house");
  frames(30);
  EXPECT_EQ(t->hud()->hint_name, "");
  picture(layout() + "_placing");
  t->controls()->cancel_place();
}

TEST_P(TutorialPictures, TheLastStepThenTheGoodbyeThenTheDonePanel) {
  Tutorial* t = begin("horn");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->step, "horn");
  frames(60);
  EXPECT_EQ(t->hud()->hint_name, "horn");
  EXPECT_TRUE(t->hud()->force_powers);
  picture(layout() + "_horn");
  t->game.players[0].horn_t = 5.0;  // the horn blew
  ASSERT_TRUE(frames_until([&] { return t->dlg->visible(); }, 300));
  EXPECT_TRUE(session->progress.tutorial);
  frames(60);
  picture(layout() + "_goodbye");
  t->dlg->skip();
  frames(30);
  EXPECT_TRUE(t->finished);
  EXPECT_TRUE(static_cast<bool>(t->hud()->result_panel));
  EXPECT_FALSE(t->arrow.visible);
  EXPECT_EQ(t->hud()->hint_name, "");
  picture(layout() + "_done");
}

INSTANTIATE_TEST_SUITE_P(Layouts, TutorialPictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Touch" : "Mouse"; });

}  // namespace
}  // namespace story_testing
}  // namespace ewt
