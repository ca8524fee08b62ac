/*
 * Maps asset paths to the functions that draw the world's pictures and hands them to the asset
 * system. One table, built on first use, pairs a path with a drawing function and the path its
 * seed comes from; building it draws nothing. Registration walks the table's paths and installs
 * small generators that remember only their path. When a generator runs, it looks its path up
 * again, derives the seed and draws.
 */
#include "world/stand_in/stand_in_world.h"

#include <algorithm>
#include <functional>
#include <map>

#include "world/stand_in/stand_in_palette.h"
#include "world/stand_in/stand_in_world_parts.h"
#include "world/stand_in/stand_in_world_pen.h"

namespace ewt {

namespace {

using namespace stand_in_world;
using Maker = std::function<Image(uint64_t seed)>;

struct Entry {
  Maker make;
  // The path the seed is taken from: the picture's own path, except that the
  // colour folders of one building share the seed of "buildings/<kind>.png",
  // so a blue and a red castle are the same castle in another team colour.
  std::string seed_path;
};

// Built once by the function-local static and not changed afterwards, so references and iterators
// into it stay valid. std::less<> lets a string_view be looked up without making a std::string
// first.
const std::map<std::string, Entry, std::less<>>& catalogue() {
  static const std::map<std::string, Entry, std::less<>> table = [] {
    std::map<std::string, Entry, std::less<>> t;
    auto add = [&t](std::string path, Maker make, std::string seed_path = {}) {
      // This copy has to happen before path is moved from in the next statement. If a path is
      // added twice, emplace keeps the first entry and drops the later one silently.
      if (seed_path.empty()) seed_path = path;
      t.emplace(std::move(path), Entry{std::move(make), std::move(seed_path)});
    };
    for (const char* color : {"blue", "red", "yellow", "purple", "black"}) {
      for (const char* kind : {"castle", "house1", "house2", "house3", "barracks", "archery", "monastery", "tower"}) {
        const std::string k = kind, c = color;
        // The names are captured by value because the drawing runs after these loop variables are
        // gone.
        add("buildings/" + c + "/" + k + ".png",
            [k, c](uint64_t s) { return draw_building(k, team_of(c), s); }, "buildings/" + k + ".png");
      }
    }
    for (const char* g : {"goblin_house", "goblin_tower"}) {
      const std::string n = g;
      add("buildings/" + n + ".png", [n](uint64_t s) { return draw_goblin_building(n, s); });
    }
    for (const char* g : {"cave_anim", "goblin_hut_anim", "mushroom_tower", "hex_tree", "mushroom_hut", "fence"}) {
      const std::string n = g;
      add("buildings/goblin_clan/" + n + ".png", [n](uint64_t s) { return draw_goblin_building(n, s); });
    }
    for (const char* r : {"castle", "house", "tower", "goblin_house"}) {
      const std::string n = r;
      add("buildings/" + n + "_destroyed.png", [n](uint64_t s) { return draw_ruin(n, s); });
    }
    const std::string res = "environment/resources/", props = "environment/props/";
    for (int n = 1; n <= 4; ++n) {
      const std::string d = std::to_string(n);
      add(res + "tree" + d + ".png", [n](uint64_t s) { return draw_tree(n, s); });
      add(res + "stump_" + d + ".png", [n](uint64_t s) { return draw_stump(n, s); });
      add(props + "bushe" + d + ".png", [n](uint64_t s) { return draw_bush(n, s); });
      add(props + "rock" + d + ".png", [n](uint64_t s) { return draw_rock(n, s); });
      add(props + "water_rocks_0" + d + ".png", [n](uint64_t s) { return draw_water_rocks(n, s); });
    }
    for (int n = 1; n <= 6; ++n)
      add(res + "gold_stone_" + std::to_string(n) + ".png", [n](uint64_t s) { return draw_gold_stone(n, s); });
    add(res + "meat_resource.png", [](uint64_t s) { return draw_meat(s); });
    add(res + "sheep_idle.png", [](uint64_t s) { return draw_sheep(false, s); });
    add(res + "sheep_move.png", [](uint64_t s) { return draw_sheep(true, s); });
    add(props + "rubber_duck.png", [](uint64_t s) { return draw_duck(s); });
    // The zero belongs to the literal, so n = 8 gives clouds_08.png; a count of ten or more would
    // give names like clouds_010.png.
    for (int n = 1; n <= 8; ++n)
      add(props + "clouds_0" + std::to_string(n) + ".png", [n](uint64_t s) { return draw_cloud(n, s); });
    for (const char* c : {"sprout", "leafy", "pumpkin_small", "pumpkin"}) {
      const std::string n = c;
      add(props + "crop_" + n + ".png", [n](uint64_t s) { return draw_crop(n, s); });
    }
    add(props + "scarecrow.png", [](uint64_t s) { return draw_scarecrow(s); });
    const std::string tiles = "environment/tilesheets/";
    add(tiles + "tilemap_color1.png", [](uint64_t s) { return draw_ground_sheet(s); });
    add(tiles + "elevation_old.png", [](uint64_t s) { return draw_elevation_sheet(s); });
    add(tiles + "water_foam.png", [](uint64_t s) { return draw_water_foam(s); });
    add(tiles + "shadow.png", [](uint64_t s) { return draw_cliff_shadow(s); });
    return t;
  }();
  return table;
}

}  // namespace

const std::vector<std::string>& stand_in_world_paths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    // Map iteration follows key order, which is what makes the list sorted.
    for (const auto& [path, entry] : catalogue()) out.push_back(path);
    return out;
  }();
  return paths;
}

// An unknown path gives an empty Image, not an error. The seed comes from the entry's seed_path,
// so changing that string changes the picture even if the key stays the same.
Image make_stand_in_world(std::string_view path) {
  path = Assets::normal(path);
  const auto& table = catalogue();
  const auto it = table.find(path);
  if (it == table.end()) return {};
  return it->second.make(stand_in::seed_of(it->second.seed_path.c_str()));
}

// Each generator holds its own copy of the path and shares no state beyond the constant table, so
// the order in which they run does not matter.
void register_stand_in_world(Assets& assets) {
  for (const auto& path : stand_in_world_paths())
    assets.register_image_generator(path, [path] { return make_stand_in_world(path); });
}

}  // namespace ewt
