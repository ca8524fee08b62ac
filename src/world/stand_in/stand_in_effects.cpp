// Missiles, effects, portraits and interface icons.
#include <string>

#include "core/rng.h"
#include "world/stand_in/stand_in_units_parts.h"

namespace ewt::stand_in {

namespace {

StandInPicture strip_pic(const std::string& path, int fw, int fh, int count, const std::string& group, bool fixed) {
  return sheet_pic(path, fw, fh, {count}, -1, group, fixed);
}

// A single picture is a one-frame sheet whose frame size is reported as 0.
StandInPicture single_pic(const std::string& path, int w, int h, const std::string& group) {
  // The frame size is still w by h here. It becomes 0 only when the result goes through add with
  // single set, so the two belong together.
  StandInPicture p = strip_pic(path, w, h, 1, group, false);
  return p;
}

// Stores the maker without calling it. With single set, the stored picture loses its frame size,
// so a maker that passes its picture on to make_sheet has to put the size back first, as the arrow
// and the cannonball do.
void add(std::vector<SheetMaker>& out, StandInPicture pic, std::function<Image(const StandInPicture&)> make,
         bool single = false) {
  SheetMaker m;
  m.pic = std::move(pic);
  m.make = std::move(make);
  if (single) {
    m.pic.frame_w = 0;
    m.pic.frame_h = 0;
  }
  out.push_back(std::move(m));
}

// Shapes laid translucently over a layer.
void glow(Image& img, const Mask& m, Color c) {
  // Each masked pixel is blended once per call, so overlapping shapes collected in one mask do not
  // build up, while separate calls do.
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.at(x, y)) blend_px(img, x, y, c);
}

// Starts from an empty mask on every call. All that one build callback puts is lit as a single
// shape with no rim at inner joins; a seam or a change of colour needs a second call, which paints
// over the first.
void part(Image& img, const TeamShades& s, const auto& build) {
  Mask m(img.width(), img.height());
  build(m);
  shade(img, m, s);
}

constexpr TeamShades FIRE_S{FIRE, FIRE_HI, FIRE_LO};
const TeamShades STONE_S{STONE, STONE_HI, STONE_LO};
// The first two shades are the same, so bone shows a dark rim at the lower right but no lit one.
const TeamShades BONE_S{WOOL, WOOL, WOOL_LO};

// ---- effects ----

void explosion(Image& over, int ox, int oy, int i, Rng& rng) {
  // Has to agree with the eight frames add_effects asks for: frames 0 to 3 are the fireball, 4 to
  // 7 the smoke, and sparks are left out of the last one.
  const int n = 8;
  if (i < 4) {
    const int r = 5 + i * 5;
    Mask outer(over.width(), over.height()), mid(over.width(), over.height()), core(over.width(), over.height());
    // Three discs painted from the outside in, each shifted a pixel further up and left, so the
    // bright core leans towards the light. The radius r runs 5, 10, 15, 20.
    outer.ellipse(ox, oy, r + 2, r + 1);
    mid.ellipse(ox - 1, oy - 1, r, r - 1);
    // The floor of 1 matters in frame 0, where r - 5 - i is 0 and r - 6 - i is -1, which ellipse
    // would ignore. By frame 3 the core is 12 by 11.
    core.ellipse(ox - 2, oy - 2, std::max(1, r - 5 - i), std::max(1, r - 6 - i));
    flat(over, outer, FIRE_LO);
    flat(over, mid, FIRE);
    flat(over, core, FIRE_HI);
  } else {
    // smoke clouds drifting up and thinning
    const int t = i - 4;
    // Alpha falls 220, 170, 120, 70 over the four smoke frames, so t must stay small enough to
    // keep it positive before the cast to uint8_t.
    const Color smoke = mix(STONE_LO, OUTLINE, 60).with_alpha(static_cast<uint8_t>(220 - t * 50));
    const Color smoke_hi = mix(STONE, WHITE, 40).with_alpha(static_cast<uint8_t>(200 - t * 45));
    for (int k = 0; k < 5; ++k) {
      // Five clouds 72 degrees apart. Each frame moves them 3 pixels outwards and lifts their
      // common centre by 3, while their radii shrink from 7 by 6 to 4 by 3.
      const Pt c = add({ox, oy - t * 3}, polar(10 + t * 3, k * 72 + 20));
      Mask m(over.width(), over.height()), hi(over.width(), over.height());
      m.ellipse(c.x, c.y, 7 - t, 6 - t);
      hi.ellipse(c.x - 2, c.y - 2, std::max(1, 4 - t), std::max(1, 3 - t));
      glow(over, m, smoke);
      glow(over, hi, smoke_hi);
    }
    // Painted after the clouds, so for one frame a last glow covers the middle between fireball
    // and smoke.
    if (t == 0) {
      Mask ember(over.width(), over.height());
      ember.ellipse(ox, oy, 8, 6);
      flat(over, ember, FIRE_LO);
    }
  }
  // flying sparks
  for (int k = 0; k < 10; ++k) {
    // The caller passes a generator in the same state for every frame, so spark k draws the same
    // direction and speed each time and only i moves it. Changing the number or order of draws
    // gives later sparks other paths.
    const int dir = static_cast<int>(rng.randi() % 360u);
    const int speed = 4 + static_cast<int>(rng.randi() % 4u);
    if (i >= n - 1) continue;
    // With speed 5 a spark is 8 pixels out in frame 0 and 23 in frame 3.
    const Pt p = add({ox, oy}, polar(8 + i * speed, dir));
    over.set(p.x, p.y, k % 2 == 0 ? FIRE_HI : FIRE);
    over.set(p.x + 1, p.y, FIRE_LO);
  }
}

void splash(Image& over, int ox, int oy, int i, Rng& rng) {
  const Color water = WATER_HI, foam = FOAM;
  // a spreading foam ring on the water
  const int r = 4 + i * 3;
  Mask ring(over.width(), over.height()), hole(over.width(), over.height());
  // The height is about a third of the width, so the ring seems to lie flat on the water. The hole
  // is cut before blending, which leaves whatever is inside the ring untouched.
  ring.ellipse(ox, oy + 6, r + 2, (r + 2) / 3 + 1);
  hole.ellipse(ox, oy + 6, r, r / 3);
  ring.cut(hole);
  glow(over, ring, foam.with_alpha(static_cast<uint8_t>(240 - i * 30)));
  // droplets thrown up, falling back
  for (int k = 0; k < 9; ++k) {
    // Sideways speed is -4 to 4 and upward speed 6 to 10, drawn again alike in every frame because
    // the generator restarts from the same state.
    const int vx = static_cast<int>(rng.randi() % 9u) - 4;
    const int vy = 6 + static_cast<int>(rng.randi() % 5u);
    const int x = ox + vx * (i + 1);
    // A throw with gravity, with i + 1 as the time. For vy = 6 the drop is 5 pixels above its
    // start at time 1, 9 at time 3, and level again at time 6, which is frame 5.
    const int y = oy + 4 - vy * (i + 1) + (i + 1) * (i + 1);
    // In the last of the seven frames just the foam ring is left.
    if (i >= 6) continue;
    Mask d(over.width(), over.height());
    d.ellipse(x, y, 1, 1 + (k % 2));
    flat(over, d, k % 3 == 0 ? foam : water);
  }
  if (i < 3) {
    Mask col(over.width(), over.height());
    // Centre and half height change together, so the foot stays at oy + 2 while the top climbs
    // from oy - 6 to oy - 18 in three frames.
    col.ellipse(ox, oy - 2 - i * 3, 3, 4 + i * 3);
    glow(over, col, water.with_alpha(200));
  }
}

void dead_mark(Image& fig, Image& over, int ox, int oy, int i) {
  // a puff of dust, then a small skull that rises and fades
  if (i <= 2) {
    Mask puff(over.width(), over.height());
    // The four puffs share one mask, so they blend as one cloud without darker overlaps.
    for (int k = 0; k < 4; ++k) {
      const Pt c = add({ox, oy + 6}, polar(4 + i * 3, k * 90 + 45));
      puff.ellipse(c.x, c.y, 4 + i, 3 + i);
    }
    glow(over, puff, mix(SAND, WHITE, 60).with_alpha(static_cast<uint8_t>(200 - i * 50)));
  }
  if (i >= 1) {
    // Rises 2 pixels a frame from frame 1 and stops at 8 in frame 4, just before the fade begins.
    const int rise = std::min(i, 4) * 2;
    const int y = oy - rise;
    // The skull gets an image of its own so that outline traces only the skull and the fade below
    // does not touch the dust already in over.
    Image skull(fig.width(), fig.height());
    part(skull, BONE_S, [&](Mask& m) {
      m.ellipse(ox, y - 2, 7, 6);
      m.round_rect(ox - 4, y + 2, 9, 5, 1);
    });
    // Eyes, nose and tooth gaps are painted after the bone shading and before the outline.
    Mask holes(fig.width(), fig.height());
    holes.ellipse(ox - 3, y - 1, 1, 2).ellipse(ox + 3, y - 1, 1, 2);
    holes.rect(ox, y + 2, 1, 2);
    holes.rect(ox - 2, y + 5, 1, 2).rect(ox + 2, y + 5, 1, 2);
    flat(skull, holes, OUTLINE);
    outline(skull);
    // Full strength up to frame 4, then 70 less in frame 5 and 140 less in frame 6, so an opaque
    // pixel ends at 115. The outline has to be drawn before this, since it only counts pixels with
    // alpha above 127.
    const int fade = i >= 5 ? (i - 4) * 70 : 0;
    for (int yy = 0; yy < skull.height(); ++yy)
      for (int xx = 0; xx < skull.width(); ++xx) {
        Color c = skull.get(xx, yy);
        if (c.a == 0) continue;
        // The subtraction is done as int and floored at 0; a negative value cast to uint8_t would
        // wrap round to a strong alpha.
        c.a = static_cast<uint8_t>(std::max(0, c.a - fade));
        blend_px(over, xx, yy, c);
      }
  }
}

void dust(Image& over, int ox, int oy, int i) {
  const int n = 6;
  // Dividing by n + 1 rather than n keeps the last of the six frames visible: at i = 5 the alpha
  // is 220 - 157 = 63.
  const Color c = mix(SAND, WHITE, 50).with_alpha(static_cast<uint8_t>(220 - i * 220 / (n + 1)));
  const Color lo = SAND_LO.with_alpha(static_cast<uint8_t>(200 - i * 200 / (n + 1)));
  for (int k = 0; k < 3; ++k) {
    // The directions are 240, 300 and 360 degrees: back and up, back and down, and straight down,
    // so the dust trails behind a figure facing +x.
    const Pt p = add({ox, oy + 4}, polar(2 + i * 2, 240 + k * 60));
    Mask m(over.width(), over.height()), s(over.width(), over.height());
    m.ellipse(p.x, p.y - i / 2, 3 + i / 2, 2 + i / 2);
    s.ellipse(p.x + 1, p.y - i / 2 + 1, 3 + i / 2, 2 + i / 2);
    s.cut(m);
    glow(over, m, c);
    glow(over, s, lo);
  }
}

void fire(Image& fig, int ox, int oy, int i, int variant, Rng& rng) {
  // tongues of flame around a glowing base, each with its own flicker
  const int tongues = 2 + variant;
  for (int k = 0; k < tongues; ++k) {
    // Slots are 4 pixels apart, each with a jitter of -3 to 3; three tongues have slots -4, 0 and
    // 4.
    const int off = static_cast<int>(rng.randi() % 7u) - 3 + (k - tongues / 2) * 4;
    const int phase = static_cast<int>(rng.randi() % 8u);
    // The cycle is as long as the strip, eight frames, so whatever phase a tongue starts with,
    // frame 7 runs on into frame 0 without a jump.
    const int t = (i + phase) % 8;
    // Height goes up and down by one pixel a frame, 0 to 4 and back, on top of a base that grows
    // with the variant: 7 to 11 for variant 0.
    const int h = 7 + variant * 2 + (t < 4 ? t : 8 - t);
    const int sway = (t % 4 == 1) ? 1 : ((t % 4 == 3) ? -1 : 0);
    part(fig, FIRE_S, [&](Mask& m) {
      m.ellipse(ox + off, oy - 3, 3, 3);
      // The right corner is at +4 and the left at -3 because poly fills up to but not including
      // its right edge; the flame thus matches the disc, which covers -3 to 3.
      m.poly({{ox + off - 3, oy - 3}, {ox + off + sway, oy - 3 - h}, {ox + off + 4, oy - 3}});
    });
    Mask core(fig.width(), fig.height());
    core.ellipse(ox + off, oy - 3, 1, 2);
    flat(fig, core, FIRE_HI);
  }
  // A loose spark in about one frame of three; adding the variant shifts which ones, so variant 0
  // has it in frames 0, 3 and 6 and variant 1 in frames 2 and 5.
  if ((i + variant) % 3 == 0) fig.set(ox + 2, oy - 14 - variant * 2, FIRE_HI);
}

void heal(Image& over, int ox, int oy, int i) {
  const Color green = LEAF_HI, light = mix(LEAF_HI, WHITE, 128);
  const int r = 8 + i * 2;
  Mask ring(over.width(), over.height()), hole(over.width(), over.height());
  ring.ellipse(ox, oy + 8, r, r / 3 + 1);
  hole.ellipse(ox, oy + 8, r - 2, r / 3 - 1);
  ring.cut(hole);
  // Over the ten frames the ring widens from radius 8 to 26 while its alpha drops from 220 to 58.
  glow(over, ring, green.with_alpha(static_cast<uint8_t>(std::max(40, 220 - i * 18))));
  for (int k = 0; k < 5; ++k) {
    const int x = ox - 10 + k * 5;
    // Each plus climbs 3 pixels a frame and jumps back to the bottom after 24. The k * 7 staggers
    // them: the one with k = 3 starts at height 21 and is back at 0 in frame 1.
    const int y = oy + 6 - ((i * 3 + k * 7) % 24);
    const Color c = k % 2 == 0 ? green : light;
    Mask plus(over.width(), over.height());
    plus.rect(x - 2, y, 5, 1).rect(x, y - 2, 1, 5);
    if (i < 10) flat(over, plus, c);
  }
}

// ---- missiles ----

void stone_frame(Image& fig, int ox, int oy, int i) {
  std::vector<Pt> pts;
  static constexpr int R[6] = {6, 5, 6, 4, 6, 5};
  // The uneven radii keep the stone from being a regular hexagon, so the turn of 22 degrees per
  // frame can be seen.
  for (int k = 0; k < 6; ++k) pts.push_back(add({ox, oy}, polar(R[k], k * 60 + i * 22)));
  part(fig, STONE_S, [&](Mask& m) { m.poly(pts); });
}

void bone_frame(Image& fig, int ox, int oy, int i) {
  // Four steps of 45 degrees make half a turn. The bone looks the same from either end, so the
  // frame after 155 degrees would match the first at 20 and the strip loops.
  const int a = i * 45 + 20;
  const Pt e1 = add({ox, oy}, polar(6, a)), e2 = add({ox, oy}, polar(-6, a));
  part(fig, BONE_S, [&](Mask& m) {
    m.capsule(e1, e2, 2);
    for (const Pt e : {e1, e2}) {
      // Two knobs at each end, set 2 pixels to either side at right angles to the shaft.
      const Pt s1 = add(e, polar(2, a + 90)), s2 = add(e, polar(2, a - 90));
      m.ellipse(s1.x, s1.y, 2, 2).ellipse(s2.x, s2.y, 2, 2);
    }
  });
}

void dynamite_frame(Image& fig, Image& over, int ox, int oy, int i) {
  // Six frames of 60 degrees complete the turn. The two ends differ because of the fuse, so half a
  // turn would not loop here.
  const int a = i * 60;
  const Pt e1 = add({ox, oy}, polar(6, a)), e2 = add({ox, oy}, polar(-6, a));
  part(fig, shades_of(ROOF, ROOF_HI, ROOF_LO), [&](Mask& m) { m.capsule(e1, e2, 6); });
  Mask band(fig.width(), fig.height());
  // Runs across the stick at right angles and is painted after it, so the band lies on top.
  band.capsule(add({ox, oy}, polar(2, a + 90)), add({ox, oy}, polar(2, a - 90)), 1);
  flat(fig, band, WOOL);
  const Pt f = add(e1, polar(4, a + 30));
  Mask fuse(fig.width(), fig.height());
  fuse.capsule(e1, f, 0);
  flat(fig, fuse, WOOL_LO);
  // Sparks follow the fuse tip. They flicker with i % 2 and i % 3, a pattern that repeats every
  // six frames like the turn itself.
  over.set(f.x, f.y, FIRE_HI);
  over.set(f.x + (i % 2 == 0 ? 1 : -1), f.y - 1, FIRE);
  over.set(f.x, f.y - 1 - (i % 3 == 0 ? 1 : 0), FIRE_HI);
}

// ---- portraits ----

// A framed bust: backdrop, then the figure standing so its head is in view.
Image bust(const std::string& path, const Look& look_in, int head_y, uint64_t seed, bool vary) {
  // Everything is composed at 64 by 64 and doubled at the end, so one drawn pixel becomes a 2 by 2
  // block.
  Image pic(128, 128);
  Image layer(64, 64);
  Mask back(64, 64), rim(64, 64);
  rim.round_rect(1, 1, 62, 62, 8);
  // Set in by 2 pixels on each side, so painting it over the rim leaves a frame 2 pixels wide.
  back.round_rect(3, 3, 58, 58, 7);
  flat(layer, rim, PANEL_LO);
  shade(layer, back, shades_of(mix(PARCHMENT, SAND, 100), PARCHMENT, mix(SAND, SAND_LO, 128)), 2, 2);
  Look look = look_in;
  look.size = 190;
  look.off = Item::none;
  look.shield = false;
  // Only staffs, the torch, the lance and the spear stay in the hand; any other item is dropped,
  // as are the off-hand item and the shield above.
  if (look.item != Item::staff && look.item != Item::skull_staff && look.item != Item::torch && look.item != Item::lance &&
      look.item != Item::spear)
    look.item = Item::none;
  Rng rng(seed);
  if (vary) {
    const TeamShades hairs[4] = {hair_shades(), shades_of(GOLD_LO, GOLD, WOOD_LO), shades_of(OUTLINE, WOOD_LO, OUTLINE),
                                 shades_of(ROOF_LO, ROOF, OUTLINE)};
    // Draws come in a fixed order: hair, then beard, then skin. A draw added in between would
    // change the later picks of every varied portrait. A beard is only ever added, so one already
    // in the look stays.
    look.hair = hairs[rng.randi() % 4u];
    if (rng.randi() % 3u == 0) look.beard = true;
    if (rng.randi() % 2u == 0) look.skin = shades_of(mix(SKIN, SKIN_LO, 110), SKIN, mix(SKIN_LO, WOOD_LO, 90));
  }
  Image fig(64, 64);
  Pose p;
  p.arm = 30;
  p.item_deg = 175;
  p.back_arm = -10;
  // Works back from the wanted head height to the origin of the enlarged figure. For head_y 24 and
  // a human, 26 scaled by 190/100 is 49, giving 73, which lies below the 64-pixel layer, so the
  // lower body falls out of the picture.
  const int oy = head_y + scaled(look.goblin ? 25 : 26, look.size, 100);
  draw_figure(fig, 30, oy, look, p);
  Mask inside(64, 64);
  inside.round_rect(3, 3, 58, 58, 7);
  // Trims the figure to the panel before outlining. Parts left beyond the edge would count as
  // opaque neighbours and put ink on panel pixels the figure does not touch.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (!inside.at(x, y)) fig.set(x, y, TRANSPARENT);
  Image ink = fig;
  outline(ink);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const Color c = ink.get(x, y);
      // outline also inks the pixels just outside the trimmed edge; the second test drops those so
      // the frame stays whole.
      if (c.a != 0 && inside.at(x, y)) layer.set(x, y, c);
    }
  blit_scaled(pic, layer, 0, 0, 2);
  (void)path;
  return pic;
}

Image catapult_bust(const TeamShades& team) {
  // The catapult has its own layer, so the outline traces the machine alone and not the panel. Rim
  // and backdrop use the same sizes and shades as in bust and should be changed together.
  Image pic(128, 128), layer(64, 64), fig(64, 64);
  Mask back(64, 64), rim(64, 64);
  rim.round_rect(1, 1, 62, 62, 8);
  back.round_rect(3, 3, 58, 58, 7);
  flat(layer, rim, PANEL_LO);
  shade(layer, back, shades_of(mix(PARCHMENT, SAND, 100), PARCHMENT, mix(SAND, SAND_LO, 128)), 2, 2);
  draw_catapult(fig, 32, 54, 256, 0, true, team);
  outline(fig);
  layer.blit(fig, 0, 0, 64, 64, 0, 0, true);
  blit_scaled(pic, layer, 0, 0, 2);
  return pic;
}

// ---- icons ----

Image icon(int n) {
  // Icons are drawn on a 32 by 32 grid and doubled. The outline runs once after the switch, so it
  // goes round the whole icon and not between its parts.
  Image pic(64, 64), fig(32, 32);
  const TeamShades red = cloth_red_shades();
  const TeamShades steel = steel_shades();
  const TeamShades wood = wood_shades();
  const TeamShades gold = shades_of(GOLD, GOLD_HI, GOLD_LO);
  const TeamShades paper = shades_of(PARCHMENT, WHITE, SAND_LO);
  switch (n) {
    case 1:  // build: a hammer
      part(fig, wood, [](Mask& m) { m.capsule({8, 26}, {20, 12}, 4); });
      part(fig, steel, [](Mask& m) { m.capsule({14, 6}, {26, 16}, 12); });
      break;
    case 2:
      draw_load(fig, Load::wood, {16, 17}, 170);
      break;
    case 3:
      draw_load(fig, Load::gold, {16, 18}, 190);
      break;
    case 4:
      draw_load(fig, Load::meat, {14, 18}, 170);
      break;
    case 5:  // army: crossed swords
      // The second sword mirrors the first about x = 16. Each pass paints blade then guard, so the
      // second sword lies over the first.
      for (int s = 0; s < 2; ++s) {
        const Pt a = s == 0 ? Pt{6, 26} : Pt{26, 26}, b = s == 0 ? Pt{25, 5} : Pt{7, 5};
        part(fig, steel, [&](Mask& m) { m.capsule(a, b, 3); });
        const Pt g1 = s == 0 ? Pt{7, 19} : Pt{19, 19}, g2 = s == 0 ? Pt{13, 25} : Pt{25, 25};
        part(fig, gold, [&](Mask& m) { m.capsule(g1, g2, 2); });
      }
      break;
    case 6:  // population: two heads
      part(fig, leather_shades(), [](Mask& m) { m.ellipse(11, 24, 7, 6).ellipse(21, 25, 8, 6); });
      part(fig, skin_shades(), [](Mask& m) { m.ellipse(11, 13, 5, 5).ellipse(21, 14, 5, 5); });
      break;
    case 7:  // turn: a round arrow
      // Cutting the disc and the wedge turns the circle into an open ring. The arrowhead lies
      // inside that wedge, so it has to be added after the cut or it would be removed with it.
      part(fig, paper, [](Mask& m) {
        Mask hole(32, 32);
        m.ellipse(16, 16, 11, 11);
        hole.ellipse(16, 16, 6, 6);
        hole.poly({{16, 16}, {31, 16}, {31, 31}});
        m.cut(hole);
        m.poly({{23, 16}, {31, 16}, {27, 24}});
      });
      break;
    case 8:  // move or retreat: a banner on a pole
      part(fig, wood, [](Mask& m) { m.capsule({9, 4}, {9, 28}, 2); });
      part(fig, red, [](Mask& m) { m.poly({{10, 5}, {27, 8}, {22, 12}, {27, 17}, {10, 17}}); });
      break;
    case 9:  // close or stop: a cross
      // Both strokes share one mask, so no rim shows where they cross.
      part(fig, red, [](Mask& m) { m.capsule({8, 8}, {24, 24}, 9).capsule({24, 8}, {8, 24}, 9); });
      break;
    case 10:  // menu: three bars
      part(fig, paper, [](Mask& m) { m.round_rect(6, 7, 20, 4, 1).round_rect(6, 14, 20, 4, 1).round_rect(6, 21, 20, 4, 1); });
      break;
    // Takes number 11 from add_portraits, and any number without a case of its own.
    default:  // units: a little tree of three
      part(fig, wood, [](Mask& m) { m.capsule({16, 22}, {16, 12}, 1).capsule({8, 12}, {24, 12}, 1); });
      part(fig, gold, [](Mask& m) { m.ellipse(16, 24, 4, 4); });
      part(fig, paper, [](Mask& m) { m.ellipse(8, 9, 4, 4).ellipse(24, 9, 4, 4); });
      break;
  }
  outline(fig);
  blit_scaled(pic, fig, 0, 0, 2);
  return pic;
}

std::string two_digits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

}  // namespace

// Queues a maker for each effect and missile strip. The styles are captured by value because the
// makers live on in out after this function has returned.
void add_effects(std::vector<SheetMaker>& out) {
  SheetStyle fx;
  fx.shadow_rx = 0;
  fx.outlined = false;
  // Differs from fx in leaving outlined at its default.
  SheetStyle solid;
  solid.shadow_rx = 0;
  add(out, strip_pic("effects/explosion_01.png", 192, 192, 8, "effects", false), [fx](const StandInPicture& pic) {
    // The seed comes from the path, so a file gets the same sparks on every run, and renaming it
    // changes them.
    Rng rng(seed_of(pic.path.c_str()));
    return make_sheet(pic, fx, [&](Image&, Image& over, int ox, int oy, int, int i, int) {
      Rng r = rng;  // the same sparks fly on in every frame
      explosion(over, ox, oy, i, r);
    });
  });
  add(out, strip_pic("effects/water_splash.png", 192, 192, 7, "effects", false), [fx](const StandInPicture& pic) {
    const Rng rng(seed_of(pic.path.c_str()));
    return make_sheet(pic, fx, [&](Image&, Image& over, int ox, int oy, int, int i, int) {
      // A fresh copy for each frame, so splash draws the same drops every time and moves them by i
      // alone.
      Rng r = rng;
      splash(over, ox, oy, i, r);
    });
  });
  add(out, strip_pic("effects/dead.png", 128, 128, 7, "effects", true), [fx](const StandInPicture& pic) {
    return make_sheet(pic, fx, [&](Image& fig, Image& over, int ox, int oy, int, int i, int) { dead_mark(fig, over, ox, oy, i); });
  });
  add(out, strip_pic("effects/dust_01.png", 64, 64, 6, "effects", false), [fx](const StandInPicture& pic) {
    return make_sheet(pic, fx, [&](Image&, Image& over, int ox, int oy, int, int i, int) { dust(over, ox, oy, i); });
  });
  // File numbers 1 to 3 become variants 0 to 2, so fire_03 has the most tongues and the tallest
  // flames.
  for (int v = 1; v <= 3; ++v) {
    add(out, strip_pic("effects/fire_0" + std::to_string(v) + ".png", 64, 64, 8, "effects", false),
        [solid, v](const StandInPicture& pic) {
          const Rng rng(seed_of(pic.path.c_str()));
          return make_sheet(pic, solid, [&](Image& fig, Image&, int ox, int oy, int, int i, int) {
            Rng r = rng;
            fire(fig, ox, oy + 8, i, v - 1, r);
          });
        });
  }
  add(out, strip_pic("sprites/units/blue/monk/heal_effect.png", 192, 192, 10, "effects", false),
      [fx](const StandInPicture& pic) {
        return make_sheet(pic, fx, [&](Image&, Image& over, int ox, int oy, int, int i, int) { heal(over, ox, oy, i); });
      });
  add(
      out, single_pic("sprites/units/blue/archer/arrow.png", 48, 16, "missiles"),
      [solid](const StandInPicture& pic) {
        // add has set the stored frame size to 0, so a copy gets the real size back before
        // make_sheet uses it.
        StandInPicture p = pic;
        p.frame_w = 48;
        p.frame_h = 16;
        SheetStyle st = solid;
        st.k = 1;
        return make_sheet(p, st, [&](Image& fig, Image&, int ox, int oy, int, int, int) {
          Mask shaft(fig.width(), fig.height());
          shaft.rect(ox - 18, oy - 1, 32, 2);
          shade(fig, shaft, wood_shades(), 1, 1);
          // The head starts one column before the shaft ends and is painted over it, so no gap
          // shows between them.
          part(fig, steel_shades(), [&](Mask& m) { m.poly({{ox + 13, oy - 4}, {ox + 21, oy}, {ox + 13, oy + 4}}); });
          part(fig, shades_of(WOOL, WHITE, WOOL_LO), [&](Mask& m) {
            m.poly({{ox - 20, oy - 4}, {ox - 13, oy - 1}, {ox - 16, oy - 1}});
            m.poly({{ox - 20, oy + 4}, {ox - 13, oy + 1}, {ox - 16, oy + 1}});
          });
        });
      },
      true);
  add(out, strip_pic("sprites/siege/stone.png", 32, 32, 4, "missiles", true), [solid](const StandInPicture& pic) {
    return make_sheet(pic, solid, [&](Image& fig, Image&, int ox, int oy, int, int i, int) { stone_frame(fig, ox, oy - 1, i); });
  });
  add(out, strip_pic("sprites/siege/bone.png", 32, 32, 4, "missiles", true), [solid](const StandInPicture& pic) {
    return make_sheet(pic, solid, [&](Image& fig, Image&, int ox, int oy, int, int i, int) { bone_frame(fig, ox, oy - 1, i); });
  });
  add(
      out, single_pic("sprites/siege/cannonball.png", 24, 24, "missiles"),
      [solid](const StandInPicture& pic) {
        // The frame size is restored on a copy here too, for the same reason as with the arrow.
        StandInPicture p = pic;
        p.frame_w = 24;
        p.frame_h = 24;
        return make_sheet(p, solid, [&](Image& fig, Image&, int ox, int oy, int, int, int) {
          part(fig, shades_of(STONE_LO, STONE, mix(STONE_LO, OUTLINE, 128)), [&](Mask& m) { m.ellipse(ox, oy - 1, 4, 4); });
          // A single glint at the upper left, on the side the shading lights.
          fig.set(ox - 2, oy - 3, WHITE);
        });
      },
      true);
  add(out, strip_pic("sprites/goblins/dynamite.png", 64, 64, 6, "missiles", true), [solid](const StandInPicture& pic) {
    return make_sheet(pic, solid, [&](Image& fig, Image& over, int ox, int oy, int, int i, int) {
      dynamite_frame(fig, over, ox, oy - 1, i);
    });
  });
}

void add_portraits(std::vector<SheetMaker>& out) {
  // numbered human portraits: per clan colour lancer, warrior, archer, monk, peasant
  static constexpr const char* KINDS[5] = {"lancer", "warrior", "archer", "monk", "pawn"};
  for (int n = 1; n <= 25; ++n) {
    const std::string path = "ui/human_avatars/Avatars_" + two_digits(n) + ".png";
    // Numbers run through five kinds per folder: n = 8 gives 7 / 5 = 1 and 7 % 5 = 2, the archer
    // of the second folder. FOLDERS needs at least five entries.
    const TeamShades team = team_of_folder(FOLDERS[(n - 1) / 5]);
    const char* kind = KINDS[(n - 1) % 5];
    add(
        out, single_pic(path, 128, 128, "portraits"),
        [team, kind](const StandInPicture& pic) {
          // Varied by a seed from the path, so the same kind differs between files by more than
          // its team colours. bust sets its own 128 by 128 size and does not need the zeroed frame
          // size.
          return bust(pic.path, human_look(kind, team), 24, seed_of(pic.path.c_str()), true);
        },
        true);
  }
  for (const char* kind : {"berserker", "catapult", "king", "horseman"}) {
    for (int n = 1; n <= 5; ++n) {
      const std::string path = std::string("sprites/units/") + kind + "_avatar_" + std::to_string(n) + ".png";
      const TeamShades team = team_of_folder(FOLDERS[n - 1]);
      // Held as a std::string so that the comparison in the maker is by text and not by address.
      const std::string k = kind;
      add(
          out, single_pic(path, 128, 128, "portraits"),
          [team, k](const StandInPicture& pic) {
            // Must come before human_look, since the catapult is drawn by its own routine rather
            // than as a figure.
            if (k == "catapult") return catapult_bust(team);
            return bust(pic.path, human_look(k, team), 24, seed_of(pic.path.c_str()), false);
          },
          true);
    }
  }
  // Pairs the file name with the kind that goblin_look is asked for; the two can differ, as with
  // thief and scavenger.
  const struct {
    const char* file;
    const char* kind;
  } goblins[] = {{"thief", "scavenger"}, {"torch_goblin", "torch"}, {"hex_shaman", "shaman"},
                 {"spear_goblin", "spear"}, {"troll", "troll"},     {"gnoll", "gnoll"}};
  for (const auto& g : goblins) {
    const std::string kind = g.kind;
    add(
        out, single_pic(std::string("sprites/goblin_clan/") + g.file + "_avatar.png", 128, 128, "portraits"),
        [kind](const StandInPicture& pic) {
          Look l = goblin_look(kind);
          // The troll's head is placed 4 pixels lower than the other goblins' heads.
          return bust(pic.path, l, kind == "troll" ? 30 : 26, seed_of(pic.path.c_str()), false);
        },
        true);
  }
  // Numbers 1 to 10 have their own case in icon, and 11 falls to its default.
  for (int n = 1; n <= 11; ++n) {
    add(
        out, single_pic("ui/icons/Icon_" + two_digits(n) + ".png", 64, 64, "icons"),
        [n](const StandInPicture&) { return icon(n); }, true);
  }
}

}  // namespace ewt::stand_in
