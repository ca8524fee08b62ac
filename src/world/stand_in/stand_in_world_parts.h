#pragma once
// The drawing entry points behind register_stand_in_world, one per kind of
// picture. Each takes the seed of its picture and draws with integers only.
#include <cstdint>
#include <string_view>

#include "platform/image.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt::stand_in_world {

// Buildings of the colour folders: "castle", "house1", "house2", "house3",
// "barracks", "archery", "monastery", "tower".
Image draw_building(std::string_view kind, const stand_in::TeamShades& team, uint64_t seed);
// Goblin buildings by file stem: "goblin_house", "goblin_tower", "cave_anim",
// "goblin_hut_anim", "mushroom_tower", "hex_tree", "mushroom_hut", "fence".
Image draw_goblin_building(std::string_view name, uint64_t seed);
// Ruins: "castle", "house", "tower", "goblin_house".
Image draw_ruin(std::string_view kind, uint64_t seed);

Image draw_tree(int n, uint64_t seed);
Image draw_stump(int n, uint64_t seed);
Image draw_gold_stone(int n, uint64_t seed);
Image draw_meat(uint64_t seed);
Image draw_sheep(bool moving, uint64_t seed);
Image draw_bush(int n, uint64_t seed);
Image draw_rock(int n, uint64_t seed);
Image draw_water_rocks(int n, uint64_t seed);
Image draw_duck(uint64_t seed);
Image draw_cloud(int n, uint64_t seed);
Image draw_crop(std::string_view stage, uint64_t seed);
Image draw_scarecrow(uint64_t seed);

Image draw_ground_sheet(uint64_t seed);     // tilemap_color1.png
Image draw_elevation_sheet(uint64_t seed);  // elevation_old.png
Image draw_water_foam(uint64_t seed);
Image draw_cliff_shadow(uint64_t seed);

// A sheet of `count` frames of fw x fh side by side, frame i drawn by fn.
template <class Fn>
Image frame_sheet(int count, int fw, int fh, Fn fn) {
  Image sheet(count * fw, fh);
  for (int i = 0; i < count; ++i) {
    Image f(fw, fh);
    fn(f, i);
    sheet.blit(f, 0, 0, fw, fh, i * fw, 0, false);
  }
  return sheet;
}

}  // namespace ewt::stand_in_world
