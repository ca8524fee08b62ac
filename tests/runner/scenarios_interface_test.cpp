// The plain parts of the interface scenarios: where a finger presses a HUD
// button, which button a press of a caption reaches, and how many soldiers
// fill an army to its limit and where they stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui_button.h"
#include "platform/gui_widget.h"
#include "runner/scenarios_interface.h"

namespace ewt {
namespace {

gui::Button& button(gui::Widget& parent, const std::string& text, Rect at, int& pressed) {
  auto& b = parent.make<gui::Button>(text);
  b.rect = at;
  b.on_pressed = [&pressed] { ++pressed; };
  return b;
}

TEST(InterfaceScenario, AButtonIsPressedAtItsCornerPlusHalfItsSizeTimesTheRootScale) {
  gui::Widget base;
  base.rect = {0, 0, 1280, 720};
  auto& root = base.make<gui::Widget>();
  root.scale = 1.5;
  root.rect = {0, 0, 1280 / 1.5, 720 / 1.5};
  auto& row = root.make<gui::Widget>();
  row.rect = {8, 72, 200, 50};
  auto& b = row.make<gui::Button>("1");
  b.rect = {10, 0, 58, 50};
  // The corner: (8 + 10) x 1.5, 72 x 1.5; half the size scaled: (43.5, 37.5).
  const Vec2 at = iface::button_centre(b, root.scale);
  EXPECT_DOUBLE_EQ(at.x, 27.0 + 43.5);
  EXPECT_DOUBLE_EQ(at.y, 108.0 + 37.5);
  EXPECT_TRUE(b.global_rect().contains(at));
}

TEST(InterfaceScenario, APressReachesTheLastShownButtonWithTheCaptionAndNothingElse) {
  const Vec2 view{1280, 720};
  gui::Widget base;
  base.rect = {0, 0, 1280, 720};
  int menu = 0, confirm = 0, hidden = 0, disabled = 0, away = 0, other = 0;
  auto& menu_panel = base.make<gui::Widget>();
  menu_panel.rect = {400, 100, 400, 500};
  button(menu_panel, "Surrender", {20, 400, 200, 50}, menu);
  button(menu_panel, "Resume", {20, 20, 200, 50}, other);
  auto& confirm_panel = base.make<gui::Widget>();
  confirm_panel.rect = {450, 250, 300, 200};
  button(confirm_panel, "Surrender", {20, 120, 120, 50}, confirm);
  // After it in tree order, but none of these can be pressed by a player.
  auto& gone = base.make<gui::Widget>();
  gone.visible = false;
  gone.rect = {0, 0, 300, 300};
  button(gone, "Surrender", {0, 0, 100, 40}, hidden);
  button(base, "Surrender", {10, 10, 100, 40}, disabled).disabled = true;
  button(base, "Surrender", {1400, 800, 100, 40}, away);

  EXPECT_TRUE(iface::press_text(base, "Surrender", view));
  EXPECT_EQ(confirm, 1) << "the most recently opened panel's button";
  EXPECT_EQ(menu + hidden + disabled + away + other, 0);

  // With the confirmation gone the menu's own entry is the one.
  confirm_panel.visible = false;
  EXPECT_TRUE(iface::press_text(base, "Surrender", view));
  EXPECT_EQ(menu, 1);

  // No button with the text: false, and nothing is pressed.
  EXPECT_EQ(iface::button_with_text(base, "Quit", view), nullptr);
  EXPECT_FALSE(iface::press_text(base, "Quit", view));
  EXPECT_FALSE(iface::press_text(base, "Surrende", view));
  EXPECT_EQ(menu + confirm + hidden + disabled + away + other, 2);
}

TEST(InterfaceScenario, TheArmyIsFilledToTheLimitInRowsOfFifteen) {
  struct Case {
    long long limit, pop;
    int room;
  };
  const Case cases[] = {{150, 20, 130}, {150, 149, 1}, {150, 150, 0}, {150, 170, 0}, {0, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(iface::room_to_fill(c.limit, c.pop), c.room) << c.limit << " " << c.pop;

  const Vec2 centre{1000, 2000};
  struct Spot {
    int i;
    Vec2 at;
  };
  const Spot spots[] = {{0, {1000, 2300}}, {14, {1420, 2300}}, {15, {1000, 2330}}, {31, {1030, 2360}}};
  for (const Spot& s : spots) EXPECT_EQ(iface::filler_spot(centre, s.i), s.at) << s.i;
}

}  // namespace
}  // namespace ewt
