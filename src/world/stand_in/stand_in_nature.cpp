// Trees, stumps, gold stones, meat, sheep, bushes, rocks, water rocks, the
// rubber duck, clouds, crops and the scarecrow. Feet lines follow the
// catalogue: trees 216 (tall) and 156 (small), stumps h/2+88, gold h/2+24,
// meat h/2+16, sheep 90, bushes 92, rocks 46; water rocks and the duck sit
// in the middle of their frame.
#include <algorithm>
#include <vector>

#include "core/rng.h"
#include "world/stand_in/stand_in_world_parts.h"
#include "world/stand_in/stand_in_world_pen.h"

namespace ewt::stand_in_world {

using namespace ewt::stand_in;

namespace {

// A gentle sway over eight frames, in pixels at the top of a canopy.
constexpr int kSway[8] = {0, 1, 2, 2, 1, 0, -1, -1};

// LEAF and LEAF_LO are found again by exact colour when crown and tree speckle the foliage. The
// bark tones must stay different from both, or the speckle pass would scatter leaf colours over
// the trunk.
const Color BARK = WOOD_LO, BARK_HI = WOOD, BARK_LO = Color::hex("42281a");
const Color FACE = Color::hex("3a3434"), FACE_HI = Color::hex("5a5250");
const Color MEAT = Color::hex("c8584a"), MEAT_HI = Color::hex("e88a70"), MEAT_LO = Color::hex("8a3430");
const Color BERRY = Color::hex("d04a5a");
const Color PUMPKIN = Color::hex("e8842a"), PUMPKIN_HI = Color::hex("f8b050"), PUMPKIN_LO = Color::hex("a85418");
const Color DUCK = Color::hex("f8d040"), DUCK_LO = Color::hex("c89a20"), BEAK = Color::hex("f08030");

// A call advances the generator, so adding, dropping or reordering calls changes the random values
// drawn after it and with them the look of the picture for a given seed.
int ri(Rng& rng, int lo, int hi) { return static_cast<int>(rng.randi_range(lo, hi)); }

// Centre and radii of an ellipse in frame pixels; used both for leaf clumps and for the stones of
// a gold pile.
struct Blob {
  int x, y, rx, ry;
};

// A leafy crown made of blobs; `lift` of each blob (0 at the crown's foot,
// 256 at its top) scales the sway so the crown bends rather than slides.
void crown(Image& img, const std::vector<Blob>& blobs, int foot, int top, int sway, uint64_t seed, bool berries) {
  // Multiplying before dividing keeps the small sway from vanishing. With foot 176, top 36 and
  // sway 2, a blob at y 100 moves 2 * 76 / 140 = 1 pixel and one at y 130 moves 92 / 140 = 0. The
  // clamp holds blobs below the foot still, and the max guards against a crown of no height.
  auto dx = [&](const Blob& b) { return sway * std::clamp(foot - b.y, 0, foot - top) / std::max(1, foot - top); };
  // Three passes over all blobs, dark to light, instead of blob by blob: otherwise the dark base
  // of a later blob would cover the highlights of an earlier one. The lighter ellipses shrink and
  // shift up and left, leaving a dark rim at the lower right.
  for (const Blob& b : blobs) ellipse(img, b.x + dx(b), b.y, b.rx, b.ry, LEAF_LO);
  for (const Blob& b : blobs) ellipse(img, b.x + dx(b) - b.rx / 6, b.y - b.ry / 5, b.rx * 4 / 5, b.ry * 4 / 5, LEAF);
  for (const Blob& b : blobs)
    ellipse(img, b.x + dx(b) - b.rx / 3, b.y - b.ry / 3, b.rx * 2 / 5, b.ry * 2 / 5, LEAF_HI);
  // Leaf texture: speckles that follow the crown, not the frame.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const Color c = img.get(x, y);
      // Subtracting the sway moves the noise pattern sideways with the crown.
      const uint32_t n = hash_noise(seed, x - sway, y);
      if (c == LEAF && (n % 13) == 0) img.set(x, y, LEAF_LO);
      else if (c == LEAF && (n % 17) == 0) img.set(x, y, LEAF_HI);
      else if (c == LEAF_LO && (n % 19) == 0) img.set(x, y, LEAF);
      else if (berries && c == LEAF && (n % 97) == 0) {
        img.set(x, y, BERRY);
        // This pixel lies ahead of the scan. Once it is BERRY it matches none of the colour tests
        // when the loop reaches it, so the two-pixel berry survives.
        img.set(x + 1, y, BERRY);
      }
    }
}

// The outline flares by 6 pixels on both sides over the last 8 rows, then tapers from half the
// width w to a third of it at the top.
void trunk(Image& img, int cx, int foot, int top, int w) {
  polygon(img, {{cx - w / 2 - 6, foot}, {cx - w / 2, foot - 8}, {cx - w / 3, top}, {cx + w / 3, top},
                {cx + w / 2, foot - 8}, {cx + w / 2 + 6, foot}},
          BARK);
  for (int y = top; y < foot; ++y) {
    // Follows the taper so the lit and dark edges stay on the bark. For w 26, top 110 and foot
    // 216, row 163 gives 8 + 5 * 53 / 106 = 10 pixels either side of the centre.
    const int half = w / 3 + (w / 2 - w / 3) * (y - top) / std::max(1, foot - top);
    img.fill_rect(cx - half + 1, y, 3, 1, BARK_HI);
    img.fill_rect(cx + half - 4, y, 3, 1, BARK_LO);
    // 7 and 13 share no factor, so this marks the rows whose y is a multiple of 13.
    if ((y * 7) % 13 == 0) img.set(cx + 1, y, BARK_LO);
  }
}

// Builds one large central blob and count smaller ones around it. The rim can reach past rx: with
// rx 66 the right-hand blob sits 37 out, plus up to 8 of jitter and a radius of up to 33, so 78 in
// all. Callers need that much room in the frame.
std::vector<Blob> crown_blobs(Rng& rng, int cx, int cy, int rx, int ry, int count) {
  std::vector<Blob> blobs;
  blobs.push_back({cx, cy, rx * 3 / 4, ry * 3 / 4});
  for (int i = 0; i < count; ++i) {
    // Around the rim, clockwise, from eight fixed compass points plus jitter.
    static constexpr int kDir[8][2] = {{0, -8}, {6, -6}, {8, 0}, {6, 6}, {0, 8}, {-6, 6}, {-8, 0}, {-6, -6}};
    // With more than eight blobs the directions start over, so a count of 12 puts a second blob at
    // the top, upper right, right and lower right.
    const int d = i % 8;
    const int bx = cx + kDir[d][0] * rx / 14 + ri(rng, -rx / 8, rx / 8);
    const int by = cy + kDir[d][1] * ry / 14 + ri(rng, -ry / 8, ry / 8);
    const int br = ri(rng, rx / 3, rx / 2);
    // The vertical radius keeps the proportions of the whole crown; the max only matters for an rx
    // of 0.
    blobs.push_back({bx, by, br, br * ry / std::max(1, rx)});
  }
  return blobs;
}

// n picks the kind: 1 is a tall leafy tree, 2 a tall fir, 3 a small leafy tree with berries and 4
// a small fir.
Image tree(int n, uint64_t seed) {
  const bool tall = n <= 2;
  const int fh = tall ? 256 : 192, feet = tall ? 216 : 156;
  // The frame index is used to look up kSway, so the frame count must not exceed its eight
  // entries.
  return frame_sheet(8, 192, fh, [&](Image& img, int f) {
    // The generator restarts from the same seed in every frame, so all frames get identical blobs
    // and differ only by the sway. One generator shared between frames would make the crown
    // flicker.
    Rng rng(seed);
    ground_shadow(img, 100, feet, tall ? 48 : 38, tall ? 10 : 8);
    const int sway = kSway[f];
    if (n == 2 || n == 4) {
      // A fir: stacked tiers of needles, narrowing to the tip.
      const int tiers = tall ? 4 : 3, top = tall ? 22 : 24, bottom = feet - (tall ? 44 : 34);
      trunk(img, 96, feet, bottom - 10, 18);
      for (int t = 0; t < tiers; ++t) {
        const int ty = top + (bottom - top) * t / tiers;
        // The extra 10 pixels tuck the foot of a tier behind the tip of the next. For a tall fir
        // the first tier spans 22 to 69 while the second starts at 59.
        const int by = top + (bottom - top) * (t + 1) / tiers + 10;
        const int half = (tall ? 30 : 24) + t * (tall ? 14 : 12);
        // Lower tiers move less, and the tip of a tier moves twice as far as its base. At sway 2
        // with four tiers s is 2, 1, 1, 0, so the top leans and the bottom tier stands still.
        const int s = sway * (tiers - t) / tiers;
        polygon(img, {{96 + s * 2, ty}, {96 + s - half, by}, {96 + s + half, by}}, LEAF_LO);
        polygon(img, {{96 + s * 2, ty + 3}, {96 + s - half + 6, by - 4}, {96 + s + half / 3, by - 6}}, LEAF);
        polygon(img, {{96 + s * 2 - 2, ty + 8}, {96 + s - half + 14, by - 8}, {96 + s - half / 4, by - 10}}, LEAF_HI);
      }
      // The noise takes x without the sway here, so the needle pattern stays fixed in the frame
      // while the tiers move through it.
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < 192; ++x)
          if (img.get(x, y) == LEAF && (hash_noise(seed, x, y) % 11) == 0) img.set(x, y, LEAF_LO);
    } else {
      const int cy = tall ? 100 : 80, rx = tall ? 66 : 54, ry = tall ? 64 : 50;
      // The trunk ends 10 pixels below the crown's centre and is painted first, so the leaves hide
      // its upper end.
      trunk(img, 96, feet, cy + 10, tall ? 26 : 20);
      crown(img, crown_blobs(rng, 96, cy, rx, ry, 12), feet - 40, cy - ry, sway, seed, n == 3);
    }
    outline(img);
  });
}

Image stump(int n, uint64_t seed) {
  Image img(192, 256);
  const int feet = 128 + 88;
  Rng rng(seed);
  const int w = 26 + n * 3, h = 14 + n * 3;
  ground_shadow(img, 98, feet, w + 6, 7);
  // Roots, the cut trunk and its ringed top lit from the upper left.
  for (int side : {-1, 1}) polygon(img, {{96 + side * (w / 2 + 8), feet}, {96 + side * (w / 2 - 4), feet - 10}, {96, feet}}, BARK);
  rect(img, 96 - w / 2, feet - h, w, h, BARK);
  rect(img, 96 - w / 2, feet - h, 4, h, BARK_HI);
  rect(img, 96 + w / 2 - 5, feet - h, 5, h, BARK_LO);
  // Nested ellipses on one centre make the rings, so they must go from largest to smallest.
  ellipse(img, 96, feet - h, w / 2, 6, WOOD_HI);
  ellipse(img, 96, feet - h, w / 2 - 4, 4, THATCH);
  ellipse(img, 96, feet - h, w / 4, 2, WOOD_HI);
  img.set(96, feet - h, WOOD_LO);
  // A few wood chips around it.
  for (int i = 0; i < 3 + n; ++i) rect(img, 96 + ri(rng, -w, w), feet + ri(rng, -3, 3), 3, 2, WOOD_HI);
  outline(img);
  return img;
}

Image gold_stone(int n, uint64_t seed) {
  Image img(128, 128);
  const int feet = 64 + 24;
  Rng rng(seed);
  ground_shadow(img, 66, feet - 2, 36 + n * 2, 9);
  // Rocks of this stone, biggest in the back.
  const int rocks = 1 + (n + 1) / 2;
  std::vector<Blob> stones;
  for (int i = 0; i < rocks; ++i) {
    const int r = 26 - i * 5 + n;
    // The first stone stands in the middle, later ones alternate left and right and sit 6 pixels
    // lower. Their undersides pass the feet line: for n 1 the first has radius 27, centre 70 and
    // vertical radius 20, so it ends at 90 against a feet line of 88.
    stones.push_back({64 + (i == 0 ? 0 : (i % 2 ? -22 : 22)) + ri(rng, -4, 4), feet - r * 2 / 3 + (i == 0 ? 0 : 6), r, r * 3 / 4});
  }
  for (const Blob& s : stones) {
    shaded_ellipse(img, s.x, s.y, s.rx, s.ry, STONE, STONE_HI, STONE_LO);
    // Gold veins and nuggets set into the stone.
    for (int k = 0; k < 3 + n / 2; ++k) {
      // Offsets stay within half the radii, which keeps the centre of a nugget inside its stone.
      const int gx = s.x + ri(rng, -s.rx / 2, s.rx / 2), gy = s.y + ri(rng, -s.ry / 2, s.ry / 3);
      const int gr = ri(rng, 3, 6);
      shaded_ellipse(img, gx, gy, gr, gr * 3 / 4 + 1, GOLD, GOLD_HI, GOLD_LO);
    }
  }
  // Cuts the stones flat at the ground. This also wipes the lower part of the shadow, which is why
  // it is drawn a second time below.
  img.fill_rect(0, feet + 1, 128, 128 - feet, TRANSPARENT);
  ground_shadow(img, 66, feet - 2, 36 + n * 2, 9);
  outline(img);
  // Glints: four-pointed sparkles on the gold.
  for (int k = 0; k < 2; ++k) {
    // The modulo keeps the index valid when there is a single stone, as for n 0.
    const Blob& s = stones[static_cast<size_t>(k) % stones.size()];
    const int gx = s.x - s.rx / 3 + k * 8, gy = s.y - s.ry / 2 + 2;
    rect(img, gx - 3, gy, 7, 1, WHITE);
    rect(img, gx, gy - 3, 1, 7, WHITE);
    img.set(gx, gy, GOLD_HI);
  }
  return img;
}

// Fixed drawing: the result is the same for any seed.
Image meat(uint64_t seed) {
  Image img(64, 64);
  (void)seed;
  const int feet = 32 + 16;
  ground_shadow(img, 32, feet, 20, 5);
  // A roast leg: the bone end to the upper right.
  rect(img, 38, 22, 10, 5, WOOL);
  ellipse(img, 49, 21, 4, 4, WOOL);
  ellipse(img, 49, 27, 3, 3, WOOL);
  shaded_ellipse(img, 28, 36, 15, 11, MEAT, MEAT_HI, MEAT_LO);
  ellipse(img, 24, 33, 6, 3, WOOL_LO);
  outline(img);
  return img;
}

void sheep_frame(Image& img, int f, bool moving, uint64_t seed) {
  const int feet = 90;
  // Moving: legs swing and the body bobs; idle: breathing and grazing.
  const int bob = moving ? (f % 2 == 1 ? -2 : 0) : (f == 3 ? 1 : 0);
  // The head dips by 5, 8 and 5 pixels on idle frames 2 to 4.
  const int graze = moving ? 0 : (f >= 2 && f <= 4 ? (f == 3 ? 8 : 5) : 0);
  const int swing = moving ? (f == 0 ? 4 : (f == 2 ? -4 : 0)) : 0;
  ground_shadow(img, 64, feet, 30, 6);
  const int by = 68 + bob;
  // Legs: far pair darker, near pair swinging against it.
  for (int i = 0; i < 4; ++i) {
    const int lx = 46 + (i % 2) * 28 + (i < 2 ? -2 : 2);
    // Legs 0 and 3 swing together against 1 and 2, giving a diagonal gait. The upper ends follow
    // the bob while the feet stay at a fixed height.
    const int s = (i == 0 || i == 3) ? swing : -swing;
    line(img, lx, by + 10, lx + s, feet - 2, i < 2 ? FACE : FACE_HI, 4);
  }
  // Woolly body of many small curls, lit from the upper left.
  ellipse(img, 62, by, 28, 18, WOOL_LO);
  static constexpr int kCurls[10][2] = {{-20, -4}, {-12, -12}, {0, -15}, {12, -12}, {20, -4},
                                        {-16, 8},  {-4, 10},   {8, 10},   {18, 6},   {0, -2}};
  for (int i = 0; i < 10; ++i) {
    // On idle frames 1 and 5 only the five upper curls rise by a pixel, so the back swells while
    // the belly stays put.
    const int breathe = (!moving && (f == 1 || f == 5) && i < 5) ? -1 : 0;
    ellipse(img, 62 + kCurls[i][0], by + kCurls[i][1] + breathe, 9, 8, i >= 5 && i < 9 ? WOOL_LO : WOOL);
  }
  for (int i = 0; i < 4; ++i) ellipse(img, 56 + kCurls[i][0] / 2, by - 6 + kCurls[i][1] / 2, 4, 3, WHITE);
  // Has to run before the head is drawn, because the tuft is also WOOL and would pick up specks.
  for (int y = by - 20; y < by + 20; ++y)
    for (int x = 30; x < 95; ++x)
      if (img.get(x, y) == WOOL && (hash_noise(seed, x, y) % 9) == 0) img.set(x, y, WOOL_LO);
  // Head, ear and eye, lowered while grazing.
  const int hx = 92, hy = by - 8 + graze;
  ellipse(img, hx, hy, 8, 7, FACE);
  ellipse(img, hx + 2, hy + 4, 5, 4, FACE);
  ellipse(img, hx - 2, hy - 3, 3, 2, FACE_HI);
  ellipse(img, hx - 8, hy - 3, 4, 2, FACE_HI);
  ellipse(img, hx - 4, hy - 8, 6, 4, WOOL);  // tuft on the head
  img.set(hx + 3, hy - 1, WHITE);
  outline(img);
}

Image sheep(bool moving, uint64_t seed) {
  // The frame tests in sheep_frame are written for these counts: four steps of a walk, or six idle
  // frames.
  return frame_sheet(moving ? 4 : 6, 128, 128, [&](Image& img, int f) { sheep_frame(img, f, moving, seed); });
}

Image bush(int n, uint64_t seed) {
  const int feet = 92;
  return frame_sheet(4, 128, 128, [&](Image& img, int f) {
    Rng rng(seed);
    const int rx = 22 + n * 4, ry = 16 + n * 3;
    ground_shadow(img, 66, feet, rx + 6, 6);
    const int cy = feet - ry;
    static constexpr int kBushSway[4] = {-2, 0, 2, 0};
    // The crown's foot is the ground line itself, so the base holds still while the top sways.
    // Even n carry berries.
    crown(img, crown_blobs(rng, 64, cy, rx, ry, 8), feet, cy - ry, kBushSway[f], seed, n % 2 == 0);
    // Low blobs can pass the ground: for n 1 they may reach 94 while the feet line is 92. The cut
    // removes them along with part of the shadow, hence the second shadow.
    img.fill_rect(0, feet + 1, 128, 128 - feet - 1, TRANSPARENT);
    ground_shadow(img, 66, feet, rx + 6, 6);
    outline(img);
  });
}

void rock_shape(Image& img, Rng& rng, int cx, int foot, int rx, int ry, bool moss) {
  shaded_ellipse(img, cx, foot - ry, rx, ry, STONE, STONE_HI, STONE_LO);
  // The random number is drawn whether or not the side stone appears. Half the size and centred
  // half as high, that stone rests on the same foot line.
  if (rng.randi() % 2 == 0) shaded_ellipse(img, cx + rx * 2 / 3, foot - ry / 2, rx / 2, ry / 2, STONE, STONE_HI, STONE_LO);
  line(img, cx - rx / 3, foot - ry, cx, foot - ry / 2, STONE_LO, 1);  // a crack
  // Moss covers only the upper part of the rock. The scanned area is a rectangle, so set_if_opaque
  // is needed to keep moss off the empty corners.
  if (moss)
    for (int x = cx - rx; x <= cx + rx; ++x)
      for (int y = foot - 2 * ry; y < foot - ry - ry / 3; ++y)
        if ((hash_noise(static_cast<uint64_t>(cx), x, y) % 3) == 0) set_if_opaque(img, x, y, GRASS_LO);
}

Image rock(int n, uint64_t seed) {
  const int feet = 46;
  return frame_sheet(4, 64, 64, [&](Image& img, int f) {
    Rng rng(seed);
    const int rx = 9 + n * 3, ry = 7 + n * 2;
    ground_shadow(img, 33, feet, rx + 3, 4);
    rock_shape(img, rng, 32, feet, rx, ry, n % 2 == 1);
    outline(img);
    // Only frame 0 has the glint; the others are identical, since the generator restarts with the
    // same seed. It is set after the outline so it stays a bare pixel.
    if (f == 0) img.set(32 - rx / 2, feet - ry * 3 / 2, WHITE);  // a glint now and then
  });
}

Image water_rocks(int n, uint64_t seed) {
  return frame_sheet(8, 64, 64, [&](Image& img, int f) {
    Rng rng(seed);
    const int rx = 8 + n * 2, ry = 6 + n;
    // Rings of foam at the waterline, swelling and fading over the loop.
    const int swell = f < 4 ? f : 8 - f;
    // swell runs 0 to 4 and back, so the ring widens as its alpha falls from 150 to 50 and the
    // loop closes without a jump.
    ellipse_blend(img, 32, 36, rx + 8 + swell, ry / 2 + 5 + swell / 2, FOAM.with_alpha(static_cast<uint8_t>(150 - swell * 25)));
    ellipse(img, 32, 36, rx + 4, ry / 2 + 3, FOAM);
    rock_shape(img, rng, 32, 36, rx, ry, false);
    outline(img);
    // Painted after the outline to cover the rock's lower edge, so it seems to stand in the water.
    ellipse(img, 32, 37, rx + 2, 2, FOAM);
  });
}

Image duck(uint64_t seed) {
  (void)seed;
  return frame_sheet(4, 32, 32, [](Image& img, int f) {
    const int bob = (f == 1 || f == 2) ? 1 : 0;
    // The ripple ignores the bob, so the duck dips against a steady waterline.
    ellipse_blend(img, 16, 21, 12 + f % 2, 3, FOAM.with_alpha(140));
    ellipse(img, 15, 18 + bob, 9, 5, DUCK);
    ellipse(img, 13, 19 + bob, 5, 3, DUCK_LO);
    ellipse(img, 20, 11 + bob, 5, 5, DUCK);
    rect(img, 25, 12 + bob, 4, 2, BEAK);
    img.set(21, 10 + bob, OUTLINE);
    outline(img);
  });
}

Image cloud(int n, uint64_t seed) {
  Rng rng(seed);
  // Width cycles through four values from 160 to 280 and height through three from 80 to 112, so
  // sizes repeat after twelve clouds.
  const int w = 160 + (n % 4) * 40, h = 80 + (n % 3) * 16;
  Image core(w, h);
  const int blobs = 5 + n % 4;
  // Every blob and its soft edge (6 px) stay inside the picture, so no side
  // of a cloud is cut off flat.
  const int edge = 7, span = w - 2 * (w / 5 + edge + 8);
  for (int i = 0; i < blobs; ++i) {
    const int bx = w / 5 + edge + 8 + span * i / std::max(1, blobs - 1) + ri(rng, -8, 8);
    const int rx0 = ri(rng, w / 8, w / 5), ry0 = ri(rng, h / 5, h / 3);
    const int by = h * 3 / 5 - ri(rng, 0, h / 5) + (i % 2) * 6;
    // Trims a blob that would come too near a side. At width 160 the last centre can be at 121,
    // which leaves 160 - 1 - 7 - 121 = 31, so a radius of 32 becomes 31.
    const int rx = std::min({rx0, bx - edge, w - 1 - edge - bx});
    const int ry = std::min(ry0, by - edge);
    ellipse(core, bx, by, rx, ry, WHITE);
  }
  // A flatter bottom, as clouds have, still rounded at the ends.
  core.fill_rect(0, h * 4 / 5, w, h, TRANSPARENT);
  // core serves only as a mask from here on. Colours go into a separate picture, so pixels already
  // painted cannot disturb the neighbour tests.
  Image img(w, h);
  const Color lit = Color::hex("ffffff", 235), body = Color::hex("eef3f8", 225), shade = Color::hex("c6d2e2", 215);
  // Probes just the four points exactly r pixels away, not everything within r.
  auto near_core = [&](int x, int y, int r) {
    return core.get(x - r, y).a || core.get(x + r, y).a || core.get(x, y - r).a || core.get(x, y + r).a;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (core.get(x, y).a != 0) {
        Color c = body;
        // An empty spot up and to the left marks a lit edge, one below and to the right a shaded
        // edge. Where both hold, the lit test comes first and wins.
        if (core.get(x - 5, y - 5).a == 0) c = lit;
        else if (core.get(x + 3, y + 7).a == 0) c = shade;
        img.set(x, y, c);
      } else if (near_core(x, y, 6)) {
        // Soft edge: thinner towards the outside.
        const uint8_t a = near_core(x, y, 2) ? 150 : (near_core(x, y, 4) ? 95 : 45);
        img.set(x, y, Color::hex("eef3f8", a));
      }
    }
  return img;
}

Image crop(std::string_view stage, uint64_t seed) {
  Image img(64, 64);
  const int feet = 48;
  Rng rng(seed);
  ellipse(img, 32, feet, 16, 4, Color::hex("6a4228"));  // tilled soil mound
  ellipse(img, 30, feet - 1, 12, 2, Color::hex("8d5e3a"));
  auto leaf = [&](int x, int y, int dx, int dy) {
    line(img, x, y, x + dx, y + dy, LEAF, 3);
    img.set(x + dx, y + dy - 1, LEAF_HI);
  };
  // Any stage other than sprout or leafy ends in the last branch, where only "pumpkin" gives the
  // large fruit and all else the small one.
  if (stage == "sprout") {
    line(img, 32, feet - 2, 32, feet - 10, LEAF, 2);
    leaf(32, feet - 10, -5, -3);
    leaf(33, feet - 10, 5, -4);
  } else if (stage == "leafy") {
    for (int i = 0; i < 5; ++i) leaf(32, feet - 4, ri(rng, -14, 14), -ri(rng, 8, 20));
    // Covers the point where the leaves meet, so it must follow them.
    ellipse(img, 32, feet - 8, 6, 4, LEAF_LO);
  } else {
    const bool big = stage == "pumpkin";
    const int r = big ? 12 : 7;
    leaf(24, feet - 4, -8, -6);
    leaf(40, feet - 4, 8, -5);
    shaded_ellipse(img, 32, feet - r + 1, r + 3, r, PUMPKIN, PUMPKIN_HI, PUMPKIN_LO);
    // Division truncates towards zero, so the two ribs stay symmetric for an odd radius: 7 gives
    // -3 and 3.
    for (int k = -1; k <= 1; k += 2) line(img, 32 + k * r / 2, feet - 2 * r + 3, 32 + k * r / 2, feet - 1, PUMPKIN_LO, 1);
    rect(img, 31, feet - 2 * r - 3, 3, 5, WOOD_LO);
  }
  outline(img);
  return img;
}

Image scarecrow(uint64_t seed) {
  Image img(64, 96);
  (void)seed;
  const int feet = 84;
  ground_shadow(img, 34, feet, 14, 4);
  // Painted from back to front: pole and arms, shirt, straw, head, then the hat over the top of
  // the head.
  rect(img, 31, 30, 3, feet - 30, WOOD_LO);
  rect(img, 12, 42, 40, 3, WOOD);
  // Shirt with a patch, straw at the cuffs, a sack head and a hat.
  polygon(img, {{20, 40}, {44, 40}, {46, 70}, {18, 70}}, ROOF);
  rect(img, 34, 50, 7, 7, THATCH_LO);
  rect(img, 20, 40, 4, 30, ROOF_HI);
  for (int x : {10, 50}) {
    // The sign flips at the middle of the picture, so straw on both cuffs spreads outwards.
    line(img, x, 42, x - (x < 32 ? 3 : -3), 48, THATCH, 1);
    line(img, x, 44, x - (x < 32 ? 2 : -2), 50, THATCH, 1);
  }
  for (int x = 20; x < 46; x += 3) line(img, x, 70, x - 1, 76, THATCH, 1);
  ellipse(img, 32, 32, 8, 8, PARCHMENT);
  rect(img, 28, 30, 2, 2, FACE);
  rect(img, 35, 30, 2, 2, FACE);
  line(img, 28, 36, 36, 36, FACE, 1);
  ellipse(img, 32, 24, 14, 3, THATCH_LO);
  polygon(img, {{24, 24}, {28, 12}, {38, 12}, {40, 24}}, THATCH);
  outline(img);
  return img;
}

}  // namespace

// The painters above sit in an unnamed namespace, so short names such as tree or rock cannot clash
// with other sources; these forwarders are what the rest of the program can link to.
Image draw_tree(int n, uint64_t seed) { return tree(n, seed); }
Image draw_stump(int n, uint64_t seed) { return stump(n, seed); }
Image draw_gold_stone(int n, uint64_t seed) { return gold_stone(n, seed); }
Image draw_meat(uint64_t seed) { return meat(seed); }
Image draw_sheep(bool moving, uint64_t seed) { return sheep(moving, seed); }
Image draw_bush(int n, uint64_t seed) { return bush(n, seed); }
Image draw_rock(int n, uint64_t seed) { return rock(n, seed); }
Image draw_water_rocks(int n, uint64_t seed) { return water_rocks(n, seed); }
Image draw_duck(uint64_t seed) { return duck(seed); }
Image draw_cloud(int n, uint64_t seed) { return cloud(n, seed); }
Image draw_crop(std::string_view stage, uint64_t seed) { return crop(stage, seed); }
Image draw_scarecrow(uint64_t seed) { return scarecrow(seed); }

}  // namespace ewt::stand_in_world
