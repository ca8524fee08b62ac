/*
 * Checks the record kept for each clan and the choice of map size. A clan's state is created
 * fresh, written to a Value and read back, and then read from records with missing or mistyped
 * entries. A table covers how the number of clans and the chosen setting together give the size of
 * the map.
 */
#include <gtest/gtest.h>

#include "sim/player_state.h"
#include "sim/setup_choices.h"

namespace ewt {
namespace {

TEST(PlayerState, FreshClan) {
  PlayerState s = PlayerState::fresh("goblin");
  EXPECT_EQ(s.res.get("wood"), 200);
  EXPECT_EQ(s.res.get("gold"), 100);
  EXPECT_EQ(s.res.get("food"), 200);
  EXPECT_EQ(s.res.get("water"), 60);
  EXPECT_EQ(s.faction, "goblin");
  // -1 marks that no remnant clock is running. Zero could not serve, since it is a valid match
  // time.
  EXPECT_DOUBLE_EQ(s.remnant_t, -1.0);
  EXPECT_FALSE(s.surrendered.has_value());
  EXPECT_FALSE(s.pop_bonus.has_value());
}

TEST(PlayerState, RoundTrip) {
  // The fields below get values that differ from a fresh clan's, so one that is lost on the way
  // shows up as a default.
  PlayerState s = PlayerState::fresh("human");
  s.res.set("gold", 777);
  s.honour = 45;
  s.pop = 12;
  s.pop_cap = 20;
  s.horn_t = 3.5;
  s.cooldowns["mend"] = 12.25;
  s.discovered = {"lancer", "raider"};
  s.gathered = 900;
  s.kills = 4;
  s.losses = 2;
  s.defeated = true;
  s.remnant_t = 17.0;
  s.upgrades = {"armor", "blades"};
  s.surrendered = true;
  s.power_uses = std::map<std::string, int64_t>{{"horn", 3}};
  s.pop_bonus = 90;

  PlayerState b = PlayerState::from_value(s.to_value());
  EXPECT_EQ(b.res.get("gold"), 777);
  EXPECT_EQ(b.honour, 45);
  EXPECT_EQ(b.pop_cap, 20);
  EXPECT_DOUBLE_EQ(b.horn_t, 3.5);
  EXPECT_DOUBLE_EQ(b.cooldowns["mend"], 12.25);
  EXPECT_EQ(b.discovered, s.discovered);
  EXPECT_EQ(b.gathered, 900);
  EXPECT_EQ(b.kills, 4);
  EXPECT_EQ(b.losses, 2);
  EXPECT_TRUE(b.defeated);
  EXPECT_DOUBLE_EQ(b.remnant_t, 17.0);
  EXPECT_TRUE(b.has_upgrade("armor"));
  EXPECT_FALSE(b.has_upgrade("bows"));
  EXPECT_EQ(b.surrendered, std::optional<bool>(true));
  ASSERT_TRUE(b.power_uses.has_value());
  EXPECT_EQ(b.power_uses->at("horn"), 3);
  EXPECT_EQ(b.pop_bonus, std::optional<int64_t>(90));
  // Compares the complete records. A field that to_value leaves out would be absent on both sides,
  // so a new field needs its own check above as well.
  EXPECT_TRUE(b.to_value() == s.to_value());
}

TEST(PlayerState, MissingKeysTakeDefaults) {
  Value v;
  Value res;
  res.set("wood", Value(5));
  res.set("gold", Value("lots"));  // wrong type counts as missing
  v.set("res", res);
  v.set("faction", Value("dwarf"));
  // A fraction does not count as a whole number and is dropped, not rounded: honour reads 0 and
  // not 2.
  v.set("honour", Value(2.5));
  PlayerState s = PlayerState::from_value(v);
  EXPECT_EQ(s.res.get("wood"), 5);
  // Missing stock reads as zero and not as the 100 gold of a fresh clan, so a damaged record gives
  // nothing away.
  EXPECT_EQ(s.res.get("gold"), 0);
  EXPECT_EQ(s.res.get("water"), 0);
  EXPECT_EQ(s.faction, "human");
  EXPECT_EQ(s.honour, 0);
  EXPECT_DOUBLE_EQ(s.cooldowns["horn"], 0.0);
  EXPECT_FALSE(s.power_uses.has_value());

  // A null Value is read like an empty record and does not fail.
  PlayerState from_null = PlayerState::from_value(Value());
  EXPECT_EQ(from_null.res.get("food"), 0);
}

TEST(SetupChoices, MapForTable) {
  struct Case {
    int clans;
    const char* setting;
    const char* size;
  };
  // On auto, up to two clans get small, three get medium and four or more large. A named size is
  // kept while the clans fit and raised otherwise: six stay on medium, seven go to large, and five
  // on small move to medium. Clan counts of 0 and 12 act like the nearest end of the range, and an
  // unknown setting acts like auto.
  const Case cases[] = {
      {1, "auto", "small"},   {2, "auto", "small"},   {3, "auto", "medium"}, {4, "auto", "large"},
      {8, "auto", "large"},   {0, "auto", "small"},   {12, "auto", "large"}, {2, "large", "large"},
      {5, "small", "medium"}, {7, "small", "large"},  {7, "medium", "large"}, {6, "medium", "medium"},
      {3, "bogus", "medium"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetupChoices::map_for(c.clans, c.setting), c.size) << c.clans << " " << c.setting;
  }
}

}  // namespace
}  // namespace ewt
