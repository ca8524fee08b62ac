// Fighting and healing: target searches, the chase, melee places, swings and
// landed hits. The dispatcher in unit.cpp calls these.
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

// Target scan while idle (every 0.5 s); monks heal or follow the army. True when it found work.
bool Unit::_idle_scan() { return false; }

// Looks for an enemy (or, for a monk, someone to heal) within range and attacks it.
bool Unit::_acquire(double /*range*/) { return false; }

// The swing that started earlier lands on whatever target_id names now.
void Unit::_land_hit() {}

// Gives up a chase: back to the guard point, or straight back to resumable work.
void Unit::_end_chase() {}

// ATTACK: chase with a leash, claim a melee place, start swings; monks heal.
void Unit::_sim_attack(double /*delta*/) {}

}  // namespace ewt
