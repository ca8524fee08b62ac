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
// insertion (f values within COST_EPS count as equal, see COST_EPS). Costs
// are doubles. Lockstep peers replay every unit's path, so this order, and
// with it every result, is part of the game rules.
//
// How the open list keeps that order cheaply: the estimate is consistent,
// so f never falls along a search, and cells leave the list class by class
// (a class = the f values that count as equal). The list is split in two:
//  - the front: every open entry of the class being worked on, kept sorted
//    by (h, insertion) with the first to leave at the end; a new entry is
//    nearly always the nearest to the goal yet, so it just goes on the end;
//  - the back: every entry of a later class, in bins of f 1/16 wide on a
//    ring (plus an overflow list for the far end), so an insertion costs no
//    comparisons. When the front runs dry, the lowest class is taken from
//    the first non-empty bin (a class may straddle into the next bin by
//    rounding, never farther) and sorted into the front.
// A cell whose cost improves gets a fresh entry; the old one stays behind
// and is dropped when it surfaces (an entry is live only while its
// insertion number is the one its cell remembers).
//
// All per-cell arrays are dense, padded with solid cells all round (rows a
// power of two wide) so neighbour steps need no bounds checks, and reused
// between searches; a generation stamp tells the current search's cells
// from stale ones, so nothing is cleared per search and nothing is hashed.
// Each cell keeps a mask of the steps that may leave it, kept up to date by
// set_solid(); the eight steps out of a cell are decided without branches.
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

  // Cells closed by the last search, and searches and cells closed since
  // the pathfinder was made (for benchmarks and tuning).
  int last_expanded() const { return last_expanded_; }
  uint64_t searches() const { return searches_; }
  uint64_t closed_total() const { return closed_total_; }

  // Octile distance between two cells.
  static double octile(Cell a, Cell b);

 private:
  // Path costs are sums of 1, sqrt(2) and their multiples by the weights;
  // the same steps added in another order can differ in the last bits, so
  // costs closer than COST_EPS count as equal. Truly different costs of
  // paths on any map we make lie much farther apart (with weights 1 and 3
  // on a grid of a few hundred cells, at least 1e-5), so "equal within
  // COST_EPS" sorts f values into clean classes. Without this the h
  // tie-break would be defeated by rounding noise and open ground would be
  // flooded.
  static constexpr double COST_EPS = 1e-9;

  // Search state of one padded cell, kept small: the search reads it for
  // every neighbour. The cell is untouched by the current search unless
  // stamp is open_tag_; once closed, its g is -infinity.
  struct Node {
    double g;
    double weight;   // fixed between searches: the price of entering
    uint32_t order;  // insertion number of the cell's live open entry
    uint32_t stamp;
  };
  // An open-list entry. key: the bits of h in the front, of f in the back.
  struct Entry {
    uint64_t key;
    uint32_t order;
    int32_t node;
  };
  // The back: a ring of bins of f, each 1 / BINS_PER_COST wide, covering
  // the RING_BINS bins from back_lo_ on; entries beyond go to an overflow
  // list (with weights up to 3, f in the open list spans less than 6, so
  // only long steps through very heavy cells reach that far).
  static constexpr int RING_BINS = 512;
  static constexpr int RING_WORDS = RING_BINS / 64;
  static constexpr double BINS_PER_COST = 16.0;
  static constexpr uint8_t NO_PARENT = 8;

  // Padded index of a cell: rows are a power of two wide, so the way back
  // from an index to its cell is a mask and a shift.
  int32_t node_of(Cell c) const { return ((c.y + 1) << shift_) + c.x + 1; }
  int node_x(int32_t n) const { return (n & (pw_ - 1)) - 1; }
  int node_y(int32_t n) const { return (n >> shift_) - 1; }
  Cell cell_of_node(int32_t n) const { return {node_x(n), node_y(n)}; }
  // Step mask of a padded cell from the solid flags around it.
  uint8_t moves_from(int32_t n) const;
  void refresh_moves(Cell c);
  void new_search();
  // Front order: lower h first, then the earlier insertion. Later{}(a, b):
  // a leaves after b.
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return (a.key > b.key) | ((a.key == b.key) & (a.order > b.order));
    }
  };
  // Arrays of entries are used up to a separate length and grow by this,
  // out of the way of the hot paths.
  [[gnu::noinline]] static void grow(std::vector<Entry>& v);
  [[gnu::noinline]] void grow_pool();
  void front_push(const Entry& e);
  static int64_t bin_of(double f);
  void back_push(const Entry& e);
  [[gnu::noinline]] void overflow_push(int64_t bin, const Entry& e);
  void ring_add(int64_t bin, const Entry& e);
  // Moves the overflow entries that now fall inside the ring into it.
  void pull_overflow();
  // Moves the lowest class of the back into the front; false when the back
  // is empty.
  bool take_class();
  // Pops the next live entry in open-list order; false when none is left.
  bool pop_open(Entry* out);

  int w_ = 0;
  int h_ = 0;
  int pw_ = 2;  // padded width, a power of two of at least w_ + 2
  int shift_ = 1;
  int32_t offset_[8] = {};
  std::vector<uint8_t> solid_;   // padded
  std::vector<uint8_t> moves_;   // padded; bit d: the step in direction d may be taken
  std::vector<Node> node_;       // padded
  std::vector<uint8_t> parent_;  // padded; direction of the step into the cell
  // Open list of the current search.
  // Front: sorted by (key, order), the first to leave at the end.
  std::vector<Entry> front_;
  size_t front_len_ = 0;
  // Bin b of f is the list from ring_head_[b % RING_BINS] through
  // pool_next_; entries are appended to the pool, which a search only grows.
  int32_t ring_head_[RING_BINS] = {};  // -1 ends a list; set by resize()
  std::vector<Entry> pool_;
  std::vector<int32_t> pool_next_;
  size_t pool_len_ = 0;
  uint64_t ring_used_[RING_WORDS] = {};   // bit per ring slot: not empty
  int64_t back_lo_ = 0;                   // lowest bin that may hold entries
  std::vector<Entry> overflow_;           // bins at back_lo_ + RING_BINS or above
  int64_t overflow_lo_ = 0;               // lowest bin in overflow_
  double class_f_ = 0.0;                  // lowest f of the class in the front
  Cell goal_{};
  uint32_t open_tag_ = 0;
  int last_expanded_ = 0;
  uint64_t searches_ = 0;
  uint64_t closed_total_ = 0;
};

}  // namespace ewt
