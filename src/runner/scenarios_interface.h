#pragma once
// The interface scenarios of the runner: touch gestures fed into the
// platform's input queue as a touchscreen sends them ("--touch-test"), the
// pause menu's surrender path ("--surrender-test") and the spoken warnings
// for running out of food and for a full army ("--warn-test"). The plain
// pieces they are made of live here too, so each can be tested on its own.
#include <string>

#include "core/geometry.h"

namespace ewt {

namespace gui {
class Button;
class Widget;
}  // namespace gui

// Registers this family's switches with the runner.
void add_interface_scenarios();

namespace iface {

// Where a finger presses a HUD button: its global top-left corner + half
// its size x the scale of the HUD's root.
Vec2 button_centre(const gui::Widget& button, double root_scale);

// The button a press of `text` reaches: among every button below `base`
// (at any depth) whose caption equals `text`, that is shown, not disabled
// and lies at least partly on a view of `view` pixels, the last one in tree
// order (the panel opened most recently). Null when there is none.
gui::Button* button_with_text(gui::Widget& base, const std::string& text, Vec2 view);
// Presses that button; false, and nothing pressed, when there is none.
bool press_text(gui::Widget& base, const std::string& text, Vec2 view);

// How many soldiers fill an army up to the limit: never below 0.
int room_to_fill(long long pop_limit, long long pop);
// Where the i-th of them stands: rows of 15, 30 px apart, 300 px below `centre`.
Vec2 filler_spot(Vec2 centre, int i);

}  // namespace iface
}  // namespace ewt
