/*
 * Builds a match of computer clans and drives it with fixed ticks. The constructor sets the match
 * up and listens for "match_over"; run() then repeats step() and winner() until a clan has won or
 * the limit is reached. Defs::LOCAL is global and stays changed for the object's lifetime, so
 * overlapping objects must be destroyed in reverse order to restore it.
 */
#include "ai/self_play.h"

#include <cmath>

#include "ai/ai_player.h"
#include "ai/computer_hooks.h"

namespace ewt {

SelfPlay::SelfPlay(int64_t seed, int clans, const std::string& level, const std::string& bandits,
                   const std::vector<std::string>& levels, int local)
    : local_(local), saved_local_(Defs::LOCAL) {
  Defs::LOCAL = local;
  SetupChoices choices;
  choices.bandits = bandits;
  m_.humans.clear();
  // The match takes the number of opponents, so 4 clans pass 3.
  m_.setup("skirmish", seed, level, Value(), clans - 1, choices, computer_hooks());
  for (auto& ai : m_.ais) {
    const int p = ai->player();
    if (p >= 0 && static_cast<size_t>(p) < levels.size() && !levels[static_cast<size_t>(p)].empty()) {
      // Sets this player up a second time, now with its own level.
      ai->setup(m_, p, levels[static_cast<size_t>(p)]);
    }
  }
  conn_ = m_.event.connect([this](const std::string& name, const Value&) {
    if (name == "match_over") over_ = true;
  });
}

SelfPlay::~SelfPlay() { Defs::LOCAL = saved_local_; }

void SelfPlay::step() {
  m_._tick(DT);
  m_.end_frame();
}

int SelfPlay::winner() const {
  // Two clans standing give -1, and so does none.
  int standing = -1;
  for (size_t p = 0; p < m_.players.size(); ++p) {
    if (m_.players[p].defeated) continue;
    if (standing >= 0) return -1;
    standing = static_cast<int>(p);
  }
  return standing;
}

SelfPlayResult SelfPlay::run(double limit, double every, const std::function<void(double, int64_t)>& checkpoint) {
  SelfPlayResult r;
  const int64_t max_ticks = static_cast<int64_t>(std::ceil(limit / DT));
  // Rounds to whole ticks: 0.01 seconds is 0.6 ticks and becomes 1, while 0.005 is 0.3 and becomes
  // 0, which turns checkpoints off.
  const int64_t every_ticks = every > 0.0 ? static_cast<int64_t>(std::llround(every / DT)) : 0;
  for (int64_t t = 1; t <= max_ticks; ++t) {
    step();
    r.ticks = t;
    if (every_ticks > 0 && t % every_ticks == 0 && checkpoint) checkpoint(m_.time, m_.state_hash());
    const int w = winner();
    if (local_ >= 0 ? over_ : w >= 0) {
      r.winner = w >= 0 ? w : -1;
      break;
    }
  }
  // With a local clan that fell first, the match is over but the others fight on.
  if (r.winner < 0) r.winner = winner();
  r.match_over = over_;
  r.time = m_.time;
  return r;
}

}  // namespace ewt
