/*
 * Checks a tile set on its own and then layers that draw it: which references are valid, which
 * atlas rectangle a time selects, and which pixels and cells a draw touches. A shared set gives
 * each tile an exact colour, so one pixel tells which tile and frame was drawn. The view tests
 * rely on the count that draw() returns to show that cells out of view are skipped.
 */
#include "platform/tile_layer.h"

#include <gtest/gtest.h>

#include "draw_target.h"

namespace ewt {
namespace {

using test::DrawTarget;
using test::near_color;

constexpr Color BG = Color::rgba(0, 0, 0, 255);

// Indices 0 to 7 give distinct colours, red 20 to 230 and green 200 to 60; index 8 would wrap red
// past 255.
Color shade(int i) { return {static_cast<uint8_t>(20 + 30 * i), static_cast<uint8_t>(200 - 20 * i), 90, 255}; }

// Source 0: 4 x 2 tiles of 16 px, tile (c, r) filled with shade(c + 4 r).
// Source 1: one 48 px tile (three cells wide) with a white centre pixel,
// animated over 3 frames in 3 columns, frame f filled with shade(f).
std::shared_ptr<TileSet> make_tiles() {
  auto ground = std::make_shared<Image>(64, 32);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) ground->fill_rect(c * 16, r * 16, 16, 16, shade(c + 4 * r));
  auto foam = std::make_shared<Image>(144, 48);
  for (int f = 0; f < 3; ++f) {
    foam->fill_rect(f * 48, 0, 48, 48, shade(f));
    // The white pixel marks the tile's centre in each frame, so a test can check alignment
    // exactly.
    foam->fill_rect(f * 48 + 24, 24, 1, 1, WHITE);
  }
  auto set = std::make_shared<TileSet>();
  EXPECT_TRUE(set->set_source(0, ground, 16, 16));
  EXPECT_TRUE(set->set_source(1, foam, 48, 48));
  EXPECT_TRUE(set->set_animation(1, 0, 0, 3, 10));
  return set;
}

class TileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok());
    t.canvas().clear(BG);
  }
  DrawTarget t{160, 160};
};

TEST(TileSetTest, SourcesAndTilesAreChecked) {
  auto set = make_tiles();
  // A reference is source, column, row. This is the last tile of source 0; the next two lines go
  // one past it in each direction.
  EXPECT_TRUE(set->valid({0, 3, 1}));
  EXPECT_FALSE(set->valid({0, 4, 0}));
  EXPECT_FALSE(set->valid({0, 0, 2}));
  EXPECT_FALSE(set->valid({2, 0, 0}));
  EXPECT_FALSE(set->valid(TileRef::none()));
  EXPECT_EQ(set->max_tile_size(), 48);
  // Refused in turn: no atlas, an atlas smaller than one tile, and a negative id. None may leave a
  // source behind.
  EXPECT_FALSE(set->set_source(3, nullptr, 16, 16));
  EXPECT_FALSE(set->set_source(3, std::make_shared<Image>(8, 8), 16, 16));
  EXPECT_FALSE(set->set_source(-1, std::make_shared<Image>(8, 8), 8, 8));
  EXPECT_EQ(set->source(3), nullptr);
  EXPECT_FALSE(set->set_animation(0, 4, 0, 2, 10));

  const Image* atlas = nullptr;
  Rect r;
  ASSERT_TRUE(set->frame({0, 2, 1}, 0.0, atlas, r));
  EXPECT_EQ(r, Rect(32, 16, 16, 16));
  // Frame = whole part of t * 10, modulo 3, and x = frame * 48. At 12.15 s that is 121, then 1,
  // then 48.
  struct Case {
    double t;
    double x;
  } anim[] = {{0.0, 0}, {0.09, 0}, {0.1, 48}, {0.25, 96}, {0.3, 0}, {12.15, 48}};
  for (const auto& c : anim) {
    ASSERT_TRUE(set->frame({1, 0, 0}, c.t, atlas, r));
    EXPECT_EQ(r.x, c.x) << c.t;
  }
}

TEST(TileSetTest, AnimationFramesStopAtTheAtlasEdge) {
  auto set = make_tiles();
  // Accepted but shortened to two frames: 0.1 s shows column 3 at x 48, and 0.2 s is already back
  // at column 2, x 32.
  ASSERT_TRUE(set->set_animation(0, 2, 0, 5, 10));  // only columns 2 and 3 exist
  const Image* atlas = nullptr;
  Rect r;
  ASSERT_TRUE(set->frame({0, 2, 0}, 0.1, atlas, r));
  EXPECT_EQ(r.x, 48);
  ASSERT_TRUE(set->frame({0, 2, 0}, 0.2, atlas, r));
  EXPECT_EQ(r.x, 32);
}

TEST_F(TileLayerTest, CellsShowTheirTiles) {
  TileLayer layer(make_tiles(), 10, 10, 16);
  layer.set_cell({1, 1}, {0, 2, 0});
  layer.set_cell({2, 1}, {0, 1, 1});
  layer.set_cell({-1, 0}, {0, 0, 0});  // outside: ignored
  layer.set_cell({10, 0}, {0, 0, 0});
  EXPECT_EQ(layer.used_cells(), 2u);
  EXPECT_EQ(layer.cell({2, 1}), (TileRef{0, 1, 1}));
  EXPECT_TRUE(layer.cell({99, 1}).empty());
  layer.draw(t.canvas(), 0.0);
  // Cell (1, 1) covers pixels 16 to 31 both ways. Its two corners are checked here, and pixels
  // just outside it further down.
  EXPECT_TRUE(near_color(t.pixel(16, 16), shade(2), 0));
  EXPECT_TRUE(near_color(t.pixel(31, 31), shade(2), 0));
  // Column 1 of row 1 is shade(1 + 4 * 1).
  EXPECT_TRUE(near_color(t.pixel(40, 20), shade(5), 0));
  EXPECT_TRUE(near_color(t.pixel(15, 16), BG, 0));
  EXPECT_TRUE(near_color(t.pixel(20, 32), BG, 0));

  layer.erase_cell({1, 1});
  // One cell is still set after the erase, so a count of zero can only come from the zero alpha.
  layer.modulate = {255, 255, 255, 0};
  EXPECT_EQ(layer.draw(t.canvas(), 0.0), 0) << "an invisible layer touches nothing";
}

TEST_F(TileLayerTest, LargeTilesAreCentredOnTheirCell) {
  TileLayer layer(make_tiles(), 10, 10, 16);
  layer.set_cell({3, 3}, {1, 0, 0});  // cell spans 48..64; the tile 32..80
  layer.draw(t.canvas(), 0.0);
  EXPECT_TRUE(near_color(t.pixel(56, 56), WHITE, 0)) << "tile centre on the cell centre";
  EXPECT_TRUE(near_color(t.pixel(32, 32), shade(0), 0));
  EXPECT_TRUE(near_color(t.pixel(79, 79), shade(0), 0));
  EXPECT_TRUE(near_color(t.pixel(31, 50), BG, 0));
  EXPECT_TRUE(near_color(t.pixel(80, 50), BG, 0));

  // Spilling tiles are still drawn when only their spill is in view.
  t.canvas().clear(BG);
  // Twenty cells wide, so that cell 10 exists although it starts right at the 160 px edge. Culling
  // by the cell alone would lose the 16 px that reach into view.
  TileLayer edge(make_tiles(), 20, 20, 16);
  edge.set_cell({10, 4}, {1, 0, 0});  // cell 160..176: off screen, tile reaches 144
  edge.draw(t.canvas(), 0.0);
  EXPECT_TRUE(near_color(t.pixel(150, 70), shade(0), 0));
}

TEST_F(TileLayerTest, AnimatedTilesAdvanceWithTime) {
  TileLayer layer(make_tiles(), 10, 10, 16);
  layer.set_cell({3, 3}, {1, 0, 0});
  layer.draw(t.canvas(), 0.05);
  // Pixel (40, 40) is 8 px inside the tile, clear of the white centre, so it shows the frame's own
  // shade.
  EXPECT_TRUE(near_color(t.pixel(40, 40), shade(0), 0));
  // No clear between draws: the tiles are opaque and cover the previous frame.
  layer.draw(t.canvas(), 0.15);
  EXPECT_TRUE(near_color(t.pixel(40, 40), shade(1), 0));
  layer.draw(t.canvas(), 0.25);
  EXPECT_TRUE(near_color(t.pixel(40, 40), shade(2), 0));
  EXPECT_TRUE(near_color(t.pixel(56, 56), WHITE, 0));
}

TEST_F(TileLayerTest, WorldCameraMovesTheLayer) {
  TileLayer layer(make_tiles(), 10, 10, 16);
  layer.origin = {100, 0};
  layer.set_cell({0, 0}, {0, 3, 0});
  Canvas& c = t.canvas();
  c.set_camera({100, 0}, 2.0);  // world (100, 0) at the screen centre, cells 32 px
  c.set_world_space(true);
  layer.draw(c, 0.0);
  c.set_world_space(false);
  EXPECT_TRUE(near_color(t.pixel(80, 80), shade(3), 0));
  // A 16 px cell at zoom 2 covers 80 to 111 on screen; the next two lines look just outside it.
  EXPECT_TRUE(near_color(t.pixel(111, 111), shade(3), 0));
  EXPECT_TRUE(near_color(t.pixel(112, 80), BG, 0));
  EXPECT_TRUE(near_color(t.pixel(79, 80), BG, 0));
}

TEST_F(TileLayerTest, OnlyCellsInViewAreTouched) {
  // A medium map: 160 x 100 cells of 64 px, seen at the widest zoom.
  DrawTarget screen(1280, 720);
  ASSERT_TRUE(screen.ok());
  auto ground = std::make_shared<Image>(64, 64, Color{0, 128, 0, 255});
  auto set = std::make_shared<TileSet>();
  ASSERT_TRUE(set->set_source(0, ground, 64, 64));
  TileLayer layer(set, 160, 100, 64);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 160; ++x) layer.set_cell({x, y}, {0, 0, 0});
  Canvas& c = screen.canvas();
  // The view spans about x 3578 to 6422 and y 2400 to 4000, well inside the 10240 x 6400 map, so
  // no map edge trims the count.
  c.set_camera({5000, 3200}, 0.45);
  c.set_world_space(true);
  Rect view = c.view_rect();
  Cell first, last;
  layer.cells_touching(view, first, last);
  // last is exclusive, so the plain difference is the number of columns or rows.
  int expected = (last.x - first.x) * (last.y - first.y);
  // 1280 / 0.45 / 64 = 44.4 columns and 720 / 0.45 / 64 = 25 rows, plus a partly seen one each side.
  EXPECT_LE(last.x - first.x, 46);
  EXPECT_LE(last.y - first.y, 27);
  // Each cell holds a tile, so the count must equal the area in view: at most 46 * 27 = 1242 of
  // 16000 cells.
  EXPECT_EQ(layer.draw(c, 0.0), expected);
  c.set_world_space(false);
  EXPECT_TRUE(near_color(screen.pixel(0, 0), {0, 128, 0, 255}, 0));
  EXPECT_TRUE(near_color(screen.pixel(1279, 719), {0, 128, 0, 255}, 0));

  c.set_camera({-9000, -9000}, 1.0);  // far off the map
  c.set_world_space(true);
  // A view clear of the map must give an empty range, not a negative or wrapped one.
  EXPECT_EQ(layer.draw(c, 0.0), 0);
}

TEST_F(TileLayerTest, ScreenSpaceLayerIgnoresTheCamera) {
  TileLayer layer(make_tiles(), 4, 4, 16);
  layer.set_cell({0, 0}, {0, 1, 0});
  // The camera is set but world space stays off, so cell (0, 0) must still cover pixels 0 to 15.
  t.canvas().set_camera({500, 500}, 3.0);
  layer.draw(t.canvas(), 0.0);
  EXPECT_TRUE(near_color(t.pixel(8, 8), shade(1), 0));
}

}  // namespace
}  // namespace ewt
