// The skirmish scene: fog, world view and Controls wired to the match and
// reached through the App's own input route.
#include "app/match_scene.h"

#include <gtest/gtest.h>

#include "platform/audio_mixer.h"
#include "platform/headless_app.h"
#include "sim/presenter.h"
#include "sound/builtin_sounds.h"
#include "sound/sfx.h"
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

// The battle asks whether a spoken warning was said, through the world
// view's presenter to the scene's: the answer is the sound service's own,
// so a line that cannot play is never taken as said.
TEST(MatchScene, AWarningCountsAsSaidOnlyWhenTheSoundServiceSaidIt) {
  Defs::LOCAL = 0;
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  register_builtin_assets(app->assets());
  register_builtin_sounds(app->assets());
  Art::init(app->assets());
  int64_t now = 100000;
  auto sfx = std::make_unique<Sfx>(std::make_unique<AudioMixer>(AudioMixer::Offline), app->assets(),
                                   std::vector<std::string>{}, [&now] { return now; });
  ASSERT_EQ(Sfx::instance(), sfx.get()) << "another sound service is alive";
  MatchScene::Options opts;
  opts.seed = 11;
  auto owned = std::make_unique<MatchScene>(opts);
  MatchScene& scene = *owned;
  app->change_scene(std::move(owned));
  for (int i = 0; i < 3; ++i) app->step_frame(1.0 / 60.0);
  Presenter& p = scene.match.presenter();
  ASSERT_TRUE(sfx->has("voice_low_food_human"));

  sfx->sfx_on = false;
  EXPECT_FALSE(p.try_voice("voice_low_food_human", 20000, 4500)) << "sound effects off";
  sfx->sfx_on = true;
  EXPECT_FALSE(p.try_voice("voice_no_such_line", 20000, 4500)) << "a missing line";
  EXPECT_TRUE(p.try_voice("voice_low_food_human", 20000, 4500));
  now += 1000;
  EXPECT_FALSE(p.try_voice("voice_cap_human", 60000, 4500)) << "the first line still holds the voice";
  now += 4000;
  EXPECT_TRUE(p.try_voice("voice_cap_human", 60000, 4500));
  now += 10000;
  EXPECT_FALSE(p.try_voice("voice_low_food_human", 20000, 4500)) << "within the gap of the same line";

  app->change_scene(nullptr);
  app->step_frame(0.0);
  sfx.reset();
}

}  // namespace
}  // namespace ewt
