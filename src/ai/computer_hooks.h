#pragma once
// The hooks of a real game's computer side: every computer clan played by an
// AiPlayer and the goblin camps run by a GoblinHorde. A match set up without
// them has clans that think nothing and camps that stand still.
#include "sim/match_hooks.h"

namespace ewt {

// Sets the computer players' and the camps' factories of `hooks`.
void add_computer_players(MatchHooks& hooks);

// Hooks with nothing but the computer players and the camps.
MatchHooks computer_hooks();

}  // namespace ewt
