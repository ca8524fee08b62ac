// The pieces the world view draws a battle with: the effect list and the
// presenter that feeds it, brightened frames for the flash and the
// selection, turned missile pictures, and the light an entity is drawn in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/assets.h"
#include "sim/building.h"
#include "sim/recording_presenter.h"
#include "sim/unit.h"
#include "world/bright_frames.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"
#include "world/effect_list.h"
#include "world/turned_pictures.h"
#include "world/view_presenter.h"
#include "world/world_view.h"

namespace ewt {
namespace {

// Built-in art, ready to use. The assets are registered before Art::init is given them, and a test
// keeps this object alive for as long as it draws on Art.
struct Built {
  Built() {
    register_builtin_assets(assets);
    Art::init(assets);
  }
  Assets assets;
};

TEST(EffectList, EachKindPlaysItsSheetOnceAndIsDropped) {
  Built art;
  struct Case {
    const char* kind;
    double fps;
    int size;  // frame size of its sheet
    double lift, scale;
  };
  const Case cases[] = {{"explosion", 14, 192, 0, 1},
                        {"dead", 10, 128, 30, 1},
                        {"heal", 18, 192, 0, 1},
                        {"splash", 18, 192, 0, 0.6},
                        {"dust", 14, 64, 0, 1}};
  for (const Case& c : cases) {
    EffectList list;
    ASSERT_TRUE(list.add(c.kind, Vec2(100, 100))) << c.kind;
    const EffectList::Running& r = list.running()[0];
    EXPECT_EQ(r.row->fps, c.fps) << c.kind;
    EXPECT_EQ(r.row->lift, c.lift) << c.kind;
    EXPECT_EQ(r.row->scale, c.scale) << c.kind;
    const int frames = r.set->frame_count("default");
    ASSERT_GT(frames, 1) << c.kind;
    EXPECT_EQ(r.set->frame("default", 0)->rect.w, c.size) << c.kind;
    if (std::string(c.kind) == "dead") {
      EXPECT_EQ(frames, 7) << "the first row's seven frames";
    }
    // An effect lives for its frame count divided by its rate. The dead sheet has 7 frames at 10 a
    // second: at 0.68 s it is on frame 6, and at 0.72 s it is gone. Stopping 0.02 s short lands on
    // the last frame in each case, as the shortest frame here lasts 1/18 s.
    const double length = frames / c.fps;
    list.advance(length - 0.02);
    ASSERT_EQ(list.running().size(), 1u) << c.kind << " still on its last frame";
    EXPECT_EQ(EffectList::frame_of(list.running()[0]), frames - 1) << c.kind;
    list.advance(0.04);
    EXPECT_TRUE(list.running().empty()) << c.kind << " dropped after " << length << " s";
  }
  EffectList list;
  // Kinds match exactly, so a capital letter or a trailing space makes one unknown. A known kind
  // at a position that is not a number is refused too, and a refused add leaves the list empty.
  for (const char* unknown : {"fire", "", "Explosion", "dead "}) EXPECT_FALSE(list.add(unknown, Vec2(0, 0))) << unknown;
  EXPECT_FALSE(list.add("dust", Vec2(NAN, 0)));
  EXPECT_TRUE(list.running().empty());
  // A flood keeps the newest.
  for (size_t i = 0; i < EffectList::MAX_RUNNING + 5; ++i) list.add("dust", Vec2(static_cast<double>(i), 0));
  ASSERT_EQ(list.running().size(), EffectList::MAX_RUNNING);
  EXPECT_EQ(list.running().back().pos.x, static_cast<double>(EffectList::MAX_RUNNING + 4));
  // The adds ran from x 0 to MAX_RUNNING + 4, so the five oldest, 0 to 4, made room.
  EXPECT_EQ(list.running().front().pos.x, 5.0);
}

// Calls go on to the inner presenter unfiltered: it hears the unknown effect as well, while the
// effect list takes just the kind it knows and ends with one entry.
TEST(ViewPresenter, PassesEverythingOnAndStartsEffects) {
  Built art;
  EffectList effects;
  ViewPresenter p(effects);
  RecordingPresenter rec;
  rec.hears = true;
  p.set_inner(&rec);
  p.effect("heal", Vec2(5, 5));
  p.effect("nothing", Vec2(5, 5));
  p.toast("hello");
  p.play("bow", Vec2(1, 1));
  p.forget(42);
  EXPECT_TRUE(p.can_hear(Vec2(0, 0)));
  rec.hears = false;
  EXPECT_FALSE(p.can_hear(Vec2(0, 0))) << "answers are the inner presenter's";
  EXPECT_EQ(rec.effects, (std::vector<std::string>{"heal", "nothing"}));
  EXPECT_EQ(rec.toasts, std::vector<std::string>{"hello"});
  EXPECT_EQ(rec.sounds, std::vector<std::string>{"bow"});
  EXPECT_EQ(rec.forgotten, std::vector<int64_t>{42});
  EXPECT_EQ(effects.running().size(), 1u);
  // Forwarding to itself would recurse without end, so set_inner must not keep its own address.
  // With no inner presenter, can_hear answers false.
  p.set_inner(&p);
  EXPECT_NE(p.inner(), &p) << "never its own inner presenter";
  p.set_inner(nullptr);
  EXPECT_FALSE(p.can_hear(Vec2(0, 0)));
}

// The view puts its presenter in front of the one the match has when the view is built, and its
// destructor puts that one back. The inner block ends the view's life so that the last check can
// see this.
TEST(WorldViewPresenter, InstalledInFrontOfTheMatchsAndGivenBack) {
  Built art;
  Defs::LOCAL = 0;
  Match m;
  m.setup("title", 4242);
  RecordingPresenter rec;
  m.set_presenter(&rec);
  {
    WorldView view(m, art.assets);
    EXPECT_EQ(&m.presenter(), &view.presenter());
    Unit* u = m.spawn_unit(0, "warrior", m.map.cell_center(m.map.base_cells[0]) + Vec2(200, 200));
    ASSERT_NE(u, nullptr);
    m.on_killed(*u, nullptr);
    m.end_frame();
    ASSERT_EQ(view.effects().running().size(), 1u);
    EXPECT_STREQ(view.effects().running()[0].row->kind, "dead");
    EXPECT_EQ(rec.effects, std::vector<std::string>{"dead"}) << "the scene's presenter still hears it";
    CameraRig cam;
    cam.take_state(m.cam);
    view.frame(2.0, cam);
    EXPECT_TRUE(view.effects().running().empty());
  }
  EXPECT_EQ(&m.presenter(), &rec) << "the old presenter is back once the view is gone";
}

// brighten takes a percentage, rounds, stops at 255 and leaves alpha alone: 200 at 160 would be
// 320 and becomes 255, and 1 at 180 is 1.8 and becomes 2.
TEST(BrightFrames, BrightenedOpaquePartOnlyMadeOnce) {
  struct Case {
    Color in;
    int factor;
    Color out;
  };
  const Case cases[] = {
      {Color::rgba(100, 200, 50, 255), 160, Color::rgba(160, 255, 80, 255)},
      {Color::rgba(10, 20, 30, 128), 130, Color::rgba(13, 26, 39, 128)},
      {Color::rgba(255, 0, 1, 9), 180, Color::rgba(255, 0, 2, 9)},
      {Color::rgba(77, 77, 77, 255), 100, Color::rgba(77, 77, 77, 255)},
  };
  for (const Case& c : cases) {
    const Color got = BrightFrames::brighten(c.in, c.factor);
    EXPECT_EQ(got.r, c.out.r);
    EXPECT_EQ(got.g, c.out.g);
    EXPECT_EQ(got.b, c.out.b);
    EXPECT_EQ(got.a, c.out.a);
  }
  // A 32 x 32 frame at (32, 0) of a sheet, with a 3 x 2 figure at (10, 20).
  auto sheet = std::make_shared<Image>(64, 32);
  for (int y = 20; y < 22; ++y)
    for (int x = 42; x < 45; ++x) sheet->set(x, y, Color::rgba(100, 100, 100));
  sheet->set(5, 5, Color::rgba(9, 9, 9));  // in the other frame
  const SpriteFrame f{sheet, Rect(32, 0, 32, 32)};
  BrightFrames bright;
  BrightFrames::Lit lit = bright.get(f, 1.6);
  ASSERT_NE(lit.image, nullptr);
  // The part is measured from the frame's corner, not the sheet's: x 42 less 32 is 10. The pixel
  // at (5, 5) lies outside the frame and must not widen it.
  EXPECT_EQ(lit.part, Rect(10, 20, 3, 2));
  EXPECT_EQ(lit.image->width(), 3);
  EXPECT_EQ(lit.image->get(2, 1).r, 160);
  EXPECT_EQ(bright.get(f, 1.6).image, lit.image) << "made once";
  EXPECT_NE(bright.get(f, 1.3).image, lit.image);
  EXPECT_EQ(bright.size(), 2u);
  const SpriteFrame blank{sheet, Rect(32, 0, 8, 8)};
  EXPECT_EQ(bright.get(blank, 1.6).image, nullptr) << "nothing to copy in a clear frame";
}

TEST(TurnedPictures, HeadingsPickTheNearestTurn) {
  struct Case {
    Vec2 heading;
    int step;
  };
  // Steps count from a heading to the right and grow clockwise on screen, as y points down. The
  // table needs STEPS to be a multiple of eight, or 45 degrees would not fall on the whole step q
  // / 2.
  const int q = TurnedPictures::STEPS / 4;
  const Case cases[] = {{{1, 0}, 0}, {{0, 1}, q}, {{-1, 0}, 2 * q}, {{0, -1}, 3 * q}, {{1, 1}, q / 2}, {{1, 0.01}, 0}};
  for (const Case& c : cases) EXPECT_EQ(TurnedPictures::step_of(c.heading), c.step) << c.heading.x << "," << c.heading.y;

  // A 10 x 2 bar with a red tip on its right end, turned a quarter down: the
  // tip ends up at the bottom.
  auto bar = std::make_shared<Image>(10, 2, Color::rgba(200, 200, 200));
  bar->fill_rect(8, 0, 2, 2, Color::rgba(255, 0, 0));
  const Image down = TurnedPictures::turn(*bar, q);
  ASSERT_EQ(down.width(), down.height());
  // The tip lies 3 to 5 px right of the bar's centre, so a quarter turn puts it as far below the
  // centre, and mid + 4 falls inside it.
  const int mid = down.width() / 2;
  EXPECT_EQ(down.get(mid, mid + 4).r, 255);
  EXPECT_EQ(down.get(mid, mid + 4).g, 0);
  EXPECT_EQ(down.get(mid, mid - 4).g, 200) << "the tail above";
  EXPECT_EQ(down.get(mid + 4, mid).a, 0) << "nothing left where the tip was";
  TurnedPictures turned;
  // The length of a heading does not matter, so (0, 3) and (0, 1) share a picture. A zero heading
  // gives back the very picture passed in, and that adds nothing to the size.
  auto a = turned.get(bar, Vec2(0, 3));
  EXPECT_EQ(turned.get(bar, Vec2(0, 1)), a) << "one picture per turn";
  EXPECT_EQ(turned.get(bar, Vec2(0, 0)), bar) << "no heading: upright";
  EXPECT_EQ(turned.size(), 1u);
}

// The cases fix an order: a target blink goes before the hit flash, and the hit flash before
// selection, which brightens buildings but not units. A blink in its off phase still holds the hit
// flash back, so flash 0.1 with target_flash 0.1 gives 1.0 and not 1.6.
TEST(WorldViewLight, FlashBlinkAndSelection) {
  Defs::LOCAL = 0;
  Match m;
  m.map.reset_grid(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) m.map.set_terrain(Cell(x, y), WorldMap::GROUND);
  m.map.build_path_grid();
  m.players.push_back(PlayerState::fresh("human"));
  Unit* u = m.spawn_unit(0, "warrior", WorldMap::cell_center(Cell(2, 2)));
  Building* b = m.spawn_building(0, "house", Cell(6, 6), true);
  ASSERT_NE(u, nullptr);
  ASSERT_NE(b, nullptr);
  struct Case {
    double flash, target_flash;
    bool selected;
    double unit_r, unit_g, building_r;
  };
  const Case cases[] = {
      {0.0, 0.0, false, 1.0, 1.0, 1.0},   {0.1, 0.0, false, 1.6, 1.6, 1.6},  // hit flash
      {0.0, 0.0, true, 1.0, 1.0, 1.3},                                     // units show a ring instead
      {0.1, 0.0, true, 1.6, 1.6, 1.6},                                     // the flash wins
      {0.1, 0.25, false, 1.8, 0.5, 1.8},  // blink on: the hit flash waits
      {0.1, 0.1, false, 1.0, 1.0, 1.0},   // blink off
  };
  for (const Case& c : cases) {
    for (Entity* e : {static_cast<Entity*>(u), static_cast<Entity*>(b)}) {
      e->flash = c.flash;
      e->target_flash = c.target_flash;
      e->selected = c.selected;
    }
    const WorldView::Shine us = WorldView::shine_of(*u), bs = WorldView::shine_of(*b);
    EXPECT_DOUBLE_EQ(us.r, c.unit_r) << c.flash << " " << c.target_flash << " " << c.selected;
    EXPECT_DOUBLE_EQ(us.g, c.unit_g) << c.flash << " " << c.target_flash << " " << c.selected;
    EXPECT_DOUBLE_EQ(bs.r, c.building_r) << c.flash << " " << c.target_flash << " " << c.selected;
  }
}

}  // namespace
}  // namespace ewt
