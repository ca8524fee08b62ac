#include "sim/map/grid_pathfinder.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace ewt {

namespace {

// Neighbour order: the four straight steps, then the four diagonals. The
// order decides insertion numbers, so it is part of the results.
constexpr int DX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, 1, -1, -1};

double octile_d(int dx, int dy) {
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  const int lo = dx < dy ? dx : dy;
  const int hi = dx < dy ? dy : dx;
  return static_cast<double>(hi - lo) + GridPathfinder::DIAGONAL * static_cast<double>(lo);
}

// Costs and estimates are never negative, and a non-negative double's bits
// sort like the double itself.
uint64_t key_of(double v) { return std::bit_cast<uint64_t>(v); }
double value_of(uint64_t key) { return std::bit_cast<double>(key); }

}  // namespace

void GridPathfinder::resize(int w, int h) {
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  pw_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(w_ + 2)));
  shift_ = std::countr_zero(static_cast<unsigned>(pw_));
  const size_t n = static_cast<size_t>(pw_) * static_cast<size_t>(h_ + 2);
  solid_.assign(n, 1);
  for (int y = 0; y < h_; ++y) {
    std::fill_n(solid_.begin() + node_of({0, y}), w_, uint8_t{0});
  }
  node_.assign(n, Node{0.0, 1.0, 0, 0});
  parent_.assign(n, NO_PARENT);
  for (int d = 0; d < 8; ++d) offset_[d] = DY[d] * pw_ + DX[d];
  moves_.assign(n, 0);
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) moves_[node_of({x, y})] = moves_from(node_of({x, y}));
  }
  std::fill(std::begin(ring_head_), std::end(ring_head_), -1);
  std::fill(std::begin(ring_used_), std::end(ring_used_), uint64_t{0});
  open_tag_ = 0;
  new_search();
}

uint8_t GridPathfinder::moves_from(int32_t n) const {
  uint8_t m = 0;
  for (int d = 0; d < 8; ++d) {
    if (solid_[n + offset_[d]]) continue;
    // Diagonal: both orthogonal cells beside the step must be open.
    if (d >= 4 && (solid_[n + DX[d]] || solid_[n + DY[d] * pw_])) continue;
    m |= static_cast<uint8_t>(1u << d);
  }
  return m;
}

void GridPathfinder::refresh_moves(Cell c) {
  // A step leaving p depends only on p's eight neighbours.
  for (int y = c.y - 1; y <= c.y + 1; ++y) {
    for (int x = c.x - 1; x <= c.x + 1; ++x) {
      if (in_bounds({x, y})) moves_[node_of({x, y})] = moves_from(node_of({x, y}));
    }
  }
}

void GridPathfinder::set_solid(Cell c, bool solid) {
  if (!in_bounds(c)) return;
  const uint8_t v = solid ? 1 : 0;
  if (solid_[node_of(c)] == v) return;
  solid_[node_of(c)] = v;
  refresh_moves(c);
}

bool GridPathfinder::is_solid(Cell c) const {
  if (!in_bounds(c)) return true;
  return solid_[node_of(c)] != 0;
}

void GridPathfinder::set_weight(Cell c, double weight) {
  if (!in_bounds(c)) return;
  // A weight below 1 would make the estimate overshoot; never allow it.
  node_[node_of(c)].weight = weight >= 1.0 ? weight : 1.0;
}

double GridPathfinder::weight(Cell c) const {
  if (!in_bounds(c)) return 1.0;
  return node_[node_of(c)].weight;
}

double GridPathfinder::octile(Cell a, Cell b) { return octile_d(a.x - b.x, a.y - b.y); }

void GridPathfinder::new_search() {
  ++open_tag_;
  if (open_tag_ == 0) {
    // The stamp wrapped around: forget every old stamp once.
    for (Node& n : node_) n.stamp = 0;
    open_tag_ = 1;
  }
  front_len_ = 0;
  for (int w = 0; w < RING_WORDS; ++w) {
    for (uint64_t bits = ring_used_[w]; bits != 0; bits &= bits - 1) {
      ring_head_[w * 64 + std::countr_zero(bits)] = -1;
    }
    ring_used_[w] = 0;
  }
  pool_len_ = 0;
  overflow_.clear();
  back_lo_ = 0;
}

inline int64_t GridPathfinder::bin_of(double f) {
  // Huge and infinite costs share the last bin; the class search inside a
  // bin still tells them apart.
  constexpr double TOP = 4611686018427387904.0;  // 2^62
  const double b = f * BINS_PER_COST;
  return b < TOP ? static_cast<int64_t>(b) : static_cast<int64_t>(TOP);
}

void GridPathfinder::grow(std::vector<Entry>& v) { v.resize(v.size() * 2 + 16); }

void GridPathfinder::grow_pool() {
  grow(pool_);
  pool_next_.resize(pool_.size());
}

inline void GridPathfinder::ring_add(int64_t bin, const Entry& e) {
  const size_t slot = static_cast<size_t>(bin) % RING_BINS;
  if (pool_len_ == pool_.size()) grow_pool();
  const int32_t i = static_cast<int32_t>(pool_len_++);
  pool_[static_cast<size_t>(i)] = e;
  pool_next_[static_cast<size_t>(i)] = ring_head_[slot];
  ring_head_[slot] = i;
  ring_used_[slot / 64] |= uint64_t{1} << (slot % 64);
}

inline void GridPathfinder::back_push(const Entry& e) {
  // Entries pushed here belong to a later class than the front's, so their
  // bin is never below back_lo_.
  const int64_t bin = bin_of(value_of(e.key));
  if (bin < back_lo_ + RING_BINS) {
    ring_add(bin, e);
  } else {
    overflow_push(bin, e);
  }
}

void GridPathfinder::overflow_push(int64_t bin, const Entry& e) {
  if (overflow_.empty() || bin < overflow_lo_) overflow_lo_ = bin;
  overflow_.push_back(e);
}

void GridPathfinder::pull_overflow() {
  size_t kept = 0;
  int64_t lo = 0;
  for (const Entry& e : overflow_) {
    if (node_[e.node].order != e.order) continue;  // superseded: drop it
    const int64_t bin = bin_of(value_of(e.key));
    if (bin < back_lo_ + RING_BINS) {
      ring_add(bin, e);
    } else {
      if (kept == 0 || bin < lo) lo = bin;
      overflow_[kept++] = e;
    }
  }
  overflow_.resize(kept);
  overflow_lo_ = lo;
}

bool GridPathfinder::take_class() {
  // The first non-empty bin from back_lo_ on, round the ring.
  int slot = -1;
  for (;;) {
    const int start = static_cast<int>(back_lo_ % RING_BINS);
    for (int k = 0; k <= RING_WORDS && slot < 0; ++k) {
      const int w = (start / 64 + k) % RING_WORDS;
      uint64_t bits = ring_used_[w];
      if (k == 0) bits &= ~uint64_t{0} << (start % 64);  // the slots from start on
      if (k == RING_WORDS) bits &= ~(~uint64_t{0} << (start % 64));  // wrapped round
      if (bits != 0) slot = w * 64 + std::countr_zero(bits);
    }
    if (slot >= 0) break;
    // The ring is empty: move it up to the overflow's lowest bin.
    if (overflow_.empty()) return false;
    back_lo_ = overflow_lo_;
    pull_overflow();
  }
  back_lo_ += (slot - back_lo_ % RING_BINS + RING_BINS) % RING_BINS;
  if (!overflow_.empty() && overflow_lo_ < back_lo_ + RING_BINS) pull_overflow();

  // The class: the live entries within COST_EPS of the lowest live f. It
  // may spill into the next bin, never farther. Entries are copied without
  // branching on them and kept or dropped by moving the write position.
  const Node* const nodes = node_.data();
  const Entry* const pool = pool_.data();
  int32_t* const next = pool_next_.data();
  for (int pass = 0; pass < 2; ++pass) {
    const size_t s = static_cast<size_t>(back_lo_ + pass) % RING_BINS;
    int32_t& head = ring_head_[s];
    if (pass == 0) {
      // Drop superseded entries and find the lowest f.
      int32_t kept = -1;
      uint64_t low = ~uint64_t{0};
      for (int32_t i = head; i >= 0;) {
        const Entry& e = pool[i];
        const int32_t after = next[i];
        const bool live = nodes[e.node].order == e.order;
        low = std::min(low, live ? e.key : ~uint64_t{0});
        next[i] = kept;
        kept = live ? i : kept;
        i = after;
      }
      head = kept;
      if (kept < 0) {
        ring_used_[s / 64] &= ~(uint64_t{1} << (s % 64));
        return true;  // nothing live here; the caller asks again
      }
      class_f_ = value_of(low);
    } else if (bin_of(class_f_ + COST_EPS) == back_lo_) {
      break;
    }
    int32_t kept = -1;
    for (int32_t i = head; i >= 0;) {
      const Entry e = pool[i];
      const int32_t after = next[i];
      const bool live = nodes[e.node].order == e.order;
      const bool in_class = live & !(class_f_ < value_of(e.key) - COST_EPS);
      if (front_len_ == front_.size()) grow(front_);
      const double h = octile_d(node_x(e.node) - goal_.x, node_y(e.node) - goal_.y);
      front_[front_len_] = {key_of(h), e.order, e.node};
      front_len_ += in_class ? 1 : 0;
      next[i] = kept;
      kept = (live & !in_class) ? i : kept;
      i = after;
    }
    head = kept;
    if (kept < 0) ring_used_[s / 64] &= ~(uint64_t{1} << (s % 64));
  }
  std::sort(front_.begin(), front_.begin() + static_cast<std::ptrdiff_t>(front_len_), Later{});
  return true;
}

inline void GridPathfinder::front_push(const Entry& e) {
  // The front is kept sorted, first to leave at the end. A new entry is
  // nearly always the nearest to the goal so far and stays at the end.
  if (front_len_ == front_.size()) grow(front_);
  Entry* const f = front_.data();
  size_t j = front_len_++;
  while (j > 0 && Later{}(e, f[j - 1])) {
    f[j] = f[j - 1];
    --j;
  }
  f[j] = e;
}

bool GridPathfinder::pop_open(Entry* out) {
  for (;;) {
    while (front_len_ == 0) {
      if (!take_class()) return false;
    }
    const Entry e = front_[--front_len_];
    // Live unless the cell has had a better entry since (or was closed by it).
    if (node_[e.node].order == e.order) {
      *out = e;
      return true;
    }
  }
}

std::vector<Cell> GridPathfinder::find_path(Cell start, Cell goal, bool allow_partial) {
  std::vector<Cell> path;
  last_expanded_ = 0;
  if (!in_bounds(start) || !in_bounds(goal) || is_solid(start)) return path;

  new_search();
  goal_ = goal;
  const uint32_t open = open_tag_;
  const int32_t s = node_of(start);
  const int32_t t = node_of(goal);
  uint32_t order = 0;

  const double h0 = octile(start, goal);
  node_[s].g = 0.0;
  node_[s].order = order;
  node_[s].stamp = open;
  parent_[s] = NO_PARENT;
  back_push({key_of(h0), order++, s});

  int32_t best = s;
  double best_h = h0;
  bool reached = false;

  // The loop works through local copies of the array pointers: a store
  // through a byte pointer may alias anything, which would otherwise make
  // the compiler reload every member after each one.
  Node* const nodes = node_.data();
  const uint8_t* const moves_of = moves_.data();
  uint8_t* const parents = parent_.data();
  int32_t offset[8];
  for (int d = 0; d < 8; ++d) offset[d] = offset_[d];

  int expanded = 0;
  Entry e;
  while (pop_open(&e)) {
    const int32_t cur = e.node;
    Node& cn = nodes[cur];
    ++expanded;
    const double hc = value_of(e.key);  // the front's key is h
    if (hc < best_h) {
      best_h = hc;
      best = cur;
    }
    if (cur == t) {
      reached = true;
      break;
    }
    const int dxg = node_x(cur) - goal.x;
    const int dyg = node_y(cur) - goal.y;
    const double gc = cn.g;
    // A closed cell's cost reads as -infinity: no step can improve on it,
    // so the decisions below need no separate closed test.
    cn.g = -std::numeric_limits<double>::infinity();
    const uint32_t moves = moves_of[cur];
    const double class_f = class_f_;
    // First decide all eight steps without branching on the outcome (which
    // is a coin toss to the branch predictor), then apply the steps taken in
    // neighbour order, so the insertion numbers follow it. A step that may
    // not be taken still reads its neighbour: the padding keeps that inside
    // the arrays.
    int steps[8];
    double step_g[8];
    int taken = 0;
    const auto decide = [&](int d, double step) {
      const int32_t n = cur + offset[d];
      const Node& nn = nodes[n];
      const uint32_t st = nn.stamp;
      const double gn = gc + step * nn.weight;
      const bool fresh = st != open;  // not reached yet in this search
      const bool better = gn < nn.g - COST_EPS;
      steps[taken] = d;
      step_g[taken] = gn;
      taken += static_cast<int>(((moves >> d) & 1u) & static_cast<uint32_t>(fresh | better));
    };
    // 1 x weight is the weight itself, exactly.
    decide(0, 1.0);
    decide(1, 1.0);
    decide(2, 1.0);
    decide(3, 1.0);
    decide(4, DIAGONAL);
    decide(5, DIAGONAL);
    decide(6, DIAGONAL);
    decide(7, DIAGONAL);
    for (int k = 0; k < taken; ++k) {
      const int d = steps[k];
      const double gn = step_g[k];
      const int32_t n = cur + offset[d];
      nodes[n].g = gn;
      nodes[n].order = order;
      nodes[n].stamp = open;
      parents[n] = static_cast<uint8_t>(d);
      const double hn = octile_d(dxg + DX[d], dyg + DY[d]);
      const double fn = gn + hn;
      // f never falls below the class being worked on (the estimate is
      // consistent), so an entry belongs either to that class or a later one.
      if (!(class_f < fn - COST_EPS)) {
        front_push({key_of(hn), order, n});
      } else {
        back_push({key_of(fn), order, n});
      }
      ++order;
    }
  }
  last_expanded_ = expanded;
  ++searches_;
  closed_total_ += static_cast<uint64_t>(expanded);

  int32_t end = t;
  if (!reached) {
    if (!allow_partial) return path;
    end = best;
  }
  for (int32_t c = end;; c -= offset_[parent_[c]]) {
    path.push_back(cell_of_node(c));
    if (parent_[c] == NO_PARENT) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace ewt
