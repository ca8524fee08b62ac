#pragma once
// The presenter a world view puts between the match and whatever presenter
// was there before (the scene's HUD and sound, or the silent one): every
// call goes on to that inner presenter unchanged, and effect() also starts
// the effect's animation in the view's effect list. Answers (can_hear,
// try_voice) are the inner presenter's, so the battle cannot tell it is
// there.
#include "sim/presenter.h"

namespace ewt {

class EffectList;

class ViewPresenter final : public Presenter {
 public:
  explicit ViewPresenter(EffectList& effects) : effects_(effects) {}

  // Null: the silent presenter.
  void set_inner(Presenter* inner) { inner_ = inner != nullptr && inner != this ? inner : &silent_; }
  Presenter* inner() const { return inner_; }

  void toast(const std::string& text) override { inner_->toast(text); }
  void banner(const std::string& title, const std::string& subtitle, double seconds) override {
    inner_->banner(title, subtitle, seconds);
  }
  void show_result(bool won) override { inner_->show_result(won); }
  void play(const std::string& sound, std::optional<Vec2> pos) override { inner_->play(sound, pos); }
  void play_music(const std::string& name, double fade_seconds) override { inner_->play_music(name, fade_seconds); }
  void voice(const std::string& line, std::optional<Vec2> pos, int gap_ms) override {
    inner_->voice(line, pos, gap_ms);
  }
  void effect(const std::string& kind, Vec2 pos) override;
  void shake(double amount, Vec2 pos) override { inner_->shake(amount, pos); }
  bool can_hear(Vec2 pos) const override { return inner_->can_hear(pos); }
  void forget(int64_t entity_id) override { inner_->forget(entity_id); }
  bool try_voice(const std::string& line, int gap_ms, int hold_ms) override {
    return inner_->try_voice(line, gap_ms, hold_ms);
  }

 private:
  EffectList& effects_;
  NullPresenter silent_;
  Presenter* inner_ = &silent_;
};

}  // namespace ewt
