#pragma once
// The texts the HUD frame prints, kept apart so they are tested alone.
#include <cstdint>
#include <string>

#include "platform/color.h"

namespace ewt {

struct PlayerState;

class HudText {
 public:
  static constexpr Color PING_GOOD = Color::hex("8fdc5a");
  static constexpr Color PING_FAIR = Color::hex("f1c84a");
  static constexpr Color PING_BAD = Color::hex("e0574f");
  static constexpr Color IDLE_WARN = Color::hex("ffb34a");

  // Whole seconds as minutes and seconds: 125.9 s gives "2:05".
  static std::string clock(double seconds);
  // A cooldown caption, rounded up: 12.2 s gives "13s".
  static std::string cooldown(double seconds);
  static std::string ping(int ms);
  static Color ping_color(int ms);
  // "1" for an empty group, "1·6" with six living members.
  static std::string group(int n, int members);
  // A group button held this long saves the group instead of selecting it.
  static bool group_hold_saves(uint64_t held_ms);
  // The result panel's line from the local clan's counters.
  static std::string stats(const PlayerState& ps, double match_time);
  static std::string idle(int count) { return std::to_string(count) + " idle"; }
};

}  // namespace ewt
