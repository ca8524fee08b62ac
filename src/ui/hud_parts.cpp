#include "ui/hud_parts.h"

#include "ui/hud.h"

namespace ewt {

void install_hud_parts(Hud& hud) {
  // The selection panel, the powers column and the army chip register here:
  //   hud.add_part("selection", std::make_unique<...>());
  (void)hud;
}

}  // namespace ewt
