/*
 * Paints a small side-view person as a stack of shapes in which later paint covers earlier paint,
 * so the order of the calls is the depth order. draw_figure works out the joints from the ground
 * point, the Look and the Pose, then paints from the far side to the near side, handing held
 * things to draw_item and a carried load to draw_load. Most lengths pass through a Body, which
 * scales them to the figure's size, and most shapes through part, which fills a mask and shades
 * it. No state is kept between calls.
 */
#include "world/stand_in/stand_in_figure.h"

#include <cstring>
#include <vector>

namespace ewt::stand_in {

namespace {

// Converts measures written for the standard body of size 100 to the size being drawn. Offsets of
// a pixel or two that bypass it stay the same at any size.
struct Body {
  int size;
  int s(int v) const { return scaled(v, size, 100); }
  // A squared radius grows with the square of the size: at size 200 a 3 becomes 3 * 40000 / 10000
  // = 12, which doubles the radius itself. The floor of 1 stops thin limbs and shafts from
  // shrinking to radius 0 on small figures.
  int r2(int v) const { return std::max(1, scaled(v, size * size, 10000)); }
};

constexpr TeamShades STEEL_S{STEEL, Color::rgba(0xe8, 0xec, 0xf0), STEEL_LO};
constexpr TeamShades WOOD_S{WOOD, WOOD_HI, WOOD_LO};
constexpr TeamShades GOLD_S{GOLD, GOLD_HI, GOLD_LO};
// Main and highlight are the same colour here, so bone shows only a darker side and no bright one.
constexpr TeamShades BONE_S{WOOL, WOOL, WOOL_LO};
constexpr TeamShades FIRE_S{FIRE, FIRE_HI, FIRE_LO};

// Runs build on an empty mask of the image's own size, so shapes use image coordinates directly.
// All that one build call adds is shaded as a single shape; things that need their own light and
// shadow must go into separate calls.
void part(Image& img, const TeamShades& s, const auto& build) {
  Mask m(img.width(), img.height());
  build(m);
  shade(img, m, s);
}

}  // namespace

TeamShades shades_of(Color main, Color hi, Color lo) { return {main, hi, lo}; }

// The match is exact and case-sensitive, and folder must not be null because strcmp reads it.
// "red" has no test of its own and arrives at the last line like an unknown name.
TeamShades team_of_folder(const char* folder) {
  if (std::strcmp(folder, "blue") == 0) return TEAM_BLUE;
  if (std::strcmp(folder, "yellow") == 0) return TEAM_YELLOW;
  if (std::strcmp(folder, "purple") == 0) return TEAM_PURPLE;
  if (std::strcmp(folder, "black") == 0) return TEAM_BLACK;
  return TEAM_RED;
}

// Paints a shaded body of a round base and a pointed tip, then a flat bright core over it. The
// flame rises straight up the image from c, whatever the angle of the thing that carries it.
void draw_flame(Image& img, Pt c, int size, int phase) {
  Body b{size};
  // Sway repeats every 4 phases and height every 3, so together they give a cycle of 12 for phases
  // from 0 up. Phase 3 leans the tip one pixel left and makes it one taller; phase 4 is upright
  // and of normal height.
  const int sway = (phase % 4 == 1) ? 1 : (phase % 4 == 3 ? -1 : 0);
  const int tall = b.s(7) + (phase % 3 == 0 ? 1 : 0);
  part(img, FIRE_S, [&](Mask& m) {
    m.ellipse(c.x, c.y - b.s(2), b.s(3), b.s(3));
    m.poly({{c.x - b.s(3), c.y - b.s(2)}, {c.x + sway, c.y - tall}, {c.x + b.s(3) + 1, c.y - b.s(2)}});
  });
  Mask core(img.width(), img.height());
  core.ellipse(c.x, c.y - b.s(2), std::max(1, b.s(1)), std::max(1, b.s(2)));
  flat(img, core, FIRE_HI);
}

// Paints nothing for Load::none, so callers may pass that value through.
void draw_load(Image& img, Load load, Pt c, int size) {
  Body b{size};
  switch (load) {
    case Load::none:
      return;
    case Load::wood:
      // Logs go from the bottom up, so a higher one overlaps the one beneath. At size 100 their
      // centres lie 2 below, 1 above and 3 above c; the last is let down by 1 to settle on the
      // pile, and the small x shifts make the stack uneven.
      for (int i = 0; i < 3; ++i) {
        const int y = c.y + b.s(2) - i * b.s(3) + (i == 2 ? b.s(1) : 0);
        const int x = c.x + (i == 2 ? 0 : (i == 0 ? -b.s(1) : b.s(1)));
        part(img, WOOD_S, [&](Mask& m) { m.capsule({x - b.s(7), y}, {x + b.s(7), y}, b.r2(3)); });
        // A pale disc on the right-hand end shows the cut face of the log.
        Mask end(img.width(), img.height());
        end.ellipse(x + b.s(7), y, 1, 1);
        flat(img, end, SAND);
      }
      return;
    case Load::gold:
      part(img, GOLD_S, [&](Mask& m) {
        m.poly({{c.x - b.s(6), c.y + b.s(3)}, {c.x - b.s(4), c.y - b.s(3)}, {c.x + b.s(1), c.y - b.s(5)},
                {c.x + b.s(6), c.y - b.s(1)}, {c.x + b.s(5), c.y + b.s(3)}});
      });
      img.set(c.x - b.s(2), c.y - b.s(2), WHITE);
      return;
    case Load::meat:
      part(img, shades_of(ROOF, ROOF_HI, ROOF_LO), [&](Mask& m) { m.ellipse(c.x - b.s(1), c.y, b.s(6), b.s(4)); });
      // The bone comes after the meat so that its near end lies on top and it seems to stick out
      // to the upper right.
      part(img, BONE_S, [&](Mask& m) {
        m.capsule({c.x + b.s(4), c.y - b.s(1)}, {c.x + b.s(8), c.y - b.s(3)}, b.r2(2));
        m.ellipse(c.x + b.s(9), c.y - b.s(4), 1, 1);
      });
      return;
  }
}

// Builds the item in its own frame: distances along deg from the hand, and offsets square to that
// line. Only the staff and lance read look, for the team colour, and only the bow, torch and
// dynamite read pose. The arm is left to the caller, who paints it afterwards so that the fist
// covers the grip.
void draw_item(Image& img, Item item, Pt hand, int deg, int size, const Look& look, const Pose& pose) {
  Body b{size};
  // A point len along the item's axis. Negative lengths fall behind the hand, which is how a shaft
  // passes through the fist.
  auto at = [&](int len) { return add(hand, polar(b.s(len), deg)); };
  // Moves p by len in a direction turned from the axis, mostly by 90 or -90 to reach either side
  // of it.
  auto side = [&](Pt p, int len, int turn) { return add(p, polar(b.s(len), deg + turn)); };
  switch (item) {
    case Item::none:
      return;
    case Item::sword: {
      part(img, STEEL_S, [&](Mask& m) { m.capsule(at(2), at(14), b.r2(2)); });
      // A squared radius of 0 gives a thin line, used here as a gleam that stops one unit short of
      // both ends of the blade.
      Mask tip(img.width(), img.height());
      tip.capsule(at(3), at(13), 0);
      flat(img, tip, WHITE);
      // The guard crosses the blade's root at 2, so it must follow the steel to stay visible.
      part(img, GOLD_S, [&](Mask& m) {
        m.capsule(side(at(2), 3, 90), side(at(2), 3, -90), b.r2(1));
        m.capsule(at(-2), at(-1), b.r2(1));
      });
      return;
    }
    case Item::knife:
      part(img, STEEL_S, [&](Mask& m) { m.capsule(at(1), at(6), b.r2(1)); });
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(-1), at(1), b.r2(1)); });
      return;
    case Item::axe: {
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(-3), at(12), b.r2(1)); });
      const Pt top = at(10);
      part(img, STEEL_S, [&](Mask& m) {
        // All the corners lie on the -90 side of the shaft. The head is 5 long where it meets the
        // wood, from -2 to 3 around top, and widens to 8 at the cutting edge, from -3 to 5, 6
        // units out.
        m.poly({side(top, 1, -90), side(add(top, polar(b.s(3), deg)), 1, -90), side(add(top, polar(b.s(5), deg)), 6, -90),
                side(add(top, polar(b.s(-3), deg)), 6, -90), side(add(top, polar(b.s(-2), deg)), 1, -90)});
      });
      return;
    }
    case Item::pickaxe: {
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(-3), at(12), b.r2(1)); });
      const Pt top = at(11);
      part(img, STEEL_S, [&](Mask& m) {
        // The two arms differ on purpose of shape: one is short, thick and straight, the other
        // longer, thinner and bent back by 2 towards the hand.
        m.capsule(side(top, 6, -90), top, b.r2(2));
        m.capsule(top, add(side(top, 7, 90), polar(b.s(-2), deg)), b.r2(1));
      });
      return;
    }
    case Item::hammer: {
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(-3), at(10), b.r2(1)); });
      const Pt top = at(10);
      part(img, STEEL_S, [&](Mask& m) { m.capsule(side(top, 3, -90), side(top, 3, 90), b.r2(6)); });
      return;
    }
    case Item::bow: {
      // a wooden arc facing forward, the string pulled back by `draw`
      const Pt t1 = side(hand, 11, 90), t2 = side(hand, 11, -90);
      // The grip is the foremost point, 4 ahead of the hand, with the bends 3 ahead and the tips
      // level with it, so four straight pieces read as a curve.
      const Pt mid = add(hand, polar(b.s(4), deg));
      const Pt q1 = add(side(hand, 7, 90), polar(b.s(3), deg)), q2 = add(side(hand, 7, -90), polar(b.s(3), deg));
      part(img, WOOD_S, [&](Mask& m) {
        m.capsule(t1, q1, b.r2(1));
        m.capsule(q1, mid, b.r2(2));
        m.capsule(mid, q2, b.r2(2));
        m.capsule(q2, t2, b.r2(1));
      });
      // With draw 0 the string runs straight through the hand. A draw of 5 puts its middle 5
      // scaled units behind the hand, and an arrow starts from that same point, so string and
      // arrow move together.
      const Pt pull = add(hand, polar(b.s(-pose.draw), deg));
      Mask str(img.width(), img.height());
      str.capsule(t1, pull, 0).capsule(pull, t2, 0);
      flat(img, str, WOOL);
      if (pose.arrow) {
        Mask shaft(img.width(), img.height());
        shaft.capsule(pull, add(hand, polar(b.s(8), deg)), 0);
        flat(img, shaft, WOOD_HI);
        part(img, STEEL_S, [&](Mask& m) { m.ellipse(at(8).x, at(8).y, 1, 1); });
      }
      return;
    }
    case Item::staff:
    case Item::skull_staff:
    case Item::sceptre: {
      // A sceptre is a short staff: it reaches 9 ahead and 2 behind the hand instead of 15 and 9.
      // The head is centred 2 beyond the end, so with radius 3 it overlaps the wood and leaves no
      // gap.
      const int len = item == Item::sceptre ? 9 : 15;
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(item == Item::sceptre ? -2 : -9), at(len), b.r2(1)); });
      const Pt top = at(len + 2);
      if (item == Item::skull_staff) {
        part(img, BONE_S, [&](Mask& m) { m.ellipse(top.x, top.y, b.s(3), b.s(3)); });
        // The eye sockets are set in image directions and do not turn with the staff.
        img.set(top.x + 1, top.y, OUTLINE);
        img.set(top.x - 1, top.y, OUTLINE);
        part(img, shades_of(TEAM_PURPLE.main, TEAM_PURPLE.hi, TEAM_PURPLE.lo),
             [&](Mask& m) { m.capsule(side(at(len - 2), 2, 90), side(at(len - 1), 4, 90), b.r2(1)); });
      } else {
        part(img, item == Item::sceptre ? GOLD_S : look.team, [&](Mask& m) { m.ellipse(top.x, top.y, b.s(3), b.s(3)); });
        part(img, GOLD_S, [&](Mask& m) { m.capsule(side(at(len), 3, 90), side(at(len), 3, -90), b.r2(1)); });
      }
      return;
    }
    case Item::lance:
    case Item::spear: {
      // The steel point ends 6 beyond the shaft, at 42 for a lance and 28 for a spear.
      const int len = item == Item::lance ? 36 : 22;
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(item == Item::lance ? -12 : -8), at(len), b.r2(1)); });
      part(img, STEEL_S, [&](Mask& m) {
        m.poly({side(at(len - 1), 2, 90), at(len + 6), side(at(len - 1), 2, -90)});
      });
      if (item == Item::lance) {
        part(img, look.team, [&](Mask& m) {
          // The pennant is fixed to the shaft between 29 and 34. Its free corner starts from 31,
          // goes 6 sideways and 6 back to 25, so it trails behind the point.
          m.poly({at(len - 7), at(len - 2), add(side(at(len - 5), 6, 90), polar(b.s(-6), deg))});
        });
        part(img, STEEL_S, [&](Mask& m) { m.capsule(side(at(2), 3, 90), side(at(2), 3, -90), b.r2(2)); });
      }
      return;
    }
    case Item::torch: {
      part(img, WOOD_S, [&](Mask& m) { m.capsule(at(-2), at(8), b.r2(2)); });
      part(img, shades_of(WOOL_LO, WOOL, WOOD_LO), [&](Mask& m) { m.capsule(at(7), at(9), b.r2(3)); });
      // The flame starts at the end of the wrapping and is painted last to cover it. It takes the
      // raw size because draw_flame does its own scaling.
      draw_flame(img, at(9), size, pose.flame);
      return;
    }
    case Item::dynamite: {
      // a bright red stick with a pale band, big enough to read in a hand
      part(img, shades_of(TEAM_RED.main, TEAM_RED.hi, TEAM_RED.lo), [&](Mask& m) { m.capsule(at(-3), at(6), b.r2(5)); });
      Mask band(img.width(), img.height());
      band.capsule(side(at(2), 2, 90), side(at(2), 2, -90), 0);
      flat(img, band, WOOL);
      const Pt f = at(10);
      Mask fuse(img.width(), img.height());
      fuse.capsule(at(6), f, 0);
      flat(img, fuse, WOOL);
      // The spark at the fuse's end changes colour with every phase, while the pixel to its upper
      // right stays the same.
      img.set(f.x, f.y, pose.flame % 2 == 0 ? FIRE_HI : FIRE);
      img.set(f.x + 1, f.y - 1, FIRE);
      return;
    }
    case Item::club: {
      part(img, WOOD_S, [&](Mask& m) {
        m.capsule(at(-2), at(6), b.r2(2));
        // The thick part begins at 5, before the handle ends at 6, so the two join without a gap.
        m.capsule(at(5), at(13), b.r2(9));
      });
      return;
    }
    case Item::bone: {
      part(img, BONE_S, [&](Mask& m) {
        m.capsule(at(-2), at(11), b.r2(2));
        const Pt e = at(12);
        m.ellipse(side(e, 2, 90).x, side(e, 2, 90).y, b.s(2), b.s(2));
        m.ellipse(side(e, 2, -90).x, side(e, 2, -90).y, b.s(2), b.s(2));
      });
      return;
    }
  }
}

// Most joints are measured up from the ground line oy. bob moves the hips, torso, shoulders and
// head but not the standing feet, so the legs stretch or shorten while the boots stay planted.
// lean counts in full for the upper body and half at the hips, which bends the figure instead of
// sliding it.
void draw_figure(Image& img, int ox, int oy, const Look& look, const Pose& p) {
  Body b{look.size};
  const int bob = p.bob;
  const int lean = p.lean;
  const int hip_y = oy - b.s(9) + bob;
  const Pt hip_f{ox + b.s(1) + lean / 2, hip_y}, hip_b{ox - b.s(2) + lean / 2, hip_y};
  const Pt torso{ox + lean, oy - b.s(15) + bob};
  const int head_r = look.goblin ? b.s(7) : b.s(6);
  const Pt head{ox + b.s(1) + lean + (look.goblin ? b.s(1) : 0), oy - b.s(look.goblin ? 25 : 26) + bob};
  const Pt sh_f{ox + b.s(3) + lean, oy - b.s(19) + bob}, sh_b{ox - b.s(3) + lean, oy - b.s(19) + bob};
  const int arm_len = b.s(8);
  int arm = p.arm, back_arm = p.back_arm;
  // A load replaces the pose's arm angles with two upward ones. This has to come before raised and
  // the hand points are worked out; 155 then counts as raised. Held items are not dropped, so they
  // are still painted if the Look has any.
  if (p.load != Load::none) {
    arm = 155;
    back_arm = 200;
  }
  // a raised front arm passes behind the head instead of across the face
  const bool raised = arm > 135 && arm < 265;
  const Pt hand_f = add(sh_f, polar(arm_len, arm)), hand_b = add(sh_b, polar(arm_len, back_arm));
  const TeamShades sleeve = look.bare_chest ? look.skin : look.tunic;

  // behind the body: cape, quiver, the back hand's item and arm
  if (look.cape) {
    part(img, look.team, [&](Mask& m) {
      // The top follows the shoulders while the hem is tied to the ground line. The rear hem
      // corner takes the whole sway and the middle of the back edge half of it: a sway of 4 moves
      // them 4 and 2 pixels back.
      m.poly({{sh_b.x - 1, sh_b.y - 1}, {sh_f.x, sh_f.y - 1}, {ox + lean / 2 + b.s(1), oy - b.s(2)},
              {ox - b.s(9) - p.cape_sway + lean / 2, oy - b.s(1)}, {ox - b.s(8) - p.cape_sway / 2, oy - b.s(10)}});
    });
  }
  if (look.quiver) {
    part(img, WOOD_S, [&](Mask& m) { m.capsule({ox - b.s(6), oy - b.s(11) + bob}, {ox - b.s(3), oy - b.s(22) + bob}, b.r2(5)); });
    Mask f(img.width(), img.height());
    f.capsule({ox - b.s(3), oy - b.s(23) + bob}, {ox - b.s(1), oy - b.s(26) + bob}, 1);
    flat(img, f, WOOL);
  }
  // The back arm and hand follow the item so that the fist closes over it.
  if (look.off != Item::none) draw_item(img, look.off, hand_b, p.off_deg, look.size, look, p);
  part(img, sleeve, [&](Mask& m) { m.capsule(sh_b, hand_b, b.r2(3)); });
  part(img, look.skin, [&](Mask& m) { m.ellipse(hand_b.x, hand_b.y, b.s(2), b.s(2)); });

  // legs
  if (p.seated) {
    // A rider shows only the near leg, hung from the hip so that it moves with bob; step and the
    // two lifts are ignored.
    part(img, look.legs, [&](Mask& m) { m.capsule(hip_f, {hip_f.x + b.s(3), hip_y + b.s(7)}, b.r2(5)); });
    part(img, look.boots, [&](Mask& m) { m.ellipse(hip_f.x + b.s(4), hip_y + b.s(8), b.s(3), b.s(2)); });
  } else {
    // step drives the feet apart in opposite directions: at size 100 a step of 3 puts them at ox +
    // 4 and ox - 5. Steps and lifts are plain pixels and do not scale.
    const Pt foot_f{ox + b.s(1) + p.step, oy - b.s(2) - p.lift_front}, foot_b{ox - b.s(2) - p.step, oy - b.s(2) - p.lift_back};
    part(img, look.legs, [&](Mask& m) { m.capsule(hip_b, foot_b, b.r2(5)); });
    // The boot runs 2 behind the foot point and 4 ahead of it, so the toe points right, the way
    // the figure faces.
    part(img, look.boots, [&](Mask& m) { m.round_rect(foot_b.x - b.s(2), foot_b.y - b.s(1), b.s(6), b.s(3), 1); });
    part(img, look.legs, [&](Mask& m) { m.capsule(hip_f, foot_f, b.r2(5)); });
    part(img, look.boots, [&](Mask& m) { m.round_rect(foot_f.x - b.s(2), foot_f.y - b.s(1), b.s(6), b.s(3), 1); });
  }

  // torso
  part(img, look.bare_chest ? look.skin : look.tunic, [&](Mask& m) {
    // fat is added after scaling, so it means the same number of pixels at any size. The trim and
    // belt below add it too and must keep doing so to fit the torso.
    m.ellipse(torso.x, torso.y, b.s(6) + look.fat, b.s(7));
  });
  if (look.robe) {
    part(img, look.tunic, [&](Mask& m) {
      // Painted over the legs, the robe hides them down to 2 above the ground. Its hem ignores bob
      // and lean.
      m.poly({{torso.x - b.s(6), torso.y - b.s(2)}, {torso.x + b.s(6), torso.y - b.s(2)}, {ox + b.s(8), oy - b.s(2)},
              {ox - b.s(8), oy - b.s(2)}});
    });
    part(img, look.team, [&](Mask& m) {
      m.poly({{torso.x - 1, torso.y - b.s(6)}, {torso.x + b.s(3), torso.y - b.s(6)}, {ox + b.s(4), oy - b.s(2)},
              {ox, oy - b.s(2)}});
    });
  } else if (look.bare_chest) {
    part(img, look.team, [&](Mask& m) { m.capsule({torso.x - b.s(5), torso.y - b.s(5)}, {torso.x + b.s(5), torso.y + b.s(3)}, b.r2(2)); });
  } else {
    // the team trim on the tunic
    part(img, look.team, [&](Mask& m) {
      m.ellipse(torso.x, torso.y, b.s(6) + look.fat, b.s(7));
      Mask top(img.width(), img.height());
      // Cutting the rows down to torso.y + 2 leaves only the bottom of a second torso ellipse. The
      // belt, two rows high from torso.y + 2, then covers the straight cut edge.
      top.rect(torso.x - b.s(8) - look.fat, torso.y - b.s(8), b.s(16) + 2 * look.fat, b.s(11));
      m.cut(top);
    });
  }
  part(img, WOOD_S, [&](Mask& m) { m.rect(torso.x - b.s(6) - look.fat + 1, torso.y + b.s(2), b.s(12) + 2 * look.fat - 1, b.s(2)); });
  img.set(torso.x + b.s(2), torso.y + b.s(2), GOLD);

  // Item, sleeve and hand, in that order so that the fist covers the grip. It is called once per
  // figure, either before the head or at the very end, depending on raised.
  auto front_arm = [&] {
    draw_item(img, look.item, hand_f, p.item_deg, look.size, look, p);
    part(img, sleeve, [&](Mask& m) { m.capsule(sh_f, hand_f, b.r2(3)); });
    part(img, look.skin, [&](Mask& m) { m.ellipse(hand_f.x, hand_f.y, b.s(2), b.s(2)); });
  };
  if (raised) front_arm();

  // head
  part(img, look.skin, [&](Mask& m) {
    if (look.snout) {
      m.ellipse(head.x, head.y, head_r, b.s(6));
      m.ellipse(head.x + b.s(6), head.y + b.s(2), b.s(4), b.s(3));
    } else {
      m.ellipse(head.x, head.y, head_r, look.goblin ? b.s(6) : head_r);
    }
    if (look.goblin && !look.snout) {
      m.poly({{head.x - b.s(4), head.y - b.s(2)}, {head.x - b.s(14), head.y - b.s(6)}, {head.x - b.s(5), head.y + b.s(3)}});
      m.poly({{head.x + b.s(6), head.y}, {head.x + b.s(10), head.y + b.s(2)}, {head.x + b.s(5), head.y + b.s(3)}});
    }
    if (look.snout) {
      m.poly({{head.x - b.s(5), head.y - b.s(3)}, {head.x - b.s(3), head.y - b.s(11)}, {head.x, head.y - b.s(4)}});
    }
  });
  if (look.snout) {
    part(img, look.hair, [&](Mask& m) {
      m.capsule({head.x - b.s(5), head.y - b.s(5)}, {head.x - b.s(7), head.y + b.s(6)}, b.r2(3));
    });
    img.set(head.x + b.s(9), head.y + b.s(1), OUTLINE);
  }
  // eyes
  const int ex = head.x + b.s(3), ey = head.y - (look.goblin ? 0 : 1);
  if (look.goblin || look.snout || look.tusks) {
    img.set(ex, ey, GOLD_HI);
    img.set(ex + 1, ey, OUTLINE);
  } else {
    img.set(ex, ey, OUTLINE);
    img.set(ex, ey + 1, OUTLINE);
  }
  if (look.tusks) {
    img.set(head.x + b.s(4), head.y + b.s(3), WOOL);
    img.set(head.x + b.s(4), head.y + b.s(2), WOOL);
    img.set(head.x + b.s(2), head.y + b.s(3), WOOL);
  }
  if (look.beard) {
    part(img, look.hair, [&](Mask& m) {
      m.ellipse(head.x + b.s(1), head.y + b.s(3), b.s(5), b.s(4));
      Mask up(img.width(), img.height());
      // Clears the beard's upper part. At size 100 the first row left is head.y + 1, just under
      // the plain eye, which takes rows head.y - 1 and head.y.
      up.rect(0, 0, img.width(), head.y + b.s(1));
      m.cut(up);
    });
    img.set(head.x + b.s(3), head.y + b.s(2), SKIN_LO);
  }
  // Removes row y and all below it from what the mask holds so far. Shapes added after the call
  // are not cut, which lets hair keep a side lock and a cap its peak.
  auto keep_above = [&](Mask& m, int y) {
    Mask low(img.width(), img.height());
    low.rect(0, y, img.width(), img.height());
    m.cut(low);
  };
  switch (look.head) {
    case Head::bare:
      if (!look.goblin && !look.snout && !look.tusks) {
        part(img, look.hair, [&](Mask& m) {
          m.ellipse(head.x - 1, head.y - 1, head_r, head_r);
          keep_above(m, head.y - b.s(2));
          m.ellipse(head.x - b.s(4), head.y, b.s(2), b.s(3));
        });
      }
      break;
    case Head::cap:
      part(img, look.team, [&](Mask& m) {
        m.ellipse(head.x - 1, head.y - b.s(2), head_r + 1, head_r);
        keep_above(m, head.y - b.s(2));
        m.rect(head.x, head.y - b.s(3), head_r + b.s(2), b.s(2));
      });
      break;
    case Head::helmet:
      part(img, STEEL_S, [&](Mask& m) {
        m.ellipse(head.x, head.y - 1, head_r + 1, head_r + 1);
        keep_above(m, head.y - b.s(1));
        m.rect(head.x - head_r - 1, head.y - b.s(2), b.s(4), b.s(6));
        m.rect(head.x + b.s(2), head.y - b.s(2), 2, b.s(4));
      });
      part(img, look.team, [&](Mask& m) {
        m.capsule({head.x - 1, head.y - head_r - 1}, {head.x - b.s(6), head.y - head_r + b.s(1)}, b.r2(4));
      });
      break;
    case Head::hood:
      part(img, look.team, [&](Mask& m) {
        m.ellipse(head.x - 1, head.y - 1, head_r + 2, head_r + 2);
        m.poly({{head.x - head_r - 2, head.y}, {head.x - head_r - b.s(5), head.y + b.s(6)}, {head.x - b.s(2), head.y + b.s(5)}});
        // The hood would cover the whole head, so an opening is cut towards the front through
        // which the face and eye painted earlier remain visible.
        Mask face(img.width(), img.height());
        face.ellipse(head.x + b.s(3), head.y + 1, b.s(4), b.s(5));
        m.cut(face);
      });
      break;
    case Head::crown:
      part(img, look.hair, [&](Mask& m) {
        m.ellipse(head.x - 1, head.y - 1, head_r, head_r);
        keep_above(m, head.y - b.s(2));
        m.ellipse(head.x - b.s(4), head.y, b.s(2), b.s(3));
      });
      part(img, GOLD_S, [&](Mask& m) {
        const int y = head.y - head_r - b.s(1);
        m.rect(head.x - b.s(5), y, b.s(10), b.s(3));
        for (int i = 0; i < 3; ++i) {
          // At size 100 the spikes start 4 apart and have bases 4 wide, so neighbours meet at the
          // foot.
          const int x = head.x - b.s(5) + i * b.s(4) + 1;
          m.poly({{x - 1, y}, {x + 1, y - b.s(4)}, {x + 3, y}});
        }
      });
      img.set(head.x, head.y - head_r, TEAM_RED.main);
      break;
    case Head::bandana:
      part(img, look.team, [&](Mask& m) {
        m.ellipse(head.x, head.y - 1, head_r + 1, head_r);
        keep_above(m, head.y - b.s(2));
        m.poly({{head.x - head_r, head.y - b.s(4)}, {head.x - head_r - b.s(5), head.y}, {head.x - head_r - b.s(2), head.y + 1}});
      });
      break;
    case Head::feathers:
      for (int i = 0; i < 3; ++i) {
        const TeamShades c = i == 1 ? GOLD_S : look.team;
        part(img, c, [&](Mask& m) {
          // The roots are 2 apart and the tips 4 apart, which spreads the feathers into a fan. The
          // band painted after them hides the roots.
          m.capsule({head.x - b.s(2) + i * b.s(2), head.y - head_r + 1}, {head.x - b.s(6) + i * b.s(4), head.y - head_r - b.s(7)}, b.r2(2));
        });
      }
      part(img, BONE_S, [&](Mask& m) {
        m.rect(head.x - head_r, head.y - head_r + 1, 2 * head_r, b.s(2));
      });
      break;
    case Head::hat:
      part(img, look.hair, [&](Mask& m) {
        m.ellipse(head.x, head.y - head_r + 1, head_r + b.s(3), b.s(2));
        m.poly({{head.x - b.s(4), head.y - head_r + 1}, {head.x - b.s(1), head.y - head_r - b.s(7)}, {head.x + b.s(5), head.y - head_r + 1}});
      });
      break;
  }

  // shield, front arm, front hand's item, load
  if (look.shield) {
    // A raised shield sits in front of the chest, a lowered one on the far side of the torso. It
    // covers a raised front arm, which is already painted, but lies under a lowered one.
    const Pt c = p.shield_up ? Pt{torso.x + b.s(7), torso.y - b.s(1)} : Pt{torso.x - b.s(6), torso.y + b.s(1)};
    part(img, WOOD_S, [&](Mask& m) { m.ellipse(c.x, c.y, b.s(5), b.s(6)); });
    part(img, look.team, [&](Mask& m) {
      m.ellipse(c.x, c.y, b.s(3), b.s(4));
    });
    part(img, STEEL_S, [&](Mask& m) { m.ellipse(c.x, c.y, 1, 1); });
  }
  // Painted after the head and the raised arms, so the load rests in front of the hands that hold
  // it up.
  if (p.load != Load::none) draw_load(img, p.load, {head.x, head.y - head_r - b.s(3)}, look.size);
  if (!raised) front_arm();
}

}  // namespace ewt::stand_in
