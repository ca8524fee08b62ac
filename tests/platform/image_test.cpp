/*
 * Exercises Color and Image through their public calls: hex parsing, pixel access, drawing,
 * cutting, resizing and PNG files. The drawing tests build small pictures whose results can be
 * worked out by hand, then read pixels back with get(), with near_color allowing for rounding
 * where blending or averaging is involved. The generation test passes one picture through a table
 * of edits and watches its change marker. PNG tests share a fixture that gives the running test
 * its own temporary directory and deletes it afterwards; a reason string is passed through the
 * load and save calls to carry the error text.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "draw_target.h"

namespace ewt {
namespace {

using test::near_color;

// Six hex digits are accepted, with or without a leading '#'. Five digits, eight digits, a letter
// outside a-f and an empty string come back as opaque magenta rather than as an error.
TEST(ColorTest, HexParsesAndRejects) {
  struct Case {
    const char* text;
    Color want;
  } cases[] = {
      {"4a8fe0", {0x4a, 0x8f, 0xe0, 255}}, {"#EEEAE0", {0xee, 0xea, 0xe0, 255}}, {"000000", {0, 0, 0, 255}},
      {"4a8fe", {255, 0, 255, 255}},       {"4a8fe0ff", {255, 0, 255, 255}},     {"zz8fe0", {255, 0, 255, 255}},
      {"", {255, 0, 255, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(Color::hex(c.text), c.want) << c.text;
  EXPECT_EQ(Color::hex("102030", 7).a, 7);
}

TEST(ImageTest, PixelsInsideAndOutside) {
  Image img(3, 2, {10, 20, 30, 40});
  EXPECT_EQ(img.width(), 3);
  EXPECT_EQ(img.height(), 2);
  EXPECT_FALSE(img.empty());
  EXPECT_EQ(img.get(2, 1), Color::rgba(10, 20, 30, 40));
  img.set(1, 1, {1, 2, 3, 4});
  EXPECT_EQ(img.get(1, 1), Color::rgba(1, 2, 3, 4));
  // The four positions lie exactly one step past an edge of the 3x2 picture: -1 on either axis, x
  // equal to the width and y equal to the height. Reads there give clear black.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
    img.set(x, y, {9, 9, 9, 9});  // ignored
    EXPECT_EQ(img.get(x, y), Color::rgba(0, 0, 0, 0));
  }
  EXPECT_TRUE(Image().empty());
  // A negative or zero side collapses the whole picture to empty, even though the other side is
  // valid.
  EXPECT_TRUE(Image(-4, 3).empty());
  EXPECT_TRUE(Image(0, 3).empty());
}

TEST(ImageTest, EveryEditChangesTheGeneration) {
  Image other(2, 2, {5, 5, 5, 255});
  std::vector<std::pair<const char*, std::function<void(Image&)>>> edits = {
      {"set", [](Image& i) { i.set(0, 0, {1, 1, 1, 1}); }},
      {"fill_rect", [](Image& i) { i.fill_rect(0, 0, 2, 2, {2, 2, 2, 2}); }},
      {"blend_rect", [](Image& i) { i.blend_rect(0, 0, 2, 2, {3, 3, 3, 200}); }},
      {"blit", [&](Image& i) { i.blit(other, 0, 0, 2, 2, 1, 1, false); }},
      {"data", [](Image& i) { i.data()[0] = 77; }},
  };
  // One picture goes through the whole table, so an edit has to move the generation on from the
  // value the previous edit left.
  Image img(4, 4);
  for (auto& [name, edit] : edits) {
    uint64_t before = img.generation();
    EXPECT_EQ(img.generation(), before) << "reading must not change it";
    edit(img);
    EXPECT_NE(img.generation(), before) << name;
  }
  Image copy = img;
  EXPECT_EQ(copy.generation(), img.generation()) << "a copy holds the same pixels";
  copy.set(3, 3, {1, 2, 3, 4});
  EXPECT_NE(copy.generation(), img.generation());
  // Both pictures are blank and of equal size, yet their generations differ. Equal generations
  // therefore imply equal pixels, but equal pixels do not imply equal generations.
  EXPECT_NE(Image(4, 4).generation(), Image(4, 4).generation()) << "separate images never share one";
}

TEST(ImageTest, BlendRectIsSourceOver) {
  Image img(2, 1);
  img.set(0, 0, {0, 0, 255, 255});  // opaque blue; (1,0) stays transparent
  // Alpha 128 is about 0.502, so over opaque blue red becomes 255 * 0.502 = 128 and blue keeps 255
  // * 0.498 = 127.
  img.blend_rect(0, 0, 2, 1, {255, 0, 0, 128});
  EXPECT_TRUE(near_color(img.get(0, 0), {128, 0, 127, 255}, 1));
  EXPECT_EQ(img.get(1, 0), Color::rgba(255, 0, 0, 128)) << "over nothing the source shows as it is";

  Image half(1, 1, {0, 0, 255, 128});
  // Blue is left with 0.5 * 0.5 = 0.25 of the 0.75 total alpha, one third, hence 85. Colours are
  // divided by the resulting alpha; without that step red would read about 128 instead of 170.
  half.blend_rect(0, 0, 1, 1, {255, 0, 0, 128});
  // out alpha = 0.5 + 0.5 * 0.5; red carries 2/3 of the colour.
  EXPECT_TRUE(near_color(half.get(0, 0), {170, 0, 85, 192}, 2));
}

TEST(ImageTest, FillAndBlitClipAtTheEdges) {
  Image img(4, 4);
  // The rectangle spans -2 to 0 on both axes, so (0,0) is the one pixel it shares with the picture
  // and (1,1) stays clear.
  img.fill_rect(-2, -2, 3, 3, {1, 1, 1, 255});
  EXPECT_EQ(img.get(0, 0).r, 1);
  EXPECT_EQ(img.get(1, 1).a, 0);

  Image src(3, 3);
  // Red holds the source column and green the source row, so a copied pixel tells where it came
  // from.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.set(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9, 255});
  Image dst(4, 4);
  // Source columns -1, 0 and 1 map to target columns 2, 3 and 4. The first has no source and the
  // last has no target, which leaves column 3 showing source column 0. Clipping must drop pixels
  // without shifting the rest.
  dst.blit(src, -1, 0, 3, 3, 2, 2, false);  // source column -1 does not exist; dst clips at 4
  EXPECT_EQ(dst.get(2, 2).a, 0) << "nothing came from outside the source";
  EXPECT_EQ(dst.get(3, 2), Color::rgba(0, 0, 9, 255));
  EXPECT_EQ(dst.get(3, 3), Color::rgba(0, 1, 9, 255));

  // Overlapping copy within one picture behaves as if through a temporary.
  Image row(4, 1);
  for (int x = 0; x < 4; ++x) row.set(x, 0, {static_cast<uint8_t>(10 + x), 0, 0, 255});
  // Pixels 0 to 2 move one place right. A plain left-to-right copy in place would read values it
  // had just written and smear 10 across the row.
  row.blit(row, 0, 0, 3, 1, 1, 0, false);
  EXPECT_EQ(row.get(1, 0).r, 10);
  EXPECT_EQ(row.get(2, 0).r, 11);
  EXPECT_EQ(row.get(3, 0).r, 12);
}

TEST(ImageTest, BlitWithBlendLaysTheSourceOver) {
  Image dst(1, 1, {0, 0, 255, 255});
  // Red with zero alpha tells the two modes apart: blending ignores it, while a plain copy carries
  // over its hidden colour as well.
  Image src(1, 1, {255, 0, 0, 0});
  dst.blit(src, 0, 0, 1, 1, 0, 0, true);
  EXPECT_EQ(dst.get(0, 0), Color::rgba(0, 0, 255, 255)) << "a clear source leaves the picture as it was";
  dst.blit(src, 0, 0, 1, 1, 0, 0, false);
  EXPECT_EQ(dst.get(0, 0), Color::rgba(255, 0, 0, 0)) << "a plain copy replaces";
}

TEST(ImageTest, CutKeepsTheRegionAndPadsOutside) {
  Image img(4, 4, {0, 0, 0, 255});
  img.set(3, 3, {200, 0, 0, 255});
  // The cut reaches two pixels past the right and bottom edges but keeps its requested 4x4 size.
  // Source (3,3) lands at (1,1), while (2,2) would be source (4,4) and is filled with clear.
  Image part = img.cut(2, 2, 4, 4);
  ASSERT_EQ(part.width(), 4);
  EXPECT_EQ(part.get(1, 1), Color::rgba(200, 0, 0, 255));
  EXPECT_EQ(part.get(0, 0), Color::rgba(0, 0, 0, 255));
  EXPECT_EQ(part.get(2, 2).a, 0);
  EXPECT_TRUE(img.cut(0, 0, 0, 5).empty());
}

TEST(ImageTest, ResizedNearestAndSmooth) {
  Image quad(2, 2);
  quad.set(0, 0, {255, 0, 0, 255});
  quad.set(1, 0, {0, 255, 0, 255});
  quad.set(0, 1, {0, 0, 255, 255});
  quad.set(1, 1, {255, 255, 255, 255});
  // Doubling without smoothing turns a source pixel into a 2x2 block: target columns 0 and 1 show
  // source column 0, and 2 and 3 show source column 1.
  Image big = quad.resized(4, 4, false);
  EXPECT_EQ(big.get(1, 1), quad.get(0, 0));
  EXPECT_EQ(big.get(2, 1), quad.get(1, 0));
  EXPECT_EQ(big.get(1, 3), quad.get(0, 1));
  EXPECT_EQ(big.get(3, 3), quad.get(1, 1));

  Image ramp(2, 1);
  ramp.set(0, 0, {0, 0, 0, 255});
  ramp.set(1, 0, {200, 200, 200, 255});
  Image wide = ramp.resized(4, 1, true);
  EXPECT_LT(wide.get(1, 0).r, wide.get(2, 0).r);
  EXPECT_EQ(wide.get(0, 0).r, 0);
  EXPECT_EQ(wide.get(3, 0).r, 200);
  // Shrinking two pixels to one has to average them, (0 + 200) / 2 = 100, rather than pick one.
  EXPECT_TRUE(near_color(ramp.resized(1, 1, true).get(0, 0), {100, 100, 100, 255}, 1));

  // A red pixel next to a transparent one does not darken when smoothed.
  Image edge(2, 1);
  edge.set(0, 0, {255, 0, 0, 255});
  // The middle pixel mixes opaque red with clear black. Colour has to be weighted by alpha,
  // otherwise red would fall to about half while the alpha also falls.
  Image soft = edge.resized(3, 1, true);
  EXPECT_EQ(soft.get(1, 0).r, 255);
  EXPECT_GT(soft.get(1, 0).a, 0);
  EXPECT_LT(soft.get(1, 0).a, 255);
  EXPECT_TRUE(quad.resized(0, 3, true).empty());
}

// The test's name is part of the directory name, which keeps the tests of one run apart. TearDown
// runs even when an ASSERT leaves the test body early, so the directory is removed then too.
class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ewt_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// The unequal sides expose swapped axes, and all four channels vary. The alpha wraps at the far
// corner: (36 + 18) * 5 = 270 is stored as 14, so translucent pixels take part in the round trip.
Image test_picture() {
  Image img(37, 19);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.set(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x ^ y),
                     static_cast<uint8_t>((x + y) * 5)});
  return img;
}

TEST_F(PngTest, SaveThenLoadGivesTheSamePixels) {
  Image img = test_picture();
  std::string reason;
  ASSERT_TRUE(img.save_png(path("a.png"), reason)) << reason;
  Image back;
  ASSERT_TRUE(Image::load_png(path("a.png"), back, reason)) << reason;
  EXPECT_TRUE(back.same_pixels(img));

  // The same file is now decoded from a byte buffer, which must agree with loading it by path.
  std::ifstream f(path("a.png"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Image from_memory;
  ASSERT_TRUE(Image::load_png_memory(bytes.data(), bytes.size(), from_memory, reason)) << reason;
  EXPECT_TRUE(from_memory.same_pixels(img));
}

TEST_F(PngTest, BadInputGivesAReason) {
  // Prefilled so that a failed load which touched its target would show; the width is checked
  // after the failures below.
  Image out(2, 2, {1, 1, 1, 1});
  std::string reason;
  EXPECT_FALSE(Image::load_png(path("missing.png"), out, reason));
  EXPECT_NE(reason.find("missing.png"), std::string::npos) << reason;

  // A real PNG with its data cut short, and plain garbage.
  ASSERT_TRUE(test_picture().save_png(path("b.png"), reason));
  std::ifstream f(path("b.png"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The second entry keeps just the 8-byte PNG signature, so it passes as a PNG at first glance
  // but has no header or data.
  std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
      std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
  };
  for (const auto& b : bad) {
    // Without this, the text left by an earlier failure would satisfy the check below.
    reason.clear();
    EXPECT_FALSE(Image::load_png_memory(b.data(), b.size(), out, reason));
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_FALSE(Image::load_png_memory(nullptr, 0, out, reason));
  EXPECT_EQ(out.width(), 2) << "a failed load leaves the target alone";

  EXPECT_FALSE(Image().save_png(path("empty.png"), reason));
  // Saving does not create missing parent directories; it reports failure.
  EXPECT_FALSE(test_picture().save_png(path("no/such/dir/c.png"), reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace ewt
