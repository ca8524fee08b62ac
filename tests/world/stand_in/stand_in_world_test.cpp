#include "world/stand_in/stand_in_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/image.h"
#include "world/stand_in/stand_in_palette.h"
#include "world/stand_in_test_util.h"

namespace ewt {
namespace {

// What the game expects of one picture: frame size, the allowed number of
// frames, and the feet (base) line in frame pixels, -1 where none applies.
struct Expect {
  std::string path;
  int frame_w;  // 0: the whole picture is one frame
  int frame_h;  // 0: any height
  int min_frames, max_frames;
  int feet;
};

constexpr int kAny = 1000;

std::vector<Expect> catalogue() {
  std::vector<Expect> out;
  const std::map<std::string, int> widths = {{"castle", 320},   {"house1", 128},    {"house2", 128},
                                             {"house3", 128},   {"barracks", 192},  {"archery", 192},
                                             {"monastery", 192}, {"tower", 128}};
  for (const char* color : {"blue", "red", "yellow", "purple", "black"})
    for (const auto& [kind, w] : widths)
      out.push_back({std::string("buildings/") + color + "/" + kind + ".png", w, 0, 1, 1, -16});
  out.push_back({"buildings/goblin_house.png", 128, 0, 1, 1, -16});
  out.push_back({"buildings/goblin_tower.png", 256, 192, 1, kAny, -16});
  // Scaled goblin pictures keep 16 px on screen below the base: 16 / scale.
  out.push_back({"buildings/goblin_clan/cave_anim.png", 192, 0, 1, kAny, -9});
  out.push_back({"buildings/goblin_clan/goblin_hut_anim.png", 192, 0, 1, kAny, -23});
  out.push_back({"buildings/goblin_clan/mushroom_tower.png", 0, 0, 1, 1, -16});
  out.push_back({"buildings/goblin_clan/hex_tree.png", 0, 0, 1, 1, -26});
  out.push_back({"buildings/goblin_clan/mushroom_hut.png", 0, 0, 1, 1, -16});
  out.push_back({"buildings/goblin_clan/fence.png", 0, 0, 1, 1, -1});
  for (const char* ruin : {"castle", "house", "tower", "goblin_house"})
    out.push_back({std::string("buildings/") + ruin + "_destroyed.png", 0, 0, 1, 1, -16});
  const std::string res = "environment/resources/", props = "environment/props/";
  for (int n = 1; n <= 4; ++n) {
    const std::string d = std::to_string(n);
    out.push_back({res + "tree" + d + ".png", 192, n <= 2 ? 256 : 192, 8, kAny, n <= 2 ? 216 : 156});
    out.push_back({res + "stump_" + d + ".png", 0, 0, 1, 1, -1000 - 88});  // h/2 + 88
    out.push_back({props + "bushe" + d + ".png", 128, 128, 4, kAny, 92});
    out.push_back({props + "rock" + d + ".png", 64, 64, 4, kAny, 46});
    out.push_back({props + "water_rocks_0" + d + ".png", 64, 64, 4, kAny, -1});
  }
  for (int n = 1; n <= 6; ++n) out.push_back({res + "gold_stone_" + std::to_string(n) + ".png", 0, 0, 1, 1, -1000 - 24});
  out.push_back({res + "meat_resource.png", 0, 0, 1, 1, -1000 - 16});
  out.push_back({res + "sheep_idle.png", 128, 128, 6, kAny, 90});
  out.push_back({res + "sheep_move.png", 128, 128, 4, 4, 90});
  out.push_back({props + "rubber_duck.png", 32, 32, 4, kAny, -1});
  for (int n = 1; n <= 8; ++n) out.push_back({props + "clouds_0" + std::to_string(n) + ".png", 0, 0, 1, 1, -1});
  for (const char* c : {"sprout", "leafy", "pumpkin_small", "pumpkin"})
    out.push_back({props + "crop_" + c + ".png", 0, 0, 1, 1, -1});
  out.push_back({props + "scarecrow.png", 0, 0, 1, 1, -1});
  const std::string tiles = "environment/tilesheets/";
  out.push_back({tiles + "tilemap_color1.png", 576, 384, 1, 1, -1});
  out.push_back({tiles + "elevation_old.png", 0, 0, 1, 1, -1});
  out.push_back({tiles + "water_foam.png", 192, 192, 16, 16, -1});
  out.push_back({tiles + "shadow.png", 192, 192, 1, 1, -1});
  return out;
}

// Every picture, loaded once through the assets facade from an assets
// folder that holds no files, so all of them come from the generators.
class StandInWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets_ = new Assets("/nonexistent/ewt-stand-in-world-test");
    warnings_ = new std::vector<std::string>();
    assets_->set_warning_sink([](const std::string& w) { warnings_->push_back(w); });
    register_stand_in_world(*assets_);
  }
  static void TearDownTestSuite() {
    delete assets_;
    delete warnings_;
    assets_ = nullptr;
    warnings_ = nullptr;
  }
  static std::shared_ptr<const Image> load(const std::string& path) { return assets_->load_image("assets/" + path); }

  static Assets* assets_;
  static std::vector<std::string>* warnings_;
};

Assets* StandInWorld::assets_ = nullptr;
std::vector<std::string>* StandInWorld::warnings_ = nullptr;

bool solid(const Image& img, int x, int y) { return img.get(x, y).a > 128; }

// Lowest row of the frame at (x0, 0) holding an opaque pixel, -1 if none.
int lowest_opaque_row(const Image& img, int x0, int w) {
  for (int y = img.height() - 1; y >= 0; --y)
    for (int x = x0; x < x0 + w; ++x)
      if (solid(img, x, y)) return y;
  return -1;
}

TEST_F(StandInWorld, EveryCataloguePathLoadsWithItsSizeFramesAndBaseLine) {
  const std::vector<Expect> table = catalogue();
  EXPECT_EQ(table.size(), stand_in_world_paths().size()) << "the set draws exactly the catalogue";
  for (const Expect& e : table) {
    SCOPED_TRACE(e.path);
    const auto img = load(e.path);
    ASSERT_NE(img, nullptr);
    ASSERT_FALSE(img->empty());
    const int fw = e.frame_w > 0 ? e.frame_w : img->width();
    ASSERT_EQ(img->width() % fw, 0) << "whole frames across";
    if (e.frame_h > 0) {
      EXPECT_EQ(img->height(), e.frame_h);
    }
    const int frames = img->width() / fw;
    EXPECT_GE(frames, e.min_frames);
    EXPECT_LE(frames, e.max_frames);
    int feet = e.feet;
    if (feet <= -1000) feet = img->height() / 2 + (-feet - 1000);  // h/2 + n
    else if (feet < -1) feet = img->height() + feet;                // n above the bottom
    if (feet < 0 || e.path.find("tilesheets") != std::string::npos) continue;
    for (int f = 0; f < frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      // The opaque shape stands on the feet line (steps and rubble may reach a
      // little below it) and leaves a transparent border around the frame.
      const int bottom = lowest_opaque_row(*img, f * fw, fw);
      EXPECT_GE(bottom, feet - 3);
      EXPECT_LE(bottom, feet + 10);
      for (int x = f * fw; x < (f + 1) * fw; ++x) {
        ASSERT_FALSE(solid(*img, x, 0) || solid(*img, x, img->height() - 1)) << "x " << x;
      }
      for (int y = 0; y < img->height(); ++y) {
        ASSERT_FALSE(solid(*img, f * fw, y) || solid(*img, (f + 1) * fw - 1, y)) << "y " << y;
      }
    }
  }
  EXPECT_TRUE(warnings_->empty()) << (*warnings_)[0];
}

TEST_F(StandInWorld, LeftOutPicturesStayMissingSoTheFallbacksAreUsed) {
  for (const char* path : {"buildings/well/human_well.png", "buildings/house_construction.png", "buildings/paddy/paddy_1.png",
                           "sprites/horse/horse_blue_idle.png", "sprites/horse/wild_bay_stand.png"})
    EXPECT_FALSE(assets_->exists(path)) << path;
}

TEST_F(StandInWorld, SwitchedOffGeneratorsLeaveTheArtMissing) {
  const testing_util::SwitchedOff off = testing_util::load_with_generators_off(
      "/nonexistent/ewt-stand-in-world-test", register_stand_in_world, "assets/buildings/blue/castle.png");
  EXPECT_FALSE(off.loaded);
  ASSERT_EQ(off.warnings.size(), 1u);
  EXPECT_EQ(off.warnings[0], "missing art buildings/blue/castle.png");
}

TEST_F(StandInWorld, PicturesAreTheSameBytesTwiceAndInAnyOrder) {
  const auto& paths = stand_in_world_paths();
  std::vector<std::string> reversed(paths.rbegin(), paths.rend());
  for (const std::string& path : reversed) {
    SCOPED_TRACE(path);
    const Image again = make_stand_in_world(path);
    const auto first = load(path);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(again.same_pixels(*first));
  }
  EXPECT_TRUE(make_stand_in_world("assets/environment/props/rock2.png").same_pixels(*load("environment/props/rock2.png")));
  EXPECT_TRUE(make_stand_in_world("environment/props/not_a_picture.png").empty());
}

TEST_F(StandInWorld, CloudsAreRoundOnEverySide) {
  // No blob reaches the picture's edge, so none is cut off flat.
  for (int n = 1; n <= 8; ++n) {
    const Image img = make_stand_in_world("assets/environment/props/clouds_0" + std::to_string(n) + ".png");
    ASSERT_FALSE(img.empty()) << n;
    int edge = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const bool border = x == 0 || y == 0 || x == img.width() - 1;
        (border ? edge : inside) += img.get(x, y).a > 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(edge, 0) << "cloud " << n;
    EXPECT_GT(inside, img.width() * img.height() / 4) << "cloud " << n;
  }
}

TEST_F(StandInWorld, TeamPartsUseExactlyTheFolderColours) {
  const std::array<std::pair<const char*, stand_in::TeamShades>, 4> others = {
      {{"red", stand_in::TEAM_RED}, {"yellow", stand_in::TEAM_YELLOW}, {"purple", stand_in::TEAM_PURPLE},
       {"black", stand_in::TEAM_BLACK}}};
  for (const char* kind : {"castle", "house1", "house2", "house3", "barracks", "archery", "monastery", "tower"}) {
    SCOPED_TRACE(kind);
    const auto blue = load(std::string("buildings/blue/") + kind + ".png");
    ASSERT_NE(blue, nullptr);
    int team = 0;
    for (int y = 0; y < blue->height(); ++y)
      for (int x = 0; x < blue->width(); ++x) team += testing_util::one_of(blue->get(x, y), stand_in::TEAM_BLUE) ? 1 : 0;
    EXPECT_GT(team, 150) << "roofs and banners show the team";
    for (const auto& [folder, shades] : others) {
      SCOPED_TRACE(folder);
      const auto other = load(std::string("buildings/") + folder + "/" + kind + ".png");
      ASSERT_NE(other, nullptr);
      ASSERT_EQ(other->width(), blue->width());
      ASSERT_EQ(other->height(), blue->height());
      int wrong = 0;
      for (int y = 0; y < blue->height(); ++y)
        for (int x = 0; x < blue->width(); ++x) {
          const Color b = blue->get(x, y), o = other->get(x, y);
          // A pixel is a team pixel in the blue art exactly when it changes
          // with the folder, and then it is a shade of that folder's colour.
          const bool is_team = testing_util::one_of(b, stand_in::TEAM_BLUE);
          if (is_team != !(b == o) || (is_team && !testing_util::one_of(o, shades))) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The 64 px tile at (col, row) of a sheet.
Image tile(const Image& sheet, int col, int row) { return sheet.cut(col * 64, row * 64, 64, 64); }

bool same_column(const Image& a, int ax, const Image& b, int bx) {
  for (int y = 0; y < 64; ++y)
    if (!(a.get(ax, y) == b.get(bx, y))) return false;
  return true;
}

bool same_row(const Image& a, int ay, const Image& b, int by) {
  for (int x = 0; x < 64; ++x)
    if (!(a.get(x, ay) == b.get(x, by))) return false;
  return true;
}

TEST_F(StandInWorld, EdgeTilesJoinSeamlesslyWhereTheyMeet) {
  const auto sheet = load("environment/tilesheets/tilemap_color1.png");
  ASSERT_NE(sheet, nullptr);
  // Ground set at column 0 and highland set at column 5: a tile whose right
  // side is closed (edge column 0 or 1) meets one whose left side is closed
  // (1 or 2) on the same row, and likewise downwards.
  for (int set : {0, 5}) {
    for (int r = 0; r < 4; ++r)
      for (int a : {0, 1})
        for (int b : {1, 2}) {
          SCOPED_TRACE("set " + std::to_string(set) + " row " + std::to_string(r) + " " + std::to_string(a) + "|" +
                       std::to_string(b));
          EXPECT_TRUE(same_column(tile(*sheet, set + a, r), 63, tile(*sheet, set + b, r), 0));
        }
    for (int c = 0; c < 4; ++c)
      for (int a : {0, 1})
        for (int b : {1, 2}) {
          SCOPED_TRACE("set " + std::to_string(set) + " col " + std::to_string(c));
          EXPECT_TRUE(same_row(tile(*sheet, set + c, a), 63, tile(*sheet, set + c, b), 0));
        }
    // The middle tile is solid; the lone tile has open, rounded corners.
    const Image mid = tile(*sheet, set + 1, 1), lone = tile(*sheet, set + 3, 3);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(mid.get(x, y).a, 255);
    EXPECT_EQ(lone.get(0, 0).a, 0);
    EXPECT_EQ(lone.get(63, 63).a, 0);
    EXPECT_EQ(lone.get(32, 32).a, 255);
  }
  // Cliff faces (row 4, columns 5-8) line up along a cliff, and so do stairs.
  for (int a : {5, 6})
    for (int b : {6, 7}) EXPECT_TRUE(same_column(tile(*sheet, a, 4), 63, tile(*sheet, b, 4), 0));
  const auto stairs = load("environment/tilesheets/elevation_old.png");
  ASSERT_NE(stairs, nullptr);
  EXPECT_GE(stairs->width(), 256);
  EXPECT_GE(stairs->height(), 512);
  for (int a : {0, 1})
    for (int b : {1, 2}) EXPECT_TRUE(same_column(tile(*stairs, a, 7), 63, tile(*stairs, b, 7), 0));
  // The stairs are a solid flight from the plateau's edge down.
  for (int x = 0; x < 64; ++x) EXPECT_EQ(tile(*stairs, 1, 7).get(x, 0).a, 255);
}

TEST_F(StandInWorld, TheWallPiecesStackIntoOneWall) {
  const auto sheet = load("environment/tilesheets/tilemap_color1.png");
  ASSERT_NE(sheet, nullptr);
  // The wall: the 64 x 48 top at (384, 192), the 64 x 64 face at (384, 256)
  // laid over it from y = 32.
  Image wall(64, 96);
  wall.blit(*sheet, 384, 192, 64, 48, 0, 0, true);
  wall.blit(*sheet, 384, 256, 64, 64, 0, 32, true);
  // Opaque from the top down to the foot of the face in every column, with
  // no gap where the pieces meet, and nothing but ground below.
  int foot = -1;
  for (int y = 0; y < 96 && foot < 0; ++y)
    if (wall.get(0, y).a == 0) foot = y;
  ASSERT_GT(foot, 48) << "the face reaches below the top piece";
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < foot; ++y) ASSERT_EQ(wall.get(x, y).a, 255) << x << "," << y;
    for (int y = foot; y < 96; ++y) ASSERT_EQ(wall.get(x, y).a, 0) << x << "," << y;
  }
  // The face is not the top: its rows show rock, not the plateau's grass.
  EXPECT_FALSE(same_row(wall, 20, wall, 40));
}

TEST_F(StandInWorld, CompositesFindTheirParts) {
  // The pig pen lays the bottom half of the fence sheet beside the hut.
  const auto fence = load("buildings/goblin_clan/fence.png");
  ASSERT_NE(fence, nullptr);
  ASSERT_GE(fence->width(), 128);
  ASSERT_GE(fence->height(), 128);
  int fenced = 0;
  for (int x = 0; x < 128; ++x) {
    bool any = false;
    for (int y = 64; y < 128; ++y) any = any || solid(*fence, x, y);
    fenced += any ? 1 : 0;
  }
  EXPECT_GE(fenced, 124) << "a run of fence across the whole region";
  // The goblin hut scaled to 80 % leaves the fence's place (x 104) free.
  const auto hut = load("buildings/goblin_house.png");
  ASSERT_NE(hut, nullptr);
  EXPECT_LE(hut->width() * 8 / 10, 104);
  EXPECT_NE(load("buildings/blue/house3.png"), nullptr);  // the stable's barn
}

TEST_F(StandInWorld, AnimationsMoveBetweenFrames) {
  struct Anim {
    const char* path;
    int fw;
  };
  for (const Anim& a : {Anim{"environment/resources/tree1.png", 192}, Anim{"environment/resources/tree4.png", 192},
                        Anim{"environment/resources/sheep_move.png", 128}, Anim{"environment/resources/sheep_idle.png", 128},
                        Anim{"environment/props/bushe1.png", 128}, Anim{"environment/tilesheets/water_foam.png", 192},
                        Anim{"environment/props/rubber_duck.png", 32}}) {
    SCOPED_TRACE(a.path);
    const auto img = load(a.path);
    ASSERT_NE(img, nullptr);
    const Image f0 = img->cut(0, 0, a.fw, img->height()), f2 = img->cut(2 * a.fw, 0, a.fw, img->height());
    EXPECT_FALSE(f0.same_pixels(f2));
  }
  // A tree sways: its trunk stays put while the crown moves.
  const auto tree = load("environment/resources/tree1.png");
  const Image t0 = tree->cut(0, 0, 192, 256), t2 = tree->cut(2 * 192, 0, 192, 256);
  EXPECT_TRUE(t0.cut(0, 200, 192, 56).same_pixels(t2.cut(0, 200, 192, 56)));
  EXPECT_FALSE(t0.cut(0, 0, 192, 100).same_pixels(t2.cut(0, 0, 192, 100)));
}

}  // namespace
}  // namespace ewt
