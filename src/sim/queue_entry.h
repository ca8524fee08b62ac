#pragma once
// One entry of a building's production queue: a unit to make or an upgrade
// to research. Only the first entry of a queue counts down.
#include <string>

#include "core/value.h"

namespace ewt {

struct QueueEntry {
  std::string result;    // kind to make ("pawn", a training result, "king"); "" for research
  std::string research;  // upgrade key when researching, else ""
  double time = 0.0;     // seconds still needed
  double total = 0.0;    // full time, for the progress shown

  bool is_research() const { return result.empty() && !research.empty(); }

  Value to_value() const {
    Value v;
    v.set("result", Value(result));
    if (!research.empty()) v.set("research", Value(research));
    v.set("time", Value(time));
    v.set("total", Value(total));
    return v;
  }
  static QueueEntry from_value(const Value& v) {
    QueueEntry e;
    e.result = v.get_string("result", "");
    e.research = v.get_string("research", "");
    e.time = v.get_real("time", 0.0);
    e.total = v.get_real("total", 0.0);
    return e;
  }
};

}  // namespace ewt
