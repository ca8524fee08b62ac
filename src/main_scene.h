#pragma once
// The first scene of the run. Until the title screen exists it shows the
// game's version, "v" + EWT_VERSION, centred on the background colour.
#include <string>

#include "platform/color.h"
#include "platform/scene.h"

namespace ewt {

class MainScene : public Scene {
 public:
  static constexpr Color kBackground = Color::rgba(0x1d, 0x2b, 0x36);
  static constexpr Color kTextColour = Color::rgba(0xf2, 0xe6, 0xc8);
  static constexpr int kTextPx = 48;

  static std::string version_text() { return std::string("v") + EWT_VERSION; }

  void draw(Canvas& canvas) override;
};

}  // namespace ewt
