// The Session's starters with the real in-match scene: fog, input and camera
// come from the scene, the game from the starter.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/match_scene.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "platform/headless_app.h"
#include "session/session.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/save/save_writer.h"
#include "sound/builtin_sounds.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

// Gives the Session a starter that builds the real MatchScene, with all files kept in a temporary
// folder.
class SessionMatchScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    char tmpl[] = "/tmp/ewt_session_scene_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    UserFiles::set_folder_for_tests(dir_);
    app_ = headless_app();
    register_builtin_assets(app_->assets());
    register_builtin_sounds(app_->assets());
    Session::Options o;
    o.rng_seed = 11;
    // The scene receives set_up and not a finished match, so the Session decides the game and the
    // scene supplies what surrounds it.
    o.wiring.match_scene = [](const SessionWiring::MatchSetUp& set_up) { return std::make_unique<MatchScene>(set_up); };
    // The app owns the Session; this pointer is borrowed and ends with app_.reset().
    session_ = &app_->add_service(std::make_unique<Session>(std::move(o)));
  }
  void TearDown() override {
    // The shared writer outlives the app, so its work must be done before the folder is switched
    // back and removed.
    SaveWriter::shared().wait_idle();
    app_.reset();
    UserFiles::set_folder_for_tests("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Null when no scene is shown or it is of another type. Ask again after every start, because
  // each one brings a new scene.
  MatchScene* shown() const { return dynamic_cast<MatchScene*>(app_->scene()); }

  std::string dir_;
  std::unique_ptr<App> app_;
  Session* session_ = nullptr;
};

TEST_F(SessionMatchScene, ASkirmishFromTheStarterIsPlayedInTheMatchScene) {
  session_->player_faction = "goblin";
  ASSERT_TRUE(session_->start_skirmish("hard", 33, 2));
  app_->step_frame(1.0 / 60.0);
  MatchScene* scene = shown();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(session_->current_match(), &scene->match);
  EXPECT_EQ(scene->match.seed_value, 33);
  EXPECT_EQ(scene->match.ai_count, 2);
  EXPECT_EQ(scene->match.players[0].faction, "goblin");
  EXPECT_NE(scene->fog(), nullptr);
  EXPECT_NE(scene->controls(), nullptr);
  for (int i = 0; i < 30; ++i) app_->step_frame(1.0 / 60.0);
  EXPECT_GT(scene->match.time, 0.0);

  // Saved, continued and restarted through the same scene.
  scene->cam.position = scene->cam.position + Vec2(64.0, 32.0);
  ASSERT_TRUE(SaveGame::write(scene->match).ok);
  // Copied now, because continuing replaces the scene; after that the old pointer is only
  // compared, never followed.
  const double saved_time = scene->match.time;
  ASSERT_TRUE(session_->continue_game());
  // A step of 0.0 lets the scene change happen without advancing the game, so the times can be
  // compared this closely.
  app_->step_frame(0.0);
  ASSERT_NE(shown(), nullptr);
  EXPECT_NE(shown(), scene);
  EXPECT_NEAR(shown()->match.time, saved_time, 1e-9);
  EXPECT_NE(shown()->fog(), nullptr);
  ASSERT_TRUE(session_->restart());
  app_->step_frame(0.0);
  EXPECT_EQ(shown()->match.time, 0.0);
  // The restart follows a continued game, so the seed 33 must have come through the save as well.
  EXPECT_EQ(shown()->match.seed_value, 33);
}

}  // namespace
}  // namespace ewt
