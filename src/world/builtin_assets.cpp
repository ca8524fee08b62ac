/*
 * Hands the assets facade to three generator sets in turn: units first, then the world, then the
 * interface.
 */
#include "world/builtin_assets.h"

#include "platform/assets.h"
#include "world/stand_in/stand_in_interface.h"
#include "world/stand_in/stand_in_units.h"
#include "world/stand_in/stand_in_world.h"

namespace ewt {

void register_builtin_assets(Assets& assets) {
  register_stand_in_units(assets);
  register_stand_in_world(assets);
  register_stand_in_interface(assets);
}

}  // namespace ewt
