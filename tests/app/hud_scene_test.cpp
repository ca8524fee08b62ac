// The HUD in a running skirmish, reached through the App's own input route:
// live numbers, messages, the pause menu, the result, touches on widgets,
// and a picture of it all in artefacts/hud/.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/match_scene.h"
#include "platform/headless_app.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

struct Running {
  std::unique_ptr<App> app;
  MatchScene* scene = nullptr;
  Running() {
    Defs::LOCAL = 0;
    app = headless_app();
    if (!app) return;
    register_builtin_assets(app->assets());
    Art::init(app->assets());
    MatchScene::Options opts;
    opts.seed = 11;
    opts.choices.bandits = "off";
    auto owned = std::make_unique<MatchScene>(opts);
    scene = owned.get();
    app->change_scene(std::move(owned));
    frames(5);
  }
  ~Running() {
    if (app) {
      app->change_scene(nullptr);
      app->step_frame(0.0);
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app->step_frame(1.0 / 60.0);
  }
  void click(gui::Widget* w) {
    ASSERT_NE(w, nullptr);
    Vec2 c = w->global_rect().center();
    app->input().inject(InputEvent::mouse_button(MouseButton::Left, true, c));
    app->input().inject(InputEvent::mouse_button(MouseButton::Left, false, c));
    frames(1);
  }
  void tap(gui::Widget* w) {
    ASSERT_NE(w, nullptr);
    Vec2 c = w->global_rect().center();
    app->input().inject(InputEvent::touch_down(0, c));
    app->input().inject(InputEvent::touch_up(0, c));
    frames(1);
  }
};

TEST(HudScene, PlayableWithMouseAndTouchFromStartToResult) {
  Running r;
  ASSERT_NE(r.scene, nullptr);
  Hud* hud = r.scene->hud();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(hud->built());
  Match& m = r.scene->match;

  // Live numbers.
  m.players[0].res.set("gold", 777);
  r.frames(1);
  EXPECT_EQ(hud->res_labels["gold"]->text, "777");
  // The battle's messages reach the HUD.
  m.presenter().toast("Not enough resources");
  EXPECT_EQ(hud->toast_text(), "Not enough resources");
  m.presenter().banner("Night falls", "", 2.0);
  EXPECT_EQ(hud->banner_title(), "Night falls");

  // A tap on the idle entry picks a peasant; the tap never reaches the map.
  r.tap(hud->named("idle"));
  ASSERT_EQ(r.scene->controls()->selected.size(), 1u);
  Entity* picked = m.get_entity(r.scene->controls()->selected[0]);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->kind, "pawn");

  // Esc reaches Controls: the first clears the selection, the next opens
  // the menu, and the match stops.
  for (int i = 0; i < 2; ++i) {
    r.app->input().inject(InputEvent::key_event(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
    r.app->input().inject(InputEvent::key_event(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false));
    r.frames(1);
  }
  ASSERT_NE(hud->pause_panel(), nullptr);
  EXPECT_TRUE(m.paused);
  const double t = m.time;
  r.frames(30);
  EXPECT_EQ(m.time, t);
  std::filesystem::create_directories("artefacts/hud");
  r.app->request_screenshot("artefacts/hud/scene_paused.png", std::nullopt, {});
  r.frames(1);
  r.click(hud->find_button("Resume"));
  EXPECT_FALSE(m.paused);
  r.frames(30);
  EXPECT_GT(m.time, t);

  // The end: the result panel with the statistics.
  m.end_match(true);
  r.frames(1);
  ASSERT_NE(hud->result_panel.get(), nullptr);
  EXPECT_NE(hud->find_button("Play Again"), nullptr);
  r.app->request_screenshot("artefacts/hud/scene_result.png", std::nullopt, {});
  r.frames(1);
  // Play Again replays the skirmish in a new scene.
  r.click(hud->find_button("Play Again"));
  r.frames(1);
  auto* again = dynamic_cast<MatchScene*>(r.app->scene());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, r.scene);
  EXPECT_FALSE(again->match.game_over);
  r.scene = again;
}

TEST(HudScene, ASaveKeepsTheLiveCamera) {
  Running r;
  ASSERT_NE(r.scene, nullptr);
  r.scene->cam.position = Vec2(1234.0, 987.0);
  r.scene->cam.zoom = 1.1;
  const Value saved = SaveGame::capture(r.scene->match);
  const Array& camera = saved.get_array("camera");
  ASSERT_EQ(camera.size(), 2u);
  EXPECT_EQ(camera[0].as_point(), Vec2(1234.0, 987.0));
  EXPECT_DOUBLE_EQ(camera[1].as_real(), 1.1);
}

}  // namespace
}  // namespace ewt
