#pragma once
// The one palette every stand-in picture is drawn from, so that units,
// buildings, terrain and interface read as one small coherent game. Light
// comes from the upper left: lit faces use the `hi` shades, faces turned
// away the `lo` shades, and every sprite casts a soft shadow to the lower
// right. Team parts of the "blue" art use exactly TEAM_BLUE (and its two
// shades) so that the clan recolour hits them and nothing else.
#include <cstdint>

#include "platform/color.h"

namespace ewt::stand_in {

// Team colours per art folder: main tone, lit shade, dark shade.
struct TeamShades {
  Color main, hi, lo;
};
inline constexpr TeamShades TEAM_BLUE{Color::rgba(0x4a, 0x8f, 0xe0), Color::rgba(0x7d, 0xb4, 0xf0), Color::rgba(0x2c, 0x5c, 0xa8)};
inline constexpr TeamShades TEAM_RED{Color::rgba(0xe0, 0x57, 0x4f), Color::rgba(0xf0, 0x8a, 0x7f), Color::rgba(0xa0, 0x30, 0x2c)};
inline constexpr TeamShades TEAM_YELLOW{Color::rgba(0xf1, 0xc8, 0x4a), Color::rgba(0xfa, 0xe0, 0x86), Color::rgba(0xb8, 0x8e, 0x20)};
inline constexpr TeamShades TEAM_PURPLE{Color::rgba(0xa4, 0x63, 0xd8), Color::rgba(0xc4, 0x92, 0xea), Color::rgba(0x6e, 0x38, 0x9e)};
inline constexpr TeamShades TEAM_BLACK{Color::rgba(0x3b, 0x3f, 0x4a), Color::rgba(0x5e, 0x63, 0x70), Color::rgba(0x22, 0x24, 0x2b)};

// Shared materials.
inline constexpr Color OUTLINE = Color::rgba(0x24, 0x1c, 0x1a);       // dark outline of every sprite
inline constexpr Color SHADOW = Color::rgba(0x10, 0x14, 0x10, 0x60);  // ground shadow, translucent
inline constexpr Color SKIN = Color::rgba(0xe8, 0xb8, 0x8e), SKIN_LO = Color::rgba(0xb8, 0x84, 0x5e);
inline constexpr Color GOBLIN_SKIN = Color::rgba(0x7c, 0xa8, 0x3c), GOBLIN_SKIN_LO = Color::rgba(0x4e, 0x74, 0x24);
inline constexpr Color WOOD = Color::rgba(0x9a, 0x64, 0x38), WOOD_HI = Color::rgba(0xc0, 0x88, 0x54), WOOD_LO = Color::rgba(0x64, 0x3e, 0x22);
inline constexpr Color STONE = Color::rgba(0x9c, 0x9a, 0x94), STONE_HI = Color::rgba(0xc8, 0xc6, 0xbe), STONE_LO = Color::rgba(0x66, 0x64, 0x62);
inline constexpr Color STEEL = Color::rgba(0xc4, 0xcc, 0xd4), STEEL_LO = Color::rgba(0x7a, 0x84, 0x90);
inline constexpr Color ROOF = Color::rgba(0xb0, 0x4a, 0x34), ROOF_HI = Color::rgba(0xd0, 0x6c, 0x4c), ROOF_LO = Color::rgba(0x78, 0x2c, 0x20);
inline constexpr Color THATCH = Color::rgba(0xc8, 0xa0, 0x50), THATCH_LO = Color::rgba(0x8e, 0x6c, 0x2c);
inline constexpr Color GOLD = Color::rgba(0xf2, 0xc2, 0x3a), GOLD_HI = Color::rgba(0xff, 0xe8, 0x8a), GOLD_LO = Color::rgba(0xb0, 0x80, 0x18);
inline constexpr Color LEAF = Color::rgba(0x3e, 0x8a, 0x3a), LEAF_HI = Color::rgba(0x64, 0xb0, 0x4a), LEAF_LO = Color::rgba(0x24, 0x5a, 0x2a);
inline constexpr Color GRASS = Color::rgba(0x6a, 0xb0, 0x48), GRASS_HI = Color::rgba(0x86, 0xc4, 0x5a), GRASS_LO = Color::rgba(0x4e, 0x8c, 0x38);
inline constexpr Color SAND = Color::rgba(0xe0, 0xc8, 0x8a), SAND_LO = Color::rgba(0xb8, 0x9c, 0x62);
inline constexpr Color WATER = Color::rgba(0x3c, 0x8c, 0xb4), WATER_HI = Color::rgba(0x6c, 0xb4, 0xd4), WATER_LO = Color::rgba(0x2a, 0x66, 0x8e);
inline constexpr Color FOAM = Color::rgba(0xe8, 0xf4, 0xf4);
inline constexpr Color CLIFF = Color::rgba(0x8a, 0x74, 0x5c), CLIFF_LO = Color::rgba(0x5a, 0x48, 0x38);
inline constexpr Color WOOL = Color::rgba(0xf2, 0xee, 0xe2), WOOL_LO = Color::rgba(0xc4, 0xbe, 0xae);
inline constexpr Color FIRE = Color::rgba(0xff, 0x9a, 0x2a), FIRE_HI = Color::rgba(0xff, 0xe0, 0x6a), FIRE_LO = Color::rgba(0xd0, 0x40, 0x18);
inline constexpr Color PANEL = Color::rgba(0x5a, 0x40, 0x2c), PANEL_HI = Color::rgba(0x8a, 0x66, 0x44), PANEL_LO = Color::rgba(0x36, 0x26, 0x1a);
inline constexpr Color PARCHMENT = Color::rgba(0xee, 0xdc, 0xb0);

// Seed of a picture: FNV-1a 64 of its asset path, so a picture never depends
// on the order in which pictures are asked for.
constexpr uint64_t seed_of(const char* path) {
  uint64_t h = 1469598103934665603ull;
  for (const char* p = path; *p != '\0'; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace ewt::stand_in
