// The generated interface sheets keep the layouts the widget kit cuts.
#include <gtest/gtest.h>

#include <string>

#include "world/stand_in/stand_in_interface.h"

namespace ewt {
namespace {

// The range is half-open, x0 up to but not including x1, and is checked over the full height. One
// pixel with any alpha fails it, however faint.
bool clear_columns(const Image& img, int x0, int x1) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (img.get(x, y).a != 0) return false;
  return true;
}
bool clear_rows(const Image& img, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.get(x, y).a != 0) return false;
  return true;
}

// Two frame layouts are covered: 448 px sheets with 128 px outer pieces and 320 px sheets with 64
// px ones, both with a 64 px middle and 64 px gutters.
TEST(StandInInterface, FrameSheetsLeaveTheirGuttersEmpty) {
  struct Case {
    const char* path;
    int size;
  };
  for (Case c : {Case{"ui/papers/RegularPaper.png", 448}, Case{"ui/wood_table/WoodTable.png", 448},
                 Case{"ui/banners/Banner.png", 448}, Case{"ui/buttons/BigBlueButton_Regular.png", 320},
                 Case{"ui/buttons/BigRedButton_Pressed.png", 320},
                 Case{"ui/buttons/SmallBlueSquareButton_Pressed.png", 320},
                 Case{"ui/buttons/SmallRedSquareButton_Regular.png", 320}}) {
    Image img = make_stand_in_interface(std::string("assets/") + c.path);
    ASSERT_EQ(img.width(), c.size) << c.path;
    ASSERT_EQ(img.height(), c.size) << c.path;
    // a and b are where the two gutters start. At 448 the pieces span 0-128, 192-256 and 320-448,
    // leaving gutters at 128 and 256; at 320 they span 0-64, 128-192 and 256-320, leaving 64 and
    // 192.
    const int a = c.size == 448 ? 128 : 64, b = c.size == 448 ? 256 : 192;
    EXPECT_TRUE(clear_columns(img, a, a + 64) && clear_columns(img, b, b + 64)) << c.path;
    EXPECT_TRUE(clear_rows(img, a, a + 64) && clear_rows(img, b, b + 64)) << c.path;
    // The probe lands at 214 for 448 and 150 for 320, inside the middle piece both times. Without
    // it a fully transparent sheet would pass the gutter checks.
    EXPECT_NE(img.get(c.size / 2 - 10, c.size / 2 - 10).a, 0) << c.path;  // the middle piece is there
  }
}

TEST(StandInInterface, StripSheetsHoldOneRowPerColourInsideItsBand) {
  Image rib = make_stand_in_interface("ui/ribbons/SmallRibbons.png");
  ASSERT_EQ(rib.width(), 320);
  ASSERT_EQ(rib.height(), 640);  // rows 0..9 of 64
  EXPECT_TRUE(clear_columns(rib, 64, 128) && clear_columns(rib, 192, 256));
  Image sw = make_stand_in_interface("ui/swords/Swords.png");
  ASSERT_EQ(sw.width(), 448);
  ASSERT_EQ(sw.height(), 640);  // rows 0..4 of 128
  EXPECT_TRUE(clear_columns(sw, 128, 192) && clear_columns(sw, 256, 320));
  for (int row = 0; row < 5; ++row) {
    EXPECT_NE(sw.get(210, row * 128 + 64).a, 0) << row;  // the blade crosses the kept middle
    EXPECT_EQ(sw.get(210, row * 128 + 2).a, 0) << row;   // rows never bleed into each other
  }
  // Row colours differ; row 4 (the disabled plate) is grey.
  Color r0 = sw.get(210, 50), r4 = sw.get(210, 4 * 128 + 50);
  EXPECT_NE(r0, r4);
  // Only red against blue is compared, so a strong tint either way fails, while green goes
  // unchecked.
  EXPECT_LT(std::abs(int(r4.r) - int(r4.b)), 20);
}

TEST(StandInInterface, SpreadingKeepsThePiecesInOrder) {
  Image body(192, 100);
  // Red stores the source column, so each output pixel tells where it came from; 191 still fits in
  // a byte.
  for (int x = 0; x < 192; ++x) body.set(x, 0, Color::rgba(static_cast<uint8_t>(x), 0, 0));
  Image out = spread_over_gutters(body, false);
  ASSERT_EQ(out.width(), 320);
  ASSERT_EQ(out.height(), 100);
  // Three 64 px pieces move apart by one 64 px gutter each: source 63 stays, 64 lands on 128 and
  // 128 lands on 256. Column 100 lies in the first gutter.
  EXPECT_EQ(out.get(63, 0).r, 63);
  EXPECT_EQ(out.get(128, 0).r, 64);
  EXPECT_EQ(out.get(256, 0).r, 128);
  EXPECT_EQ(out.get(100, 0).a, 0);
  EXPECT_TRUE(make_stand_in_interface("ui/nothing.png").empty());
}

}  // namespace
}  // namespace ewt
