/*
 * Picks a map size name for a number of clans, taking the spot count of each size from WorldMap.
 */
#include "sim/setup_choices.h"

#include <algorithm>
#include <array>

#include "sim/map/world_map.h"

namespace ewt {

int SetupChoices::spots_for(const std::string& size) { return WorldMap::spots_for(size); }

std::string SetupChoices::map_for(int clans, const std::string& size_setting) {
  static constexpr std::array<const char*, 8> AUTO = {"small", "small", "medium", "large",
                                                      "large", "large", "large", "large"};
  // Clamping only protects the table index; the fit test below uses the raw count.
  int n = std::clamp(clans, 1, 8);
  std::string pick = AUTO[static_cast<size_t>(n - 1)];
  if (size_setting == "small" || size_setting == "medium" || size_setting == "large") pick = size_setting;
  if (clans > spots_for(pick)) pick = clans <= 6 ? "medium" : "large";
  return pick;
}

}  // namespace ewt
