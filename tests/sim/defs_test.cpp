/*
 * Checks the values in the Defs tables and the lookup functions that read them. Single answers are
 * compared in case tables, while a second group of tests walks whole tables and follows the string
 * keys that link one table to another. Lookups hand back pointers to shared rows, so several tests
 * compare addresses as well as contents. The last tests cover keys that match nothing, where the
 * answer is a null pointer, an empty string, zero, false or a default name. No test changes a
 * table, so they can run in whatever order.
 */
#include "sim/defs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ewt {
namespace {

using Side = DamageParty::Side;

// The row pointer is passed on unchecked. A misspelt kind gives a null row, which damage_vs treats
// as neutral with factor 1.0, so a case that expects 1.0 would still pass with a typo in it.
DamageParty unit(const char* kind, const char* faction = "human") {
  return {Side::Unit, Defs::unit_def(kind, faction)};
}
DamageParty building() { return {Side::Building, nullptr}; }
DamageParty no_row() { return {Side::NoRow, nullptr}; }

// Takes the address of its first argument, so it can't express a missing attacker. The "no
// attacker" case therefore calls damage_vs directly with nullptr.
double vs(const DamageParty& a, const DamageParty& t) { return Defs::damage_vs(&a, t); }

bool is_resource(const std::string& key) {
  for (const char* r : ResourceBundle::RESOURCES) {
    if (key == r) return true;
  }
  return false;
}

bool is_unit(const std::string& k) { return Defs::unit_def(k) != nullptr; }
bool is_building(const std::string& k) { return Defs::building_def(k) != nullptr; }

TEST(Defs, LookupTable) {
  // The value is wrapped in a function so that it is computed inside the loop below, next to the
  // label that names it on failure.
  struct Case {
    const char* what;
    std::function<double()> got;
    double want;
  };
  // The pawn_time cases fit 10 + 2.5 * (n - 10), held between 10 and 120: 15 gives 22.5, 53 gives
  // 117.5, and 54 reaches 120, where 500 stays too. pop_limit is flat at both ends, 150 up to 1
  // and 50 from 8. A side without a table row makes the damage factor 1.0. Wood is asked for twice
  // with other resources in between, so an answer must not depend on earlier calls.
  const Case cases[] = {
      {"pawn_time 10", [] { return Defs::pawn_time(10); }, 10.0},
      {"pawn_time 0", [] { return Defs::pawn_time(0); }, 10.0},
      {"pawn_time 15", [] { return Defs::pawn_time(15); }, 22.5},
      {"pawn_time 20", [] { return Defs::pawn_time(20); }, 35.0},
      {"pawn_time 53", [] { return Defs::pawn_time(53); }, 117.5},
      {"pawn_time 54", [] { return Defs::pawn_time(54); }, 120.0},
      {"pawn_time 500", [] { return Defs::pawn_time(500); }, 120.0},
      {"pop_limit -3", [] { return double(Defs::pop_limit(-3)); }, 150},
      {"pop_limit 0", [] { return double(Defs::pop_limit(0)); }, 150},
      {"pop_limit 1", [] { return double(Defs::pop_limit(1)); }, 150},
      {"pop_limit 3", [] { return double(Defs::pop_limit(3)); }, 120},
      {"pop_limit 8", [] { return double(Defs::pop_limit(8)); }, 50},
      {"pop_limit 12", [] { return double(Defs::pop_limit(12)); }, 50},
      {"catapult vs building", [] { return vs(unit("siege"), building()); }, 2.5},
      {"catapult vs peasant", [] { return vs(unit("siege"), unit("pawn")); }, 0.5},
      {"tower vs archer", [] { return vs(building(), unit("archer")); }, 1.0},
      {"tower vs warrior", [] { return vs(building(), unit("warrior")); }, 0.9},
      {"tower vs peasant", [] { return vs(building(), unit("pawn")); }, 1.1},
      {"monk vs warrior", [] { return vs(unit("monk"), unit("warrior")); }, 0.9},
      {"monk vs archer", [] { return vs(unit("monk"), unit("archer")); }, 1.1},
      {"lancer vs berserker", [] { return vs(unit("lancer"), unit("raider")); }, 1.4},
      {"goblin raider vs castle", [] { return vs(unit("raider", "goblin"), building()); }, 0.4},
      {"human raider vs castle", [] { return vs(unit("raider", "human"), building()); }, 0.8},
      {"torch vs building", [] { return vs(unit("goblin_torch"), building()); }, 1.3},
      {"no attacker", [] { return Defs::damage_vs(nullptr, unit("pawn")); }, 1.0},
      {"catapult vs resource node", [] { return vs(unit("siege"), no_row()); }, 1.0},
      {"resource node vs peasant", [] { return vs(no_row(), unit("pawn")); }, 1.0},
      {"unit without row vs peasant", [] { return vs(DamageParty{Side::Unit, nullptr}, unit("pawn")); }, 1.0},
      {"catapult vs unit without row", [] { return vs(unit("siege"), DamageParty{Side::Unit, nullptr}); }, 1.0},
      {"factor of unknown class", [] { return Defs::damage_factor("siege", "stone"); }, 1.0},
      {"factor of unknown type", [] { return Defs::damage_factor("laser", "none"); }, 1.0},
      {"cheapest wood", [] { return double(Defs::cheapest("wood")); }, 10},
      {"cheapest gold", [] { return double(Defs::cheapest("gold")); }, 20},
      {"cheapest food", [] { return double(Defs::cheapest("food")); }, 20},
      {"cheapest water", [] { return double(Defs::cheapest("water")); }, 10},
      {"cheapest horse", [] { return double(Defs::cheapest("horse")); }, 0},
      {"cheapest wood again", [] { return double(Defs::cheapest("wood")); }, 10},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got(), c.want) << c.what;

  struct Name {
    const char* kind;
    const char* faction;
    const char* want;
  };
  // A goblin name is used where one exists, otherwise the plain name stands: the wall stays "Stone
  // Wall" for goblins. An empty faction also gives the plain name, and a kind found nowhere gives
  // an empty string. Two kinds may share a name, as archer and goblin_tnt do.
  const Name names[] = {
      {"castle", "goblin", "Goblin Cave"},   {"wall", "goblin", "Stone Wall"},
      {"king", "human", "King"},             {"castle", "human", "Castle"},
      {"archer", "goblin", "Goblin Bomber"}, {"goblin_tnt", "goblin", "Goblin Bomber"},
      {"warrior", "goblin", "Torch Goblin"}, {"goblin_torch", "goblin", "Goblin Torch"},
      {"raider", "goblin", "Gnoll"},         {"raider", "", "Berserker"},
      {"big_farm", "goblin", "Big Field"},   {"dragon", "goblin", ""},
  };
  for (const Name& n : names) EXPECT_EQ(Defs::name_for(n.kind, n.faction), n.want) << n.kind << "/" << n.faction;
}

TEST(Defs, GoblinRaiderIsAMergedCopy) {
  // Both pointers are kept because the test is about identity too: the human lookup must return
  // the table's row itself, the goblin one a separate object.
  const UnitDef* plain = Defs::unit_def("raider", "human");
  const UnitDef* gob = Defs::unit_def("raider", "goblin");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(gob, nullptr);
  EXPECT_NE(plain, gob);
  // The human row is the table's own row.
  auto row = std::find_if(Defs::UNITS.begin(), Defs::UNITS.end(), [](const UnitDef& u) { return u.kind == "raider"; });
  // Stops the test here if the row is gone, since the iterator is dereferenced from the next line
  // on.
  ASSERT_NE(row, Defs::UNITS.end());
  EXPECT_EQ(plain, &*row);
  EXPECT_EQ(plain, Defs::unit_def("raider"));

  EXPECT_DOUBLE_EQ(gob->range, 210.0);
  EXPECT_EQ(gob->hp, 150);
  EXPECT_EQ(gob->projectile, "bone");
  EXPECT_EQ(gob->dmg, 15);
  EXPECT_DOUBLE_EQ(gob->cd, 0.75);
  EXPECT_EQ(gob->dtype, "pierce");
  // The merged values change what melee() answers: the copy with a bone to throw and a range of
  // 210 is not melee, while the table row with no projectile and a range of 54 is.
  EXPECT_FALSE(gob->melee());
  // Keys without an override come from the row.
  EXPECT_EQ(gob->name, "Berserker");
  EXPECT_DOUBLE_EQ(gob->speed, 136.0);
  EXPECT_EQ(gob->aclass, "light");
  EXPECT_TRUE(gob->hybrid);
  // The table row is untouched.
  EXPECT_DOUBLE_EQ(row->range, 54.0);
  EXPECT_EQ(row->hp, 140);
  EXPECT_EQ(row->projectile, "");
  EXPECT_EQ(row->dtype, "slash");
  EXPECT_TRUE(row->melee());
  // Built once: the same row every time.
  EXPECT_EQ(Defs::unit_def("raider", "goblin"), gob);
  // Other goblin kinds have no override.
  EXPECT_EQ(Defs::unit_def("warrior", "goblin"), Defs::unit_def("warrior", "human"));
}

TEST(Defs, TableIntegrity) {
  // The sizes are written out, so adding or removing a row means changing the number here as well.
  EXPECT_EQ(Defs::UNITS.size(), 11u);
  EXPECT_EQ(Defs::BUILDINGS.size(), 15u);
  // One set serves both tables, so a unit and a building can't share a kind either. Upgrades and
  // faction names rely on this, as their keys may point into either table.
  std::set<std::string> kinds;
  for (const UnitDef& u : Defs::UNITS) EXPECT_TRUE(kinds.insert(u.kind).second) << "duplicate " << u.kind;
  for (const BuildingDef& b : Defs::BUILDINGS) EXPECT_TRUE(kinds.insert(b.kind).second) << "duplicate " << b.kind;

  for (const TrainRow& t : Defs::TRAIN) {
    EXPECT_TRUE(is_building(t.building)) << t.building;
    EXPECT_TRUE(is_unit(t.walker)) << t.walker;
    EXPECT_TRUE(is_unit(t.result)) << t.result;
    // Comparing addresses also proves that the pair of building and walker is unique. With two
    // rows for the same pair, the lookup would return one of them and the check would fail for the
    // other.
    EXPECT_EQ(Defs::train_row(t.building, t.walker), &t);
    EXPECT_GT(t.seconds, 0.0);
  }
  for (const char* k : Defs::BUILD_ECONOMY) EXPECT_TRUE(is_building(k)) << k;
  for (const char* k : Defs::BUILD_MILITARY) EXPECT_TRUE(is_building(k)) << k;
  for (const FactionKinds& f : Defs::TURNABLE) {
    for (const std::string& k : f.kinds) {
      EXPECT_TRUE(is_building(k)) << k;
      EXPECT_TRUE(Defs::can_turn(k, f.faction)) << k;
    }
  }
  for (const UpgradeDef& u : Defs::UPGRADES) {
    // An upgrade with an empty kinds list passes without a check. That is a legal state: "armor"
    // has one.
    for (const std::string& k : u.kinds) EXPECT_TRUE(is_unit(k) || is_building(k)) << u.key << ": " << k;
  }
  for (const FactionName& n : Defs::FACTION_NAMES) EXPECT_TRUE(is_unit(n.kind) || is_building(n.kind)) << n.kind;
  for (const UnitOverride& o : Defs::FACTION_STATS) EXPECT_TRUE(is_unit(o.kind)) << o.kind;

  // Gathers pointers to the bundles from five sources so that one loop can check them. The bundles
  // stay in their tables, which outlive the vector.
  std::vector<const ResourceBundle*> costs = {&Defs::START_RES, &Defs::PAWN_COST, &Defs::HERO_COST};
  for (const BuildingDef& b : Defs::BUILDINGS) costs.push_back(&b.cost);
  for (const TrainRow& t : Defs::TRAIN) costs.push_back(&t.cost);
  for (const UpgradeDef& u : Defs::UPGRADES) costs.push_back(&u.cost);
  for (const ResourceBundle* c : costs) {
    for (const auto& e : c->entries()) {
      EXPECT_TRUE(is_resource(e.key)) << e.key;
      // A resource that isn't needed must be left out of a bundle, not listed with amount 0. A
      // bundle with no entries at all, like that of big_farm, is accepted.
      EXPECT_GT(e.amount, 0) << e.key;
    }
  }
  for (const char* r : ResourceBundle::RESOURCES) EXPECT_NE(Defs::gather(r), nullptr) << r;

  // Every building that shoots has a reach and a pace.
  for (const BuildingDef& b : Defs::BUILDINGS) {
    if (b.shoots()) {
      EXPECT_GT(b.range, 0.0) << b.kind;
      EXPECT_GT(b.cd, 0.0) << b.kind;
    }
  }
  // Every damage type a unit deals has a full row in DAMAGE_VS.
  for (const UnitDef& u : Defs::UNITS) {
    // An empty dtype counts as "slash" here; the monk is such a unit.
    std::string type = u.dtype.empty() ? "slash" : u.dtype;
    for (const char* cls : {"none", "light", "heavy", "building"}) {
      // Searches the table itself because damage_factor answers 1.0 for a pair it doesn't know,
      // which would hide a missing entry behind a believable number.
      EXPECT_TRUE(std::any_of(Defs::DAMAGE_VS.begin(), Defs::DAMAGE_VS.end(),
                              [&](const DamageFactor& d) { return d.dtype == type && d.aclass == cls; }))
          << type << "/" << cls;
    }
  }
}

TEST(Defs, OrderedTablesKeepTheirOrder) {
  std::vector<std::string> keys;
  for (const UpgradeDef& u : Defs::UPGRADES) keys.push_back(u.key);
  // Vectors compare element by element, so the order counts as much as the content.
  EXPECT_EQ(keys, (std::vector<std::string>{"blades", "bows", "lances", "armor"}));
  EXPECT_EQ(Defs::building_def("castle")->cost.keys(), (std::vector<std::string>{"wood", "gold", "food"}));
  EXPECT_EQ(Defs::train_row("archery", "pawn")->cost.keys(), (std::vector<std::string>{"wood", "food", "water"}));
  // The archery bundle holds the same three resources with wood first, here food comes first. So
  // keys() gives back the order each bundle was written in, not a sorted one.
  EXPECT_EQ(Defs::PAWN_COST.keys(), (std::vector<std::string>{"food", "wood", "water"}));
  std::vector<std::string> at_stable;
  for (const TrainRow* t : Defs::trains_at("stable")) at_stable.push_back(t->walker);
  EXPECT_EQ(at_stable, (std::vector<std::string>{"warrior", "archer", "lancer", "monk"}));
  // A known building that trains nobody gives an empty list, so callers can loop over the result
  // without a check.
  EXPECT_TRUE(Defs::trains_at("castle").empty());
  EXPECT_STREQ(Defs::BUILD_ECONOMY[0], "castle");
  EXPECT_STREQ(Defs::BUILD_MILITARY[5], "tower");
}

TEST(Defs, FlagsAndAbsentKeys) {
  const BuildingDef* castle = Defs::building_def("castle");
  const BuildingDef* wall = Defs::building_def("wall");
  const BuildingDef* big = Defs::building_def("big_farm");
  // The three pointers are dereferenced below, so a missing row has to end the test at this point.
  ASSERT_TRUE(castle && wall && big);
  EXPECT_TRUE(castle->no_haul && castle->dropoff && castle->shoots());
  EXPECT_FALSE(Defs::building_def("house")->shoots());
  EXPECT_EQ(wall->pop, 0);
  // An empty demand is covered whatever the wall's own cost holds.
  EXPECT_TRUE(wall->cost.covers(ResourceBundle{}));
  EXPECT_TRUE(big->cost.empty());
  EXPECT_EQ(big->crop, 2);
  EXPECT_EQ(Defs::building_def("farm")->crop, 0);
  EXPECT_EQ(Defs::unit_def("monk")->dtype, "");
  EXPECT_EQ(Defs::unit_def("pawn")->projectile, "");
  EXPECT_FALSE(Defs::unit_def("pawn")->hero);
  EXPECT_TRUE(Defs::unit_def("aren")->hero);
  EXPECT_TRUE(Defs::unit_def("siege")->siege);
  EXPECT_EQ(Defs::gather("water")->tool, "");
  EXPECT_EQ(Defs::gather("water")->carry_anim, "");
  EXPECT_EQ(Defs::power("mend")->time, 0.0);
  EXPECT_TRUE(Defs::upgrade("armor")->kinds.empty());
}

TEST(Defs, UnknownKindsGiveEmptyValues) {
  // The near misses show that keys match exactly: upper case, a trailing space or a newline is
  // enough to make a kind unknown.
  for (const char* k : {"", "dragon", "PAWN", "pawn ", "castle\n"}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Defs::unit_def(k), nullptr);
    EXPECT_EQ(Defs::unit_def(k, "goblin"), nullptr);
    EXPECT_EQ(Defs::building_def(k), nullptr);
    EXPECT_EQ(Defs::name_for(k, "goblin"), "");
    EXPECT_EQ(Defs::upgrade(k), nullptr);
    EXPECT_EQ(Defs::power(k), nullptr);
    EXPECT_EQ(Defs::bandits(k), nullptr);
    EXPECT_EQ(Defs::ai_level(k), nullptr);
    EXPECT_EQ(Defs::gather(k), nullptr);
    EXPECT_EQ(Defs::train_row(k, "pawn"), nullptr);
    // Each half of the pair is made unknown in turn, with the other half valid, so that neither
    // can match alone.
    EXPECT_EQ(Defs::train_row("barracks", k), nullptr);
    EXPECT_FALSE(Defs::can_turn(k, "goblin"));
    EXPECT_EQ(Defs::cheapest(k), 0);
  }
  // Here the kind is known and the faction decides: an unknown faction is refused, and the castle
  // turns for goblins but not for humans.
  EXPECT_FALSE(Defs::can_turn("well", "elf"));
  EXPECT_TRUE(Defs::can_turn("well", "human"));
  EXPECT_TRUE(Defs::can_turn("castle", "goblin"));
  EXPECT_FALSE(Defs::can_turn("castle", "human"));
  EXPECT_NE(Defs::bandits("medium"), nullptr);
  EXPECT_NE(Defs::ai_level("hard"), nullptr);
}

TEST(Defs, ClanLookupsFallBack) {
  EXPECT_EQ(Defs::LOCAL, 0);  // this machine plays clan 0 until told otherwise
  EXPECT_STREQ(Defs::clan_name(0), "Azure Order");
  EXPECT_STREQ(Defs::clan_name(Defs::GOBLINS), "Ember Horde");
  EXPECT_STREQ(Defs::clan_name(8), "A clan");
  EXPECT_STREQ(Defs::clan_name(Defs::NEUTRAL), "A clan");
  EXPECT_STREQ(Defs::clan_color(7), "blue");
  EXPECT_STREQ(Defs::clan_color(Defs::GOBLINS), "red");
  // Out of range on the low side ends in "red", unlike 7 above, which gives "blue".
  EXPECT_STREQ(Defs::clan_color(-7), "red");
  EXPECT_EQ(Defs::clan_recolor(4), nullptr);
  // Clan 6 is dereferenced next, so a null result must stop the test first.
  ASSERT_NE(Defs::clan_recolor(6), nullptr);
  EXPECT_DOUBLE_EQ(Defs::clan_recolor(6)->pale, 1.0);
  EXPECT_DOUBLE_EQ(Defs::clan_recolor(5)->shift, -0.28);
  EXPECT_STREQ(Defs::clan_team_color(2), "f1c84a");
  EXPECT_STREQ(Defs::clan_team_color(Defs::GOBLINS), "");
  EXPECT_STREQ(Defs::clan_tint(Defs::GOBLINS), "f08a2c");
  EXPECT_STREQ(Defs::clan_tint(Defs::NEUTRAL), "ffffff");
  EXPECT_STREQ(Defs::clan_tint(42), "");
  // Every clan that can play has a name, a set, a flag and a tint.
  for (int c = 0; c < Defs::MAX_CLANS; ++c) {
    // "A clan" is the fallback name, so a different answer shows that the clan has an entry of its
    // own.
    EXPECT_STRNE(Defs::clan_name(c), "A clan") << c;
    EXPECT_STRNE(Defs::clan_team_color(c), "") << c;
    EXPECT_STRNE(Defs::clan_tint(c), "") << c;
    // Only clans drawn from a reused set are recoloured.
    bool reused = std::string(Defs::clan_color(c)) == "blue" && c != 0;
    // The comparison works both ways: a reused set without a recolour fails, and so does a
    // recolour on clan 0 or on a clan whose set isn't blue.
    EXPECT_EQ(Defs::clan_recolor(c) != nullptr, reused) << c;
  }
}

}  // namespace
}  // namespace ewt
