/*
 * Runs the match that plays behind the title menu without a window and checks its starting actors,
 * its repeatability and its camera. Tests of the simulation step it with tick() and read the
 * match, its clock or its state hash. Tests of the camera first give it a screen size, then step
 * it with frame() and read the camera's position. The edge rule is a static function, so its table
 * of cases needs neither a match nor the fixture.
 */
#include "app/title_match.h"

#include <gtest/gtest.h>

#include "sim/building.h"
#include "sim/unit.h"

namespace ewt {
namespace {

class TitleMatchTest : public ::testing::Test {
 protected:
  // Defs::LOCAL is shared by the whole process, so a value left by an earlier test would carry
  // over into this one.
  void SetUp() override { Defs::LOCAL = 0; }
};

TEST_F(TitleMatchTest, SetUpIsAVillageForClanZeroOnly) {
  TitleMatch t;
  const Match& m = t.match;
  EXPECT_EQ(m.mode, "title");
  EXPECT_EQ(m.seed_value, 4242);
  ASSERT_EQ(m.players.size(), 2u);
  int castles0 = 0, peasants0 = 0, gathering = 0, clan1 = 0;
  for (const Entity* a : m.actors()) {
    // Counted before the owner filter below, which would otherwise skip clan 1's actors and leave
    // the count at zero whatever the match holds.
    if (a->owner_id == 1) ++clan1;
    if (a->owner_id != 0) continue;
    if (a->is_building() && a->kind == "castle") ++castles0;
    if (a->is_unit() && a->kind == "pawn") {
      ++peasants0;
      const auto* u = static_cast<const Unit*>(a);
      // A negative res_target means no target, so this counts the pawns that already have work
      // before the first tick.
      if (u->res_target >= 0) ++gathering;
      EXPECT_FALSE(u->parked);
    }
  }
  EXPECT_EQ(castles0, 1);
  EXPECT_EQ(peasants0, 5);
  EXPECT_EQ(gathering, 5);
  EXPECT_EQ(clan1, 0);
  EXPECT_TRUE(m.ais.empty());
  EXPECT_EQ(m.fog, nullptr);
  EXPECT_EQ(m.hud, nullptr);
  EXPECT_EQ(m.controls, nullptr);
}

TEST_F(TitleMatchTest, CameraZoomStaysAtPointSevenAndTheKeysDoNotMoveIt) {
  TitleMatch t;
  t.enter({1280, 720});
  EXPECT_EQ(t.cam.zoom, TitleMatch::ZOOM);
  // With no drift left, a changed position could only come from the keys. They are pressed and
  // never released, and 30 frames give half a second for a held key to show.
  t.drift = Vec2();  // only the keys could move it now
  Vec2 before = t.cam.position;
  const InputEvent keys[] = {
      InputEvent::key_event(SDLK_LEFT, SDL_SCANCODE_LEFT, true),
      InputEvent::key_event(SDLK_DOWN, SDL_SCANCODE_DOWN, true),
      InputEvent::key_event(SDLK_w, SDL_SCANCODE_W, true),
      InputEvent::key_event(SDLK_d, SDL_SCANCODE_D, true),
  };
  for (const InputEvent& e : keys) t.cam.key_input(e);
  for (int i = 0; i < 30; ++i) t.frame(1.0 / 60.0);
  EXPECT_EQ(t.cam.position, before);
}

TEST_F(TitleMatchTest, TwoBackgroundMatchesStayIdentical) {
  TitleMatch a;
  TitleMatch b;
  ASSERT_EQ(a.match.state_hash(), b.match.state_hash());
  // 600 ticks are ten seconds, and the hashes are compared at i = 59, 119 and so on up to 599.
  // Ticking the two in turn would also show state that one match leaks into the other.
  for (int i = 0; i < 600; ++i) {
    a.tick(1.0 / 60.0);
    b.tick(1.0 / 60.0);
    if (i % 60 == 59) {
      ASSERT_EQ(a.match.state_hash(), b.match.state_hash()) << "tick " << i;
    }
  }
}

TEST_F(TitleMatchTest, TwoMinutesInNobodyIsDefeated) {
  TitleMatch t;
  for (int i = 0; i < 120 * 60; ++i) t.tick(1.0 / 60.0);
  // The clock is the sum of 7200 steps of 1/60, so rounding rules out an exact comparison.
  EXPECT_NEAR(t.match.time, 120.0, 1e-6);
  for (const PlayerState& p : t.match.players) EXPECT_FALSE(p.defeated);
  EXPECT_FALSE(t.match.game_over);
  int peasants = 0;
  for (const Entity* a : t.match.actors()) peasants += a->owner_id == 0 && a->kind == "pawn" ? 1 : 0;
  EXPECT_EQ(peasants, 5);
}

TEST(TitleDrift, TurnsAwayFromEveryEdgeAndNeverFlips) {
  const Rect world(0, 0, 4000, 3000);
  struct Case {
    Vec2 view_pos;  // top-left
    Vec2 d;
    Vec2 expected;
  };
  const Vec2 size(1000, 600);
  // In the first case the view's right side is at 2995 + 1000 = 3995, 5 px from the world's 4000,
  // so x turns to -30. Its top and bottom, 1000 and 1600, are far from 0 and 3000, so y stays 8.
  const Case cases[] = {
      {{2995, 1000}, {30, 8}, {-30, 8}},    // right edge
      {{2995, 1000}, {-30, 8}, {-30, 8}},   // already leaving: unchanged
      {{5, 1000}, {-30, 8}, {30, 8}},       // left edge
      {{1000, 2395}, {30, 8}, {30, -8}},    // bottom edge
      {{1000, 5}, {30, -8}, {30, 8}},       // top edge
      {{2995, 2395}, {30, 8}, {-30, -8}},   // bottom-right corner
      {{0, 0}, {-30, -8}, {30, 8}},         // top-left corner
      {{1500, 1200}, {30, 8}, {30, 8}},     // open field
  };
  for (const Case& c : cases) {
    Rect view(c.view_pos.x, c.view_pos.y, size.x, size.y);
    Vec2 once = TitleMatch::turn_at_edges(c.d, view, world);
    EXPECT_EQ(once, c.expected) << c.view_pos.x << "," << c.view_pos.y;
    // A second look from the same place agrees: no flip-flop.
    EXPECT_EQ(TitleMatch::turn_at_edges(once, view, world), once);
  }
}

TEST_F(TitleMatchTest, DriftLeavesTheEdgeBandWithinASecond) {
  struct Case {
    bool right;
    bool bottom;
  };
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    TitleMatch t;
    t.enter({1280, 720});
    const Rect w = t.cam.bounds;
    Vec2 half = t.cam.view_size() / 2.0;
    // The camera's position is the middle of its view, so half a view in from two sides puts the
    // view flush into the corner.
    t.cam.snap_to({c.right ? w.right() - half.x : w.left() + half.x, c.bottom ? w.bottom() - half.y : w.top() + half.y});
    t.drift = Vec2(c.right ? 30 : -30, c.bottom ? 8 : -8);  // heading into the corner
    double last_x = t.cam.position.x;
    int turns = 0;
    double last_dx = 0;
    for (int i = 0; i < 60; ++i) {
      t.frame(1.0 / 60.0);
      double dx = t.cam.position.x - last_x;
      // A negative product means two successive steps went opposite ways. The first frame's step
      // is not kept, so the comparison starts at i = 2 and the expected turn out of the corner is
      // not counted.
      if (i > 1 && dx * last_dx < 0) ++turns;
      if (i > 0) last_dx = dx;
      last_x = t.cam.position.x;
    }
    Rect v = t.cam.view_rect();
    EXPECT_LE(turns, 0) << "the camera must not jitter";
    // 30 px/s for one second: clear of the 10 px band on x.
    if (c.right) { EXPECT_LT(v.right(), w.right() - TitleMatch::EDGE_BAND); }
    if (!c.right) { EXPECT_GT(v.left(), w.left() + TitleMatch::EDGE_BAND); }
    // The vertical drift is only 8 px/s, about 8 px in this second, so y is held to 5 px and not
    // to the whole band.
    if (c.bottom) { EXPECT_LT(v.bottom(), w.bottom() - 5.0); }
    if (!c.bottom) { EXPECT_GT(v.top(), w.top() + 5.0); }
  }
}

TEST_F(TitleMatchTest, AViewWiderThanTheWorldStaysClamped) {
  TitleMatch t;
  // At this zoom the screen shows 400 screen pixels more than the world's width, so both side
  // edges are in reach at once and the drift has no free direction on x.
  t.cam.screen_size = Vec2(t.cam.bounds.w * TitleMatch::ZOOM + 400, 720);
  t.cam.enter_scene();
  double x0 = t.cam.position.x;
  for (int i = 0; i < 120; ++i) {
    t.frame(1.0 / 60.0);
    EXPECT_EQ(t.cam.position.x, x0);
  }
}

TEST_F(TitleMatchTest, ALongStallDoesNotJumpTheView) {
  TitleMatch t;
  t.enter({1280, 720});
  Vec2 before = t.cam.position;
  t.frame(5.0);
  // The move is limited to what the starting drift covers in MAX_FRAME, however long the frame
  // was. The small addition allows for rounding.
  EXPECT_LE(t.cam.position.distance_to(before), TitleMatch::START_DRIFT.length() * TitleMatch::MAX_FRAME + 1e-9);
}

}  // namespace
}  // namespace ewt
