#pragma once
// Where the time of a tick goes: listens to the match's tick probe, and
// keeps the step-by-step times, searches and cells closed of the slowest
// tick seen, and each step's total over every tick. Header-only, for the
// tick benchmarks.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/match.h"

namespace ewt::bench {

class TickSteps {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TickSteps(Match& m) : m_(m) {
    m_.tick_probe = [this](const char* step, EntityId id) {
      if (id < 0) marks_.emplace_back(step, Clock::now());
    };
  }
  ~TickSteps() { m_.tick_probe = nullptr; }
  TickSteps(const TickSteps&) = delete;
  TickSteps& operator=(const TickSteps&) = delete;

  // Around one tick: begin() just before it, end() right after.
  void begin() {
    marks_.clear();
    searches0_ = m_.map.astar.searches();
    closed0_ = m_.map.astar.closed_total();
    t0_ = Clock::now();
  }
  void end(int64_t tick) {
    const Clock::time_point t1 = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0_).count();
    for (size_t i = 0; i < marks_.size(); ++i) {
      const Clock::time_point until = i + 1 < marks_.size() ? marks_[i + 1].second : t1;
      totals_[marks_[i].first] += std::chrono::duration<double, std::milli>(until - marks_[i].second).count();
    }
    if (ms <= worst_ms_) return;
    worst_ms_ = ms;
    worst_tick_ = tick;
    searches_ = m_.map.astar.searches() - searches0_;
    closed_ = m_.map.astar.closed_total() - closed0_;
    steps_.clear();
    for (size_t i = 0; i < marks_.size(); ++i) {
      const Clock::time_point until = i + 1 < marks_.size() ? marks_[i + 1].second : t1;
      steps_.emplace_back(marks_[i].first, std::chrono::duration<double, std::milli>(until - marks_[i].second).count());
    }
  }
  double worst_ms() const { return worst_ms_; }
  // The share of all probed time that went to one step (0..1).
  double share(const std::string& step) const {
    double all = 0.0;
    for (const auto& [name, ms] : totals_) all += ms;
    auto it = totals_.find(step);
    return all > 0.0 && it != totals_.end() ? it->second / all : 0.0;
  }
  // One line: each step's share of the time over all ticks, 1 % or more.
  void print_shares(const char* what) const {
    std::string line;
    for (const auto& [name, ms] : totals_) {
      const double part = share(name);
      if (part < 0.01) continue;
      char piece[64];
      std::snprintf(piece, sizeof piece, " %s %.0f%%", name.c_str(), 100.0 * part);
      line += piece;
    }
    std::printf("%s: time by step over the run:%s\n", what, line.c_str());
  }
  int64_t worst_tick() const { return worst_tick_; }

  // One line: the worst tick, its searches, and its steps of 0.1 ms or more.
  void print(const char* what) const {
    std::string line;
    for (const auto& [step, ms] : steps_) {
      if (ms < 0.1) continue;
      char part[64];
      std::snprintf(part, sizeof part, " %s %.2f", step, ms);
      line += part;
    }
    std::printf("%s: worst tick %lld took %.2f ms, %llu searches closing %llu cells; ms by step:%s\n", what,
                static_cast<long long>(worst_tick_), worst_ms_, static_cast<unsigned long long>(searches_),
                static_cast<unsigned long long>(closed_), line.c_str());
  }

 private:
  Match& m_;
  std::vector<std::pair<const char*, Clock::time_point>> marks_;
  std::vector<std::pair<const char*, double>> steps_;
  std::map<std::string, double> totals_;
  Clock::time_point t0_{};
  uint64_t searches0_ = 0, closed0_ = 0, searches_ = 0, closed_ = 0;
  double worst_ms_ = -1.0;
  int64_t worst_tick_ = -1;
};

}  // namespace ewt::bench
