#pragma once
// What a player reads on a building, taken from its public state once per
// drawn frame, relative to its position (the bottom centre of the
// footprint):
// - after the picture, a goblin-faction clan's flag (pole and pennant in its
//   team colour), under the health bar;
// - after the health bar: the materials and progress bar of a local site,
//   one head per occupant, the queue's progress bar, the badge ("x3",
//   "2 horses") and the alert bubble ("Fire!" ... "Need water").
// Text uses the platform font (DejaVu Sans Bold); the badge's 6 px outline
// is the text laid in the outline colour around two rings of offsets, then
// the text on top (see overlay::outlined_text).
//
// Fields have their own look here too: the ploughed picture tinted by its
// water (or the wild tint), the six crop pictures of the growth stage and
// the scarecrow; or, where the faction has whole-field pictures, the one of
// its stage.
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "world/art.h"

namespace ewt {

class Building;
class Canvas;
class Match;

struct BuildingOverlay {
  static constexpr int BADGE_PX = 20;
  static constexpr double BADGE_OUTLINE = 6.0;
  static constexpr int ALERT_PX = 22;

  Vec2 pos;
  double bar_y = -120.0;
  bool flag = false;
  double flag_x = 0.0;
  Color flag_color;
  bool materials = false;  // a local site that needs materials
  double delivered = 0.0, progress = 0.0;
  std::vector<Picture> heads;
  bool queue = false;
  double queue_share = 0.0;
  std::string badge;
  std::string alert;

  static BuildingOverlay of(const Building& b, const Match& m);
  bool has_over() const { return materials || !heads.empty() || queue || !badge.empty() || !alert.empty(); }
  void draw_flag(Canvas& c) const;
  void draw_over(Canvas& c) const;

  // The bubble's fill for an alert text (grey for an unknown one).
  static Color alert_color(std::string_view alert);
  // The small portrait number of an occupant of `kind` for an owner.
  static int head_index(std::string_view kind, int owner);
  // Where the marks stand, relative to the position.
  static Rect site_bar_rect(double bar_y) { return Rect(-40.0, bar_y - 14.0, 80.0, 8.0); }
  static Rect queue_bar_rect(double bar_y) { return Rect(-35.0, bar_y - 14.0, 70.0, 8.0); }
  static Rect head_rect(double bar_y, int i) { return Rect(-36.0 + 24.0 * i, bar_y + 4.0, 26.0, 26.0); }
  static Rect bubble_rect(double bar_y, double text_w) { return Rect(-(text_w + 20.0) / 2.0, bar_y - 56.0, text_w + 20.0, 30.0); }
  static Vec2 badge_at(double bar_y) { return Vec2(40.0, bar_y - 28.0); }
};

// The field's look.
struct FieldLook {
  static constexpr Color WET{179, 199, 255, 255};   // (0.7, 0.78, 1.0)
  static constexpr Color WILD{209, 219, 189, 255};  // (0.82, 0.86, 0.74)
  static constexpr const char* CROPS[4] = {
      "assets/environment/props/crop_sprout.png", "assets/environment/props/crop_leafy.png",
      "assets/environment/props/crop_pumpkin_small.png", "assets/environment/props/crop_pumpkin.png"};
  static constexpr const char* SCARECROW = "assets/environment/props/scarecrow.png";

  // White blended towards WET by the water share, or WILD for a wild field.
  static Color tint(const Building& field);
  // Crop picture centres relative to the position, two rows of three.
  static Vec2 crop_at(int i) { return Vec2(-60.0 + 56.0 * (i % 3), -128.0 + 62.0 * (i / 3)); }
};

}  // namespace ewt
