/*
 * Formats the HUD's numbers as short texts and picks the ping colour, keeping no state between
 * calls.
 */
#include "ui/hud_text.h"

#include <cmath>
#include <cstdio>

#include "sim/player_state.h"

namespace ewt {

namespace {
// Drops the fraction and turns NaN, infinities and negatives into 0. The cap comes before the
// cast, since converting a double too large for int64_t is undefined.
int64_t whole(double s) {
  if (!std::isfinite(s) || s <= 0.0) return 0;
  return s > 1e12 ? int64_t{1000000000000} : static_cast<int64_t>(s);
}
}  // namespace

std::string HudText::clock(double seconds) {
  const int64_t s = whole(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

std::string HudText::cooldown(double seconds) {
  // Any remainder counts as a full second, so 0.1 shows "1s" and only 0 or less, or a non-finite
  // value, shows "0s".
  const double up = std::isfinite(seconds) && seconds > 0 ? std::ceil(std::min(seconds, 1e9)) : 0.0;
  return std::to_string(static_cast<int64_t>(up)) + "s";
}

std::string HudText::ping(int ms) { return ms > 0 ? "Ping " + std::to_string(ms) + " ms" : "Ping ..."; }

// Limits belong to the worse colour: 119 is good, 120 fair, 249 fair, 250 bad.
Color HudText::ping_color(int ms) { return ms < 120 ? PING_GOOD : ms < 250 ? PING_FAIR : PING_BAD; }

std::string HudText::group(int n, int members) {
  return members > 0 ? std::to_string(n) + "\u00b7" + std::to_string(members) : std::to_string(n);
}

bool HudText::group_hold_saves(uint64_t held_ms) { return held_ms >= 450; }

std::string HudText::stats(const PlayerState& ps, double match_time) {
  const int64_t s = whole(match_time);
  char buf[160];
  std::snprintf(buf, sizeof buf, "Gathered %lld   Kills %lld   Losses %lld   Time %lld:%02lld",
                static_cast<long long>(ps.gathered), static_cast<long long>(ps.kills), static_cast<long long>(ps.losses),
                static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

}  // namespace ewt
