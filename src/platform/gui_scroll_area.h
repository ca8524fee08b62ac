#pragma once
// A window onto one larger child that scrolls horizontally and/or
// vertically: by the wheel (Shift turns it sideways), by dragging the
// content (mouse or finger), and to keep a child in view.
#include "platform/gui_widget.h"

namespace ewt::gui {

class ScrollArea : public Widget {
 public:
  ScrollArea(bool horizontal = false, bool vertical = true);
  bool horizontal = false;
  bool vertical = true;
  double wheel_step = 40.0;
  Vec2 scroll;  // how far the content is moved (own units, >= 0)

  Widget* content() const;
  Vec2 max_scroll() const;
  void scroll_to(Vec2 s);
  Vec2 content_min_size() const override;
  void layout_children() override;
  bool gui_input(const GuiEvent& e) override;

 private:
  bool dragging_ = false;
  bool dragged_ = false;
  Vec2 drag_from_;
};

}  // namespace ewt::gui
