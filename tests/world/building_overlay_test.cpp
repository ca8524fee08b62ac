// What a building shows over itself (flag, site materials, occupants'
// heads, queue, badge, alert bubble) and how a field looks as it grows,
// drawn on a fixture meadow and read where each mark belongs; the pictures
// stay under artefacts/indicators/ for a look by eye.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlay_fixture.h"
#include "sim/defs.h"
#include "world/building_overlays.h"

namespace ewt {
namespace {

using test::count_in;
using test::like;

// Share of pixels in r that differ clearly between two pictures.
double changed(const Image& a, const Image& b, Rect r) {
  int n = 0, diff = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      const Color p = a.get(x, y), q = b.get(x, y);
      ++n;
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40) ++diff;
    }
  return n > 0 ? static_cast<double>(diff) / n : 0.0;
}

Rect on_screen(const test::OverlayStage& st, const Building& b, Rect rel) {
  const Vec2 s = st.screen(b.pos);
  return Rect(s.x + rel.x, s.y + rel.y, rel.w, rel.h);
}

TEST(BuildingOverlays, FlagSiteHeadsQueueAndBadges) {
  test::OverlayStage st;
  Building* hut = st.building(1, "barracks", Vec2(140, 330));
  Building* site = st.building(0, "house", Vec2(380, 330), false);
  site->mat_in = site->mat_total * 0.5;
  site->progress = 0.25;
  Building* tower = st.building(0, "tower", Vec2(600, 330));
  for (const char* k : {"warrior", "archer", "pawn"}) tower->garrison.push_back(GarrisonEntry{k, 50.0, false});
  Building* barracks = st.building(0, "barracks", Vec2(860, 330));
  barracks->enter_unit("warrior", 10.0);
  barracks->queue[0].time = 5.0;
  Building* stable = st.building(0, "stable", Vec2(1120, 330));
  stable->horses = 2;
  stable->_update_badge();
  Building* house = st.building(0, "house", Vec2(380, 640));
  house->pawn_orders = 3;
  house->_update_badge();
  Building* theirs = st.building(2, "house", Vec2(860, 640), false);
  theirs->mat_in = theirs->mat_total * 0.5;
  ASSERT_TRUE(hut && site && tower && barracks && stable && house && theirs);
  EXPECT_EQ(stable->badge, "2 horses");
  EXPECT_EQ(house->badge, "x3");
  const Image img = st.shot("building_overlays");

  // The goblin clan's pennant in its team colour at the top of its pole.
  const BuildingOverlay hut_over = BuildingOverlay::of(*hut, st.m);
  ASSERT_TRUE(hut_over.flag);
  EXPECT_GT(count_in(img, on_screen(st, *hut, Rect(hut_over.flag_x + 2, hut->bar_offset + 36, 8, 8)),
                     like(Color::hex("e0574f"), 30)),
            20);
  EXPECT_FALSE(BuildingOverlay::of(*barracks, st.m).flag) << "human clans fly no flag";
  // The local site: half the materials in (wood), a quarter built (green).
  const Rect sb = on_screen(st, *site, BuildingOverlay::site_bar_rect(site->bar_offset));
  EXPECT_GT(count_in(img, Rect(sb.x + 1, sb.y + 1, 18, 6), like(Color::hex("8fdc5a"))), 80);
  EXPECT_GT(count_in(img, Rect(sb.x + 22, sb.y + 1, 16, 6), like(Color::hex("a8683a"))), 70);
  EXPECT_GT(count_in(img, Rect(sb.x + 42, sb.y + 1, 36, 6), like(Color::hex("29323f"))), 150);
  const Rect other = on_screen(st, *theirs, BuildingOverlay::site_bar_rect(theirs->bar_offset));
  EXPECT_EQ(count_in(img, other, like(Color::hex("a8683a"))), 0) << "another clan's site shows no materials";
  // The queue half done.
  const Rect qb = on_screen(st, *barracks, BuildingOverlay::queue_bar_rect(barracks->bar_offset));
  EXPECT_GT(count_in(img, Rect(qb.x + 1, qb.y + 1, 32, 6), like(Color::hex("f6c443"))), 150);
  EXPECT_GT(count_in(img, Rect(qb.x + 37, qb.y + 1, 32, 6), like(Color::hex("29323f"))), 150);
  // The badges: light text with a dark outline beside the building.
  auto light = [](Color p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  auto dark = [](Color p) { return p.r < 50 && p.g < 40 && p.b < 35; };
  for (Building* b : {stable, house, barracks}) {
    const Vec2 at = st.screen(b->pos) + BuildingOverlay::badge_at(b->bar_offset);
    const Rect box(at.x - 4, at.y - 4, 90, 38);
    EXPECT_GT(count_in(img, box, light), 15) << b->kind << " badge " << b->badge;
    EXPECT_GT(count_in(img, box, dark), 40) << b->kind << " badge outline";
  }

  // The heads of the three inside, and none where a fourth would be.
  tower->garrison.clear();
  const Image empty = st.shot("building_overlays_empty_tower");
  for (int i = 0; i < 4; ++i) {
    const Rect h = on_screen(st, *tower, BuildingOverlay::head_rect(tower->bar_offset, i));
    const Rect inner(h.x + 20, h.y + 3, 3, 20);  // the part no neighbour covers
    if (i < 3) {
      EXPECT_GT(changed(img, empty, inner), 0.3) << "head " << i;
    } else {
      EXPECT_EQ(changed(img, empty, inner), 0.0);
    }
  }
}

TEST(BuildingOverlays, EveryAlertBubbleInItsColour) {
  test::OverlayStage st;
  const std::vector<std::pair<const char*, const char*>> alerts = {
      {"Fire!", "e0574f"},     {"Repair", "f1a83a"},      {"Need food", "f1a83a"}, {"Need wood", "f1a83a"},
      {"Dry", "4fa3e0"},       {"Need water", "4fa3e0"},  {"Need workers", "4fa3e0"}, {"Harvest!", "8fdc5a"},
      {"Need farmer", "8fdc5a"}, {"Idle", "b9b2a3"},     {"Pop full", "f1c84a"},  {"Waiting", "f1c84a"},
  };
  std::vector<Building*> shown;
  for (size_t i = 0; i < alerts.size(); ++i) {
    const Vec2 at(110.0 + 210.0 * static_cast<double>(i % 6), 300.0 + 330.0 * static_cast<double>(i / 6));
    Building* b = st.building(0, "house", at);
    ASSERT_NE(b, nullptr);
    b->alert = alerts[i].first;
    shown.push_back(b);
  }
  const Image img = st.shot("alerts");
  for (size_t i = 0; i < alerts.size(); ++i) {
    const Building& b = *shown[i];
    SCOPED_TRACE(alerts[i].first);
    EXPECT_EQ(BuildingOverlay::alert_color(alerts[i].first), Color::hex(alerts[i].second));
    const Vec2 s = st.screen(b.pos);
    const Rect top(s.x - 6, s.y + b.bar_offset - 56, 12, 2);    // the border along the top
    const Rect fill(s.x - 3, s.y + b.bar_offset - 53, 6, 3);    // just inside it, above the text
    const Rect tip(s.x - 1, s.y + b.bar_offset - 24, 2, 3);     // the pointer below the bubble
    EXPECT_GT(count_in(img, top, like(Color::hex("29323f"))), 16);
    EXPECT_GT(count_in(img, fill, like(Color::hex(alerts[i].second))), 12);
    EXPECT_GT(count_in(img, tip, like(Color::hex("29323f"))), 4);
  }
}

TEST(BuildingOverlays, AFieldRipensGetsWetAndGoesWild) {
  test::OverlayStage st;
  struct Case {
    const char* what;
    double growth, water;
    int64_t ripe;
    int owner;
    bool built;
  };
  const Case cases[] = {
      {"site", 0.0, 0.0, 0, 0, false}, {"young", 0.1, 0.0, 0, 0, true},   {"leafy", 0.5, 0.0, 0, 0, true},
      {"nearly", 0.8, 0.0, 0, 0, true}, {"ripe and wet", 1.0, 100.0, 80, 0, true}, {"wild", 0.0, 0.0, 0, Defs::NEUTRAL, true},
  };
  std::vector<Building*> fields;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Building* f = st.building(c.owner, "farm", Vec2(110.0 + 210.0 * static_cast<double>(i), 520.0), c.built);
    ASSERT_NE(f, nullptr) << c.what;
    f->growth = c.growth;
    f->water_level = c.water;
    f->ripe_food = c.ripe;
    fields.push_back(f);
  }
  const Image img = st.shot("fields");
  // The crop rows change with the stage; a site has none.
  auto crops = [&](const Building& f) {
    const Vec2 s = st.screen(f.pos) + FieldLook::crop_at(1);
    return Rect(s.x - 12, s.y - 12, 24, 24);
  };
  auto soil = [&](const Building& f) {
    const Vec2 s = st.screen(f.pos);
    return Rect(s.x - 88, s.y - 20, 20, 12);  // bare ploughed ground near the front edge
  };
  auto blue_share = [&](Rect r) {
    double b = 0, rg = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
        const Color p = img.get(x, y);
        b += p.b;
        rg += p.r + p.g;
      }
    return b / std::max(1.0, rg);
  };
  auto leafy = [](Color p) { return p.g > p.r + 30 && p.g > p.b + 30; };
  EXPECT_EQ(count_in(img, crops(*fields[0]), leafy), 0) << "a site grows nothing yet";
  EXPECT_GT(count_in(img, crops(*fields[1]), leafy), 20) << "sprouts";
  for (size_t i = 1; i + 1 < fields.size(); ++i) {
    EXPECT_EQ(fields[i]->crop_stage(), static_cast<int>(i == 4 ? 4 : i)) << cases[i].what;
  }
  const Vec2 scare = st.screen(fields[1]->pos) + Vec2(76.0, -132.0);
  auto not_soil = [](Color p) { return !(p.r > p.g + 25 && p.g > p.b); };
  EXPECT_GT(count_in(img, Rect(scare.x - 6, scare.y - 10, 12, 20), not_soil), 20) << "the scarecrow";
  // Every stage shows other crops than the one before.
  int differing = 0;
  for (size_t i = 1; i < 4; ++i) {
    const Rect a = crops(*fields[i]), b = crops(*fields[i + 1]);
    int d = 0;
    for (int y = 0; y < static_cast<int>(a.h); ++y)
      for (int x = 0; x < static_cast<int>(a.w); ++x) {
        const Color p = img.get(static_cast<int>(a.x) + x, static_cast<int>(a.y) + y);
        const Color q = img.get(static_cast<int>(b.x) + x, static_cast<int>(b.y) + y);
        d += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
      }
    differing += d > 40 ? 1 : 0;
  }
  EXPECT_EQ(differing, 3);
  // Soaked soil is bluer than dry soil; the wild field is paler and greener.
  EXPECT_GT(blue_share(soil(*fields[4])), blue_share(soil(*fields[3])) + 0.05);
  EXPECT_EQ(FieldLook::tint(*fields[5]), FieldLook::WILD);
  EXPECT_EQ(FieldLook::tint(*fields[3]), Color::rgba(255, 255, 255));
  EXPECT_EQ(FieldLook::tint(*fields[4]), Color::rgba(179, 199, 255));
}

}  // namespace
}  // namespace ewt
