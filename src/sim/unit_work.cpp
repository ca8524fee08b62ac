// The peasants' work loops and the walk to a training building. The
// dispatcher in unit.cpp calls one of these per tick for the unit's state.
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

// GATHER_GO: walk to the resource node; mark it unreachable when the way ends far off.
void Unit::_sim_gather_go(double /*delta*/) {}

// GATHER_WORK: chop, mine or butcher until the load is full.
void Unit::_sim_gather_work(double /*delta*/) {}

// RETURN: carry the load to the drop-off and deposit it, then go back.
void Unit::_sim_return(double /*delta*/) {}

// BUILD_GO: walk to a site or a damaged building.
void Unit::_sim_build_go(double /*delta*/) {}

// BUILD_WORK: raise the site or repair the building.
void Unit::_sim_build_work(double /*delta*/) {}

// TRAIN_GO: walk to the training building and wait in line at its door.
void Unit::_sim_train_go(double /*delta*/) {}

// FARM: tend and harvest the field of the job.
void Unit::_sim_farm(double /*delta*/) {}

// WELL: draw water at the well or the shore spot.
void Unit::_sim_well(double /*delta*/) {}

// DELIVER: carry water to the thirsty field target_id.
void Unit::_sim_deliver(double /*delta*/) {}

// FETCH: walk to a store for building materials.
void Unit::_sim_fetch(double /*delta*/) {}

// HAUL: carry the materials to the site.
void Unit::_sim_haul(double /*delta*/) {}

// CATCH: catch a wild horse, then lead it to the stable.
void Unit::_sim_catch(double /*delta*/) {}

}  // namespace ewt
