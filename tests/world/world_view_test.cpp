#include "world/world_view.h"

#include <gtest/gtest.h>

#include "platform/assets.h"
#include "sim/unit.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {
namespace {

TEST(WorldViewAnimation, FollowsTheUnitsState) {
  Defs::LOCAL = 0;
  Match m;
  m.map.reset_grid(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) m.map.set_terrain(Cell(x, y), WorldMap::GROUND);
  m.map.build_path_grid();
  m.players.push_back(PlayerState::fresh("human"));
  Unit* u = m.spawn_unit(0, "pawn", WorldMap::cell_center(Cell(3, 3)));
  ASSERT_NE(u, nullptr);
  SpriteFrames set;
  for (const char* n : {"idle", "run", "run_wood", "idle_wood", "work_axe", "work_pickaxe", "work_hammer", "attack"}) {
    set.add_animation(n, 10, true);
  }
  struct Case {
    S state;
    bool walking;
    const char* res;
    int64_t cargo;
    EntityId target;
    const char* expected;
  };
  const Case cases[] = {
      {S::IDLE, false, "", 0, -1, "idle"},
      {S::MOVE, true, "", 0, -1, "run"},
      {S::MOVE, false, "", 0, -1, "idle"},  // waiting for a path
      {S::RETURN, true, "wood", 5, -1, "run_wood"},
      {S::RETURN, true, "gold", 5, -1, "run"},  // no gold sheet in this set
      {S::IDLE, false, "wood", 5, -1, "idle_wood"},
      {S::GATHER_WORK, false, "wood", 0, -1, "work_axe"},
      {S::GATHER_WORK, false, "gold", 0, -1, "work_pickaxe"},
      {S::GATHER_WORK, false, "food", 0, -1, "idle"},  // no knife sheet
      {S::BUILD_WORK, false, "", 0, -1, "work_hammer"},
      {S::ATTACK, false, "", 0, 7, "attack"},
      {S::ATTACK, true, "", 0, 7, "run"},
  };
  for (const Case& c : cases) {
    u->state = c.state;
    u->res_kind = c.res;
    u->cargo = c.cargo;
    u->target_id = c.target;
    EXPECT_EQ(WorldView::pick_animation(*u, c.walking, &set), c.expected)
        << state_name(c.state) << " " << c.res << " walking " << c.walking;
  }
}

TEST(WorldViewDrawing, HiddenEnemiesAreNotDrawnAndLooksFollowIds) {
  Defs::LOCAL = 0;
  MatchHooks hooks;
  hooks.make_fog = [] { return std::make_unique<Fog>(); };
  Match m;
  m.setup("skirmish", 31, "medium", Value(), 1, SetupChoices(), hooks);
  auto* fog = dynamic_cast<Fog*>(m.fog.get());
  ASSERT_NE(fog, nullptr);
  Assets assets("/nonexistent-art");  // no pictures: stand-in figures and plain blocks
  WorldView view(m, assets);
  view.fog = fog;
  CameraRig cam;
  cam.take_state(m.cam);
  cam.enter_scene();

  // An enemy right next to clan 0's castle is seen; one far away is not.
  Vec2 home = m.map.cell_center(m.map.base_cells[0]);
  Unit* near_enemy = m.spawn_unit(1, "warrior", home + Vec2(64, 128));
  ASSERT_NE(near_enemy, nullptr);
  EXPECT_TRUE(view.is_hidden(*near_enemy)) << "hidden from its spawn until the next update";
  fog->update();
  EXPECT_FALSE(view.is_hidden(*near_enemy));
  Vec2 far = m.map.cell_center(m.map.base_cells[1]);
  int hidden_enemies = 0;
  for (const Entity* a : m.actors()) hidden_enemies += a->owner_id == 1 && view.is_hidden(*a) ? 1 : 0;
  EXPECT_GT(hidden_enemies, 3) << "clan 1's base at " << far.x << "," << far.y;

  const EntityId id = near_enemy->id;
  view.frame(1.0 / 60.0, cam);
  EXPECT_EQ(view.animation_of(id), "idle");  // the look is kept by id on the view's side
  m.remove_entity(id);
  m.end_frame();
  view.frame(1.0 / 60.0, cam);
  EXPECT_EQ(view.animation_of(id), "") << "a gone entity's look is dropped";
}

TEST(WorldViewClouds, DriftAndWrapWithoutTouchingTheMatch) {
  Defs::LOCAL = 0;
  Match m;
  m.setup("title", 4242);
  Assets assets("/nonexistent-art");
  WorldView view(m, assets);
  CameraRig cam;
  cam.take_state(m.cam);
  ASSERT_EQ(view.clouds().size(), 26u);
  const std::vector<CloudRecord> before = m.clouds;
  view.frame(2.0, cam);
  for (size_t i = 0; i < before.size(); ++i) {
    double moved = view.clouds()[i].pos.x - before[i].pos.x;
    bool wrapped = view.clouds()[i].pos.x == -WorldView::CLOUD_WRAP;
    EXPECT_TRUE(wrapped || std::fabs(moved - 2.0 * before[i].speed) < 1e-9) << i;
    EXPECT_EQ(m.clouds[i].pos, before[i].pos) << "the match's records stay as set up";
  }
}

}  // namespace
}  // namespace ewt
