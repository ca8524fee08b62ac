#pragma once
// The catalogue of what the match's `event` signal carries: every event
// name and the data keys it always has. Listeners (stories, the scenario
// runner) may rely on these keys; an emitter never leaves one out.
#include <array>
#include <string_view>

namespace ewt {

struct MatchEvent {
  std::string_view name;
  std::array<std::string_view, 4> keys;  // unused places are empty
};

inline constexpr std::array<MatchEvent, 16> MATCH_EVENTS = {{
    {"build_started", {"player", "kind", "building", ""}},
    {"built", {"player", "kind", "building", ""}},
    {"trained", {"player", "kind", "unit", ""}},
    {"discovered", {"player", "kind", "", ""}},
    {"research", {"player", "key", "", ""}},
    {"deposit", {"player", "res", "amount", ""}},
    {"killed", {"entity", "owner", "kind", "by"}},  // by: the killer's owner, -99 for none
    {"field_claimed", {"building", "player", "", ""}},
    {"field_trampled", {"building", "owner", "", ""}},  // owner: the former owner
    {"power", {"player", "name", "", ""}},
    {"clan_defeated", {"player", "", "", ""}},
    {"match_over", {"won", "", "", ""}},
    {"ai_attack", {"player", "target", "why", "size"}},
    {"ai_retreat", {"player", "", "", ""}},
    {"raid", {"target", "size", "from", ""}},
    {"camp_grew", {"kind", "pos", "", ""}},
}};

// The catalogue row of an event name; null for a name not in it.
inline const MatchEvent* match_event(std::string_view name) {
  for (const MatchEvent& e : MATCH_EVENTS) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace ewt
