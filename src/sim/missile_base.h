#pragma once
// What the match's tick needs of a missile in flight: one step, which answers
// whether the missile is done (hit, missed or lost its target). The missiles
// themselves derive from this; the match owns them in `projectiles`.
namespace ewt {

class MissileBase {
 public:
  virtual ~MissileBase() = default;
  // One fixed tick; true when the missile is finished and may be freed.
  virtual bool sim(double delta) = 0;
};

}  // namespace ewt
