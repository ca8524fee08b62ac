/*
 * Writes the mission's progress as a dictionary and reads it back. Reading begins with a default
 * state and replaces each field after checking it alone, so one bad field does not cost the
 * others.
 */
#include "story/story_state.h"

#include <algorithm>
#include <cmath>

namespace ewt {

namespace {
constexpr const char* kResumable[] = {"move", "fight", "wood", "barracks", "warriors", "lancer", "raid", "camp"};

// Builds a list such as "step, night"; a null target means the caller wants no report.
void note(std::string* mended, const char* what) {
  if (mended == nullptr) return;
  if (!mended->empty()) *mended += ", ";
  *mended += what;
}
}  // namespace

bool StoryState::resumable(const std::string& step) {
  return std::find(std::begin(kResumable), std::end(kResumable), step) != std::end(kResumable);
}

Value StoryState::to_value() const {
  Value v{Dict()};
  v.set("step", Value(step));
  v.set("warriors", Value(warriors));
  Value tint;
  for (double c : night) tint.push(Value(c));
  v.set("night", std::move(tint));
  v.set("wood_done", Value(wood_done));
  return v;
}

StoryState StoryState::read(const Value& saved, int64_t gathered, std::string* mended) {
  StoryState s;
  if (mended != nullptr) mended->clear();
  if (!saved.is_dict()) {
    note(mended, "no story record");
    return s;
  }
  const Value& step = saved.get("step");
  if (step.is_string() && resumable(step.string_ref())) {
    s.step = step.string_ref();
  } else {
    note(mended, "step");
  }
  // A missing count keeps 0 without a note, while a wrong type or a changed number is noted: 5
  // becomes 3.
  const Value& w = saved.get("warriors");
  if (w.is_int()) {
    s.warriors = std::clamp<int64_t>(w.as_int(), 0, WARRIOR_GOAL);
    if (s.warriors != w.as_int()) note(mended, "warriors");
  } else if (!w.is_null()) {
    note(mended, "warriors");
  }
  const Value& wood = saved.get("wood_done");
  // With 90 gathered, a saved 120 becomes 90. The outer max keeps the upper bound from dropping
  // below 0, which std::clamp does not allow.
  const int64_t hi = std::max<int64_t>(0, std::min<int64_t>(WOOD_GOAL, gathered));
  if (wood.is_int()) {
    s.wood_done = std::clamp<int64_t>(wood.as_int(), 0, hi);
    if (s.wood_done != wood.as_int()) note(mended, "wood_done");
  } else if (!wood.is_null()) {
    note(mended, "wood_done");
  }
  const Value& tint = saved.get("night");
  bool tint_ok = tint.is_array() && tint.size() == 4;
  // Channels are collected in a copy, so a bad fourth one leaves the whole tint white. Clamping a
  // channel, say 1.5 to 1.0, is not noted.
  std::array<double, 4> c{1.0, 1.0, 1.0, 1.0};
  for (size_t i = 0; tint_ok && i < 4; ++i) {
    const Value& ch = tint.at_index(i);
    if (!(ch.is_real() || ch.is_int()) || !std::isfinite(ch.as_real())) {
      tint_ok = false;
      break;
    }
    c[i] = std::clamp(ch.as_real(), 0.0, 1.0);
  }
  if (tint_ok) {
    s.night = c;
  } else if (!tint.is_null()) {
    note(mended, "night");
  }
  return s;
}

}  // namespace ewt
