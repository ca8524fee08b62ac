// What a unit shows over and under itself, drawn on a fixture meadow and
// read where each mark belongs; the pictures stay under
// artefacts/indicators/ for a look by eye.
#include <gtest/gtest.h>

#include <string>

#include "overlay_fixture.h"
#include "sim/defs.h"
#include "world/art.h"
#include "world/unit_overlays.h"

namespace ewt {
namespace {

using test::count_in;
using test::like;

Color overlay_gold() { return Color::hex("f6c443"); }

TEST(UnitOverlays, FiguresStandBelowTheirBarLine) {
  // Every kind's stand-in body on foot keeps its top under the health bar
  // (the lancer's raised lance aside), so ranks, work and loads above it
  // never sit on a head.
  test::OverlayStage st;
  for (int clan : {0, 1}) {
    for (const char* kind : {"pawn", "warrior", "archer", "monk", "king", "raider", "siege"}) {
      for (bool mounted : {false}) {
        Unit* u = st.unit(clan, kind, Vec2(640, 400));
        ASSERT_NE(u, nullptr);
        if (mounted) u->mount();
        st.view->frame(0.0, st.cam);
        const double top = st.view->body_top(u->id);
        EXPECT_GE(top - u->pos.y, u->bar_offset + 7.5)
            << kind << (mounted ? "+horse" : "") << " of clan " << clan << ": head at " << top - u->pos.y;
        st.m.remove_entity(u->id);
        st.m.end_frame();
      }
    }
  }
}

TEST(UnitOverlays, EachMarkWhereItBelongs) {
  test::OverlayStage st;
  // One unit per mark, left to right on one line.
  auto at = [](int i) { return Vec2(80.0 + 100.0 * i, 420.0); };
  Unit* goblin = st.unit(1, "warrior", at(0));
  Unit* chosen = st.unit(0, "warrior", at(1));
  chosen->selected = true;
  Unit* rider = st.unit(0, "warrior", at(2));
  rider->mount();
  rider->horse_hp = 60.0;  // half the horse's health: its bar shows unselected
  Unit* pair = st.unit(0, "archer", at(3));
  pair->side_by_side = true;
  Unit* veteran = st.unit(0, "warrior", at(4));
  veteran->rank = 3;
  Unit* cutter = st.unit(0, "pawn", at(5));
  cutter->state = S::GATHER_WORK;
  cutter->anim = "work_axe";
  cutter->_work_total = 2.6;
  cutter->work_t = 1.3;
  Unit* tender = st.unit(0, "pawn", at(6));
  tender->state = S::FARM;  // tending: the cycle never runs, no bar
  tender->_work_total = 2.2;
  tender->work_t = 2.2;
  Unit* carriers[4] = {};
  const char* loads[4] = {"wood", "gold", "food", "water"};
  for (int i = 0; i < 4; ++i) {
    carriers[i] = st.unit(0, "pawn", at(7 + i));
    carriers[i]->res_kind = loads[i];
    carriers[i]->cargo = 10;
  }
  Unit* hauler = st.unit(0, "pawn", at(11));
  hauler->haul = 60.0;
  const Image img = st.shot("unit_overlays");

  auto s = [&](const Unit* u) { return st.screen(u->pos); };
  auto red = [](Color p) { return p.r > p.g + 40; };
  // The goblin clan's ellipse (clan 1 red) on the ground beside the feet.
  EXPECT_GT(count_in(img, Rect(s(goblin).x + 10, s(goblin).y, 8, 5), red), 10);
  EXPECT_EQ(count_in(img, Rect(s(chosen).x + 10, s(chosen).y, 8, 5), red), 0) << "no ellipse on a human clan";
  // The selection ring and the health bar.
  EXPECT_GT(count_in(img, Rect(s(chosen).x + 19, s(chosen).y - 2, 4, 8), like(Color::rgba(255, 255, 255), 40)), 2);
  EXPECT_GT(count_in(img, Rect(s(chosen).x - 15, s(chosen).y + chosen->bar_offset + 1, 30, 4), like(Color::hex("6fd04b"))), 60);
  // The horse bar 9 px above the (unshown) health bar, half filled.
  const Rect hb = UnitOverlay::horse_bar_rect(rider->radius, rider->bar_offset);
  const Vec2 r0 = s(rider) + Vec2(hb.x, hb.y);
  EXPECT_GT(count_in(img, Rect(r0.x + 1, r0.y + 1, hb.w / 2 - 2, 3), like(Color::hex("b07a45"))), 40);
  EXPECT_EQ(count_in(img, Rect(r0.x + hb.w / 2 + 2, r0.y + 1, hb.w / 2 - 4, 3), like(Color::hex("b07a45"))), 0);
  // The golden side-by-side ring around the feet.
  auto golden = [](Color p) { return p.r > 150 && p.g > 120 && p.b < p.g - 20 && p.r > p.b + 60; };
  EXPECT_GT(count_in(img, Rect(s(pair).x - 22, s(pair).y, 6, 9), golden), 2);
  // Three chevrons above the bar, none where a fourth would be.
  for (int i = 0; i < 4; ++i) {
    const Vec2 tip = s(veteran) + UnitOverlay::chevron_tip(veteran->bar_offset, i);
    const int n = count_in(img, Rect(tip.x - 6, tip.y - 4, 12, 4), like(overlay_gold(), 30));
    if (i < 3) {
      EXPECT_GT(n, 6) << "chevron " << i;
    } else {
      EXPECT_EQ(n, 0);
    }
  }
  // The work bar half full: gold on the left, the dark backing on the right.
  const Rect wb = UnitOverlay::work_bar_rect(cutter->bar_offset);
  const Vec2 w0 = s(cutter) + Vec2(wb.x, wb.y);
  EXPECT_GT(count_in(img, Rect(w0.x + 1, w0.y + 1, 15, 4), like(overlay_gold())), 50);
  EXPECT_GT(count_in(img, Rect(w0.x + 20, w0.y + 1, 15, 4), like(Color::hex("29323f"))), 50);
  const Vec2 t0 = s(tender) + Vec2(wb.x, wb.y);
  EXPECT_EQ(count_in(img, Rect(t0.x + 1, t0.y + 1, 34, 4), like(Color::hex("29323f"))), 0) << "tending shows no bar";
  // Every load shows its icon above the bar; the water carrier a bucket on
  // the side it faces.
  const Rect lr = UnitOverlay::load_rect(hauler->bar_offset);
  auto not_grass = [](Color p) { return !(p.g > p.r + 20 && p.g > p.b + 20); };
  for (Unit* u : {carriers[0], carriers[1], carriers[2], carriers[3], hauler}) {
    const Vec2 l0 = s(u) + Vec2(lr.x, lr.y);
    EXPECT_GT(count_in(img, Rect(l0.x, l0.y, lr.w, lr.h), not_grass), 150) << u->res_kind;
  }
  const Vec2 water = s(carriers[3]);
  EXPECT_GT(count_in(img, Rect(water.x + 14, water.y - 30, 12, 14), like(Color::hex("a8683a"), 20)), 10);
  EXPECT_EQ(count_in(img, Rect(s(carriers[0]).x + 14, s(carriers[0]).y - 30, 12, 14), like(Color::hex("a8683a"), 20)), 0);
}

}  // namespace
}  // namespace ewt
