#pragma once
// The runner's campaign runs: the mission playing itself, and pictures of
// its opening.
namespace ewt {

void add_campaign_scenarios();

}  // namespace ewt
