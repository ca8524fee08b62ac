/*
 * Paints one pixel per map cell in layers, terrain, then cliffs, then trees and gold, each
 * replacing the colour beneath.
 */
#include "world/minimap_picture.h"

#include "sim/map/world_map.h"

namespace ewt {

Image MinimapPicture::build(const WorldMap& map) {
  Image img(map.width(), map.height());
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) {
      const Cell c{x, y};
      const WorldMap::T t = map.t_at(c);
      Color col = t == WorldMap::WATER ? WATER : (t == WorldMap::HIGH ? HIGH : GROUND);
      if (map.is_cliff(c)) col = CLIFF;
      img.set(x, y, col);
    }
  // Must follow the terrain loop, which writes every cell and would paint over these pixels.
  for (const MapFeature& f : map.features) {
    if (f.type == "tree") img.set(f.cell.x, f.cell.y, TREE);
    else if (f.type == "gold") img.set(f.cell.x, f.cell.y, GOLD);
  }
  return img;
}

}  // namespace ewt
