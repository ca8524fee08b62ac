#pragma once
// Shared pieces of the unit art generators (not for callers outside them).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "world/stand_in/stand_in_draw.h"
#include "world/stand_in/stand_in_figure.h"
#include "world/stand_in/stand_in_units.h"

namespace ewt::stand_in {

struct SheetMaker {
  StandInPicture pic;
  std::function<Image(const StandInPicture&)> make;
};

// Draws one frame: the figure layer is outlined afterwards, the overlay
// (glows, smoke, sparks) is laid over it as it is. (ox, oy) is the feet
// point of the layer; row and i pick the frame, n is the row's count.
using FrameFn = std::function<void(Image& fig, Image& over, int ox, int oy, int row, int i, int n)>;

struct SheetStyle {
  int k = 2;               // one drawn pixel is k x k pixels of the sheet
  int shadow_rx = 10;      // ground shadow radii in drawn pixels; 0: none
  int shadow_ry = 2;
  bool outlined = true;
};

// A sheet of pic.rows at pic.frame_w x pic.frame_h; the feet point sits at
// the frame's centre column and the feet line (the centre when it has none).
Image make_sheet(const StandInPicture& pic, const SheetStyle& style, const FrameFn& fn);

// The five colour folders.
inline constexpr const char* FOLDERS[5] = {"blue", "red", "yellow", "purple", "black"};

// Shades shared by the figures.
TeamShades skin_shades();
TeamShades goblin_skin_shades();
TeamShades leather_shades();
TeamShades boot_shades();
TeamShades hair_shades();
TeamShades steel_shades();
TeamShades wood_shades();
TeamShades cloth_red_shades();

// The catalogue entry of a sheet: frames of fw x fh, the frame count of
// each row, the feet line (-1 where there is none; a sheet with one is a
// standing figure) and its contact-sheet group.
StandInPicture sheet_pic(const std::string& path, int fw, int fh, std::vector<int> rows, int feet,
                         const std::string& group, bool fixed);

// Frame poses shared by many kinds.
Pose idle_pose(int i, int n);
Pose run_pose(int i, int n);
// The pose with the arm and the held item at the given angles.
Pose holding(Pose p, int arm, int item_deg);

// The dress of a goblin kind ("scavenger", "torch", "shaman", "gnoll", "spear",
// "troll", "tnt", "pigrider", "bandit_torch") and of a human kind in a team colour.
Look goblin_look(std::string_view kind);
Look human_look(std::string_view kind, const TeamShades& team);

void add_human_units(std::vector<SheetMaker>& out);
void add_goblin_units(std::vector<SheetMaker>& out);
void add_effects(std::vector<SheetMaker>& out);
void add_portraits(std::vector<SheetMaker>& out);

// Horse with a team blanket, for the horseman; (ox, oy) is the ground point
// under its belly. Returns the rider's feet point (the saddle).
Pt draw_horse(Image& img, int ox, int oy, int phase, bool gallop, const TeamShades& team);
// Catapult with its arm pointing along arm_deg from the pivot; wheel turns
// the spokes.
void draw_catapult(Image& img, int ox, int oy, int arm_deg, int wheel, bool stone, const TeamShades& team);
// Pig, for the pig sheets and the pig rider; returns the saddle point.
Pt draw_pig(Image& img, int ox, int oy, int phase, bool running);

}  // namespace ewt::stand_in
