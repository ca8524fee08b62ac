#pragma once
// Army scenarios of the runner: a one-cell gap or a forest path
// ("--gap-test"), six quick orders to an army ("--click-test") and three
// computer clans that must not end the match early ("--result-test").
// The judgements are plain functions so the unit tests can feed them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace ewt {

class WorldMap;

void add_path_scenarios();

// The ring point of a search around `centre`: centre + (cos(step k) r,
// sin(step k) r), each part rounded halves away from zero.
Cell ring_cell(Cell centre, int r, int k, double step);

// Gap ground: 18 x 14 cells, all inside the map, walkable land of plain
// ground terrain and free of buildings.
inline constexpr int GAP_W = 18;
inline constexpr int GAP_H = 14;
bool gap_block_fits(const WorldMap& map, Cell origin);
// The first origin of the ring search (radii 8 to 39, 32 steps of 0.2)
// around the castle's cell; none when no block fits.
std::optional<Cell> find_gap_block(const WorldMap& map, Cell castle);

// Stand-still bookkeeping of the quick-order army: a unit that is farther
// than 200 px from the goal and moved less than 0.5 px since the previous
// tick adds the tick's length. A gone unit (no position) adds nothing and
// keeps its total.
struct StandStill {
  std::vector<std::optional<Vec2>> last;
  std::vector<double> total;
  explicit StandStill(size_t n) : last(n), total(n, 0.0) {}
  void step(const std::vector<std::optional<Vec2>>& now, Vec2 goal, double dt);
  double longest() const;
};
inline constexpr double CLICK_NEAR_PX = 200.0;
inline constexpr double CLICK_STILL_PX = 0.5;

// The no-early-end check: the match must still run and no clan may have
// been defeated.
bool no_early_end(bool game_over, const std::vector<bool>& defeated);

// Crewing: an id in `now` that was not in `before` (an engine lost on the
// way neither ends nor hides the wait).
bool has_new_id(const std::vector<int64_t>& before, const std::vector<int64_t>& now);

// The aura check's line from whether each soldier stands in the hero's aura
// (nothing when that soldier is not there): PASS only when both are there,
// the close one is in it and the far one is not.
std::string aura_line(std::optional<bool> close_near, std::optional<bool> far_near);

}  // namespace ewt
