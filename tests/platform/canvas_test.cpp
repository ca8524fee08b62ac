/*
 * Draws with a Canvas onto an in-memory target and checks the result by reading single pixels
 * back. The fixture gives each test its own 320 x 240 target cleared to opaque black, so a probe
 * can tell drawn from untouched by colour alone. Shapes come first, then images and the texture
 * cache behind them, the world camera, reading back, clipping and the y-sorted draw list. Probes
 * sit just inside and just outside an edge, so a shape that is shifted or a pixel too large fails.
 * Where a test draws twice on the same spot, the order of its draws and checks matters.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "draw_target.h"
#include "platform/draw_list.h"
#include "platform/texture.h"

namespace ewt {
namespace {

using test::DrawTarget;
using test::near_color;

constexpr Color BG = Color::rgba(0, 0, 0, 255);
constexpr Color RED = Color::rgba(255, 0, 0, 255);
constexpr Color GREEN = Color::rgba(0, 255, 0, 255);
constexpr Color BLUE = Color::rgba(0, 0, 255, 255);

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, which matters because canvas()
    // dereferences a pointer that is null when the target could not be built.
    ASSERT_TRUE(t.ok()) << SDL_GetError();
    t.canvas().clear(BG);
  }
  // The size is part of the expected numbers below: the camera tests take (160, 120) as the
  // centre, and the read test clips at 320 and 240.
  DrawTarget t{320, 240};
};

struct Probe {
  int x, y;
  bool inked;  // expected to carry the drawing colour, else the background
};

// A probe without ink must match BG itself, not merely differ from the ink, so leftovers of
// another colour near a shape also fail. EXPECT rather than ASSERT lets one run report all the
// wrong probes.
void expect_probes(DrawTarget& t, Color ink, std::initializer_list<Probe> probes, const char* what) {
  for (const Probe& p : probes) {
    Color got = t.pixel(p.x, p.y);
    if (p.inked)
      EXPECT_TRUE(near_color(got, ink, 2)) << what << " at " << p.x << "," << p.y;
    else
      EXPECT_TRUE(near_color(got, BG, 2)) << what << " at " << p.x << "," << p.y;
  }
}

TEST_F(CanvasTest, SizeIsTheTargetSize) { EXPECT_EQ(t.canvas().size(), Vec2(320, 240)); }

TEST_F(CanvasTest, RectanglesFillAndOutline) {
  Canvas& c = t.canvas();
  c.fill_rect({10, 10, 20, 10}, RED);
  // Rectangles are half open: x 10 with width 20 covers 10..29, so 29 is inked and 30 is not;
  // likewise y 19 and 20.
  expect_probes(t, RED, {{10, 10, true}, {29, 19, true}, {30, 10, false}, {10, 20, false}, {9, 15, false}},
                "fill_rect");
  // The 3 pixel border lies wholly inside the rectangle. The left band is x 100..102, the right
  // 137..139, the top y 100..102 and the bottom 127..129, so 103 and 126 are already background.
  c.draw_rect({100, 100, 40, 30}, GREEN, 3);
  expect_probes(t, GREEN,
                {{100, 100, true}, {102, 115, true}, {139, 129, true}, {137, 115, true}, {103, 115, false},
                 {120, 103, false}, {120, 127, true}, {120, 126, false}, {120, 115, false}},
                "draw_rect");
}

TEST_F(CanvasTest, LinesHaveTheirWidth) {
  Canvas& c = t.canvas();
  // The width is centred on the line: 6 around y = 50 reaches about 47..53, so 48 and 52 are inked
  // while 44 and 55 are not.
  c.draw_line({20, 50}, {200, 50}, RED, 6);
  expect_probes(t, RED, {{100, 50, true}, {100, 48, true}, {100, 52, true}, {100, 55, false}, {100, 44, false},
                         {210, 50, false}},
                "thick line");
  c.clear(BG);
  c.draw_line({20, 20}, {120, 120}, BLUE, 1);
  expect_probes(t, BLUE, {{70, 70, true}, {70, 80, false}}, "thin diagonal");
}

TEST_F(CanvasTest, PolylinesJoinTheirPointsAndCloseWhenAsked) {
  Canvas& c = t.canvas();
  const std::vector<Vec2> square = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
  c.draw_polyline(square, false, RED, 4.0);
  EXPECT_TRUE(near_color(t.pixel(100, 50), RED, 0));
  EXPECT_TRUE(near_color(t.pixel(150, 100), RED, 0));
  EXPECT_TRUE(near_color(t.pixel(100, 150), RED, 0));
  EXPECT_TRUE(near_color(t.pixel(50, 100), BG, 0)) << "open: no piece back to the start";
  // The same points again in another colour: green at (50, 100) can only come from the closing
  // piece. The centre stays background, so closing does not fill.
  c.draw_polyline(square, true, GREEN, 4.0);
  EXPECT_TRUE(near_color(t.pixel(50, 100), GREEN, 0));
  EXPECT_TRUE(near_color(t.pixel(100, 100), BG, 0));
  // A point that is not finite draws nothing at all.
  c.draw_polyline({{200, 20}, {300, 20}, {NAN, 30}}, false, BLUE, 4.0);
  // The piece from (200, 20) to (300, 20) is finite and would cross this pixel, so a blank here
  // shows the whole polyline is refused, not just its bad end.
  EXPECT_TRUE(near_color(t.pixel(250, 20), BG, 0));
}

TEST_F(CanvasTest, CirclesAndArcs) {
  Canvas& c = t.canvas();
  c.fill_circle({160, 120}, 30, RED);
  // (183, 143) is 23 away on both axes, about 32.5 from the centre, so it is outside radius 30
  // although it lies within the circle's bounding square.
  expect_probes(t, RED, {{160, 120, true}, {185, 120, true}, {160, 96, true}, {183, 143, false}, {192, 120, false}},
                "fill_circle");
  c.clear(BG);
  // A quarter from 0 (right) to pi/2 (down, as y grows downwards).
  c.draw_arc({160, 120}, 50, 0.0, std::numbers::pi / 2, GREEN, 4);
  // The middle of the arc: 50 * cos(45 degrees) is 35.36, rounded to 35. The probe at (195, 155)
  // is then about 49.5 from the centre, well within the band 48..52 of a width 4 stroke.
  int dx = static_cast<int>(std::lround(50 * std::cos(std::numbers::pi / 4)));
  expect_probes(t, GREEN, {{160 + dx, 120 + dx, true}, {210, 121, true}, {161, 170, true}, {110, 120, false},
                           {160 - dx, 120 - dx, false}, {160, 120, false}},
                "draw_arc");
}

TEST_F(CanvasTest, ConcavePolygonsKeepTheirNotch) {
  Canvas& c = t.canvas();
  // An L shape: the top-right square of a 100 x 100 box is cut away.
  std::vector<Vec2> pts = {{50, 50}, {100, 50}, {100, 100}, {150, 100}, {150, 150}, {50, 150}};
  c.fill_polygon(pts, BLUE);
  // (125, 75) is in the notch. A fill that took the outline for convex, or fanned triangles out
  // from one corner without care, could ink it.
  expect_probes(t, BLUE, {{60, 60, true}, {140, 140, true}, {75, 125, true}, {125, 75, false}, {145, 55, false},
                          {40, 100, false}},
                "L polygon");
  c.clear(BG);
  // Callers may list the points clockwise or anticlockwise; the notch must survive both.
  std::vector<Vec2> reversed(pts.rbegin(), pts.rend());
  c.fill_polygon(reversed, BLUE);
  expect_probes(t, BLUE, {{60, 60, true}, {125, 75, false}}, "same shape, other winding");
  c.fill_polygon({{0, 0}, {10, 10}}, BLUE);  // too few points: nothing, no crash
  // Three points on one line enclose no area, so even the middle point stays background.
  c.fill_polygon({{0, 0}, {10, 10}, {20, 20}}, BLUE);
  expect_probes(t, BLUE, {{10, 10, false}}, "flat polygon");
}

TEST_F(CanvasTest, TranslucentColoursBlend) {
  Canvas& c = t.canvas();
  c.fill_rect({0, 0, 10, 10}, {255, 255, 255, 128});
  // White at alpha 128 over black gives 255 * 128 / 255 = 128 per channel. The alpha read back is
  // 255, as blending over an opaque background leaves it opaque.
  EXPECT_TRUE(near_color(t.pixel(5, 5), {128, 128, 128, 255}, 2));
}

// A 4 x 2 picture, red in columns 0 and 1 and green in 2 and 3. Being different left and right, it
// shows up a flip, a wrong source rectangle or a shifted seam.
Image two_halves() {
  Image img(4, 2);
  img.fill_rect(0, 0, 2, 2, RED);
  img.fill_rect(2, 0, 2, 2, GREEN);
  return img;
}

TEST_F(CanvasTest, ImagesScaleFlipAndTint) {
  Canvas& c = t.canvas();
  Image img = two_halves();
  Rect whole{0, 0, 4, 2};
  // Tenfold scaling puts the seam at x = 10 + 2 * 10 = 30. Red at 29 and green at 30 means the
  // colours are not smoothed into each other across it.
  c.draw_image(img, whole, {10, 10, 40, 20});
  expect_probes(t, RED, {{10, 10, true}, {15, 15, true}, {29, 29, true}}, "scaled left half");
  expect_probes(t, GREEN, {{30, 10, true}, {35, 15, true}, {49, 29, true}, {50, 15, false}, {30, 30, false}},
                "scaled right half");

  c.draw_image(img, whole, {100, 10, 40, 20}, WHITE, true);
  expect_probes(t, GREEN, {{105, 15, true}}, "flipped: green on the left");
  expect_probes(t, RED, {{135, 15, true}}, "flipped: red on the right");

  Image white(2, 2, WHITE);
  c.draw_image(white, {0, 0, 2, 2}, {200, 10, 20, 20}, {255, 0, 0, 255});
  EXPECT_TRUE(near_color(t.pixel(210, 20), RED, 2)) << "tint multiplies the colour";
  c.draw_image(white, {0, 0, 2, 2}, {240, 10, 20, 20}, {255, 255, 255, 128});
  EXPECT_TRUE(near_color(t.pixel(250, 20), {128, 128, 128, 255}, 2)) << "tint alpha fades";

  // Clear pixels of a picture let what is beneath show through.
  Image holed(2, 1);
  // Only the left pixel is set. Stretched to 20 x 10 it covers x 10..19, so (12, 62) is blue, and
  // (25, 62) falls in the untouched right pixel and keeps the red beneath.
  holed.set(0, 0, BLUE);
  c.fill_rect({10, 60, 20, 10}, RED);
  c.draw_image(holed, {0, 0, 2, 1}, {10, 60, 20, 10});
  EXPECT_TRUE(near_color(t.pixel(12, 62), BLUE, 0));
  EXPECT_TRUE(near_color(t.pixel(25, 62), RED, 0));

  // A source rectangle picks part of the picture.
  c.draw_image(img, {2, 0, 2, 2}, {10, 100, 20, 20});
  EXPECT_TRUE(near_color(t.pixel(12, 102), GREEN, 2));
}

TEST_F(CanvasTest, TextureFollowsEditsOfTheImage) {
  Canvas& c = t.canvas();
  Image img(2, 2, RED);
  c.draw_image(img, {20, 20});
  // Counted after the first draw, so the checks below measure only what later draws add.
  uint64_t uploads = c.textures().uploads();
  c.draw_image(img, {30, 20});
  EXPECT_EQ(c.textures().uploads(), uploads) << "drawn again unchanged: no new upload";
  EXPECT_TRUE(near_color(t.pixel(20, 20), RED, 0));
  img.fill(BLUE);
  c.draw_image(img, {40, 20});
  EXPECT_EQ(c.textures().uploads(), uploads + 1);
  EXPECT_TRUE(near_color(t.pixel(40, 20), BLUE, 0));
  Image bigger(3, 3, GREEN);
  img = bigger;  // same address, new size
  c.draw_image(img, {60, 20});
  EXPECT_TRUE(near_color(t.pixel(62, 22), GREEN, 0));
  // Still one entry after a refill and a change of size: the texture is replaced, not added beside
  // the old one. The image named bigger is never drawn itself, so it adds none.
  EXPECT_EQ(c.textures().size(), 1u);
}

TEST_F(CanvasTest, StaleTexturesAreFreed) {
  Canvas& c = t.canvas();
  {
    Image temp(2, 2, RED);
    c.draw_image(temp, {0, 0});
  }
  // The image is already destroyed here, yet its texture is still held; it goes only with age.
  EXPECT_EQ(c.textures().size(), 1u);
  // Nothing but clear() runs in this loop, so it is clear() that ages the cache. The extra 120
  // rounds leave slack beyond the limit, so the test does not pin the exact frame of removal.
  for (uint64_t i = 0; i <= TextureCache::EVICT_AFTER_FRAMES + 120; ++i) c.clear(BG);
  EXPECT_EQ(c.textures().size(), 0u);
}

TEST_F(CanvasTest, WorldCameraPlacesWorldPoints) {
  Canvas& c = t.canvas();
  // Screen = (world - pan) * zoom + centre. For (1010, 490) that is (10 * 2 + 160, -10 * 2 + 120)
  // = (180, 100).
  c.set_camera({1000, 500}, 2.0);
  EXPECT_EQ(c.world_to_screen({1000, 500}), Vec2(160, 120)) << "pan point at the centre";
  EXPECT_EQ(c.world_to_screen({1010, 490}), Vec2(180, 100));
  EXPECT_EQ(c.screen_to_world({180, 100}), Vec2(1010, 490));
  c.set_world_space(true);
  // At zoom 2 the 320 x 240 target shows 160 x 120 world units, so the corner is (1000 - 80, 500 -
  // 60).
  EXPECT_EQ(c.view_rect(), Rect(920, 440, 160, 120));
  c.fill_rect({1020, 510, 5, 5}, RED);  // lands at (200, 140) .. (210, 150)
  c.set_world_space(false);
  expect_probes(t, RED, {{200, 140, true}, {209, 149, true}, {210, 150, false}, {199, 140, false}},
                "world rect at zoom 2");
  c.fill_rect({0, 0, 4, 4}, GREEN);  // screen space: no camera
  EXPECT_TRUE(near_color(t.pixel(1, 1), GREEN, 0));

  // The pan in this call is usable and only the zoom is not, so an unchanged pan below shows that
  // the call is refused whole.
  c.set_camera({0, 0}, 0.0);  // ignored
  c.set_camera({std::nan(""), 0}, -1);
  EXPECT_EQ(c.camera_zoom(), 2.0);
  EXPECT_EQ(c.camera_pan(), Vec2(1000, 500));
}

TEST_F(CanvasTest, WorldImagesScaleWithZoom) {
  Canvas& c = t.canvas();
  Image img = two_halves();
  c.set_camera({0, 0}, 0.5);
  c.set_world_space(true);
  c.draw_image(img, {0, 0, 4, 2}, {0, 0, 80, 40});  // 40 x 20 on screen from the centre
  c.set_world_space(false);
  // The picture spans x 160..199 and y 120..139 on screen with its seam at 180; the probes keep
  // one pixel off the seam.
  expect_probes(t, RED, {{161, 121, true}, {179, 139, true}}, "left half");
  expect_probes(t, GREEN, {{181, 121, true}, {199, 139, true}}, "right half");
  EXPECT_TRUE(near_color(t.pixel(201, 121), BG, 0));
}

TEST_F(CanvasTest, ReadPixelsClipsToTheOutput) {
  Canvas& c = t.canvas();
  c.fill_rect({300, 220, 20, 20}, RED);
  Image out;
  // Only 320 - 310 = 10 columns and 240 - 230 = 10 rows exist, so the result shrinks instead of
  // being padded to 50 x 50.
  ASSERT_TRUE(c.read_pixels({310, 230, 50, 50}, out));
  EXPECT_EQ(out.width(), 10);
  EXPECT_EQ(out.height(), 10);
  EXPECT_EQ(out.get(0, 0), RED);
  // An area wholly outside the target, or one with no width, is reported as a failure rather than
  // as success with an empty image.
  EXPECT_FALSE(c.read_pixels({400, 0, 10, 10}, out));
  EXPECT_FALSE(c.read_pixels({0, 0, 0, 10}, out));
}

TEST_F(CanvasTest, ClipLimitsDrawing) {
  Canvas& c = t.canvas();
  c.set_clip({10, 10, 10, 10});
  c.fill_rect({0, 0, 100, 100}, RED);
  c.clear_clip();
  expect_probes(t, RED, {{15, 15, true}, {5, 5, false}, {25, 25, false}}, "clipped fill");
}

TEST_F(CanvasTest, DrawListOrdersByYKeepingTies) {
  DrawList list;
  std::vector<int> drawn;
  double ys[] = {30, 10, 20, 10, 30, 5};
  // The index is captured by value because the callbacks run after the loop, when i is gone.
  for (int i = 0; i < 6; ++i) list.add(ys[i], [&drawn, i](Canvas&) { drawn.push_back(i); });
  std::vector<size_t> order = list.order();
  // Sorted by y this is 5, 10, 10, 20, 30, 30. The ties keep their adding order: 1 before 3, and 0
  // before 4. order() is asked before draw(), which empties the list.
  EXPECT_EQ(order, (std::vector<size_t>{5, 1, 3, 2, 0, 4}));
  list.draw(t.canvas());
  EXPECT_EQ(drawn, (std::vector<int>{5, 1, 3, 2, 0, 4}));
  EXPECT_TRUE(list.empty()) << "drawing empties the list";

  // Pictures: the one lower on the map covers the one above, whatever the adding order.
  Image red(1, 1, RED), blue(1, 1, BLUE);
  // Blue is added first but has the larger y, so it is drawn last and ends on top.
  list.add_image(80, blue, {0, 0, 1, 1}, {10, 10, 20, 20});
  list.add_image(60, red, {0, 0, 1, 1}, {10, 10, 20, 20});
  list.draw(t.canvas());
  EXPECT_TRUE(near_color(t.pixel(15, 15), BLUE, 0));
}

}  // namespace
}  // namespace ewt
