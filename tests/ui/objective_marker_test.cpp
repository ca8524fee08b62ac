#include "ui/objective_marker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/draw_target.h"

namespace ewt {
namespace {

TEST(ObjectiveMarker, ArrowAtClockZero) {
  const auto pts = ObjectiveMarker::arrow(0.0);
  const Vec2 want[7] = {{0, 0}, {-34, -40}, {-14, -40}, {-14, -84}, {14, -84}, {14, -40}, {34, -40}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pts[static_cast<size_t>(i)], want[i]) << i;
  // The halo is the arrow grown about the point 42 px above the tip.
  const auto halo = ObjectiveMarker::halo(0.0, 1.5);
  EXPECT_EQ(halo[0], Vec2(0, 21));
  EXPECT_EQ(halo[3], Vec2(-21, -105));
  // At clock 0 the glow is half: the fill a quarter of the way to the glow colour.
  EXPECT_DOUBLE_EQ(ObjectiveMarker::glow(0.0), 0.5);
  EXPECT_EQ(ObjectiveMarker::fill(0.0), Color::rgba(248, 207, 94));
  EXPECT_NEAR(ObjectiveMarker::halo_alpha(0.0)[0], 0.12 * 0.8, 1e-12);
  EXPECT_NEAR(ObjectiveMarker::halo_alpha(0.0)[1], 0.22 * 0.8, 1e-12);
  // It bobs by up to 10 px.
  EXPECT_NEAR(ObjectiveMarker::arrow(3.14159265358979 / 10.0)[0].y, 10.0, 1e-9);
}

TEST(ObjectiveMarker, EmptyTextHidesOnlyTheCaption) {
  ObjectiveMarker m;
  EXPECT_FALSE(m.visible);  // starts hidden
  m.visible = true;
  m.set_text("Build here");
  EXPECT_TRUE(m.caption_visible());
  m.set_text("");
  EXPECT_FALSE(m.caption_visible());
  EXPECT_TRUE(m.visible);

  // Drawn: the arrow shows without a caption; with one, text above it.
  test::DrawTarget target(400, 300);
  ASSERT_TRUE(target.ok());
  Canvas& c = target.canvas();
  c.set_camera(Vec2(0, -60), 1.0);  // the marker's point 60 px below the centre
  m.position = Vec2(0, 0);
  auto draw = [&] {
    c.clear(Color::hex("4f7a3a"));
    m.draw(c);
    return target.all();
  };
  const Image bare = draw();
  const Vec2 shaft = c.world_to_screen(Vec2(0, -60));
  EXPECT_TRUE(test::near_color(bare.get(static_cast<int>(shaft.x), static_cast<int>(shaft.y)),
                               ObjectiveMarker::fill(0.0), 10));
  const Vec2 caption = c.world_to_screen(Vec2(0, -112));
  EXPECT_EQ(bare.get(static_cast<int>(caption.x), static_cast<int>(caption.y)), Color::hex("4f7a3a"));
  m.set_text("Gold");
  const Image captioned = draw();
  int changed = 0;
  for (int x = static_cast<int>(caption.x) - 40; x < static_cast<int>(caption.x) + 40; ++x)
    for (int y = static_cast<int>(caption.y) - 16; y < static_cast<int>(caption.y) + 16; ++y)
      changed += captioned.get(x, y) != bare.get(x, y) ? 1 : 0;
  EXPECT_GT(changed, 100);
  m.visible = false;
  const Image hidden = draw();
  EXPECT_EQ(hidden.get(static_cast<int>(shaft.x), static_cast<int>(shaft.y)), Color::hex("4f7a3a"));
}

TEST(ObjectiveMarkerLook, MarkerWithCaption) {
  test::DrawTarget target(640, 360);
  ASSERT_TRUE(target.ok());
  std::filesystem::create_directories("artefacts");
  ObjectiveMarker m;
  m.visible = true;
  m.position = Vec2(500, 400);
  m.set_text("Build here");
  m.frame(0.3);
  Canvas& c = target.canvas();
  c.set_camera(Vec2(500, 340), 1.0);
  c.clear(Color::hex("4f7a3a"));
  c.set_world_space(true);
  c.fill_rect(Rect(436, 400, 128, 64), Color::hex("6f9a4a"));  // the cell it points at
  c.set_world_space(false);
  m.draw(c);
  std::string reason;
  EXPECT_TRUE(target.all().save_png("artefacts/objective_marker.png", reason)) << reason;
}

}  // namespace
}  // namespace ewt
