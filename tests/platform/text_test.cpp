/*
 * Draws text through a Canvas and judges it by counting pixels that differ from a black
 * background, which avoids depending on exact glyph shapes. Measured sizes serve as the expected
 * boxes, so measuring and drawing are checked against each other. The fixture insists on the
 * game's font, while the last test uses a path without a file to check the fallback.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include "draw_target.h"

namespace ewt {
namespace {

using test::DrawTarget;

constexpr Color BG = Color::rgba(0, 0, 0, 255);

// Pixels of the rectangle that differ from the background.
int inked(const Image& img, int x0, int y0, int x1, int y1) {
  // x1 and y1 are excluded, so boxes that share an edge count no pixel twice.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!(img.get(x, y) == BG)) ++n;
  return n;
}

// A fatal failure in SetUp skips the test body, so no test draws without a target or a font.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t.canvas().font().available()) << "the game's font " << EWT_FONT_PATH << " must be installed";
    t.canvas().clear(BG);
  }
  DrawTarget t{400, 200};
};

TEST_F(TextTest, TextInksOnlyItsMeasuredBox) {
  Canvas& c = t.canvas();
  Vec2 size = c.measure_text("Wood 120", 20);
  EXPECT_GT(size.x, 60);
  EXPECT_GT(size.y, 18);
  EXPECT_GT(c.measure_text("Wood 1200", 20).x, size.x);
  // Twice the size should be about twice the width; 1.8 leaves slack for rounding to whole pixels.
  EXPECT_GT(c.measure_text("Wood 120", 40).x, size.x * 1.8);

  c.draw_text("Wood 120", {50, 40}, 20, {255, 255, 255, 255});
  Image shot = t.all();
  int x1 = 50 + static_cast<int>(size.x), y1 = 40 + static_cast<int>(size.y);
  EXPECT_GT(inked(shot, 50, 40, x1, y1), 40);
  // Four strips, above, below, right and left, cover everything outside the measured box.
  EXPECT_EQ(inked(shot, 0, 0, 400, 40), 0);
  EXPECT_EQ(inked(shot, 0, y1, 400, 200), 0);
  EXPECT_EQ(inked(shot, x1, 0, 400, 200), 0);
  EXPECT_EQ(inked(shot, 0, 0, 50, 200), 0);
}

TEST_F(TextTest, AlignmentAndColour) {
  Canvas& c = t.canvas();
  Vec2 size = c.measure_text("Gold", 24);
  c.draw_text("Gold", {200, 20}, 24, {255, 0, 0, 255}, TextAlign::Right);
  c.draw_text("Gold", {200, 100}, 24, {0, 255, 0, 255}, TextAlign::Center);
  Image shot = t.all();
  // Starts at 201 to allow one column of edge blending at the anchor.
  EXPECT_EQ(inked(shot, 201, 0, 400, 80), 0) << "right-aligned text ends at x";
  EXPECT_GT(inked(shot, 200 - static_cast<int>(size.x), 20, 200, 80), 20);
  int half = static_cast<int>(size.x / 2);
  EXPECT_GT(inked(shot, 200 - half, 100, 200, 160), 10);
  EXPECT_GT(inked(shot, 200, 100, 200 + half, 160), 10);
  EXPECT_EQ(inked(shot, 0, 100, 200 - half - 1, 200), 0);
  // The fully covered pixels carry the colour asked for.
  int red = 0, other = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 100; x < 201; ++x) {
      Color p = shot.get(x, y);
      // Blended edges over black are a darker red and are not counted here, but even they must
      // hold no green or blue.
      if (p.r == 255) ++red;
      if (p.g > 0 || p.b > 0) ++other;
    }
  EXPECT_GT(red, 10);
  EXPECT_EQ(other, 0);
}

TEST_F(TextTest, InterfaceSymbolsAreInTheFont) {
  Canvas& c = t.canvas();
  struct Symbol {
    const char* utf8;
    char32_t code;
  } symbols[] = {{"\u2714", U'\u2714'}, {"\u25B8", U'\u25B8'}, {"\u25BE", U'\u25BE'},
                 {"\u2022", U'\u2022'}, {"\u00B7", U'\u00B7'}, {"\u00D7", U'\u00D7'}};
  int x = 10;
  for (const auto& s : symbols) {
    // The lookup goes by code point and the drawing by UTF-8 text, so both ways to the glyph are
    // covered.
    EXPECT_TRUE(c.font().has_glyph(s.code, 32)) << s.utf8;
    Vec2 size = c.measure_text(s.utf8, 32);
    c.draw_text(s.utf8, {static_cast<double>(x), 10}, 32, {255, 255, 255, 255});
    Image shot = t.all();
    EXPECT_GT(inked(shot, x, 10, x + static_cast<int>(size.x) + 1, 10 + static_cast<int>(size.y) + 1), 0) << s.utf8;
    x += 50;
  }
  EXPECT_FALSE(c.font().has_glyph(U'\uE000', 32)) << "a private-use code point has no glyph";
}

TEST_F(TextTest, RunCacheIsBounded) {
  Canvas& c = t.canvas();
  c.font().set_cache_limit(3);
  // Five different strings in six draws, against a limit of three.
  for (const char* s : {"one", "two", "three", "four", "five", "four"}) c.draw_text(s, {0, 0}, 12, WHITE);
  EXPECT_EQ(c.font().cached_runs(), 3u);
  c.draw_text("five", {0, 0}, 12, {255, 0, 0, 255});  // the colour does not need a run of its own
  c.draw_text("five", {0, 0}, 13, WHITE);
  EXPECT_EQ(c.font().cached_runs(), 3u);
  c.draw_text("", {0, 0}, 12, WHITE);
  EXPECT_EQ(c.measure_text("", 12).x, 0);
}

TEST(FontTest, MissingFileWarnsOnceAndDrawsNothing) {
  DrawTarget t(64, 64);
  ASSERT_TRUE(t.ok());
  // Two fonts on one path: the warning belongs to the path, not to the object. Both exist before
  // the capture starts, so it must come at first use and not from the constructor.
  Font a("/nonexistent/fonts/NoSuch.ttf");
  Font b("/nonexistent/fonts/NoSuch.ttf");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(a.available());
  EXPECT_FALSE(b.available());
  std::string err = ::testing::internal::GetCapturedStderr();
  size_t first = err.find("missing font");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("missing font", first + 1), std::string::npos) << "only one warning: " << err;
  // A run without a texture lets a caller skip drawing; the size below is an estimate.
  EXPECT_EQ(a.run(t.canvas().renderer(), "hello", 16).texture, nullptr);
  Vec2 guess = a.measure("hello", 16);
  EXPECT_GT(guess.x, 16) << "layouts still get a size";
  EXPECT_GT(guess.y, 0);
  EXPECT_FALSE(a.has_glyph(U'A', 16));
}

}  // namespace
}  // namespace ewt
