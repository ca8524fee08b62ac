#pragma once
// The choices of the game starters that a match set-up reads: the session's
// mode, factions, bandit level, the chosen map size and the one-shot debug
// layouts. The session fills one and hands it to Match::setup; the match
// never reaches back into the session.
#include <string>

namespace ewt {

struct SetupChoices {
  std::string session_mode = "skirmish";  // "tutorial" for the guided tutorial
  std::string player_faction = "human";   // "human" or "goblin"
  std::string enemy_faction = "human";    // "human", "goblin" or "mixed"
  std::string bandits = "medium";         // "off", "easy", "medium", "hard"
  std::string map_size = "auto";          // settings choice: "auto", "small", "medium", "large"
  bool sandbox_next = false;              // lay out the sandbox (the session clears its flag)
  bool stress_next = false;               // lay out the stress test (likewise)
  double stress_scale = 1.0;              // multiplier of the stress test's unit counts

  // Start spots of a map size: small 4, medium 6, large 8 (0 for an unknown size).
  static int spots_for(const std::string& size);

  // Map size for a number of clans (players plus computer clans): the chosen
  // size, or for "auto" the size by clan count (1-8, clamped); a size with
  // fewer start spots than clans grows to "medium" (up to 6 clans) or "large".
  static std::string map_for(int clans, const std::string& size_setting = "auto");
};

}  // namespace ewt
