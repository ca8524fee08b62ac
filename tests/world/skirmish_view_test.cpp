// A running skirmish drawn whole: every unit kind of both factions, riders
// on horses and pigs, missiles, effects, fires, ruins and stumps, checked in
// headless pictures (kept under artefacts/skirmish/ in the build folder for
// a look by eye), and a scripted two-minute battle that needs no art it
// does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "core/console.h"
#include "platform/assets.h"
#include "platform/draw_target.h"
#include "sim/building.h"
#include "sim/projectile.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/builtin_assets.h"
#include "world/skirmish_showcase.h"
#include "world/world_view.h"

namespace ewt {
namespace {

constexpr int W = 1280, H = 720;

// Share of pixels in r that differ clearly between two pictures.
double changed(const Image& a, const Image& b, Rect r) {
  // Only pixels inside the picture count towards n, so a box partly off the edge is judged by its
  // visible part, and one wholly outside gives 0.
  int n = 0, diff = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      if (x < 0 || y < 0 || x >= a.width() || y >= a.height()) continue;
      const Color p = a.get(x, y), q = b.get(x, y);
      ++n;
      // The three channel differences are summed: 15 on each gives 45 and counts, 13 on each gives
      // 39 and does not.
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40) ++diff;
    }
  }
  return n > 0 ? static_cast<double>(diff) / n : 0.0;
}

// The right and bottom edges are excluded. The colour test is a plain function pointer, so the
// clan tests below can be passed in or kept in a table.
int count_if_in(const Image& img, Rect r, bool (*test)(Color)) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) n += test(img.get(x, y)) ? 1 : 0;
  return n;
}

// Compares channels with each other rather than with one fixed shade, so shading is tolerated:
// (60, 120, 200) passes, as 200 > 145 and 200 > 140.
bool clan_blue(Color p) { return p.b > p.g + 25 && p.b > p.r + 80; }
// Green must lead both other channels, so a pixel cannot count as jade and as clan blue at once.
bool jade(Color p) { return p.g > p.r + 40 && p.g > p.b + 20 && p.r < 140 && p.g > 120; }
bool rose(Color p) { return p.r > 170 && p.b > p.g + 30 && p.r > p.g + 60; }
// Red must exceed blue by 6 to 39, which keeps out pure white and greys: (230, 225, 205) passes,
// (255, 255, 255) does not.
bool ivory(Color p) { return p.r > 205 && p.g > 200 && p.b > 185 && p.r >= p.b + 6 && p.r - p.b < 40; }

// Mean of the channel sums, from 0 for black to 765 for white; an empty box gives 0.
double brightness(const Image& img, Rect r) {
  double sum = 0;
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      const Color p = img.get(x, y);
      sum += p.r + p.g + p.b;
      ++n;
    }
  return n > 0 ? sum / n : 0.0;
}

// Declared first in each test, so the assets and the target outlive the showcase that uses them.
// The folder is made here because the pictures are saved into it.
struct Fixture {
  Fixture() {
    register_builtin_assets(assets);
    std::filesystem::create_directories("artefacts/skirmish");
  }
  Assets assets;
  test::DrawTarget target{W, H};
};

// The body box and the feet box of a unit on screen.
Rect body_box(Vec2 s) { return Rect(s.x - 10, s.y - 45, 20, 25); }
// Covers 12 to 2 pixels above the ground point, while the body box covers 45 to 20 above it. A
// figure drawn too high can fill the body box yet leave this one bare.
Rect feet_box(Vec2 s) { return Rect(s.x - 10, s.y - 12, 20, 10); }

TEST(SkirmishShots, EveryKindOfBothFactionsStandsOnItsFeetInItsColours) {
  Fixture fx;
  ASSERT_TRUE(fx.target.ok());
  SkirmishShowcase show(fx.assets, computer_hooks());
  Image shot;
  ASSERT_TRUE(show.shot(fx.target.canvas(), shot));
  std::string why;
  EXPECT_TRUE(shot.save_png("artefacts/skirmish/lineup.png", why)) << why;

  // The same match without the show: the ground every figure stands on.
  SkirmishShowcase bare_show(fx.assets, computer_hooks());
  // Both showcases are built alike, so once the shown entities are gone, the two pictures differ
  // where the figures stood.
  for (int side = 0; side < 2; ++side)
    for (EntityId id : bare_show.shown(side)) bare_show.match.remove_entity(id);
  bare_show.match.end_frame();
  Image bare;
  ASSERT_TRUE(bare_show.shot(fx.target.canvas(), bare));

  std::set<std::string> kinds[2];
  for (int side = 0; side < 2; ++side) {
    for (EntityId id : show.shown(side)) {
      const auto* u = dynamic_cast<const Unit*>(show.match.get_entity(id));
      ASSERT_NE(u, nullptr);
      // Gives names such as warrior+horse/human. The suffix means mounted for both factions, so
      // goblin riders carry it as well.
      const std::string name = u->kind + (u->mounted ? "+horse" : "") + "/" + u->faction;
      kinds[side].insert(name);
      const Vec2 s = show.cam.world_to_screen(u->pos);
      // The margins keep the body and feet boxes inside the picture: with s.y above 60, the body
      // box starts below row 15.
      ASSERT_TRUE(s.x > 40 && s.x < W - 40 && s.y > 60 && s.y < H - 10) << name << " off screen";
      // The body box has 20 x 25 = 500 pixels, so more than 175 must differ from the bare ground;
      // of the 200 in the feet box, more than 40.
      EXPECT_GT(changed(shot, bare, body_box(s)), 0.35) << name << ": no body above its feet";
      EXPECT_GT(changed(shot, bare, feet_box(s)), 0.2) << name << ": floats above its feet";
      if (u->owner_id == 0) {
        // A rider wears the colour up on its horse.
        // A catapult carries its colour on a flag at one end, whichever way it faces.
        const double half = u->kind == "siege" ? 72.0 : 20.0;
        // The box moves with rider_lift, and is 40 pixels wide for most kinds but 144 for a siege
        // unit.
        const Rect clothes(s.x - half, s.y - 70 + u->rider_lift, 2 * half, 66);
        EXPECT_GE(count_if_in(shot, clothes, clan_blue), 4) << name << ": team blue";
      }
    }
  }
  for (const char* k : {"pawn", "warrior", "archer", "monk", "lancer", "king", "raider", "siege", "warrior+horse",
                        "lancer+horse", "archer+horse"}) {
    EXPECT_TRUE(kinds[0].count(std::string(k) + "/human")) << k;
    EXPECT_TRUE(kinds[1].count(std::string(k) + "/goblin")) << k;
  }
  // Either faction is accepted for the two camp kinds; only their presence in the second line-up
  // matters.
  EXPECT_TRUE(kinds[1].count("goblin_torch/human") || kinds[1].count("goblin_torch/goblin"));
  EXPECT_TRUE(kinds[1].count("goblin_tnt/human") || kinds[1].count("goblin_tnt/goblin"));

  // A hit flash draws the figure brighter, though the canvas can only darken.
  const auto* warrior = dynamic_cast<Unit*>(show.match.get_entity(show.shown(0)[1]));
  ASSERT_NE(warrior, nullptr);
  const Vec2 s = show.cam.world_to_screen(warrior->pos);
  // No step runs between the two pictures, so the flash is the change being measured. It is set
  // through a fresh lookup because the warrior pointer is const.
  show.match.get_entity(warrior->id)->flash = 0.1;
  Image flashed;
  ASSERT_TRUE(show.shot(fx.target.canvas(), flashed));
  EXPECT_GT(brightness(flashed, body_box(s)), brightness(shot, body_box(s)) * 1.2);
}

TEST(SkirmishShots, TheBattleShowsMissilesEffectsFiresRuinsAndStumps) {
  Fixture fx;
  ASSERT_TRUE(fx.target.ok());
  SkirmishShowcase show(fx.assets, computer_hooks());
  EXPECT_FALSE(show.match.ruins.empty()) << "the knocked-down tower";
  EXPECT_GE(show.match.stumps.size(), 2u);
  int burning = 0;
  // Each true condition adds 1, and slots holding a null building are skipped before their fires
  // are read.
  for (const auto& item : show.match.buildings_by_id) burning += item.value != nullptr && !item.value->fires.empty();
  EXPECT_GE(burning, 2);

  std::set<std::string> flown;
  std::set<std::string> effects;
  int most_missiles = 0;
  Image img;
  const double moments[] = {0.5, 4.0, 10.0};
  size_t next = 0;
  while (next < std::size(moments)) {
    show.step(SkirmishShowcase::TICK * 6);
    // Kinds are gathered after each step of six ticks, not only at the saved moments, since a
    // missile or effect may be gone by the next picture.
    for (const auto& m : show.match.projectiles) {
      if (const auto* p = dynamic_cast<const Projectile*>(m.get())) flown.insert(p->kind);
    }
    for (const EffectList::Running& r : show.view().effects().running()) effects.insert(r.row->kind);
    // The clock grows by adding small steps, so the tolerance lets a moment count when rounding
    // leaves it a hair short.
    const bool moment = show.seconds() >= moments[next] - 1e-9;
    if (!moment && !show.match.projectiles.empty() && most_missiles > 0) continue;
    ASSERT_TRUE(show.shot(fx.target.canvas(), img));
    most_missiles = std::max(most_missiles, show.view().drawn_missiles());
    if (moment) {
      std::string why;
      const std::string file = "artefacts/skirmish/battle_" + std::to_string(next) + ".png";
      EXPECT_TRUE(img.save_png(file, why)) << why;
      EXPECT_GE(show.view().drawn_stumps(), 2) << file;
      EXPECT_GT(show.view().drawn_entities(), 40) << file;
      // Moves on only after a picture is saved, so each moment gives one file, battle_0 to
      // battle_2, and the loop ends after the third.
      ++next;
    }
  }
  EXPECT_GT(most_missiles, 0);
  for (const char* k : {"arrow", "spark", "stone", "bone", "cannonball", "bomb", "dynamite"}) {
    EXPECT_TRUE(flown.count(k)) << k << " never flew";
  }
  for (const char* k : {"dead", "explosion", "dust"}) EXPECT_TRUE(effects.count(k)) << k << " never shown";
}

TEST(SkirmishShots, EightClansInTheirOwnColours) {
  Fixture fx;
  ASSERT_TRUE(fx.target.ok());
  SkirmishShowcase show(fx.assets, computer_hooks(), SkirmishShowcase::Layout::Colours);
  Image img;
  ASSERT_TRUE(show.shot(fx.target.canvas(), img));
  std::string why;
  EXPECT_TRUE(img.save_png("artefacts/skirmish/colours.png", why)) << why;
  struct Case {
    int clan;
    bool (*own)(Color);
  };
  // Clan 0 serves as a check on the blue test itself; the other three must show their own colour
  // in its place.
  const Case cases[] = {{0, clan_blue}, {5, jade}, {6, ivory}, {7, rose}};
  for (const Case& c : cases) {
    int own = 0, blue = 0, units = 0;
    for (EntityId id : show.shown(0)) {
      const Entity* e = show.match.get_entity(id);
      // This layout puts several clans into one list, so the figures are sorted out by owner.
      if (e == nullptr || e->owner_id != c.clan) continue;
      ++units;
      const Vec2 s = show.cam.world_to_screen(e->pos);
      const Rect r(s.x - 24, s.y - 100, 48, 96);
      own += count_if_in(img, r, c.own);
      blue += count_if_in(img, r, clan_blue);
    }
    // Guards the limit on blue below, which would pass trivially if no figure of the clan were
    // found.
    EXPECT_EQ(units, 4) << "clan " << c.clan;
    // Both counts are totals over the clan's four figures, so this asks for just over 10 pixels
    // each on average.
    EXPECT_GT(own, 40) << "clan " << c.clan << " in its colour";
    if (c.clan != 0) {
      EXPECT_LT(blue, 6) << "clan " << c.clan << " keeps no team blue";
    }
  }
}

TEST(SkirmishView, TwoMinutesOfBattleNeedNoMissingArt) {
  Fixture fx;
  ASSERT_TRUE(fx.target.ok());
  std::vector<std::string> missing;
  // rfind with position 0 matches only at the start of the line, so other warnings are ignored.
  auto sink = [&missing](const std::string& line) {
    if (line.rfind("missing art ", 0) == 0) missing.push_back(line);
  };
  fx.assets.set_warning_sink(sink);
  // The same sink listens to the assets and to the console, so a warning from either ends up in
  // one list.
  Console::set_sink(sink);
  {
    SkirmishShowcase show(fx.assets, computer_hooks());
    Image img;
    int drawn = 0;
    while (show.seconds() < 120.0) {
      show.step(SkirmishShowcase::TICK * 10);
      fx.target.canvas().clear(Color::rgba(0, 0, 0));
      show.view().draw(fx.target.canvas(), show.cam);
      ++drawn;
    }
    // More than 700 pictures in 120 s means under 0.18 s of battle between two draws, close enough
    // to catch short-lived art.
    EXPECT_GT(drawn, 700);
    ASSERT_TRUE(show.shot(fx.target.canvas(), img));
    std::string why;
    EXPECT_TRUE(img.save_png("artefacts/skirmish/after_2_minutes.png", why)) << why;
  }
  // The console sink is global and refers to the local list, so it is removed before that list
  // goes out of scope.
  Console::set_sink(nullptr);
  EXPECT_TRUE(missing.empty()) << missing.size() << " warnings, first: " << (missing.empty() ? "" : missing[0]);
}

}  // namespace
}  // namespace ewt
