#include "sim/match_hooks.h"

#include "sim/defs.h"

namespace ewt {

namespace {

// A computer clan that plays no moves; it keeps its level's work speed.
class IdleAiPlayer final : public AiPlayerBase {
 public:
  void setup(Match&, int player, const std::string& level) override {
    player_ = player;
    const auto* row = Defs::ai_level(level);
    gather_ = row != nullptr ? row->gather : 1.0;
  }
  void tick(double) override {}
  int player() const override { return player_; }
  double gather_rate() const override { return gather_; }
  void note_loss(int, int64_t) override {}

 private:
  int player_ = -1;
  double gather_ = 1.0;
};

class IdleHorde final : public HordeBase {
 public:
  void setup(Match&, bool, bool, double first_raid) override { next_raid = first_raid; }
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

std::unique_ptr<AiPlayerBase> MatchHooks::ai() const { return make_or_standin<AiPlayerBase, IdleAiPlayer>(make_ai); }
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
