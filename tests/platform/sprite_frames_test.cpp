/*
 * Checks how named animations are cut from a sheet, how time picks a frame, and where that frame
 * lands on a canvas. The cutting and playback tests share one small sheet and compare only
 * indices, rectangles and image pointers. The drawing test uses a two-colour picture instead and
 * reads pixels back, because flip, tint and offset show only there.
 */
#include "platform/sprite_frames.h"

#include <gtest/gtest.h>

#include "draw_target.h"
#include "platform/animated_sprite.h"
#include "platform/draw_list.h"

namespace ewt {
namespace {

using test::DrawTarget;
using test::near_color;

// A sheet of 4 frames of 8 x 8 in two rows; frame i of row r is filled
// with a grey of 40 * (i + 1) + 100 * r.
std::shared_ptr<const Image> sheet() {
  auto img = std::make_shared<Image>(32, 16);
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 4; ++i) {
      // Row 0 gets greys 40, 80, 120, 160 and row 1 gets 70, 110, 150, 190: eight different
      // values, all within a byte.
      auto v = static_cast<uint8_t>(40 * (i + 1) + 30 * r);
      img->fill_rect(i * 8, r * 8, 8, 8, {v, v, v, 255});
    }
  return img;
}

TEST(SpriteFramesTest, StripsCutEqualFrames) {
  auto s = sheet();
  SpriteFrames set;
  EXPECT_TRUE(set.add_strip("idle", s, 8, 8, 10, true));
  // The last two arguments are the row and the frame count. Without a count the strip takes the
  // full width: 32 / 8 = 4 frames.
  EXPECT_TRUE(set.add_strip("attack", s, 8, 8, 12, false, 1, 3));
  EXPECT_EQ(set.frame_count("idle"), 4);
  EXPECT_EQ(set.frame_count("attack"), 3);
  ASSERT_NE(set.frame("attack", 2), nullptr);
  // Frame 2 of row 1: x = 2 * 8, y = 1 * 8.
  EXPECT_EQ(set.frame("attack", 2)->rect, Rect(16, 8, 8, 8));
  EXPECT_EQ(set.find("attack")->fps, 12);
  EXPECT_FALSE(set.find("attack")->loop);
  // Names keep the order they were added in; sorted, "attack" would come first.
  EXPECT_EQ(set.names(), (std::vector<std::string>{"idle", "attack"}));

  // Row 2 would start at y 16, where the sheet ends. A refused strip must not leave an empty entry
  // behind.
  EXPECT_FALSE(set.add_strip("bad_row", s, 8, 8, 10, true, 2));
  EXPECT_FALSE(set.add_strip("bad_size", s, 0, 8, 10, true));
  EXPECT_FALSE(set.add_strip("no_sheet", nullptr, 8, 8, 10, true));
  EXPECT_FALSE(set.has("bad_row"));
  EXPECT_EQ(set.frame("idle", 4), nullptr);
  EXPECT_EQ(set.frame("nope", 0), nullptr);
  EXPECT_EQ(set.frame_count("nope"), 0);
}

TEST(SpriteFramesTest, MappedReplacesEachPictureOnce) {
  auto s = sheet();
  SpriteFrames set;
  set.add_strip("idle", s, 8, 8, 10, true);
  set.add_frame("single", std::make_shared<Image>(3, 3));
  int calls = 0;
  SpriteFrames copy = set.mapped([&](const std::shared_ptr<const Image>& img) {
    ++calls;
    return std::make_shared<const Image>(img->resized(img->width(), img->height(), false));
  });
  // Five frames use two distinct pictures, so the function runs twice and frames that shared a
  // picture still share its replacement.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(copy.frame("idle", 0)->image, copy.frame("idle", 3)->image);
  EXPECT_NE(copy.frame("idle", 0)->image, s);
  EXPECT_EQ(copy.frame("single", 0)->rect, Rect(0, 0, 3, 3));
}

TEST(AnimatedSpriteTest, FramesFollowTime) {
  auto set = std::make_shared<SpriteFrames>();
  set->add_strip("run", sheet(), 8, 8, 10, true);           // 4 frames, loops
  set->add_strip("attack", sheet(), 8, 8, 10, false, 1, 3);  // 3 frames, once
  AnimatedSprite spr(set);
  spr.play("run");
  // At 10 frames a second the index is the whole part of t * 10; "run" wraps it at 4 and "attack"
  // holds it at 2. For t = 1.25 that is 12, so run shows 0 and attack 2.
  struct Case {
    double t;
    int run, attack;
  } cases[] = {{0.0, 0, 0}, {0.05, 0, 0}, {0.1, 1, 1}, {0.25, 2, 2}, {0.35, 3, 2}, {0.4, 0, 2}, {1.25, 0, 2}};
  for (const auto& c : cases) {
    spr.play("run");
    EXPECT_EQ(spr.frame_at(c.t), c.run) << c.t;
    spr.play("attack");
    EXPECT_EQ(spr.frame_at(c.t), c.attack) << c.t;
  }
}

TEST(AnimatedSpriteTest, OnceStopsOnTheLastFrameAndFinishes) {
  auto set = std::make_shared<SpriteFrames>();
  set->add_strip("run", sheet(), 8, 8, 10, true);
  set->add_strip("attack", sheet(), 8, 8, 10, false, 1, 3);
  AnimatedSprite spr(set);
  spr.play("attack");
  // The clock adds up to 0.15, 0.29 and 0.31 s; three frames of 0.1 s end at 0.3, between the last
  // two steps.
  spr.advance(0.15);
  EXPECT_EQ(spr.frame(), 1);
  EXPECT_FALSE(spr.finished());
  spr.advance(0.14);
  EXPECT_EQ(spr.frame(), 2);
  EXPECT_FALSE(spr.finished()) << "the last frame still shows for its time";
  spr.advance(0.02);
  EXPECT_TRUE(spr.finished());
  spr.advance(5);
  EXPECT_EQ(spr.frame(), 2);

  spr.play("attack");
  EXPECT_TRUE(spr.finished()) << "playing the current one again does not restart it";
  spr.play("attack", true);
  EXPECT_FALSE(spr.finished());
  EXPECT_EQ(spr.frame(), 0);

  spr.play("run");
  // 100.05 s is 1000.5 frames, and 1000 is a multiple of 4. The half frame keeps rounding from
  // tipping the index.
  spr.advance(100.05);
  EXPECT_FALSE(spr.finished()) << "loops never finish";
  EXPECT_EQ(spr.frame(), 0);
  // Neither step may move the clock; a NaN added to it would spoil each later frame.
  spr.advance(std::nan(""));
  spr.advance(-1);
  EXPECT_EQ(spr.frame(), 0);

  spr.play("missing");
  EXPECT_EQ(spr.current_frame(), nullptr);
  EXPECT_EQ(spr.animation(), "missing");
}

TEST(SpriteFramesTest, DrawsOnTheFeetLineWithTintAndFlip) {
  DrawTarget t(160, 120);
  ASSERT_TRUE(t.ok());
  Canvas& c = t.canvas();
  c.clear({0, 0, 0, 255});
  // A 10 x 20 frame: red left column, green elsewhere; feet at y 16.
  auto img = std::make_shared<Image>(10, 20, Color{0, 255, 0, 255});
  img->fill_rect(0, 0, 1, 20, {255, 0, 0, 255});
  SpriteFrames set;
  set.add_frame("idle", img);
  set.set_feet_y(16);
  Rect r = set.frame_rect(*set.frame("idle", 0), {50, 50}, {});
  // Centred on x: 50 - 10 / 2 = 45. The feet line meets y 50: 50 - 16 = 34.
  EXPECT_EQ(r, Rect(45, 34, 10, 20));
  set.draw(c, "idle", 0, {50, 50});
  EXPECT_TRUE(near_color(t.pixel(45, 40), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(near_color(t.pixel(54, 53), {0, 255, 0, 255}, 0));
  EXPECT_TRUE(near_color(t.pixel(50, 54), {0, 0, 0, 255}, 0)) << "nothing below the frame's bottom";

  SpriteDraw how;
  how.scale = 2;
  how.flip_h = true;
  how.tint = {128, 128, 128, 255};
  how.offset = {-3, 0};  // mirrored with the frame: moves right
  set.draw(c, "idle", 0, {100, 60}, how);
  // 20 x 40 from x 90 to 110, moved by the mirrored offset of +6; red now on the right.
  EXPECT_TRUE(near_color(t.pixel(115, 40), {128, 0, 0, 255}, 1));
  EXPECT_TRUE(near_color(t.pixel(97, 40), {0, 128, 0, 255}, 1));
  EXPECT_TRUE(near_color(t.pixel(95, 40), {0, 0, 0, 255}, 0));

  // Through a draw list, placed the same way.
  DrawList list;
  list.add_frame(50, set, *set.frame("idle", 0), {20, 100});
  list.draw(c);
  // The frame's left edge is 20 - 5 = 15 and its top 100 - 16 = 84, so this pixel is in the red
  // column.
  EXPECT_TRUE(near_color(t.pixel(15, 90), {255, 0, 0, 255}, 0));
}

}  // namespace
}  // namespace ewt
