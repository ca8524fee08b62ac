/*
 * Paints pictures in code, from shapes at fixed pixel coordinates. The public primitives do the
 * drawing, and each picture function starts with a new image and works from back to front, since a
 * later shape covers an earlier one. Where outline() is used it runs once the silhouette is
 * complete, because it rings whatever is solid at that moment. The pictures that borrow from
 * loaded images take them as pointers and skip a null one, except that stable() falls back to the
 * horse drawn by horse().
 */
#include "world/drawn_pictures.h"

#include <algorithm>
#include <cmath>

#include "core/pmath.h"

namespace ewt {

namespace {

// One pixel: opaque colours replace, translucent ones are laid over.
void plot(Image& img, int x, int y, Color c) {
  // A colour with alpha 0 falls through both tests and leaves the pixel alone.
  if (c.a == 255) {
    img.set(x, y, c);
  } else if (c.a > 0) {
    img.blend_rect(x, y, 1, 1, c);
  }
}

void rect(Image& img, int x, int y, int w, int h, Color c) {
  if (c.a == 255) {
    img.fill_rect(x, y, w, h, c);
  } else {
    img.blend_rect(x, y, w, h, c);
  }
}

// The range is settled before the cast, because converting a double that does not fit into an int
// is undefined.
int clamp_i(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // NaN too
  if (v > hi) return hi;
  return static_cast<int>(v);
}

// A colour from unit-range channels, as some pictures give their tones.
Color unit_rgb(double r, double g, double b, double a) {
  // A unit value of 0.35 becomes 89.25 and is stored as 89; the clamp keeps values outside 0..1
  // from wrapping in the byte.
  auto ch = [](double v) { return static_cast<uint8_t>(pmath::round_half_away(pmath::clampd(v, 0.0, 1.0) * 255.0)); };
  return {ch(r), ch(g), ch(b), ch(a)};
}

// The region (sx, sy, w, h) of src scaled to dw x dh (nearest pixel) and laid
// over dst at (dx, dy).
void blit_scaled(Image& dst, const Image& src, int sx, int sy, int w, int h, int dx, int dy, int dw, int dh) {
  // Cutting the region out first keeps its neighbours in the sheet out of the scaling.
  Image part = src.cut(sx, sy, w, h);
  Image scaled = part.resized(dw, dh, false);
  dst.blit(scaled, 0, 0, scaled.width(), scaled.height(), dx, dy, true);
}

}  // namespace

// --- palettes -------------------------------------------------------------

const DrawnPictures::Blanket& DrawnPictures::blanket_of(std::string_view color) {
  // Entry 5 is the fallback for an empty or unknown colour. The result must stay a reference into
  // BLANKETS, because has_blanket() compares addresses to tell whether the fallback was taken.
  for (const Blanket& b : BLANKETS)
    if (!b.color.empty() && b.color == color) return b;
  return BLANKETS[5];
}

bool DrawnPictures::has_blanket(std::string_view color) {
  return !color.empty() && &blanket_of(color) != &BLANKETS[5];
}

// --- primitives -------------------------------------------------------------

void DrawnPictures::box(Image& img, int x, int y, int w, int h, Color c, bool outline) {
  if (w <= 0 || h <= 0) return;
  if (!outline) {
    rect(img, x, y, w, h, c);
    return;
  }
  // The ink fills the whole box and the colour goes on top with an inset of 2 px, so a 10 x 66 box
  // shows 6 x 62 of colour. A side of 4 px or less leaves no room, and the box stays solid ink.
  rect(img, x, y, w, h, INK);
  if (w > 4 && h > 4) rect(img, x + 2, y + 2, w - 4, h - 4, c);
}

void DrawnPictures::ellipse(Image& img, double cx, double cy, double rx, double ry, Color c) {
  // Written as negated comparisons so that a NaN radius is refused as well.
  if (!(rx > 0) || !(ry > 0) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  // The lower end may reach the width and the upper end may fall to -1, so a shape wholly outside
  // the image gives an empty loop. With cx = -20 and rx = 5 the range is 0 to -1.
  const int x0 = clamp_i(std::floor(cx - rx), 0, img.width()), x1 = clamp_i(std::ceil(cx + rx), -1, img.width() - 1);
  const int y0 = clamp_i(std::floor(cy - ry), 0, img.height()), y1 = clamp_i(std::ceil(cy + ry), -1, img.height() - 1);
  for (int y = y0; y <= y1; ++y) {
    const double dy = (y - cy) / ry;
    for (int x = x0; x <= x1; ++x) {
      const double dx = (x - cx) / rx;
      // Measured at whole coordinates with the edge included: a radius of 16 around a
      // whole-numbered centre covers 33 pixels across.
      if (dx * dx + dy * dy <= 1.0) plot(img, x, y, c);
    }
  }
}

void DrawnPictures::polygon(Image& img, const std::vector<Vec2>& pts, Color c) {
  if (pts.size() < 3) return;
  double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (const Vec2& p : pts) {
    // One bad point drops the whole polygon, before its extent is used.
    if (!p.is_finite()) return;
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  const int x0 = clamp_i(std::floor(minx), 0, img.width()), x1 = clamp_i(std::ceil(maxx), -1, img.width() - 1);
  const int y0 = clamp_i(std::floor(miny), 0, img.height()), y1 = clamp_i(std::ceil(maxy), -1, img.height() - 1);
  const size_t n = pts.size();
  for (int y = y0; y <= y1; ++y) {
    // Pixels are tested at their centres, so a square from 0 to 4 fills pixels 0 to 3.
    const double py = y + 0.5;
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5;
      bool in = false;  // even-odd crossing test
      // j trails i by one and starts at the last point, which brings in the closing edge.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        // True only when the edge crosses this row's centre line. Horizontal edges fail it, so the
        // division below never has a zero divisor.
        if ((a.y > py) != (b.y > py)) {
          const double xi = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
          // Each crossing to the right of the pixel flips the state; an odd number of them means
          // inside.
          if (px < xi) in = !in;
        }
      }
      if (in) plot(img, x, y, c);
    }
  }
}

void DrawnPictures::outline(Image& img, Color c) {
  const Image copy = img;  // every test reads the picture as it was
  // Half-transparent pixels count as empty from alpha 127 down, so soft glows and shadows get no
  // ring of their own. At the image border the test asks get() for coordinates one step outside.
  auto solid = [&](int x, int y) { return copy.get(x, y).a > 127; };
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (solid(x, y)) continue;
      // Only the four direct neighbours count, so the ring is one pixel thick and does not fill
      // diagonal corners. Calling outline() again with a solid colour adds another pixel.
      if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)) img.set(x, y, c);
    }
}

// The region lands at the same coordinates in an image of the same size, so offsets into the frame
// stay valid. Fractions of the rectangle are dropped: 3.9 becomes 3.
Image DrawnPictures::keep_only(const Image& img, Rect r) {
  Image out(img.width(), img.height());
  const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
  out.blit(img, x, y, static_cast<int>(r.w), static_cast<int>(r.h), x, y, false);
  return out;
}

// --- pictures -----------------------------------------------------------------

Image DrawnPictures::wall(const Image* tilemap) {
  Image img(WALL_W, WALL_H);
  if (tilemap) {
    img.blit(*tilemap, 384, 192, 64, 48, 0, 0, true);
    // Covers rows 32 to 95, overlapping the last 16 rows of the piece above; drawn second, it wins
    // there wherever it is opaque.
    img.blit(*tilemap, 384, 256, 64, 64, 0, 32, true);
  }
  return img;
}

namespace {

// The roof of a well: rows widening downwards with ink ends.
void well_roof(Image& img, Color body, Color band, int rows, int top, int cx) {
  // Each row is 4 px wider than the one above: row 0 spans 16 px and row 29 spans 132. The last
  // two of every six rows take the band colour, so rows 4, 5, 10, 11 and so on.
  for (int r = 0; r < rows; ++r) {
    const int hw = 8 + 2 * r, y = top + r;
    const Color c = (r % 6 == 4 || r % 6 == 5) ? band : body;
    img.fill_rect(cx - hw, y, 2 * hw, 1, c);
    img.set(cx - hw, y, DrawnPictures::INK);
    img.set(cx + hw - 1, y, DrawnPictures::INK);
  }
}

}  // namespace

Image DrawnPictures::human_well() {
  Image img(WELL_W, WELL_H);
  ellipse(img, 64, 140, 54, 16, Color::rgba(0, 0, 0, 64));
  box(img, 18, 96, 92, 44, STONE_DARK);
  // Blocks 17 px wide and 12 px high stand 18 and 13 px apart, which leaves one-pixel joints where
  // the dark box shows through. The sum of row and column alternates the two tones.
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 5; ++k) box(img, 20 + 18 * k, 98 + 13 * row, 17, 12, (k + row) % 2 ? STONE_LIGHT : STONE_MID);
  // Nested from large to small: the ink leaves a 3 px edge at the sides, the stone a 9 px rim, and
  // the dark opening lies inside them.
  ellipse(img, 64, 98, 46, 14, INK);
  ellipse(img, 64, 98, 43, 12, STONE_LIGHT);
  ellipse(img, 64, 98, 34, 8, Color::hex("1d3550"));
  ellipse(img, 54, 96, 9, 2, Color::hex("3f7fb0"));
  box(img, 22, 34, 10, 66, WOOD_MID);
  box(img, 96, 34, 10, 66, WOOD_MID);
  box(img, 18, 44, 92, 9, WOOD_LIGHT);
  img.fill_rect(63, 52, 2, 26, Color::hex("e8d6a8"));
  box(img, 55, 76, 18, 16, WOOD_DARK);
  img.fill_rect(57, 78, 14, 4, Color::hex("5aa0d0"));
  // Drawn after the posts because it covers rows 6 to 35 and so hides their tops, which begin at
  // row 34. The ink bar at row 36 then closes the lower edge.
  well_roof(img, ROOF_MID, ROOF_LIGHT, 30, 6, 64);
  img.fill_rect(4, 36, 120, 4, INK);
  img.fill_rect(56, 2, 16, 6, INK);
  return img;
}

Image DrawnPictures::goblin_well() {
  const Color moss_dark = Color::hex("3d5a4a"), moss_mid = Color::hex("5b7a5e"), moss_light = Color::hex("7d9a6a");
  Image img(WELL_W, WELL_H);
  box(img, 18, 97, 92, 44, moss_dark);
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 5; ++k) {
      // Rows are 13 px apart, so the 13 px blocks touch the row beneath and only the 12 px ones
      // leave a joint, which makes the masonry uneven.
      const int h = (k + row) % 2 ? 12 : 13;
      box(img, 20 + 18 * k, 99 + 13 * row, 17, h, (k + row) % 2 ? moss_light : moss_mid);
    }
  ellipse(img, 64, 98, 46, 14, INK);
  ellipse(img, 64, 98, 43, 12, moss_light);
  ellipse(img, 64, 98, 34, 8, Color::hex("26402e"));
  ellipse(img, 54, 96, 9, 2, Color::hex("4f8a5a"));
  // Patches alternate between the back of the rim (odd k, row 88) and its front (even k, row 108).
  for (int k = 0; k < 6; ++k) ellipse(img, 26 + 15 * k, k % 2 ? 88 : 108, 5, 3, Color::hex("8fbf5a"));
  // Crooked posts, leaning in toward the beam.
  const Color wood = WOOD_MID;
  polygon(img, {{20, 100}, {30, 100}, {34, 70}, {28, 46}, {20, 44}, {26, 70}}, wood);
  polygon(img, {{98, 100}, {108, 100}, {102, 70}, {108, 44}, {100, 46}, {94, 70}}, wood);
  polygon(img, {{18, 46}, {110, 42}, {110, 51}, {18, 55}}, WOOD_DARK);
  img.fill_rect(63, 52, 2, 26, Color::hex("c8b080"));
  box(img, 55, 76, 18, 16, WOOD_DARK);
  img.fill_rect(57, 78, 14, 4, Color::hex("4f8a5a"));
  // Mushroom cap roof with cream spots.
  ellipse(img, 64, 30, 58, 22, Color::hex("6a3a78"));
  // Each layer of the cap is smaller and sits higher than the last, which leaves the darkest tone
  // along the lower edge.
  ellipse(img, 64, 27, 54, 18, Color::hex("9a5aa8"));
  ellipse(img, 56, 22, 34, 10, Color::hex("c07cd0"));
  const int spots[6][2] = {{26, 30}, {44, 18}, {64, 12}, {84, 20}, {100, 32}, {62, 34}};
  for (const auto& s : spots) ellipse(img, s[0], s[1], 4, 3, Color::hex("f1e6d2"));
  outline(img);
  return img;
}

Image DrawnPictures::field() {
  const Color soil = Color::hex("8d5e3a"), rim = Color::hex("4a2e1c"), furrow = Color::hex("6a4228"),
              ridge = Color::hex("b07b4c"), tuft = Color::hex("6f9a3c");
  Image img(FIELD_W, FIELD_H);
  // A rectangle with corners of radius 12. dx and dy measure how far a pixel lies inside a corner
  // zone and are 0 elsewhere: (4, 22) gives 144 and belongs to the plot, while (4, 10) gives 288
  // and does not.
  auto in_plot = [](int x, int y) {
    if (x < 4 || x > 187 || y < 10 || y > 193) return false;
    const int dx = x < 16 ? 16 - x : (x > 175 ? x - 175 : 0);
    const int dy = y < 22 ? 22 - y : (y > 181 ? y - 181 : 0);
    return dx * dx + dy * dy <= 144;
  };
  for (int y = 10; y <= 193; ++y)
    for (int x = 4; x <= 187; ++x) {
      if (!in_plot(x, y)) continue;
      // A plot pixel with any direct neighbour outside the plot becomes rim, so the border follows
      // the rounded corners.
      const bool edge = !in_plot(x - 1, y) || !in_plot(x + 1, y) || !in_plot(x, y - 1) || !in_plot(x, y + 1);
      img.set(x, y, edge ? rim : soil);
    }
  for (int row = 0; row < 10; ++row) {
    const int y0 = 26 + 16 * row;
    for (int x = 14; x <= 177; ++x) {
      // The rounded sine shifts each column by -1, 0 or 1 px, and adding the row number moves the
      // wave along so that neighbouring furrows do not run in step.
      const int off = static_cast<int>(pmath::round_half_away(pmath::sin(x * 0.2 + row)));
      img.fill_rect(x, y0 + off, 1, 2, furrow);
      img.fill_rect(x, y0 + off + 4, 1, 2, ridge);
    }
  }
  // Stepping by 37 modulo 172 scatters the tufts without repeating a position: k = 5 gives 185 %
  // 172 = 13, so x = 23. Even ones go to the top edge, odd ones to the bottom.
  for (int k = 0; k < 26; ++k) ellipse(img, 10 + (k * 37) % 172, k % 2 == 0 ? 12 : 186, 5, 3, tuft);
  const int posts[4][2] = {{8, 8}, {176, 8}, {8, 180}, {176, 180}};
  for (const auto& p : posts) box(img, p[0], p[1], 8, 14, WOOD_MID);
  return img;
}

Image DrawnPictures::stable(const Image* barn, const Image* horse_sheet) {
  Image img(STABLE_W, STABLE_H);
  if (barn) img.blit(*barn, 0, 0, barn->width(), barn->height(), 0, 8, true);
  // The paddock fence, then the horse standing in front of it.
  box(img, 122, 128, 100, 7, WOOD_LIGHT);
  box(img, 122, 150, 100, 7, WOOD_LIGHT);
  // The posts come after both rails and so stand in front of them.
  for (int k = 0; k < 5; ++k) box(img, 124 + 24 * k, 120, 8, 52, WOOD_MID);
  // Both versions stand at nearly the same height, with their pictures ending at row 168 or 167,
  // so the fence fits either.
  if (horse_sheet) {
    blit_scaled(img, *horse_sheet, 0, 0, 129, 136, 136, 86, 78, 82);
  } else {
    const Image h = horse(0, true, 0, "");  // the default cream blanket
    blit_scaled(img, h, 0, 0, h.width(), h.height(), 134, 100, 84, 67);
  }
  return img;
}

Image DrawnPictures::pig_pen(const Image* hut, const Image* fence, const Image* pig_idle) {
  Image img(PEN_W, PEN_H);
  if (hut && !hut->empty()) {
    const int w = static_cast<int>(pmath::round_half_away(hut->width() * 0.8));
    const int h = static_cast<int>(pmath::round_half_away(hut->height() * 0.8));
    // Subtracting the scaled height sets the hut on the bottom edge whatever its size.
    blit_scaled(img, *hut, 0, 0, hut->width(), hut->height(), 0, PEN_H - h, w, h);
  }
  if (fence) img.blit(*fence, 0, 64, 128, 64, 104, 128, true);
  // Laid last, so the pig covers the fence where the two overlap, from row 128 to 171.
  if (pig_idle) blit_scaled(img, *pig_idle, 0, 0, 192, 192, 112, 60, 112, 112);
  return img;
}

Image DrawnPictures::water_icon() {
  Image img(ICON, ICON);
  ellipse(img, 32, 40, 19, 19, INK);
  for (int r = 0; r < 26; ++r) {
    // The tip widens from 3 px in the first row to 39 px in the last, which matches the width of
    // the disc of radius 19 beneath it. The blue drop repeats the construction at a smaller size,
    // leaving the ink as its border.
    const int hw = (r * 3) / 4 + 1;
    img.fill_rect(32 - hw, 6 + r, 2 * hw + 1, 1, INK);
  }
  const Color blue = Color::hex("4fa3e0");
  ellipse(img, 32, 40, 16, 16, blue);
  for (int r = 0; r < 24; ++r) {
    const int hw = (r * 66) / 100;
    img.fill_rect(32 - hw, 9 + r, 2 * hw + 1, 1, blue);
  }
  ellipse(img, 25, 40, 4, 7, Color::hex("b8e4ff"));
  return img;
}

Image DrawnPictures::horn_icon() {
  Image img(ICON, ICON);
  const Color horn = Color::hex("c88a52"), band = Color::hex("f6c443");
  for (int i = 0; i < 22; ++i) {
    const double t = i / 21.0;
    const double x = 10 + 40 * t;
    // The sine runs past its peak: the horn starts at y = 46, rises to about 24 a little beyond
    // the middle and sinks to about 39 at the wide end.
    const double y = 46 - 22 * pmath::sin(t * 0.9 * pmath::PI);
    const double r = 3 + 9 * t;
    // The bands are discs 3, 9, 15 and 21. The discs that follow cover most of the first three,
    // leaving only a narrow stripe of each.
    ellipse(img, std::round(x), std::round(y), r, r, i % 6 == 3 ? band : horn);
  }
  ellipse(img, 51, 30, 8, 13, WOOD_DARK);
  ellipse(img, 52, 30, 5, 9, Color::hex("2b1c12"));
  outline(img);
  outline(img);
  return img;
}

Image DrawnPictures::mend_icon() {
  Image img(ICON, ICON);
  // An alpha of 0.35 is stored as 89, below the limit in outline(), so the two passes at the end
  // ring the cross and not the glow.
  ellipse(img, 32, 32, 26, 26, unit_rgb(0.55, 0.95, 0.5, 0.35));
  const Color green = Color::hex("6fd04b");
  img.fill_rect(24, 10, 16, 44, green);
  img.fill_rect(10, 24, 44, 16, green);
  img.fill_rect(27, 13, 5, 38, Color::hex("b9f59a"));
  outline(img);
  outline(img);
  return img;
}

// --- the drawn horse --------------------------------------------------------------

Image DrawnPictures::horse(int frame, bool saddled, int coat_n, std::string_view blanket) {
  static constexpr int BOB[4] = {0, -2, 0, -2};
  static constexpr int SWING[4] = {5, 0, -5, 0};
  static constexpr int TAIL[4] = {0, 2, 0, -2};
  // The second modulo brings negative numbers into range: frame -1 gives -1 + 4 = 3. The coat
  // number is wrapped the same way.
  const int f = ((frame % 4) + 4) % 4;
  const Coat& coat = WILD_COATS[((coat_n % 3) + 3) % 3];
  const Color mane = Color::hex("4a3238"), hoof = Color::hex("161c2e"), sock = Color::hex("f1e6d2");
  const double b = BOB[f], s = SWING[f], t = TAIL[f];

  Image body(HORSE_W, HORSE_H);
  // Legs: far ones first (shade), then near ones (coat). Legs at 32 and 84
  // swing against the other two.
  struct Leg {
    int x;
    bool far;
    double dir;
    bool front;
  };
  const Leg legs[4] = {{32, true, -1, false}, {76, true, 1, true}, {40, false, 1, false}, {84, false, -1, true}};
  for (const Leg& leg : legs) {
    const Color c = leg.far ? coat.shade : coat.coat;
    // The bob lifts the hip fully, the knee by half and the foot not at all, so the hooves stay on
    // the ground while the body rises. With b = -2 the heights are 52, 67 and 80.
    const double top = 54 + b, knee = 68 + b / 2, foot = 80;
    const double sw = s * leg.dir;
    // The knee takes half of the swing and the foot all of it: a swing of 5 moves them 2.5 and 5
    // px, which bends the leg. Both halves share the knee points, so no gap opens.
    polygon(body, {{leg.x - 4.0, top}, {leg.x + 4.0, top}, {leg.x + 3 + sw / 2, knee}, {leg.x - 3 + sw / 2, knee}}, c);
    polygon(body, {{leg.x - 3 + sw / 2, knee}, {leg.x + 3 + sw / 2, knee}, {leg.x + 3 + sw, foot}, {leg.x - 3 + sw, foot}},
            c);
    const int fx = static_cast<int>(std::lround(leg.x + sw));
    if (leg.front) body.fill_rect(fx - 3, 76, 6, 4, sock);
    body.fill_rect(fx - 4, 80, 8, 4, hoof);
  }
  // Tail, swaying.
  polygon(body, {{24, 38 + b}, {30, 42 + b}, {20 + t, 70 + b}, {12 + t, 72 + b}, {16 + t / 2, 52 + b}}, mane);
  // Body: rump, barrel, chest; belly shade and two highlights.
  ellipse(body, 36, 46 + b, 16, 14, coat.coat);
  ellipse(body, 58, 48 + b, 24, 13, coat.coat);
  ellipse(body, 80, 47 + b, 15, 13, coat.coat);
  ellipse(body, 58, 57 + b, 20, 4, coat.shade);
  ellipse(body, 56, 39 + b, 14, 3, coat.light);
  ellipse(body, 33, 38 + b, 7, 3, coat.light);
  // Neck and head, facing right.
  polygon(body, {{72, 46 + b}, {90, 48 + b}, {100, 22 + b}, {88, 14 + b}}, coat.coat);
  polygon(body, {{88, 12 + b}, {100, 10 + b}, {113, 23 + b}, {113, 30 + b}, {104, 32 + b}, {92, 26 + b}}, coat.coat);
  polygon(body, {{105, 23 + b}, {113, 23 + b}, {113, 30 + b}, {104, 32 + b}}, coat.shade);
  polygon(body, {{99, 12 + b}, {102, 12 + b}, {109, 23 + b}, {106, 24 + b}}, sock);
  polygon(body, {{90, 12 + b}, {93, 3 + b}, {96, 12 + b}}, coat.coat);
  // Mane along the neck and a forelock.
  polygon(body, {{86, 12 + b}, {91, 12 + b}, {80, 40 + b}, {72, 43 + b}}, mane);
  polygon(body, {{95, 10 + b}, {99, 10 + b}, {98, 17 + b}}, mane);
  if (saddled) {
    const Blanket& bl = blanket_of(blanket);
    polygon(body, {{46, 37 + b}, {72, 37 + b}, {70, 55 + b}, {48, 55 + b}}, bl.blanket);
    body.fill_rect(45, static_cast<int>(52 + b), 29, 3, bl.trim);
    ellipse(body, 59, HORSE_SADDLE_Y + 2 + b, 11, 4, WOOD_DARK);
    ellipse(body, 49, 35 + b, 2, 3, WOOD_DARK);
    ellipse(body, 69, 35 + b, 2, 3, WOOD_DARK);
  }
  // Runs while the body is alone on its own image, so the ring follows the horse and its saddle.
  // The facial details and the girth come afterwards, on top of the finished shape.
  outline(body, HORSE_INK);
  // A radius of 1.6 covers a block of 3 x 3 pixels.
  ellipse(body, 99, 18 + b, 1.6, 1.6, HORSE_INK);
  body.set(99, static_cast<int>(16 + b), WHITE);
  body.set(111, static_cast<int>(27 + b), HORSE_INK);
  if (saddled) body.fill_rect(57, static_cast<int>(41 + b), 2, 12, WOOD_DARK);

  Image img(HORSE_W, HORSE_H);
  // The shadow goes onto a second image first and the finished body over it, which keeps the legs
  // in front. It takes no bob, so it stays put while the horse moves.
  ellipse(img, 60, 86, 42, 6, unit_rgb(0.16, 0.15, 0.26, 0.28));
  img.blit(body, 0, 0, HORSE_W, HORSE_H, 0, 0, true);
  return img;
}

}  // namespace ewt
