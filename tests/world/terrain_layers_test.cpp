/*
 * Checks the tile layers built from a map, and the minimap picture of a map, against hand-worked
 * tables and rules worked out again from the map. TerrainFixture draws a small ascii map;
 * TerrainLayers is built from it with plain atlases, and foam, ground, highlands and shadows are
 * read cell by cell. The minimap tests need no layers, as MinimapPicture::build takes the map
 * alone. The last test draws a generated map into a software target and reads pixels back.
 */
#include "world/terrain_layers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/draw_target.h"
#include "sim/ascii_map.h"
#include "sim/map/world_map.h"
#include "world/minimap_picture.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;
using TL = TerrainLayers;

// Coast on every side, a plateau with a cliff row and a pair of stairs, a
// one-cell-wide strip (x 11) and a lone islet (3, 7).
//            0123456789012
const std::vector<std::string> FIXTURE = {
    "~~~~~~~~~~~~~",  // 0
    "~...........~",  // 1
    "~HHHHHH...~.~",  // 2
    "~HHHHHH...~.~",  // 3
    "~~CCSSC.....~",  // 4
    "~...........~",  // 5
    "~~~~~~~~~~~~~",  // 6
    "~~~.~~~~~~~~~",  // 7
    "~~~~~~~~~~~~~",  // 8
};

TileRef ground(int col, int row) { return {TL::SRC_GROUND, static_cast<int16_t>(col), static_cast<int16_t>(row)}; }

// A tile set of plain atlases, enough for the layers to accept every tile.
std::shared_ptr<TileSet> plain_tiles() {
  // The sheet sizes matter here, not the colours: 576 x 384 at 64 px gives 9 columns and 6 rows,
  // enough for the highland columns from 5 up and the cliffs in row 4. Stairs use row 7, the last
  // of their sheet's 8.
  auto set = std::make_shared<TileSet>();
  set->set_source(TL::SRC_GROUND, std::make_shared<const Image>(576, 384, Color::rgba(1, 1, 1)), 64, 64);
  set->set_source(TL::SRC_STAIRS, std::make_shared<const Image>(256, 512, Color::rgba(2, 2, 2)), 64, 64);
  set->set_source(TL::SRC_FOAM, std::make_shared<const Image>(192 * 16, 192, Color::rgba(3, 3, 3)), 192, 192);
  set->set_source(TL::SRC_SHADOW, std::make_shared<const Image>(192, 192, Color::rgba(4, 4, 4)), 192, 192);
  return set;
}

// GoogleTest builds a new fixture object for each test, so features one test adds to the map do
// not reach the next.
class TerrainFixture : public ::testing::Test {
 protected:
  void SetUp() override { test::draw_ascii(map, FIXTURE); }
  WorldMap map;
};

// The first argument says whether the neighbour before the cell (left or above) matches, the
// second the one after it (right or below). The result picks a tile within a block: 0 starts a
// run, 1 is inside it, 2 ends it, 3 stands alone.
TEST(TerrainEdgeIndex, BothNextPreviousNeither) {
  EXPECT_EQ(TL::edge_index(true, true), 1);
  EXPECT_EQ(TL::edge_index(false, true), 0);
  EXPECT_EQ(TL::edge_index(true, false), 2);
  EXPECT_EQ(TL::edge_index(false, false), 3);
}

// Foam goes on land with water on one of its four sides; highland, cliffs and stairs count as
// land. The stairs at (5, 4) have land all round and get none, while (11, 2) has water at x 10 and
// x 12.
TEST_F(TerrainFixture, FoamOnlyAlongCoasts) {
  TL layers(map, plain_tiles());
  const TileRef foam{TL::SRC_FOAM, 0, 0};
  struct Case {
    Cell c;
    bool foam;
  };
  const Case cases[] = {
      {{1, 1}, true},  {{5, 1}, true},   {{11, 2}, true},  {{3, 7}, true}, {{1, 5}, true},
      {{7, 2}, false}, {{8, 3}, false},  {{5, 4}, false},  {{4, 3}, false},
      {{0, 0}, false}, {{10, 2}, false}, {{6, 7}, false},  // water itself never
  };
  for (const Case& c : cases) EXPECT_EQ(layers.foam().cell(c.c) == foam, c.foam) << c.c.x << "," << c.c.y;
  // Every land cell with water beside it, and nothing else.
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) {
      const Cell c{x, y};
      // The outer ring of the fixture is water, so is_land(c) is false there and the && keeps the
      // neighbour lookups inside the map.
      const bool coast = map.is_land(c) && (!map.is_land({x - 1, y}) || !map.is_land({x + 1, y}) ||
                                            !map.is_land({x, y - 1}) || !map.is_land({x, y + 1}));
      EXPECT_EQ(!layers.foam().cell(c).empty(), coast) << x << "," << y;
    }
  EXPECT_EQ(layers.foam().name, "Foam");
}

// The ground column comes from the left and right neighbours and the row from those above and
// below, each by the edge_index rule. The highland layer does the same among highland cells and
// adds 5 to the column. Cell (6, 3) has highland to the left and above but not right or below, so
// it gets column 5 + 2 and row 2; its ground tile stays (1, 1), as land surrounds it.
TEST_F(TerrainFixture, GroundAndHighlandEdges) {
  TL layers(map, plain_tiles());
  struct Case {
    Cell c;
    TileRef ground, high;
  };
  const Case cases[] = {
      {{1, 1}, ground(0, 0), TileRef::none()},   // top-left corner of the land
      {{6, 1}, ground(1, 0), TileRef::none()},   // top edge
      {{7, 3}, ground(1, 1), TileRef::none()},   // middle
      {{11, 2}, ground(3, 1), TileRef::none()},  // a strip one cell wide: column 3
      {{11, 1}, ground(2, 0), TileRef::none()},
      {{3, 7}, ground(3, 3), TileRef::none()},   // a lone cell
      {{1, 2}, ground(0, 1), ground(5, 0)},      // highland corner, shifted 5 columns
      {{3, 2}, ground(1, 1), ground(6, 0)},
      {{6, 3}, ground(1, 1), ground(7, 2)},
      {{1, 3}, ground(0, 2), ground(5, 2)},      // water below: bottom edge of the land too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layers.ground().cell(c.c), c.ground) << c.c.x << "," << c.c.y;
    // A none() in the high column leaves the highland layer out of the comparison for that cell.
    if (!c.high.empty()) {
      EXPECT_EQ(layers.highlands().cell(c.c), c.high) << c.c.x << "," << c.c.y;
    }
  }
  EXPECT_TRUE(layers.ground().cell({0, 0}).empty());
}

// A cliff tile sits in row 4, at column 5 plus the edge index. A side counts as closed when there
// is land beside the cell and highland diagonally above it. (2, 4) has highland at (1, 3) but
// water at (1, 4), so its left side is open and it gets column 5.
TEST_F(TerrainFixture, CliffsStairsAndShadows) {
  TL layers(map, plain_tiles());
  const TileRef stairs_left{TL::SRC_STAIRS, 0, 7}, stairs_right{TL::SRC_STAIRS, 2, 7};
  struct Case {
    Cell c;
    TileRef want;
  };
  const Case cases[] = {
      {{2, 4}, ground(5, 4)},  // water on the left: that side is open
      {{3, 4}, ground(6, 4)},  // highland above on both sides, land beside: column 6
      {{6, 4}, ground(7, 4)},  // no highland above-right
      {{4, 4}, stairs_left},
      {{5, 4}, stairs_right},
      {{7, 4}, TileRef::none()},
  };
  for (const Case& c : cases) EXPECT_EQ(layers.highlands().cell(c.c), c.want) << c.c.x << "," << c.c.y;
  // Every highland cell above a non-highland cell shades that cell.
  const TileRef shadow{TL::SRC_SHADOW, 0, 0};
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) {
      // Row 3 is the plateau's lower row, so the shadow falls on row 4 from x 1 to 6. That takes
      // in (1, 4), which is water.
      const bool want = y == 4 && x >= 1 && x <= 6;
      EXPECT_EQ(layers.shadows().cell({x, y}) == shadow, want) << x << "," << y;
      if (!want) {
        EXPECT_TRUE(layers.shadows().cell({x, y}).empty()) << x << "," << y;
      }
    }
  // The sea reaches 2000 px past the map.
  EXPECT_EQ(layers.sea(), Rect(-2000, -2000, 13 * 64 + 4000, 9 * 64 + 4000));
}

// One pixel stands for one cell. A tree or gold hides the terrain under it, a sheep leaves no
// mark, and stairs take the ground colour while cliffs have their own.
TEST_F(TerrainFixture, MinimapPaintsTerrainCliffsAndFeatures) {
  map.features.push_back({"tree", {8, 1}});
  map.features.push_back({"gold", {3, 2}});  // on highland
  map.features.push_back({"sheep", {9, 5}});
  const Image img = MinimapPicture::build(map);
  ASSERT_EQ(img.width(), 13);
  ASSERT_EQ(img.height(), 9);
  struct Case {
    Cell c;
    Color want;
  };
  const Case cases[] = {
      {{0, 0}, MinimapPicture::WATER}, {{7, 1}, MinimapPicture::GROUND}, {{2, 2}, MinimapPicture::HIGH},
      {{2, 4}, MinimapPicture::CLIFF}, {{4, 4}, MinimapPicture::GROUND}, {{8, 1}, MinimapPicture::TREE},
      {{3, 2}, MinimapPicture::GOLD},  {{9, 5}, MinimapPicture::GROUND},
  };
  for (const Case& c : cases) EXPECT_EQ(img.get(c.c.x, c.c.y), c.want) << c.c.x << "," << c.c.y;
}

// The minimap of a named medium map is its grid, pixel for pixel.
TEST(MinimapPicture, NamedMapMatchesItsGrid) {
  const WorldMap::NamedMap* named = WorldMap::named_map("medium", 0);
  ASSERT_NE(named, nullptr);
  WorldMap map;
  map.generate(named->seed, "skirmish", named->size, true, named->style, 1);
  const Image img = MinimapPicture::build(map);
  ASSERT_EQ(img.width(), 160);
  ASSERT_EQ(img.height(), 100);
  // The last tree or gold record on a cell decides its colour.
  std::vector<Color> feature(static_cast<size_t>(map.width() * map.height()), TRANSPARENT);
  int gold = 0;
  for (const MapFeature& f : map.features) {
    if (!map.inside(f.cell)) continue;
    if (f.type == "tree") feature[static_cast<size_t>(map.idx(f.cell))] = MinimapPicture::TREE;
    if (f.type == "gold") {
      feature[static_cast<size_t>(map.idx(f.cell))] = MinimapPicture::GOLD;
      ++gold;
    }
  }
  EXPECT_GT(gold, 0);
  int water = 0, high = 0, cliffs = 0;
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) {
      const Cell c{x, y};
      Color want = feature[static_cast<size_t>(map.idx(c))];
      // Alpha 0 marks a cell without a tree or gold, where the terrain shows. The cliff check
      // comes after the switch because a cliff cell also has a terrain value, and the cliff colour
      // must win.
      if (want.a == 0) {
        switch (map.t_at(c)) {
          case WorldMap::WATER: want = MinimapPicture::WATER; ++water; break;
          case WorldMap::GROUND: want = MinimapPicture::GROUND; break;
          case WorldMap::HIGH: want = MinimapPicture::HIGH; ++high; break;
        }
        if (map.is_cliff(c)) {
          want = MinimapPicture::CLIFF;
          ++cliffs;
        }
      }
      ASSERT_EQ(img.get(x, y), want) << x << "," << y;
    }
  EXPECT_GT(water, 0);
  EXPECT_GT(high, 0);  // a highlands map
  EXPECT_GT(cliffs, 0);
}

// A whole generated map's terrain drawn in the headless software target,
// saved as a test artefact (test_artifacts/ in the build folder).
TEST(TerrainScreenshot, WholeGeneratedMap) {
  const fs::path root = fs::temp_directory_path() / ("ewt_terrain_shot_" + std::to_string(getpid()));
  fs::create_directories(root);
  Assets assets(root.string());
  std::vector<std::string> warnings;
  assets.set_warning_sink([&](const std::string& w) { warnings.push_back(w); });
  // Stand-in sheets: each ground tile its own shade, bright foam, dark shadow.
  assets.register_image_generator("environment/tilesheets/tilemap_color1.png", [] {
    Image img(576, 384);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 9; ++c) {
        // Columns 5 to 8 are the highland part of the sheet, with the cliffs in row 4. The small
        // dot tells tiles apart: red grows with the column, blue with the row.
        const bool highland = c >= 5;
        const Color base = highland ? Color::rgba(150, 190, 90) : Color::rgba(110, 170, 70);
        img.fill_rect(c * 64, r * 64, 64, 64, r == 4 && highland ? Color::rgba(110, 90, 70) : base);
        img.fill_rect(c * 64 + 30, r * 64 + 30, 4, 4, Color::rgba(static_cast<uint8_t>(c * 20), 0, static_cast<uint8_t>(r * 40)));
      }
    return img;
  });
  assets.register_image_generator("environment/tilesheets/elevation_old.png",
                                  [] { return Image(256, 512, Color::rgba(200, 180, 140)); });
  assets.register_image_generator("environment/tilesheets/water_foam.png", [] {
    Image img(192 * 16, 192);
    for (int f = 0; f < 16; ++f) img.fill_rect(f * 192 + 48, 48, 96, 96, Color::rgba(240, 250, 250, 200));
    return img;
  });
  assets.register_image_generator("environment/tilesheets/shadow.png", [] {
    Image img(192, 192);
    img.fill_rect(64, 32, 64, 64, Color::rgba(0, 0, 0, 80));
    return img;
  });
  WorldMap map;
  map.generate(5201, "skirmish", "medium", true, "highlands", 2);
  TerrainLayers layers(map, assets);
  EXPECT_TRUE(warnings.empty());

  test::DrawTarget target(1280, 800);
  ASSERT_TRUE(target.ok());
  Canvas& canvas = target.canvas();
  canvas.clear(Color::rgba(0, 0, 0));
  // At zoom 0.125 a 64 px cell covers 8 px, so 160 x 100 cells fill the 1280 x 800 target exactly
  // and cell (x, y) starts at pixel (8x, 8y). The pixel checks below depend on this.
  canvas.set_camera(map.world_size() / 2.0, 0.125);
  layers.draw(canvas, 0.35);
  const Image shot = target.all();
  ASSERT_EQ(shot.width(), 1280);

  // Open sea shows the sea colour; inland ground shows its tile.
  int sea_checked = 0, land_checked = 0;
  // Two cells are left off at each side so that the 5 x 5 block round a cell stays inside the map.
  // The block keeps samples away from coasts and plateaus, whose 192 px foam and shadow frames
  // span three cells.
  for (int y = 2; y < map.height() - 2; ++y)
    for (int x = 2; x < map.width() - 2; ++x) {
      bool all_water = true, all_ground = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          all_water &= !map.is_land({x + dx, y + dy});
          all_ground &= map.t_at({x + dx, y + dy}) == WorldMap::GROUND && !map.is_cliff({x + dx, y + dy});
        }
      // One pixel into the cell is 8 to 16 px into its tile, clear of the dot at 30 to 34.
      const Color got = shot.get(x * 8 + 1, y * 8 + 1);
      if (all_water) {
        EXPECT_TRUE(test::near_color(got, TL::SEA, 2)) << x << "," << y;
        ++sea_checked;
      } else if (all_ground) {
        EXPECT_TRUE(test::near_color(got, Color::rgba(110, 170, 70), 2)) << x << "," << y;
        ++land_checked;
      }
    }
  // Without these counts the test would also pass on a map where no cell qualified.
  EXPECT_GT(sea_checked, 20);
  EXPECT_GT(land_checked, 20);

  std::error_code ec;
  fs::create_directories("test_artifacts", ec);
  std::string why;
  EXPECT_TRUE(shot.save_png("test_artifacts/terrain_medium_5201.png", why)) << why;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace ewt
