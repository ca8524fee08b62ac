#include "ui/hint_arrow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/draw_target.h"
#include "platform/gui_layer.h"
#include "ui/hud.h"
#include "ui/hud_fixture.h"

namespace ewt {
namespace {

constexpr Vec2 SCREEN{1280, 720};

TEST(HintArrow, PlacementByWhereTheTargetSits) {
  struct Case {
    const char* where;
    Rect target;
    Vec2 tip;
    Vec2 dir;
  };
  const Case cases[] = {
      // The quick bar in the left column: on its right, pointing left.
      {"left column", Rect(10, 400, 80, 80), Vec2(96, 440), Vec2(1, 0)},
      // An action button in the bottom-right corner: on its left, pointing right.
      {"bottom right", Rect(1100, 600, 80, 80), Vec2(1094, 640), Vec2(-1, 0)},
      // A group button in the top bar: below it, pointing up.
      {"top bar", Rect(400, 60, 60, 40), Vec2(430, 106), Vec2(0, 1)},
      // The minimap frame, top right but above half the height: below it.
      {"minimap", Rect(1120, 10, 150, 94), Vec2(1195, 110), Vec2(0, 1)},
      // A button in the middle of the bottom panel: above it, pointing down.
      {"centre", Rect(600, 600, 80, 80), Vec2(640, 594), Vec2(0, -1)},
  };
  for (const Case& c : cases) {
    const HintArrow::Placement p = HintArrow::place(c.target, SCREEN, 0.0);
    EXPECT_EQ(p.tip, c.tip) << c.where;
    EXPECT_EQ(p.dir, c.dir) << c.where;
  }
  // The bob moves the tip away from the target along the arrow.
  EXPECT_EQ(HintArrow::place(Rect(10, 400, 80, 80), SCREEN, 8.0).tip, Vec2(104, 440));
  EXPECT_EQ(HintArrow::place(Rect(600, 600, 80, 80), SCREEN, -8.0).tip, Vec2(640, 602));
}

TEST(HintArrow, PolygonRunsFromTheTipToTheTail) {
  const auto pts = HintArrow::polygon({Vec2(100, 200), Vec2(1, 0)});
  const Vec2 want[7] = {{100, 200}, {132, 226}, {132, 210}, {166, 210}, {166, 190}, {132, 190}, {132, 174}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pts[static_cast<size_t>(i)], want[i]) << i;
}

TEST(HintArrow, ShowsOnlyWhileItsTargetExistsAndShows) {
  struct Widget {
    Rect rect{20, 300, 80, 80};
    bool shown = true;
  };
  auto w = std::make_shared<Widget>();
  HintArrow arrow;
  EXPECT_FALSE(arrow.has_target());
  std::weak_ptr<Widget> weak = w;
  arrow.set_target([weak]() -> std::optional<Rect> {
    auto t = weak.lock();
    if (!t || !t->shown) return std::nullopt;
    return t->rect;
  });
  arrow.frame(0.016, SCREEN);
  EXPECT_TRUE(arrow.visible());
  w->shown = false;  // hidden (or a parent hidden)
  arrow.frame(0.016, SCREEN);
  EXPECT_FALSE(arrow.visible());
  w->shown = true;
  arrow.frame(0.016, SCREEN);
  ASSERT_TRUE(arrow.visible());
  // It follows the target and bobs with its clock.
  w->rect = Rect(40, 300, 80, 80);
  arrow.frame(0.016, SCREEN);
  EXPECT_NEAR(arrow.placement()->tip.x, 126 + 8 * std::sin(6 * arrow.clock()), 1e-9);
  w.reset();  // freed
  arrow.frame(0.016, SCREEN);
  EXPECT_FALSE(arrow.visible());
  arrow.set_target({});
  arrow.frame(0.016, SCREEN);
  EXPECT_FALSE(arrow.visible());
}

TEST(HintArrow, FollowsAKitWidgetByItsHandle) {
  gui::GuiLayer layer;
  layer.set_view_size(SCREEN);
  auto& column = layer.base().make<gui::Widget>();
  column.set_pin(0, 0, 10, 400);
  auto& button = column.make<gui::Widget>();
  button.min_size = Vec2(80, 80);
  layer.layout();
  HintArrow arrow;
  arrow.set_target(HintArrow::follow(button.ref()));
  arrow.frame(0.0, SCREEN);
  ASSERT_TRUE(arrow.visible());
  EXPECT_EQ(arrow.placement()->tip, Vec2(96, 440));
  column.visible = false;  // a hidden parent hides it
  arrow.frame(0.0, SCREEN);
  EXPECT_FALSE(arrow.visible());
  column.visible = true;
  arrow.frame(0.0, SCREEN);
  EXPECT_TRUE(arrow.visible());
  button.queue_free();
  layer.end_frame();  // freed
  arrow.frame(0.0, SCREEN);
  EXPECT_FALSE(arrow.visible());
}

TEST(HintArrowLook, AtAButtonAndAtTheMinimapFrame) {
  test::DrawTarget target(1280, 720);
  ASSERT_TRUE(target.ok());
  std::filesystem::create_directories("artefacts");
  struct Shot {
    Rect widget;
    const char* file;
  };
  for (Shot s : {Shot{Rect(12, 420, 80, 80), "artefacts/hint_arrow_plain_button.png"},
                 Shot{Rect(1118, 8, 150, 94), "artefacts/hint_arrow_plain_minimap.png"}}) {
    HintArrow arrow;
    arrow.set_target([r = s.widget]() -> std::optional<Rect> { return r; });
    arrow.frame(0.0, SCREEN);
    Canvas& c = target.canvas();
    c.clear(Color::hex("4f7a3a"));
    c.fill_rect(s.widget, Color::hex("3f6fb5"));
    arrow.draw(c);
    // Gold inside the arrow's shaft.
    const auto pts = HintArrow::polygon(*arrow.placement());
    const Vec2 shaft = (pts[2] + pts[4]) / 2.0;
    EXPECT_TRUE(test::near_color(target.pixel(static_cast<int>(shaft.x), static_cast<int>(shaft.y)),
                                 HintArrow::FILL, 8));
    Image shot = target.all();
    std::string reason;
    EXPECT_TRUE(shot.save_png(s.file, reason)) << reason;
  }
}

// The HUD's pointer: point_at_button aims the arrow at its named widgets.
TEST(HintArrowInTheHud, PointsAtNamedButtonsAndTheMinimapFrame) {
  test::HudRig r;
  std::filesystem::create_directories("artefacts");
  struct Case {
    const char* name;
    bool shown;
    Vec2 dir;
    const char* shot;
  };
  const Case cases[] = {
      {"build", true, Vec2(1, 0), "artefacts/hint_arrow_button.png"},   // the quick bar, left column
      {"map", true, Vec2(0, 1), "artefacts/hint_arrow_minimap.png"},    // the top-right corner: below it
      {"group1", true, Vec2(1, 0), nullptr},  // top left: the left-column rule comes first
      {"attack", false, Vec2(), nullptr},                                // no Attack button on the desktop
      {"nonsense", false, Vec2(), nullptr},
  };
  for (const Case& c : cases) {
    r.hud->point_at_button(c.name);
    r.step();
    ASSERT_NE(r.hud->hint, nullptr);
    EXPECT_EQ(r.hud->hint->visible(), c.shown) << c.name;
    if (!c.shown) continue;
    EXPECT_EQ(r.hud->hint->placement()->dir, c.dir) << c.name;
    if (c.shot) {
      std::string reason;
      EXPECT_TRUE(r.shot().save_png(c.shot, reason)) << reason;
    }
  }
  // A target that hides takes the arrow with it, and brings it back.
  r.hud->point_at_button("build");
  r.step();
  r.hud->set_cinematic(true);  // the quick bar goes transparent, the corner hides
  r.hud->point_at_button("map");
  r.step();
  EXPECT_FALSE(r.hud->hint->visible());
  r.hud->set_cinematic(false);
  r.step();
  EXPECT_TRUE(r.hud->hint->visible());
}

}  // namespace
}  // namespace ewt
