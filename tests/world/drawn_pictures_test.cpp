/*
 * Paints small pictures in memory and compares single pixels, sizes and whole rows with fixed
 * expectations. The basic shapes (outline, box, ellipse, polygon) come first, then the finished
 * pictures made of them and of source sheets. Those sheets are flat fills, each in its own colour,
 * so the colour of a pixel tells which source it came from and which layer was drawn last. Moving
 * a part by a pixel or changing the drawing order can therefore fail a probe here.
 */
#include "world/drawn_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw_target.h"

namespace ewt {
namespace {

using test::near_color;
using DP = DrawnPictures;

constexpr Color RED = Color::rgba(200, 30, 30);

// The 5 x 5 picture as text: '#' opaque ink, 'o' other opaque, '.' clear.
std::vector<std::string> rows_of(const Image& img) {
  std::vector<std::string> out;
  for (int y = 0; y < img.height(); ++y) {
    std::string row;
    for (int x = 0; x < img.width(); ++x) {
      const Color c = img.get(x, y);
      // Only alpha 0 prints as clear, so a faint translucent pixel shows up as 'o'.
      row += c.a == 0 ? '.' : (c == DP::INK ? '#' : 'o');
    }
    out.push_back(row);
  }
  return out;
}

TEST(DrawnPicturesTest, OutlineGrowsOnePixelPerPass) {
  Image img(5, 5);
  img.set(2, 2, RED);
  // Ink goes to the four direct neighbours and not to the diagonals. Ink laid during a pass must
  // not spread further in that same pass, or one red pixel would give more than a plus sign.
  DP::outline(img);
  EXPECT_EQ(rows_of(img), (std::vector<std::string>{".....", "..#..", ".#o#.", "..#..", "....."}));
  // The ink of the first pass now counts as solid, so the plus grows into a diamond.
  DP::outline(img);
  EXPECT_EQ(rows_of(img), (std::vector<std::string>{"..#..", ".###.", "##o##", ".###.", "..#.."}));
  // Half-transparent pixels count as empty and get outlined themselves.
  Image soft(5, 5);
  // Alpha 128 is the lowest that counts as solid and 127 the highest that counts as empty.
  soft.set(2, 2, RED.with_alpha(128));
  soft.set(1, 2, RED.with_alpha(127));
  DP::outline(soft);
  EXPECT_EQ(soft.get(1, 2), DP::INK);
  EXPECT_EQ(soft.get(2, 2), RED.with_alpha(128));
  // Its neighbour (1, 2) was empty when the pass began, so nothing reaches this pixel.
  EXPECT_EQ(soft.get(0, 2).a, 0);
}

TEST(DrawnPicturesTest, BoxesHaveATwoPixelInkFrame) {
  struct Case {
    int w, h;
    std::vector<std::string> want;
  };
  // The body is what remains after 2 px on each side: one pixel of a 5 x 5 box, and nothing at a
  // width of 4.
  const Case cases[] = {
      {5, 5, {"#####", "#####", "##o##", "#####", "#####"}},
      {3, 3, {"###..", "###..", "###..", ".....", "....."}},  // under 4 px: all ink
      {4, 5, {"####.", "####.", "####.", "####.", "####."}},
  };
  for (const Case& c : cases) {
    Image img(5, 5);
    DP::box(img, 0, 0, c.w, c.h, RED);
    EXPECT_EQ(rows_of(img), c.want) << c.w << "x" << c.h;
  }
  Image plain(5, 5);
  DP::box(plain, 1, 1, 3, 3, RED, false);
  EXPECT_EQ(rows_of(plain), (std::vector<std::string>{".....", ".ooo.", ".ooo.", ".ooo.", "....."}));
  Image clipped(5, 5);
  DP::box(clipped, -3, -3, 8, 8, RED);  // clips to the picture
  // The box spans -3 to 4 and its body -1 to 2, so the left and top frame fall outside and only
  // the right and bottom frame show. The frame belongs to the box and is not redrawn along the
  // picture's edge.
  EXPECT_EQ(rows_of(clipped), (std::vector<std::string>{"ooo##", "ooo##", "ooo##", "#####", "#####"}));
}

TEST(DrawnPicturesTest, EllipseAndPolygonPixelRules) {
  Image e(7, 7);
  // A pixel is filled when dx * dx + dy * dy is at most 4, so one row off the centre reaches only
  // one pixel to each side.
  DP::ellipse(e, 3, 3, 2, 2, RED);  // integer pixels within radius 2
  EXPECT_EQ(rows_of(e), (std::vector<std::string>{".......", "...o...", "..ooo..", ".ooooo.", "..ooo..", "...o...",
                                                 "......."}));
  Image p(5, 5);
  // Pixel (4, 0) has its corner inside but its centre outside: it stays clear.
  DP::polygon(p, {{0, 0}, {4.2, 0}, {0, 4.2}}, RED);
  EXPECT_EQ(rows_of(p), (std::vector<std::string>{"oooo.", "ooo..", "oo...", "o....", "....."}));
  // Translucent layers blend source-over.
  Image layered(3, 3, Color::rgba(0, 0, 255));
  DP::ellipse(layered, 1, 1, 1, 1, Color::rgba(255, 0, 0, 128));
  // Alpha 128 is just over half, so red and blue meet near 128 and 127; the tolerance of 2 leaves
  // room for rounding.
  EXPECT_TRUE(near_color(layered.get(1, 1), Color::rgba(128, 0, 127), 2));
  EXPECT_EQ(layered.get(0, 0), Color::rgba(0, 0, 255));
}

TEST(DrawnPicturesTest, PictureSizes) {
  // A blank sheet is enough here, since only the size and a clear corner are checked. The null
  // arguments check that a picture keeps its full size without its sources.
  Image sheet(576, 384);
  const struct {
    const char* name;
    Image img;
    int w, h;
  } cases[] = {
      {"wall", DP::wall(&sheet), 64, 96},
      {"wall without sheet", DP::wall(nullptr), 64, 96},
      {"human well", DP::human_well(), 128, 160},
      {"goblin well", DP::goblin_well(), 128, 160},
      {"field", DP::field(), 192, 200},
      {"stable", DP::stable(nullptr, nullptr), 224, 200},
      {"pig pen", DP::pig_pen(nullptr, nullptr, nullptr), 224, 200},
      {"water icon", DP::water_icon(), 64, 64},
      {"horn icon", DP::horn_icon(), 64, 64},
      {"mend icon", DP::mend_icon(), 64, 64},
      {"horse", DP::horse(0), 120, 96},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.img.width(), c.w) << c.name;
    EXPECT_EQ(c.img.height(), c.h) << c.name;
    EXPECT_EQ(c.img.get(0, c.h - 1).a, 0) << c.name << ": the background is transparent";
  }
}

TEST(DrawnPicturesTest, PixelProbes) {
  struct Probe {
    const char* name;
    // Held by reference, so the pictures must be named variables that outlive the table.
    const Image& img;
    int x, y;
    Color want;
  };
  Image sheet(576, 384);
  // Both pieces must be on the sheet before the wall is built from it. At their own sizes, 48 rows
  // from the top and 64 rows down to the bottom of a 96 px wall overlap on rows 32 to 47; the
  // probe at y 40 shows that the lower piece is drawn over the upper.
  sheet.fill_rect(384, 192, 64, 48, Color::rgba(10, 20, 30));
  sheet.fill_rect(384, 256, 64, 64, Color::rgba(40, 50, 60));
  const Image wall = DP::wall(&sheet), well = DP::human_well(), field = DP::field(), water = DP::water_icon(),
              mend = DP::mend_icon();
  const Probe probes[] = {
      {"wall top piece", wall, 10, 10, Color::rgba(10, 20, 30)},
      {"wall lower piece over the top one", wall, 10, 40, Color::rgba(40, 50, 60)},
      {"wall bottom", wall, 10, 95, Color::rgba(40, 50, 60)},
      {"well roof ridge", well, 60, 4, DP::INK},
      {"well roof body", well, 64, 8, DP::ROOF_MID},
      {"well roof band", well, 64, 6 + 4, DP::ROOF_LIGHT},
      {"well eave", well, 10, 37, DP::INK},
      {"well water", well, 64, 100, Color::hex("1d3550")},
      {"well rope", well, 63, 60, Color::hex("e8d6a8")},
      {"well brick frame", well, 20, 130, DP::INK},
      {"field soil", field, 96, 36, Color::hex("8d5e3a")},
      {"field rim", field, 4, 100, Color::hex("4a2e1c")},
      {"field rounded corner", field, 5, 11, TRANSPARENT},
      {"field post", field, 12, 14, DP::WOOD_MID},
      {"water icon drop", water, 32, 40, Color::hex("4fa3e0")},
      {"water icon glint", water, 25, 40, Color::hex("b8e4ff")},
      {"water icon ink tip", water, 32, 6, DP::INK},
      {"mend cross", mend, 34, 30, Color::hex("6fd04b")},
      {"mend highlight", mend, 28, 20, Color::hex("b9f59a")},
  };
  for (const Probe& p : probes) EXPECT_EQ(p.img.get(p.x, p.y), p.want) << p.name;
  // The mend glow is translucent green.
  const Color glow = mend.get(32, 7);
  // 89 of 255 is about 35 % opaque.
  EXPECT_NEAR(glow.a, 89, 2);
  EXPECT_GT(glow.g, glow.r);
}

TEST(DrawnPicturesTest, StableAndPigPenReadTheirPictures) {
  Image barn(150, 150, Color::rgba(1, 2, 3));
  Image horse_sheet(129 * 2, 136, Color::rgba(4, 5, 6));
  const Image with_sheet = DP::stable(&barn, &horse_sheet);
  // This pixel and the one above it pin the barn's top edge to row 8.
  EXPECT_EQ(with_sheet.get(10, 8), Color::rgba(1, 2, 3));
  EXPECT_EQ(with_sheet.get(10, 7).a, 0);
  EXPECT_EQ(with_sheet.get(200, 90), Color::rgba(4, 5, 6));  // the sheet's horse at (136, 86)
  EXPECT_EQ(with_sheet.get(150, 131), Color::rgba(4, 5, 6)) << "the horse stands in front of the rail";
  EXPECT_NE(with_sheet.get(123, 131), Color::rgba(4, 5, 6)) << "the rail beside it";
  const Image drawn = DP::stable(&barn, nullptr);
  EXPECT_EQ(drawn.get(169, 133), Color::hex("eadcb8")) << "the drawn horse wears the default cream blanket";
  // Together with the same probe on the sheet's horse, this shows that the two horses are placed
  // differently.
  EXPECT_EQ(drawn.get(200, 90).a, 0);  // the drawn horse stands lower, from y 100
  EXPECT_GT(drawn.get(176, 130).a, 0);

  Image hut(100, 50, Color::rgba(7, 8, 9));
  Image fence(128, 128);
  // Only the lower half of the fence picture is filled.
  fence.fill_rect(0, 64, 128, 64, Color::rgba(10, 11, 12));
  Image pig(192 * 3, 192, Color::rgba(13, 14, 15));
  const Image pen = DP::pig_pen(&hut, &fence, &pig);
  EXPECT_EQ(pen.get(0, 199), Color::rgba(7, 8, 9));   // hut at 80 % on the bottom-left corner
  EXPECT_EQ(pen.get(79, 160), Color::rgba(7, 8, 9));  // 80 px wide, 40 high
  EXPECT_EQ(pen.get(80, 199).a, 0);
  EXPECT_EQ(pen.get(79, 159).a, 0);
  // The pig covers x 112 to 223 and y 60 to 171, so (150, 150) lies on it and (106, 150) just left
  // of it, where the fence shows again.
  EXPECT_EQ(pen.get(150, 100), Color::rgba(13, 14, 15));  // pig frame 0, 112 px at (112, 60)
  EXPECT_EQ(pen.get(150, 150), Color::rgba(13, 14, 15));  // the pig stands in front of the fence
  EXPECT_EQ(pen.get(106, 150), Color::rgba(10, 11, 12));  // the fence beside it
}

TEST(DrawnPicturesTest, DrawnHorse) {
  const Image f0 = DP::horse(0), f1 = DP::horse(1), f2 = DP::horse(2), f3 = DP::horse(3);
  // Default blanket: cream with a red trim; a clan colour takes its own.
  EXPECT_EQ(f0.get(50, 48), Color::hex("eadcb8"));
  EXPECT_EQ(f0.get(50, 53), Color::hex("b8433a"));
  EXPECT_EQ(DP::horse(0, true, 0, "red").get(50, 48), Color::hex("c95b4f"));
  // An unknown clan name falls back to the cream blanket.
  EXPECT_EQ(DP::horse(0, true, 0, "nosuch").get(50, 48), Color::hex("eadcb8"));
  EXPECT_NE(DP::horse(0, false).get(50, 48), Color::hex("eadcb8"));
  // Frames 1 and 3 carry the body 2 px higher.
  auto top = [](const Image& img) {
    // Finds the first row with a pixel at least half opaque, which skips faint ones such as the
    // ground shadow; -1 means there is none.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.get(x, y).a > 127) return y;
    return -1;
  };
  EXPECT_EQ(top(f1), top(f0) - 2);
  EXPECT_EQ(top(f3), top(f0) - 2);
  EXPECT_EQ(top(f2), top(f0));
  // The same blanket pixel, two rows higher, shows that the picture moved up and did not merely
  // gain something on top.
  EXPECT_EQ(f1.get(50, 46), f0.get(50, 48));
  // Frames 1 and 3 differ only in the tail (the left end, behind the rump).
  int diffs = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 120; ++x)
      if (f1.get(x, y) != f3.get(x, y)) {
        ++diffs;
        EXPECT_LT(x, 32) << x << "," << y;
      }
  // Without this the loop would also pass if the tail never moved.
  EXPECT_GT(diffs, 0);
  // Frames 0 and 2 swing the legs the other way: the hooves move.
  EXPECT_FALSE(f0.same_pixels(f2));
  // The same inputs give the same bytes.
  EXPECT_TRUE(DP::horse(2, true, 1, "blue").same_pixels(DP::horse(6, true, 4, "blue")));
  // Ground shadow under the horse, translucent.
  const Color shadow = f0.get(20, 86);
  EXPECT_NEAR(shadow.a, 71, 2);
}

TEST(DrawnPicturesTest, FrontLayerKeepsOnlyItsRectangle) {
  const Image body = DP::horse(1, true, 0, "blue");
  const Image front = DP::keep_only(body, DP::HORSE_FRONT);
  const Rect r = DP::HORSE_FRONT;
  int kept = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 120; ++x) {
      // The left and top edges belong to the rectangle, the right and bottom edges do not.
      const bool in = x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
      if (in) {
        // ASSERT ends the test at the first wrong pixel; the picture has 11520 of them, and a
        // shifted rectangle would otherwise flood the log.
        ASSERT_EQ(front.get(x, y), body.get(x, y));
        kept += front.get(x, y).a > 0;
      } else {
        ASSERT_EQ(front.get(x, y).a, 0) << x << "," << y;
      }
    }
  // Guards against a rectangle over empty ground, which would pass every comparison above.
  EXPECT_GT(kept, 600);  // the flank and blanket are there
}

}  // namespace
}  // namespace ewt
