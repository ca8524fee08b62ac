// The kit's cutting, stitching, presets and factories on small fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "platform/assets.h"
#include "platform/gui_widget.h"
#include "ui/ui.h"

namespace ewt {
namespace {

// Each pixel tells where it came from: red = x / 2, green = y / 2, blue 255
// inside the opaque area (x0..x1, y0..y1), transparent elsewhere.
Image coded_sheet(int w, int h, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x >= x0 && y >= y0 && x <= x1 && y <= y1)
        img.set(x, y, Color::rgba(static_cast<uint8_t>(x / 2), static_cast<uint8_t>(y / 2), 255));
  return img;
}

class UiKit : public ::testing::Test {
 protected:
  void SetUp() override {
    assets_.set_root("/nonexistent-ewt-assets");
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
    Console::set_sink([this](const std::string& w) { warnings_.push_back(w); });
    Ui::init(&assets_);
  }
  void TearDown() override {
    Console::set_sink(nullptr);
    Ui::init(nullptr);
  }
  void sheet(const std::string& path, Image img) {
    assets_.register_image_generator(path, [img] { return img; });
  }
  Assets assets_;
  std::vector<std::string> warnings_;
};

TEST(UiCuts, KeepsThePiecesBetweenTheGutters) {
  using Spans = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Ui::_cuts(448), (Spans{{0, 128}, {192, 256}, {320, 448}}));
  EXPECT_EQ(Ui::_cuts(320), (Spans{{0, 64}, {128, 192}, {256, 320}}));
  EXPECT_EQ(Ui::_cuts(192), (Spans{{0, 192}}));
  EXPECT_EQ(Ui::_cuts(100), (Spans{{0, 100}}));
}

TEST_F(UiKit, StitchPacksThePiecesAndCachesByPathRectAndScale) {
  sheet("fixture/frame.png", coded_sheet(448, 448));
  sheet("fixture/strip.png", coded_sheet(320, 100));
  sheet("fixture/odd.png", coded_sheet(192, 300));
  auto t = Ui::stitch("fixture/frame.png");
  ASSERT_EQ(t->width(), 320);
  ASSERT_EQ(t->height(), 320);
  // Column 128 of the output is column 192 of the sheet; row 192 is row 320.
  EXPECT_EQ(t->get(128, 0).r, 96);
  EXPECT_EQ(t->get(127, 0).r, 63);
  EXPECT_EQ(t->get(0, 192).g, 160);
  EXPECT_EQ(t->get(0, 191).g, 127);

  auto strip = Ui::stitch("fixture/strip.png");  // under 192 high: never cut vertically
  EXPECT_EQ(strip->width(), 192);
  EXPECT_EQ(strip->height(), 100);
  auto odd = Ui::stitch("fixture/odd.png");  // neither 320 nor 448 wide: whole
  EXPECT_EQ(odd->width(), 192);
  EXPECT_EQ(odd->height(), 300);

  auto row = Ui::stitch("fixture/frame.png", Rect{0, 128, 448, 128}, 0.6);
  EXPECT_EQ(row->width(), 192);
  EXPECT_EQ(row->height(), 76);  // 128 x 0.6 = 76.8 rounds down

  EXPECT_EQ(Ui::stitch("fixture/frame.png").get(), t.get());
  const size_t before = Ui::cache_size();
  auto half = Ui::stitch("fixture/frame.png", Rect{}, 0.5);
  EXPECT_NE(half.get(), t.get());
  EXPECT_EQ(half->width(), 160);
  EXPECT_EQ(Ui::cache_size(), before + 1);
}

TEST_F(UiKit, AShortSheetOrAMissingOneGivesAPlaceholderOfTheExpectedSize) {
  sheet("fixture/short_ribbons.png", coded_sheet(320, 256));
  // Row 8 lies at y = 512, below a 256-high sheet.
  auto past = Ui::stitch("fixture/short_ribbons.png", Rect{0, 512, 320, 64});
  EXPECT_EQ(past->width(), 192);
  EXPECT_EQ(past->height(), 64);
  EXPECT_EQ(past->get(20, 20), Color::rgba(0xe0, 0x30, 0xc0));
  // Partly outside: cut to the sheet.
  auto part = Ui::stitch("fixture/short_ribbons.png", Rect{0, 224, 320, 64});
  EXPECT_EQ(part->height(), 32);
  EXPECT_EQ(part->get(0, 0).g, 112);
  auto gone = Ui::stitch("fixture/none.png", Rect{0, 0, 448, 128}, 0.6);
  EXPECT_EQ(gone->width(), 192);
  EXPECT_EQ(gone->height(), 76);
  Ui::stitch("fixture/short_ribbons.png", Rect{0, 576, 320, 64});
  int said = 0;
  for (const auto& w : warnings_) said += w == "missing art fixture/short_ribbons.png";
  EXPECT_EQ(said, 1);
}

TEST_F(UiKit, WoodIsTrimmedToTheBoardAndShiftsItsContent) {
  // Stitched at 0.45 the sheet is 144 wide; the board is opaque from 10 to 120.
  sheet("ui/wood_table/WoodTable.png", coded_sheet(448, 448, 22, 30, 400, 420));
  auto st = Ui::wood(6, 2);
  EXPECT_EQ(st->content, (std::array<double, 4>{6, 8, 6, 4}));
  const Rect used = st->region;
  ASSERT_GT(used.w, 0);
  EXPECT_NEAR(st->margin[gui::LEFT], 57.6 - used.x, 1e-9);
  EXPECT_NEAR(st->margin[gui::TOP], 57.6 - used.y, 1e-9);
  EXPECT_NEAR(st->margin[gui::RIGHT], 57.6 - (st->texture->width() - used.right()), 1e-9);
  EXPECT_EQ(Ui::wood(12, -4)->content, (std::array<double, 4>{12, 8, 12, 16}));
  EXPECT_EQ(Ui::wood(2, 5)->content[gui::BOTTOM], 0.0);
  // Each style is a new object: changing one leaves the next untouched.
  st->content[gui::LEFT] = 99;
  EXPECT_EQ(Ui::wood(6, 2)->content[gui::LEFT], 6);
}

TEST_F(UiKit, WoodTrimmingNeverGivesNegativeMarginsAndAnEmptySheetIsNotTrimmed) {
  // Opaque only far inside: the trim is larger than the bands.
  sheet("ui/wood_table/WoodTable.png", coded_sheet(448, 448, 200, 200, 250, 250));
  auto st = Ui::wood();
  for (double m : st->margin) EXPECT_GE(m, 0.0);
  Ui::init(&assets_);
  assets_.clear_cache();
  sheet("ui/wood_table/WoodTable.png", Image(448, 448));
  auto blank = Ui::wood();
  EXPECT_EQ(blank->region.w, 0);
  EXPECT_NEAR(blank->margin[gui::LEFT], 57.6, 1e-9);
}

TEST_F(UiKit, PresetsTakeTheirRowsScalesAndMargins) {
  sheet("ui/ribbons/SmallRibbons.png", coded_sheet(320, 640));
  sheet("ui/swords/Swords.png", coded_sheet(448, 640));
  auto rib = Ui::ribbon(2);
  EXPECT_EQ(rib->texture->width(), 192);
  EXPECT_EQ(rib->texture->height(), 64);
  EXPECT_EQ(rib->texture->get(0, 0).g, 64);  // row 2 starts at y = 128
  EXPECT_EQ(rib->margin, (std::array<double, 4>{64, 0, 64, 0}));
  EXPECT_EQ(rib->content, (std::array<double, 4>{54, 6, 54, 14}));
  auto sw = Ui::sword(3);
  EXPECT_EQ(sw->texture->width(), 192);
  EXPECT_EQ(sw->texture->height(), 76);
  EXPECT_NEAR(sw->margin[gui::LEFT], 76.8, 1e-9);
  EXPECT_EQ(sw->content, (std::array<double, 4>{70, 0, 60, 0}));
  // Whatever its row, a disabled menu button shows the row-4 plate.
  auto b = Ui::menu_button("Quit", 2);
  EXPECT_EQ(b->style[gui::Button::DISABLED]->texture.get(), Ui::sword(4)->texture.get());
  EXPECT_EQ(b->style[gui::Button::NORMAL]->texture.get(), Ui::sword(2)->texture.get());
  EXPECT_GE(b->minimum_size().x, 340);
  EXPECT_GE(b->minimum_size().y, 74);
  EXPECT_EQ(b->press_sound, "click");
}

TEST_F(UiKit, IconButtonFacesSinkTheCaptionAndGreyWhenDisabled) {
  auto b = Ui::icon_button(nullptr, "Menu", true);
  EXPECT_EQ(b->style[gui::Button::NORMAL]->content[gui::TOP], 10);
  EXPECT_EQ(b->style[gui::Button::PRESSED]->content[gui::TOP], 14);
  EXPECT_EQ(b->style[gui::Button::DISABLED]->modulate, Color::rgba(140, 140, 140));
  EXPECT_EQ(b->style[gui::Button::DISABLED]->texture.get(), b->style[gui::Button::NORMAL]->texture.get());
  EXPECT_EQ(b->style[gui::Button::NORMAL]->margin[gui::LEFT], 36);
  EXPECT_GE(b->minimum_size().x, 80);
  EXPECT_EQ(b->size_v, gui::SHRINK_CENTER);
}

TEST(UiPin, HangsFromOnePointAndGrowsAwayFromTheEdge) {
  struct Case {
    double ax, ay, ox, oy;
    Rect want;
  };
  const Case cases[] = {
      {1.0, 0.0, -8, 6, {292, 6, 100, 50}},     // top right, growing left and down
      {0.5, 1.0, 0, -10, {150, 240, 100, 50}},  // bottom centre, growing up
      {0.0, 0.0, 10, 10, {10, 10, 100, 50}},
      {0.5, 0.5, 0, 0, {150, 125, 100, 50}},
      {0.0, 1.0, 4, -4, {4, 246, 100, 50}},
  };
  for (const Case& c : cases) {
    gui::Widget parent;
    parent.rect = {0, 0, 400, 300};
    auto& child = parent.make<gui::Widget>();
    child.min_size = {100, 50};
    Ui::pin(child, c.ax, c.ay, c.ox, c.oy);
    parent.layout_tree();
    EXPECT_EQ(child.rect, c.want) << c.ax << "," << c.ay;
  }
}

TEST(UiFont, EveryGlyphTheGamePrintsHasAFace) {
  Ui::init(nullptr);
  ASSERT_TRUE(std::filesystem::exists(Ui::STAND_IN_FONT)) << "the display face's package is missing";
  TextFace& f = Ui::font();
  ASSERT_TRUE(f.available());
  EXPECT_EQ(f.face_for(U'A', 26), 0);  // letters in the display face
  const std::u32string printed = U"\u2714\u25b8\u25be\u2022\u00b7%0123456789:/";
  for (char32_t cp : printed) EXPECT_GE(f.face_for(cp, 26), 0) << static_cast<uint32_t>(cp);
  EXPECT_EQ(f.face_for(U'\u2714', 26), 1);  // the check mark comes from the fallback
  // Mixed text renders in one piece, as wide as it measures.
  auto img = f.render("\u2714 Gather 200 wood", 20, Ui::INK);
  EXPECT_NEAR(img->width(), f.measure("\u2714 Gather 200 wood", 20).x, 1.0);
}

}  // namespace
}  // namespace ewt
