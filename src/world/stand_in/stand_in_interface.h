#pragma once
// Generated stand-in interface sheets: paper, the wooden board, the banner
// scroll, ribbons, sword plates, big and small square buttons in blue and
// red (regular and pressed), cursors and rally banners. They follow the
// layouts the widget kit cuts: the nine pieces of a frame sheet lie apart
// with empty 64-pixel gutters (a 448 sheet keeps 0-128, 192-256 and
// 320-448; a 320 sheet keeps 0-64, 128-192 and 256-320), and strip sheets
// hold one 64 (ribbons) or 128 (swords) pixel row per colour. Each sheet is
// painted whole at its stitched size and then spread over the gutters, so
// the pieces always meet without a seam. A real file at the same path wins.
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/image.h"

namespace ewt {

void register_stand_in_interface(Assets& assets);
// Every path of this set, without the leading "assets/", sorted.
const std::vector<std::string>& stand_in_interface_paths();
// The picture of one path (with or without "assets/"); empty when not ours.
Image make_stand_in_interface(std::string_view path);

// A picture painted at its stitched size, laid out with the gutters: 320
// wide (or high) becomes 448, 192 becomes 320; other sizes stay as they are.
// Rows stay unspread when spread_rows is false (strip sheets).
Image spread_over_gutters(const Image& body, bool spread_rows = true);

}  // namespace ewt
