#pragma once
// Ui: the widget kit every screen builds with, so the whole game shares one
// look: the game font, the two house colours, nine-patch panel styles cut
// from the painted interface sheets, text labels, three kinds of button,
// and `pin`, which hangs a widget from one point of its parent.
//
// Class-level operations; the only state is the stitched-texture cache
// (kept for the whole run, never emptied) and the font. Bind the assets
// facade with init() before the first style (a later init() binds another
// facade and empties the cache; tests use it). Main thread only.
//
// Sheets: the frame sheets lay the nine pieces of a frame apart with empty
// 64-pixel gutters; stitching keeps only the pieces (see _cuts). A missing
// sheet, or a cut rectangle wholly outside its sheet, logs "missing art " +
// path once and gives a plainly visible placeholder of the expected size;
// a rectangle partly outside is cut to the sheet.
//
// The font: FONT from the asset tree when the file is there. Otherwise the
// stand-in display face STAND_IN_FONT (a medieval book face that stays readable at
// HUD sizes). Every code point the display face lacks (check marks,
// triangles, other scripts in players' names) is drawn by FALLBACK_FONT.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/gui_button.h"
#include "platform/gui_label.h"
#include "platform/gui_nine_patch.h"
#include "platform/image.h"
#include "platform/text_face.h"

namespace ewt {

class Assets;

class Ui {
 public:
  using Texture = std::shared_ptr<const Image>;
  using Style = std::shared_ptr<gui::NinePatch>;

  static constexpr std::string_view FONT = "assets/fonts/pirata_one.ttf";
  static constexpr const char* STAND_IN_FONT = "/usr/share/fonts/truetype/adf/OldaniaADFStd-Bold.otf";
  static constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr Color INK = Color::hex("3b2a1e");
  static constexpr Color CREAM = Color::hex("fff4dc");
  static constexpr Color PRESSED_TEXT = Color::hex("ffe08a");
  static constexpr std::string_view PAPER = "assets/ui/papers/RegularPaper.png";
  static constexpr std::string_view WOOD = "assets/ui/wood_table/WoodTable.png";
  static constexpr std::string_view BANNER = "assets/ui/banners/Banner.png";
  static constexpr std::string_view RIBBONS = "assets/ui/ribbons/SmallRibbons.png";
  static constexpr std::string_view SWORDS = "assets/ui/swords/Swords.png";

  // Binds the assets facade (null unbinds), empties the cache, makes the
  // font afresh and installs the kit's sound hook and default face.
  static void init(Assets* assets);
  static Assets* assets();

  // The game font (made on first use).
  static TextFace& font();
  // The file drawing the display face: the asset tree's FONT or the stand-in.
  static std::string font_file();

  // A sheet or a rectangle of it with the gutters cut out, optionally
  // scaled (nearest pixel); cached by path, rectangle and scale.
  static Texture stitch(std::string_view path, Rect rect = {}, double scale = 1.0);
  static Style box(std::string_view path, double margin, double content = 16.0, double scale = 1.0, Rect rect = {});
  static Style paper(double content = 18.0);
  static Style wood(double content = 18.0, double down = 0.0);
  static Style scroll(double content = 30.0);
  static Style ribbon(int row = 0);
  static Style sword(int row = 0);
  static Style big_button(std::string_view color = "Blue", bool pressed = false);

  static std::unique_ptr<gui::Label> label(std::string text, int size = 26, Color color = INK, int outline = 0);
  static std::unique_ptr<gui::Button> menu_button(std::string text, int row = 0);
  static std::unique_ptr<gui::Button> icon_button(Texture icon, std::string caption, bool red = false);
  // Hangs c from the point (ax, ay) of its parent, offset by (ox, oy).
  static void pin(gui::Widget& c, double ax, double ay, double ox, double oy);

  // The spans kept along one side of n pixels: (start, end) pairs.
  static std::vector<std::pair<int, int>> _cuts(int n);
  // The cache key of a stitch.
  static std::string _key(std::string_view path, Rect rect, double scale);
  static size_t cache_size();
};

}  // namespace ewt
