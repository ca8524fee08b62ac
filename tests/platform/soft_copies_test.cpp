// The software renderer's prepared copies must show what a straight SDL
// draw shows: the same source pixels on the same screen pixels, scaled,
// mirrored, faded, tinted and across the edge of the output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "draw_target.h"
#include "platform/image.h"

namespace ewt {
namespace {

using test::DrawTarget;

// Opaque, clear and partly clear pixels in a fixed mixture.
Image speckled(int w, int h, uint32_t seed) {
  Image img(w, h);
  uint32_t s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t r = next();
      const uint8_t a = r % 3 == 0 ? 0 : (r % 5 == 0 ? static_cast<uint8_t>(next() & 255) : 255);
      // A clear margin round the figure, as sprite frames have.
      const bool margin = x < w / 5 || y < h / 6 || x >= w - w / 4;
      img.set(x, y, Color::rgba(static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                                margin ? 0 : a));
    }
  }
  return img;
}

struct Case {
  const char* what;
  Rect src;
  Rect dst;
  Color tint;
  bool flip;
};

// Largest channel difference between two frames, and how many pixels differ.
void compare(const Image& a, const Image& b, int* max_diff, int* differ) {
  *max_diff = 0;
  *differ = 0;
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.get(x, y), q = b.get(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
      *max_diff = std::max(*max_diff, d);
      *differ += d > 0 ? 1 : 0;
    }
  }
}

TEST(SoftCopies, DrawsLikeSdlScaledMirroredFadedAndAcrossTheEdge) {
  const Image pic = speckled(96, 80, 7);
  const Color white = Color::rgba(255, 255, 255);
  const Case cases[] = {
      {"one to one", {0, 0, 96, 80}, {40.3, 30.6, 96, 80}, white, false},
      {"one to one, a part", {10, 12, 50, 41}, {7, 9, 50, 41}, white, false},
      {"shrunk", {0, 0, 96, 80}, {20, 20, 43.2, 36}, white, false},
      {"grown", {5, 3, 40, 30}, {12, 8, 131, 97}, white, false},
      {"mirrored", {0, 0, 96, 80}, {50, 40, 96, 80}, white, true},
      {"shrunk and mirrored", {0, 0, 96, 80}, {30, 35, 61, 49}, white, true},
      {"faded", {0, 0, 96, 80}, {20, 20, 43, 36}, Color::rgba(255, 255, 255, 107), false},
      {"tinted and mirrored", {0, 0, 96, 80}, {25, 15, 70, 58}, Color::rgba(230, 128, 115, 255), true},
      {"across the left and top edges", {0, 0, 96, 80}, {-21, -13, 66, 55}, white, false},
      {"across the bottom and right edges", {0, 0, 96, 80}, {160, 120, 59, 47}, white, false},
      {"across the right edge, mirrored", {0, 0, 96, 80}, {170, 100, 77, 64}, Color::rgba(200, 150, 100, 200), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image frames[2];
    for (int on = 0; on < 2; ++on) {
      DrawTarget t(200, 150);
      ASSERT_TRUE(t.ok());
      ASSERT_TRUE(t.canvas().software_copies());
      t.canvas().set_software_copies(on == 1);
      // Copies are made for a draw seen in an earlier frame: draw three.
      for (int frame = 0; frame < 3; ++frame) {
        t.canvas().clear(Color::rgba(40, 90, 160));
        t.canvas().draw_image(pic, c.src, c.dst, c.tint, c.flip);
      }
      frames[on] = t.all();
      const bool one_to_one = !c.flip && c.src.w == c.dst.w && c.src.h == c.dst.h;
      if (on == 1 && !one_to_one) {
        EXPECT_EQ(t.canvas().software_copies_held(), 1u);
      }
    }
    int max_diff = 0, differ = 0;
    compare(frames[0], frames[1], &max_diff, &differ);
    EXPECT_EQ(max_diff, 0) << differ << " pixels differ";
  }
}

TEST(SoftCopies, AnEditedPictureIsCopiedAfreshAndAClearOneDrawsNothing) {
  DrawTarget t(120, 90);
  ASSERT_TRUE(t.ok());
  Image pic(40, 40, Color::rgba(200, 30, 30));
  const Rect dst(10, 10, 20, 20);  // scaled: drawn from a copy from the second frame on
  for (int frame = 0; frame < 3; ++frame) {
    t.canvas().clear(Color::rgba(0, 0, 0));
    t.canvas().draw_image(pic, Rect(0, 0, 40, 40), dst);
  }
  EXPECT_TRUE(test::near_color(t.pixel(20, 20), Color::rgba(200, 30, 30), 0));
  pic.fill(Color::rgba(20, 200, 40));
  t.canvas().clear(Color::rgba(0, 0, 0));
  t.canvas().draw_image(pic, Rect(0, 0, 40, 40), dst);
  EXPECT_TRUE(test::near_color(t.pixel(20, 20), Color::rgba(20, 200, 40), 0));

  Image clear(30, 30);
  t.canvas().clear(Color::rgba(9, 8, 7));
  for (int frame = 0; frame < 3; ++frame) t.canvas().draw_image(clear, Rect(0, 0, 30, 30), Rect(50, 40, 15, 15));
  EXPECT_TRUE(test::near_color(t.pixel(55, 45), Color::rgba(9, 8, 7), 0));
}

}  // namespace
}  // namespace ewt
