#pragma once
// Text helpers for the screens drawn straight onto the canvas (the dialogue
// box, the unit tree): word wrapping by measured width and text with an
// outline. Sizes are pixels of the canvas.
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "platform/canvas.h"
#include "platform/color.h"

namespace ewt {

// The text broken into lines no wider than `width` at size px, at blanks;
// a word wider than the line keeps a line of its own. "\n" always breaks.
// An empty text gives no lines.
std::vector<std::string> wrap_text(Canvas& canvas, std::string_view utf8, int px, double width);

// Height of one line of text at size px.
double line_height(Canvas& canvas, int px);

// Text at pos (top of the box; left, centre or right edge by align) with an
// outline of `outline` pixels in `outline_color` (none for 0).
void draw_outlined_text(Canvas& canvas, std::string_view utf8, Vec2 pos, int px, Color color, int outline,
                        Color outline_color, TextAlign align = TextAlign::Left);

}  // namespace ewt
