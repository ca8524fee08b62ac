/*
 * Checks the recolouring of team-blue pixels into clan colours, from single pixels up to whole
 * pictures and the cache of finished ones. The same table of clans drives the pixel tests, giving
 * a hue shift, a pale wash and the colour the result should resemble. Hue helpers compare results
 * by angle, because shading may differ while the hue must match. Colours outside the blue window
 * have to come through exactly unchanged.
 */
#include "platform/recolor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "draw_target.h"

namespace ewt {
namespace {

using test::near_color;

constexpr Color TEAM_BLUE = Color::hex("4a8fe0");

double hue_deg(Color c) {
  double r = c.r, g = c.g, b = c.b;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (d == 0) return 0;
  // Adding 6 before the fmod keeps the red branch from going negative: for (255, 0, 128), -0.502 +
  // 6 = 5.498, which gives about 330 degrees. Grey has no hue and returned 0 above.
  double h = mx == r ? std::fmod((g - b) / d + 6, 6) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
  return h * 60;
}

double hue_gap(double a, double b) {
  double d = std::fmod(std::abs(a - b), 360.0);
  // Takes the shorter way round the circle: 350 and 10 differ by 340 one way and 20 the other, so
  // the gap is 20.
  return std::min(d, 360 - d);
}

struct Clan {
  const char* name;
  double shift, pale;
  Color team;  // the clan's colour on the interface
};
// The shifts fit fractions of a full turn: -0.28 is about -101 degrees, taking team blue from 212
// to 112, within 20 of jade's 128.
const Clan CLANS[] = {
    {"jade", -0.28, 0.0, Color::hex("4cb05a")},
    {"ivory", 0.0, 1.0, Color::hex("eeeae0")},
    {"rose", 0.31, 0.0, Color::hex("e06aa8")},
};

TEST(RecolorTest, TeamBlueTakesEachClansColour) {
  for (const Clan& clan : CLANS) {
    Color got = recolor_pixel(TEAM_BLUE, clan.shift, clan.pale);
    // Ivory is nearly grey, so its hue says little; its channels are compared closely instead.
    if (clan.pale > 0) {
      EXPECT_TRUE(near_color(got, clan.team, 6)) << clan.name;
      continue;
    }
    EXPECT_LT(hue_gap(hue_deg(got), hue_deg(clan.team)), 20.0) << clan.name << " hue " << hue_deg(got);
    EXPECT_TRUE(near_color(got, clan.team, 60)) << clan.name;
  }
  Color jade = recolor_pixel(TEAM_BLUE, -0.28, 0.0);
  EXPECT_GT(jade.g, jade.r + 60);
  EXPECT_GT(jade.g, jade.b + 60);
  Color rose = recolor_pixel(TEAM_BLUE, 0.31, 0.0);
  EXPECT_GT(rose.r, rose.b);
  EXPECT_GT(rose.b, rose.g + 40);
}

TEST(RecolorTest, ShadingSurvivesTheWash) {
  // A darker and a lighter blue of the same art stay darker and lighter.
  Color dark = Color::hex("2a5590"), light = Color::hex("7fb4f0");
  for (const Clan& clan : CLANS) {
    Color d = recolor_pixel(dark, clan.shift, clan.pale), l = recolor_pixel(light, clan.shift, clan.pale);
    EXPECT_LT(d.r + d.g + d.b, l.r + l.g + l.b) << clan.name;
  }
}

TEST(RecolorTest, OtherColoursAreLeftAlone) {
  const char* others[] = {"8b5a2b", "e0ac69", "f1c27d", "a0522d", "6b4423", "8a8a8a", "9aa4ae",
                          "f1c84a", "101018", "3a7d2c", "c0392b", "ffffff", "000000"};
  for (const char* hex : others) {
    // The alpha of 200 shows that transparency is kept along with the colour.
    Color c = Color::hex(hex, 200);
    for (const Clan& clan : CLANS) EXPECT_EQ(recolor_pixel(c, clan.shift, clan.pale), c) << hex << " " << clan.name;
    EXPECT_EQ(team_hue_weight(c), 0.0) << hex;
  }
  EXPECT_EQ(team_hue_weight(TEAM_BLUE), 1.0);
  // Its hue is about 191 degrees against 212 for team blue. A weight between 0 and 1 means the
  // effect fades out at the edge instead of stopping abruptly.
  double edge = team_hue_weight(Color::hex("4ac4e0"));  // a cyan-leaning blue near the window edge
  EXPECT_GT(edge, 0.0);
  EXPECT_LT(edge, 1.0);
}

TEST(RecolorTest, PicturesKeepAlphaAndNonTeamPixels) {
  Image src(3, 1);
  src.set(0, 0, TEAM_BLUE.with_alpha(90));
  src.set(1, 0, Color::hex("8b5a2b"));
  src.set(2, 0, {0, 0, 255, 0});  // fully clear: untouched
  Image out = recolor(src, -0.28, 0.0);
  EXPECT_EQ(out.get(0, 0), recolor_pixel(TEAM_BLUE, -0.28, 0.0).with_alpha(90));
  EXPECT_EQ(out.get(1, 0), src.get(1, 0));
  EXPECT_EQ(out.get(2, 0), src.get(2, 0));
  EXPECT_TRUE(recolor(src, 0.0, 0.0).same_pixels(src)) << "no shift and no wash changes nothing";
}

TEST(RecolorTest, CacheMakesEachPictureOnce) {
  auto src = std::make_shared<Image>(4, 4, TEAM_BLUE);
  // The cache outlives a single test, so growth is measured from its present size.
  size_t before = recolor_cache_size();
  auto a = recolored(src, 0.31, 0.0);
  auto b = recolored(src, 0.31, 0.0);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(recolor_cache_size(), before + 1);
  EXPECT_NE(recolored(src, -0.28, 0.0).get(), a.get());
  // A separate object with equal pixels must find the same entry, so the picture's address cannot
  // be the key.
  auto same_content = std::make_shared<Image>(*src);
  EXPECT_EQ(recolored(same_content, 0.31, 0.0).get(), a.get()) << "a copy with the same pixels shares the result";
  // Edits the picture in place, at the same address; the earlier result must not be returned for
  // it.
  src->set(0, 0, {1, 2, 3, 255});
  auto c = recolored(src, 0.31, 0.0);
  EXPECT_NE(c.get(), a.get()) << "an edited picture is recoloured again";
  EXPECT_EQ(c->get(0, 0), Color::rgba(1, 2, 3, 255));
  EXPECT_EQ(recolored(nullptr, 0.31, 0.0), nullptr);
}

}  // namespace
}  // namespace ewt
