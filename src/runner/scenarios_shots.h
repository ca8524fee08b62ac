#pragma once
// The picture runs of the scenario runner: a Stable with riders and a rally
// link ("--stable-shots"), the objectives panel ("--objectives-shots"), a
// rally banner and the castle's ring ("--rally-shot"), selections
// ("--select-shot"), an overview of every skirmish map ("--map-overview")
// and minimap pictures of every map with a land check of its starts
// ("--map-shots").
#include <string>
#include <vector>

#include "core/geometry.h"

namespace ewt {

class WorldMap;

void add_shots_scenarios();

// Whether the pathfinder really crosses by land from the centre of `from`
// to the centre of `to`: its path is non-empty and ends on the goal cell it
// searched for (the goal cell, or its nearest walkable cell toward the
// start when the goal is solid). A partial path that stops short fails.
bool land_path_reaches(WorldMap& map, Cell from, Cell to);

// Checks start 0 (+ (2, 4), the door) against starts 1 to 3 of a generated
// map; true when every one that exists is reached (and at least 4 starts).
bool starts_connected(WorldMap& map);

// "ok   small  Twin Hollows       starts [...]" or the same with "FAIL".
std::string map_line(bool ok, const std::string& size, const std::string& name, const std::vector<Cell>& starts);

// A number for the interface size: 0 (automatic) or 0.5 to 3; anything else
// is refused (false, with `warning` saying why).
bool parse_hud_scale(const char* text, double* out, std::string* warning);

}  // namespace ewt
