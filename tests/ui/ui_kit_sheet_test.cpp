// The kit drawn headless onto one sheet, for a look by eye:
// artefacts/ui/kit.png in the build folder. The checks only make sure the
// styles really put their pictures on screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/canvas.h"
#include "platform/gui_box.h"
#include "platform/gui_image_rect.h"
#include "platform/gui_layer.h"
#include "platform/gui_panel.h"
#include "platform/gui_slider.h"
#include "platform/gui_text_field.h"
#include "platform/headless_app.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

// Builds three columns of widgets, draws them once onto the headless canvas and reads the pixels
// back. The saved picture and the colour checks both come from that one read.
TEST(UiKitSheet, EveryStyleAndButtonDrawsItsPicture) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  register_builtin_assets(app->assets());
  // Ui and Art take their pictures from these assets, so both are set up before the first style,
  // button or icon is asked for.
  Ui::init(&app->assets());
  Art::init(app->assets());
  gui::GuiLayer layer;
  gui::Widget& base = layer.base();

  auto& col1 = base.make<gui::Box>(true, 12.0);
  // The columns start at x = 16, 340 and 720. The first one's panels ask for 300 px, ending at
  // 316, which leaves 24 px before the second.
  Ui::pin(col1, 0, 0, 16, 16);
  {
    auto& p = col1.make<gui::Panel>(Ui::paper());
    p.min_size = {300, 110};
    p.add(Ui::label("Paper: \u2714 done \u2022 next \u25b8 \u25be 1\u00b76 42%", 22));
    auto& w = col1.make<gui::Panel>(Ui::wood(14, 2));
    w.min_size = {300, 110};
    w.add(Ui::label("Wood board", 26, Ui::CREAM, 4));
    auto& s = col1.make<gui::Panel>(Ui::scroll(30));
    s.min_size = {300, 170};
    s.add(Ui::label("Banner scroll", 28));
  }
  auto& col2 = base.make<gui::Box>(true, 8.0);
  Ui::pin(col2, 0, 0, 340, 16);
  for (int row : {0, 2, 4, 8}) {
    auto& r = col2.make<gui::Panel>(Ui::ribbon(row));
    r.size_h = gui::SHRINK_BEGIN;
    r.add(Ui::label("Ribbon " + std::to_string(row), 22, Ui::CREAM, 3));
  }
  for (int row = 0; row < 4; ++row) col2.add(Ui::menu_button(row == 0 ? "Resume" : "Sword " + std::to_string(row), row));
  auto dis = Ui::menu_button("Disabled", 1);
  // Greyed before it is added, because the move hands the button to the column and leaves this
  // pointer empty.
  dis->disabled = true;
  col2.add(std::move(dis));

  auto& col3 = base.make<gui::Box>(true, 10.0);
  Ui::pin(col3, 0, 0, 720, 16);
  auto& row1 = col3.make<gui::Box>(false, 8.0);
  row1.add(Ui::icon_button(Art::icon(10), "Menu"));
  row1.add(Ui::icon_button(Art::icon(5), "Army"));
  row1.add(Ui::icon_button(Art::icon(9), "Stop", true));
  auto off = Ui::icon_button(Art::icon(1), "Build");
  off->disabled = true;
  row1.add(std::move(off));
  for (const char* c : {"Blue", "Red"}) {
    auto& rb = col3.make<gui::Box>(false, 8.0);
    // Each colour gets a row with its raised picture first and its pressed one second, "Blue up"
    // beside "Blue down".
    for (bool pressed : {false, true}) {
      auto& b = rb.make<gui::Panel>(Ui::big_button(c, pressed));
      b.min_size = {150, 70};
      // add returns the label it was given, so the alignment can be set in the same statement.
      b.add(Ui::label(std::string(c) + (pressed ? " down" : " up"), 22, Ui::CREAM, 4)).h_align = gui::Align::Center;
    }
  }
  auto& slider = col3.make<gui::Slider>(0.0, 1.0, 0.05);
  // A whole number of steps, 13 x 0.05, so the value lies on the slider's own grid.
  slider.set_value(0.65);
  slider.min_size = {300, 26};
  auto& field = col3.make<gui::TextField>("Aren of Ostwyn");
  field.min_size = {300, 40};
  auto& cursors = col3.make<gui::Box>(false, 8.0);
  for (const char* c : {"assets/ui/cursors/Cursor_01.png", "assets/ui/cursors/Cursor_02.png",
                        "assets/ui/cursors/Cursor_03.png", "assets/ui/cursors/Cursor_04.png",
                        "assets/ui/rally/rally_human.png", "assets/ui/rally/rally_goblin.png"})
    cursors.make<gui::ImageRect>(app->assets().load_image(c));

  Canvas& canvas = app->canvas();
  canvas.clear(Color::rgba(0x6a, 0xb0, 0x48));
  layer.draw(canvas);
  Image shot;
  ASSERT_TRUE(canvas.read_pixels({0, 0, canvas.size().x, canvas.size().y}, shot));
  std::filesystem::create_directories("artefacts/ui");
  std::string reason;
  EXPECT_TRUE(shot.save_png("artefacts/ui/kit.png", reason)) << reason;

  // No placeholder magenta anywhere: every sheet the kit asked for exists.
  int magenta = 0;
  // Looking at every second pixel both ways reads a quarter of the sheet, yet any 2 x 2 block of
  // the placeholder colour still holds one sampled pixel.
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) {
      Color c = shot.get(x, y);
      if (c.r == 0xe0 && c.g == 0x30 && c.b == 0xc0) ++magenta;
    }
  EXPECT_EQ(magenta, 0);
  // The paper panel is drawn where it was laid out.
  Rect paper = col1.children()[0]->global_rect();
  // Sampled midway across and 14 px below the top edge. The paper is found as the column's first
  // child, so a widget made before it would move this sample.
  Color mid = shot.get(static_cast<int>(paper.center().x), static_cast<int>(paper.y + 14));
  // Red is what tells paper from bare background: the clear colour is (106, 176, 72), which fails
  // here but would pass the green check.
  EXPECT_GT(mid.r, 180);
  EXPECT_GT(mid.g, 150);
}

}  // namespace
}  // namespace ewt
