/*
 * Finds the cheapest route between two grid cells by best-first search, using a four-way heap that
 * knows where each node sits in it. resize() must come first, since it lays out the arrays and the
 * solid border the search leans on; solid flags and weights then persist from one search to the
 * next. find_path() starts a new stamp, pops the best open node, closes it and pushes or improves
 * its neighbours, then walks the parent links back from the end cell.
 */
#include "sim/grid_pathfinder.h"

#include <algorithm>
#include <cstdlib>

namespace ewt {

namespace {

// Neighbour order: the four straight steps, then the four diagonals.
constexpr int DX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, 1, -1, -1};

// Children per node of the open list's heap: shallow, since new entries with
// a low estimate climb all the way up.
constexpr size_t ARITY = 4;

// Diagonal steps cover the shorter axis and straight steps the rest: for dx = 5, dy = -3 that is 2
// + 3 x 1.414, about 6.24.
double octile_d(int dx, int dy) {
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  const int lo = dx < dy ? dx : dy;
  const int hi = dx < dy ? dy : dx;
  return static_cast<double>(hi - lo) + GridPathfinder::DIAGONAL * static_cast<double>(lo);
}

}  // namespace

void GridPathfinder::resize(int w, int h) {
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  pw_ = w_ + 2;
  const size_t n = static_cast<size_t>(pw_) * static_cast<size_t>(h_ + 2);
  // Everything starts solid and only the real cells are opened, which leaves the border closed. A
  // 3 x 2 grid has pw_ 5 and 20 nodes, with its rows opened from nodes 6 and 11.
  solid_.assign(n, 1);
  for (int y = 0; y < h_; ++y) {
    std::fill_n(solid_.begin() + node_of({0, y}), w_, uint8_t{0});
  }
  weight_.assign(n, 1.0);
  stamp_.assign(n, 0);
  closed_.assign(n, 0);
  g_.assign(n, 0.0);
  parent_.assign(n, -1);
  heap_pos_.assign(n, -1);
  open_.clear();
  search_ = 0;
}

void GridPathfinder::set_solid(Cell c, bool solid) {
  if (!in_bounds(c)) return;
  solid_[node_of(c)] = solid ? 1 : 0;
}

bool GridPathfinder::is_solid(Cell c) const {
  if (!in_bounds(c)) return true;
  return solid_[node_of(c)] != 0;
}

void GridPathfinder::set_weight(Cell c, double weight) {
  if (!in_bounds(c)) return;
  // A weight below 1 would make the estimate overshoot; never allow it.
  weight_[node_of(c)] = weight >= 1.0 ? weight : 1.0;
}

double GridPathfinder::weight(Cell c) const {
  if (!in_bounds(c)) return 1.0;
  return weight_[node_of(c)];
}

double GridPathfinder::octile(Cell a, Cell b) { return octile_d(a.x - b.x, a.y - b.y); }

// The entry is held aside while worse parents move down into the gap. Each move must also record
// the new index in heap_pos_, or a later heap_update() would overwrite the wrong entry.
void GridPathfinder::sift_up(size_t i) {
  const OpenEntry e = open_[i];
  while (i > 0) {
    const size_t up = (i - 1) / ARITY;
    if (!before(e, open_[up])) break;
    open_[i] = open_[up];
    heap_pos_[open_[i].node] = static_cast<int32_t>(i);
    i = up;
  }
  open_[i] = e;
  heap_pos_[e.node] = static_cast<int32_t>(i);
}

// The children of i are 4i + 1 to 4i + 4, cut off at the heap's end; the best of them moves up
// until none leaves before e.
void GridPathfinder::sift_down(size_t i) {
  const OpenEntry e = open_[i];
  const size_t n = open_.size();
  for (;;) {
    const size_t first = ARITY * i + 1;
    if (first >= n) break;
    size_t child = first;
    const size_t last = first + ARITY < n ? first + ARITY : n;
    for (size_t k = first + 1; k < last; ++k) {
      if (before(open_[k], open_[child])) child = k;
    }
    if (!before(open_[child], e)) break;
    open_[i] = open_[child];
    heap_pos_[open_[i].node] = static_cast<int32_t>(i);
    i = child;
  }
  open_[i] = e;
  heap_pos_[e.node] = static_cast<int32_t>(i);
}

void GridPathfinder::heap_push(const OpenEntry& e) {
  open_.push_back(e);
  sift_up(open_.size() - 1);
}

void GridPathfinder::heap_update(int32_t node, const OpenEntry& e) {
  // Only ever a better key (lower g, same h), so it can only move up.
  const size_t i = static_cast<size_t>(heap_pos_[node]);
  open_[i] = e;
  sift_up(i);
}

// Needs a non-empty heap. The last entry fills the root's gap, unless it was the root itself.
GridPathfinder::OpenEntry GridPathfinder::heap_pop() {
  const OpenEntry top = open_[0];
  heap_pos_[top.node] = -1;
  const OpenEntry last = open_.back();
  open_.pop_back();
  if (!open_.empty()) {
    open_[0] = last;
    sift_down(0);
  }
  return top;
}

void GridPathfinder::new_search() {
  ++search_;
  if (search_ == 0) {
    // The stamp wrapped around: forget every old stamp once.
    std::fill(stamp_.begin(), stamp_.end(), 0u);
    search_ = 1;
  }
  // A search that stopped at its goal leaves entries here. Their heap_pos_ values go stale, but
  // heap_push() rewrites a node's position before this search reads it.
  open_.clear();
}

std::vector<Cell> GridPathfinder::find_path(Cell start, Cell goal, bool allow_partial) {
  std::vector<Cell> path;
  last_expanded_ = 0;
  // A solid goal is let through: no step can enter it, so the search ends at the nearest reachable
  // cell or, without allow_partial, with an empty path.
  if (!in_bounds(start) || !in_bounds(goal) || is_solid(start)) return path;

  new_search();
  const int32_t s = node_of(start);
  const int32_t t = node_of(goal);
  int32_t offset[8];
  for (int d = 0; d < 8; ++d) offset[d] = DY[d] * pw_ + DX[d];
  uint32_t order = 0;

  stamp_[s] = search_;
  closed_[s] = 0;
  g_[s] = 0.0;
  parent_[s] = -1;
  const double h0 = octile(start, goal);
  heap_push({h0, h0, order++, s});

  int32_t best = s;
  double best_h = h0;
  bool reached = false;

  while (!open_.empty()) {
    const OpenEntry e = heap_pop();
    const int32_t cur = e.node;
    closed_[cur] = 1;
    ++last_expanded_;
    if (e.h < best_h) {
      best_h = e.h;
      best = cur;
    }
    // Tested when the goal is popped, not when it is first reached, because a cheaper way in may
    // still turn up while it is open.
    if (cur == t) {
      reached = true;
      break;
    }
    const Cell c = cell_of_node(cur);
    const double gc = g_[cur];
    for (int d = 0; d < 8; ++d) {
      const int32_t n = cur + offset[d];
      if (solid_[n]) continue;
      // Diagonal: both orthogonal cells beside the step must be open.
      if (d >= 4 && (solid_[cur + DX[d]] || solid_[cur + DY[d] * pw_])) continue;
      const bool fresh = stamp_[n] != search_;
      if (!fresh && closed_[n]) continue;
      // The entered cell's weight scales the step: a diagonal into weight 3 costs about 4.24.
      const double gn = gc + (d >= 4 ? DIAGONAL : 1.0) * weight_[n];
      if (fresh) {
        stamp_[n] = search_;
        closed_[n] = 0;
        g_[n] = gn;
        parent_[n] = cur;
        const double hn = octile_d(c.x + DX[d] - goal.x, c.y + DY[d] - goal.y);
        heap_push({gn + hn, hn, order++, n});
      } else if (gn < g_[n] - COST_EPS) {
        g_[n] = gn;
        parent_[n] = cur;
        // A node stamped by this search and not closed is still in the heap, so its position is
        // valid and its estimate can be reused.
        const double hn = open_[static_cast<size_t>(heap_pos_[n])].h;
        heap_update(n, {gn + hn, hn, order++, n});
      }
    }
  }

  int32_t end = t;
  if (!reached) {
    if (!allow_partial) return path;
    end = best;
  }
  // The start's parent of -1 ends the walk, after the start itself has been added.
  for (int32_t c = end; c >= 0; c = parent_[c]) path.push_back(cell_of_node(c));
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace ewt
