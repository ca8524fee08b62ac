/*
 * Drives a camera by hand, with key events, zoom notches, drags, glides and shakes, and checks
 * where its view ends up. The position is the world point at the middle of the screen, so half the
 * screen size divided by the zoom gives the distance to each edge of the view. Bounds and zoom are
 * set first, then the scene is entered, and from there on the view is clamped to the bounds. Held
 * keys, glides and shakes advance through frame(seconds), so the tests pass exact times and need
 * no clock.
 */
#include "world/camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/camera_state.h"

namespace ewt {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 4000 x 3000 world seen on a 1280 x 720 screen, centred, in the scene.
CameraRig make_camera(double zoom = 1.0) {
  // The zoom must be set before the snap, because the clamp depends on it: at 1.0 the centre may
  // lie from x 640 to 3360, at 0.5 only from 1280 to 2720. The point (2000, 1500) is the middle of
  // the bounds, so most tests start well away from any edge.
  CameraRig cam;
  cam.bounds = Rect(0, 0, 4000, 3000);
  cam.zoom = zoom;
  cam.enter_scene();
  cam.snap_to({2000, 1500});
  return cam;
}

// Takes both the key's meaning and its place on the board, since panning by letter goes by place
// and the two can disagree.
InputEvent key(SDL_Keycode k, SDL_Scancode sc, bool down) { return InputEvent::key_event(k, sc, down); }

// Forty notches of 1.1 multiply the zoom by about 45, far past either limit, so the result must be
// the limit itself. The last case stays between the limits: 0.8 / 1.1 / 1.1 is about 0.661.
TEST(CameraRigZoom, StaysWithinThePlayersLimits) {
  struct Case {
    double start;
    double factor;
    int notches;
    double expected;
  };
  const Case cases[] = {
      {1.0, 1.1, 40, CameraRig::ZOOM_MAX},
      {1.0, 1.0 / 1.1, 40, CameraRig::ZOOM_MIN},
      {1.0, 1.1, 1, 1.1},
      {0.8, 1.0 / 1.1, 2, 0.8 / 1.1 / 1.1},
  };
  for (const Case& c : cases) {
    CameraRig cam = make_camera(c.start);
    for (int i = 0; i < c.notches; ++i) cam.zoom_at(c.factor, {640, 360});
    EXPECT_NEAR(cam.zoom, c.expected, 1e-12) << c.start << " x" << c.factor << "^" << c.notches;
  }
}

// The cursor is off centre on purpose: zooming about it normally shifts the position, so a notch
// that cannot change the zoom must not apply that shift either. The comparison is exact, as any
// drift would add up while the wheel keeps turning.
TEST(CameraRigZoom, ANotchAtALimitLeavesTheViewAlone) {
  for (double limit : {CameraRig::ZOOM_MIN, CameraRig::ZOOM_MAX}) {
    CameraRig cam = make_camera(limit);
    cam.snap_to({1700, 1400});
    Vec2 before = cam.position;
    cam.zoom_at(limit == CameraRig::ZOOM_MAX ? 1.1 : 1.0 / 1.1, {100, 650});
    EXPECT_EQ(cam.zoom, limit);
    EXPECT_EQ(cam.position, before);
  }
}

// For the cursor (200, 150), 440 px left of centre, the world point is 550 units left of the
// camera at zoom 0.8 but 500 at 0.88, so the camera must move from x 2000 to 1950 to hold it in
// place.
TEST(CameraRigZoom, KeepsThePointUnderTheCursor) {
  const Vec2 cursors[] = {{200, 150}, {1100, 600}, {640, 360}};
  for (Vec2 cursor : cursors) {
    CameraRig cam = make_camera(0.8);
    Vec2 unit = cam.screen_to_world(cursor);
    cam.zoom_at(1.1, cursor);
    Vec2 now = cam.world_to_screen(unit);
    EXPECT_NEAR(now.x, cursor.x, 1e-9);
    EXPECT_NEAR(now.y, cursor.y, 1e-9);
  }
}

// The snap is clamped to (640, 360). Zooming out widens the half view to 704 x 396, so the centre
// has to move to (704, 396) or the view would show ground outside the bounds.
TEST(CameraRigZoom, NearAnEdgeTheViewMovesToStayInside) {
  CameraRig cam = make_camera(1.0);
  cam.snap_to({0, 0});  // flush with the top-left corner
  cam.zoom_at(1.0 / 1.1, {0, 0});
  Rect v = cam.view_rect();
  EXPECT_NEAR(v.left(), 0.0, 1e-9);
  EXPECT_NEAR(v.top(), 0.0, 1e-9);
}

// Speed is 900 screen pixels a second, so the world distance grows as the zoom shrinks: a quarter
// of a second covers 225 units at 1.0 and 450 at 0.5. With two keys the 225 is the length of the
// diagonal, about 159 on each axis.
TEST(CameraRigPan, KeyboardSpeedFollowsTheZoomAndDiagonalsAreNoFaster) {
  struct Case {
    double zoom;
    SDL_Keycode k;
    SDL_Scancode sc;
    SDL_Keycode k2;
    SDL_Scancode sc2;
    double expected_distance;
  };
  const Case cases[] = {
      {0.5, SDLK_RIGHT, SDL_SCANCODE_RIGHT, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 1800.0 * 0.25},
      {1.0, SDLK_RIGHT, SDL_SCANCODE_RIGHT, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 900.0 * 0.25},
      {1.0, SDLK_UP, SDL_SCANCODE_UP, SDLK_LEFT, SDL_SCANCODE_LEFT, 900.0 * 0.25},
      // W/A/S/D go by the key's place: a French keyboard's Z key sits where W is.
      {1.0, SDLK_z, SDL_SCANCODE_W, SDLK_q, SDL_SCANCODE_A, 900.0 * 0.25},
  };
  for (const Case& c : cases) {
    CameraRig cam = make_camera(c.zoom);
    Vec2 start = cam.position;
    cam.key_input(key(c.k, c.sc, true));
    // SDLK_UNKNOWN marks a case with a single key.
    if (c.k2 != SDLK_UNKNOWN) cam.key_input(key(c.k2, c.sc2, true));
    for (int i = 0; i < 15; ++i) cam.frame(1.0 / 60.0);
    EXPECT_NEAR(cam.position.distance_to(start), c.expected_distance, 1e-6) << c.zoom;
  }
}

TEST(CameraRigPan, WasdByPlaceMovesThatWay) {
  CameraRig cam = make_camera(1.0);
  Vec2 start = cam.position;
  cam.key_input(key(SDLK_z, SDL_SCANCODE_W, true));  // up by place
  cam.frame(0.1);
  EXPECT_NEAR(cam.position.y, start.y - 90.0, 1e-9);
  EXPECT_EQ(cam.position.x, start.x);
  // Without the release the key would still count as held and the next frame would pan another 90
  // units.
  cam.key_input(key(SDLK_z, SDL_SCANCODE_W, false));
  cam.frame(0.1);
  EXPECT_NEAR(cam.position.y, start.y - 90.0, 1e-9);
}

TEST(CameraRigPan, NothingMovesWhenSwitchedOffOrTyping) {
  for (int which = 0; which < 2; ++which) {
    CameraRig cam = make_camera(1.0);
    if (which == 0) cam.keyboard_pan = false;
    if (which == 1) cam.text_focus = true;
    Vec2 start = cam.position;
    cam.key_input(key(SDLK_LEFT, SDL_SCANCODE_LEFT, true));
    cam.key_input(key(SDLK_d, SDL_SCANCODE_D, true));
    cam.frame(0.5);
    EXPECT_EQ(cam.position, start) << which;
  }
}

TEST(CameraRigPan, DragFollowsThePointer) {
  CameraRig cam = make_camera(0.5);
  Vec2 start = cam.position;
  // Screen pixels are divided by the zoom and the sign is turned round: dragging 100 px right at
  // 0.5 moves the camera 200 units left, which keeps the ground under the pointer.
  cam.pan_screen({100, -40});
  EXPECT_EQ(cam.position, start + Vec2(-200, 80));
}

TEST(CameraRigGlide, EasesAlongTheCosineCurveAndBlocksPanning) {
  CameraRig cam = make_camera(1.0);
  Vec2 start = cam.position;
  // Moves 400 units in one second while the zoom eases from 1.0 to 0.6 on the same curve. After a
  // quarter of the time k is about 0.146, giving x + 58.6 and zoom 0.941.
  auto g = cam.glide_to(start + Vec2(400, 0), 1.0, 0.6);
  EXPECT_TRUE(cam.is_gliding());
  cam.key_input(key(SDLK_DOWN, SDL_SCANCODE_DOWN, true));
  cam.frame(0.25);
  // 0.5 - 0.5 cos(pi / 4)
  double k = 0.5 - 0.5 * std::cos(3.141592653589793 / 4.0);
  EXPECT_NEAR(cam.position.x, start.x + 400.0 * k, 1e-9);
  EXPECT_EQ(cam.position.y, start.y);  // the held key did nothing
  EXPECT_NEAR(cam.zoom, 1.0 + (0.6 - 1.0) * k, 1e-9);
  Vec2 mid = cam.position;
  cam.pan_screen({50, 50});
  EXPECT_EQ(cam.position, mid);
  // Released before the glide ends, so the key cannot start a pan once the glide lets go.
  cam.key_input(key(SDLK_DOWN, SDL_SCANCODE_DOWN, false));
  cam.frame(0.25);
  EXPECT_NEAR(cam.position.x, start.x + 200.0, 1e-9);
  // The frames add up to 1.1 s for a 1 s glide; the surplus must not carry the view past its
  // target.
  cam.frame(0.6);
  EXPECT_TRUE(g->finished());
  EXPECT_FALSE(cam.is_gliding());
  EXPECT_NEAR(cam.position.x, start.x + 400.0, 1e-9);
  EXPECT_NEAR(cam.zoom, 0.6, 1e-12);
  cam.pan_screen({10, 0});
  EXPECT_NEAR(cam.position.x, start.x + 400.0 - 10.0 / 0.6, 1e-9);
}

TEST(CameraRigGlide, ANewGlideStopsTheOldWhereItStands) {
  CameraRig cam = make_camera(1.0);
  Vec2 start = cam.position;
  auto first = cam.glide_to(start + Vec2(400, 0), 1.0);
  cam.frame(0.5);
  Vec2 halfway = cam.position;
  auto second = cam.glide_to(start + Vec2(0, 300), 2.0);
  // A replaced glide reports itself finished although only half its time has passed, so whoever
  // waits on it is not left waiting.
  EXPECT_TRUE(first->finished());
  EXPECT_FALSE(second->finished());
  EXPECT_EQ(second->from, halfway);
  EXPECT_EQ(cam.zoom, 1.0);  // no to_zoom: zoom untouched
}

TEST(CameraRigGlide, NoTimeIsASnap) {
  // NaN needs its own case because every ordered comparison with it is false, so a plain check for
  // seconds <= 0 would let it through.
  for (double seconds : {0.0, -1.0, kNaN}) {
    CameraRig cam = make_camera(1.0);
    auto g = cam.glide_to({1000, 900}, seconds, 0.9);
    EXPECT_TRUE(g->finished());
    EXPECT_FALSE(cam.is_gliding());
    EXPECT_EQ(cam.position, Vec2(1000, 900));
    EXPECT_EQ(cam.zoom, 0.9);
  }
}

TEST(CameraRigShake, HearingRangeStrengthAndFalloff) {
  CameraRig cam = make_camera(1.0);
  Rect v = cam.view_rect();
  // The right edge of the view is at x 2640, so a source at 2941 is just out of earshot and one at
  // 2939 just within it.
  cam.shake(5, Vec2(v.right() + 301, v.center().y));
  EXPECT_EQ(cam.shake_amount, 0.0);
  cam.shake(5, Vec2(v.right() + 299, v.center().y));
  EXPECT_EQ(cam.shake_amount, 5.0);
  cam.shake(8);
  cam.shake(3);
  // A weaker shake neither replaces nor adds to a stronger one.
  EXPECT_EQ(cam.shake_amount, 8.0);
  cam.frame(4.0 / 30.0);
  EXPECT_GT(cam.shake_amount, 0.0);
  Vec2 off = cam.draw_offset();
  EXPECT_LE(std::fabs(off.x), 8.0);
  EXPECT_LE(std::fabs(off.y), 8.0);
  // The shake moves the picture, not the view: conversions ignore it.
  EXPECT_EQ(cam.screen_to_world({640, 360}), cam.position);
  EXPECT_EQ(cam.world_to_screen(cam.position), Vec2(640, 360));
  // The two steps make 8/30 s, the time a strength of 8 takes to die away; the extra 1e-9 keeps
  // rounding from leaving a trace.
  cam.frame(4.0 / 30.0 + 1e-9);
  EXPECT_EQ(cam.shake_amount, 0.0);
  cam.frame(0.01);
  EXPECT_EQ(cam.draw_offset(), Vec2());
}

TEST(CameraRigHearing, ViewGrownBy300) {
  CameraRig cam = make_camera(0.5);  // view 2560 x 1440
  Rect v = cam.view_rect();
  struct Case {
    Vec2 p;
    bool heard;
  };
  // The view starts at (720, 780), so hearing begins at (420, 480), edge included. That corner is
  // about 424 units from the view's own corner, which shows the range is a grown rectangle and not
  // a radius. Points that are not finite are never heard.
  const Case cases[] = {
      {v.center(), true},
      {{v.left() - 300, v.top() - 300}, true},
      {{v.left() - 300.5, v.center().y}, false},
      {{v.center().x, v.bottom() + 299}, true},
      {{v.center().x, v.bottom() + 301}, false},
      {{kNaN, 0}, false},
      {{kInf, kInf}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(cam.can_hear(c.p), c.heard) << c.p.x << "," << c.p.y;
}

TEST(CameraRigClamp, SnapsFlushAndSitsAtLoWhenTheViewIsLarger) {
  struct Case {
    Rect bounds;
    double zoom;
    Vec2 target;
    Vec2 expected;
  };
  // When the bounds are smaller than the view, the low limit wins over the high one. In the last
  // case x may go no lower than 100 + 640 = 740 and no higher than 700 - 640 = 60, so the camera
  // sits at 740 wherever the target is.
  const Case cases[] = {
      {Rect(0, 0, 4000, 3000), 1.0, {-500, -500}, {640, 360}},
      {Rect(0, 0, 4000, 3000), 1.0, {9000, 9000}, {4000 - 640, 3000 - 360}},
      {Rect(0, 0, 4000, 3000), 0.5, {9000, 1500}, {4000 - 1280, 1500}},
      // Narrower than the view on x: sits at lo on x; y clamps normally.
      {Rect(0, 0, 1000, 3000), 1.0, {900, 9000}, {640, 3000 - 360}},
      {Rect(100, 50, 600, 300), 1.0, {-1e9, 1e9}, {740, 410}},
  };
  for (const Case& c : cases) {
    CameraRig cam;
    cam.bounds = c.bounds;
    cam.zoom = c.zoom;
    cam.enter_scene();
    cam.snap_to(c.target);
    EXPECT_EQ(cam.position, c.expected) << c.target.x << "," << c.target.y;
  }
}

TEST(CameraRigClamp, DoesNothingBeforeTheScene) {
  CameraRig cam;
  cam.bounds = Rect(0, 0, 4000, 3000);
  cam.snap_to({-500, 9000});
  EXPECT_EQ(cam.position, Vec2(-500, 9000));
  // Entering the scene clamps the position that was stored as given until then.
  cam.enter_scene();
  EXPECT_EQ(cam.position, Vec2(640 / CameraRig::ZOOM_DEFAULT, 3000 - 360 / CameraRig::ZOOM_DEFAULT));
}

TEST(CameraRigConversions, CentreAndRoundTrip) {
  CameraRig cam = make_camera(0.7);
  cam.snap_to({1234.5, 987.25});
  EXPECT_EQ(cam.screen_to_world(cam.screen_size / 2.0), cam.position);
  EXPECT_EQ(cam.world_to_screen(cam.position), cam.screen_size / 2.0);
  Vec2 w = cam.screen_to_world({10, 700});
  Vec2 s = cam.world_to_screen(w);
  EXPECT_NEAR(s.x, 10, 1e-9);
  EXPECT_NEAR(s.y, 700, 1e-9);
  // A bad zoom written directly never makes conversions non-finite.
  cam.zoom = 0.0;
  EXPECT_TRUE(cam.screen_to_world({0, 0}).is_finite());
  EXPECT_TRUE(cam.view_size().is_finite());
}

TEST(CameraRigRestore, RefusesBadValuesAndKeepsGoodOnes) {
  struct Case {
    Vec2 pos;
    double zoom;
    Vec2 expected_pos;
    double expected_zoom;
  };
  const Vec2 kept{2000, 1500};
  // Position and zoom are judged apart, so a bad one does not discard the other. A position with
  // one bad coordinate is refused whole: {NaN, 1200} keeps y 1500 as well.
  const Case cases[] = {
      {{1500, 1200}, 1.0, {1500, 1200}, 1.0},  // a saved 1.0 stays 1.0
      {{1500, 1200}, 2.5, {1500, 1200}, 2.5},  // beyond the player's limits but sane
      {{1500, 1200}, 0.0, {1500, 1200}, CameraRig::ZOOM_DEFAULT},
      {{1500, 1200}, -1.0, {1500, 1200}, CameraRig::ZOOM_DEFAULT},
      {{1500, 1200}, kNaN, {1500, 1200}, CameraRig::ZOOM_DEFAULT},
      {{1500, 1200}, kInf, {1500, 1200}, CameraRig::ZOOM_DEFAULT},
      {{1500, 1200}, 0.04, {1500, 1200}, CameraRig::ZOOM_DEFAULT},
      {{1500, 1200}, 11.0, {1500, 1200}, CameraRig::ZOOM_DEFAULT},
      {{kNaN, 1200}, 1.0, kept, 1.0},
      {{kInf, -kInf}, kNaN, kept, CameraRig::ZOOM_DEFAULT},
  };
  for (const Case& c : cases) {
    CameraRig cam;
    cam.bounds = Rect(0, 0, 4000, 3000);
    cam.enter_scene();
    cam.snap_to(kept);
    cam.restore(c.pos, c.zoom);
    EXPECT_EQ(cam.zoom, c.expected_zoom) << c.zoom;
    EXPECT_EQ(cam.position, c.expected_pos) << c.zoom;
    EXPECT_TRUE(cam.screen_to_world({0, 0}).is_finite());
  }
}

TEST(CameraRigState, TakesTheMatchsBoundsAndSnap) {
  CameraState st;
  st.bounds = Rect(0, 0, 3000, 2000);
  st.snap_to({500, 400});
  CameraRig cam;
  cam.take_state(st);
  EXPECT_EQ(cam.bounds, st.bounds);
  EXPECT_EQ(cam.position, Vec2(500, 400));
  EXPECT_EQ(cam.zoom, CameraRig::ZOOM_DEFAULT);
  cam.zoom = 1.0;  // a copied 1.0 survives entering the scene
  cam.enter_scene();
  EXPECT_EQ(cam.zoom, 1.0);
  // At zoom 1.0 the half view is 640 x 360, so x 500 is pushed to 640 while y 400 already fits.
  EXPECT_EQ(cam.position, Vec2(640, 400));
}

}  // namespace
}  // namespace ewt
