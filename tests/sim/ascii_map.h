#pragma once
// Builds a small WorldMap from a picture, one string per row:
//   '.' ground        '~' water          'H' highland      'R' highland rim
//   'C' cliff ground  'S' stairs ground  'T' tree (soft blocker, "tree" record)
//   '#' gold stone (solid blocker, "gold" record)
//   'D' ground and the door cell of the first base (base_cells[0] = D - (2, 4))
// Every blocker gets its own id, from FIRST_ID upwards in row order.
#include <string>
#include <vector>

#include "sim/map/world_map.h"

namespace ewt::test {

inline constexpr int64_t FIRST_ID = 100;

inline void draw_ascii(WorldMap& m, const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
  m.reset_grid(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w && x < static_cast<int>(rows[y].size()); ++x) {
      const char ch = rows[y][x];
      const Cell c{x, y};
      m.set_terrain(c, ch == '~' ? WorldMap::WATER : (ch == 'H' || ch == 'R') ? WorldMap::HIGH : WorldMap::GROUND);
      if (ch == 'R') m.set_rim(c, true);
      if (ch == 'C') m.set_cliff(c, true);
      if (ch == 'S') m.set_stairs(c, true);
      if (ch == 'T') m.features.push_back({"tree", c});
      if (ch == '#') m.features.push_back({"gold", c});
      if (ch == 'D') m.base_cells.push_back({x - 2, y - 4});
    }
  }
  m.feature_steps.assign(m.features.size(), 0);
  m.build_path_grid();
  int64_t id = FIRST_ID;
  for (const MapFeature& f : m.features) {
    m.set_blocker(f.cell, id++, false, false, f.type == "tree");
  }
}

}  // namespace ewt::test
