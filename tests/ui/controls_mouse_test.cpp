// Mouse input: clicks, double clicks, boxes, right-click orders, picking
// order, wheel zoom and middle-button pan.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "sim/unit.h"

namespace ewt::test {
namespace {

// The middle of a unit's body on screen is where a player clicks.
Vec2 body(const Unit* u) { return u->pos + Vec2(0.0, -28.0); }

TEST(ControlsMouse, ClickSelectsASecondLaterClickUnselectsAndGroundOnlyClears) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  f.click(body(w));
  EXPECT_EQ(f.sel(), ids_of({w}));
  // The unit's own flag has to agree with the list in Controls, both when it is picked and when it
  // is let go.
  EXPECT_TRUE(w->selected);
  // Long enough that the next click on the same unit is a single click, which toggles it off, and
  // not the second half of a double click.
  f.wait(600);
  f.click(body(w));
  EXPECT_TRUE(f.sel().empty());
  EXPECT_FALSE(w->selected);
  f.click(body(w));
  f.wait(600);
  f.click({1500.0, 1100.0});  // open ground
  EXPECT_TRUE(f.sel().empty());
  EXPECT_TRUE(f.m().command_queue.empty()) << "a left click never orders";
}

TEST(ControlsMouse, DoubleClickPicksTheKindNearbyAndAThirdClickUnselectsThatUnit) {
  ControlsFixture f;
  Unit* a = f.bm.unit(0, "warrior", {20, 14});
  Unit* b = f.bm.unit(0, "warrior", {22, 14});
  // Five cells across and two down are 320 and 128 px, about 345 px from the clicked warrior, so
  // it is caught while the one at 512 px is not.
  Unit* c = f.bm.unit(0, "warrior", {25, 16});
  Unit* far = f.bm.unit(0, "warrior", {28, 14});   // 512 px away: beyond the reach
  Unit* archer = f.bm.unit(0, "archer", {21, 15});  // other kind
  Unit* enemy = f.bm.unit(1, "warrior", {21, 13});
  f.click(body(a));
  f.wait(200);
  f.click(body(a));
  EXPECT_EQ(f.sel(), ids_of({a, b, c}));
  f.wait(100);
  // Only 100 ms after the double click, yet it does not count as another one: it takes the clicked
  // unit out and leaves the rest.
  f.click(body(a));
  EXPECT_EQ(f.sel(), ids_of({b, c}));
  (void)far;
  (void)archer;
  (void)enemy;
}

TEST(ControlsMouse, BoxesCatchOwnUnitsAndKeepSoldiersOverPeasants) {
  ControlsFixture f;
  Unit* s1 = f.bm.unit(0, "warrior", {20, 14});
  Unit* s2 = f.bm.unit(0, "archer", {21, 14});
  Unit* s3 = f.bm.unit(0, "warrior", {22, 15});
  Unit* p = f.bm.unit(0, "pawn", {21, 16});
  Unit* enemy = f.bm.unit(1, "warrior", {21, 15});
  Unit* outside = f.bm.unit(0, "warrior", {26, 14});
  // The box runs from (1248, 864) to (1472, 1075). It also holds the pawn, dropped because
  // soldiers are present, and the enemy, never taken; the warrior in column 26 stands to the right
  // of it.
  const Vec2 from = Vec2(19.5, 13.5) * 64.0, to = Vec2(23.0, 16.8) * 64.0;
  f.drag_box(from, to);
  EXPECT_EQ(f.sel(), ids_of({s1, s2, s3}));
  EXPECT_EQ(f.bm.rec.sounds.back(), "draw");
  // Only peasants in the box: they are taken.
  f.drag_box(p->pos - Vec2(30, 30), p->pos + Vec2(30, 30));
  EXPECT_EQ(f.sel(), ids_of({p}));
  // An empty box clears.
  f.drag_box({1700, 1200}, {1800, 1250});
  EXPECT_TRUE(f.sel().empty());
  (void)enemy;
  (void)outside;
}

TEST(ControlsMouse, RightClickOrdersByWhatLiesUnderThePointer) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  Unit* enemy = f.bm.unit(1, "warrior", {24, 14});
  f.click(body(w));
  // Both right clicks go out with the same selection: open ground gives an attack-move to the
  // exact point, and an enemy's body gives an attack that names its id.
  f.right_click({1500.0, 1100.0});
  f.right_click(body(enemy));
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"amove", "attack"}));
  EXPECT_EQ(f.order(0).get_vec2("pos"), Vec2(1500.0, 1100.0));
  EXPECT_EQ(f.order(1).get_int("target"), enemy->id);
  EXPECT_EQ(ControlsFixture::ids(f.order(1)), ids_of({w}));
  EXPECT_EQ(f.order(1).get_int("player"), Defs::LOCAL);
}

TEST(ControlsMouse, AClickOnAHeadOrBodyPicksTheSoldierInFrontOfABuilding) {
  ControlsFixture f;
  Building* barracks = f.bm.building(0, "barracks", {18, 11});
  for (const char* kind : {"warrior", "lancer"}) {
    Unit* u = f.bm.unit(0, kind, {19, 12});
    // Set before the rectangle is read, so any change it makes to the lancer's outline is already
    // in r.
    if (std::string(kind) == "lancer") u->mounted = true;
    const Rect r = Controls::unit_rect(*u);
    // Tries a point 4 px below the top of the outline and one 20 px above the unit's position,
    // both with the barracks close behind.
    for (Vec2 at : {Vec2(u->pos.x, r.y + 4.0), Vec2(u->pos.x, u->pos.y - 20.0)}) {
      // The second point hits the same unit, so without the wait it would be a double click, and
      // without the empty selection below it would toggle the unit off.
      f.wait(1000);
      f.c->set_selection({});
      f.click(at);
      EXPECT_EQ(f.sel(), ids_of({u})) << kind << " at " << at.y - u->pos.y;
    }
    // Clears the cell, so that the next kind is alone on it.
    f.bm.m.remove_entity(u->id);
  }
  // Beside the soldiers the building itself is picked, even with a peasant
  // selected: a left click selects, it never orders.
  Unit* p = f.bm.unit(0, "pawn", {24, 16});
  f.c->set_selection({p});
  f.wait(1000);
  f.click(barracks->pos + Vec2(-70.0, -30.0));
  EXPECT_EQ(f.sel(), ids_of({barracks}));
  EXPECT_TRUE(f.m().command_queue.empty());
}

TEST(ControlsMouse, WheelZoomsAboutThePointerAndTheMiddleButtonPans) {
  ControlsFixture f;
  // Well away from the middle of the screen, where a zoom about the centre would shift the world
  // point under the pointer and fail the check.
  const Vec2 pointer{300.0, 200.0};
  const Vec2 under = f.cam.screen_to_world(pointer);
  f.c->input(InputEvent::mouse_wheel(1.0, pointer));
  EXPECT_DOUBLE_EQ(f.cam.zoom, 1.1);
  EXPECT_NEAR(f.cam.screen_to_world(pointer).x, under.x, 1e-6);
  f.c->input(InputEvent::mouse_wheel(-1.0, pointer));
  // Zooming in and out again goes through 1.1, which has no exact binary form, so a tiny rounding
  // error is allowed.
  EXPECT_NEAR(f.cam.zoom, 1.0, 1e-12);

  const Vec2 before = f.cam.position;
  f.c->input(InputEvent::mouse_button(MouseButton::Middle, true, {600, 300}));
  f.c->input(InputEvent::mouse_motion({640, 300}, {40, 0}));
  // The ground follows the hand: at zoom 1 a drag of 40 px to the right moves the camera 40 px to
  // the left.
  EXPECT_DOUBLE_EQ(f.cam.position.x, before.x - 40.0);
  f.c->input(InputEvent::mouse_button(MouseButton::Middle, false, {640, 300}));
  f.c->input(InputEvent::mouse_motion({680, 300}, {40, 0}));
  EXPECT_DOUBLE_EQ(f.cam.position.x, before.x - 40.0) << "no pan once the button is up";
}

TEST(ControlsMouse, ALeftDragWhilePlacingNeverBoxesAndItsReleasePlaces) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {20, 18});
  f.c->set_selection({p});
  f.c->start_place("house");
  f.press(MouseButton::Left, {1000.0, 900.0});
  f.move_to({1100.0, 960.0});
  EXPECT_FALSE(f.c->boxing());
  f.release(MouseButton::Left, {1100.0, 960.0});
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"build"}));
  // The pointer marks the bottom row's right middle column of the 2 x 2 house.
  EXPECT_EQ(f.order(0).get_cell("cell"), Cell(17 - 1, 15 - 1));
  EXPECT_FALSE(f.c->placing());
}

TEST(ControlsMouse, EmulatedMouseEventsFromTouchesAreIgnored) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, f.scr(body(w)));
  InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, f.scr(body(w)));
  down.emulated_from_touch = up.emulated_from_touch = true;
  // False tells the caller that Controls did not take the event.
  EXPECT_FALSE(f.c->input(down));
  EXPECT_FALSE(f.c->input(up));
  EXPECT_TRUE(f.sel().empty());
}

TEST(ControlsMouse, HoverFollowsThePointerOnFrameTimeAndIsEmptyWhileInputIsOff) {
  ControlsFixture f;
  Unit* enemy = f.bm.unit(1, "warrior", {20, 14});
  f.move_to(enemy->pos + Vec2(0.0, -28.0));
  f.c->frame(0.01);  // the first refresh is due at once
  EXPECT_EQ(f.c->hover, enemy->id);
  f.move_to({1700.0, 1200.0});
  // 0.05 s since the last refresh is too soon; the next frame brings it to 0.10 s, past 0.08, and
  // the empty ground is noticed. The fixture's clock stands still throughout.
  f.c->frame(0.05);
  EXPECT_EQ(f.c->hover, enemy->id) << "refreshed only every 0.08 s";
  f.c->frame(0.05);
  EXPECT_EQ(f.c->hover, -1);
  // The pointer reaches the enemy while input is still on, and the frame below is long enough for
  // a refresh, so the empty hover can only come from input being off.
  f.move_to(enemy->pos + Vec2(0.0, -28.0));
  f.c->set_enabled(false);
  f.c->frame(0.1);
  EXPECT_EQ(f.c->hover, -1);
}

}  // namespace
}  // namespace ewt::test
