/*
 * Creates the HUD's separate parts and hands each over under its name, with ownership passing to
 * the HUD call.
 */
#include "ui/hud_parts.h"

#include "ui/hud.h"
#include "ui/hud_selection_part.h"

namespace ewt {

void install_hud_parts(Hud& hud) {
  hud.add_part("selection", std::make_unique<SelectionPart>());
  hud.add_part("powers", std::make_unique<PowersPart>());
  hud.add_part("army_chip", std::make_unique<ArmyChipPart>());
}

}  // namespace ewt
