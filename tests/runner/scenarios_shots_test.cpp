// The land check of the map pictures, its line, and the interface size
// read from the environment.
#include "runner/scenarios_shots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sim/ascii_map.h"
#include "sim/map/world_map.h"

namespace ewt {
namespace {

WorldMap drawn(const std::vector<std::string>& rows) {
  WorldMap m;
  test::draw_ascii(m, rows);
  return m;
}

TEST(LandCheck, CrossesLandButNotWater) {
  WorldMap one = drawn({
      "..........",
      "..........",
      "...TT.....",
      "..........",
  });
  EXPECT_TRUE(land_path_reaches(one, Cell{0, 0}, Cell{9, 3}));

  // Two islands: the partial path toward the far one must not pass.
  WorldMap two = drawn({
      "....~~....",
      "....~~....",
      "....~~....",
      "....~~....",
  });
  EXPECT_FALSE(land_path_reaches(two, Cell{0, 0}, Cell{9, 3}));
  EXPECT_TRUE(land_path_reaches(two, Cell{0, 0}, Cell{3, 3}));
  // A goal in the water stands for its nearest land toward the start.
  EXPECT_TRUE(land_path_reaches(two, Cell{0, 0}, Cell{4, 1}));
  // A start in the water uses its nearest walkable cell.
  EXPECT_TRUE(land_path_reaches(two, Cell{4, 2}, Cell{0, 0}));
  // Diagonal squeeze between two water corners is no crossing either.
  WorldMap corner = drawn({
      "...~....",
      "...~....",
      "~~~.~~~~",
      "....~...",
  });
  EXPECT_FALSE(land_path_reaches(corner, Cell{0, 0}, Cell{7, 3}));
}

TEST(LandCheck, StartsNeedLandToEachOfTheFirstThree) {
  // Door cells 'D' put the starts at D - (2, 4); the check walks door to door.
  const std::vector<std::string> joined = {
      "..........~..........",
      "..D.......~.......D..",
      "..........~..........",
      "..........~..........",
      ".....................",
      "..D...............D..",
      ".....................",
  };
  WorldMap ok = drawn(joined);
  ASSERT_EQ(ok.base_cells.size(), 4u);
  EXPECT_TRUE(starts_connected(ok));

  std::vector<std::string> cut = joined;
  for (std::string& row : cut) row[10] = '~';
  WorldMap split = drawn(cut);
  EXPECT_FALSE(starts_connected(split));

  WorldMap few = drawn({"..D....", ".......", "....D.."});
  EXPECT_FALSE(starts_connected(few));
}

TEST(MapLine, Columns) {
  EXPECT_EQ(map_line(true, "small", "Twin Hollows", {}), "ok   small  Twin Hollows       starts []");
  const std::string fail = map_line(false, "medium", "Stonecrown Heights", {Cell{1, 2}});
  EXPECT_EQ(fail.rfind("FAIL medium Stonecrown Heights starts [", 0), 0u) << fail;
}

TEST(HudScale, OnlyAutomaticOrAUsableSize) {
  struct Case {
    const char* text;
    bool taken;
    double value;
  };
  const Case cases[] = {{"0", true, 0.0},      {"0.5", true, 0.5},   {"1.25", true, 1.25}, {"3", true, 3.0},
                        {"0.0001", false, 0},  {"3.5", false, 0},    {"-1", false, 0},     {"", false, 0},
                        {"abc", false, 0},     {"nan", false, 0},    {"1e9", false, 0}};
  for (const Case& c : cases) {
    double v = -7.0;
    std::string warning;
    EXPECT_EQ(parse_hud_scale(c.text, &v, &warning), c.taken) << c.text;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_DOUBLE_EQ(v, -7.0) << c.text;
      EXPECT_FALSE(warning.empty()) << c.text;
    }
  }
}

}  // namespace
}  // namespace ewt
