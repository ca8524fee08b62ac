#pragma once
// PathChoice: the closing choice of the campaign's first mission. A
// full-screen layer above everything (interface layer 30) with, centred in
// a column 16 px apart, the title "Choose your path" and two menu buttons:
// "Spare them: Path of Honour" gives "honour", "Burn them: Path of Fury"
// gives "fury". The layer takes the whole pointer while it shows; a press
// records the path, which the mission reads frame by frame.
#include <string>

#include "platform/gui_layer.h"

namespace ewt {

class Canvas;
class InputQueue;

class PathChoice {
 public:
  static constexpr int LAYER = 30;
  static constexpr const char* TITLE = "Choose your path";
  static constexpr const char* HONOUR = "Spare them: Path of Honour";
  static constexpr const char* FURY = "Burn them: Path of Fury";

  // Builds the layer (with the queue: it takes input at LAYER).
  explicit PathChoice(InputQueue* queue);
  // "" until a button was pressed.
  const std::string& chosen() const { return chosen_; }
  void choose(const std::string& path) { chosen_ = path; }
  void frame(double dt) { ui.frame(dt); }
  void draw(Canvas& canvas);

  gui::GuiLayer ui;

 private:
  std::string chosen_;
};

}  // namespace ewt
