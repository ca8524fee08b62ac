/*
 * Checks the generated unit, goblin, effect and portrait pictures against a hand-kept list of
 * paths, frame sizes and feet lines. The catalogue is first compared with that list, then the
 * pictures are loaded through a shared Assets facade and their pixels measured frame by frame with
 * opaque_box. Further tests cover repeatability, unknown paths and the team colours of each
 * folder. The facade and its collected warnings live for the whole process, so a warning raised in
 * one test is still there for a later one.
 */
#include "world/stand_in/stand_in_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/image.h"
#include "platform/recolor.h"
#include "world/stand_in/stand_in_palette.h"
#include "world/stand_in_test_util.h"

namespace ewt {
namespace {

// What the game loads, written down independently of the generators: path,
// frame width, frame height, feet line (-1: none).
struct Want {
  std::string path;
  // A frame_w of 0 marks a single picture without a frame grid; for those only an upper bound on
  // the width is tested.
  int frame_w, frame_h, feet;
};

// Each colour folder adds 38 sheets, so the five folders give 190, and the entries after the loop
// add 101 more. Adding or removing a picture means changing the total in the catalogue test as
// well.
std::vector<Want> wanted_pictures() {
  std::vector<Want> w;
  const char* folders[] = {"blue", "red", "yellow", "purple", "black"};
  for (const char* c : folders) {
    const std::string u = std::string("sprites/units/") + c + "/";
    for (const char* s : {"pawn_idle", "pawn_run", "pawn_run_wood", "pawn_run_gold", "pawn_run_meat", "pawn_idle_wood",
                          "pawn_idle_gold", "pawn_idle_meat", "pawn_interact_axe", "pawn_interact_pickaxe",
                          "pawn_interact_knife", "pawn_interact_hammer"})
      w.push_back({u + "pawn/" + s + ".png", 192, 192, 132});
    for (const char* s : {"berserker_idle", "berserker_run", "berserker_attack"}) w.push_back({u + "berserker/" + s + ".png", 192, 192, 132});
    for (const char* s : {"king_idle", "king_run", "king_attack"}) w.push_back({u + "king/" + s + ".png", 192, 192, 132});
    for (const char* s : {"archer_idle", "archer_run", "archer_shoot"}) w.push_back({u + "archer/" + s + ".png", 192, 192, 132});
    for (const char* s : {"idle", "run", "heal"}) w.push_back({u + "monk/" + s + ".png", 192, 192, 132});
    for (const char* s : {"warrior_idle", "warrior_run", "warrior_attack1", "warrior_attack2", "warrior_guard"})
      w.push_back({u + "warrior/" + s + ".png", 192, 192, 132});
    for (const char* s : {"catapult_idle", "catapult_run", "catapult_attack"}) w.push_back({u + "catapult/" + s + ".png", 256, 256, 198});
    for (const char* s : {"lancer_idle", "lancer_run", "lancer_right_attack"}) w.push_back({u + "lancer/" + s + ".png", 320, 320, 238});
    for (const char* s : {"horseman_idle", "horseman_run", "horseman_attack"}) w.push_back({u + "horseman/" + s + ".png", 320, 320, 256});
  }
  w.push_back({"sprites/units/blue/archer/arrow.png", 0, 0, -1});
  w.push_back({"sprites/units/blue/monk/heal_effect.png", 192, 192, -1});
  w.push_back({"sprites/goblins/torch.png", 192, 192, 132});
  w.push_back({"sprites/goblins/tnt.png", 192, 192, 132});
  w.push_back({"sprites/goblins/dynamite.png", 64, 64, -1});
  const std::string g = "sprites/goblin_clan/";
  // Frames here are square, so one number serves as both width and height. Each stem yields three
  // sheets, for example spear_idle, spear_run and spear_attack at 256 x 256 with feet at 186.
  const struct {
    const char* stem;
    int frame, feet;
  } gob[] = {{"scavenger", 192, 132}, {"torch", 192, 132}, {"shaman", 192, 136}, {"gnoll", 192, 134},
             {"spear", 256, 186},     {"troll", 384, 287}, {"pigrider", 256, 154}};
  for (const auto& k : gob)
    for (const char* a : {"_idle", "_run", "_attack"}) w.push_back({g + k.stem + a + ".png", k.frame, k.frame, k.feet});
  w.push_back({g + "cannon.png", 128, 128, 104});
  w.push_back({g + "pig_idle.png", 192, 192, 136});
  w.push_back({g + "pig_run.png", 192, 192, 136});
  for (const char* a : {"thief", "torch_goblin", "hex_shaman", "spear_goblin", "troll", "gnoll"})
    w.push_back({g + a + "_avatar.png", 0, 0, -1});
  w.push_back({"sprites/siege/stone.png", 32, 32, -1});
  w.push_back({"sprites/siege/bone.png", 32, 32, -1});
  w.push_back({"sprites/siege/cannonball.png", 0, 0, -1});
  w.push_back({"effects/explosion_01.png", 192, 192, -1});
  w.push_back({"effects/water_splash.png", 192, 192, -1});
  w.push_back({"effects/dead.png", 128, 128, -1});
  w.push_back({"effects/dust_01.png", 64, 64, -1});
  for (const char* f : {"fire_01", "fire_02", "fire_03"}) w.push_back({std::string("effects/") + f + ".png", 64, 64, -1});
  for (int n = 1; n <= 25; ++n) {
    char buf[64];
    // The number is padded to two digits, so the names run from Avatars_01 to Avatars_25.
    std::snprintf(buf, sizeof buf, "ui/human_avatars/Avatars_%02d.png", n);
    w.push_back({buf, 0, 0, -1});
  }
  for (int n = 1; n <= 11; ++n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ui/icons/Icon_%02d.png", n);
    w.push_back({buf, 0, 0, -1});
  }
  for (const char* k : {"berserker", "catapult", "king", "horseman"})
    for (int n = 1; n <= 5; ++n) w.push_back({std::string("sprites/units/") + k + "_avatar_" + std::to_string(n) + ".png", 0, 0, -1});
  return w;
}

// Frame counts the game slices exactly, row by row.
const std::map<std::string, std::vector<int>>& fixed_counts() {
  // Each list holds one count per row. The torch entry {7, 6, 6} means a sheet 7 frames wide and 3
  // rows high, 1344 x 576 px, whose last cell in rows 1 and 2 stays empty.
  static const std::map<std::string, std::vector<int>> m = {
      {"sprites/goblins/torch.png", {7, 6, 6}}, {"sprites/goblins/tnt.png", {6, 6, 7}},
      {"sprites/goblins/dynamite.png", {6}},    {"effects/dead.png", {7}},
      {"sprites/siege/stone.png", {4}},         {"sprites/siege/bone.png", {4}}};
  return m;
}

// One assets facade with the generators, over an empty folder, shared by the
// tests so every picture is drawn once.
struct Shared {
  // Must stay declared before assets: members are initialised in declaration order, and assets is
  // built from root.string().
  std::filesystem::path root;
  Assets assets;
  std::vector<std::string> warnings;
  // The process id in the folder name keeps test processes that run at the same time from sharing,
  // and deleting, one folder.
  Shared()
      : root(std::filesystem::temp_directory_path() / ("ewt_stand_in_units_" + std::to_string(getpid()))),
        assets(root.string()) {
    std::filesystem::create_directories(root);
    // The sink captures this, so the object has to stay at one address; shared() hands out a
    // reference to it and no copy.
    assets.set_warning_sink([this](const std::string& w) { warnings.push_back(w); });
    register_stand_in_units(assets);
  }
  ~Shared() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec. The throwing overload could end
    // the program here, since destructors are noexcept by default.
    std::filesystem::remove_all(root, ec);
  }
};

Shared& shared() {
  // Built on the first call, so a run that filters out these tests creates no folder, and
  // destroyed at normal program exit.
  static Shared s;
  return s;
}

struct Box {
  // Starts inverted, with minima far above any pixel coordinate and maxima below zero, so the
  // first pixel found sets all four sides. The bounds are inclusive: a single pixel at (5, 7)
  // gives x0 = x1 = 5 and y0 = y1 = 7.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};

// The result is relative to the frame corner (fx, fy), not to the sheet, so it compares directly
// with feet lines and frame sizes. Any alpha above 0 counts, half-transparent pixels included.
Box opaque_box(const Image& img, int fx, int fy, int fw, int fh) {
  Box b;
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x)
      if (img.get(fx + x, fy + y).a > 0) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

bool folder_is(const std::string& path, const std::string& folder) {
  // rfind with position 0 can match only at the start, which makes this a prefix test. The slash
  // after the folder keeps out files directly under sprites/units/, such as the king portraits.
  return path.rfind("sprites/units/" + folder + "/", 0) == 0;
}

TEST(StandInUnits, CatalogueCoversEveryPictureTheGameLoads) {
  std::set<std::string> have;
  // insert reports false in second when the path is already present, which is how a duplicate
  // catalogue entry shows up.
  for (const StandInPicture& p : stand_in_unit_pictures()) EXPECT_TRUE(have.insert(p.path).second) << "twice: " << p.path;
  const std::vector<Want> want = wanted_pictures();
  EXPECT_EQ(want.size(), 291u);
  for (const Want& w : want) EXPECT_TRUE(have.count(w.path)) << w.path;
  // Every wanted path was found above, so equal sizes leave no room for extra entries in the
  // catalogue.
  EXPECT_EQ(have.size(), want.size()) << "pictures drawn that the game never loads";
  // the pictures left to the fallbacks of the game stay absent
  for (const char* none : {"sprites/horse/horse_blue_idle.png", "buildings/well/human_well.png"})
    EXPECT_FALSE(have.count(none)) << none;
}

TEST(StandInUnits, EveryPictureLoadsWithItsFrameLayout) {
  Shared& s = shared();
  std::map<std::string, StandInPicture> by_path;
  for (const StandInPicture& p : stand_in_unit_pictures()) by_path[p.path] = p;
  for (const Want& w : wanted_pictures()) {
    SCOPED_TRACE(w.path);
    const auto img = s.assets.load_image("assets/" + w.path);
    ASSERT_TRUE(img != nullptr);
    ASSERT_FALSE(img->empty());
    // operator[] creates a default entry for a path the catalogue lacks, instead of failing at the
    // lookup.
    const StandInPicture& p = by_path[w.path];
    if (w.frame_w == 0) {
      EXPECT_EQ(p.frame_w, 0);
      EXPECT_LE(img->width(), 256);
      continue;
    }
    EXPECT_EQ(p.frame_w, w.frame_w);
    EXPECT_EQ(p.feet, w.feet);
    EXPECT_EQ(img->width() % w.frame_w, 0);
    // The sheet has one row of frames per entry in p.rows and is as wide as its longest row;
    // shorter rows are padded with empty frames.
    EXPECT_EQ(img->height(), w.frame_h * static_cast<int>(p.rows.size()));
    const int cols = img->width() / w.frame_w;
    EXPECT_EQ(cols, *std::max_element(p.rows.begin(), p.rows.end()));
    // find and end have to come from the same map, which holds because fixed_counts returns a
    // reference to one static map.
    const auto fixed = fixed_counts().find(w.path);
    if (fixed != fixed_counts().end()) {
      EXPECT_EQ(p.rows, fixed->second);
    }
    // Matches anywhere in the path, so carrying variants such as pawn_idle_wood need four frames
    // too.
    if (w.path.find("idle") != std::string::npos) {
      EXPECT_GE(cols, 4);
    }
    // every frame of every row is drawn; the frames past a row's count are empty
    for (size_t r = 0; r < p.rows.size(); ++r)
      for (int i = 0; i < cols; ++i) {
        const Box b = opaque_box(*img, i * w.frame_w, static_cast<int>(r) * w.frame_h, w.frame_w, w.frame_h);
        // Compares two conditions for equality, so it fails both for a blank frame inside the
        // row's count and for stray pixels beyond it.
        EXPECT_EQ(b.empty(), i >= p.rows[r]) << "row " << r << " frame " << i;
      }
  }
  // The message is streamed only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}

TEST(StandInUnits, FiguresStandOnTheFeetLineInsideATransparentBorder) {
  Shared& s = shared();
  int checked = 0;
  for (const Want& w : wanted_pictures()) {
    if (w.feet < 0) continue;
    SCOPED_TRACE(w.path);
    const auto img = s.assets.load_image(w.path);
    ASSERT_TRUE(img != nullptr);
    for (int r = 0; r * w.frame_h < img->height(); ++r)
      for (int i = 0; i * w.frame_w < img->width(); ++i) {
        const Box b = opaque_box(*img, i * w.frame_w, r * w.frame_h, w.frame_w, w.frame_h);
        // Padding frames past the end of a short row have no figure to measure; the layout test
        // covers which frames may be empty.
        if (b.empty()) continue;
        ++checked;
        // The lowest pixel may lie from 2 px above the feet line to 12 px below it: for feet at
        // 132, rows 130 to 144.
        EXPECT_GE(b.y1, w.feet - 2) << "frame " << i;
        EXPECT_LE(b.y1, w.feet + 12) << "frame " << i;
        EXPECT_GE(b.x0, 4);
        EXPECT_GE(b.y0, 4);
        // x1 is inclusive, so at most 187 in a 192 px frame leaves columns 188 to 191 clear, the
        // same 4 px margin as on the left and top.
        EXPECT_LE(b.x1, w.frame_w - 5);
        // the figure is a figure, not a speck or a filled frame
        EXPECT_GE(b.y1 - b.y0, w.frame_h / 6);
        // For a 192 px frame the distance from top to bottom pixel must be between 32 and 144.
        EXPECT_LE(b.y1 - b.y0, w.frame_h * 3 / 4);
      }
  }
  // Guards against the loops passing because they skipped nearly everything.
  EXPECT_GT(checked, 1000);
}

TEST(StandInUnits, SamePathGivesSameBytesInAnyOrder) {
  const std::vector<std::string> paths = {"sprites/units/blue/warrior/warrior_attack1.png", "effects/explosion_01.png",
                                          "ui/human_avatars/Avatars_07.png", "sprites/goblin_clan/troll_idle.png",
                                          "effects/fire_02.png"};
  std::vector<Image> first;
  for (const std::string& p : paths) first.push_back(make_stand_in_unit_picture(p));
  // The test runs before the decrement, so the body sees the last index down to 0 and the unsigned
  // k is not used after wrapping. Going backwards would expose state carried over from one picture
  // to the next.
  for (size_t k = paths.size(); k-- > 0;) {
    // The first round used bare paths, so this also requires that the "assets/" prefix does not
    // change the picture.
    const Image again = make_stand_in_unit_picture("assets/" + paths[k]);
    EXPECT_TRUE(again.same_pixels(first[k])) << paths[k];
  }
  // and through a fresh facade, asked in another order
  Assets other(shared().root.string());
  register_stand_in_units(other);
  for (size_t k = paths.size(); k-- > 0;) {
    const auto img = other.load_image(paths[k]);
    ASSERT_TRUE(img != nullptr);
    EXPECT_TRUE(img->same_pixels(first[k])) << paths[k];
  }
  // different paths of the same kind differ (they are animations, not copies)
  EXPECT_FALSE(make_stand_in_unit_picture("sprites/units/blue/warrior/warrior_attack2.png").same_pixels(first[0]));
  // first[4] is fire_02, so this compares two fire variants.
  EXPECT_FALSE(make_stand_in_unit_picture("effects/fire_01.png").same_pixels(first[4]));
}

TEST(StandInUnits, UnknownPathsAreNotOurs) {
  EXPECT_TRUE(make_stand_in_unit_picture("sprites/units/green/pawn/pawn_idle.png").empty());
  EXPECT_TRUE(make_stand_in_unit_picture("").empty());
  EXPECT_TRUE(make_stand_in_unit_picture("sprites/horse/horse_blue_idle.png").empty());
  // The path is one the generators can draw, so the failed load comes from switching them off. The
  // single warning names the path without its "assets/" prefix.
  const testing_util::SwitchedOff off = testing_util::load_with_generators_off(
      shared().root.string(), register_stand_in_units, "assets/sprites/units/blue/pawn/pawn_idle.png");
  EXPECT_FALSE(off.loaded);
  ASSERT_EQ(off.warnings.size(), 1u);
  EXPECT_EQ(off.warnings[0], "missing art sprites/units/blue/pawn/pawn_idle.png");
  // The folder on disk is empty, so the names come from the registered generators: bare file names
  // in alphabetical order.
  const std::vector<std::string> listed = shared().assets.list_folder("assets/sprites/units/red/monk/");
  EXPECT_EQ(listed, (std::vector<std::string>{"heal.png", "idle.png", "run.png"}));
}

// The clan recolour turns exactly the team blue: every pixel of the blue art
// the recolour would touch is one of the three team shades, and those shades
// are there.
TEST(StandInUnits, BlueTeamPartsUseExactlyTheTeamShades) {
  Shared& s = shared();
  const stand_in::TeamShades& blue = stand_in::TEAM_BLUE;
  int sheets = 0;
  for (const StandInPicture& p : stand_in_unit_pictures()) {
    if (!folder_is(p.path, "blue")) continue;
    SCOPED_TRACE(p.path);
    const auto img = s.assets.load_image(p.path);
    ASSERT_TRUE(img != nullptr);
    int team = 0, stray = 0;
    for (int y = 0; y < img->height(); ++y)
      for (int x = 0; x < img->width(); ++x) {
        const Color c = img->get(x, y);
        if (c.a == 0) continue;
        // Exact team shades are sorted out first, so only pixels that are not a team shade but
        // still carry team hue count as stray.
        const bool shade = testing_util::one_of(c, blue);
        if (shade) ++team;
        else if (team_hue_weight(c) > 0.0) ++stray;
      }
    ++sheets;
    // The minimum amount of team colour applies only where p.unit is set, while the stray check
    // applies to every sheet in the folder, the arrow and the heal effect included.
    if (p.unit) {
      EXPECT_GT(team, 50);
    }
    EXPECT_EQ(stray, 0);
  }
  // The 38 animation sheets plus arrow.png and heal_effect.png. A wrong prefix that selected
  // nothing would otherwise pass.
  EXPECT_EQ(sheets, 40);
}

struct FolderCase {
  const char* folder;
  stand_in::TeamShades team;
};

TEST(StandInUnits, OtherFoldersWearTheirOwnTeamColour) {
  Shared& s = shared();
  const FolderCase cases[] = {{"red", stand_in::TEAM_RED},
                              {"yellow", stand_in::TEAM_YELLOW},
                              {"purple", stand_in::TEAM_PURPLE},
                              {"black", stand_in::TEAM_BLACK}};
  const stand_in::TeamShades& blue = stand_in::TEAM_BLUE;
  for (const FolderCase& fc : cases) {
    for (const StandInPicture& p : stand_in_unit_pictures()) {
      if (!folder_is(p.path, fc.folder)) continue;
      SCOPED_TRACE(p.path);
      const auto img = s.assets.load_image(p.path);
      ASSERT_TRUE(img != nullptr);
      int own = 0, blues = 0;
      for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) {
          const Color c = img->get(x, y);
          if (testing_util::one_of(c, fc.team)) ++own;
          if (testing_util::one_of(c, blue)) ++blues;
        }
      // No p.unit condition is needed here: the arrow and the heal effect exist only in the blue
      // folder, so these folders hold nothing but unit animations.
      EXPECT_GT(own, 50);
      // Catches parts drawn in blue regardless of the folder, which the count of own shades would
      // miss.
      EXPECT_EQ(blues, 0);
    }
  }
}

// The dialogue shows the torch goblin's face from a fixed region of the
// bandit sheet's first frame; the head must be inside it.
TEST(StandInUnits, GoblinFaceSitsInTheDialogueRegion) {
  const auto img = shared().assets.load_image("sprites/goblins/torch.png");
  ASSERT_TRUE(img != nullptr);
  const Box whole = opaque_box(*img, 0, 0, 192, 192);
  // The region covers x 44 to 147 and y 40 to 143 of the first frame. face is relative to that
  // corner, while whole is in sheet coordinates, which is why the head's top is compared through
  // whole.y0.
  const Box face = opaque_box(*img, 44, 40, 104, 104);
  ASSERT_FALSE(face.empty());
  EXPECT_LE(whole.y0, 40 + 104);
  EXPECT_GE(whole.y0, 40);  // the top of the head is inside the region
  int skin = 0;
  for (int y = 40; y < 144; ++y)
    for (int x = 44; x < 148; ++x)
      if (img->get(x, y) == stand_in::GOBLIN_SKIN) ++skin;
  // Only pixels exactly equal to GOBLIN_SKIN count, so a region showing just clothing or the torch
  // would fail.
  EXPECT_GT(skin, 100);
}

}  // namespace
}  // namespace ewt
