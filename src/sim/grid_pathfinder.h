#pragma once
// GridPathfinder: A* over a W x H grid of cells.
//
// Every cell has a solid flag and a weight (1.0 by default). The weight is
// the price of ENTERING the cell: a straight step into a cell costs
// 1 x weight, a diagonal step sqrt(2) x weight. Eight directions; a diagonal
// step is allowed only when both orthogonal cells beside it are not solid,
// so a path never squeezes past a solid corner. The estimate is the octile
// distance (admissible because no weight is below 1).
//
// When the goal cannot be reached the search returns the path to the
// reachable cell nearest the goal by the estimate (a partial path); the
// first such cell closed wins a tie. A solid or outside start, or an
// outside goal, gives an empty path.
//
// Open-list order is total: lower f first, then lower h, then the earlier
// insertion (f values within COST_EPS count as equal, see before()). Costs are doubles. All per-cell arrays are dense and reused
// between searches; a generation stamp tells the current search's entries
// from stale ones, so nothing is cleared per search and nothing is hashed.
#include <cstdint>
#include <vector>

#include "core/geometry.h"

namespace ewt {

class GridPathfinder {
 public:
  static constexpr double DIAGONAL = 1.4142135623730951;  // sqrt(2)

  // Sets the region to w x h cells, all open with weight 1.
  void resize(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  bool in_bounds(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < w_ && c.y < h_; }

  // Outside cells ignore writes; they read as solid with weight 1.
  void set_solid(Cell c, bool solid);
  bool is_solid(Cell c) const;
  void set_weight(Cell c, double weight);
  double weight(Cell c) const;

  // Cell path from start to goal, both included (a single cell when they are
  // equal). allow_partial: end at the nearest reachable cell when the goal
  // cannot be reached; otherwise an unreachable goal gives an empty path.
  std::vector<Cell> find_path(Cell start, Cell goal, bool allow_partial = true);

  // Cells closed by the last search (for benchmarks and tuning).
  int last_expanded() const { return last_expanded_; }

  // Octile distance between two cells.
  static double octile(Cell a, Cell b);

 private:
  // The search works on a padded copy of the grid: one solid cell all round,
  // so neighbour steps need no bounds checks. Padded index = (y + 1) * pw_ + x + 1.
  struct OpenEntry {
    double f;
    double h;
    uint32_t order;
    int32_t node;
  };
  // True when a leaves the open list before b. Path costs are sums of 1,
  // sqrt(2) and their multiples by the weights; the same steps added in
  // another order can differ in the last bits, so costs closer than
  // COST_EPS count as equal (truly different costs of paths on any map we
  // make lie much farther apart). Without this the h tie-break would be
  // defeated by rounding noise and open ground would be flooded.
  static constexpr double COST_EPS = 1e-9;
  static bool before(const OpenEntry& a, const OpenEntry& b) {
    if (a.f < b.f - COST_EPS) return true;
    if (b.f < a.f - COST_EPS) return false;
    if (a.h != b.h) return a.h < b.h;
    return a.order < b.order;
  }
  int32_t node_of(Cell c) const { return (c.y + 1) * pw_ + c.x + 1; }
  Cell cell_of_node(int32_t n) const { return {n % pw_ - 1, n / pw_ - 1}; }
  // Indexed 4-ary heap with decrease-key: every node is in it at most once.
  void heap_push(const OpenEntry& e);
  void heap_update(int32_t node, const OpenEntry& e);
  OpenEntry heap_pop();
  void sift_up(size_t i);
  void sift_down(size_t i);
  void new_search();

  int w_ = 0;
  int h_ = 0;
  int pw_ = 2;  // padded width
  std::vector<uint8_t> solid_;   // padded
  std::vector<double> weight_;   // padded
  // Search state, valid for a node only while its stamp equals search_.
  std::vector<uint32_t> stamp_;
  std::vector<uint8_t> closed_;
  std::vector<double> g_;
  std::vector<int32_t> parent_;
  std::vector<int32_t> heap_pos_;  // index in open_, -1 once popped
  std::vector<OpenEntry> open_;
  uint32_t search_ = 0;
  int last_expanded_ = 0;
};

}  // namespace ewt
