#pragma once
// Text and sound helpers for the screens drawn straight onto the canvas
// (the dialogue box, the unit tree, the objective marker's caption): the
// widget kit's game font (Ui::font) for measuring, wrapping and drawing,
// and the kit's sound hook. Sizes are pixels of the text at scale 1; in the
// canvas' world space the text scales with the zoom like everything else.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "platform/canvas.h"
#include "platform/color.h"

namespace ewt::ui_text {

// The text broken into lines no wider than `width` at size px ("\n" always
// breaks). An empty text gives no lines.
std::vector<std::string> wrap(std::string_view utf8, int px, double width);
// Height of one line of text at size px.
double line_height(int px);
// Size of one line, its outline included.
Vec2 measure(std::string_view utf8, int px, int outline = 0);

// Text at pos (top of the box; left, centre or right edge by align) in the
// game font, with an INK-coloured (or given) outline of `outline` pixels.
void draw(Canvas& canvas, std::string_view utf8, Vec2 pos, int px, Color color, int outline = 0,
          Color outline_color = Color::hex("3b2a1e"), TextAlign align = TextAlign::Left);

// Plays a named sound through `hook` when set, else through the widget
// kit's sound hook (the game's Sfx).
void play(const std::function<void(const std::string&)>& hook, const std::string& sound);

}  // namespace ewt::ui_text
