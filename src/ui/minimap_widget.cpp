/*
 * Puts a Minimap behind the widget interface: drawing and input both refresh the map's rectangle
 * first, and events pass through as_touch on their way to the map.
 */
#include "ui/minimap_widget.h"

namespace ewt {

MinimapWidget::MinimapWidget() {
  mouse_filter = gui::MouseFilter::Stop;
  name = "minimap";
}

InputEvent MinimapWidget::as_touch(const InputEvent& e) {
  if (!e.emulated_from_touch) return e;
  if (e.type == InputType::MouseButton && e.button == MouseButton::Left)
    return e.pressed ? InputEvent::touch_down(0, e.pos) : InputEvent::touch_up(0, e.pos);
  // With the left button up, a made-up motion is no drag and passes unchanged.
  if (e.type == InputType::MouseMotion && (e.button_mask & button_bit(MouseButton::Left)))
    return InputEvent::touch_drag(0, e.pos, e.relative);
  return e;
}

void MinimapWidget::draw(gui::Painter& p) {
  map.rect = p.at(Rect(0, 0, rect.w, rect.h));
  map.draw(p.canvas);
}

bool MinimapWidget::gui_input(const gui::GuiEvent& e) {
  map.rect = global_rect();
  return map.input(as_touch(e.ev));
}

}  // namespace ewt
