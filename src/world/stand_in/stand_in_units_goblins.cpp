// The goblin faction's sheets, the goblin bandits and their pigs and cannon.
#include <string>

#include "world/stand_in/stand_in_units_parts.h"

namespace ewt::stand_in {

namespace {

StandInPicture pic_of(const std::string& path, int frame, std::vector<int> rows, int feet, const std::string& group,
                      bool fixed) {
  return sheet_pic(path, frame, frame, std::move(rows), feet, group, fixed);
}

// Pose of a goblin's animation: 0 idle, 1 run, 2 attack.
using GoblinPose = Pose (*)(int anim, int i, int n);

// The attack spreads its seven key poses over however many frames the row has, so the first and
// last are both reached. Six frames pick keys 0, 1, 2, 3, 4 and 6, leaving out key 5; seven frames
// use them all. A single frame takes key 0, which also avoids dividing by zero.
Pose swing_pose(int anim, int i, int n) {
  if (anim == 0) return holding(idle_pose(i, n), 35, 150);
  if (anim == 1) {
    Pose p = run_pose(i, n);
    // The held item keeps a fixed 120 degrees to the arm, so both swing together through the
    // stride.
    p.item_deg = p.arm + 120;
    return p;
  }
  static constexpr int ARM[7] = {200, 225, 235, 120, 70, 55, 90};
  static constexpr int ITEM[7] = {210, 240, 250, 140, 75, 60, 130};
  static constexpr int LEAN[7] = {-1, -2, -2, 2, 3, 3, 1};
  const int k = n <= 1 ? 0 : i * 6 / (n - 1);
  Pose p;
  p.arm = ARM[k];
  p.item_deg = ITEM[k];
  p.lean = LEAN[k];
  // The feet and the dip follow the lean instead of having tables of their own: the step starts
  // with key 3, when the lean turns positive, and the dip lasts only for keys 4 and 5, where the
  // lean is 3.
  p.step = p.lean > 0 ? 2 : 0;
  p.bob = p.lean > 2 ? 1 : 0;
  p.flame = i;
  return p;
}

// The weapon stays near level while the body does the work: the lean goes from -3 at key 1 to 5 at
// key 3. Key 1 also tips the weapon to 105 degrees for the pull back. With six frames each frame
// gets its own key.
Pose thrust_pose(int anim, int i, int n) {
  if (anim == 0) return holding(idle_pose(i, n), 30, 165);
  if (anim == 1) return holding(run_pose(i, n), 60, 110);
  static constexpr int ARM[6] = {40, 25, 90, 100, 95, 55};
  static constexpr int LEAN[6] = {-1, -3, 4, 5, 3, 0};
  const int k = n <= 1 ? 0 : i * 5 / (n - 1);
  Pose p;
  p.arm = ARM[k];
  p.item_deg = k == 1 ? 105 : 93;
  p.lean = LEAN[k];
  p.step = p.lean > 0 ? 3 : -1;
  p.flame = i;
  return p;
}

Pose cast_pose(int anim, int i, int n) {
  if (anim == 0) return holding(idle_pose(i, n), 40, 178);
  if (anim == 1) return holding(run_pose(i, n), 45, 170);
  Pose p;
  // The cast rises over three frames and is then held. Arm goes 40, 70, 100, 130 while the item
  // tilts from 178 to 133, so frames 3 onwards share one pose.
  const int lift = std::min(i, 3);
  p.arm = 40 + lift * 30;
  p.item_deg = 178 - lift * 15;
  p.back_arm = lift * 35;
  p.lean = lift > 2 ? 2 : 0;
  return p;
}

Pose throw_pose(int anim, int i, int n) {
  if (anim == 0) {
    Pose p = idle_pose(i, n);
    p.arm = 60 + (i % 2) * 10;  // tossing the stick up and down
    p.item_deg = 160;
    return p;
  }
  if (anim == 1) {
    Pose p = run_pose(i, n);
    p.item_deg = 170;
    return p;
  }
  static constexpr int ARM[7] = {60, 200, 235, 250, 150, 90, 40};
  Pose p;
  // Frames map straight to keys here, without the stretching done in swing_pose and thrust_pose. A
  // row shorter than seven frames would therefore lose the end of the throw.
  p.arm = ARM[i % 7];
  p.item_deg = p.arm + 20;
  p.lean = i >= 4 ? 2 : -1;
  p.step = i >= 4 ? 2 : 0;
  p.flame = i;
  return p;
}

// What stays the same across one goblin's sheets. The frame size and feet are in final sheet
// pixels, whereas k says how many of those each drawn pixel becomes; a larger k gives a coarser
// figure, as for the troll with 3.
struct GoblinKind {
  const char* stem;
  int frame, feet, k;
  int counts[3];
  GoblinPose pose;
  bool throws;  // the held item leaves the hand late in the attack
};

// Serves both layouts. With several rows, the row number selects the animation; with a single row,
// anim_of_row0 does. The frame counts of the sheet come from rows, not from g.counts.
void add_goblin_figure(std::vector<SheetMaker>& out, const std::string& path, const GoblinKind& g, const Look& look,
                       std::vector<int> rows, bool fixed, const std::string& group, int anim_of_row0) {
  SheetMaker m;
  // Must be read before rows is moved into the picture on the next line, after which its size
  // can't be relied on.
  const bool sheet_rows = rows.size() > 1;
  m.pic = pic_of(path, g.frame, std::move(rows), g.feet, group, fixed);
  // Everything is captured by value because the maker is kept in the catalogue and runs long after
  // this call has returned.
  m.make = [g, look, sheet_rows, anim_of_row0](const StandInPicture& pic) {
    SheetStyle st;
    st.k = g.k;
    // The shadow grows with the figure: size 80 gives a radius of about 7, size 135 about 12.
    st.shadow_rx = scaled(9, look.size, 100);
    return make_sheet(pic, st, [&](Image& fig, Image&, int ox, int oy, int row, int i, int n) {
      const int anim = sheet_rows ? row : anim_of_row0;
      Pose p = g.pose(anim, i, n);
      Look l = look;
      // Works on a per-frame copy of the look, so emptying the hand does not carry over to other
      // frames. In the seven-frame attack, frames 5 and 6 are empty-handed.
      if (g.throws && anim == 2 && i >= 5) l.item = Item::none;
      draw_figure(fig, ox, oy, l, p);
    });
  };
  out.push_back(std::move(m));
}

// Parts are painted back to front, with the wheel last over the carriage. The ground line and the
// wheel height stay put; only x moves with the recoil.
void draw_cannon(Image& img, Image& over, int ox, int oy, int i) {
  auto part = [&](const TeamShades& s, const auto& build) {
    Mask m(img.width(), img.height());
    build(m);
    shade(img, m, s);
  };
  const TeamShades iron = shades_of(STONE_LO, STONE, mix(STONE_LO, OUTLINE, 128));
  // The gun jumps back two pixels on frame 2, is halfway home on frame 3 and at rest on frames 0
  // and 1. The offset must be added to every part of the gun, or that part would come loose.
  const int recoil = i == 2 ? -2 : (i == 3 ? -1 : 0);
  part(leather_shades(), [&](Mask& m) { m.round_rect(ox - 12 + recoil, oy - 9, 20, 6, 2); });
  part(iron, [&](Mask& m) {
    m.capsule({ox - 9 + recoil, oy - 12}, {ox + 11 + recoil, oy - 17}, 16);
    m.ellipse(ox - 10 + recoil, oy - 12, 5, 5);
  });
  part(shades_of(OUTLINE, OUTLINE, OUTLINE), [&](Mask& m) { m.ellipse(ox + 14 + recoil, oy - 18, 1, 2); });
  part(shades_of(GOLD_LO, GOLD, WOOD_LO), [&](Mask& m) { m.rect(ox + 3 + recoil, oy - 20, 2, 7); });
  part(wood_shades(), [&](Mask& m) { m.ellipse(ox - 3 + recoil, oy - 6, 5, 5); });
  img.set(ox - 3 + recoil, oy - 6, STEEL);
  // fuse spark at the back, a puff at the muzzle after the shot
  over.set(ox - 14 + recoil, oy - 15 - (i % 2), i % 2 == 0 ? FIRE_HI : FIRE);
  if (i == 2 || i == 3) {
    const Color puff = mix(WOOL, STONE, 80).with_alpha(i == 2 ? 220 : 140);
    Mask m(over.width(), over.height());
    // The puff leaves out the recoil, since it hangs in the air while the gun moves. From frame 2
    // to frame 3 it drifts from ox + 19 to ox + 22, widens from 3 to 4 and fades from alpha 220 to
    // 140.
    m.ellipse(ox + 19 + (i - 2) * 3, oy - 19, 3 + (i - 2), 3);
    if (i == 2) m.ellipse(ox + 16, oy - 18, 2, 2);
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x)
        if (m.at(x, y)) blend_px(over, x, y, puff);
    if (i == 2) over.set(ox + 15, oy - 18, FIRE_HI);
  }
}

}  // namespace

// Starts from a common leather-clad goblin and lets each kind override what differs. A name that
// matches no branch gets the plain goblin, without any error.
Look goblin_look(std::string_view kind) {
  Look l;
  l.goblin = true;
  l.skin = goblin_skin_shades();
  l.tunic = leather_shades();
  l.legs = shades_of(mix(WOOD_LO, OUTLINE, 60), WOOD_LO, OUTLINE);
  l.boots = boot_shades();
  l.hair = hair_shades();
  l.team = cloth_red_shades();
  l.size = 80;  // the head stays under the health bar, 72 px above the feet
  if (kind == "scavenger") {
    l.item = Item::knife;
    l.head = Head::hat;
    l.quiver = true;  // the loot sack's straps
  } else if (kind == "torch" || kind == "bandit_torch") {
    l.item = Item::torch;
    l.tunic = kind == "torch" ? cloth_red_shades() : leather_shades();
    l.head = kind == "torch" ? Head::bare : Head::bandana;
  } else if (kind == "shaman") {
    l.tunic = shades_of(TEAM_PURPLE.main, TEAM_PURPLE.hi, TEAM_PURPLE.lo);
    l.team = shades_of(GOLD, GOLD_HI, GOLD_LO);
    l.robe = true;
    l.head = Head::feathers;
    l.size = 74;  // the feathers too stay under the bar
    l.item = Item::skull_staff;
  } else if (kind == "gnoll") {
    // Clearing goblin takes this kind out of the goblin build, so the skin and hair shades set at
    // the top are replaced as well. The troll does the same for its skin.
    l.goblin = false;
    l.snout = true;
    l.skin = shades_of(SAND, mix(SAND, WHITE, 100), SAND_LO);
    l.hair = shades_of(CLIFF, mix(CLIFF, SAND, 128), CLIFF_LO);
    l.bare_chest = true;
    l.item = Item::bone;
    l.size = 86;
  } else if (kind == "spear") {
    l.item = Item::spear;
    l.head = Head::helmet;
    l.size = 110;
  } else if (kind == "troll") {
    l.goblin = false;
    l.tusks = true;
    l.skin = shades_of(mix(GOBLIN_SKIN, STONE, 128), mix(GOBLIN_SKIN, STONE_HI, 128), mix(GOBLIN_SKIN_LO, STONE_LO, 128));
    l.bare_chest = true;
    l.team = leather_shades();
    l.legs = leather_shades();
    l.item = Item::club;
    l.size = 135;
    l.fat = 4;
  } else if (kind == "tnt") {
    l.item = Item::dynamite;
    l.head = Head::bandana;
  } else if (kind == "pigrider") {
    l.item = Item::spear;
    l.head = Head::bandana;
  }
  return l;
}

// Draws the pig standing on oy and returns the seat for a rider. The seat is taken from by, so it
// rises and falls with the body, while the feet stay at the ground line.
Pt draw_pig(Image& img, int ox, int oy, int phase, bool running) {
  const TeamShades pink = shades_of(TEAM_RED.hi, mix(TEAM_RED.hi, WHITE, 110), mix(TEAM_RED.main, SKIN_LO, 100));
  const TeamShades far = shades_of(mix(TEAM_RED.hi, TEAM_RED.main, 128), TEAM_RED.hi, TEAM_RED.main);
  // Running phases 0 to 3 give swings of 0, 3, 0 and -3. Far and near legs get opposite signs, as
  // do front and back, so diagonal pairs move together.
  const int swing = running ? scaled(3, isin(phase * 90), 1024) : 0;
  const int bob = running ? (phase % 2 == 0 ? 0 : -1) : (phase % 3 == 2 ? 1 : 0);
  const int by = oy - 11 + bob;
  auto part = [&](const TeamShades& s, const auto& build) {
    Mask m(img.width(), img.height());
    build(m);
    shade(img, m, s);
  };
  part(far, [&](Mask& m) {
    m.capsule({ox - 7, by + 3}, {ox - 7 - swing, oy - 2}, 4);
    m.capsule({ox + 7, by + 3}, {ox + 7 + swing, oy - 2}, 4);
  });
  part(pink, [&](Mask& m) {
    m.ellipse(ox, by, 13, 8);
    m.ellipse(ox + 12, by - 2, 6, 6);
    m.round_rect(ox + 16, by - 2, 5, 5, 1);
    m.poly({{ox + 8, by - 6}, {ox + 9, by - 12}, {ox + 13, by - 7}});
  });
  part(pink, [&](Mask& m) {
    m.capsule({ox - 5, by + 3}, {ox - 5 + swing, oy - 2}, 4);
    m.capsule({ox + 9, by + 3}, {ox + 9 - swing, oy - 2}, 4);
  });
  Mask tail(img.width(), img.height());
  tail.capsule({ox - 13, by - 3}, {ox - 15, by - 5 - (phase % 2)}, 1);
  flat(img, tail, pink.lo);
  img.set(ox + 14, by - 3, OUTLINE);
  img.set(ox + 19, by, pink.lo);
  img.set(ox + 19, by + 1, pink.lo);
  return {ox - 1, by - 5};
}

void add_goblin_units(std::vector<SheetMaker>& out) {
  const std::string dir = "sprites/goblin_clan/";
  const GoblinKind kinds[] = {
      {"scavenger", 192, 132, 2, {6, 6, 6}, thrust_pose, false},
      {"torch", 192, 132, 2, {6, 6, 6}, swing_pose, false},
      {"shaman", 192, 136, 2, {6, 6, 6}, cast_pose, false},
      {"gnoll", 192, 134, 2, {6, 6, 6}, swing_pose, false},
      {"spear", 256, 186, 2, {6, 6, 6}, thrust_pose, false},
      {"troll", 384, 287, 3, {6, 6, 6}, swing_pose, false},
  };
  const char* anims[3] = {"idle", "run", "attack"};
  for (const GoblinKind& g : kinds) {
    const Look look = goblin_look(g.stem);
    for (int a = 0; a < 3; ++a)
      add_goblin_figure(out, dir + g.stem + "_" + anims[a] + ".png", g, look, {g.counts[a]}, false,
                        std::string("goblin_clan/") + g.stem, a);
  }
  // the pig rider and the pigs
  for (int a = 0; a < 3; ++a) {
    SheetMaker m;
    m.pic = pic_of(dir + "pigrider_" + anims[a] + ".png", 256, {6}, 154, "goblin_clan/pigrider", false);
    m.make = [a](const StandInPicture& pic) {
      SheetStyle st;
      st.shadow_rx = 15;
      const Look look = goblin_look("pigrider");
      return make_sheet(pic, st, [&](Image& fig, Image&, int ox, int oy, int, int i, int n) {
        // Six running frames are squeezed into four gait phases: 0, 0, 1, 2, 2, 3. The other
        // animations repeat phases 0 to 2, dipping on frames 2 and 5.
        const Pt seat = draw_pig(fig, ox, oy, a == 1 ? i * 4 / n : i % 3, a == 1);
        Pose p = thrust_pose(a, i, n);
        p.seated = true;
        // thrust_pose places feet for a standing figure, so its step and foot lifts are cleared
        // for a rider. The running bob goes too, because the seat already carries the pig's own
        // bounce.
        p.step = 0;
        p.lift_front = p.lift_back = 0;
        if (a == 1) p.bob = 0;
        draw_figure(fig, seat.x, seat.y, look, p);
      });
    };
    out.push_back(std::move(m));
  }
  for (int a = 0; a < 2; ++a) {
    SheetMaker m;
    m.pic = pic_of(dir + "pig_" + anims[a] + ".png", 192, {6}, 136, "goblin_clan/pig", false);
    m.make = [a](const StandInPicture& pic) {
      SheetStyle st;
      st.shadow_rx = 14;
      return make_sheet(pic, st, [&](Image& fig, Image&, int ox, int oy, int, int i, int n) {
        draw_pig(fig, ox, oy, a == 1 ? i * 4 / n : i, a == 1);
      });
    };
    out.push_back(std::move(m));
  }
  {
    SheetMaker m;
    m.pic = pic_of(dir + "cannon.png", 128, {4}, 104, "goblin_clan/cannon", false);
    m.make = [](const StandInPicture& pic) {
      SheetStyle st;
      st.shadow_rx = 14;
      return make_sheet(pic, st, [&](Image& fig, Image& over, int ox, int oy, int, int i, int) {
        draw_cannon(fig, over, ox, oy, i);
      });
    };
    out.push_back(std::move(m));
  }
  // the bandits' one-sheet goblins: rows idle, run, attack
  const GoblinKind torch{"torch", 192, 132, 2, {7, 6, 6}, swing_pose, false};
  // All three animations share one sheet, so the row number picks the animation and the final 0
  // has no effect. The first row is the longest and sets the sheet's width at seven cells; the
  // shorter rows end in blank cells.
  add_goblin_figure(out, "sprites/goblins/torch.png", torch, goblin_look("bandit_torch"), {7, 6, 6}, true, "goblins", 0);
  const GoblinKind tnt{"tnt", 192, 132, 2, {6, 6, 7}, throw_pose, true};
  add_goblin_figure(out, "sprites/goblins/tnt.png", tnt, goblin_look("tnt"), {6, 6, 7}, true, "goblins", 0);
}

}  // namespace ewt::stand_in
