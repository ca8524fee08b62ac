#pragma once
// A unit sheltering inside a building (a tower's garrison).
#include <string>

namespace ewt {

struct GarrisonEntry {
  std::string kind;
  double hp = 0.0;
  bool mounted = false;
};

}  // namespace ewt
