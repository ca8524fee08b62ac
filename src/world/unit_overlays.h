#pragma once
// What a player reads on a unit, taken from its public state once per drawn
// frame. Two layers: on the ground under the body (a goblin-faction clan's
// ellipse in its team colour, the selection ring, the golden side-by-side
// ring) and over the body (the health bar, a rider's horse bar, one gold
// chevron per rank, the work progress bar, the carried load's icon and the
// water bucket beside a water carrier). Positions are relative to the feet;
// everything tall sits above the bar line (bar_offset), so a figure that
// fits below it never has marks on its head.
#include <string>

#include "core/geometry.h"
#include "platform/color.h"
#include "world/art.h"

namespace ewt {

class Canvas;
class Unit;

struct UnitOverlay {
  Vec2 pos;
  double radius = 16.0;
  double bar_y = -72.0;       // bar_offset
  bool team = false;          // the goblin faction's clan ellipse
  Color team_color;
  bool ring = false;          // selected: ring at the feet
  bool enemy = false;         // of the local player: the ring is red
  bool health = false;        // selected or hurt
  double hp_share = 1.0;
  bool horse_bar = false;     // a rider that is selected or whose horse is hurt
  double horse_share = 1.0;
  bool side_by_side = false;
  int rank = 0;
  double work = -1.0;         // progress of the running work cycle; below 0 for none
  Picture load;               // icon of what it carries or hauls
  bool bucket = false;        // carrying water
  bool facing_left = false;

  static UnitOverlay of(const Unit& u);
  // Only the selection ring and the health bar of o.
  static UnitOverlay ring_and_bar_only(const UnitOverlay& o);
  bool has_ground() const { return team || ring || side_by_side; }
  bool has_over() const { return health || horse_bar || rank > 0 || work >= 0.0 || load || bucket; }
  void draw_ground(Canvas& c) const;
  void draw_over(Canvas& c) const;

  // Where the marks stand, relative to the feet (for tests and tools).
  static Rect horse_bar_rect(double radius, double bar_y);
  static Rect work_bar_rect(double bar_y);
  static Rect load_rect(double bar_y);
  static Vec2 chevron_tip(double bar_y, int i);
};

}  // namespace ewt
