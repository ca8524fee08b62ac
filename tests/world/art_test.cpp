/*
 * Exercises the art lookups against an asset layer whose root is an empty folder, so a picture
 * exists when a test registers a generator, writes a file, or lets the code draw it. The fixture
 * gathers warnings from both the assets and the console into one list, which lets tests check that
 * a missing sheet is reported once and optional art not at all. Much is checked by comparing
 * pointers: equal pointers mean a cached or shared result, different ones mean separate cache
 * entries. Since results are cached, pictures are registered before the lookup that needs them, or
 * the caches are renewed in between.
 */
#include "world/art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/console.h"
#include "platform/assets.h"
#include "platform/draw_target.h"
#include "world/drawn_pictures.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;
using test::near_color;

// The body colour is the main team blue, which recolouring must change; the head uses the skin
// colour, which it must leave alone.
constexpr Color BLUE = stand_in::TEAM_BLUE.main;
constexpr Color SKIN = stand_in::SKIN;
// Whole frames in every generated sheet whose count is free.
constexpr int FRAMES = 5;

double hue_deg(Color c) {
  double r = c.r, g = c.g, b = c.b;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (d == 0) return 0;
  double h = mx == r ? std::fmod((g - b) / d + 6, 6) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
  return h * 60;
}

// Shortest way round the colour circle: 350 and 10 differ by 340 directly, but the gap is 20.
double hue_gap(double a, double b) {
  double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360 - d);
}

// A sheet of frames: each frame transparent with a team-blue body and a
// skin-coloured head; frame i's body is i pixels wider, so frames differ.
Image sheet(int frame_w, int frame_h, int cols, int rows) {
  Image img(frame_w * cols, frame_h * rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int x = c * frame_w, y = r * frame_h;
      // For a 192 px frame the body starts at (48, 64) and is 48 + c wide and 64 high; the head is
      // 4 x 4 at (48, 48). The pixels probed by later tests, (60, 80) for the body and (48, 48)
      // for the head, rely on these numbers. The width grows with the column, so the rows of a
      // sheet look alike.
      img.fill_rect(x + frame_w / 4, y + frame_h / 3, frame_w / 4 + c, frame_h / 3, BLUE);
      img.fill_rect(x + frame_w / 4, y + frame_h / 4, 4, 4, SKIN);
    }
  return img;
}

// The fake asset layer: an Assets rooted at an empty temp folder, with test
// pictures registered by path. Art is bound to it for every test.
class ArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs at the same time from sharing a folder, which
    // TearDown deletes.
    base_ = fs::temp_directory_path() / ("ewt_art_test_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(base_);
    assets_.set_root(base_.string());
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
    Console::set_sink([this](const std::string& w) { warnings_.push_back(w); });
    // Comes after the root and the sinks are set, so whatever Art loads or reports from here on
    // goes through them.
    Art::init(assets_);
  }
  void TearDown() override {
    // The console's sink is static and the lambda holds this fixture, so it must be removed before
    // the fixture is destroyed.
    Console::set_sink(nullptr);
    std::error_code ec;
    // The error_code overload does not throw for a failed delete, so cleaning up cannot fail a
    // test that passed.
    fs::remove_all(base_, ec);
  }

  // Looks in skip_ when the picture is generated, not when it is registered, so drop can take it
  // away later; adding the path again brings it back. An empty Image means there is no picture.
  void add(const std::string& path, Image img) {
    skip_.erase(path);
    assets_.register_image_generator(path, [this, path, img] { return skip_.count(path) ? Image() : img; });
  }
  // Clearing the cache makes the assets run the generator again. This does not touch sets Art has
  // already built, so drop a sheet before the first lookup that uses it.
  void drop(const std::string& path) {
    skip_.insert(path);
    assets_.clear_cache();
  }
  // Writes a real file under the asset root. Paths here start below the root, as in
  // "buildings/well/human_well.png", while add takes them with a leading "assets/".
  void write_file(const std::string& rel, const Image& img) {
    fs::path p = base_ / rel;
    fs::create_directories(p.parent_path());
    std::string why;
    ASSERT_TRUE(img.save_png(p.string(), why)) << why;
  }

  // Every unit sheet of the tables, in the given colours.
  void add_unit_sheets(const std::vector<std::string>& colors) {
    for (const Art::UnitAnim& a : Art::unit_anims()) {
      // Rows without a folder have no sheet for each colour, so no path can be made from them. The
      // torch and dynamite goblins are covered by the two 7 x 3 sheets added after the loop.
      if (a.folder.empty()) continue;
      for (const std::string& c : colors)
        add("assets/sprites/units/" + c + "/" + std::string(a.folder) + "/" + std::string(a.file) + ".png",
            sheet(a.size, a.size, FRAMES, 1));
    }
    add(std::string(Art::TORCH_SHEET), sheet(192, 192, 7, 3));
    add(std::string(Art::TNT_SHEET), sheet(192, 192, 7, 3));
  }
  void add_goblin_sheets() {
    for (const Art::GoblinUnit& g : Art::GOBLIN_UNITS) {
      if (g.stem.empty()) continue;
      // The cannon is one sheet of six 128 px frames instead of separate idle, run and attack
      // files.
      if (g.kind == "siege") {
        add("assets/sprites/goblin_clan/cannon.png", sheet(128, 128, 6, 1));
        continue;
      }
      for (const char* a : {"_idle.png", "_run.png", "_attack.png"})
        add("assets/sprites/goblin_clan/" + std::string(g.stem) + a, sheet(g.frame, g.frame, FRAMES, 1));
    }
    // The goblin archer has no files of its own here: its frames come from the dynamite goblin's
    // sheet.
    add(std::string(Art::TNT_SHEET), sheet(192, 192, 7, 3));
  }
  int count_warnings(const std::string& needle) const {
    return static_cast<int>(std::count_if(warnings_.begin(), warnings_.end(),
                                          [&](const std::string& w) { return w.find(needle) != std::string::npos; }));
  }

  fs::path base_;
  Assets assets_;
  std::set<std::string> skip_;
  std::vector<std::string> warnings_;
};

TEST_F(ArtTest, UnitSetsFollowTheTables) {
  add_unit_sheets({"blue"});
  std::set<std::string> kinds;
  for (const Art::UnitAnim& a : Art::unit_anims()) kinds.insert(std::string(a.kind));
  for (const std::string& kind : kinds) {
    SpriteSet set = Art::unit_frames(kind, "blue");
    ASSERT_TRUE(set) << kind;
    for (const Art::UnitAnim& a : Art::unit_anims()) {
      if (a.kind != kind) continue;
      const SpriteAnimation* anim = set->find(a.name);
      ASSERT_NE(anim, nullptr) << kind << " " << a.name;
      // A count of 0 or less in the table means every whole frame of the sheet, which is FRAMES
      // for the generated ones.
      EXPECT_EQ(static_cast<int>(anim->frames.size()), a.count > 0 ? a.count : FRAMES) << kind << " " << a.name;
      EXPECT_EQ(anim->fps, a.fps) << kind << " " << a.name;
      EXPECT_EQ(anim->loop, a.loop) << kind << " " << a.name;
      EXPECT_EQ(anim->frames[0].rect, Rect(0, a.row * a.size, a.size, a.size)) << kind << " " << a.name;
      // The last frame starts at (count - 1) x size: with 5 frames of 192 px that is 768.
      EXPECT_EQ(anim->frames.back().rect.x, (anim->frames.size() - 1) * static_cast<double>(a.size));
    }
  }
  // A few rows spelled out.
  struct Probe {
    const char* kind;
    const char* anim;
    int frames;
    double fps;
    bool loop;
    double frame_w;
  };
  const Probe probes[] = {
      {"pawn", "attack", FRAMES, 10, true, 192},    {"pawn", "run_gold", FRAMES, 12, true, 192},
      {"raider", "attack", FRAMES, 14, false, 192}, {"siege", "idle", FRAMES, 4, true, 256},
      {"lancer", "run", FRAMES, 12, true, 320},     {"monk", "attack", FRAMES, 14, false, 192},
      {"goblin_torch", "idle", 7, 10, true, 192},   {"goblin_tnt", "attack", 7, 12, false, 192},
  };
  for (const Probe& p : probes) {
    // The handle to the set is a temporary, but the pointer into it stays good because Art's cache
    // keeps the set alive.
    const SpriteAnimation* a = Art::unit_frames(p.kind, "blue")->find(p.anim);
    ASSERT_NE(a, nullptr) << p.kind << " " << p.anim;
    EXPECT_EQ(static_cast<int>(a->frames.size()), p.frames) << p.kind << " " << p.anim;
    EXPECT_EQ(a->fps, p.fps) << p.kind << " " << p.anim;
    EXPECT_EQ(a->loop, p.loop) << p.kind << " " << p.anim;
    EXPECT_EQ(a->frames[0].rect.w, p.frame_w) << p.kind << " " << p.anim;
  }
  EXPECT_EQ(Art::unit_frames("pawn", "blue")->animations().size(), 13u);
  // An unknown kind gives an empty set, not null, and logs nothing, as the next check confirms.
  EXPECT_TRUE(Art::unit_frames("dragon", "blue")->animations().empty());
  // The message is evaluated when the check fails, and then the list has a front element.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(ArtTest, SetsAreSharedAndRecolouredPerClan) {
  add_unit_sheets({"blue", "red"});
  const size_t before = Art::cache_size();
  SpriteSet a = Art::unit_frames("warrior", Defs::clan_color(0));
  SpriteSet b = Art::unit_frames("warrior", Defs::clan_color(5));
  EXPECT_EQ(a, b);  // one set for both blue clans
  EXPECT_NE(Art::unit_frames("warrior", Defs::clan_color(1)), a);
  // Three lookups add two entries: clans 0 and 5 share the blue set, and clan 1 has its own.
  EXPECT_EQ(Art::cache_size(), before + 2);
  // Only clans 5..7 carry a material.
  for (int owner : {0, 1, 2, 3, 4, Defs::GOBLINS, Defs::NEUTRAL, 99}) EXPECT_EQ(Art::clan_material(owner), nullptr);
  ASSERT_NE(Art::clan_material(5), nullptr);
  // A clan without a material gets the same set back, not a copy.
  EXPECT_EQ(Art::recolored(a, 0), a);
  SpriteSet jade = Art::recolored(b, 5);
  EXPECT_NE(jade, b);
  EXPECT_EQ(Art::recolored(b, 5), jade);  // made once
  EXPECT_NE(Art::recolored(b, 7), jade);
  // The source set keeps its blue.
  const SpriteFrame* f = b->frame("idle", 0);
  ASSERT_NE(f, nullptr);
  // The point (60, 80) lies in the body of frame 0. Recolouring must work on a copy, because clan
  // 0 shares this set.
  EXPECT_EQ(f->image->get(static_cast<int>(f->rect.x) + 60, 80), BLUE);
}

TEST_F(ArtTest, RecolourReachesTheClanColoursAndSparesSkin) {
  add_unit_sheets({"blue"});
  SpriteSet blue = Art::unit_frames("archer", "blue");
  struct Case {
    int owner;
    double hue;  // < 0: the ivory wash
  };
  // Expected hue in degrees for clans 5 and 7. Ivory is nearly grey, where hue means little, so
  // clan 6 is compared by colour instead.
  const Case cases[] = {{5, 113}, {7, 326}, {6, -1}};
  for (const Case& c : cases) {
    SpriteSet set = Art::recolored(blue, c.owner);
    const SpriteFrame* f = set->frame("idle", 0);
    ASSERT_NE(f, nullptr);
    // Frame 0 starts at the sheet's origin, so frame coordinates can be used on the sheet as they
    // are.
    const Color body = f->image->get(60, 80), skin = f->image->get(48, 48);
    EXPECT_EQ(skin, SKIN) << c.owner;
    if (c.hue < 0) {
      EXPECT_TRUE(near_color(body, Color::hex("eeeae0"), 12)) << c.owner;
    } else {
      EXPECT_LT(hue_gap(hue_deg(body), c.hue), 4.0) << c.owner << " hue " << hue_deg(body);
    }
    // Single pictures follow the same rule.
    Picture one = Art::recolored(f->image, c.owner);
    // Recolouring the whole sheet as a single picture must give the same pixel as recolouring the
    // set.
    EXPECT_EQ(one->get(60, 80), body);
  }
}

TEST_F(ArtTest, GoblinFactionUsesItsOwnArt) {
  add_goblin_sheets();
  // The red human sheets are needed as well, for the comparisons with the human lookup further
  // down.
  add_unit_sheets({"red"});
  // Archer: the dynamite goblin's rows 6/6/7.
  SpriteSet archer = Art::unit_frames("archer", "red", "goblin");
  const int want[3] = {6, 6, 7};
  const char* names[3] = {"idle", "run", "attack"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(archer->frame_count(names[i]), want[i]) << names[i];
    // One sheet holds the three animations in rows of 192 px: idle at y = 0, run at 192, attack at
    // 384.
    EXPECT_EQ(archer->frame(names[i], 0)->rect.y, i * 192.0) << names[i];
  }
  // Comparing image pointers shows that both sets read one loaded sheet, whichever colour was
  // asked for.
  EXPECT_EQ(archer->frame(names[0], 0)->image, Art::unit_frames("goblin_tnt", "blue")->frame("idle", 0)->image);
  // Siege: the cannon at 128 px, 4 fps everywhere, attack once.
  SpriteSet siege = Art::unit_frames("siege", "red", "goblin");
  for (const char* n : names) {
    const SpriteAnimation* a = siege->find(n);
    ASSERT_NE(a, nullptr) << n;
    EXPECT_EQ(a->fps, 4.0) << n;
    EXPECT_EQ(a->loop, std::string(n) != "attack") << n;
    EXPECT_EQ(a->frames.size(), 6u) << n;
    EXPECT_EQ(a->frames[0].rect.w, 128.0) << n;
  }
  // The goblin peasant carries nothing and works with its attack sheet.
  SpriteSet pawn = Art::unit_frames("pawn", "red", "goblin");
  EXPECT_EQ(pawn->frame("run_gold", 0)->image, pawn->frame("run", 0)->image);
  EXPECT_EQ(pawn->frame("work_axe", 0)->image, pawn->frame("attack", 0)->image);
  // The two animations share an image but keep their own loop flags: work repeats, an attack plays
  // once.
  EXPECT_TRUE(pawn->find("work_axe")->loop);
  EXPECT_FALSE(pawn->find("attack")->loop);
  // A kind without goblin art takes the human lookup; the human set differs.
  EXPECT_EQ(Art::unit_frames("goblin_torch", "red", "goblin"), Art::unit_frames("goblin_torch", "red"));
  EXPECT_NE(Art::unit_frames("warrior", "red", "goblin"), Art::unit_frames("warrior", "red"));
  // Offsets from the table.
  EXPECT_EQ(Art::goblin_offset("king"), -95.0);
  EXPECT_EQ(Art::goblin_offset("lancer"), -58.0);
  EXPECT_EQ(Art::goblin_offset("armory"), 0.0);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(ArtTest, AMissingSheetLogsOnceAndLeavesTheRest) {
  add_unit_sheets({"blue"});
  const std::string gone = "assets/sprites/units/blue/pawn/pawn_run_gold.png";
  // Must come before the first pawn lookup, since a set already built would keep the animation.
  drop(gone);
  SpriteSet pawn = Art::unit_frames("pawn", "blue");
  EXPECT_EQ(count_warnings("missing art " + gone), 1);
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_FALSE(pawn->has("run_gold"));
  // One fewer than the 13 animations of a complete pawn: the missing one is left out and the rest
  // still load.
  EXPECT_EQ(pawn->animations().size(), 12u);
  EXPECT_EQ(pawn->frame_count("run"), FRAMES);
  EXPECT_EQ(pawn->frame_count("idle_gold"), FRAMES);
  // Cached: asking again builds nothing and logs nothing.
  EXPECT_EQ(Art::unit_frames("pawn", "blue"), pawn);
  EXPECT_EQ(warnings_.size(), 1u);
  // A sheet narrower than one frame counts as missing, too.
  add("assets/fx/tiny.png", Image(10, 64));
  // The sheet is 10 px wide and a frame 64, so it holds no whole frame and the animation is not
  // added.
  EXPECT_FALSE(Art::strip("assets/fx/tiny.png", 64, 10)->has("default"));
  EXPECT_EQ(count_warnings("missing art assets/fx/tiny.png"), 1);
}

TEST_F(ArtTest, WithoutAnyArtEverySetIsUsableAndEmpty) {
  // With generators off and an empty root, no sheet can be loaded.
  assets_.set_generators_enabled(false);
  SpriteSet s = Art::unit_frames("king", "blue");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->animations().empty());
  // Counted before the building and avatar lookups below, so the three warnings belong to the
  // king's set alone.
  EXPECT_EQ(count_warnings("missing art "), 3);
  EXPECT_EQ(Art::building_texture("castle", "blue"), nullptr);
  EXPECT_EQ(Art::avatar(3), nullptr);
  EXPECT_EQ(Art::small_avatar(3), nullptr);
  // An animation that does not exist has no frames to wrap around, so the start frame is simply 0.
  EXPECT_EQ(Art::start_frame(*s, "idle", 3), 0);
  // The drawn horses need no art at all.
  EXPECT_EQ(Art::horse_frames("red")->frame_count("run"), 4);
  EXPECT_EQ(Art::wild_horse_frames(1)->frame_count("run"), 4);
}

TEST_F(ArtTest, StripKeysLeaveOutRateLoopAndHeight) {
  add("assets/environment/resources/tree1.png", sheet(192, 256, 8, 1));
  SpriteSet a = Art::strip("assets/environment/resources/tree1.png", 192, 8, true, 0, -1, 256);
  // Rate and loop differ, yet the same set comes back, so it keeps the values of whoever asked
  // first. Callers that need another rate cannot get it from this set.
  EXPECT_EQ(Art::strip("assets/environment/resources/tree1.png", 192, 12, false, 0, -1, 256), a);
  // The frame count is part of the key: 4 frames and -1, which takes all 8 of the sheet, are
  // separate sets.
  EXPECT_NE(Art::strip("assets/environment/resources/tree1.png", 192, 8, true, 0, 4, 256), a);
  EXPECT_EQ(a->frame_count("default"), 8);
  EXPECT_EQ(a->frame("default", 7)->rect, Rect(7 * 192, 0, 192, 256));
  // Start frames wrap whatever the sheet holds, never negative.
  const int starts[][2] = {{0, 0}, {3, 3}, {8, 0}, {13, 5}, {-1, 7}, {-9, 7}};
  // Wraps by the 8 frames: 13 gives 13 - 8 = 5, and -9 gives -9 + 16 = 7.
  for (const auto& s : starts) EXPECT_EQ(Art::start_frame(*a, "default", s[0]), s[1]) << s[0];
}

TEST_F(ArtTest, OperationKeysNeverCollide) {
  add_unit_sheets({"blue"});
  // "horse" is not a unit kind, so this caches an empty set. If the two lookups shared a key, the
  // horse lookup would get that empty set back instead of its four drawn frames.
  SpriteSet unit = Art::unit_frames("horse", "blue");
  SpriteSet horse = Art::horse_frames("blue");
  EXPECT_NE(unit, horse);
  EXPECT_TRUE(unit->animations().empty());
  EXPECT_EQ(horse->frame_count("run"), 4);
  // The faction belongs to the key, so the two are separate objects whatever they contain.
  EXPECT_NE(Art::mounted_lancer_frames("blue", "human"), Art::mounted_lancer_frames("blue", "goblin"));
}

TEST_F(ArtTest, PathRules) {
  std::set<std::string> asked;
  // The empty prefix matches any path: each request is answered with a small blue picture and its
  // path is noted. A null result below therefore comes from Art itself, not from a missing
  // picture.
  assets_.register_prefix_generator("", [&](std::string_view p) {
    asked.insert(std::string(p));
    return Image(8, 8, BLUE);
  });
  struct Case {
    std::string got, want;
  };
  // Construction pictures drop one trailing digit, so "tower11" becomes "tower1". Farm stages are
  // held to 1..4: 0 and -5 both give paddy_1, and 7 gives paddy_4. The goblin archer has no
  // portrait, so its path is empty.
  const Case cases[] = {
      {Art::construction_path("house1"), "assets/buildings/house_construction.png"},
      {Art::construction_path("barracks"), "assets/buildings/barracks_construction.png"},
      {Art::construction_path("tower11"), "assets/buildings/tower1_construction.png"},
      {Art::farm_stage_path("human", 0), "assets/buildings/paddy/paddy_1.png"},
      {Art::farm_stage_path("human", 7), "assets/buildings/paddy/paddy_4.png"},
      {Art::farm_stage_path("goblin", 2), "assets/buildings/bog/paddy_2.png"},
      {Art::farm_stage_path("human", -5), "assets/buildings/paddy/paddy_1.png"},
      {Art::goblin_avatar_path("pawn"), "assets/sprites/goblin_clan/thief_avatar.png"},
      {Art::goblin_avatar_path("warrior"), "assets/sprites/goblin_clan/torch_goblin_avatar.png"},
      {Art::goblin_avatar_path("monk"), "assets/sprites/goblin_clan/hex_shaman_avatar.png"},
      {Art::goblin_avatar_path("lancer"), "assets/sprites/goblin_clan/spear_goblin_avatar.png"},
      {Art::goblin_avatar_path("king"), "assets/sprites/goblin_clan/troll_avatar.png"},
      {Art::goblin_avatar_path("raider"), "assets/sprites/goblin_clan/gnoll_avatar.png"},
      {Art::goblin_avatar_path("siege"), "assets/sprites/goblin_clan/cannon.png"},
      {Art::goblin_avatar_path("archer"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // The empty path must not be loaded: the generator above would have answered it with a picture.
  EXPECT_EQ(Art::goblin_avatar("archer"), nullptr);

  // building_texture: drawn for four sprites, flat for goblin ones, by colour otherwise.
  EXPECT_EQ(Art::building_texture("castle", "red"), assets_.load_image("buildings/red/castle.png"));
  EXPECT_EQ(Art::building_texture("goblin_tower", "red"), assets_.load_image("buildings/goblin_tower.png"));
  EXPECT_EQ(Art::building_texture("wall", "red"), Art::wall_texture());
  EXPECT_EQ(Art::building_texture("well", "red"), Art::well_texture());
  EXPECT_EQ(Art::building_texture("farm", "red"), Art::field_texture());
  EXPECT_EQ(Art::building_texture("stable", "red"), Art::stable_texture());
  // Icon and avatar numbers are padded to two digits: 4 becomes "04".
  EXPECT_EQ(Art::icon(4), assets_.load_image("ui/icons/Icon_04.png"));
  EXPECT_EQ(Art::avatar(12), assets_.load_image("ui/human_avatars/Avatars_12.png"));
  Picture small = Art::small_avatar(12);
  ASSERT_TRUE(small);
  // The source picture is 8 px wide, so the small avatar is brought to 48 px even when that means
  // enlarging it.
  EXPECT_EQ(small->width(), 48);
  EXPECT_EQ(Art::small_avatar(12), small);
  EXPECT_EQ(Art::construction_texture("house1"), assets_.load_image("buildings/house_construction.png"));
  // The request arrives without the leading "assets/" that construction_path returns, so
  // generators are matched on the shorter form.
  EXPECT_TRUE(asked.count("buildings/house_construction.png"));
}

TEST_F(ArtTest, FactionBuildings) {
  add("assets/buildings/red/house2.png", Image(128, 128, BLUE));
  add("assets/buildings/red/castle.png", Image(320, 256, BLUE));
  add("assets/buildings/goblin_clan/cave_anim.png", sheet(192, 160, 4, 1));
  add("assets/buildings/goblin_clan/hex_tree.png", Image(150, 200, SKIN));
  // Goblin armory: the human house of its clan colour.
  BuildingPicture armory = Art::faction_building("armory", "house2", "red", "goblin");
  // The sprite, house2, picks the picture here, not the building key "armory".
  EXPECT_EQ(armory.picture, Art::building_texture("house2", "red"));
  EXPECT_EQ(armory.scale, 1.0);
  // Goblin castle: the cave's first frame at 1.75, cached and shared.
  BuildingPicture cave = Art::faction_building("castle", "castle", "red", "goblin");
  ASSERT_TRUE(cave.picture);
  EXPECT_EQ(cave.picture->width(), 192);
  EXPECT_EQ(cave.picture->height(), 160);
  EXPECT_EQ(cave.scale, 1.75);
  // Asked for another clan colour but given the same picture: the cave does not depend on colour.
  EXPECT_EQ(Art::faction_building("castle", "castle", "blue", "goblin").picture, cave.picture);
  EXPECT_EQ(Art::faction_building("monastery", "monastery", "red", "goblin").scale, 0.62);
  // The picture keeps its own 150 px; the scale of 0.62 is handed back next to it, not applied to
  // the pixels.
  EXPECT_EQ(Art::faction_building("monastery", "monastery", "red", "goblin").picture->width(), 150);
  EXPECT_EQ(Art::faction_building("stable", "stable", "red", "goblin").picture, Art::pig_pen_texture());
  EXPECT_EQ(Art::faction_building("well", "well", "red", "goblin").picture, Art::goblin_well_texture());
  // The human castle is the clan's picture at scale 1.
  BuildingPicture castle = Art::faction_building("castle", "castle", "red", "human");
  EXPECT_EQ(castle.picture, assets_.load_image("buildings/red/castle.png"));
  EXPECT_EQ(castle.scale, 1.0);
  // Fields: the drawn field until a fourth stage exists.
  EXPECT_EQ(Art::faction_building("farm", "farm", "red", "human").picture, Art::field_texture());
  EXPECT_EQ(Art::farm_stage("human", 4), nullptr);
  EXPECT_EQ(Art::construction_texture("house1"), nullptr);
  EXPECT_EQ(count_warnings("paddy"), 0);  // optional art is silent
  EXPECT_EQ(count_warnings("construction"), 0);
  // The fourth stage alone is enough to move the goblin farm from the drawn field to the stored
  // art.
  add("assets/buildings/bog/paddy_4.png", Image(192, 200, SKIN));
  EXPECT_EQ(Art::faction_building("farm", "farm", "red", "goblin").picture,
            assets_.load_image("buildings/bog/paddy_4.png"));
  // Stages shown by growth.
  struct Stage {
    bool complete;
    double growth;
    bool ripe;
    int want;
  };
  const Stage stages[] = {{false, 0.9, false, 1}, {true, 0.1, false, 1}, {true, 0.2, false, 1},
                          {true, 0.21, false, 2}, {true, 0.6, false, 2}, {true, 0.61, false, 3},
                          {true, 0.9, true, 4}};
  // The bounds belong to the lower stage: 0.2 is still stage 1 and 0.6 still stage 2, while 0.21
  // and 0.61 move on. An unfinished field shows stage 1 even at 0.9, and a ripe one shows stage 4.
  for (const Stage& s : stages) EXPECT_EQ(Art::field_stage(s.complete, s.growth, s.ripe), s.want) << s.growth;
}

TEST_F(ArtTest, GoblinSiegePortraitIsTheCannonsFirstFrame) {
  add("assets/sprites/goblin_clan/cannon.png", sheet(128, 128, 6, 1));
  Picture p = Art::goblin_avatar("siege");
  ASSERT_TRUE(p);
  // The sheet is 6 x 128 = 768 px wide, so 128 shows that one frame was cut out.
  EXPECT_EQ(p->width(), 128);
  EXPECT_EQ(p->height(), 128);
  EXPECT_EQ(Art::goblin_avatar("siege"), p);
}

TEST_F(ArtTest, StoredWellIsUsedUnchanged) {
  Picture drawn = Art::well_texture();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->width(), 128);
  EXPECT_EQ(drawn->height(), 160);
  // A well without a stored file is normal: it is drawn without a warning.
  EXPECT_TRUE(warnings_.empty());

  Image stored(100, 90, Color::rgba(9, 8, 7));
  // A half-transparent pixel makes the comparison catch changes to alpha as well as to colour. The
  // size of 100 x 90 also differs from the drawn 128 x 160, so the two wells cannot be confused.
  stored.set(3, 4, Color::rgba(200, 100, 50, 128));
  write_file("buildings/well/human_well.png", stored);
  assets_.clear_cache();  // a fresh run with the file present
  // Clearing the assets' cache is not enough, because Art has its own: binding it again makes it
  // look for the well instead of handing back the drawn one.
  Art::init(assets_);
  Picture got = Art::well_texture();
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->same_pixels(stored));
}

TEST_F(ArtTest, HorseSheetsAndTheBlueFallback) {
  for (const char* c : {"blue", "red"}) {
    add(std::string("assets/sprites/horse/horse_") + c + "_idle.png", sheet(129, 136, 6, 1));
    add(std::string("assets/sprites/horse/horse_") + c + "_run.png", sheet(129, 136, 8, 1));
  }
  // No sheets exist for "teal", so the blue ones are used; an empty colour takes the same route.
  SpriteSet odd = Art::horse_frames("teal");
  SpriteSet red = Art::horse_frames("red");
  EXPECT_EQ(odd->frame("idle", 0)->image, assets_.load_image("sprites/horse/horse_blue_idle.png"));
  EXPECT_EQ(Art::horse_frames("")->frame("idle", 0)->image, odd->frame("idle", 0)->image);
  EXPECT_EQ(red->frame("run", 0)->image, assets_.load_image("sprites/horse/horse_red_run.png"));
  EXPECT_EQ(red->frame_count("idle"), 6);
  EXPECT_EQ(red->frame_count("run"), 8);
  EXPECT_EQ(red->frame_count("run_front"), 8);
  EXPECT_EQ(red->find("idle")->fps, 6.0);
  EXPECT_EQ(red->find("run")->fps, 12.0);
  EXPECT_EQ(red->frame("run", 3)->rect, Rect(3 * 129, 0, 129, 136));
  // The front layer keeps only its rectangle of that frame.
  const SpriteFrame* front = red->frame("run_front", 2);
  // The front layer's frame is an image of its own starting at x = 0, while the body's frame 2
  // still lies in the sheet at 2 x 129 = 258. That is why the loop adds the offset on one side
  // only.
  const SpriteFrame* body = red->frame("run", 2);
  const Rect r = Art::HORSE_GEN_FRONT;
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 129; ++x) {
      // Half-open on the right and bottom: a pixel at r.right() is already outside.
      const bool in = x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
      const Color want = in ? body->image->get(2 * 129 + x, y) : TRANSPARENT;
      // An ASSERT stops at the first wrong pixel; otherwise up to 17,544 failures could be
      // printed.
      ASSERT_EQ(front->image->get(x, y), want) << x << "," << y;
    }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(ArtTest, WildHorses) {
  SpriteSet drawn = Art::wild_horse_frames(4);  // coat 4 mod 3: chestnut
  EXPECT_EQ(drawn, Art::wild_horse_frames(1));
  // Negative numbers wrap upwards: -2 + 3 = 1, the same coat as 4 and 1.
  EXPECT_EQ(drawn, Art::wild_horse_frames(-2));
  EXPECT_FALSE(drawn->has("walk"));
  EXPECT_EQ(drawn->find("run")->fps, 10.0);
  EXPECT_EQ(drawn->find("idle")->fps, 2.0);
  EXPECT_TRUE(drawn->frame("run", 0)->image->same_pixels(DrawnPictures::horse(0, false, 1)));

  // The files say "stand", but the animation is called "idle".
  for (const char* a : {"stand", "walk", "run"})
    add(std::string("assets/sprites/horse/wild_bay_") + a + ".png", sheet(136, 126, 4, 1));
  // Binds Art again after the sheets are registered, so the bay is looked up afresh.
  Art::init(assets_);
  SpriteSet bay = Art::wild_horse_frames(0);
  EXPECT_TRUE(bay->has("walk"));
  // The stored sheet idles at 3 frames a second and the drawn horse at 2, so the rate also tells
  // which of them was used.
  EXPECT_EQ(bay->find("idle")->fps, 3.0);
  EXPECT_EQ(bay->find("walk")->fps, 8.0);
  EXPECT_EQ(bay->frame("walk", 1)->rect, Rect(136, 0, 136, 126));
  EXPECT_FALSE(Art::wild_horse_frames(1)->has("walk"));  // chestnut still drawn
}

TEST_F(ArtTest, PigsAndMountedLancers) {
  add("assets/sprites/goblin_clan/pig_idle.png", sheet(192, 192, 6, 1));
  add("assets/sprites/goblin_clan/pig_run.png", sheet(192, 192, 4, 1));
  for (const char* a : {"idle", "run", "attack"}) {
    add(std::string("assets/sprites/goblin_clan/pigrider_") + a + ".png", sheet(256, 256, 4, 1));
    add(std::string("assets/sprites/units/red/horseman/horseman_") + a + ".png", sheet(320, 320, 4, 1));
  }
  SpriteSet pig = Art::pig_frames();
  EXPECT_EQ(pig->find("idle")->fps, 8.0);
  EXPECT_EQ(pig->frame_count("idle"), 6);
  EXPECT_EQ(pig->frame_count("run_front"), 1);
  // The pig's front layer is a single blank frame: it has nothing opaque, so its rectangle is
  // empty.
  EXPECT_EQ(Art::opaque_rect(*pig->frame("idle_front", 0)), Rect());
  SpriteSet rider = Art::mounted_lancer_frames("red", "goblin");
  // Frame width tells the two mounts apart: 256 for the pig rider, 320 for the horseman.
  EXPECT_EQ(rider->frame("run", 0)->rect.w, 256.0);
  EXPECT_FALSE(rider->find("attack")->loop);
  EXPECT_EQ(Art::mounted_lancer_y("goblin"), -26.0);
  EXPECT_EQ(Art::mounted_lancer_y("human"), -96.0);
  EXPECT_EQ(Art::HORSE_SPRITE_Y, -49.0);
  SpriteSet horseman = Art::mounted_lancer_frames("red", "human");
  EXPECT_EQ(horseman->frame("idle", 0)->rect.w, 320.0);
  EXPECT_EQ(horseman->find("idle")->fps, 10.0);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(ArtTest, OpaqueRectanglesArePerFrame) {
  add("assets/sprites/units/blue/archer/archer_idle.png", sheet(192, 192, 3, 1));
  SpriteSet set = Art::unit_frames("archer", "blue");
  // Frame i's body is i pixels wider: each frame has its own rectangle.
  for (int i = 0; i < 3; ++i) {
    const Rect r = Art::opaque_rect(*set->frame("idle", i));
    // The top comes from the head at y = 48 and the bottom from the body's end at 128, giving a
    // height of 80. The rectangle is relative to its frame: frame 2 starts at x = 384 in the
    // sheet, yet its rectangle still begins at 48.
    EXPECT_EQ(r, Rect(48, 48, 48 + i, 80)) << i;
  }
  Image hollow(10, 10);
  // A picture with no opaque pixel gives an empty rectangle.
  EXPECT_EQ(Art::opaque_rect(std::make_shared<const Image>(hollow)), Rect());
  // Without an image there are no pixels to scan, so the frame's own rectangle is returned.
  EXPECT_EQ(Art::opaque_rect(SpriteFrame{nullptr, Rect(0, 0, 30, 20)}), Rect(0, 0, 30, 20));
}

}  // namespace
}  // namespace ewt
