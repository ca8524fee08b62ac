#include "sim/match_hooks.h"

#include <cmath>
#include <limits>
#include <string>

#include "sim/defs.h"

namespace ewt {

namespace {

// A computer clan that thinks nothing: the rules alone, with no decisions.
// It keeps its level's work speed. The composition root hands in the real
// computer players.
class IdleAi final : public AiPlayerBase {
 public:
  void setup(Match&, int player, const std::string& level) override {
    player_ = player;
    const AiLevel* row = Defs::ai_level(level);
    if (row == nullptr) row = Defs::ai_level("medium");
    rate_ = row != nullptr ? row->gather : 1.0;
  }
  void tick(double) override {}
  int player() const override { return player_; }
  double gather_rate() const override { return rate_; }
  void note_loss(int, int64_t) override {}

 private:
  int player_ = -1;
  double rate_ = 1.0;
};

// Goblin camps that stand still and send no raids.
class IdleHorde final : public HordeBase {
 public:
  void setup(Match&, bool raids_on, bool refill_on, double) override {
    raids = raids_on;
    refill = refill_on;
    next_raid = std::numeric_limits<double>::infinity();
  }
  void tick(double) override {}
};

class IdleLockstep final : public LockstepBase {
 public:
  void setup(Match&, const std::vector<NetSlot>&, int64_t) override {}
};

class IdleFog final : public FogBase {
 public:
  void setup(Match&, const Value&) override {}
};

class IdleControls final : public ControlsBase {
 public:
  void setup(Match&) override {}
};

class IdleHud final : public HudBase {
 public:
  void setup(Match&) override {}
};

// --- match services ---
// Keeps nothing: a match without a save slot saves nowhere.
class NoSaveSlot final : public SaveSlotBase {
 public:
  void write(Match&, bool) override {}
  std::string save_now(Match&) override { return "Save failed: this game has no save slot"; }
  void remove() override {}
};

template <class Base, class Standin>
std::unique_ptr<Base> make_or_standin(const std::function<std::unique_ptr<Base>()>& factory) {
  std::unique_ptr<Base> made;
  if (factory) made = factory();
  if (!made) made = std::make_unique<Standin>();
  return made;
}

}  // namespace

// --- goblin camps ---
Value HordeBase::to_value() const {
  Value v;
  v.set("next_raid", Value(next_raid));
  v.set("raid_n", Value(raid_n));
  return v;
}

void HordeBase::from_value(const Value& v) {
  const Value& t = v.get("next_raid");
  if (t.is_real() || t.is_int()) {
    const double r = t.as_real(next_raid);
    // A time that is not a number would never come: it reads as no raid.
    next_raid = std::isnan(r) ? std::numeric_limits<double>::infinity() : r;
  } else if (t.is_null() && v.has("next_raid")) {
    // Writers without infinities put null for "no raid planned".
    next_raid = std::numeric_limits<double>::infinity();
  }
  const Value& n = v.get("raid_n");
  if (n.is_int()) raid_n = n.as_int() < 0 ? 0 : n.as_int();
}

std::unique_ptr<AiPlayerBase> MatchHooks::ai() const { return make_or_standin<AiPlayerBase, IdleAi>(make_ai); }
std::unique_ptr<HordeBase> MatchHooks::horde() const { return make_or_standin<HordeBase, IdleHorde>(make_horde); }
std::unique_ptr<LockstepBase> MatchHooks::lockstep() const {
  return make_or_standin<LockstepBase, IdleLockstep>(make_lockstep);
}
std::unique_ptr<FogBase> MatchHooks::fog() const { return make_or_standin<FogBase, IdleFog>(make_fog); }
std::unique_ptr<ControlsBase> MatchHooks::controls() const {
  return make_or_standin<ControlsBase, IdleControls>(make_controls);
}
std::unique_ptr<HudBase> MatchHooks::hud() const { return make_or_standin<HudBase, IdleHud>(make_hud); }
std::unique_ptr<SaveSlotBase> MatchHooks::save_slot() const {
  return make_or_standin<SaveSlotBase, NoSaveSlot>(make_save_slot);
}

}  // namespace ewt
