#pragma once
// MinimapPicture: the map's terrain at one pixel per cell, for the minimap.
// Cells are painted by terrain (water, ground, highland), cliff cells over
// that, then the generated feature list paints every tree record and every
// gold record, in list order. It shows the map as generated: trees cut and
// gold mined later still show (the minimap draws live entities over it).
#include "platform/color.h"
#include "platform/image.h"

namespace ewt {

class WorldMap;

class MinimapPicture {
 public:
  static constexpr Color WATER = Color::hex("3f8f97");
  static constexpr Color GROUND = Color::hex("7aa84a");
  static constexpr Color HIGH = Color::hex("97bb5a");
  static constexpr Color CLIFF = Color::hex("4f6e6a");
  static constexpr Color TREE = Color::hex("2f5a2c");
  static constexpr Color GOLD = Color::hex("f1c84a");

  // A new W x H picture of the map.
  static Image build(const WorldMap& map);
};

}  // namespace ewt
