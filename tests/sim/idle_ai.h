#pragma once
// A computer player that thinks nothing: for tests that script every clan
// themselves and want no computer decisions in the way.
#include <memory>
#include <string>

#include "sim/match_hooks.h"

namespace ewt::test {

class IdleAi final : public AiPlayerBase {
 public:
  void setup(Match&, int player, const std::string&) override { player_ = player; }
  void tick(double) override {}
  int player() const override { return player_; }
  double gather_rate() const override { return 1.0; }
  void note_loss(int, int64_t) override {}

 private:
  int player_ = -1;
};

inline MatchHooks idle_ai_hooks() {
  MatchHooks hooks;
  hooks.make_ai = [] { return std::make_unique<IdleAi>(); };
  return hooks;
}

}  // namespace ewt::test
