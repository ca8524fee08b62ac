#pragma once
// The movement and load runs of the scenario runner: army speed under the
// three kinds of order and while closing in ("--speed-test"), the march of
// a sandbox army ("--march-test"), a 40 against 40 fight timed tick by tick
// ("--fight-perf"), the stress match ("--stress-test") and a match of eight
// clans with checks on the map, on growth and on the population limit
// ("--eight-test").
#include <string>
#include <vector>

#include "core/geometry.h"

namespace ewt {

void add_motion_scenarios();

// A number read from the environment: `fallback` when unset; an empty,
// non-numeric, negative or non-finite text also gives `fallback`, and sets
// `warning` to a line saying so. Never throws.
double env_number(const char* name, const char* text, double fallback, std::string* warning);
// The same for a whole number (a fraction is cut toward zero), clamped to
// [lo, hi] with a warning when outside.
int env_whole(const char* name, const char* text, int fallback, int lo, int hi, std::string* warning);

// The smallest straight-line distance between two of the cells, in whole
// cells (cut toward zero); 0 for fewer than two.
int closest_apart(const std::vector<Cell>& cells);

// Whole percentage of a ratio, cut toward zero (0.999 -> 99).
int percent_cut(double ratio);

}  // namespace ewt
