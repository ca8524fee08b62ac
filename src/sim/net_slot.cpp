/*
 * Turns one clan's set-up into a keyed Value and back, and vets a whole set-up. The check goes
 * through clans, computer level, bandit level and map size in that order and stops at the first
 * failure, so reason describes one problem at a time.
 */
#include "sim/net_slot.h"

#include "core/format.h"
#include "sim/defs.h"

namespace ewt {

Value NetSlot::to_value() const {
  Value v;
  v.set("peer", Value(peer));
  v.set("name", Value(name));
  v.set("faction", Value(faction));
  v.set("human", Value(human));
  return v;
}

// The fallbacks repeat the member defaults in the header, so change both together. Values are not
// range-checked here: a peer of 99 is kept as read and refused only by validate_net_setup.
NetSlot NetSlot::from_value(const Value& v) {
  NetSlot s;
  s.peer = v.get_int("peer", -1);
  s.name = v.get_string("name", "AI");
  s.faction = v.get_string("faction", "human");
  s.human = v.get_bool("human", false);
  return s;
}

bool validate_net_setup(const std::vector<NetSlot>& slots, const std::string& level,
                        const std::string& bandits, const std::string& map_size, std::string& reason) {
  if (slots.size() < 2 || slots.size() > static_cast<size_t>(Defs::MAX_CLANS)) {
    reason = strf("a network game needs 2 to %d clans, not %zu", Defs::MAX_CLANS, slots.size());
    return false;
  }
  // Indexed by relay slot, not by clan.
  bool slot_taken[8] = {};
  for (size_t i = 0; i < slots.size(); ++i) {
    const std::string& f = slots[i].faction;
    if (f != "human" && f != "goblin") {
      reason = strf("clan %zu has an unknown faction \"%s\"", i, f.c_str());
      return false;
    }
    // Every human clan is played from its own relay slot: two clans awaited
    // from one slot, or from a slot no relay hands out, would wait for good.
    if (!slots[i].human) continue;
    const int64_t peer = slots[i].peer;
    // Must come before peer is used as an index into the 8 entries. A human clan still at the
    // default peer of -1 fails here.
    if (peer < 0 || peer > 7) {
      reason = strf("clan %zu is played from relay slot %lld", i, static_cast<long long>(peer));
      return false;
    }
    if (slot_taken[peer]) {
      reason = strf("relay slot %lld plays two clans", static_cast<long long>(peer));
      return false;
    }
    slot_taken[peer] = true;
  }
  if (Defs::ai_level(level) == nullptr) {
    reason = strf("unknown computer level \"%s\"", level.c_str());
    return false;
  }
  if (bandits != "off" && Defs::bandits(bandits) == nullptr) {
    reason = strf("unknown bandit level \"%s\"", bandits.c_str());
    return false;
  }
  if (map_size != "small" && map_size != "medium" && map_size != "large") {
    reason = strf("unknown map size \"%s\"", map_size.c_str());
    return false;
  }
  // Drops text left in the caller's string by an earlier failure.
  reason.clear();
  return true;
}

}  // namespace ewt
