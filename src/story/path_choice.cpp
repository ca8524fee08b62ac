/*
 * Builds the choice screen once, in the constructor, and draws it at the current canvas size. The
 * buttons only store a path string; the owner has to poll for it.
 */
#include "story/path_choice.h"

#include "platform/canvas.h"
#include "platform/gui_box.h"
#include "platform/gui_button.h"
#include "platform/gui_label.h"
#include "ui/ui.h"

namespace ewt {

PathChoice::PathChoice(InputQueue* queue) {
  gui::Widget& base = ui.base();
  auto& shade = base.make<gui::ColorRect>(Color::rgba(0, 0, 0, 150));
  shade.fill_parent();
  shade.mouse_filter = gui::MouseFilter::Stop;

  auto& column = base.make<gui::Box>(true, 16.0);
  column.name = "choice";
  Ui::pin(column, 0.5, 0.5, 0.0, 0.0);
  column.grow_h = gui::Grow::Both;
  column.grow_v = gui::Grow::Both;

  auto title = Ui::label(TITLE, 54, Color::hex("ffe7a8"), 12);
  title->h_align = gui::Align::Center;
  column.add(std::move(title));

  const struct {
    const char* caption;
    int row;
    const char* path;
  } buttons[] = {{HONOUR, 0, "honour"}, {FURY, 1, "fury"}};
  for (const auto& b : buttons) {
    auto button = Ui::menu_button(b.caption, b.row);
    button->min_size = Vec2(560.0, 84.0);
    button->size_h = gui::SHRINK_CENTER;
    const std::string path = b.path;
    // The lambda owns a copy of the path but keeps a raw this, so the object must stay at its
    // address while the buttons exist.
    button->on_pressed = [this, path] {
      // The first press wins; later ones change nothing.
      if (chosen_.empty()) chosen_ = path;
    };
    column.add(std::move(button));
  }
  // Without a queue the layer can still be drawn, but it is not attached for input.
  if (queue != nullptr) ui.attach(*queue, LAYER);
}

void PathChoice::draw(Canvas& canvas) {
  ui.set_view_size(canvas.size());
  ui.draw(canvas);
}

}  // namespace ewt
