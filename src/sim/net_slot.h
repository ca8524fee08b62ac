#pragma once
// One clan of a network set-up, and the check a set-up passes where it
// arrives (from the host or from a peer), before any match is built from it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"

namespace ewt {

struct NetSlot {
  int64_t peer = -1;           // relay slot of the human playing it; -1 for a computer clan
  std::string name = "AI";     // carried for the lobby, not used by the match
  std::string faction = "human";
  bool human = false;

  Value to_value() const;
  // Missing or mistyped keys take the defaults above.
  static NetSlot from_value(const Value& v);
};

// True when a match can be built from these choices: 2 to 8 slots, every
// faction "human" or "goblin", a known computer level, a known bandit level
// and a known map size. Otherwise false with a readable reason.
bool validate_net_setup(const std::vector<NetSlot>& slots, const std::string& level,
                        const std::string& bandits, const std::string& map_size, std::string& reason);

}  // namespace ewt
