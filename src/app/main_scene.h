#pragma once
// The first scene of the run: the title screen. Behind the version text it
// shows the background match (a live village seen through a drifting
// camera); the menus come later. The background can be switched off (a
// plain backdrop), as the menu video will do.
#include <memory>
#include <string>

#include "platform/color.h"
#include "platform/scene.h"
#include "session/updates.h"

namespace ewt {

class TitleMatch;

class MainScene : public Scene {
 public:
  static constexpr Color kBackground = Color::rgba(0x1d, 0x2b, 0x36);
  static constexpr Color kTextColour = Color::rgba(0xf2, 0xe6, 0xc8);
  static constexpr Color kShade = Color::rgba(0x10, 0x30, 0x2c, 64);  // dark blue-green at 25 %
  static constexpr int kTextPx = 48;

  enum class Backdrop { Village, Plain };

  explicit MainScene(Backdrop backdrop = Backdrop::Village);
  ~MainScene() override;

  static std::string version_text() { return "v" + Updates::mine(); }

  void enter() override;
  void tick(double dt) override;
  void frame(double dt) override;
  void draw(Canvas& canvas) override;

  TitleMatch* background() const { return bg_.get(); }

 private:
  Backdrop backdrop_;
  std::unique_ptr<TitleMatch> bg_;
};

}  // namespace ewt
