/*
 * Gives a match's hooks two factories, each building a fresh AiPlayer or GoblinHorde per call; its
 * other hooks stay untouched.
 */
#include "ai/computer_hooks.h"

#include <memory>

#include "ai/ai_player.h"
#include "ai/goblin_horde.h"

namespace ewt {

void add_computer_players(MatchHooks& hooks) {
  hooks.make_ai = [] { return std::make_unique<AiPlayer>(); };
  hooks.make_horde = [] { return std::make_unique<GoblinHorde>(); };
}

MatchHooks computer_hooks() {
  MatchHooks hooks;
  add_computer_players(hooks);
  return hooks;
}

}  // namespace ewt
