#pragma once
// The one doorway from the rules to whatever shows and plays the battle.
//
// The match and its game objects never touch pictures, sounds or widgets;
// they call this interface instead. The scene installs a real one (HUD,
// sound effects, camera, input layer); headless runs and the title screen
// use NullPresenter, and tests use a recording one.
//
// Nothing the rules decide may depend on what a presenter answers, except
// can_hear(), which only gates sounds, voice lines and shakes.
#include <cstdint>
#include <optional>
#include <string>

#include "core/geometry.h"

namespace ewt {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // A short message line for the local player (HUD toast).
  virtual void toast(const std::string& text) = 0;
  // A large title with a second line, shown for `seconds`.
  virtual void banner(const std::string& title, const std::string& subtitle, double seconds) = 0;
  // The end-of-match panel.
  virtual void show_result(bool won) = 0;
  // A sound effect; with a position it is heard only near the view.
  virtual void play(const std::string& sound, std::optional<Vec2> pos) = 0;
  virtual void play_music(const std::string& name, double fade_seconds) = 0;
  // A voice line, at most once per `gap_ms` for the same line.
  virtual void voice(const std::string& line, std::optional<Vec2> pos, int gap_ms) = 0;
  // A one-shot visual effect ("dead", "heal", "explosion", ...) at a world point.
  virtual void effect(const std::string& kind, Vec2 pos) = 0;
  virtual void shake(double amount, Vec2 pos) = 0;
  // Is a world point within hearing range of the view?
  virtual bool can_hear(Vec2 pos) const = 0;
  // The entity left the match: drop it from selections and groups.
  virtual void forget(int64_t entity_id) = 0;

  // --- commands and tick ---
  // A voice line that may be turned down while another one holds the voice
  // (hold_ms) or the same line was said less than gap_ms ago; answers whether
  // it was said. The plain form says it through voice().
  virtual bool try_voice(const std::string& line, int gap_ms, int /*hold_ms*/) {
    voice(line, std::nullopt, gap_ms);
    return true;
  }
};

// Shows and plays nothing; hears nothing.
class NullPresenter final : public Presenter {
 public:
  void toast(const std::string&) override {}
  void banner(const std::string&, const std::string&, double) override {}
  void show_result(bool) override {}
  void play(const std::string&, std::optional<Vec2>) override {}
  void play_music(const std::string&, double) override {}
  void voice(const std::string&, std::optional<Vec2>, int) override {}
  void effect(const std::string&, Vec2) override {}
  void shake(double, Vec2) override {}
  bool can_hear(Vec2) const override { return false; }
  void forget(int64_t) override {}
};

}  // namespace ewt
