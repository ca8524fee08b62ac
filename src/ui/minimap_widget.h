#pragma once
// MinimapWidget: the minimap as a widget of the interface kit, for the
// HUD's minimap frame. It draws the map over its own rectangle and stops
// the pointer, so nothing on it reaches the world.
//
// Inside a GuiLayer a touch reaches widgets only as the mouse events made
// up from it (the layer takes the touch itself, and one tap acts once), so
// the widget hands those made-up events to the map as the touch they stand
// for; real mouse events pass as they are.
#include "platform/gui_widget.h"
#include "ui/minimap.h"

namespace ewt {

class MinimapWidget : public gui::Widget {
 public:
  MinimapWidget();

  Minimap map;

  void draw(gui::Painter& p) override;
  bool gui_input(const gui::GuiEvent& e) override;

  // The touch a made-up mouse event stands for (finger 0); other events as they are.
  static InputEvent as_touch(const InputEvent& e);
};

}  // namespace ewt
