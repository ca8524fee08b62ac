#include "sim/grid_pathfinder.h"

#include <algorithm>
#include <cstdlib>

namespace ewt {

namespace {

// Neighbour order: the four straight steps, then the four diagonals.
constexpr int DX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, 1, -1, -1};

}  // namespace

void GridPathfinder::resize(int w, int h) {
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  const size_t n = static_cast<size_t>(w_) * static_cast<size_t>(h_);
  solid_.assign(n, 0);
  weight_.assign(n, 1.0);
  stamp_.assign(n, 0);
  closed_.assign(n, 0);
  g_.assign(n, 0.0);
  parent_.assign(n, -1);
  open_.clear();
  search_ = 0;
}

void GridPathfinder::set_solid(Cell c, bool solid) {
  if (!in_bounds(c)) return;
  solid_[static_cast<size_t>(c.y) * w_ + c.x] = solid ? 1 : 0;
}

bool GridPathfinder::is_solid(Cell c) const {
  if (!in_bounds(c)) return true;
  return solid_[static_cast<size_t>(c.y) * w_ + c.x] != 0;
}

void GridPathfinder::set_weight(Cell c, double weight) {
  if (!in_bounds(c)) return;
  // A weight below 1 would make the estimate overshoot; never allow it.
  weight_[static_cast<size_t>(c.y) * w_ + c.x] = weight >= 1.0 ? weight : 1.0;
}

double GridPathfinder::weight(Cell c) const {
  if (!in_bounds(c)) return 1.0;
  return weight_[static_cast<size_t>(c.y) * w_ + c.x];
}

double GridPathfinder::octile(Cell a, Cell b) {
  const int dx = std::abs(a.x - b.x);
  const int dy = std::abs(a.y - b.y);
  const int lo = std::min(dx, dy);
  const int hi = std::max(dx, dy);
  return static_cast<double>(hi - lo) + DIAGONAL * static_cast<double>(lo);
}

void GridPathfinder::push_open(const OpenEntry& e) {
  open_.push_back(e);
  std::push_heap(open_.begin(), open_.end(), after);
}

GridPathfinder::OpenEntry GridPathfinder::pop_open() {
  std::pop_heap(open_.begin(), open_.end(), after);
  OpenEntry e = open_.back();
  open_.pop_back();
  return e;
}

void GridPathfinder::new_search() {
  ++search_;
  if (search_ == 0) {
    // The stamp wrapped around: forget every old stamp once.
    std::fill(stamp_.begin(), stamp_.end(), 0u);
    search_ = 1;
  }
  open_.clear();
}

std::vector<Cell> GridPathfinder::find_path(Cell start, Cell goal, bool allow_partial) {
  std::vector<Cell> path;
  last_expanded_ = 0;
  if (!in_bounds(start) || !in_bounds(goal) || is_solid(start)) return path;

  new_search();
  const int32_t s = start.y * w_ + start.x;
  const int32_t t = goal.y * w_ + goal.x;
  uint32_t order = 0;

  stamp_[s] = search_;
  closed_[s] = 0;
  g_[s] = 0.0;
  parent_[s] = -1;
  const double h0 = octile(start, goal);
  push_open({h0, h0, order++, s});

  int32_t best = s;
  double best_h = h0;
  bool reached = false;

  while (!open_.empty()) {
    const OpenEntry e = pop_open();
    const int32_t cur = e.cell;
    if (closed_[cur]) continue;  // a stale duplicate
    closed_[cur] = 1;
    ++last_expanded_;
    if (e.h < best_h) {
      best_h = e.h;
      best = cur;
    }
    if (cur == t) {
      reached = true;
      break;
    }
    const int cx = cur % w_;
    const int cy = cur / w_;
    const double gc = g_[cur];
    for (int d = 0; d < 8; ++d) {
      const int nx = cx + DX[d];
      const int ny = cy + DY[d];
      if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
      const int32_t n = ny * w_ + nx;
      if (solid_[n]) continue;
      if (d >= 4) {
        // Diagonal: both orthogonal cells beside the step must be open.
        if (solid_[cy * w_ + nx] || solid_[ny * w_ + cx]) continue;
      }
      const bool fresh = stamp_[n] != search_;
      if (!fresh && closed_[n]) continue;
      const double step = (d >= 4 ? DIAGONAL : 1.0) * weight_[n];
      const double gn = gc + step;
      if (!fresh && gn >= g_[n]) continue;
      if (fresh) {
        stamp_[n] = search_;
        closed_[n] = 0;
      }
      g_[n] = gn;
      parent_[n] = cur;
      const double hn = octile({nx, ny}, goal);
      push_open({gn + hn, hn, order++, n});
    }
  }

  int32_t end = t;
  if (!reached) {
    if (!allow_partial) return path;
    end = best;
  }
  for (int32_t c = end; c >= 0; c = parent_[c]) path.push_back({c % w_, c / w_});
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace ewt
