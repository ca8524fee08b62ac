#pragma once
// StoryState: the campaign mission's part of a save ("story" of the saved
// game): the step, the warriors trained in the "warriors" step, the night
// tint as four reals (r, g, b, a in 0..1) and the wood gathered in the
// "wood" step.
//
// A save is read like any file: nothing in it is trusted. read() turns any
// value into a state the mission can resume from: a step outside "move" to
// "camp" (missing, unknown, the prologue, the ending) resumes at "move";
// warriors are held to 0..3; the wood to 0..max(0, min(150, gathered));
// a tint that is not four finite reals is white, each channel held to
// 0..1. Whatever had to be mended is named in `mended` (one warning line).
#include <array>
#include <cstdint>
#include <string>

#include "core/value.h"

namespace ewt {

struct StoryState {
  static constexpr int64_t WOOD_GOAL = 150;
  static constexpr int64_t WARRIOR_GOAL = 3;

  std::string step = "move";
  int64_t warriors = 0;
  std::array<double, 4> night{1.0, 1.0, 1.0, 1.0};
  int64_t wood_done = 0;

  Value to_value() const;
  // `gathered`: the local clan's gathered total in the restored match.
  static StoryState read(const Value& saved, int64_t gathered, std::string* mended = nullptr);
  // The steps a mission may be saved (and resumed) in.
  static bool resumable(const std::string& step);
};

}  // namespace ewt
