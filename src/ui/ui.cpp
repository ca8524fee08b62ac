/*
 * Builds the shared look out of painted sheets: stitch() cuts and caches a texture, box() wraps it
 * in a nine-patch, and the named styles and button makers adjust what box() returns. The assets
 * facade, cache and font live in one KitState that these functions share. init() must come before
 * the first style, since a sheet asked for without a facade becomes a placeholder and stays cached
 * until the next init().
 */
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "core/console.h"
#include "platform/assets.h"
#include "sound/sfx.h"

namespace ewt {

namespace {

// The transparent comparators let the containers be searched with a string_view without building a
// string. init() leaves warned alone, so a path is reported once per run even after the cache is
// emptied.
struct KitState {
  Assets* assets = nullptr;
  std::map<std::string, Ui::Texture, std::less<>> cache;
  std::set<std::string, std::less<>> warned;
  std::unique_ptr<TextFace> font;
  std::string font_file;
};

// A function-local static is built on first use, so callers don't depend on the order in which
// globals are set up.
KitState& kit() {
  static KitState s;
  return s;
}

// Prints whole numbers without decimals (448 gives "448", 0.45 gives "0.45"), which keeps cache
// keys short. Six significant digits are kept.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void warn_missing(std::string_view path) {
  auto& k = kit();
  if (k.warned.contains(path)) return;
  k.warned.emplace(path);
  Console::warn("missing art %s", std::string(path).c_str());
}

// Magenta with dark stripes and a dark rim: plainly art that is missing.
Image placeholder(int w, int h) {
  // A size of zero or less becomes one pixel, so the result is not an empty image.
  Image img(std::max(1, w), std::max(1, h), Color::rgba(0xe0, 0x30, 0xc0));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (((x + y) / 12) % 2 == 0 || x < 4 || y < 4 || x >= img.width() - 4 || y >= img.height() - 4)
        img.set(x, y, Color::rgba(0x3b, 0x2a, 0x1e));
  return img;
}

// The used rectangle: every pixel with alpha above 0.
Rect used_rect(const Image& img) {
  // The bounds start inside out, so a fully transparent image leaves x1 below x0 and gives an
  // empty rectangle. The upper bounds are inclusive, hence the + 1 in the size.
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.get(x, y).a == 0) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < x0) return {};
  return {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0 + 1),
          static_cast<double>(y1 - y0 + 1)};
}

}  // namespace

// The facade is stored and the old font name cleared before font() runs, because font_file()
// chooses by both. Labels and buttons keep the face's address, so widgets made before a later
// init() have to be rebuilt.
void Ui::init(Assets* assets) {
  auto& k = kit();
  k.assets = assets;
  k.cache.clear();
  k.font.reset();
  k.font_file.clear();
  gui::set_default_face(&font());
  gui::Button::sound_hook() = [](const std::string& sound) {
    // The player is looked up at the moment of the sound, so it may be created after init();
    // without one the buttons are silent.
    if (Sfx* sfx = Sfx::instance()) sfx->play(sound);
  };
}

Assets* Ui::assets() { return kit().assets; }

std::string Ui::font_file() {
  auto& k = kit();
  if (k.font_file.empty()) {
    k.font_file = STAND_IN_FONT;
    if (k.assets) {
      std::error_code ec;
      std::filesystem::path real = std::filesystem::path(k.assets->root()) / std::string(Assets::normal(FONT));
      // The error_code form makes a failed lookup count as no file instead of throwing. The choice
      // is then kept until init() clears it.
      if (std::filesystem::is_regular_file(real, ec)) k.font_file = real.string();
    }
  }
  return k.font_file;
}

TextFace& Ui::font() {
  auto& k = kit();
  if (!k.font) k.font = std::make_unique<TextFace>(std::vector<std::string>{font_file(), FALLBACK_FONT});
  return *k.font;
}

// Sizes other than 448 and 320 are kept whole. 448 keeps 128 + 64 + 128 = 320 pixels, and 320
// keeps 64 + 64 + 64 = 192.
std::vector<std::pair<int, int>> Ui::_cuts(int n) {
  if (n == 448) return {{0, 128}, {192, 256}, {320, 448}};
  if (n == 320) return {{0, 64}, {128, 192}, {256, 320}};
  return {{0, std::max(0, n)}};
}

std::string Ui::_key(std::string_view path, Rect rect, double scale) {
  return std::string(path) + ":" + num(rect.x) + "," + num(rect.y) + "," + num(rect.w) + "," + num(rect.h) + ":" +
         num(scale);
}

size_t Ui::cache_size() { return kit().cache.size(); }

Ui::Texture Ui::stitch(std::string_view path, Rect rect, double scale) {
  auto& k = kit();
  // Bad input is replaced before the key is made, so a NaN scale shares the entry of scale 1 and a
  // non-finite rectangle that of the whole sheet.
  if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
  if (!rect.position().is_finite() || !rect.size().is_finite()) rect = {};
  const std::string key = _key(path, rect, scale);
  if (auto it = k.cache.find(key); it != k.cache.end()) return it->second;

  const bool has_rect = rect.w > 0 && rect.h > 0;
  std::shared_ptr<const Image> sheet = k.assets ? k.assets->load_image(path) : nullptr;
  Image src;
  if (!sheet || sheet->empty()) {
    if (!k.assets) warn_missing(path);  // the facade reports what it cannot find
    src = has_rect ? placeholder(static_cast<int>(rect.w), static_cast<int>(rect.h)) : placeholder(448, 448);
  } else if (has_rect) {
    // The rectangle cut to the sheet; nothing left means the art is missing.
    int x0 = std::max(0, static_cast<int>(rect.x)), y0 = std::max(0, static_cast<int>(rect.y));
    int x1 = std::min(sheet->width(), static_cast<int>(rect.right()));
    int y1 = std::min(sheet->height(), static_cast<int>(rect.bottom()));
    if (x1 <= x0 || y1 <= y0) {
      warn_missing(path);
      src = placeholder(static_cast<int>(rect.w), static_cast<int>(rect.h));
    } else {
      src = sheet->cut(x0, y0, x1 - x0, y1 - y0);
    }
  } else {
    src = *sheet;
  }

  // Pieces are packed edge to edge in both directions: a 448 x 448 sheet becomes 320 x 320, and a
  // 320 x 64 ribbon row becomes 192 x 64.
  const auto cols = _cuts(src.width());
  const auto rows = src.height() >= 192 ? _cuts(src.height()) : std::vector<std::pair<int, int>>{{0, src.height()}};
  int w = 0, h = 0;
  for (auto [a, b] : cols) w += b - a;
  for (auto [a, b] : rows) h += b - a;
  Image out(w, h);
  int oy = 0;
  for (auto [ry0, ry1] : rows) {
    int ox = 0;
    for (auto [cx0, cx1] : cols) {
      out.blit(src, cx0, ry0, cx1 - cx0, ry1 - ry0, ox, oy, false);
      ox += cx1 - cx0;
    }
    oy += ry1 - ry0;
  }
  if (scale != 1.0) {
    // Sizes are cut down to whole pixels but stay at 1 or more: a height of 128 at scale 0.6 gives
    // 76.
    int sw = std::max(1, static_cast<int>(w * scale)), sh = std::max(1, static_cast<int>(h * scale));
    out = out.resized(sw, sh, false);
  }
  auto tex = std::make_shared<const Image>(std::move(out));
  // Placeholders are cached like real art, so a missing sheet is not loaded again on each request.
  // The image is const because several styles may share it.
  k.cache.emplace(key, tex);
  return tex;
}

Ui::Style Ui::box(std::string_view path, double margin, double content, double scale, Rect rect) {
  auto st = std::make_shared<gui::NinePatch>();
  st->texture = stitch(path, rect, scale);
  // The margin is given in sheet pixels and shrinks with the texture (64 at 0.6 is 38.4), while
  // content is in final pixels. The scale is guarded as in stitch(), so the two agree.
  const double m = margin * (std::isfinite(scale) && scale > 0 ? scale : 1.0);
  st->margin = {m, m, m, m};
  st->content = {content, content, content, content};
  return st;
}

Ui::Style Ui::paper(double content) { return box(PAPER, 64.0, content, 0.6); }

Ui::Style Ui::wood(double content, double down) {
  Style st = box(WOOD, 128.0, content, 0.45);
  // Trim to the board itself: the used rectangle becomes the region, and
  // each band loses what was cut on its side.
  if (st->texture && !st->texture->empty()) {
    Rect u = used_rect(*st->texture);
    if (u.w > 0 && u.h > 0) {
      const double tw = st->texture->width(), th = st->texture->height();
      st->region = u;
      // The margins are measured from the edges of the region, so empty pixels trimmed off a side
      // come off its band too: 57.6 with 20 trimmed leaves 37.6.
      st->margin[gui::LEFT] = std::max(0.0, st->margin[gui::LEFT] - u.x);
      st->margin[gui::TOP] = std::max(0.0, st->margin[gui::TOP] - u.y);
      st->margin[gui::RIGHT] = std::max(0.0, st->margin[gui::RIGHT] - (tw - u.right()));
      st->margin[gui::BOTTOM] = std::max(0.0, st->margin[gui::BOTTOM] - (th - u.bottom()));
    }
  }
  // Moves the content lower without changing its height: content 18 and down 4 give 22 above and
  // 14 below. The sum grows once down exceeds content, as the lower side stops at 0.
  st->content = {content, content + down, content, std::max(0.0, content - down)};
  return st;
}

Ui::Style Ui::scroll(double content) { return box(BANNER, 128.0, content, 0.5); }

// Rows are 64 pixels high, so row 2 starts at 128. After stitching the strip is 192 wide: two
// fixed ends of 64 and a middle of 64 that stretches. There are no top or bottom bands.
Ui::Style Ui::ribbon(int row) {
  Style st = box(RIBBONS, 0.0, 0.0, 1.0, Rect{0, row * 64.0, 320, 64});
  st->margin = {64, 0, 64, 0};
  st->content = {54, 6, 54, 14};
  return st;
}

Ui::Style Ui::sword(int row) {
  Style st = box(SWORDS, 0.0, 0.0, 0.6, Rect{0, row * 128.0, 448, 128});
  // The ends are 128 pixels in the sheet and shrink with the 0.6 scale; box() was given margin 0,
  // so they are set here.
  st->margin = {128 * 0.6, 0, 128 * 0.6, 0};
  st->content = {70, 0, 60, 0};
  return st;
}

Ui::Style Ui::big_button(std::string_view color, bool pressed) {
  std::string path = "assets/ui/buttons/Big" + std::string(color) + "Button_" + (pressed ? "Pressed" : "Regular") + ".png";
  return box(path, 64.0, 10.0, 0.5);
}

std::unique_ptr<gui::Label> Ui::label(std::string text, int size, Color color, int outline) {
  auto l = std::make_unique<gui::Label>(std::move(text), size, color);
  l->face = &font();
  l->outline = std::max(0, outline);
  l->outline_color = INK;
  return l;
}

std::unique_ptr<gui::Button> Ui::menu_button(std::string text, int row) {
  auto b = std::make_unique<gui::Button>(std::move(text));
  b->face = &font();
  b->min_size = {340, 74};
  b->px = 34;
  Style s = sword(row);
  // Three states share one style, so hovering and pressing show in the text colour alone. The
  // disabled look is row 4 whatever row was asked for.
  b->style[gui::Button::NORMAL] = s;
  b->style[gui::Button::HOVER] = s;
  b->style[gui::Button::PRESSED] = s;
  b->style[gui::Button::DISABLED] = sword(4);
  b->font_color = {CREAM, Color::hex("ffffff"), PRESSED_TEXT, Color::hex("c9bfae")};
  b->outline = 8;
  b->outline_color = INK;
  b->press_sound = "click";
  return b;
}

std::unique_ptr<gui::Button> Ui::icon_button(Texture icon, std::string caption, bool red) {
  auto b = std::make_unique<gui::Button>(std::move(caption));
  b->face = &font();
  b->min_size = {80, 80};
  b->size_v = gui::SHRINK_CENTER;
  b->icon = std::move(icon);
  b->icon_top = true;
  b->icon_max_w = 40;
  b->px = 17;
  b->font_color = {CREAM, CREAM, CREAM, CREAM};
  b->outline = 6;
  b->outline_color = INK;
  const std::string colour = red ? "Red" : "Blue";
  Style regular = box("assets/ui/buttons/Small" + colour + "SquareButton_Regular.png", 36.0, 8.0, 1.0);
  Style pressed = box("assets/ui/buttons/Small" + colour + "SquareButton_Pressed.png", 36.0, 8.0, 1.0);
  regular->content[gui::TOP] = 10;
  // The extra 4 pixels at the top push the icon and caption down with the pressed button.
  pressed->content[gui::TOP] = 14;
  // A copy, because dimming the regular style itself would also darken the normal and hover
  // states, which share it.
  auto disabled = std::make_shared<gui::NinePatch>(*regular);
  disabled->modulate = Color::rgba(140, 140, 140);  // each channel x 0.55
  b->style[gui::Button::NORMAL] = regular;
  b->style[gui::Button::HOVER] = regular;
  b->style[gui::Button::FOCUS] = nullptr;
  b->style[gui::Button::PRESSED] = pressed;
  b->style[gui::Button::DISABLED] = disabled;
  b->press_sound = "click";
  return b;
}

void Ui::pin(gui::Widget& c, double ax, double ay, double ox, double oy) { c.set_pin(ax, ay, ox, oy); }

}  // namespace ewt
