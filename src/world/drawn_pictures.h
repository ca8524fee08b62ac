#pragma once
// Pictures the game draws itself, pixel by pixel: the stone wall, the two
// wells, the ploughed field, the stable, the goblin pig pen, the saddled and
// the wild horse with a four-frame walk, and the icons for water and the two
// battle powers. Several stand in for optional art; Art decides when a file
// replaces them, loads the pictures the composites read, and caches every
// result for the run. Nothing here caches or loads anything.
//
// All pictures are RGBA with a transparent background; coordinates are
// pixels from the top-left corner. Drawing is pure: the same inputs give the
// same bytes on every machine (integer pixel tests, our own sine).
//
// Primitives (all clip to the picture; colours with alpha below 255 are laid
// over what is there, source-over, opaque ones replace it):
// - box: fills the rectangle with INK, then the rectangle shrunk by 2 pixels
//   on every side with the colour, a 2-pixel ink frame. A box under 4 pixels
//   wide or high has an empty inner rectangle and stays all ink.
// - ellipse: every pixel (x, y) with ((x - cx)/rx)^2 + ((y - cy)/ry)^2 <= 1,
//   tested at integer coordinates.
// - polygon: every pixel whose centre (x + 0.5, y + 0.5) lies inside.
// - outline: against a copy of the picture, every pixel with opacity at most
//   0.5 that has a 4-neighbour with opacity above 0.5 takes the colour. One
//   call gives a 1-pixel outline; two calls give 2 pixels.
#include <memory>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"

namespace ewt {

class DrawnPictures {
 public:
  // Palettes.
  static constexpr Color INK = Color::hex("29323f");
  static constexpr Color STONE_DARK = Color::hex("4d6e72"), STONE_MID = Color::hex("7fa8a6"),
                         STONE_LIGHT = Color::hex("a9cbc4");
  static constexpr Color WOOD_DARK = Color::hex("6b4027"), WOOD_MID = Color::hex("a8683a"),
                         WOOD_LIGHT = Color::hex("d39a5c");
  static constexpr Color ROOF_DARK = Color::hex("2f4f7a"), ROOF_MID = Color::hex("4a76ad"),
                         ROOF_LIGHT = Color::hex("7aa6d6");
  static constexpr Color HORSE_INK = Color::hex("161c2e");

  struct Coat {
    Color coat, light, shade;
  };
  // bay, chestnut, dark bay
  static constexpr Coat WILD_COATS[3] = {
      {Color::hex("845e54"), Color::hex("a6805b"), Color::hex("574045")},
      {Color::hex("9a5f3e"), Color::hex("bf8558"), Color::hex("663f30")},
      {Color::hex("5e4642"), Color::hex("7d5f55"), Color::hex("3d2c2e")},
  };

  struct Blanket {
    std::string_view color;  // clan colour name; "" is the default entry
    Color blanket, trim;
  };
  static constexpr Blanket BLANKETS[6] = {
      {"blue", Color::hex("4697ac"), Color::hex("485884")},
      {"red", Color::hex("c95b4f"), Color::hex("8a3a3a")},
      {"yellow", Color::hex("e0b84a"), Color::hex("a07a2a")},
      {"purple", Color::hex("9a6ac0"), Color::hex("5e3f7a")},
      {"black", Color::hex("5a5f6e"), Color::hex("2e3240")},
      {"", Color::hex("eadcb8"), Color::hex("b8433a")},
  };
  // The entry of a clan colour; the default (cream with a red trim) when the
  // colour has none.
  static const Blanket& blanket_of(std::string_view color);
  // True when the colour has an entry of its own (not the default).
  static bool has_blanket(std::string_view color);

  // Drawn horse.
  static constexpr int HORSE_W = 120, HORSE_H = 96;
  static constexpr Rect HORSE_FRONT{40, 38, 40, 22};  // the front layer a rider's legs hide behind
  static constexpr int HORSE_SADDLE_Y = 36;
  static constexpr int HORSE_WALK_FRAMES = 4;

  // Picture sizes.
  static constexpr int WALL_W = 64, WALL_H = 96;
  static constexpr int WELL_W = 128, WELL_H = 160;
  static constexpr int FIELD_W = 192, FIELD_H = 200;
  static constexpr int STABLE_W = 224, STABLE_H = 200;
  static constexpr int PEN_W = 224, PEN_H = 200;
  static constexpr int ICON = 64;

  // --- primitives -----------------------------------------------------------
  static void box(Image& img, int x, int y, int w, int h, Color c, bool outline = true);
  static void ellipse(Image& img, double cx, double cy, double rx, double ry, Color c);
  static void polygon(Image& img, const std::vector<Vec2>& pts, Color c);
  static void outline(Image& img, Color c = INK);
  // A copy of `img` keeping only the rectangle r (the rest transparent).
  static Image keep_only(const Image& img, Rect r);

  // --- pictures -------------------------------------------------------------
  // The two pieces of the terrain sheet: its 64 x 48 region at (384, 192) at
  // the top and its 64 x 64 region at (384, 256) from y = 32 over it. A null
  // sheet leaves the picture transparent.
  static Image wall(const Image* tilemap);
  static Image human_well();
  static Image goblin_well();
  static Image field();
  // The barn picture at (0, 8), a paddock fence and a horse: the first
  // 129 x 136 frame of the horse sheet when given, else the drawn horse.
  static Image stable(const Image* barn, const Image* horse_sheet);
  // The goblin hut at 80 % on the bottom-left corner, a stretch of fence and
  // the first frame of the pig's idle sheet.
  static Image pig_pen(const Image* hut, const Image* fence, const Image* pig_idle);
  static Image water_icon();
  static Image horn_icon();
  static Image mend_icon();

  // Frame 0..3 of the drawn horse walk (taken modulo 4), saddled in a
  // blanket colour or bare, in coat 0..2 (taken modulo 3).
  static Image horse(int frame, bool saddled = true, int coat_n = 0, std::string_view blanket = "");
};

}  // namespace ewt
