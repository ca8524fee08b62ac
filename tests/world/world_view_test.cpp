/*
 * Runs a WorldView beside a match and reads back what it would show: animations, facing, tree
 * scale, hidden enemies and clouds. The tests change the match by hand, call frame with a time
 * step so that the view catches up, and then ask it by entity id. Meadow supplies a small match
 * without a setup call, while the fog and cloud tests set up a whole one. pick_animation and
 * grow_in_scale are also checked on their own, without a frame.
 */
#include "world/world_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/assets.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {
namespace {

// A flat 10 x 10 meadow with one clan.
struct Meadow {
  // Defs::LOCAL is shared by the whole program, so it is set here and not taken as found. The
  // terrain has to be in place before the path grid is built, and the clan gets index 0, the owner
  // the tests spawn units for.
  Meadow() {
    Defs::LOCAL = 0;
    m.map.reset_grid(10, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) m.map.set_terrain(Cell(x, y), WorldMap::GROUND);
    m.map.build_path_grid();
    m.players.push_back(PlayerState::fresh("human"));
  }
  Match m;
};

// A missing animation falls back by name: run_gold and idle_meat lose their load and become run
// and idle, while work_knife and guard, with no sheet of their own, become idle.
TEST(WorldViewAnimation, PlaysWhatTheSimulationChoseOrWhatTheSetHas) {
  Meadow f;
  Unit* u = f.m.spawn_unit(0, "pawn", WorldMap::cell_center(Cell(3, 3)));
  ASSERT_NE(u, nullptr);
  SpriteFrames set;
  for (const char* n : {"idle", "run", "run_wood", "idle_wood", "work_axe", "work_pickaxe", "work_hammer", "attack"}) {
    set.add_animation(n, 10, true);
  }
  const std::pair<const char*, const char*> cases[] = {
      {"idle", "idle"},
      {"run", "run"},
      {"run_wood", "run_wood"},
      {"run_gold", "run"},       // no gold sheet in this set
      {"idle_wood", "idle_wood"},
      {"idle_meat", "idle"},
      {"work_pickaxe", "work_pickaxe"},  // a farmer tending
      {"work_hammer", "work_hammer"},    // drawing water
      {"work_knife", "idle"},            // no knife sheet
      {"guard", "idle"},
      {"attack", "attack"},
  };
  for (const auto& [anim, expected] : cases) {
    u->anim = anim;
    EXPECT_EQ(WorldView::pick_animation(*u, &set), expected) << anim;
  }
}

TEST(WorldViewAnimation, EverySwingStartsTheAttackWhichIsNeverCutThenIdle) {
  Meadow f;
  Assets assets;
  register_builtin_assets(assets);
  Unit* u = f.m.spawn_unit(0, "warrior", WorldMap::cell_center(Cell(3, 3)));
  ASSERT_NE(u, nullptr);
  WorldView view(f.m, assets);
  CameraRig cam;
  view.frame(0.0, cam);
  ASSERT_EQ(view.animation_of(u->id), "idle");
  const SpriteAnimation* attack = Art::unit_frames("warrior", "blue")->find("attack");
  ASSERT_NE(attack, nullptr);
  // Length of one run through the attack, in seconds. The steps below are fractions of it, so the
  // test does not depend on the sheet's frame count.
  const double pass = static_cast<double>(attack->frames.size()) / attack->fps;

  u->anim = "attack";
  u->swings += 1;
  view.frame(0.01, cam);
  EXPECT_EQ(view.animation_of(u->id), "attack");
  u->anim = "idle";  // cooling down: the simulation asks for idle at once
  view.frame(pass * 0.6, cam);
  EXPECT_EQ(view.animation_of(u->id), "attack") << "a playing attack is not cut";
  // The rise in swings starts the attack, even though anim already says idle. Without a restart
  // the attack would be 1.2 passes old after the next two frames, and over; with it, it is 0.6
  // old, and the last 0.5 takes it past the end.
  u->swings += 1;  // the next swing starts it over from its first frame
  view.frame(0.01, cam);
  view.frame(pass * 0.6, cam);
  EXPECT_EQ(view.animation_of(u->id), "attack") << "started over, so still playing";
  view.frame(pass * 0.5, cam);
  EXPECT_EQ(view.animation_of(u->id), "idle") << "idle for the rest of the cooldown";
}

TEST(WorldViewFacing, UnitsAndHerdAnimalsFaceTheWayTheSimulationSays) {
  Meadow f;
  Assets assets("/nonexistent-art");
  WorldView view(f.m, assets);
  CameraRig cam;
  Unit* u = f.m.spawn_unit(0, "warrior", WorldMap::cell_center(Cell(3, 3)));
  auto horse = std::make_unique<ResourceNode>();
  ASSERT_TRUE(horse->setup(&f.m, f.m._new_id(), "horse", Cell(5, 5), 2));  // even: stands mirrored
  auto* h = static_cast<ResourceNode*>(f.m.add_entity(std::move(horse)));
  ASSERT_NE(h, nullptr);
  view.frame(0.0, cam);
  EXPECT_TRUE(view.faces_left(h->id)) << "as its picture stands";
  // Walking right it faces right (the drawn horse looks right unflipped).
  h->move_to = h->pos + Vec2(200.0, 0.0);
  h->wander_t = 100.0;
  // The horse alone is stepped, ten ticks of 1/60 s. The match is not run, so nothing else moves
  // between the two frames.
  for (int i = 0; i < 10; ++i) h->sim(1.0 / 60.0);
  view.frame(1.0 / 60.0, cam);
  EXPECT_FALSE(view.faces_left(h->id));
  // An idle soldier turning about is drawn turned, whatever it last walked.
  u->facing_left = true;
  view.frame(1.0 / 60.0, cam);
  EXPECT_TRUE(view.faces_left(u->id));
}

TEST(WorldViewTrees, ARegrownTreeGrowsInWithAnOvershoot) {
  EXPECT_NEAR(WorldView::grow_in_scale(0.0), 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(WorldView::grow_in_scale(2.5), 1.0);
  EXPECT_DOUBLE_EQ(WorldView::grow_in_scale(9.0), 1.0);
  double peak = 0.0, prev = 0.0;
  bool rose_first = true;
  for (int i = 0; i <= 50; ++i) {
    const double s = WorldView::grow_in_scale(2.5 * i / 50.0);
    // The curve may fall only once it has reached 1: a dip before that fails, while the drop from
    // the overshoot back to 1 is allowed.
    if (peak < 1.0 && s < prev) rose_first = false;
    peak = std::max(peak, s);
    prev = s;
  }
  EXPECT_TRUE(rose_first);
  EXPECT_GT(peak, 1.03);
  EXPECT_LT(peak, 1.2);

  // The match's regrowth makes the new tree grow in; the view scales it over frame time.
  Meadow f;
  Assets assets("/nonexistent-art");
  auto tree = std::make_unique<ResourceNode>();
  ASSERT_TRUE(tree->setup(&f.m, f.m._new_id(), "tree", Cell(6, 6), 0));
  auto* t = static_cast<ResourceNode*>(f.m.add_entity(std::move(tree)));
  ASSERT_NE(t, nullptr);
  // Taking the whole amount fells the tree, and after end_frame an entry waits in _regrow. Moving
  // the time 1 s past that entry makes it due without running the match.
  t->harvest(t->amount);
  f.m.end_frame();
  ASSERT_FALSE(f.m._regrow.empty());
  f.m.time = f.m._regrow.front().t + 1.0;
  f.m._regrow_due();
  ResourceNode* grown = nullptr;
  for (const auto& item : f.m.entities) {
    // The test is not told the new tree's id, so it looks through the entities; the dead check
    // passes over a felled tree.
    auto* r = dynamic_cast<ResourceNode*>(item.value.get());
    if (r != nullptr && !r->dead && r->kind == "tree") grown = r;
  }
  ASSERT_NE(grown, nullptr);
  WorldView view(f.m, assets);
  CameraRig cam;
  view.frame(0.0, cam);
  EXPECT_NEAR(view.node_scale(grown->id), 0.2, 1e-12);
  view.frame(1.0, cam);
  EXPECT_NEAR(view.node_scale(grown->id), WorldView::grow_in_scale(1.0), 1e-9);
  // The frame steps now add up to 3 s, past the 2.5 s of growth.
  view.frame(2.0, cam);
  EXPECT_DOUBLE_EQ(view.node_scale(grown->id), 1.0);
}

TEST(WorldViewDrawing, HiddenEnemiesAreNotDrawnAndLooksFollowIds) {
  Defs::LOCAL = 0;
  MatchHooks hooks;
  // The hook has to be filled in before setup, which is handed the hooks and leaves the fog in
  // m.fog.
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

  // The id is copied out because the unit must not be read after it is removed.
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
  // A copy from before the frame, to measure the view's drift and to show that the match's own
  // clouds stay put.
  const std::vector<CloudRecord> before = m.clouds;
  view.frame(2.0, cam);
  for (size_t i = 0; i < before.size(); ++i) {
    // Over 2 s a cloud moves by twice its speed, unless it has wrapped; then it stands at exactly
    // -CLOUD_WRAP, with no leftover distance added.
    double moved = view.clouds()[i].pos.x - before[i].pos.x;
    bool wrapped = view.clouds()[i].pos.x == -WorldView::CLOUD_WRAP;
    EXPECT_TRUE(wrapped || std::fabs(moved - 2.0 * before[i].speed) < 1e-9) << i;
    EXPECT_EQ(m.clouds[i].pos, before[i].pos) << "the match's records stay as set up";
  }
}

}  // namespace
}  // namespace ewt
