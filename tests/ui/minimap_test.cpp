#include "ui/minimap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ai/computer_hooks.h"
#include "platform/assets.h"
#include "platform/draw_target.h"
#include "platform/gui_layer.h"
#include "platform/input_queue.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/hud.h"
#include "ui/hud_minimap_frame.h"
#include "ui/minimap_widget.h"
#include "ui/hud_fixture.h"
#include "world/camera_rig.h"
#include "world/builtin_assets.h"
#include "world/fog.h"
#include "world/skirmish_showcase.h"
#include "world/world_view.h"

namespace ewt {
namespace {

Vec2 at_cell(int x, int y) { return WorldMap::cell_center(Cell(x, y)); }

// An open field of 40 x 24 cells (2560 x 1536 px), three clans, the camera
// and the map in a 200 x 120 rectangle at (1000, 20).
class MinimapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    m.map.reset_grid(40, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) m.map.set_terrain(Cell(x, y), WorldMap::GROUND);
    m.map.build_path_grid();
    for (int p = 0; p < 3; ++p) m.players.push_back(PlayerState::fresh("human"));
    cam.bounds = Rect(0, 0, 2560, 1536);
    cam.screen_size = Vec2(640, 360);
    cam.zoom = 1.0;
    cam.enter_scene();
    cam.snap_to(Vec2(400, 300));
    map.game = &m;
    map.cam = &cam;
    map.rect = Rect(1000, 20, 200, 120);
    map.enter();
  }
  void TearDown() override { Defs::LOCAL = 0; }

  const Minimap::Dot* dot_near(Vec2 world) {
    const Vec2 k = map.scale();
    for (const Minimap::Dot& d : map.dots())
      if (d.at.distance_to(Vec2(world.x * k.x, world.y * k.y)) < 0.01) return &d;
    return nullptr;
  }
  ResourceNode* node(const std::string& type, Cell c) {
    auto n = std::make_unique<ResourceNode>();
    if (!n->setup(&m, m._new_id(), type, c, 0)) return nullptr;
    return static_cast<ResourceNode*>(m.add_entity(std::move(n)));
  }

  Match m;
  CameraRig cam;
  Minimap map;
};

TEST_F(MinimapFixture, DotsFollowTheRulesOfWhatMayBeSeen) {
  Unit* own = m.spawn_unit(0, "warrior", at_cell(3, 3));
  Building* home = m.spawn_building(0, "house", Cell(6, 6), true);
  Unit* dead = m.spawn_unit(0, "pawn", at_cell(4, 3));
  dead->dead = true;
  Unit* far_enemy = m.spawn_unit(1, "warrior", at_cell(38, 22));   // out of sight
  Unit* near_enemy = m.spawn_unit(1, "archer", at_cell(5, 4));     // in sight
  Unit* goblin = m.spawn_unit(Defs::GOBLINS, "goblin_torch", at_cell(7, 3));
  Unit* odd_owner = m.spawn_unit(2, "pawn", at_cell(9, 3));
  odd_owner->owner_id = 42;  // no entry in the colour table
  ASSERT_TRUE(own && home && far_enemy && near_enemy && goblin);
  ASSERT_NE(node("tree", Cell(10, 10)), nullptr);
  ASSERT_NE(node("gold", Cell(12, 10)), nullptr);

  Fog fog;
  fog.setup(m, Value());
  map.fog = &fog;
  map.redraw();

  struct Case {
    const Entity* e;
    bool shown;
    Color color;
    double side;
  };
  const Case cases[] = {
      {own, true, Color::hex("4fa3e0"), Minimap::UNIT_DOT},
      {home, true, Color::hex("4fa3e0"), Minimap::BUILDING_DOT},
      {dead, false, {}, 0},
      {far_enemy, false, {}, 0},
      {near_enemy, true, Color::hex("e0574f"), Minimap::UNIT_DOT},
      {odd_owner, true, WHITE, Minimap::UNIT_DOT},
  };
  for (const Case& c : cases) {
    const Minimap::Dot* d = dot_near(c.e->pos);
    EXPECT_EQ(d != nullptr, c.shown) << c.e->kind << " of " << c.e->owner_id;
    if (d == nullptr || !c.shown) continue;
    EXPECT_EQ(d->color, c.color) << c.e->kind;
    EXPECT_EQ(d->side, c.side) << c.e->kind;
  }
  EXPECT_EQ(Minimap::dot_color(Defs::GOBLINS), Color::hex("f08a2c"));
  EXPECT_EQ(Minimap::dot_color(-7), WHITE);
  // Exactly the actors that may be seen; the tree and gold stone never.
  size_t living_seen = 0;
  for (const Entity* e : m.actors()) living_seen += Minimap::shows(*e, &fog) ? 1 : 0;
  EXPECT_EQ(map.dots().size(), living_seen);

  // Without a fog every living actor shows.
  map.fog = nullptr;
  map.redraw();
  EXPECT_NE(dot_near(far_enemy->pos), nullptr);
  EXPECT_EQ(dot_near(dead->pos), nullptr);
}

TEST_F(MinimapFixture, ViewFrameAndRedrawCadence) {
  map.frame(0.0);  // the first frame redraws at once
  ASSERT_EQ(map.redraws(), 1);
  ASSERT_TRUE(map.view_frame().has_value());
  const Rect v = cam.view_rect();
  const Vec2 k = map.scale();
  EXPECT_DOUBLE_EQ(map.view_frame()->x, v.x * k.x);
  EXPECT_DOUBLE_EQ(map.view_frame()->w, v.w * k.x);
  EXPECT_DOUBLE_EQ(map.view_frame()->h, v.h * k.y);

  // Four redraws a second of frame time (1/64 s frames add up exactly).
  for (int i = 0; i < 64; ++i) map.frame(1.0 / 64.0);
  EXPECT_EQ(map.redraws(), 5);
  // A camera move shows at the next redraw, not before.
  cam.snap_to(Vec2(1600, 900));
  const Rect before = *map.view_frame();
  map.frame(0.01);
  EXPECT_EQ(*map.view_frame(), before);
  map.frame(0.25);
  EXPECT_NE(*map.view_frame(), before);
}

TEST_F(MinimapFixture, WithoutACameraRigAndWithTheMatchsFog) {
  Unit* far_enemy = m.spawn_unit(1, "warrior", at_cell(38, 22));
  m.spawn_unit(0, "pawn", at_cell(2, 2));
  auto fog = std::make_unique<Fog>();
  fog->setup(m, Value());
  m.fog = std::move(fog);
  std::vector<Vec2> looks;
  map.cam = nullptr;
  map.view_rect = [] { return Rect(256, 128, 640, 384); };
  map.look_at = [&](Vec2 p) { looks.push_back(p); };
  map.redraw();
  EXPECT_EQ(dot_near(far_enemy->pos), nullptr);  // the match's own fog hides it
  EXPECT_EQ(map.dots().size(), 1u);
  const Vec2 k = map.scale();
  EXPECT_EQ(*map.view_frame(), Rect(256 * k.x, 128 * k.y, 640 * k.x, 384 * k.y));
  map.opens_big = false;
  EXPECT_TRUE(map.input(InputEvent::mouse_button(MouseButton::Left, true, map.rect.center())));
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0], Vec2(1280, 768));
}

TEST_F(MinimapFixture, ZeroSizesNeverDivide) {
  Match empty;
  empty.map.reset_grid(0, 0);
  map.game = &empty;  // a world of 0 x 0 pixels
  EXPECT_EQ(map.scale(), Vec2(0, 0));
  EXPECT_EQ(map.world_point(Vec2(100, 60)), Vec2(0, 0));
  map.game = &m;
  map.rect = Rect(1000, 20, 0, 0);
  EXPECT_EQ(map.scale(), Vec2(0, 0));
  EXPECT_EQ(map.world_point(Vec2(5, 5)), Vec2(0, 0));
}

// Events through the real input queue, as a device would send them.
class MinimapInput : public MinimapFixture {
 protected:
  void SetUp() override {
    MinimapFixture::SetUp();
    conn = queue.add_handler(10, [this](const InputEvent& e) { return map.input(e); });
    taps_c = map.tapped_small.connect([this] {
      ++taps;
      map.opens_big = false;  // the HUD opens the big form at once
    });
    rel_c = map.released.connect([this] {
      ++releases;
      map.opens_big = true;
    });
  }
  void send(const InputEvent& e) {
    queue.inject(e);
    queue.dispatch([this](const InputEvent& ev) {
      ++world_events;
      (void)ev;
      return false;
    });
  }

  InputQueue queue;
  Connection conn, taps_c, rel_c;
  int taps = 0, releases = 0, world_events = 0;
};

TEST_F(MinimapInput, SmallTapOpensOnceAndNeverMovesTheCamera) {
  map.opens_big = true;
  const Vec2 before = cam.position;
  const Vec2 p(1100, 80);
  // A touch tap: the touch and its made-up mouse twin.
  send(InputEvent::touch_down(0, p));
  send(InputEvent::touch_up(0, p));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(releases, 0);  // the twin's release did not reach the big form
  EXPECT_EQ(cam.position, before);
  EXPECT_FALSE(map.opens_big);
  // A mouse click on the small map: press and release, nothing to the world.
  map.opens_big = true;
  send(InputEvent::mouse_button(MouseButton::Left, true, p));
  send(InputEvent::mouse_button(MouseButton::Left, false, p));
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(cam.position, before);
  EXPECT_EQ(world_events, 0);
  // A release whose press began elsewhere opens nothing.
  map.opens_big = true;
  send(InputEvent::mouse_button(MouseButton::Left, true, Vec2(500, 500)));
  send(InputEvent::mouse_button(MouseButton::Left, false, p));
  EXPECT_EQ(taps, 2);
}

TEST_F(MinimapInput, BigMapSnapsFollowsAndReleases) {
  map.opens_big = false;
  map.rect = Rect(320, 160, 640, 400);
  cam.screen_size = Vec2(320, 180);  // a small view, so the centre is reachable
  // A press at the centre snaps to the world's centre.
  send(InputEvent::mouse_button(MouseButton::Left, true, Vec2(640, 360)));
  EXPECT_EQ(cam.position, Vec2(1280, 768));
  // A drag follows the pointer.
  send(InputEvent::mouse_motion(Vec2(480, 260), Vec2(-160, -100), button_bit(MouseButton::Left)));
  EXPECT_EQ(cam.position, Vec2(640, 384));
  // Dragged past the map's edge, the point stays on the map.
  send(InputEvent::mouse_motion(Vec2(100, 100), Vec2(-380, -160), button_bit(MouseButton::Left)));
  EXPECT_EQ(cam.position, cam.bounds.position() + cam.view_size() / 2.0);
  EXPECT_EQ(releases, 0);
  send(InputEvent::mouse_button(MouseButton::Left, false, Vec2(100, 100)));
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(world_events, 0);

  // By touch: one drag, one release, the twin acting on nothing.
  map.opens_big = false;
  send(InputEvent::touch_down(0, Vec2(640, 360)));
  EXPECT_EQ(cam.position, Vec2(1280, 768));
  send(InputEvent::touch_drag(0, Vec2(800, 460), Vec2(160, 100)));
  EXPECT_EQ(cam.position, Vec2(1920, 1152));
  send(InputEvent::touch_up(0, Vec2(800, 460)));
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(taps, 0);

  // Made-up mouse events alone never move the camera.
  map.opens_big = false;
  const Vec2 before = cam.position;
  InputEvent twin = InputEvent::mouse_button(MouseButton::Left, true, Vec2(400, 200));
  twin.emulated_from_touch = true;
  EXPECT_TRUE(map.input(twin));
  twin.pressed = false;
  EXPECT_TRUE(map.input(twin));
  EXPECT_EQ(cam.position, before);
  EXPECT_EQ(releases, 2);
}

TEST_F(MinimapInput, PointerOffTheMapPassesThrough) {
  map.opens_big = true;
  send(InputEvent::mouse_button(MouseButton::Left, true, Vec2(200, 200)));
  send(InputEvent::mouse_button(MouseButton::Left, false, Vec2(200, 200)));
  send(InputEvent::touch_down(0, Vec2(100, 600)));
  send(InputEvent::touch_up(0, Vec2(100, 600)));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(world_events, 4);  // two mouse, two touch (twins never reach the world)
  // On the map, the right button and the wheel are taken too.
  EXPECT_TRUE(map.input(InputEvent::mouse_button(MouseButton::Right, true, Vec2(1100, 80))));
  EXPECT_TRUE(map.input(InputEvent::mouse_wheel(1.0, Vec2(1100, 80))));
  EXPECT_FALSE(map.input(InputEvent::mouse_wheel(1.0, Vec2(100, 80))));
}

// A real skirmish under the map: the small form in the top-right corner and
// the big form in the middle over a dark shade, as the HUD shows them.
TEST(MinimapLook, SmallAndBigOverASkirmish) {
  Assets assets;
  register_builtin_assets(assets);
  SkirmishShowcase show(assets, computer_hooks());
  show.step(1.0);
  Fog fog;
  fog.setup(show.match, Value());
  test::DrawTarget target(1280, 720);
  ASSERT_TRUE(target.ok());
  std::filesystem::create_directories("artefacts");
  Minimap map;
  map.game = &show.match;
  map.cam = &show.cam;
  map.fog = &fog;
  map.enter();
  struct Shot {
    bool small;
    Rect rect;
    const char* file;
  };
  for (Shot s : {Shot{true, Rect(1280 - 8 - 150, 8, 150, 94), "artefacts/minimap_small.png"},
                 Shot{false, Rect(320, 130, 640, 400), "artefacts/minimap_big.png"}}) {
    map.opens_big = s.small;
    map.rect = s.rect;
    map.frame(0.0);
    Image world;
    ASSERT_TRUE(show.shot(target.canvas(), world));
    Canvas& c = target.canvas();
    if (!s.small) c.fill_rect(Rect(0, 0, 1280, 720), Color::rgba(0, 0, 0, 89));
    c.fill_rect(s.rect.grown(3), Color::hex("3b2a1e"));
    map.draw(c);
    const Image shot = target.all();
    std::string reason;
    EXPECT_TRUE(shot.save_png(s.file, reason)) << reason;
    // Terrain fills the frame; the own clan's dots and the camera frame are on it.
    ASSERT_FALSE(map.dots().empty());
    const Minimap::Dot& d = map.dots().front();
    EXPECT_TRUE(test::near_color(shot.get(static_cast<int>(s.rect.x + d.at.x), static_cast<int>(s.rect.y + d.at.y)),
                                 d.color, 12));
    ASSERT_TRUE(map.view_frame().has_value());
    const Rect v = *map.view_frame();
    EXPECT_TRUE(test::near_color(
        shot.get(static_cast<int>(s.rect.x + v.x + v.w / 2.0), static_cast<int>(s.rect.y + v.y + 0.5)),
        WHITE, 40));
  }
}

// The minimap inside an interface layer, as the HUD's frame holds it: a tap
// by touch opens once, a press on the big form moves the camera.
TEST_F(MinimapFixture, InsideAnInterfaceLayer) {
  InputQueue queue;
  gui::GuiLayer layer;
  layer.attach(queue, 10);
  layer.set_view_size(Vec2(1280, 720));
  auto& w = layer.base().make<MinimapWidget>();
  w.min_size = Vec2(200, 120);
  w.set_pin(1, 0, -8, 8);
  w.grow_h = gui::Grow::Begin;
  w.map.game = &m;
  w.map.cam = &cam;
  w.map.opens_big = true;
  w.map.enter();
  int taps = 0, releases = 0, world = 0;
  Connection a = w.map.tapped_small.connect([&] {
    ++taps;
    w.map.opens_big = false;
  });
  Connection b = w.map.released.connect([&] { ++releases; });
  auto send = [&](const InputEvent& e) {
    queue.inject(e);
    queue.dispatch([&](const InputEvent&) {
      ++world;
      return false;
    });
  };
  layer.layout();
  const Rect r = w.global_rect();
  ASSERT_EQ(r, Rect(1280 - 8 - 200, 8, 200, 120));
  const Vec2 before = cam.position;
  send(InputEvent::touch_down(0, r.center()));
  send(InputEvent::touch_up(0, r.center()));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(cam.position, before);
  // Now big: a click at its centre moves the camera to the world's centre
  // (the view is held inside the map's bounds) and the release closes it.
  cam.screen_size = Vec2(320, 180);
  send(InputEvent::mouse_button(MouseButton::Left, true, r.center()));
  EXPECT_EQ(cam.position, Vec2(1280, 768));
  send(InputEvent::mouse_button(MouseButton::Left, false, r.center()));
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(world, 0);
}

// In the HUD's frame: the map redraws on the HUD's frames, and a tap on the
// big map's shade closes it without pressing the Menu button under it.
TEST(MinimapInTheHud, RedrawsAndTheShadeTakesItsWholeTap) {
  test::HudRig r;
  HudMinimapFrame* f = r.hud->minimap.get();
  ASSERT_NE(f, nullptr);
  const int before = f->map().redraws();
  for (int i = 0; i < 64; ++i) r.step(1.0 / 64.0);
  EXPECT_GE(f->map().redraws() - before, 4);
  EXPECT_FALSE(f->map().dots().empty());
  ASSERT_TRUE(f->map().view_frame().has_value());

  gui::Widget* menu = r.hud->named("menu");
  ASSERT_NE(menu, nullptr);
  for (bool touch : {true, false}) {
    r.hud->set_map_mode(1);
    r.step();
    ASSERT_FALSE(f->global_rect().contains(r.centre(menu)));
    if (touch) {
      r.tap(menu);  // lands on the shade over the Menu button
    } else {
      r.click(menu);
    }
    r.step();
    EXPECT_EQ(r.hud->map_mode, 0) << touch;
    EXPECT_FALSE(r.m.paused) << touch;
    EXPECT_EQ(r.modal_button("Resume"), nullptr) << touch;
  }
  // With the big map closed the same tap opens the menu.
  r.tap(menu);
  r.step();
  EXPECT_NE(r.modal_button("Resume"), nullptr);
  EXPECT_EQ(r.world_events, 0);
}

}  // namespace
}  // namespace ewt
