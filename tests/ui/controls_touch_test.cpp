// Touch input: taps, the slop, the long press, boxes, pans and pinches,
// and gestures that meet input being switched off.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "platform/input_queue.h"
#include "sim/unit.h"

namespace ewt::test {
namespace {

// World y grows downwards, so this point is 28 above the unit's position, on its picture. It is in
// world coordinates: touch_tap takes it as it is, while finger_down and its partners need it
// passed through scr first.
Vec2 body(const Unit* u) { return u->pos + Vec2(0.0, -28.0); }

TEST(ControlsTouch, ATapSelectsAndATapOnGroundWithUnitsSelectedOrders) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  f.touch_tap(body(w));
  EXPECT_EQ(f.sel(), ids_of({w}));
  // Keeps the two taps a second apart, so they can't be taken for a double tap.
  f.wait(1000);
  f.touch_tap({1500.0, 1100.0});
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"amove"}));
  EXPECT_EQ(f.sel(), ids_of({w})) << "ordering keeps the soldier selected";
}

TEST(ControlsTouch, AWobbleInsideTheSlopStillTapsAtEitherViewHeight) {
  struct Case {
    double view_h;
    double wobble;
    bool taps;
  };
  // The slop is 14 px, or 3.5 % of the view's height when larger (25.2 px at 720).
  const Case cases[] = {{720.0, 20.0, true}, {720.0, 27.0, false}, {300.0, 13.0, true}, {300.0, 20.0, false}};
  for (const Case& k : cases) {
    // A fresh fixture for each case, since a unit selected by an earlier tap would spoil the
    // check. At a view height of 300, 3.5 % is only 10.5 px, so the 14 px floor decides: 13 taps
    // and 20 does not.
    ControlsFixture f({}, k.view_h);
    Unit* w = f.bm.unit(0, "warrior", {20, 14});
    const Vec2 s = f.scr(body(w));
    f.finger_down(0, s);
    f.finger_drag(0, s, s + Vec2(k.wobble, 0.0));
    // Stays under the 350 ms long press, so that only the distance decides whether this is a tap.
    f.wait(200);
    f.finger_up(0, s + Vec2(k.wobble, 0.0));
    EXPECT_EQ(!f.sel().empty(), k.taps) << "view " << k.view_h << " wobble " << k.wobble;
  }
}

TEST(ControlsTouch, HoldingStillThenDraggingBoxesAndLiftingSelects) {
  ControlsFixture f;
  Unit* a = f.bm.unit(0, "warrior", {20, 14});
  Unit* b = f.bm.unit(0, "archer", {21, 15});
  // The hold begins on open ground beside the units. On a warrior it would pick warriors instead
  // of starting a box, as the next test shows.
  const Vec2 from = f.scr({1250.0, 870.0}), to = f.scr({1420.0, 1010.0});
  f.finger_down(0, from);
  f.wait(Controls::LONG_PRESS_MS - 1);
  // The hold is noticed in frame, by the clock that wait moves on. The 0.016 passed here doesn't
  // add up to it: two such frames are only 32 ms.
  f.c->frame(0.016);
  EXPECT_FALSE(f.c->boxing()) << "not before 350 ms";
  f.wait(1);
  f.c->frame(0.016);
  EXPECT_TRUE(f.c->boxing());
  f.finger_drag(0, from, to);
  f.finger_up(0, to);
  EXPECT_EQ(f.sel(), ids_of({a, b}));
  EXPECT_FALSE(f.c->boxing());
}

TEST(ControlsTouch, HoldingOnAWarriorPicksTheWarriorsNearItOnly) {
  ControlsFixture f;
  Unit* a = f.bm.unit(0, "warrior", {20, 14});
  Unit* b = f.bm.unit(0, "warrior", {22, 15});
  // Stands closer to the held warrior than the second warrior does and is still left out, so kind
  // counts as well as distance.
  Unit* archer = f.bm.unit(0, "archer", {21, 14});
  f.finger_down(0, f.scr(body(a)));
  f.wait(600);
  f.c->frame(0.016);
  // Checked with the finger still down: the pick happens during the hold, not on the lift.
  EXPECT_EQ(f.sel(), ids_of({a, b}));
  f.finger_up(0, f.scr(body(a)));
  EXPECT_EQ(f.sel(), ids_of({a, b})) << "the lift after a long press is no tap";
  (void)archer;
}

TEST(ControlsTouch, ADragPansAndKeepsTheSelectionAndAPinchZoomsWithoutATap) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  // With a soldier selected, a stray tap on the ground would queue an order, so the empty queue
  // below proves that neither gesture ended as a tap.
  f.c->set_selection({w});
  const Vec2 start = f.cam.position;
  f.finger_down(0, {600, 400});
  // The first 30 px already pass the slop. They count together with the next 70, which makes the
  // 100 checked below.
  f.finger_drag(0, {600, 400}, {630, 400});
  f.finger_drag(0, {630, 400}, {700, 400});
  f.finger_up(0, {700, 400});
  EXPECT_DOUBLE_EQ(f.cam.position.x, start.x - 100.0) << "the drag that leaves the slop pans too";
  EXPECT_EQ(f.sel(), ids_of({w}));
  EXPECT_TRUE(f.m().command_queue.empty());

  f.finger_down(0, {500, 400});
  f.finger_down(1, {700, 400});
  f.finger_drag(1, {700, 400}, {900, 400});  // 200 -> 400 px apart
  EXPECT_NEAR(f.cam.zoom, 1.4, 1e-9) << "twice as far, held at the limit";
  f.finger_up(0, {500, 400});
  f.finger_up(1, {900, 400});
  EXPECT_TRUE(f.m().command_queue.empty());
  EXPECT_EQ(f.sel(), ids_of({w}));
}

TEST(ControlsTouch, WhenOneOfTheFirstTwoOfThreeFingersLiftsThePinchIsMeasuredAgain) {
  ControlsFixture f;
  // Leaves room below the 1.4 limit. Measured from the old 100 px pair, the zoom would run into
  // that limit; from the new 400 px pair it becomes 0.82.
  f.cam.zoom = 0.8;
  f.finger_down(0, {400, 400});
  f.finger_down(1, {500, 400});  // pair 100 px apart
  f.finger_down(2, {900, 400});
  f.finger_up(0, {400, 400});    // the pair is now fingers 1 and 2: 400 px apart
  f.finger_drag(2, {900, 400}, {910, 400});
  EXPECT_NEAR(f.cam.zoom, 0.8 * 410.0 / 400.0, 1e-9);
}

TEST(ControlsTouch, AFingerLiftedWhileInputWasOffLeavesNoGhostFinger) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  f.finger_down(0, {600, 400});
  f.c->set_enabled(false);  // a dialogue opens
  // Lifts must be counted even while input is off, or the next tap would arrive as a second
  // finger.
  f.finger_up(0, {600, 400});
  EXPECT_EQ(f.c->fingers_down(), 0);
  f.c->set_enabled(true);
  f.touch_tap(body(w));
  EXPECT_EQ(f.sel(), ids_of({w})) << "a tap after the dialogue is a tap, not a pinch";

  // A finger put down during the dialogue and lifted after it does nothing.
  f.c->set_selection({});
  f.c->set_enabled(false);
  f.finger_down(0, f.scr(body(w)));
  f.wait(1000);
  f.c->frame(0.016);  // no long press while input is off
  f.c->set_enabled(true);
  // The finger has now been down for longer than a long press, but it landed while input was off,
  // so turning input on must not complete the hold.
  f.c->frame(0.016);
  f.finger_up(0, f.scr(body(w)));
  EXPECT_TRUE(f.sel().empty());

  // A middle button released during the dialogue does not pan afterwards.
  f.c->input(InputEvent::mouse_button(MouseButton::Middle, true, {600, 300}));
  f.c->set_enabled(false);
  f.c->input(InputEvent::mouse_button(MouseButton::Middle, false, {600, 300}));
  f.c->set_enabled(true);
  const Vec2 at = f.cam.position;
  // With the button forgotten, 100 px of motion must leave the camera where it is.
  f.c->input(InputEvent::mouse_motion({700, 300}, {100, 0}));
  EXPECT_EQ(f.cam.position, at);
}

TEST(ControlsTouch, TheEndOfAWorldGestureReachesControlsThroughTheQueueWhenAShadeOpens) {
  ControlsFixture f;
  InputQueue q;
  bool shade = false;
  // While the shade is open this layer takes every event except the loss of focus, so a plain
  // top-down pass would stop the releases here.
  Connection layer = q.add_handler(30, [&](const InputEvent& e) { return shade && e.type != InputType::FocusLost; });
  auto world = [&](const InputEvent& e) { return f.c->input(e); };
  q.inject(InputEvent::touch_down(0, {600, 400}));
  q.inject(InputEvent::mouse_button(MouseButton::Middle, true, {600, 300}));
  q.dispatch(world);
  ASSERT_EQ(f.c->fingers_down(), 1);
  shade = true;  // the pause shade opens over the world
  q.inject(InputEvent::touch_up(0, {600, 400}));
  q.inject(InputEvent::mouse_button(MouseButton::Middle, false, {600, 300}));
  // Both presses went to the world before the shade opened, so their releases must still get
  // there, although the layer would take them.
  q.dispatch(world);
  EXPECT_EQ(f.c->fingers_down(), 0);
  EXPECT_FALSE(f.c->middle_dragging());
  // Losing the window's focus forgets held buttons whose release never comes.
  shade = false;
  q.inject(InputEvent::mouse_button(MouseButton::Left, true, {600, 300}));
  q.inject(InputEvent::focus_lost());
  q.dispatch(world);
  EXPECT_FALSE(f.c->left_dragging());
}

}  // namespace
}  // namespace ewt::test
