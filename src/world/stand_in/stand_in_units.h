#pragma once
// Generated stand-in art for everything that moves or flashes: every unit
// sheet of every colour folder, the goblin faction and the goblin bandits,
// missiles, effects, portraits and interface icons. Each picture is drawn on
// first request from its own path's seed, in whole-number arithmetic, so it
// is the same bytes on every run and in any request order. A real file under
// assets/ at the same path replaces the drawing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"

namespace ewt {

class Assets;

// One generated picture: its asset path (without "assets/"), the frame
// size it is sliced at (0 for a single picture), the frame count of each row,
// the feet line inside a frame (-1 where there is none) and a group name for
// the contact sheets.
struct StandInPicture {
  std::string path;
  int frame_w = 0, frame_h = 0;
  std::vector<int> rows;
  int feet = -1;
  std::string group;
  bool fixed_counts = false;  // the game slices these counts exactly
  bool unit = false;          // a standing figure (opaque box ends at the feet)
};

// Every picture drawn here, in a fixed order.
const std::vector<StandInPicture>& stand_in_unit_pictures();
// The drawing for one of those paths (a leading "assets/" is accepted); an
// empty Image for any other path.
Image make_stand_in_unit_picture(std::string_view path);
// Registers a lazy generator for every picture above.
void register_stand_in_units(Assets& assets);

}  // namespace ewt
