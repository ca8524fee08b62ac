// A computer clan with a full stock builds its base: every site it starts is
// finished, and the build plan moves past the houses to a well and a
// barracks. Each site wants its materials carried from the castle, so the
// builders spend most of their time fetching and hauling; a clan that took
// those peasants for its next site left half-raised houses behind, and an
// abandoned site holds back every building but houses and towers for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

// Sanitizer builds run these matches many times slower: there only the
// first case is played.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define EWT_SLOW_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EWT_SLOW_BUILD 1
#endif
#ifndef EWT_SLOW_BUILD
#define EWT_SLOW_BUILD 0
#endif

namespace ewt {
namespace {

constexpr int CLAN = 1;

struct BaseCase {
  const char* faction;  // the computer clan's
  const char* map_size;  // "" lets set-up choose
};

TEST(AiBaseBuilding, ARichClanFinishesItsSitesAndGetsPastTheHouses) {
  std::vector<BaseCase> cases = {{"goblin", "medium"}, {"human", "medium"}, {"goblin", ""}};
  if (EWT_SLOW_BUILD) cases.resize(1);
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(std::string(c.faction) + " " + c.map_size);
    const int saved_local = Defs::LOCAL;
    Defs::LOCAL = 0;
    SetupChoices choices;
    choices.enemy_faction = c.faction;
    Match m;
    m.map_size = c.map_size;
    m.setup("skirmish", 77, "easy", Value(), 1, choices, computer_hooks());
    ASSERT_EQ(m.ais.size(), 1u);
    ASSERT_EQ(m.players[CLAN].faction, c.faction);
    ResourceBundle& res = m.players[CLAN].res;
    res.set("wood", 3000);
    res.set("gold", 1500);
    res.set("food", 2000);
    res.set("water", 800);
    while (m.time < 300.0) {
      m._tick(1.0 / 60.0);
      m.end_frame();
    }
    Defs::LOCAL = saved_local;

    bool well = false;
    bool barracks = false;
    int houses = 0;
    for (auto item : m.buildings_by_id) {
      const Building* b = item.value;
      if (b->dead || b->owner_id != CLAN) continue;
      if (b->complete) {
        well = well || b->kind == "well";
        barracks = barracks || b->kind == "barracks";
        houses += b->kind == "house" ? 1 : 0;
        continue;
      }
      // A site still going up has somebody on it.
      bool worked = false;
      for (auto uitem : m.units_by_id) {
        const Unit* u = uitem.value;
        worked = worked || (!u->dead && u->owner_id == CLAN && u->build_target == b->id);
      }
      EXPECT_TRUE(worked) << "nobody builds the " << b->kind << " site (progress " << b->progress << ", materials "
                          << b->mat_in << " of " << b->mat_total << ")";
    }
    EXPECT_GE(houses, 1);
    EXPECT_TRUE(well);
    EXPECT_TRUE(barracks);
  }
}

}  // namespace
}  // namespace ewt
