#pragma once
// A row or a column: children one after another with a gap, each at its
// minimum size along the axis unless it EXPANDs into the space left (by
// its stretch share); across the axis each child follows its size flags.
// Without expanding children the run is aligned to the start, the centre
// or the end.
#include "platform/gui_label.h"
#include "platform/gui_widget.h"

namespace ewt::gui {

class Box : public Widget {
 public:
  explicit Box(bool vertical = true, double separation = 4.0) : vertical(vertical), separation(separation) {}
  bool vertical = true;
  double separation = 4.0;
  Align align = Align::Begin;

  Vec2 content_min_size() const override;
  void layout_children() override;
};

}  // namespace ewt::gui
