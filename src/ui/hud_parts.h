#pragma once
// The one place where the parts of the HUD that live in their own files
// are handed to a new HUD (see HudPart): the selection panel with its
// action buttons and build menu ("selection"), the powers column
// ("powers", desktop only), the army chip ("army_chip"), and in network
// games the compact chat box ("chat", which sets Hud::chat_box).
namespace ewt {

class Hud;

// Adds every part to the HUD; called before Hud::enter().
void install_hud_parts(Hud& hud);

}  // namespace ewt
