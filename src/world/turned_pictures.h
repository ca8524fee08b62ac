#pragma once
// Pictures turned to a heading, for missiles that point along their flight
// (arrows). The canvas draws pictures upright only, so each heading is one
// of STEPS fixed turns of the source, made once on the CPU (nearest pixel)
// and kept for the run: a few dozen small pictures per source.
//
// The turned picture is a square whose centre is the source's centre; it is
// drawn centred on the missile.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "core/geometry.h"
#include "platform/image.h"

namespace ewt {

class TurnedPictures {
 public:
  static constexpr int STEPS = 48;  // 7.5 degrees apart

  // The source turned to point along `heading` (the source points right, +x);
  // the source itself for a zero or non-finite heading.
  std::shared_ptr<const Image> get(const std::shared_ptr<const Image>& src, Vec2 heading);
  // The turn step of a heading, 0..STEPS-1 (0: right, growing towards +y).
  static int step_of(Vec2 heading);
  // The source turned by step * 360 / STEPS degrees.
  static Image turn(const Image& src, int step);
  size_t size() const { return cache_.size(); }

 private:
  std::map<std::pair<uint64_t, int>, std::shared_ptr<const Image>> cache_;
};

}  // namespace ewt
