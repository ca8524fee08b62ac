// The skirmish scene: fog, world view and Controls wired to the match and
// reached through the App's own input route.
#include "app/match_scene.h"

#include <gtest/gtest.h>

#include "platform/headless_app.h"
#include "sim/building.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/art.h"
#include "world/builtin_assets.h"
#include "world/fog.h"
#include "world/world_view.h"

namespace ewt {
namespace {

TEST(MatchScene, FogHidesTheFarEnemyAndAClickThroughTheAppSelects) {
  Defs::LOCAL = 0;
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  register_builtin_assets(app->assets());
  Art::init(app->assets());
  MatchScene::Options opts;
  opts.seed = 11;
  opts.choices.bandits = "off";
  auto owned = std::make_unique<MatchScene>(opts);
  MatchScene& scene = *owned;
  app->change_scene(std::move(owned));
  for (int i = 0; i < 5; ++i) app->step_frame(1.0 / 60.0);
  ASSERT_NE(scene.fog(), nullptr);
  ASSERT_NE(scene.controls(), nullptr);
  ASSERT_NE(scene.view(), nullptr);
  EXPECT_EQ(scene.view()->fog, scene.fog());

  Building* mine = nullptr;
  Building* theirs = nullptr;
  for (const auto& item : scene.match.buildings_by_id) {
    if (item.value->kind != "castle") continue;
    (item.value->owner_id == 0 ? mine : theirs) = item.value;
  }
  ASSERT_TRUE(mine && theirs);
  EXPECT_TRUE(scene.fog()->is_hidden(*theirs)) << "the far castle was never seen";
  EXPECT_FALSE(scene.fog()->is_hidden(*mine));

  // A left click on the own castle, as the mouse would send it.
  const Vec2 s = scene.cam.world_to_screen(mine->pos + Vec2(-110.0, -40.0));
  app->input().inject(InputEvent::mouse_button(MouseButton::Left, true, s));
  app->input().inject(InputEvent::mouse_button(MouseButton::Left, false, s));
  app->step_frame(1.0 / 60.0);
  EXPECT_EQ(scene.controls()->selected, std::vector<EntityId>{mine->id});

  // A dialogue switches input off: the autosave waits for it.
  scene.controls()->set_enabled(false);
  EXPECT_FALSE(scene.match.controls->enabled());
  app->change_scene(nullptr);
  app->step_frame(0.0);
}

}  // namespace
}  // namespace ewt
