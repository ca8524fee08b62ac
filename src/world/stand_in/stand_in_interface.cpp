/*
 * Paints the pictures of the game's interface in code: panels, ribbons, sword plates, buttons,
 * cursors and rally flags. A table built on first use maps an asset path to the function that
 * makes its picture, and registration gives Assets one generator per path. A request looks the
 * path up, derives a seed from it and runs the maker, so grain and speckle come out the same on
 * every call. Sheets meant to be cut into pieces go through spread_over_gutters last, once their
 * shading and outline are complete.
 */
#include "world/stand_in/stand_in_interface.h"

#include <algorithm>
#include <functional>
#include <map>

#include "world/stand_in/stand_in_draw.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt {

namespace {

using namespace stand_in;
using Maker = std::function<Image(uint64_t seed)>;

// Position noise without stored state: the same x, y and seed give the same number. Callers divide
// the coordinates first to get patches, so x / 3 and y / 11 make grain 3 wide and 11 high. The
// casts through uint32_t give negative coordinates a defined value too.
uint32_t hash2(int x, int y, uint64_t seed) {
  uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h);
}

// Distance (in whole pixels, rounded down) from a point inside a rounded
// rectangle to its edge; -1 outside.
int inside_round(int x, int y, int x0, int y0, int x1, int y1, int r) {
  // x1 and y1 are exclusive, which is why the last column and row appear as x1 - 1 and y1 - 1
  // below.
  if (x < x0 || y < y0 || x >= x1 || y >= y1) return -1;
  // The nearest point of the inner rectangle that holds the corner centres. clamp needs its lower
  // bound not to exceed the upper, so both sides must be at least 2 * r + 1 long.
  int cx = std::clamp(x, x0 + r, x1 - 1 - r), cy = std::clamp(y, y0 + r, y1 - 1 - r);
  int dx = x - cx, dy = y - cy;
  int d2 = dx * dx + dy * dy;
  if (d2 > r * r) return -1;
  int edge = std::min({x - x0, y - y0, x1 - 1 - x, y1 - 1 - y});
  if (dx != 0 || dy != 0) {
    // Whole-number square root of d2, rounded down. With r = 12, a pixel 6 right and 4 down from
    // the corner has dx = -6 and dy = -8, so d = 10 and the result is 12 - 10 = 2, less than the 4
    // to the straight edge.
    int d = 0;
    while ((d + 1) * (d + 1) <= d2) ++d;
    edge = std::min(edge, r - d);
  }
  return edge;
}

// Shadows are drawn towards the outline colour, so they stay in the same tone as the drawn edges.
Color darker(Color c, int t) { return mix(c, OUTLINE, t); }

// ---- frame sheets ----

Image paper_body(uint64_t seed) {
  Image img(320, 320);
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 320; ++x) {
      // One value per 9 x 9 block moves the left edge near the top, or the bottom edge, by a
      // single pixel, so the sheet looks hand-cut.
      int wobble = static_cast<int>(hash2(x / 9, y / 9, seed) % 3);
      int e = inside_round(x, y, 6 + (wobble == 2 && y < 20 ? 1 : 0), 6, 314, 314 - (wobble == 1 ? 1 : 0), 12);
      if (e < 0) continue;
      Color c = PARCHMENT;
      int n = static_cast<int>(hash2(x, y, seed) % 16);
      c = mix(c, SAND, 40 + n * 3);
      // The tint falls from 160 at the rim to 10 at distance 15, so it fades out without a visible
      // step.
      if (e < 16) c = mix(c, SAND_LO, (16 - e) * 10);         // browned edge
      if (e < 3) c = mix(c, x + y < 320 ? PARCHMENT : SAND_LO, 140);  // light from the upper left
      if (e >= 22 && e <= 23) c = mix(c, SAND_LO, 110);       // ruled inner line
      img.set(x, y, c);
    }
  }
  outline(img, OUTLINE);
  return img;
}

// Shadow first, then frame and planks over it, then nails. The picture is not centred: the board
// stops short of the right and lower sides to leave room for the shadow, which lies 8 further in
// and reaches 10 further out.
Image wood_body(uint64_t seed) {
  Image img(320, 320);
  const int x0 = 10, y0 = 8, x1 = 304, y1 = 300;
  // Soft shadow to the lower right.
  for (int y = y0 + 8; y < y1 + 10; ++y)
    for (int x = x0 + 8; x < x1 + 10; ++x)
      if (inside_round(x, y, x0 + 8, y0 + 8, x1 + 10, y1 + 10, 14) >= 0) img.set(x, y, SHADOW);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int e = inside_round(x, y, x0, y0, x1, y1, 12);
      if (e < 0) continue;
      Color c;
      if (e < 24) {
        // Frame: a darker beam, lit on its upper-left faces.
        c = WOOD_LO;
        // The two comparisons split the board along its diagonals' side so that the top and left
        // faces are lit and the others dark.
        if (e < 4) c = (x - x0) < (y1 - y) && (y - y0) < (x1 - x) ? WOOD : darker(WOOD_LO, 60);
        else if (e > 19) c = darker(WOOD_LO, 80);
        int g = static_cast<int>(hash2(x / 3, y / 11, seed) % 9);
        if (g == 0) c = darker(c, 40);
      } else {
        // Planks, 36 px high, with grain and dark gaps.
        int py = y - y0 - 24;
        int plank = py / 36, in = py % 36;
        // The fixed second arguments 7 and 3 give a plank two separate random values, one for
        // shifting its grain and one for placing its knot.
        int shift = static_cast<int>(hash2(plank, 7, seed) % 40);
        c = plank % 2 == 0 ? WOOD : mix(WOOD, WOOD_HI, 60);
        if (in == 0 || in == 35) c = darker(WOOD_LO, 40);
        else if (in == 1) c = WOOD_HI;
        else if (hash2((x + shift) / 14, y, seed) % 11 == 0) c = mix(c, WOOD_LO, 120);
        int knot_x = 60 + static_cast<int>(hash2(plank, 3, seed) % 180);
        int dx = x - knot_x, dy = in - 18;
        // Dividing the horizontal part by 4 makes the knot an ellipse, up to 8 pixels to either
        // side and 4 up or down from the plank's middle row.
        if (dx * dx / 4 + dy * dy < 20) c = WOOD_LO;
      }
      img.set(x, y, c);
    }
  }
  // Nails at the frame's corners.
  for (Pt n : {Pt{x0 + 12, y0 + 12}, Pt{x1 - 13, y0 + 12}, Pt{x0 + 12, y1 - 13}, Pt{x1 - 13, y1 - 13}}) {
    Mask m(320, 320);
    m.ellipse(n.x, n.y, 4, 4);
    shade(img, m, TeamShades{STEEL, Color::rgba(0xee, 0xf2, 0xf6), STEEL_LO});
  }
  outline(img, OUTLINE);
  return img;
}

// The sheet is painted first and runs from row 36 to 283, so its cut ends lie under the rolls,
// whose rows reach 51 and start again at 269.
Image banner_body(uint64_t seed) {
  Image img(320, 320);
  // The sheet between the rolls.
  for (int y = 36; y < 284; ++y) {
    for (int x = 22; x < 298; ++x) {
      int e = std::min(x - 22, 297 - x);
      Color c = mix(PARCHMENT, SAND, 30 + static_cast<int>(hash2(x, y, seed) % 14) * 3);
      if (e < 10) c = mix(c, SAND_LO, (10 - e) * 14);
      img.set(x, y, c);
    }
  }
  // Two rolls: cylinders lit from above, with wooden knobs.
  for (int roll = 0; roll < 2; ++roll) {
    int cy = roll == 0 ? 32 : 288;
    for (int y = cy - 20; y <= cy + 20; ++y) {
      for (int x = 12; x < 308; ++x) {
        int d = y - cy;
        // Four flat bands from light to dark going down make the strip look round. The outermost
        // rows, at 20 from the centre, are left out below.
        Color c = d < -10 ? mix(PARCHMENT, WHITE, 40) : d < 4 ? mix(PARCHMENT, SAND, 120) : d < 14 ? SAND_LO : darker(SAND_LO, 70);
        if (std::abs(d) == 20) continue;
        img.set(x, y, c);
      }
    }
    for (int side = 0; side < 2; ++side) {
      Mask m(320, 320);
      m.ellipse(side == 0 ? 10 : 309, cy, 9, 16);
      shade(img, m, TeamShades{WOOD, WOOD_HI, WOOD_LO}, 2, 2);
    }
  }
  outline(img, OUTLINE);
  return img;
}

// ---- strips ----

const TeamShades& strip_colour(int i) {
  static const TeamShades grey{Color::rgba(0x8a, 0x86, 0x80), Color::rgba(0xb0, 0xac, 0xa4), Color::rgba(0x5e, 0x5a, 0x56)};
  static const TeamShades list[5] = {TEAM_BLUE, TEAM_RED, TEAM_YELLOW, TEAM_PURPLE, TEAM_BLACK};
  return i < 0 || i >= 5 ? grey : list[i];
}

// One ribbon row, 192 x 64: a band with folded swallow-tail ends.
void ribbon_row(Image& img, int oy, const TeamShades& t, bool dark) {
  TeamShades s = t;
  // The dark version moves the shades down one step: the old shadow becomes the main colour and
  // the old main colour the highlight.
  if (dark) s = {t.lo, t.main, darker(t.lo, 60)};
  // Tails behind the band, lower and darker.
  for (int side = 0; side < 2; ++side) {
    Mask m(192, 64);
    std::vector<Pt> pts = side == 0 ? std::vector<Pt>{{2, 14}, {40, 14}, {40, 58}, {2, 58}, {14, 36}}
                                    : std::vector<Pt>{{152, 14}, {190, 14}, {178, 36}, {190, 58}, {152, 58}};
    m.poly(pts);
    // Tails and band are shaded on their own images of one row's size and laid over the strip, so
    // their coordinates do not depend on oy. The band must come last to cover the inner ends of
    // the tails.
    Image tail(192, 64);
    shade(tail, m, TeamShades{s.lo, s.main, darker(s.lo, 70)});
    img.blit(tail, 0, 0, 192, 64, 0, oy, true);
  }
  Mask band(192, 64);
  band.rect(22, 6, 148, 44);
  Image b(192, 64);
  shade(b, band, s, 3, 3);
  for (int x = 22; x < 170; ++x) b.set(x, 9, s.hi);
  // Folds where the band meets the tails.
  for (int y = 44; y < 56; ++y) {
    // The crease moves inwards one pixel for every two rows, from 22 to 27 on the left and as a
    // mirror image from 169 to 164 on the right.
    b.set(22 + (y - 44) / 2, y, darker(s.lo, 80));
    b.set(169 - (y - 44) / 2, y, darker(s.lo, 80));
  }
  img.blit(b, 0, 0, 192, 64, 0, oy, true);
}

Image ribbons_sheet(uint64_t) {
  Image strip(192, 640);
  // Rows come in pairs of one colour, plain then dark: rows 0 and 1 are blue, 2 and 3 red, up to
  // black in 8 and 9.
  for (int row = 0; row < 10; ++row) ribbon_row(strip, row * 64, strip_colour(row / 2), row % 2 == 1);
  Image tmp(192, 640);
  tmp.blit(strip, 0, 0, 192, 640, 0, 0, false);
  outline(tmp, OUTLINE);
  return spread_over_gutters(tmp, false);
}

// One sword plate, 320 x 128: pommel, grip and guard at the left, an
// enamelled blade that carries the caption, a point at the right.
void sword_row(Image& img, int oy, const TeamShades& t) {
  Image row(320, 128);
  Mask blade(320, 128);
  blade.poly({{66, 28}, {284, 28}, {316, 64}, {284, 100}, {66, 100}});
  shade(row, blade, TeamShades{STEEL, Color::rgba(0xee, 0xf2, 0xf6), STEEL_LO}, 2, 2);
  Mask plate(320, 128);
  // Set a few pixels inside the blade, the coloured plate leaves a steel rim around it.
  plate.poly({{72, 36}, {280, 36}, {304, 64}, {280, 92}, {72, 92}});
  shade(row, plate, t, 3, 3);
  for (int x = 90; x < 272; ++x) row.set(x, 64, mix(t.main, t.lo, 90));  // the fuller
  Mask grip(320, 128);
  grip.rect(20, 54, 34, 20);
  shade(row, grip, TeamShades{WOOD_LO, WOOD, darker(WOOD_LO, 60)});
  for (int x = 22; x < 54; x += 5)
    for (int y = 54; y < 74; ++y) row.set(x, y, darker(WOOD_LO, 50));
  Mask guard(320, 128);
  // The guard spans x from 52 to 67, which hides both the end of the grip at 53 and the start of
  // the blade at 66. It has to be painted after them.
  guard.round_rect(52, 14, 16, 100, 6);
  shade(row, guard, TeamShades{GOLD, GOLD_HI, GOLD_LO}, 2, 2);
  Mask pommel(320, 128);
  pommel.ellipse(14, 64, 11, 11);
  shade(row, pommel, TeamShades{GOLD, GOLD_HI, GOLD_LO}, 2, 2);
  outline(row, OUTLINE);
  img.blit(row, 0, 0, 320, 128, 0, oy, true);
}

Image swords_sheet(uint64_t) {
  Image strip(320, 640);
  // The first four rows take the blue, red, yellow and purple shades; the fifth passes -1 and so
  // gets grey instead of black.
  for (int r = 0; r < 5; ++r) sword_row(strip, r * 128, strip_colour(r == 4 ? -1 : r));
  return spread_over_gutters(strip, false);
}

// ---- buttons ----

Image button_body(int size, int radius, int bevel, bool pressed, const TeamShades& t) {
  // A pressed button keeps its bottom edge and its face height but moves the face down, leaving a
  // bevel of 3. With size 192 and bevel 16, the face goes from rows 2 to 173 to rows 15 to 186.
  // bevel should be at least 3, or the pressed face would start higher than the regular one.
  Image img(size, size);
  const int sink = pressed ? bevel - 3 : 0;
  const int b = pressed ? 3 : bevel;
  for (int y = 2 + sink; y < size - 2; ++y) {
    for (int x = 2; x < size - 2; ++x) {
      int e = inside_round(x, y, 2, 2 + sink, size - 2, size - 2, radius);
      if (e < 0) continue;
      // The lower side begins a little above the bevel's height and is limited by edge distance,
      // so it curves up around the rounded corners. It is tested first and takes precedence over
      // the thin edge tints.
      bool lower = y >= size - 2 - b - (radius / 3) && e < b + 1 && y > size / 2;
      Color c = t.main;
      if (lower) c = darker(t.lo, 40);
      else if (e < 3 && y < size / 2 + sink) c = t.hi;
      else if (e < 3) c = t.lo;
      else if (y - sink < size / 3) c = mix(t.main, t.hi, 70);
      img.set(x, y, c);
    }
  }
  // The face's lower edge above the bevel.
  for (int x = 2 + radius; x < size - 2 - radius; ++x) img.set(x, size - 3 - b, t.lo);
  outline(img, OUTLINE);
  return img;
}

// ---- cursors and banners ----

Image cursor_pic(int n, uint64_t) {
  // The catalogue passes 1 to 4: an arrow, a selection frame, a flag and, for any other number, a
  // cross.
  Image img(64, 64);
  Mask m(64, 64);
  if (n == 1) {
    m.poly({{6, 4}, {44, 30}, {28, 32}, {38, 52}, {30, 56}, {20, 36}, {8, 46}});
    shade(img, m, TeamShades{STEEL, Color::rgba(0xee, 0xf2, 0xf6), STEEL_LO}, 2, 2);
  } else if (n == 2) {
    // A selection frame around three small figures.
    for (int i = 4; i < 60; ++i) {
      // Dashes of 6 pixels alternate with gaps of 6, in three-pixel lines on all four sides.
      if ((i / 6) % 2 == 0) {
        for (int k = 0; k < 3; ++k) {
          img.set(i, 4 + k, WHITE);
          img.set(i, 57 + k, WHITE);
          img.set(4 + k, i, WHITE);
          img.set(57 + k, i, WHITE);
        }
      }
    }
    for (Pt f : {Pt{20, 38}, Pt{32, 30}, Pt{44, 38}}) {
      Mask fig(64, 64);
      // Head and body share one mask so that the figure is shaded as one shape.
      fig.ellipse(f.x, f.y - 8, 5, 5).round_rect(f.x - 6, f.y - 3, 12, 14, 4);
      shade(img, fig, TEAM_BLUE, 2, 2);
    }
  } else if (n == 3) {
    m.rect(14, 6, 5, 54);
    shade(img, m, TeamShades{WOOD, WOOD_HI, WOOD_LO});
    Mask flag(64, 64);
    flag.poly({{19, 8}, {56, 12}, {46, 22}, {56, 32}, {19, 32}});
    shade(img, flag, TEAM_BLUE, 2, 2);
    Mask base(64, 64);
    base.ellipse(16, 59, 9, 3);
    shade(img, base, TeamShades{STONE, STONE_HI, STONE_LO});
  } else {
    m.capsule({10, 10}, {54, 54}, 9).capsule({54, 10}, {10, 54}, 9);
    shade(img, m, TeamShades{STEEL, Color::rgba(0xee, 0xf2, 0xf6), STEEL_LO}, 2, 2);
  }
  outline(img, OUTLINE);
  return img;
}

// Both versions share pole, disc and base; only the outline and shades of the cloth tell the two
// sides apart.
Image rally_pic(bool goblin, uint64_t) {
  Image img(48, 80);
  Mask pole(48, 80);
  pole.rect(8, 6, 4, 70);
  shade(img, pole, TeamShades{WOOD, WOOD_HI, WOOD_LO});
  Mask flag(48, 80);
  if (goblin) flag.poly({{12, 8}, {44, 10}, {38, 24}, {44, 38}, {12, 34}});
  else flag.poly({{12, 8}, {42, 8}, {42, 40}, {27, 32}, {12, 40}});
  shade(img, flag, goblin ? TeamShades{GOBLIN_SKIN, LEAF_HI, GOBLIN_SKIN_LO} : TEAM_BLUE, 2, 2);
  Mask mark(48, 80);
  mark.ellipse(27, 20, 5, 5);
  shade(img, mark, TeamShades{GOLD, GOLD_HI, GOLD_LO});
  Mask base(48, 80);
  base.ellipse(10, 76, 8, 3);
  shade(img, base, TeamShades{STONE, STONE_HI, STONE_LO});
  ground_shadow(img, 14, 76, 12, 3);
  outline(img, OUTLINE);
  return img;
}

// Filled once, on the first call, and constant from then on. No picture is painted while it is
// built. std::less<> lets find take a string_view without building a string.
const std::map<std::string, Maker, std::less<>>& catalogue() {
  static const std::map<std::string, Maker, std::less<>> table = [] {
    std::map<std::string, Maker, std::less<>> t;
    t.emplace("ui/papers/RegularPaper.png", [](uint64_t s) { return spread_over_gutters(paper_body(s)); });
    t.emplace("ui/wood_table/WoodTable.png", [](uint64_t s) { return spread_over_gutters(wood_body(s)); });
    t.emplace("ui/banners/Banner.png", [](uint64_t s) { return spread_over_gutters(banner_body(s)); });
    t.emplace("ui/ribbons/SmallRibbons.png", ribbons_sheet);
    t.emplace("ui/swords/Swords.png", swords_sheet);
    for (const char* colour : {"Blue", "Red"}) {
      const TeamShades& team = std::string(colour) == "Blue" ? TEAM_BLUE : TEAM_RED;
      for (bool pressed : {false, true}) {
        const std::string state = pressed ? "Pressed" : "Regular";
        t.emplace("ui/buttons/Big" + std::string(colour) + "Button_" + state + ".png",
                  [&team, pressed](uint64_t) { return spread_over_gutters(button_body(192, 30, 16, pressed, team)); });
        t.emplace("ui/buttons/Small" + std::string(colour) + "SquareButton_" + state + ".png",
                  [&team, pressed](uint64_t) { return spread_over_gutters(button_body(192, 16, 10, pressed, team)); });
      }
    }
    for (int n = 1; n <= 4; ++n)
      t.emplace("ui/cursors/Cursor_0" + std::to_string(n) + ".png", [n](uint64_t s) { return cursor_pic(n, s); });
    t.emplace("ui/rally/rally_human.png", [](uint64_t s) { return rally_pic(false, s); });
    t.emplace("ui/rally/rally_goblin.png", [](uint64_t s) { return rally_pic(true, s); });
    return t;
  }();
  return table;
}

}  // namespace

// Cuts a body into the three pieces of a stretchable frame and leaves 64 empty pixels between
// them. A side of 320 becomes 448, with pieces of 128, 64 and 128 at 0, 192 and 320, so column 130
// lands at 194. A side of 192 becomes 320, with pieces of 64 at 0, 128 and 256. Any other length
// is kept whole.
Image spread_over_gutters(const Image& body, bool spread_rows) {
  auto spans = [](int n) -> std::vector<std::pair<int, int>> {  // (from, length) in the body, placed at from + gap
    if (n == 320) return {{0, 128}, {128, 64}, {192, 128}};
    if (n == 192) return {{0, 64}, {64, 64}, {128, 64}};
    return {{0, n}};
  };
  auto places = [](int n) -> std::vector<int> {
    if (n == 320) return {0, 192, 320};
    if (n == 192) return {0, 128, 256};
    return {0};
  };
  auto out_len = [](int n) { return n == 320 ? 448 : n == 192 ? 320 : n; };
  const int w = body.width(), h = body.height();
  // Without spread_rows the height is one single piece, which keeps strips of stacked rows at
  // their own row spacing.
  const auto cs = spans(w), rs = spread_rows ? spans(h) : std::vector<std::pair<int, int>>{{0, h}};
  const auto cp = places(w), rp = spread_rows ? places(h) : std::vector<int>{0};
  Image out(out_len(w), spread_rows ? out_len(h) : h);
  for (size_t j = 0; j < rs.size(); ++j)
    for (size_t i = 0; i < cs.size(); ++i)
      out.blit(body, cs[i].first, rs[j].first, cs[i].second, rs[j].second, cp[i], rp[j], false);
  return out;
}

// The paths come out in the map's sorted order, and the list is built once.
const std::vector<std::string>& stand_in_interface_paths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& [path, make] : catalogue()) out.push_back(path);
    return out;
  }();
  return paths;
}

Image make_stand_in_interface(std::string_view path) {
  path = Assets::normal(path);
  const auto& table = catalogue();
  const auto it = table.find(path);
  // An unknown path gives a default-constructed image, not an error, so callers have to check for
  // it.
  if (it == table.end()) return {};
  // The seed comes from the key stored in the table and not from the caller's spelling, so
  // different spellings that normalise to one path give the same picture.
  return it->second(seed_of(it->first.c_str()));
}

// Only hands over the generators; a picture is painted when one of them is run. The lambda holds
// its own copy of the path.
void register_stand_in_interface(Assets& assets) {
  for (const auto& path : stand_in_interface_paths())
    assets.register_image_generator(path, [path] { return make_stand_in_interface(path); });
}

}  // namespace ewt
