/*
 * Checks how the list of slots agreed on before a network game becomes a match. A table of good
 * and bad lists goes through validate_net_setup, a single slot is written to a Value and read
 * back, and whole lists are handed to Match::setup. The last test skips the validator on purpose,
 * because set-up has to cope with unchecked slots by itself.
 */
#include <gtest/gtest.h>

#include "match_test_util.h"
#include "sim/match.h"
#include "sim/net_slot.h"

namespace ewt {
namespace {

using testing_util::units_of;

// Builds a list that is valid for 2 to 8 clans: the first two are people on relay slots 0 and 1,
// the rest are computer players with peer -1. slots(3), for example, gives P0, P1 and AI.
std::vector<NetSlot> slots(int n, const std::string& faction = "human") {
  std::vector<NetSlot> out;
  for (int i = 0; i < n; ++i) {
    NetSlot s;
    s.peer = i < 2 ? i : -1;
    s.human = i < 2;
    s.name = s.human ? "P" + std::to_string(i) : "AI";
    s.faction = faction;
    out.push_back(s);
  }
  return out;
}

TEST(NetSetup, ValidationTable) {
  // One call of the validator with the expected verdict; reason_part is a piece of the message and
  // not the whole text, so the wording around it may change.
  struct Case {
    const char* what;
    std::vector<NetSlot> slots;
    const char* level;
    const char* bandits;
    const char* size;
    bool ok;
    const char* reason_part;
  };
  // Each of the following lists starts out valid and has one thing spoiled, so a refusal can only
  // come from that.
  std::vector<NetSlot> bad_faction = slots(3);
  bad_faction[2].faction = "orc";
  std::vector<NetSlot> empty_faction = slots(2);
  empty_faction[0].faction = "";
  std::vector<NetSlot> one_slot_two_clans = slots(3);
  one_slot_two_clans[2].human = true;
  // Relay slot 1 already belongs to the second clan, so one person would play two.
  one_slot_two_clans[2].peer = 1;
  std::vector<NetSlot> slot_nine = slots(2);
  slot_nine[1].peer = 9;
  std::vector<NetSlot> human_without_slot = slots(2);
  human_without_slot[1].peer = -1;
  // The clan count is tried on both sides of its limits: 2 and 8 pass, while 0, 1 and 9 are
  // refused.
  const Case cases[] = {
      {"two", slots(2), "medium", "medium", "small", true, ""},
      {"eight goblins", slots(8, "goblin"), "hard", "off", "large", true, ""},
      {"none", slots(0), "medium", "medium", "medium", false, "2 to 8"},
      {"one", slots(1), "medium", "medium", "medium", false, "2 to 8"},
      {"nine", slots(9), "medium", "medium", "large", false, "2 to 8"},
      {"bad faction", bad_faction, "medium", "medium", "medium", false, "faction \"orc\""},
      {"empty faction", empty_faction, "medium", "medium", "medium", false, "faction"},
      {"unknown level", slots(2), "godlike", "medium", "medium", false, "level \"godlike\""},
      {"unknown bandits", slots(2), "easy", "swarm", "medium", false, "bandit"},
      {"unknown size", slots(2), "easy", "easy", "huge", false, "size \"huge\""},
      {"no size", slots(2), "easy", "easy", "", false, "size"},
      {"one relay slot, two clans", one_slot_two_clans, "easy", "easy", "small", false, "plays two clans"},
      {"relay slot 9", slot_nine, "easy", "easy", "small", false, "relay slot 9"},
      {"a human with no slot", human_without_slot, "easy", "easy", "small", false, "relay slot -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand to prove that a successful check clears the text and does not leave an old
    // message behind.
    std::string reason = "stale";
    EXPECT_EQ(validate_net_setup(c.slots, c.level, c.bandits, c.size, reason), c.ok);
    if (c.ok) {
      EXPECT_TRUE(reason.empty());
    } else {
      EXPECT_NE(reason.find(c.reason_part), std::string::npos) << reason;
    }
  }
}

TEST(NetSetup, SlotRecordRoundTripAndDefaults) {
  NetSlot s;
  s.peer = 3;
  s.name = "Ada";
  s.faction = "goblin";
  s.human = true;
  NetSlot back = NetSlot::from_value(s.to_value());
  EXPECT_EQ(back.peer, 3);
  EXPECT_EQ(back.name, "Ada");
  EXPECT_EQ(back.faction, "goblin");
  EXPECT_TRUE(back.human);

  Value junk;
  junk.set("peer", Value("three"));
  // A number is not taken for a bool, so human stays false; the text given for peer likewise falls
  // back to -1. The missing faction reads as human.
  junk.set("human", Value(1));
  NetSlot d = NetSlot::from_value(junk);
  EXPECT_EQ(d.peer, -1);
  EXPECT_FALSE(d.human);
  EXPECT_EQ(d.faction, "human");
}

TEST(NetSetup, MatchFromSlots) {
  Match m;
  // The slots, the map size and the map index have to be in place before setup, which builds the
  // match from them.
  m.net_slots = slots(4);
  m.net_slots[1].faction = "goblin";
  m.map_size = "medium";
  m.map_index = 2;
  m.setup("skirmish", 99, "medium", Value(), 1);
  ASSERT_EQ(m.players.size(), 4u);
  // ai_count covers all clans but one and so includes the second person. The number of computer
  // players is the size of ais, which is 2 here.
  EXPECT_EQ(m.ai_count, 3);
  EXPECT_EQ(m.humans, (std::vector<int>{0, 1}));
  EXPECT_EQ(m.faction_of(1), "goblin");
  EXPECT_EQ(m.ais.size(), 2u);  // the two computer slots
  EXPECT_NE(m.lockstep, nullptr);
  EXPECT_EQ(m.map_name, "Greenmantle");
  // Both people's peasants wait for orders.
  for (int p = 0; p < 2; ++p) {
    // Parked keeps the peasants of both people idle until an order comes, and not just those of
    // the first clan.
    for (Unit* u : units_of(m, p, "pawn")) EXPECT_TRUE(u->parked);
  }
}

TEST(NetSetup, SetUpHoldsUncheckedSlotsWithinTheClanTables) {
  // Set-up never trusts the slots: too many are cut to eight clans, a bad
  // faction reads as human, and no clan 9 is ever made.
  std::vector<NetSlot> many = slots(12, "elf");
  Match m;
  m.net_slots = many;
  m.map_size = "large";
  m.map_index = 0;
  m.setup("skirmish", 5, "medium", Value(), 1);
  EXPECT_EQ(m.players.size(), 8u);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(m.faction_of(p), "human");
  // Whatever stands on the map must belong to one of the eight clans, the goblins or nobody; units
  // left over from slots nine to twelve would show up here.
  for (Entity* a : m.actors()) EXPECT_TRUE(a->owner_id < 8 || a->owner_id == Defs::GOBLINS || a->owner_id == Defs::NEUTRAL);

  // The opposite case: a single slot is filled up to two clans, so the match has an opponent.
  Match lone;
  lone.net_slots = slots(1);
  lone.setup("skirmish", 5, "medium", Value(), 1);
  EXPECT_EQ(lone.players.size(), 2u);
}

}  // namespace
}  // namespace ewt
