/*
 * Places children row by row, the n-th visible one in column n % cols and row n / cols. One
 * measuring pass feeds both the minimum size and the layout, so the two agree on column widths and
 * row heights. Hidden and freeing children are skipped in both and take no cell.
 */
#include "platform/gui_grid.h"

#include <algorithm>
#include <numeric>

namespace ewt::gui {

void Grid::measure(std::vector<double>& widths, std::vector<double>& heights) const {
  const size_t cols = static_cast<size_t>(std::max(1, columns));
  widths.assign(cols, 0.0);
  heights.clear();
  size_t i = 0;
  for (const auto& c : children()) {
    if (!c->visible || c->freeing()) continue;
    Vec2 m = c->minimum_size();
    size_t col = i % cols, row = i / cols;
    if (row >= heights.size()) heights.push_back(0.0);
    widths[col] = std::max(widths[col], m.x);
    heights[row] = std::max(heights[row], m.y);
    ++i;
  }
  // Columns that got no child are dropped so they add no separation: 2 children in 5 columns leave
  // two widths and one gap.
  if (i < cols) widths.resize(std::max<size_t>(i, 1));
}

Vec2 Grid::content_min_size() const {
  std::vector<double> w, h;
  measure(w, h);
  double tw = std::accumulate(w.begin(), w.end(), 0.0) + h_separation * static_cast<double>(w.size() > 0 ? w.size() - 1 : 0);
  double th = std::accumulate(h.begin(), h.end(), 0.0) + v_separation * static_cast<double>(h.size() > 0 ? h.size() - 1 : 0);
  return {tw, th};
}

void Grid::layout_children() {
  std::vector<double> w, h;
  measure(w, h);
  const size_t cols = static_cast<size_t>(std::max(1, columns));
  size_t i = 0;
  double y = 0.0;
  std::vector<double> xs(w.size(), 0.0);
  for (size_t k = 1; k < w.size(); ++k) xs[k] = xs[k - 1] + w[k - 1] + h_separation;
  for (const auto& c : children()) {
    if (!c->visible || c->freeing()) continue;
    size_t col = i % cols, row = i / cols;
    // y moves only when a row starts: heights 20 and 30 with separation 4 put the third row at 58.
    if (col == 0 && row > 0) y += h[row - 1] + v_separation;
    fit_child(*c, Rect{xs[std::min(col, xs.size() - 1)], y, w[std::min(col, w.size() - 1)], h[row]});
    ++i;
  }
}

}  // namespace ewt::gui
