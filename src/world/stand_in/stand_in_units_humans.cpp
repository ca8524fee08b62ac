// The human clans' unit sheets, in every colour folder.
#include <string>

#include "world/stand_in/stand_in_units_parts.h"

namespace ewt::stand_in {

namespace {

// The team colour goes into both tunic and team. A kind that swaps its tunic for leather, cloth or
// steel thus still has the team shades to show elsewhere.
Look base_look(const TeamShades& team) {
  Look l;
  l.skin = skin_shades();
  l.tunic = team;
  l.legs = leather_shades();
  l.boots = boot_shades();
  l.hair = hair_shades();
  l.team = team;
  l.size = 88;  // the head stays under the health bar, 72 px above the feet
  return l;
}

// One key frame of an authored move.
struct Key {
  // The key tables fill these by position, so reordering them would silently change every move.
  // For example, {95, 100, 10, 0, 2, 2, 1} means arm 95, item 100, back_arm 10, off 0, lean 2,
  // step 2 and bob 1.
  int arm, item, back_arm, off, lean, step, bob;
};

// Copies one key into a pose; the frame number feeds only the flame. Fields a key lacks, such as
// load, draw or shield_up, keep the defaults of Pose.
Pose key_pose(const Key& k, int i) {
  Pose p;
  p.arm = k.arm;
  p.item_deg = k.item;
  p.back_arm = k.back_arm;
  p.off_deg = k.off;
  p.lean = k.lean;
  p.step = k.step;
  p.bob = k.bob;
  p.flame = i;
  return p;
}

template <size_t N>
Pose from_keys(const Key (&keys)[N], int i) {
  // N comes from the array's own type, so the wrap stays right when keys are added or removed. The
  // sheet's frame count is given separately and has to be changed along with it, or keys are
  // repeated or left out.
  return key_pose(keys[static_cast<size_t>(i) % N], i);
}

StandInPicture unit_pic(const std::string& path, int frame, int count, int feet, const std::string& group) {
  return sheet_pic(path, frame, frame, {count}, feet, group, false);
}

// The common route for a one-row sheet with a single figure: pose gives the stance for each frame,
// draw_figure paints it and extra may add effects. Units that need a mount, or no figure at all,
// build their SheetMaker by hand.
void add_figure_sheet(std::vector<SheetMaker>& out, const std::string& path, int frame, int count, int feet,
                      const std::string& group, Look look, std::function<Pose(int, int)> pose, SheetStyle style = {},
                      std::function<void(Image&, int, int, int, int, const Pose&)> extra = {}) {
  SheetMaker m;
  m.pic = unit_pic(path, frame, count, feet, group);
  // The look and the callbacks are copied into the maker because drawing happens later, when the
  // caller's locals are gone.
  m.make = [look, pose, style, extra](const StandInPicture& pic) {
    return make_sheet(pic, style, [&](Image& fig, Image& over, int ox, int oy, int, int i, int n) {
      const Pose p = pose(i, n);
      draw_figure(fig, ox, oy, look, p);
      // extra paints on over, so its effects lie above the figure and get no outline. The test is
      // needed because calling an empty std::function throws.
      if (extra) extra(over, ox, oy, i, n, p);
    });
  };
  out.push_back(std::move(m));
}

// A sparkle: a small plus of light.
void sparkle(Image& img, int x, int y, Color c) {
  img.set(x, y, WHITE);
  img.set(x - 1, y, c);
  img.set(x + 1, y, c);
  img.set(x, y - 1, c);
  img.set(x, y + 1, c);
}

// ---- kinds ----

constexpr int SWORD_HOLD = 130;

// The pawn carries or works, but not both: the load sheets reuse the idle and run poses with load
// set, while the tool sheets put an item in the look and take their poses from key tables.
void add_pawn(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("pawn", team);
  const std::string g = "units/pawn";
  add_figure_sheet(out, dir + "pawn_idle.png", 192, 6, 132, g, look, idle_pose);
  add_figure_sheet(out, dir + "pawn_run.png", 192, 6, 132, g, look, run_pose);
  const struct {
    const char* name;
    Load load;
  } loads[] = {{"wood", Load::wood}, {"gold", Load::gold}, {"meat", Load::meat}};
  for (const auto& ld : loads) {
    // Copied out of the table so that the lambdas own the value; the table is local and gone by
    // the time a sheet is drawn.
    const Load load = ld.load;
    add_figure_sheet(out, dir + "pawn_run_" + ld.name + ".png", 192, 6, 132, g, look, [load](int i, int n) {
      Pose p = run_pose(i, n);
      p.load = load;
      return p;
    });
    add_figure_sheet(out, dir + "pawn_idle_" + ld.name + ".png", 192, 6, 132, g, look, [load](int i, int n) {
      Pose p = idle_pose(i, n);
      p.load = load;
      return p;
    });
  }
  // tool work: wind up, swing, hit, hold, recover
  static constexpr Key AXE[] = {{150, 210, -20, 0, -1, 0, 0}, {170, 230, -25, 0, -1, 0, 0}, {130, 170, -10, 0, 0, 1, 0},
                                {95, 100, 10, 0, 2, 2, 1},    {90, 95, 10, 0, 2, 2, 1},     {110, 140, 0, 0, 1, 1, 0}};
  static constexpr Key PICK[] = {{180, 200, -20, 0, -1, 0, 0}, {195, 215, -25, 0, -2, 0, 0}, {140, 150, 0, 0, 1, 1, 0},
                                 {70, 60, 20, 0, 3, 2, 1},     {65, 55, 20, 0, 3, 2, 1},     {120, 130, 0, 0, 1, 1, 0}};
  // back_arm stays at 60 in every key, so the free hand holds still while the knife moves. The
  // hammer does the same at 50.
  static constexpr Key KNIFE[] = {{110, 120, 60, 0, 0, 0, 0}, {140, 150, 60, 0, -1, 0, 0}, {75, 70, 60, 0, 2, 1, 1},
                                  {60, 50, 60, 0, 2, 1, 1}};
  // Keys 3 and 4 are identical, which holds the blow for two frames before the recovery.
  static constexpr Key HAMMER[] = {{160, 190, 50, 0, 0, 0, 0}, {185, 210, 50, 0, -1, 0, 0}, {120, 120, 50, 0, 1, 1, 0},
                                   {60, 55, 50, 0, 2, 1, 1},   {60, 55, 50, 0, 2, 1, 1},   {110, 130, 50, 0, 1, 0, 0}};
  // Arrays of different lengths meet here as plain pointers, so the length travels beside each
  // one. count is both the sheet's frame count and the wrap limit; a value above the real length
  // would read past the table.
  const struct {
    const char* name;
    Item item;
    const Key* keys;
    int count;
  } tools[] = {{"axe", Item::axe, AXE, 6}, {"pickaxe", Item::pickaxe, PICK, 6}, {"knife", Item::knife, KNIFE, 4},
               {"hammer", Item::hammer, HAMMER, 6}};
  for (const auto& t : tools) {
    Look l = look;
    l.item = t.item;
    // The lambda keeps this pointer after add_pawn returns, which works only because the key
    // tables are static. Without that, it would point at dead stack memory.
    const Key* keys = t.keys;
    const int count = t.count;
    add_figure_sheet(out, dir + "pawn_interact_" + t.name + ".png", 192, count, 132, g, l,
                     [keys, count](int i, int) { return key_pose(keys[i % count], i); });
  }
}

void add_warrior(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("warrior", team);
  const std::string g = "units/warrior";
  auto idle = [](int i, int n) {
    Pose p = idle_pose(i, n);
    // Ties the sword to the breath: it sits at 130 while bob is 0 and at 134 while bob is 1.
    p.item_deg = SWORD_HOLD + p.bob * 4;
    return p;
  };
  auto run = [](int i, int n) {
    Pose p = run_pose(i, n);
    // A fixed 110 degrees between arm and sword. As the arm runs between -10 and 60, the sword
    // runs between 100 and 170.
    p.item_deg = p.arm + 110;
    return p;
  };
  add_figure_sheet(out, dir + "warrior_idle.png", 192, 6, 132, g, look, idle);
  add_figure_sheet(out, dir + "warrior_run.png", 192, 6, 132, g, look, run);
  // The arm winds up to 235 and then drops through 90 to 45, with the lean changing from -2 to 3
  // on the same frame as the blow.
  static constexpr Key SLASH[] = {{220, 215, -10, 0, -1, 0, 0}, {235, 235, -15, 0, -2, 0, 0}, {90, 95, 0, 0, 3, 2, 1},
                                  {45, 60, 0, 0, 3, 2, 1}};
  // Runs the opposite way to SLASH: the arm starts low at 40 and climbs to 150, so the two attacks
  // read differently.
  static constexpr Key THRUST[] = {{40, 20, -10, 0, -1, 0, 0}, {60, 40, -10, 0, -2, 0, 0}, {120, 150, 0, 0, 3, 3, 0},
                                   {150, 190, 0, 0, 2, 2, 0}};
  add_figure_sheet(out, dir + "warrior_attack1.png", 192, 4, 132, g, look, [](int i, int) { return from_keys(SLASH, i); });
  add_figure_sheet(out, dir + "warrior_attack2.png", 192, 4, 132, g, look, [](int i, int) { return from_keys(THRUST, i); });
  // Starts from idle_pose, so the back arm and cape still breathe, then fixes bob and arm to keep
  // the stance low. The sword shifts between 150 and 154 on alternate frames.
  add_figure_sheet(out, dir + "warrior_guard.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = idle_pose(i, n);
    p.shield_up = true;
    p.bob = 1;
    p.arm = 10;
    p.item_deg = 150 + (i % 2) * 4;
    return p;
  });
}

void add_archer(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("archer", team);
  const std::string g = "units/archer";
  add_figure_sheet(out, dir + "archer_idle.png", 192, 6, 132, g, look, [](int i, int n) { return holding(idle_pose(i, n), 30, 90); });
  add_figure_sheet(out, dir + "archer_run.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = run_pose(i, n);
    p.item_deg = 90;
    return p;
  });
  // The string is drawn over frames 0 to 4 and let go on frame 5, where draw returns to 0, the
  // arrow disappears and the body rocks back. Frame 7 lowers the bow arm to 60.
  add_figure_sheet(out, dir + "archer_shoot.png", 192, 8, 132, g, look, [](int i, int) {
    static constexpr int DRAW[8] = {0, 2, 4, 6, 7, 0, 0, 0};
    Pose p;
    p.arm = i < 7 ? 95 : 60;
    p.item_deg = i < 7 ? 92 : 90;
    p.draw = DRAW[i % 8];
    p.arrow = i < 5;
    // The string hand follows the draw: at full draw on frame 4 it is 92 - 7 * 3 = 71. From frame
    // 5 it drops to 40. The limit must match the one for arrow, or the hand would leave before the
    // arrow does.
    p.back_arm = i < 5 ? 92 - DRAW[i % 8] * 3 : 40;
    p.lean = i == 5 ? -1 : 0;
    return p;
  });
}

void add_monk(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("monk", team);
  const std::string g = "units/monk";
  add_figure_sheet(out, dir + "idle.png", 192, 6, 132, g, look, [](int i, int n) { return holding(idle_pose(i, n), 40, 178); });
  add_figure_sheet(out, dir + "run.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = run_pose(i, n);
    // Replaces the wide arm swing of run_pose with a small one. A step of 4 gives 33 and -4 gives
    // 57, so the staff arm stays in front.
    p.arm = 45 - p.step * 3;
    p.item_deg = 170;
    return p;
  });
  add_figure_sheet(
      out, dir + "heal.png", 192, 11, 132, g, look,
      [](int i, int) {
        Pose p;
        // The arms rise for five frames and are then held: from frame 5, arm is 140 and back_arm
        // 115. The body lifts by one once lift reaches 3, since 3 / 3 is 1, and settles again at
        // frame 9.
        const int lift = std::min(i, 5);
        p.arm = 40 + lift * 20;
        p.item_deg = 178;
        p.back_arm = -10 + lift * 25;
        p.bob = i >= 9 ? 0 : -(lift / 3);
        return p;
      },
      {},
      [](Image& over, int ox, int oy, int i, int, const Pose&) {
        // The light waits until the arms are nearly up. Its r then grows from 1 on frame 4 to 5 on
        // frame 8 and stays there.
        if (i < 4) return;
        const int r = std::min(i - 3, 5);
        const Color glow = mix(LEAF_HI, GOLD_HI, 100).with_alpha(150);
        Mask m(over.width(), over.height());
        // This centre is a fixed offset from the feet, not taken from the pose, and the sparkles
        // below repeat it. A change to the monk's size or arm angles means adjusting both by hand.
        m.ellipse(ox + 12, oy - 44, r + 2, r + 2);
        for (int y = 0; y < m.h; ++y)
          for (int x = 0; x < m.w; ++x)
            if (m.at(x, y)) blend_px(over, x, y, glow);
        for (int s = 0; s < 4; ++s) {
          // Four sparkles a quarter turn apart circle just outside the glow, moving on by 25
          // degrees each frame.
          const Pt q = add({ox + 12, oy - 44}, polar(r + 5, i * 25 + s * 90));
          sparkle(over, q.x, q.y, LEAF_HI);
        }
      });
}

void add_berserker(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("berserker", team);
  const std::string g = "units/berserker";
  add_figure_sheet(out, dir + "berserker_idle.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = idle_pose(i, n);
    p.arm = 25;
    p.item_deg = 150;
    p.back_arm = -25;
    p.off_deg = 200;
    // Overrides the slow breath of idle_pose with a dip on frames 0 and 3, twice per cycle.
    p.bob = (i % 3 == 0) ? 1 : 0;  // restless
    return p;
  });
  add_figure_sheet(out, dir + "berserker_run.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = run_pose(i, n);
    p.item_deg = p.arm + 120;
    // Each axe follows its own arm, and the arms swing in opposition, so the two axes do as well.
    // The offset is 200 for the off hand and 120 for the main one.
    p.off_deg = p.back_arm + 200;
    p.lean = 2;
    return p;
  });
  // Both hands strike here, so the third and fourth columns matter as well. The main arm falls
  // first, to 110 on frame 2, while the back arm is still rising to 200; it comes down over frames
  // 3 and 4.
  static constexpr Key CHOP[] = {{200, 220, 170, 200, -2, 0, 0}, {215, 235, 190, 220, -2, 0, 0}, {110, 120, 200, 230, 3, 2, 1},
                                 {60, 70, 150, 170, 3, 3, 1},    {50, 60, 80, 90, 3, 3, 1},     {90, 140, 20, 150, 1, 1, 0}};
  add_figure_sheet(out, dir + "berserker_attack.png", 192, 6, 132, g, look, [](int i, int) { return from_keys(CHOP, i); });
}

void add_king(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("king", team);
  const std::string g = "units/king";
  add_figure_sheet(out, dir + "king_idle.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = idle_pose(i, n);
    p.item_deg = SWORD_HOLD + p.bob * 4;
    // Set after idle_pose, so this arm no longer moves with the breath.
    p.back_arm = 20;  // hand on the belt
    return p;
  });
  add_figure_sheet(out, dir + "king_run.png", 192, 6, 132, g, look, [](int i, int n) {
    Pose p = run_pose(i, n);
    p.item_deg = p.arm + 110;
    return p;
  });
  // A slower blow than the warrior's: two keys of wind-up, one of passage at 130, two of contact
  // and one of recovery, in which the sword swings back to 110.
  static constexpr Key ROYAL[] = {{170, 200, -10, 0, -1, 0, 0}, {200, 225, -20, 0, -2, 0, 0}, {130, 140, -10, 0, 1, 1, 0},
                                  {80, 90, 10, 0, 3, 2, 1},     {50, 60, 10, 0, 3, 2, 1},    {40, 110, 0, 0, 1, 1, 0}};
  add_figure_sheet(out, dir + "king_attack.png", 192, 6, 132, g, look, [](int i, int) { return from_keys(ROYAL, i); });
}

void add_lancer(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("lancer", team);
  const std::string g = "units/lancer";
  SheetStyle st;
  // The lancer is drawn at size 132, so its shadow is set by hand for all three sheets instead of
  // being left at the style's default.
  st.shadow_rx = 13;
  add_figure_sheet(
      out, dir + "lancer_idle.png", 320, 6, 238, g, look,
      [](int i, int n) { return holding(idle_pose(i, n), 35, 160); },
      st);
  add_figure_sheet(
      out, dir + "lancer_run.png", 320, 6, 238, g, look,
      [](int i, int n) { return holding(run_pose(i, n), 55, 115); },
      st);
  // The lance barely turns, staying between 92 and 100 degrees. The reach comes from the body:
  // lean goes from -3 to 5 and step from -1 to 4.
  static constexpr Key THRUST[] = {{40, 100, -10, 0, -2, -1, 0}, {25, 97, -15, 0, -3, -1, 0}, {90, 92, 20, 0, 4, 3, 1},
                                   {100, 92, 30, 0, 5, 4, 1},    {60, 100, 0, 0, 1, 1, 0}};
  add_figure_sheet(out, dir + "lancer_right_attack.png", 320, 5, 238, g, look,
                   [](int i, int) { return from_keys(THRUST, i); }, st);
}

// Mount and rider are painted into the same image, horse first, so the rider covers the saddle and
// both share one outline.
void add_horseman(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const Look look = human_look("horseman", team);
  const std::string g = "units/horseman";
  const struct {
    const char* name;
    int count;
    int kind;  // 0 idle, 1 run, 2 attack
  } anims[] = {{"idle", 6, 0}, {"run", 6, 1}, {"attack", 6, 2}};
  for (const auto& a : anims) {
    SheetMaker m;
    m.pic = unit_pic(dir + "horseman_" + a.name + ".png", 320, a.count, 256, g);
    // Taken by value for the lambda, as the anims table does not outlive this function.
    const int kind = a.kind;
    m.make = [look, kind](const StandInPicture& pic) {
      SheetStyle st;
      st.shadow_rx = 24;
      st.shadow_ry = 3;
      return make_sheet(pic, st, [&](Image& fig, Image&, int ox, int oy, int, int i, int n) {
        // Each animation picks its own horse phase. Running maps six frames to 0, 0, 1, 2, 2, 3;
        // idle uses 0 for the first half and 1 for the second; the attack alternates 0 and 1, a
        // small shuffle.
        const Pt seat = draw_horse(fig, ox, oy, kind == 1 ? i * 4 / n : (kind == 0 ? (i >= n / 2 ? 1 : 0) : i % 2), kind == 1, look.team);
        Pose p;
        p.seated = true;
        p.arm = 60;
        p.item_deg = 110;
        // Changes on the same frames as the horse's idle phase, so rider and mount breathe
        // together.
        p.bob = kind == 0 && i >= n / 2 ? 1 : 0;
        if (kind == 1) p.item_deg = 100 + (i % 2) * 4;
        if (kind == 2) {
          static constexpr int ARM[6] = {40, 25, 90, 100, 95, 60};
          static constexpr int LEAN[6] = {-1, -2, 3, 4, 3, 1};
          p.arm = ARM[i % 6];
          // The lance tips to 105 only on frame 1, the furthest pull back, and is close to level
          // for the strike.
          p.item_deg = i == 1 ? 105 : 94;
          p.lean = LEAN[i % 6];
        }
        draw_figure(fig, seat.x, seat.y, look, p);
      });
    };
    out.push_back(std::move(m));
  }
}

// The machine has no figure, so each frame is drawn by draw_catapult. The three animations differ
// only in arm angle, wheel turn, whether the bucket is loaded and what is added on top.
void add_catapult(std::vector<SheetMaker>& out, const std::string& dir, const TeamShades& team) {
  const std::string g = "units/catapult";
  const struct {
    const char* name;
    int count;
    int kind;
  } anims[] = {{"idle", 4, 0}, {"run", 4, 1}, {"attack", 8, 2}};
  for (const auto& a : anims) {
    SheetMaker m;
    m.pic = unit_pic(dir + "catapult_" + a.name + ".png", 256, a.count, 198, g);
    const int kind = a.kind;
    m.make = [team, kind](const StandInPicture& pic) {
      SheetStyle st;
      st.shadow_rx = 30;
      st.shadow_ry = 3;
      return make_sheet(pic, st, [&](Image& fig, Image& over, int ox, int oy, int, int i, int) {
        // The arm rests near 258, is pulled to 262, whips round to 158 by frame 5 and is wound
        // back on the last two frames. Frame 7 ends at 240, not far from the start.
        static constexpr int FIRE_ARM[8] = {258, 262, 235, 190, 160, 158, 200, 240};
        const int arm = kind == 2 ? FIRE_ARM[i % 8] : (kind == 0 ? 256 + (i % 2) : 256 + (i % 2) * 2);
        const int wheel = kind == 1 ? i : 0;
        // The bucket is loaded in idle and run, but during the attack only on frames 0 to 3. Frame
        // 4 draws the stone in flight instead, so the two conditions must change together.
        draw_catapult(fig, ox, oy, arm, wheel, kind != 2 || i < 4, team);
        // The flying stone uses the same pivot as draw_catapult, offset 3 and -30 from the origin.
        // Its distance of 30 exceeds the arm's 26 and its angle of 150 runs ahead of the arm's
        // 160, which puts it just beyond the bucket.
        if (kind == 2 && i == 4) {
          // the stone leaves the bucket
          const Pt b = add({ox + 3, oy - 30}, polar(30, 150));
          Mask m2(over.width(), over.height());
          m2.ellipse(b.x + 3, b.y - 3, 3, 3);
          shade(over, m2, shades_of(STONE, STONE_HI, STONE_LO));
        }
        if (kind == 1) {
          // dust behind the wheels
          const Color dust = mix(SAND, WHITE, 60).with_alpha(120);
          Mask d(over.width(), over.height());
          // The cloud switches between two sizes and places on alternate frames. It goes on over,
          // like the stone, so it stays soft and gets no outline.
          d.ellipse(ox - 30 - (i % 2) * 2, oy - 3, 3 + (i % 2), 2);
          for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x)
              if (d.at(x, y)) blend_px(over, x, y, dust);
        }
      });
    };
    out.push_back(std::move(m));
  }
}

}  // namespace

// The catapult: a wheeled frame with a throwing arm; arm_deg points from
// the pivot to the bucket.
void draw_catapult(Image& img, int ox, int oy, int arm_deg, int wheel, bool stone, const TeamShades& team) {
  const TeamShades wood = wood_shades();
  const TeamShades dark = leather_shades();
  // Shades one part through a mask as large as the image. Later parts cover earlier ones, so the
  // order of the calls below is the depth order.
  auto part = [&](const TeamShades& s, const auto& build) {
    Mask m(img.width(), img.height());
    build(m);
    shade(img, m, s);
  };
  const Pt pivot{ox + 3, oy - 30};
  // far wheel and side beam first
  part(dark, [&](Mask& m) { m.ellipse(ox - 15, oy - 9, 7, 7).ellipse(ox + 19, oy - 9, 7, 7); });
  part(wood, [&](Mask& m) { m.round_rect(ox - 26, oy - 18, 54, 7, 2); });
  part(wood, [&](Mask& m) {
    m.poly({{ox - 6, oy - 17}, {pivot.x - 1, pivot.y - 3}, {pivot.x + 2, pivot.y - 3}, {ox + 11, oy - 17}});
  });
  part(dark, [&](Mask& m) {
    m.poly({{ox - 3, oy - 17}, {pivot.x, pivot.y + 2}, {ox + 8, oy - 17}});
  });
  // counterweight end and arm
  const Pt bucket = add(pivot, polar(26, arm_deg)), weight = add(pivot, polar(-9, arm_deg));
  part(wood, [&](Mask& m) { m.capsule(weight, bucket, 3); });
  part(shades_of(STONE, STONE_HI, STONE_LO), [&](Mask& m) { m.round_rect(weight.x - 4, weight.y - 2, 9, 9, 2); });
  part(dark, [&](Mask& m) { m.ellipse(bucket.x, bucket.y, 4, 3); });
  if (stone) part(shades_of(STONE, STONE_HI, STONE_LO), [&](Mask& m) { m.ellipse(bucket.x, bucket.y - 3, 3, 3); });
  part(shades_of(STEEL, WHITE, STEEL_LO), [&](Mask& m) { m.ellipse(pivot.x, pivot.y, 2, 2); });
  // team banner on a pole at the back
  part(wood, [&](Mask& m) { m.capsule({ox - 22, oy - 18}, {ox - 22, oy - 42}, 1); });
  // The banner tip shifts by one pixel on odd wheel steps. It therefore flutters only while the
  // catapult rolls, since the other animations pass wheel as 0.
  part(team, [&](Mask& m) { m.poly({{ox - 21, oy - 42}, {ox - 9 + (wheel % 2), oy - 39}, {ox - 21, oy - 34}}); });
  // near wheels with turning spokes
  for (const int wx : {ox - 18, ox + 16}) {
    part(wood, [&](Mask& m) { m.ellipse(wx, oy - 8, 8, 8); });
    Mask hub(img.width(), img.height());
    hub.ellipse(wx, oy - 8, 5, 5);
    flat(img, hub, WOOD_LO);
    Mask spokes(img.width(), img.height());
    for (int s = 0; s < 3; ++s) {
      // Each spoke is a full diameter, so the pattern repeats every 60 degrees. At 30 degrees a
      // step, the four-frame run turns it by 120 degrees and loops without a jump.
      const int a = wheel * 30 + s * 60;
      spokes.capsule(add({wx, oy - 8}, polar(5, a)), add({wx, oy - 8}, polar(-5, a)), 0);
    }
    flat(img, spokes, WOOD_HI);
    img.set(wx, oy - 8, STEEL);
  }
}

// Gives the appearance only; poses are chosen by the add functions. Each kind changes the base
// look and returns early, and an unknown kind falls through to the base look in team colours.
Look human_look(std::string_view kind, const TeamShades& team) {
  Look look = base_look(team);
  if (kind == "pawn") {
    look.head = Head::cap;
    return look;
  }
  if (kind == "warrior") {
    look.head = Head::helmet;
    look.item = Item::sword;
    look.shield = true;
    return look;
  }
  if (kind == "archer") {
    // The team colour leaves the tunic here, but look.team still holds it from base_look.
    look.tunic = leather_shades();
    look.legs = shades_of(mix(WOOD_LO, LEAF_LO, 128), mix(WOOD, LEAF, 128), mix(WOOD_LO, OUTLINE, 128));
    look.head = Head::hood;
    look.item = Item::bow;
    look.quiver = true;
    return look;
  }
  if (kind == "monk") {
    look.tunic = shades_of(PARCHMENT, mix(PARCHMENT, WHITE, 128), SAND_LO);
    look.robe = true;
    look.head = Head::bare;
    look.hair = shades_of(WOOL_LO, WOOL, STONE_LO);
    look.beard = true;
    look.item = Item::staff;
    return look;
  }
  if (kind == "berserker") {
    look.bare_chest = true;
    // With a bare chest the tunic no longer carries the team colour, so the trousers take it over.
    look.legs = team;
    look.head = Head::bandana;
    look.beard = true;
    look.hair = shades_of(ROOF_HI, FIRE, ROOF_LO);
    look.item = Item::axe;
    look.off = Item::axe;
    look.fat = 1;
    return look;
  }
  if (kind == "king") {
    look.tunic = shades_of(WOOL, WHITE, WOOL_LO);
    look.cape = true;
    look.head = Head::crown;
    look.beard = true;
    look.hair = shades_of(STONE, STONE_HI, STONE_LO);
    look.item = Item::sword;
    look.size = 92;  // drawn larger by the game; still under its bar
    return look;
  }
  if (kind == "lancer") {
    look.tunic = steel_shades();
    look.head = Head::helmet;
    look.item = Item::lance;
    // Replaces the base size of 88 and goes with the lancer's 320-pixel frames and its wider
    // shadow; changing one calls for a look at the others.
    look.size = 132;
    return look;
  }
  if (kind == "horseman") {
    look.tunic = steel_shades();
    look.head = Head::helmet;
    look.item = Item::lance;
    return look;
  }
  return look;
}

// Returns the point where the rider is seated. It is measured from by, so the rider follows the
// body's bounce, while the hooves keep to the ground line at oy.
Pt draw_horse(Image& img, int ox, int oy, int phase, bool gallop, const TeamShades& team) {
  const TeamShades coat = wood_shades();
  const TeamShades far = leather_shades();
  const TeamShades mane = shades_of(mix(WOOD_LO, OUTLINE, 100), WOOD_LO, OUTLINE);
  const int ph = phase * 90;
  // Phases 0 to 3 give swings of 0, 5, 0 and -5 in a gallop. Lift is 2 at phase 0 only, as the
  // cosine is zero or negative at the other three.
  const int swing = gallop ? scaled(5, isin(ph), 1024) : 0;
  const int lift = gallop ? (icos(ph) > 0 ? 2 : 0) : 0;
  const int bob = gallop ? (phase % 2 == 0 ? 0 : -1) : (phase % 2);
  auto part = [&](const TeamShades& s, const auto& build) {
    Mask m(img.width(), img.height());
    build(m);
    shade(img, m, s);
  };
  const int by = oy - 24 + bob;
  // far legs
  part(far, [&](Mask& m) {
    // The far hind leg and the near fore leg share both the lift and the direction of swing,
    // forming one diagonal pair; the other two legs stay down and swing the opposite way.
    m.capsule({ox - 11, by + 4}, {ox - 11 - swing, oy - 3 - lift}, 4);
    m.capsule({ox + 11, by + 4}, {ox + 11 + swing, oy - 3}, 4);
  });
  // tail
  part(mane, [&](Mask& m) { m.capsule({ox - 17, by - 4}, {ox - 23 - swing / 2, by + 10}, 5); });
  // body, neck, head
  part(coat, [&](Mask& m) {
    m.ellipse(ox, by, 18, 8);
    m.poly({{ox + 9, by - 5}, {ox + 17, by - 19}, {ox + 23, by - 17}, {ox + 18, by + 3}});
    m.ellipse(ox + 22, by - 17, 5, 4);
    m.ellipse(ox + 26, by - 14, 4, 3);
    m.poly({{ox + 18, by - 20}, {ox + 19, by - 25}, {ox + 21, by - 20}});
  });
  part(mane, [&](Mask& m) { m.capsule({ox + 11, by - 6}, {ox + 18, by - 20}, 3); });
  img.set(ox + 23, by - 18, OUTLINE);
  img.set(ox + 29, by - 14, OUTLINE);
  // near legs
  part(coat, [&](Mask& m) {
    m.capsule({ox - 8, by + 4}, {ox - 8 + swing, oy - 3}, 4);
    m.capsule({ox + 14, by + 4}, {ox + 14 - swing, oy - 3 - lift}, 4);
  });
  Mask hooves(img.width(), img.height());
  // Each hoof is five wide and starts two pixels left of its leg's end, so the offsets here must
  // repeat the swing and lift used for that leg. The near hind leg ends at ox - 8 + swing and its
  // hoof starts at ox - 10 + swing.
  hooves.rect(ox - 10 + swing, oy - 3, 5, 2).rect(ox + 12 - swing, oy - 3 - lift, 5, 2);
  hooves.rect(ox - 13 - swing, oy - 3 - lift, 5, 2).rect(ox + 9 + swing, oy - 3, 5, 2);
  flat(img, hooves, OUTLINE);
  // team blanket and saddle
  part(team, [&](Mask& m) { m.round_rect(ox - 9, by - 7, 16, 11, 2); });
  part(shades_of(GOLD, GOLD_HI, GOLD_LO), [&](Mask& m) { m.rect(ox - 9, by + 3, 16, 1); });
  part(leather_shades(), [&](Mask& m) { m.round_rect(ox - 6, by - 9, 10, 4, 1); });
  return {ox - 2, by - 1};
}

// Repeats the full set of units for each colour folder, with the folder name setting both the path
// and the shades. The unit functions append file names directly, so each path must keep its
// closing slash.
void add_human_units(std::vector<SheetMaker>& out) {
  for (const char* folder : FOLDERS) {
    const TeamShades team = team_of_folder(folder);
    const std::string dir = std::string("sprites/units/") + folder + "/";
    add_pawn(out, dir + "pawn/", team);
    add_warrior(out, dir + "warrior/", team);
    add_archer(out, dir + "archer/", team);
    add_monk(out, dir + "monk/", team);
    add_berserker(out, dir + "berserker/", team);
    add_king(out, dir + "king/", team);
    add_lancer(out, dir + "lancer/", team);
    add_horseman(out, dir + "horseman/", team);
    add_catapult(out, dir + "catapult/", team);
  }
}

}  // namespace ewt::stand_in
