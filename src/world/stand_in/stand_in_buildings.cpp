// Buildings of the human colour folders, the goblin camp and clan buildings,
// and the ruins left by destroyed buildings. Every picture stands on a base
// line 16 pixels (divided by the picture's draw scale) above its bottom edge;
// the strip below is for steps and the ground shadow.
#include <algorithm>
#include <vector>

#include "core/rng.h"
#include "world/stand_in/stand_in_world_parts.h"
#include "world/stand_in/stand_in_world_pen.h"

namespace ewt::stand_in_world {

using namespace ewt::stand_in;

namespace {

// Colours for this file's pictures. _HI is the lit shade of a colour and _LO the shaded one; DARK
// fills openings, eye sockets and charred wood. Wood, stone, steel and fire tones come from the
// included headers.
const Color HIDE = Color::hex("a8805a"), HIDE_LO = Color::hex("76543a"), HIDE_HI = Color::hex("c8a47a");
const Color BONE = Color::hex("ece4cc"), BONE_LO = Color::hex("b8ae94");
const Color MOSS = Color::hex("5e8a3a");
const Color CAP = Color::hex("c0443a"), CAP_HI = Color::hex("e07060"), CAP_LO = Color::hex("842a26");
const Color STALK = Color::hex("e8dcc0"), STALK_LO = Color::hex("b8a888");
const Color HEX = Color::hex("b06ae0"), HEX_HI = Color::hex("e0b0ff");
const Color DARK = Color::hex("1c1a22");
const Color GLASS = Color::hex("f0c860");

// A team cloth hanging down a wall: w x h with a swallow tail at the bottom.
void wall_banner(Image& img, int x, int y, int w, int h, const TeamShades& t) {
  rect(img, x - 2, y - 2, w + 4, 2, WOOD_LO);  // the rod
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      // notch is 0 at the left edge and greatest in the middle, so the cloth ends higher there.
      // For 16 x 30 the middle column (notch 8) stops after row 24 and the left edge (notch 0)
      // after row 28, which makes the two tails.
      const int notch = (w / 2) - std::abs(xx - w / 2);
      if (yy >= h - notch / 2 - 1 && yy > h - w / 2) continue;
      Color c = t.main;
      if (xx < 2) c = t.hi;
      if (xx >= w - 2) c = t.lo;
      img.set(x + xx, y + yy, c);
    }
  // A gold emblem in the middle.
  rect(img, x + w / 2 - 2, y + h / 3, 4, 4, GOLD);
  rect(img, x + w / 2 - 1, y + h / 3 - 1, 2, 6, GOLD_HI);
}

void torch(Image& img, int x, int y, int frame) {
  rect(img, x, y, 3, 10, WOOD_LO);
  // Odd frames stretch the flame by 1 px. A caller that passes f + 1 gets the opposite phase, and
  // a constant frame gives a still flame.
  const int flick = (frame % 4 == 1 || frame % 4 == 3) ? 1 : 0;
  ellipse(img, x + 1, y - 3, 3, 4 + flick, FIRE_LO);
  ellipse(img, x + 1, y - 3, 2, 3 + flick, FIRE);
  ellipse(img, x + 1, y - 2, 1, 1 + flick, FIRE_HI);
}

void skull(Image& img, int cx, int cy) {
  ellipse(img, cx, cy, 5, 4, BONE);
  rect(img, cx - 3, cy + 3, 7, 3, BONE_LO);
  rect(img, cx - 3, cy - 1, 2, 2, DARK);
  rect(img, cx + 2, cy - 1, 2, 2, DARK);
}

// Removes everything above a jagged line between y0 and y1 (for ruins).
void break_top(Image& img, int x, int w, int y0, int y1, Rng& rng) {
  // The edge starts at a random height and moves by up to 6 px every 6 columns, held between y0
  // and y1. Columns are cleared from row 0, so anything else in the picture above the edge goes
  // too: call it on an image that holds just the wall.
  int top = y0 + static_cast<int>(rng.randi_range(0, y1 - y0));
  for (int xx = x; xx < x + w; ++xx) {
    if ((xx - x) % 6 == 0) top = std::clamp(top + static_cast<int>(rng.randi_range(-6, 6)), y0, y1);
    img.fill_rect(xx, 0, 1, top, TRANSPARENT);
  }
}

void rubble(Image& img, int x, int y, int w, Rng& rng, int stones) {
  // Stones are scattered upward from y, later ones over earlier ones. Each takes three numbers
  // from the caller's rng, so a change in count or order of draws alters what is drawn from it
  // afterwards.
  for (int i = 0; i < stones; ++i) {
    const int sx = x + static_cast<int>(rng.randi_range(0, w));
    const int sy = y - static_cast<int>(rng.randi_range(0, 10));
    const int r = static_cast<int>(rng.randi_range(3, 7));
    shaded_ellipse(img, sx, sy, r + 1, r, STONE, STONE_HI, STONE_LO);
  }
}

void charred_beam(Image& img, int x0, int y0, int x1, int y1) {
  line(img, x0, y0, x1, y1, DARK, 4);
  // A thin lighter line one pixel higher gives the beam a lit upper edge.
  line(img, x0, y0 - 1, x1, y1 - 1, WOOD_LO, 1);
}

// --- human buildings -------------------------------------------------------

Image castle(const TeamShades& t, uint64_t seed) {
  // Painted from back to front: curtain wall, keep, then side towers. The towers cover columns 10
  // to 77 and 242 to 309, so they overlap each end of the curtain wall (70 to 249) by 8 px and
  // hide the joint. Each wall gets its own seed offset, so that the brickwork need not repeat.
  Image img(320, 256);
  const int base = 240;
  ground_shadow(img, 162, base, 152, 14);
  // Curtain wall and keep.
  brick_wall(img, 70, 132, 180, base - 132, seed);
  battlements(img, 70, 132, 180, 8);
  brick_wall(img, 108, 72, 104, base - 72, seed + 1);
  battlements(img, 108, 72, 104, 8);
  roof(img, 116, 26, 88, 40, 26, t.main, t.hi, t.lo);
  wall_banner(img, 124, 84, 16, 30, t);
  wall_banner(img, 180, 84, 16, 30, t);
  window(img, 153, 92, 14, 18);
  // Side towers with cone roofs.
  for (int cx : {44, 276}) {
    brick_wall(img, cx - 34, 98, 68, base - 98, seed + static_cast<uint64_t>(cx));
    cone_roof(img, cx, 24, 78, 72, t.main, t.hi, t.lo);
    window(img, cx - 5, 124, 10, 16);
    window(img, cx - 5, 172, 10, 16);
    banner(img, cx - 1, 24, 18, t, cx);
  }
  banner(img, 159, 26, 18, t, 3);
  // The gate with its portcullis shadow and steps.
  door(img, 138, 178, 44, base - 178);
  // The two steps lie below the base line, in the strip kept for them, the lower one 4 px wider on
  // each side.
  rect(img, 132, base, 56, 4, STONE_HI);
  rect(img, 128, base + 4, 64, 4, STONE);
  // The outline comes last in every picture here, when the silhouette is finished; shapes added
  // after it would have no edge.
  outline(img);
  return img;
}

// Styles 1 and 2 have their own branches, and any other number gives the barn. The three share
// canvas, base line and shadow, so one can replace another in the same place.
Image house(int style, const TeamShades& t, uint64_t seed) {
  Image img(128, 176);
  const int base = 160;
  ground_shadow(img, 66, base, 58, 10);
  if (style == 1) {  // cottage
    plaster_wall(img, 16, 90, 96, base - 90);
    rect(img, 84, 38, 12, 26, STONE_LO);
    rect(img, 84, 38, 8, 26, STONE);
    roof(img, 8, 40, 112, 54, 24, t.main, t.hi, t.lo);
    door(img, 52, 118, 24, base - 118);
    window(img, 26, 108, 14, 14);
    window(img, 88, 108, 14, 14);
  } else if (style == 2) {  // workshop with a forge chimney
    brick_wall(img, 12, 98, 104, base - 98, seed);
    // The chimney goes in before the roof, which hides its foot: the stack spans rows 30 to 69 and
    // the roof begins at row 50.
    rect(img, 20, 30, 18, 40, STONE_LO);
    rect(img, 20, 30, 14, 40, STONE);
    rect(img, 18, 26, 22, 6, STONE_HI);
    roof(img, 6, 50, 116, 52, 20, t.main, t.hi, t.lo);
    door(img, 70, 116, 28, base - 116);
    // A glowing forge window and an anvil by the door.
    rect(img, 24, 118, 28, 16, OUTLINE);
    // Smaller and brighter rectangles are laid inside each other, so the glow is hottest in the
    // middle.
    rect(img, 26, 120, 24, 12, FIRE_LO);
    rect(img, 28, 124, 20, 6, FIRE);
    rect(img, 32, 126, 12, 2, FIRE_HI);
    rect(img, 100, 142, 18, 6, STEEL_LO);
    rect(img, 100, 142, 18, 2, STEEL);
    rect(img, 105, 148, 8, 12, STEEL_LO);
  } else {  // barn and store
    plank_wall(img, 10, 86, 108, base - 86, true);
    polygon(img, {{4, 90}, {20, 46}, {64, 24}, {108, 46}, {124, 90}}, t.main);
    // The barn roof has two pitches. The wide lower piece covers rows 46 to 89 and the narrower
    // upper one starts at 24 and runs 2 rows into it, so no gap shows between them.
    roof(img, 4, 46, 120, 44, 0, t.main, t.hi, t.lo);
    roof(img, 20, 24, 88, 24, 28, t.main, t.hi, t.lo);
    // Big barn door with a cross brace and a hay loft.
    rect(img, 38, 108, 52, base - 108, OUTLINE);
    // The planks are 2 px smaller than the dark rectangle at the top and sides, which leaves a
    // frame around the door.
    plank_wall(img, 40, 110, 48, base - 110, true);
    line(img, 41, 111, 86, base - 2, WOOD_LO, 3);
    line(img, 86, 111, 41, base - 2, WOOD_LO, 3);
    rect(img, 52, 56, 24, 20, OUTLINE);
    rect(img, 54, 58, 20, 18, DARK);
    rect(img, 54, 68, 20, 8, THATCH);
    rect(img, 54, 74, 20, 2, THATCH_LO);
  }
  outline(img);
  return img;
}

Image barracks(const TeamShades& t, uint64_t seed) {
  Image img(192, 192);
  const int base = 176;
  ground_shadow(img, 98, base, 90, 12);
  // The upper storey is painted first and ends at row 84, exactly where the front wall begins; the
  // front battlements come after it and so stand before it.
  brick_wall(img, 72, 44, 48, 40, seed + 7);
  roof(img, 64, 14, 64, 32, 18, t.main, t.hi, t.lo);
  brick_wall(img, 14, 84, 164, base - 84, seed);
  battlements(img, 14, 84, 164, 8);
  wall_banner(img, 34, 96, 18, 34, t);
  wall_banner(img, 140, 96, 18, 34, t);
  door(img, 78, 118, 36, base - 118);
  window(img, 62, 100, 8, 14);
  window(img, 122, 100, 8, 14);
  // A rack of spears and a shield at the side.
  for (int i = 0; i < 3; ++i) {
    // Shafts at x 166, 172 and 178 run from row 126 down to the base line at 176; the bar across
    // them is drawn afterwards to hold them.
    rect(img, 166 + i * 6, 126, 2, 50, WOOD_LO);
    polygon(img, {{165 + i * 6, 127}, {167 + i * 6, 118}, {169 + i * 6, 127}}, STEEL);
  }
  rect(img, 162, 150, 24, 3, WOOD);
  banner(img, 95, 19, 12, t, 1);
  outline(img);
  return img;
}

Image archery(const TeamShades& t, uint64_t seed) {
  Image img(192, 192);
  const int base = 176;
  (void)seed;
  ground_shadow(img, 96, base, 88, 12);
  // Nothing in this picture draws on the seed: every seed gives the same archery.
  plank_wall(img, 22, 100, 130, base - 100, false);
  roof(img, 12, 48, 150, 56, 34, t.main, t.hi, t.lo);
  door(img, 70, 124, 30, base - 124);
  window(img, 36, 116, 16, 12);
  window(img, 118, 116, 16, 12);
  banner(img, 86, 48, 16, t, 2);
  // A straw target on a stand.
  line(img, 160, 168, 168, 132, WOOD_LO, 3);
  line(img, 184, 168, 176, 132, WOOD_LO, 3);
  // The rings are full discs from largest to smallest, each covering the middle of the one before.
  // They also hide the tops of the stand's legs, so the legs must be drawn first.
  ellipse(img, 172, 132, 15, 15, THATCH_LO);
  ellipse(img, 172, 132, 13, 13, PARCHMENT);
  ellipse(img, 172, 132, 9, 9, ROOF);
  ellipse(img, 172, 132, 5, 5, PARCHMENT);
  ellipse(img, 172, 132, 2, 2, ROOF_LO);
  line(img, 168, 129, 160, 122, WOOD_HI, 1);  // an arrow in it
  outline(img);
  return img;
}

Image monastery(const TeamShades& t, uint64_t seed) {
  Image img(192, 224);
  const int base = 208;
  ground_shadow(img, 100, base, 90, 12);
  brick_wall(img, 20, 112, 124, base - 112, seed);
  roof(img, 12, 70, 140, 46, 40, t.main, t.hi, t.lo);
  // The bell tower follows the nave and its roof because it stands in front: it starts at column
  // 136, while the nave wall runs to 143 and the roof to 151.
  brick_wall(img, 136, 60, 44, base - 60, seed + 3);
  cone_roof(img, 158, 8, 54, 52, t.main, t.hi, t.lo);
  // Bell opening and a rose window of gold glass.
  door(img, 150, 72, 16, 22);
  rect(img, 155, 80, 6, 6, GOLD);
  // The rose window and the door below it share the nave's centre column, 20 + 124 / 2 = 82.
  ellipse(img, 82, 134, 11, 11, OUTLINE);
  ellipse(img, 82, 134, 9, 9, GLASS);
  line(img, 73, 134, 91, 134, WOOD_LO, 1);
  line(img, 82, 125, 82, 143, WOOD_LO, 1);
  door(img, 68, 156, 28, base - 156);
  window(img, 34, 150, 10, 20);
  window(img, 116, 150, 10, 20);
  wall_banner(img, 150, 118, 16, 30, t);
  // A gold finial on the bell tower.
  rect(img, 157, 2, 2, 7, GOLD);
  rect(img, 154, 4, 8, 2, GOLD);
  outline(img);
  return img;
}

Image tower(const TeamShades& t, uint64_t seed) {
  Image img(128, 256);
  const int base = 240;
  ground_shadow(img, 66, base, 46, 10);
  brick_wall(img, 30, 84, 68, base - 84, seed);
  // The battlements are 76 px wide on a 68 px wall, so the top juts out 4 px on each side; the
  // dark strip marks its lower edge.
  battlements(img, 26, 84, 76, 8);
  rect(img, 26, 84, 76, 6, STONE_LO);
  cone_roof(img, 64, 20, 84, 58, t.main, t.hi, t.lo);
  window(img, 58, 104, 10, 16);
  window(img, 58, 146, 10, 16);
  wall_banner(img, 38, 100, 12, 26, t);
  door(img, 50, 198, 28, base - 198);
  banner(img, 63, 22, 14, t, 5);
  outline(img);
  return img;
}

// --- goblin buildings --------------------------------------------------------

void hut_body(Image& img, int cx, int base, int w, int wall_h, int roof_h, int frame, uint64_t seed) {
  // Draws the hut shared by the goblin house, tower and animated hut, centred on cx and standing
  // on base. The torch is the one part that depends on frame. Boards and roof patches come from
  // hash_noise on the seed, so they stay put from frame to frame.
  const int x = cx - w / 2;
  // Crooked plank walls.
  for (int xx = x; xx < x + w; ++xx) {
    const int plank = (xx - x) / 7;
    // Each 7 px board rises up to 4 px above wall_h, by an amount fixed by its number. The roof is
    // painted later and covers the uneven tops.
    const int lift = static_cast<int>(hash_noise(seed, plank, 0) % 5);
    Color c = (plank % 2 == 0) ? WOOD : mix(WOOD, WOOD_LO, 90);
    if ((xx - x) % 7 == 6) c = WOOD_LO;
    img.fill_rect(xx, base - wall_h - lift, 1, wall_h + lift, c);
  }
  rect(img, x + w - 4, base - wall_h, 4, wall_h, WOOD_LO);
  // A hide-and-thatch cone roof with stitched patches and poles poking out.
  const int top = base - wall_h - roof_h;
  // The poles cross at the tip. They go in before the roof, so that just their upper ends show.
  line(img, cx - 6, top - 7, cx + 2, top + 10, WOOD_LO, 3);
  line(img, cx + 8, top - 6, cx - 1, top + 10, WOOD_LO, 3);
  for (int yy = top; yy < base - wall_h + 6; ++yy) {
    // The roof widens evenly from the tip. On its last row the fraction is (roof_h + 6) / (roof_h
    // + 6), giving w / 2 + 10, so the eaves reach 10 px past each wall: 56 from the centre for a
    // hut 92 wide.
    const int span = (w / 2 + 10) * (yy - top + 1) / (roof_h + 6);
    for (int xx = cx - span; xx <= cx + span; ++xx) {
      Color c = ((yy - top) / 6 % 2 == 0) ? THATCH : mix(THATCH, THATCH_LO, 100);
      // Light falls from the left: the outer quarter on that side is paler, the one on the right
      // darker.
      if (xx < cx - span / 2) c = mix(c, WOOL, 50);
      if (xx > cx + span / 2) c = THATCH_LO;
      // Noise is taken per block of 10 x 9 px, not per pixel, so about one block in seven turns
      // into a whole patch of hide. This overrides the shading above and therefore picks its own
      // darker tone on the right.
      if ((hash_noise(seed, xx / 10, (yy - top) / 9) % 7) == 0) c = (xx > cx + span / 2) ? HIDE_LO : HIDE;
      img.set(xx, yy, c);
    }
  }
  // Door of hide on a frame, a skull above it and a torch.
  const int dw = w / 4;
  // The door is 34 px high whatever wall_h is. On the tower's hut, with walls of 24, it rises past
  // the eaves, so it has to follow the roof.
  rect(img, cx - dw / 2 - 2, base - 34, dw + 4, 34, WOOD_LO);
  rect(img, cx - dw / 2, base - 32, dw, 32, DARK);
  rect(img, cx - dw / 2, base - 32, dw / 2, 26, HIDE_LO);
  skull(img, cx, base - wall_h + 4);
  torch(img, x + w + 2, base - 30, frame);
}

Image goblin_house(uint64_t seed) {
  Image img(128, 160);
  const int base = 144;
  ground_shadow(img, 66, base, 56, 10);
  // A single picture, so frame stays 0 and the torch does not move.
  hut_body(img, 60, base, 92, 44, 60, 0, seed);
  outline(img);
  return img;
}

Image goblin_tower(uint64_t seed) {
  // The callback paints the whole picture once for each frame f, 0 to 3. Whatever must stand still
  // may depend on the seed alone; f moves the flames and the flag.
  return frame_sheet(4, 256, 192, [seed](Image& img, int f) {
    const int base = 176, cx = 128;
    ground_shadow(img, cx + 4, base, 64, 10);
    // Four stilts braced with cross beams.
    for (int lx : {cx - 48, cx - 20, cx + 18, cx + 44}) rect(img, lx, 84, 6, base - 84, WOOD_LO);
    rect(img, cx - 48, 84, 4, base - 84, WOOD);
    line(img, cx - 46, 100, cx + 46, 150, WOOD, 3);
    line(img, cx + 46, 100, cx - 46, 150, WOOD, 3);
    // A ladder up the front.
    rect(img, cx - 8, 84, 3, base - 84, WOOD_HI);
    rect(img, cx + 6, 84, 3, base - 84, WOOD_HI);
    for (int y = 92; y < base; y += 10) rect(img, cx - 8, y, 17, 2, WOOD);
    // The platform and the lookout hut on it.
    plank_wall(img, cx - 60, 76, 120, 10, false);
    // The hut stands at row 78, 2 px into the platform, which starts at 76. Its roof tip is then
    // at row 12 and the poles end near row 5, just inside the picture.
    hut_body(img, cx, 78, 76, 24, 42, f, seed);
    // A tattered flag with a skull sign.
    const int wave = f % 2;
    rect(img, cx + 36, 10, 2, 36, WOOD_LO);
    polygon(img, {{cx + 38, 12}, {cx + 60, 14 + wave}, {cx + 54, 20}, {cx + 60, 27 - wave}, {cx + 38, 28}}, CAP);
    // f + 1 keeps this torch out of step with the one on the hut.
    torch(img, cx - 58, 64, f + 1);
    outline(img);
  });
}

Image cave(uint64_t seed) {
  return frame_sheet(4, 192, 160, [seed](Image& img, int f) {
    // The base line is 9 px above the bottom here, not 16, for this picture's own draw scale.
    const int base = 160 - 9;
    ground_shadow(img, 98, base, 88, 10);
    // A mound of rock boulders, lit from the upper left.
    Rng rng(seed);
    shaded_ellipse(img, 96, base - 44, 86, 48, STONE, STONE_HI, STONE_LO);
    // rng is seeded afresh inside the callback, so the boulders fall in the same places in every
    // frame; one generator shared by the frames would make the rock jump. A boulder whose centre
    // lies outside the slightly smaller ellipse is dropped, so up to nine are drawn.
    for (int i = 0; i < 9; ++i) {
      const int bx = 20 + static_cast<int>(rng.randi_range(0, 150));
      const int by = base - 20 - static_cast<int>(rng.randi_range(0, 70));
      const int r = static_cast<int>(rng.randi_range(10, 22));
      if (in_ellipse(bx, by, 96, base - 44, 84, 46)) shaded_ellipse(img, bx, by, r, r * 3 / 4, STONE, STONE_HI, STONE_LO);
    }
    rect(img, 10, base - 4, 174, 4, STONE_LO);
    // The mound's centre is 44 above the base line and its radius 48, so it hangs 4 rows below.
    // This cuts it off level, but wipes the lower part of the shadow too, which is why the shadow
    // is drawn again.
    img.fill_rect(0, base, 192, 160 - base, TRANSPARENT);
    ground_shadow(img, 98, base, 88, 10);
    // Moss on top.
    for (int x = 40; x < 150; ++x)
      for (int y = base - 96; y < base - 78; ++y)
        if ((hash_noise(seed, x / 3, y / 3) & 3) == 0) set_if_opaque(img, x, y, MOSS);
    // The cave mouth framed by beams, torches at both sides.
    ellipse(img, 96, base - 20, 30, 34, DARK);
    // The mouth's ellipse reaches 14 rows under the base line; this cuts it flat at the ground.
    img.fill_rect(60, base, 72, 20, TRANSPARENT);
    line(img, 66, base - 2, 74, base - 50, WOOD_LO, 5);
    line(img, 126, base - 2, 118, base - 50, WOOD_LO, 5);
    rect(img, 66, base - 54, 60, 6, WOOD);
    rect(img, 66, base - 54, 60, 2, WOOD_HI);
    skull(img, 96, base - 60);
    torch(img, 56, base - 36, f);
    torch(img, 134, base - 36, f + 2);
    // Eyes glinting in the dark on some frames.
    if (f == 1 || f == 2) {
      rect(img, 88, base - 24, 2, 2, GOLD_HI);
      rect(img, 100, base - 24, 2, 2, GOLD_HI);
    }
    outline(img);
  });
}

Image goblin_hut_anim(uint64_t seed) {
  return frame_sheet(4, 192, 192, [seed](Image& img, int f) {
    const int base = 192 - 23;
    ground_shadow(img, 100, base, 80, 12);
    hut_body(img, 96, base, 130, 60, 78, f, seed);
    // Smoke puffs rising from the roof hole.
    for (int i = 0; i < 3; ++i) {
      // Each puff climbs 6 px a frame and starts again at 30 after the top. Puff 1 goes 18, 12, 6
      // and then 30, and the three are spaced 12 px apart, so they do not all restart at once.
      const int y = 30 - ((f * 6 + i * 12) % 30);
      ellipse_blend(img, 90 + i * 4 + (f + i) % 2 * 2, y + 6, 6 + i, 5 + i, STONE_HI.with_alpha(110));
    }
    outline(img);
  });
}

Image mushroom_tower(uint64_t seed) {
  Image img(192, 224);
  const int base = 208;
  ground_shadow(img, 98, base, 70, 12);
  // The red cap with pale spots, then the stalk under it.
  shaded_ellipse(img, 96, 80, 84, 48, CAP, CAP_HI, CAP_LO);
  // The cap is a full ellipse from row 32 to 128; clearing from row 96 leaves a dome with a flat
  // underside. The stalk starts at that row, so it must be drawn after this.
  img.fill_rect(0, 96, 192, 40, TRANSPARENT);
  Rng rng(seed);
  for (int i = 0; i < 8; ++i) {
    const int sx = 30 + static_cast<int>(rng.randi_range(0, 130));
    const int sy = 46 + static_cast<int>(rng.randi_range(0, 40));
    // Tested against a smaller ellipse than the cap, to keep the centres of the spots off its
    // edge. Points that fail are dropped, so there may be fewer than eight.
    if (in_ellipse(sx, sy, 96, 80, 76, 42) && sy < 92) ellipse(img, sx, sy, 6, 4, STALK);
  }
  rect(img, 10, 92, 172, 4, CAP_LO);
  polygon(img, {{62, base}, {72, 96}, {120, 96}, {130, base}}, STALK);
  // Shades the right side of the stalk. Comparing with STALK keeps the shade inside the shape, and
  // the border moves right by one column every 10 rows, from 110 at the top, to follow the
  // widening foot. Door and window come later and are not touched.
  for (int y = 96; y < base; ++y)
    for (int x = 96; x < 132; ++x)
      if (img.get(x, y) == STALK && x > 110 + (y - 96) / 10) img.set(x, y, STALK_LO);
  rect(img, 72, 96, 48, 4, STALK_LO);  // in the cap's shadow
  door(img, 84, 164, 24, base - 164);
  window(img, 90, 118, 12, 14);
  // A crate of bombs at the foot.
  bevel_box(img, 134, 184, 26, 22, WOOD, WOOD_HI, WOOD_LO);
  ellipse(img, 142, 182, 6, 6, DARK);
  ellipse(img, 153, 183, 5, 5, DARK);
  line(img, 142, 176, 145, 171, PARCHMENT, 1);
  outline(img);
  return img;
}

Image hex_tree(uint64_t seed) {
  Image img(304, 336);
  const int base = 336 - 26;
  ground_shadow(img, 156, base, 110, 16);
  const Color bark = Color::hex("5a4a52"), bark_hi = Color::hex("7c6a70"), bark_lo = Color::hex("3a2e36");
  // Roots, trunk and bare twisted boughs.
  polygon(img, {{100, base}, {130, base - 30}, {126, 150}, {178, 150}, {176, base - 30}, {210, base}}, bark);
  polygon(img, {{126, base}, {140, base - 36}, {166, base - 36}, {180, base}}, bark_lo);
  // Bark grain: streaks 11 columns apart that shift one column left every 3 rows. Just pixels that
  // are exactly bark change, and the boughs, drawn in the same colour, come afterwards so that
  // they stay plain.
  for (int y = 150; y < base; ++y)
    for (int x = 120; x < 190; ++x)
      if (img.get(x, y) == bark && (x + y / 3) % 11 == 0) img.set(x, y, bark_lo);
  rect(img, 130, 150, 6, base - 180, bark_hi);
  auto bough = [&](int x0, int y0, int x1, int y1, int thick) {
    line(img, x0, y0, x1, y1, bark, thick);
    line(img, x0 - 1, y0 - 1, x1 - 1, y1 - 1, bark_hi, 1);
  };
  // Each group starts with a thick bough, and the thinner ones begin at the point where it ends.
  bough(140, 160, 60, 90, 12);
  bough(60, 90, 30, 40, 7);
  bough(60, 90, 90, 40, 6);
  bough(166, 156, 250, 80, 12);
  bough(250, 80, 276, 36, 7);
  bough(250, 80, 214, 30, 6);
  bough(152, 150, 150, 40, 10);
  bough(150, 40, 128, 14, 5);
  bough(150, 40, 176, 16, 5);
  // A glowing face and runes.
  ellipse(img, 140, 196, 6, 5, DARK);
  ellipse(img, 168, 196, 6, 5, DARK);
  ellipse(img, 140, 196, 3, 2, HEX_HI);
  ellipse(img, 168, 196, 3, 2, HEX_HI);
  polygon(img, {{138, 226}, {170, 226}, {162, 240}, {146, 240}}, DARK);
  Rng rng(seed);
  // Each rune is an upright and a crossbar that form a small plus sign at a random place on the
  // trunk.
  for (int i = 0; i < 6; ++i) {
    const int rx = 130 + static_cast<int>(rng.randi_range(0, 44));
    const int ry = 250 + static_cast<int>(rng.randi_range(0, 40));
    rect(img, rx, ry, 2, 6, HEX);
    rect(img, rx - 2, ry + 2, 6, 2, HEX);
  }
  // Charms hanging from the boughs.
  for (Pt p : {Pt{70, 96}, Pt{100, 118}, Pt{220, 104}, Pt{246, 86}, Pt{150, 70}}) {
    // A charm is a 22 px cord with a bead at its end. The starting points were set by hand to lie
    // on the boughs, so a bough that moves needs its charm moved with it.
    rect(img, p.x, p.y, 1, 22, BONE_LO);
    ellipse(img, p.x, p.y + 26, 5, 5, HEX);
    ellipse(img, p.x - 1, p.y + 25, 2, 2, HEX_HI);
  }
  outline(img);
  return img;
}

Image mushroom_hut(uint64_t seed) {
  Image img(128, 144);
  const int base = 128;
  ground_shadow(img, 66, base, 52, 10);
  const Color cap = Color::hex("8a5a9a"), cap_hi = Color::hex("b080c0"), cap_lo = Color::hex("5a3a6a");
  shaded_ellipse(img, 64, 66, 60, 38, cap, cap_hi, cap_lo);
  // The same cut as on the mushroom tower: the cap would reach row 104, and clearing from row 78
  // gives it a flat underside before the stalk goes in.
  img.fill_rect(0, 78, 128, 40, TRANSPARENT);
  rect(img, 6, 74, 116, 4, cap_lo);
  Rng rng(seed);
  for (int i = 0; i < 5; ++i) {
    const int sx = 20 + static_cast<int>(rng.randi_range(0, 88));
    const int sy = 38 + static_cast<int>(rng.randi_range(0, 26));
    if (in_ellipse(sx, sy, 64, 66, 52, 32) && sy < 72) ellipse(img, sx, sy, 4, 3, STALK);
  }
  polygon(img, {{28, base}, {34, 78}, {94, 78}, {100, base}}, STALK);
  rect(img, 84, 78, 14, base - 78, STALK_LO);
  // A darker band under the cap, as its shadow on the stalk.
  rect(img, 34, 78, 60, 3, STALK_LO);
  door(img, 52, 96, 24, base - 96);
  window(img, 38, 90, 8, 10);
  // Sacks of stores by the door.
  ellipse(img, 20, base - 8, 10, 9, HIDE);
  ellipse(img, 17, base - 11, 4, 3, HIDE_HI);
  ellipse(img, 108, base - 8, 9, 8, HIDE);
  outline(img);
  return img;
}

Image fence(uint64_t seed) {
  Image img(128, 128);
  (void)seed;
  // Top half: a gate between two posts; bottom half (rows 64..127): a long
  // run of rustic fence that composes beside other pictures.
  auto post = [&](int x, int y, int h) {
    // x and y give the top left of the 8 px shaft; the point rises 5 px above y.
    rect(img, x, y, 8, h, WOOD);
    rect(img, x, y, 2, h, WOOD_HI);
    rect(img, x + 6, y, 2, h, WOOD_LO);
    polygon(img, {{x, y}, {x + 4, y - 5}, {x + 8, y}}, WOOD_HI);
  };
  post(20, 12, 44);
  post(100, 12, 44);
  // Slats are 6 px wide every 8 px, so 2 px gaps remain, and x / 8 goes up by one each time, which
  // alternates the two tones.
  for (int x = 30; x < 98; x += 8) rect(img, x, 20, 6, 32, (x / 8) % 2 ? WOOD : WOOD_LO);
  line(img, 30, 22, 97, 50, WOOD_HI, 3);
  for (int x : {4, 42, 80, 116}) post(x, 78, 46);
  for (int y : {88, 106}) {
    // The rails run the full 128 px from edge to edge, so that pieces set side by side join up.
    rect(img, 0, y, 128, 6, WOOD);
    rect(img, 0, y, 128, 2, WOOD_HI);
    rect(img, 0, y + 5, 128, 1, WOOD_LO);
  }
  outline(img);
  return img;
}

// --- ruins -----------------------------------------------------------------------

Image ruin(std::string_view kind, uint64_t seed) {
  Rng rng(seed);
  // Three kinds are told apart, and any other name gets the common small ruin, never an empty
  // image. The castle has a 320 x 176 canvas, the tower 128 x 144, the rest 128 x 112.
  const bool big = kind == "castle", tall = kind == "tower", goblin = kind == "goblin_house";
  const int w = big ? 320 : 128, h = big ? 176 : (tall ? 144 : 112);
  Image img(w, h);
  const int base = h - 16;
  // Scorched ground.
  ellipse_blend(img, w / 2 + 4, base, w / 2 - 6, big ? 16 : 12, DARK.with_alpha(0x50));
  if (goblin) {
    // Seven burnt poles start 13 px apart, each leaning up to 18 px to either side.
    for (int i = 0; i < 7; ++i) {
      const int x = 20 + i * 13;
      charred_beam(img, x, base - 4, x + static_cast<int>(rng.randi_range(-18, 18)),
                   base - 20 - static_cast<int>(rng.randi_range(0, 34)));
    }
    ellipse(img, 64, base - 6, 40, 10, HIDE_LO);
    ellipse(img, 56, base - 8, 20, 5, THATCH_LO);
    skull(img, 70, base - 14);
  } else {
    // Broken wall stubs: towers stand higher than the walls between them.
    struct Stub {
      int x, w, top;
    };
    std::vector<Stub> stubs;
    // Each stub is left column, width and top row, so a smaller top means a taller piece of wall.
    if (big) stubs = {{20, 60, 30}, {96, 56, 86}, {130, 60, 20}, {196, 40, 90}, {250, 56, 44}};
    else if (tall) stubs = {{32, 64, 16}};
    else stubs = {{18, 44, 40}, {66, 44, 56}};
    for (const Stub& st : stubs) {
      // Each stub is built on an image of its own because break_top() clears whole columns. The
      // castle's second and third stubs share columns 130 to 151, so on a common image breaking
      // one would cut into the other.
      Image wall(w, h);
      brick_wall(wall, st.x, st.top, st.w, base - st.top, seed + static_cast<uint64_t>(st.x));
      // The break goes at most 30 rows deep and leaves at least 16 rows of wall. For the small
      // ruin's second stub, top 56 and base 96, the limit is 80 and not 86.
      break_top(wall, st.x, st.w, st.top, std::min(base - 16, st.top + 30), rng);
      img.blit(wall, 0, 0, w, h, 0, 0, true);
    }
    // A dark gap where the door was, and fallen charred beams.
    const int gx = big ? 146 : (tall ? 50 : 52);
    door(img, gx, base - 34, 28, 34);
    // Blackens the inside of the door picture and leaves its 2 px frame at the top and sides.
    img.fill_rect(gx + 2, base - 32, 24, 32, DARK);
    for (int i = 0; i < (big ? 4 : 2); ++i) {
      const int bx = 10 + static_cast<int>(rng.randi_range(0, w - 60));
      charred_beam(img, bx, base - 4, bx + 30 + static_cast<int>(rng.randi_range(0, 16)),
                   base - 12 - static_cast<int>(rng.randi_range(0, 16)));
    }
  }
  // Rubble comes after walls and beams, so that it covers their feet.
  rubble(img, 14, base + 2, w - 28, rng, big ? 24 : 10);
  outline(img);
  return img;
}

}  // namespace

// Names must match exactly. An unknown one, and that includes the goblin names, gives an empty
// Image, which the caller has to expect.
Image draw_building(std::string_view kind, const TeamShades& team, uint64_t seed) {
  if (kind == "castle") return castle(team, seed);
  if (kind == "house1") return house(1, team, seed);
  if (kind == "house2") return house(2, team, seed);
  if (kind == "house3") return house(3, team, seed);
  if (kind == "barracks") return barracks(team, seed);
  if (kind == "archery") return archery(team, seed);
  if (kind == "monastery") return monastery(team, seed);
  if (kind == "tower") return tower(team, seed);
  return {};
}

// These take no team colours. goblin_tower, cave_anim and goblin_hut_anim return sheets of four
// frames and the others one picture, so the caller must know which it asked for. An unknown name
// gives an empty Image.
Image draw_goblin_building(std::string_view name, uint64_t seed) {
  if (name == "goblin_house") return goblin_house(seed);
  if (name == "goblin_tower") return goblin_tower(seed);
  if (name == "cave_anim") return cave(seed);
  if (name == "goblin_hut_anim") return goblin_hut_anim(seed);
  if (name == "mushroom_tower") return mushroom_tower(seed);
  if (name == "hex_tree") return hex_tree(seed);
  if (name == "mushroom_hut") return mushroom_hut(seed);
  if (name == "fence") return fence(seed);
  return {};
}

Image draw_ruin(std::string_view kind, uint64_t seed) { return ruin(kind, seed); }

}  // namespace ewt::stand_in_world
