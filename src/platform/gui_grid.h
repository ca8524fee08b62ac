#pragma once
// Children in rows of `columns` cells: each column as wide as its widest
// child, each row as high as its highest; children fill their cells by
// their size flags.
#include "platform/gui_widget.h"

namespace ewt::gui {

class Grid : public Widget {
 public:
  explicit Grid(int columns = 2, double h_sep = 4.0, double v_sep = 4.0)
      : columns(columns), h_separation(h_sep), v_separation(v_sep) {}
  int columns = 2;
  double h_separation = 4.0;
  double v_separation = 4.0;

  Vec2 content_min_size() const override;
  void layout_children() override;

 private:
  void measure(std::vector<double>& widths, std::vector<double>& heights) const;
};

}  // namespace ewt::gui
