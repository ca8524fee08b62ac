#pragma once
// A skirmish played by computer clans only, run headless to its result: for
// the self-play tests, the trace tool and the benchmarks.
//
// Every clan is played by an AiPlayer (clan levels may differ from the
// match's level; the starting bonus follows the match's level). The result
// is read from the clans' defeat flags, the rule of the match's own result
// check: the winner is the one clan still standing. With `local` set to a
// clan, that clan is this machine's, and the match ends (match_over) when it
// falls or wins; with -1 nobody watches and the run goes on until one clan
// stands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/signal.h"
#include "sim/match.h"

namespace ewt {

struct SelfPlayResult {
  int winner = -1;          // the last clan standing, -1 when the time ran out
  bool match_over = false;  // the match announced its result
  double time = 0.0;        // game seconds played
  int64_t ticks = 0;
};

class SelfPlay {
 public:
  static constexpr double DT = 1.0 / 60.0;

  // clans: 2..8; levels: one per clan ("" or missing keeps the match level).
  SelfPlay(int64_t seed, int clans, const std::string& level, const std::string& bandits,
           const std::vector<std::string>& levels = {}, int local = -1);
  ~SelfPlay();
  SelfPlay(const SelfPlay&) = delete;
  SelfPlay& operator=(const SelfPlay&) = delete;

  Match& match() { return m_; }
  // One fixed tick and the end of its frame.
  void step();
  // The last clan standing, or -1.
  int winner() const;
  // Runs until a winner (and, with a local clan, match_over) or `limit`
  // game seconds; `every` > 0 calls `checkpoint` every that many game seconds.
  SelfPlayResult run(double limit, double every = 0.0,
                     const std::function<void(double, int64_t)>& checkpoint = nullptr);

 private:
  Match m_;
  int local_;
  int saved_local_;
  bool over_ = false;
  Connection conn_;
};

}  // namespace ewt
