/*
 * Keeps toasts, banners, sound names, effect kinds and forgotten ids in call order in public
 * vectors that a test reads directly. Results, music, voices and shakes are dropped, as are
 * positions and durations. One flag answers can_hear for every position.
 */
#pragma once
// A presenter for tests: records every call as a line of text.
#include <string>
#include <vector>

#include "sim/presenter.h"

namespace ewt {

class RecordingPresenter final : public Presenter {
 public:
  std::vector<std::string> toasts;
  std::vector<std::string> banners;
  std::vector<std::string> sounds;
  std::vector<std::string> effects;
  std::vector<int64_t> forgotten;
  bool hears = true;

  void toast(const std::string& text) override { toasts.push_back(text); }
  void banner(const std::string& title, const std::string& subtitle, double) override {
    // Title and subtitle share one string, so ("Raid", "North") is stored as "Raid|North".
    banners.push_back(title + "|" + subtitle);
  }
  void show_result(bool) override {}
  void play(const std::string& sound, std::optional<Vec2>) override { sounds.push_back(sound); }
  void play_music(const std::string&, double) override {}
  void voice(const std::string&, std::optional<Vec2>, int) override {}
  void effect(const std::string& kind, Vec2) override { effects.push_back(kind); }
  void shake(double, Vec2) override {}
  bool can_hear(Vec2) const override { return hears; }
  void forget(int64_t id) override { forgotten.push_back(id); }
};

}  // namespace ewt
