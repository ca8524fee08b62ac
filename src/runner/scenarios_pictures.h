#pragma once
// The runner's own short picture runs: the unit tree screen.
namespace ewt {

void add_picture_scenarios();

}  // namespace ewt
