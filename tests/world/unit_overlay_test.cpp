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

}  // namespace
}  // namespace ewt
