/*
 * Drives Match::setup with different modes, seeds, levels, saves and choices, then checks the
 * world it leaves behind: clans, units, buildings, map, bandits and state hash. Most tests build a
 * fresh Match, run setup once and read the result through units_of and buildings_of, which filter
 * the match's actors by owner and kind in registration order. Where the collaborators matter,
 * MatchHooks swaps in small local stubs that write to variables owned by the test. The state
 * shared between tests is Defs::LOCAL, which the fixture resets. Expected numbers are written out
 * by hand, so a balance change in set-up has to be repeated here.
 */
#include <gtest/gtest.h>

#include <set>

#include "match_test_util.h"
#include "recording_presenter.h"
#include "sim/match.h"

namespace ewt {
namespace {

using testing_util::buildings_of;
using testing_util::minimal_save;
using testing_util::registry_lines;
using testing_util::units_of;

// Defs::LOCAL outlives a single Match, so it is put back to clan 0 on both sides of a test.
// Without that, a test that changed it could alter the outcome of whichever test ran next.
class MatchSetup : public ::testing::Test {
 protected:
  void SetUp() override { Defs::LOCAL = 0; }
  void TearDown() override { Defs::LOCAL = 0; }
};

// The defaults are spelled out so that a call naming only the enemy still pins the bandit level.
// The other fields keep the values SetupChoices gives them.
SetupChoices choices_with(const std::string& enemy = "human", const std::string& bandits = "medium") {
  SetupChoices c;
  c.enemy_faction = enemy;
  c.bandits = bandits;
  return c;
}

TEST_F(MatchSetup, TwinSetUpsAreIdentical) {
  Match a;
  Match b;
  a.setup("skirmish", 9001, "hard", Value(), 3, choices_with("mixed"));
  b.setup("skirmish", 9001, "hard", Value(), 3, choices_with("mixed"));
  // Guards against an empty pass: two matches that placed nothing would also compare equal.
  ASSERT_GT(a.entities.size(), 20u);
  EXPECT_EQ(registry_lines(a), registry_lines(b));
  EXPECT_EQ(a.state_hash(), b.state_hash());
  // This has to be an ASSERT, because the loop below indexes b with a's count and must not run
  // past the end.
  ASSERT_EQ(a.decor.size(), b.decor.size());
  for (size_t i = 0; i < a.decor.size(); ++i) {
    EXPECT_EQ(a.decor[i].variant, b.decor[i].variant);
    EXPECT_EQ(a.decor[i].offset, b.decor[i].offset);
    EXPECT_EQ(a.decor[i].frame, b.decor[i].frame);
  }
  ASSERT_EQ(a.clouds.size(), 26u);
  for (size_t i = 0; i < a.clouds.size(); ++i) EXPECT_EQ(a.clouds[i].pos, b.clouds[i].pos);
  // The generator stands at the same place afterwards.
  EXPECT_EQ(a.rng.randi(), b.rng.randi());
}

TEST_F(MatchSetup, DifferentSeedsGiveDifferentMatches) {
  Match a;
  Match b;
  // Only the seed differs between the two calls, so a differing hash can come from nothing else.
  a.setup("skirmish", 1, "medium", Value(), 1);
  b.setup("skirmish", 2, "medium", Value(), 1);
  EXPECT_NE(a.state_hash(), b.state_hash());
}

TEST_F(MatchSetup, StateHashSeesSmallChanges) {
  Match a;
  a.setup("skirmish", 77, "medium", Value(), 2);
  const int64_t base = a.state_hash();
  // The range is asserted before the value serves as the baseline for the comparisons below.
  ASSERT_GE(base, 0);
  ASSERT_LT(base, 2147483647);

  Unit* u = units_of(a, 1).front();
  // Each change is undone and the hash compared with the baseline again. This shows that the hash
  // depends on the present state alone, not on how often it was called or what happened in
  // between.
  u->pos.x += 0.25;
  EXPECT_NE(a.state_hash(), base);
  u->pos.x -= 0.25;
  EXPECT_EQ(a.state_hash(), base);

  // Index 2 exists because two opponents make clans 0, 1 and 2.
  a.players[2].res.add("wood", 1);
  EXPECT_NE(a.state_hash(), base);
  a.players[2].res.add("wood", -1);
  EXPECT_EQ(a.state_hash(), base);

  // Resource nodes, honour and queues do not count.
  a.players[0].honour += 50;
  // These edits are left in place and checked together at the end, since none of them may move the
  // hash.
  buildings_of(a, 0, "castle").front()->queue.push_back({"king", "", 40.0, 40.0});
  for (EntityId id : a.entities.ids()) {
    Entity* e = a.get_entity(id);
    if (e != nullptr && e->is_resource()) e->pos.x += 3.0;
  }
  EXPECT_EQ(a.state_hash(), base);
}

TEST_F(MatchSetup, StateHashNeverConvertsNonFiniteValues) {
  Match a;
  a.setup("skirmish", 5, "easy", Value(), 1);
  Unit* u = units_of(a, 0).front();
  // Converting NaN, an infinity or an out-of-range double to an integer is undefined behaviour in
  // C++, so the hash has to handle such values before any cast.
  u->pos = Vec2(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
  u->hp = -std::numeric_limits<double>::infinity();
  int64_t h = a.state_hash();
  EXPECT_GE(h, -2147483647);
  EXPECT_LT(h, 2147483647);
  // These values are finite but far outside the 64-bit integer range, so a check for NaN and
  // infinity alone would not catch them. Only repeatability is tested here, not a particular hash.
  u->pos = Vec2(1e300, -1e300);
  EXPECT_EQ(a.state_hash(), a.state_hash());
}

// One row of inputs with the results expected from them. The clan count includes the local player,
// so a skirmish with 3 opponents gives 4 clans, 3 computer players and 4 castles.
struct ModeCase {
  const char* mode;
  int opponents;
  const char* level;
  int clans;
  int pop_limit;
  size_t ais;
  int castles;  // castles placed by set-up
};

TEST_F(MatchSetup, ModesAndOpponents) {
  // The population ceiling falls as clans are added: 150 for two, 120 for three, 100 for four and
  // 50 for eight. Title and mission rows still have two clans but no computer players, and a
  // ceiling of 1000.
  const ModeCase cases[] = {
      {"skirmish", 1, "medium", 2, 150, 1, 2}, {"skirmish", 2, "easy", 3, 120, 2, 3},
      {"skirmish", 3, "easy", 4, 100, 3, 4},   {"skirmish", 7, "medium", 8, 50, 7, 8},
      {"skirmish", 0, "medium", 2, 150, 1, 2},  // at least one opponent
      {"skirmish", 12, "medium", 8, 50, 7, 8},  // at most seven
      {"title", 1, "medium", 2, 1000, 0, 1},   {"mission1", 1, "medium", 2, 1000, 0, 0},
  };
  for (const ModeCase& c : cases) {
    // The rows share the same assertions, so the trace text is what tells which row failed.
    SCOPED_TRACE(std::string(c.mode) + " opponents " + std::to_string(c.opponents));
    Match m;
    m.setup(c.mode, 4242, c.level, Value(), c.opponents);
    EXPECT_EQ(static_cast<int>(m.players.size()), c.clans);
    EXPECT_EQ(m.pop_limit, c.pop_limit);
    EXPECT_EQ(m.ais.size(), c.ais);
    int castles = 0;
    for (int p = 0; p < c.clans; ++p) castles += static_cast<int>(buildings_of(m, p, "castle").size());
    EXPECT_EQ(castles, c.castles);
    // The mission row founds no castle, so the starting population of five is not expected there.
    if (c.castles > 0) {
      EXPECT_EQ(m.players[0].pop, 5);  // recounted at the end
    }
  }
}

TEST_F(MatchSetup, FactionsFollowTheFoeChoice) {
  struct Case {
    const char* player;
    const char* enemy;
    const char* expected;  // faction letter per clan, h or g
  };
  // Position in the string is the clan number, and the first letter is the player's own choice.
  // With "mixed" the foes alternate from clan 1 on: clan 1 goblin, clan 2 human, clan 3 goblin.
  const Case cases[] = {
      {"human", "human", "hhhhhhhh"},
      {"human", "goblin", "hggggggg"},
      {"goblin", "human", "ghhhhhhh"},
      {"human", "mixed", "hghghghg"},
      {"human", "dragons", "hhhhhhhh"},  // unknown foes are human
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " vs " + c.enemy);
    SetupChoices ch = choices_with(c.enemy);
    ch.player_faction = c.player;
    Match m;
    m.setup("skirmish", 11, "easy", Value(), 7, ch);
    // Seven opponents plus the player match the eight letters of each expected string. The ASSERT
    // stops the test before clans that do not exist are compared.
    ASSERT_EQ(m.players.size(), 8u);
    for (int p = 0; p < 8; ++p) {
      EXPECT_EQ(m.faction_of(p), c.expected[p] == 'g' ? "goblin" : "human") << "clan " << p;
    }
  }
  // Outside a skirmish both clans are human whatever was chosen.
  SetupChoices ch = choices_with("goblin");
  ch.player_faction = "goblin";
  Match mission;
  mission.setup("mission1", 1207, "medium", Value(), 1, ch);
  EXPECT_EQ(mission.faction_of(0), "human");
  EXPECT_EQ(mission.faction_of(1), "human");
}

TEST_F(MatchSetup, FactionOfNonClansIsHuman) {
  SetupChoices ch = choices_with("goblin");
  Match m;
  m.setup("skirmish", 3, "easy", Value(), 1, ch);
  // Clan 1 is the control: it shows the goblin choice took effect, so the "human" answers below
  // come from the fallback. Index 2 is the first one past the two clans, and 1000 lies far beyond
  // them.
  EXPECT_EQ(m.faction_of(1), "goblin");
  EXPECT_EQ(m.faction_of(Defs::GOBLINS), "human");
  EXPECT_EQ(m.faction_of(Defs::NEUTRAL), "human");
  EXPECT_EQ(m.faction_of(2), "human");
  EXPECT_EQ(m.faction_of(1000), "human");
}

TEST_F(MatchSetup, HardClansStartWithWarriorsAndGoldButNotOnRestore) {
  Match fresh;
  fresh.setup("skirmish", 21, "hard", Value(), 2);
  // The loop starts at 1 because the bonus belongs to the computer clans. Clan 0 is checked
  // afterwards to hold the plain 100 gold and no warriors.
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(units_of(fresh, p, "warrior").size(), 3u) << "clan " << p;
    EXPECT_EQ(fresh.players[static_cast<size_t>(p)].res.get("gold"), 250);
  }
  EXPECT_TRUE(units_of(fresh, 0, "warrior").empty());
  EXPECT_EQ(fresh.players[0].res.get("gold"), 100);

  Match medium;
  medium.setup("skirmish", 21, "medium", Value(), 2);
  EXPECT_TRUE(units_of(medium, 1, "warrior").empty());
  EXPECT_EQ(medium.players[1].res.get("gold"), 100);

  int restores = 0;
  MatchHooks hooks;
  // Stands in for the real loading step: it counts its calls and checks that the save arrives
  // intact, but adds no entities.
  hooks.restore = [&](Match&, const Value& save) {
    ++restores;
    EXPECT_EQ(save.get_int("ai_count", -1), 2);
  };
  Match restored;
  // The save says 2 computer players while the argument says 5, so the result of 3 clans (the
  // player plus 2) shows which one is used.
  restored.setup("skirmish", 21, "hard", minimal_save(2), 5, SetupChoices(), hooks);
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(restored.players.size(), 3u);  // the saved count wins over the argument
  // The restore hook created nothing, so zero units means set-up itself placed none. On a restore,
  // spawning units is left to the hook.
  EXPECT_EQ(restored.units_by_id.size(), 0u);
  EXPECT_EQ(restored.ais.size(), 2u);      // computer players come back
  // The level is "hard", yet the gold stays at 100 instead of 250, because a restored match must
  // not be paid the head start again.
  EXPECT_EQ(restored.players[1].res.get("gold"), 100);
  // Comes from the save record; the SetupChoices passed in was left at its defaults.
  EXPECT_EQ(restored.bandits, "easy");
  EXPECT_EQ(restored.map_name, "Riverbend");
}

TEST_F(MatchSetup, StartingPeasants) {
  Match m;
  m.setup("skirmish", 8, "medium", Value(), 1);
  auto local = units_of(m, 0, "pawn");
  ASSERT_EQ(local.size(), 5u);
  for (Unit* u : local) {
    EXPECT_TRUE(u->parked);
    EXPECT_EQ(u->state, S::IDLE);
    // The guard position equals the spawn position, so a parked peasant's post is where it already
    // stands.
    EXPECT_EQ(u->guard_pos, u->pos);
  }
  auto ai = units_of(m, 1, "pawn");
  ASSERT_EQ(ai.size(), 5u);
  int wood = 0;
  int food = 0;
  for (Unit* u : ai) {
    EXPECT_FALSE(u->parked);
    // Skipping idle peasants cannot hide a failure: the totals below must reach 3 + 2 = 5, which
    // needs all five to be gathering.
    if (u->state != S::GATHER_GO) continue;
    Entity* node = m.get_entity(u->res_target);
    ASSERT_NE(node, nullptr);
    // The cast is unchecked and relies on a gatherer's res_target naming a resource node. The
    // comparison then ties the node's resource to the kind the unit believes it is collecting.
    EXPECT_EQ(static_cast<ResourceNode*>(node)->res, u->res_kind);
    wood += u->res_kind == "wood";
    food += u->res_kind == "food";
  }
  EXPECT_EQ(wood, 3);
  EXPECT_EQ(food, 2);
  // The first three are the woodcutters.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ai[static_cast<size_t>(i)]->res_kind, "wood");
}

// Title mode has two clans in its player list but settles only clan 0. Its peasants go to work
// unparked, unlike the local player's in a skirmish, and no controls, hud or fog are created.
TEST_F(MatchSetup, TitleFoundsClanZeroWithWorkingPeasants) {
  Match m;
  m.setup("title", 4242, "medium", Value(), 1);
  EXPECT_EQ(buildings_of(m, 0, "castle").size(), 1u);
  EXPECT_TRUE(buildings_of(m, 1).empty());
  EXPECT_TRUE(units_of(m, 1).empty());
  auto pawns = units_of(m, 0, "pawn");
  ASSERT_EQ(pawns.size(), 5u);
  int working = 0;
  for (Unit* u : pawns) {
    EXPECT_FALSE(u->parked);
    working += u->state == S::GATHER_GO;
  }
  EXPECT_GT(working, 0);
  EXPECT_EQ(m.controls, nullptr);
  EXPECT_EQ(m.hud, nullptr);
  EXPECT_EQ(m.fog, nullptr);
  EXPECT_EQ(m.bandits, "medium");
  EXPECT_TRUE(m.cam.snapped);
}

TEST_F(MatchSetup, BanditsOffPlacesNoCamp) {
  // Records the flags that set-up passes in. It writes through pointers because the match owns the
  // horde, while the flags must be readable as plain locals in the test.
  struct Horde final : HordeBase {
    bool* raids;
    bool* refill;
    Horde(bool* r, bool* f) : raids(r), refill(f) {}
    void setup(Match&, bool r, bool f, double first) override {
      *raids = r;
      *refill = f;
      next_raid = first;
    }
    void tick(double) override {}
  };
  struct Case {
    const char* mode;
    const char* bandits;
    bool camps;
    bool raids;
    bool refill;
  };
  // Camps, raids and refill are separate decisions: the title has camps without raids or refill,
  // while the mission has refill without camps or raids.
  const Case cases[] = {
      {"skirmish", "off", false, false, false},   {"skirmish", "hard", true, true, true},
      {"mission1", "medium", false, false, true},  // the mission map has no camp sites: its story places them
      {"title", "medium", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.bandits);
    bool raids = false;
    bool refill = false;
    MatchHooks hooks;
    // The lambda captures this iteration's locals by reference, so hooks and match must stay
    // inside the loop body with them.
    hooks.make_horde = [&] { return std::make_unique<Horde>(&raids, &refill); };
    Match m;
    m.setup(c.mode, 3101, "easy", Value(), 3, choices_with("human", c.bandits), hooks);
    size_t huts = buildings_of(m, Defs::GOBLINS, "goblin_house").size();
    EXPECT_EQ(huts > 0, c.camps);
    // Guards come and go with the camps: no huts means no unit owned by the goblins either.
    EXPECT_EQ(units_of(m, Defs::GOBLINS).empty(), !c.camps);
    EXPECT_EQ(raids, c.raids);
    EXPECT_EQ(refill, c.refill);
    // The first raid time is handed over in all four rows, even where raids are switched off.
    EXPECT_EQ(m.horde->next_raid, Defs::BANDIT_FIRST_RAID);
    // The stub never writes level, so a value that follows the row must have been set by the
    // match.
    EXPECT_EQ(m.horde->level, c.bandits);
  }
}

TEST_F(MatchSetup, NothingIsPlacedOnAnotherBlocker) {
  struct Case {
    const char* mode;
    int64_t seed;
    int opponents;
    const char* size;
  };
  const Case cases[] = {
      {"skirmish", 1, 1, "small"},  {"skirmish", 2, 3, "small"},   {"skirmish", 3, 5, "medium"},
      {"skirmish", 4, 7, "large"},  {"skirmish", 9, 7, "large"},   {"title", 4242, 1, ""},
      {"mission1", 1207, 1, ""},
  };
  for (const Case& c : cases) {
    for (int index = 0; index < 5; ++index) {
      SCOPED_TRACE(std::string(c.mode) + " " + c.size + " map " + std::to_string(index) + " seed " +
                   std::to_string(c.seed));
      Match m;
      // Size and index are set on the match itself, before setup, so that the rows can step
      // through map indices 0 to 4 without changing the seed.
      m.map_size = c.size;
      m.map_index = index;
      m.setup(c.mode, c.seed, "hard", Value(), c.opponents, choices_with("mixed", "hard"));
      EXPECT_EQ(m.map.overlap_count(), 0);
      // Every clan got its castle.
      if (std::string(c.mode) == "skirmish") {
        // The bound is inclusive because clan 0 is the player: with 7 opponents, clans 0 to 7 make
        // eight castles.
        for (int p = 0; p <= c.opponents; ++p) EXPECT_EQ(buildings_of(m, p, "castle").size(), 1u) << p;
      }
    }
  }
}

TEST_F(MatchSetup, CampGuardsBelongToTheirHut) {
  Match m;
  m.setup("skirmish", 5, "easy", Value(), 2, choices_with("human", "hard"));
  auto huts = buildings_of(m, Defs::GOBLINS, "goblin_house");
  ASSERT_FALSE(huts.empty());
  std::set<EntityId> hut_ids;
  for (Building* h : huts) hut_ids.insert(h->id);
  auto guards = units_of(m, Defs::GOBLINS);
  // A lower bound of three guards per hut, so 4 huts need at least 12 guards. The bomber count
  // further down is exact: 4 huts, 4 bombers.
  ASSERT_GE(guards.size(), 3 * huts.size());
  int bombers = 0;
  for (Unit* g : guards) {
    // Membership in the set shows that home_camp holds the id of a standing goblin hut, not merely
    // some non-zero number.
    EXPECT_TRUE(hut_ids.count(g->home_camp)) << g->id;
    EXPECT_EQ(g->guard_pos, g->pos);
    bombers += g->kind == "goblin_tnt";
  }
  EXPECT_EQ(bombers, static_cast<int>(huts.size()));  // guard 2 of every camp
}

TEST_F(MatchSetup, IdsStartAtTwoAndAreNeverReused) {
  Match m;
  // The second match below also starts at 2, so the counter belongs to the match and is not shared
  // between matches.
  EXPECT_EQ(m._new_id(), 2);
  EXPECT_EQ(m._new_id(), 3);

  Match s;
  s.setup("skirmish", 6, "easy", Value(), 1);
  std::set<EntityId> seen;
  EntityId lowest = INT64_MAX;
  for (EntityId id : s.entities.ids()) {
    EXPECT_TRUE(seen.insert(id).second);
    lowest = std::min(lowest, id);
  }
  EXPECT_EQ(lowest, 2);
  // next_id holds the last id handed out, not the one to come. Ten entities would carry ids 2 to
  // 11, and 11 is 10 + 1. Equality also means that set-up left no gaps in the numbering.
  EXPECT_EQ(s.next_id, static_cast<EntityId>(seen.size()) + 1);

  // Kill a unit, spawn another: the new one gets a fresh id.
  Unit* victim = units_of(s, 1).front();
  // Copied before the kill, so nothing needs to read victim once end_frame has dealt with the
  // dead.
  const EntityId old = victim->id;
  victim->take_damage(1e9, nullptr);
  s.end_frame();
  Unit* fresh = s.spawn_unit(1, "warrior", s.map.cell_center(s.map.base_cells[1]));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->id, old);
  EXPECT_EQ(fresh->id, s.next_id);
  EXPECT_FALSE(seen.count(fresh->id));
}

TEST_F(MatchSetup, GetEntityAnswersNullForAbsentOrDead) {
  Match m;
  m.setup("skirmish", 6, "easy", Value(), 1);
  EXPECT_EQ(m.get_entity(-1), nullptr);
  EXPECT_EQ(m.get_entity(0), nullptr);
  EXPECT_EQ(m.get_entity(m.next_id + 10), nullptr);

  Unit* a = units_of(m, 0).front();
  Unit* b = units_of(m, 0).back();
  // Both ids are copied while the units are alive, because the lookups below run after one has
  // been removed and the other marked dead.
  const EntityId aid = a->id;
  const EntityId bid = b->id;
  ASSERT_EQ(m.get_entity(aid), a);
  // Lookup must fail straight after removal, without waiting for end_frame. The per-kind map has
  // to drop the unit at the same moment.
  m.remove_entity(aid);
  EXPECT_EQ(m.get_entity(aid), nullptr);
  EXPECT_EQ(m.units_by_id.find(aid), nullptr);
  b->dead = true;  // dead but still registered
  EXPECT_EQ(m.get_entity(bid), nullptr);
  // Ending the frame must not bring the removed id back.
  m.end_frame();
  EXPECT_EQ(m.get_entity(aid), nullptr);
}

TEST_F(MatchSetup, RegistryMapsByKind) {
  Match m;
  m.setup("skirmish", 12, "easy", Value(), 1);
  size_t units = 0, buildings = 0, herd = 0, nodes = 0;
  for (EntityId id : m.entities.ids()) {
    Entity* e = m.get_entity(id);
    ASSERT_NE(e, nullptr);
    units += e->is_unit();
    buildings += e->is_building();
    // Herd animals count as resources too, so herd is a subset of nodes. That is why nodes being
    // greater than herd proves there are nodes outside the sheep map.
    herd += e->is_resource() && (e->kind == "sheep" || e->kind == "horse");
    nodes += e->is_resource();
  }
  EXPECT_EQ(m.units_by_id.size(), units);
  EXPECT_EQ(m.buildings_by_id.size(), buildings);
  EXPECT_EQ(m.sheep_by_id.size(), herd);
  EXPECT_GT(nodes, herd);  // trees and gold are only in the main registry
  auto actors = m.actors();
  ASSERT_EQ(actors.size(), units + buildings);
  // Units come first, then buildings.
  bool seen_building = false;
  // Once the first building has been seen, a unit later in the list breaks the order and fails the
  // test.
  for (Entity* a : actors) {
    if (a->is_building()) seen_building = true;
    if (seen_building) {
      EXPECT_TRUE(a->is_building());
    }
  }
}

TEST_F(MatchSetup, NamedMapToastOnlyForANewMatch) {
  RecordingPresenter rec;
  Match m;
  m.set_presenter(&rec);
  // Choosing the map by hand matters here: seed 10 would give index 0 (10 mod 5), and one opponent
  // would give the small size.
  m.map_size = "medium";
  m.map_index = 1;
  m.setup("skirmish", 10, "easy", Value(), 1);
  EXPECT_EQ(m.map_name, "Riverbend");
  ASSERT_EQ(rec.toasts.size(), 1u);
  EXPECT_EQ(rec.toasts[0], "Map: Riverbend (Medium)");

  RecordingPresenter rec2;
  Match r;
  r.set_presenter(&rec2);
  // The seed would again lead to index 0, but the save carries index 1 and size "medium", so the
  // same map name comes back, this time without a toast.
  r.setup("skirmish", 10, "easy", minimal_save(1), 1);
  EXPECT_EQ(r.map_name, "Riverbend");
  EXPECT_TRUE(rec2.toasts.empty());
}

TEST_F(MatchSetup, MapChoice) {
  // Seed mod 5 picks the map of the chosen size; the clan count picks the size.
  Match a;
  a.setup("skirmish", 13, "easy", Value(), 1);
  EXPECT_EQ(a.map_size, "small");
  // 13 mod 5 is 3.
  EXPECT_EQ(a.map_index, 3);
  EXPECT_EQ(a.map_name, "Mirror Lakes");
  EXPECT_TRUE(a.random_starts);

  SetupChoices big;
  // An explicit size replaces the one derived from the clan count, while the index still comes
  // from the seed.
  big.map_size = "large";
  Match b;
  b.setup("skirmish", -7, "easy", Value(), 4, big);
  EXPECT_EQ(b.map_size, "large");
  // The C++ remainder of -7 by 5 is -2, which would be no valid index; adding 5 gives 3.
  EXPECT_EQ(b.map_index, 3);  // -7 mod 5, kept non-negative
  EXPECT_EQ(b.map_name, "Thousand Lakes");

  // The tutorial and the mission keep no size and fixed starts.
  SetupChoices tut;
  // The mode argument stays "skirmish", so the session mode alone turns off the choice of a named
  // map.
  tut.session_mode = "tutorial";
  Match t;
  t.setup("skirmish", 4242, "easy", Value(), 1, tut);
  EXPECT_EQ(t.map_size, "");
  EXPECT_EQ(t.map_index, -1);
  EXPECT_EQ(t.map_name, "");
  EXPECT_FALSE(t.random_starts);
  EXPECT_EQ(t.bandits, "medium");
}

TEST_F(MatchSetup, HooksAreCalled) {
  // Logs its set-up call and reports a gather rate of 1.5, which differs from the built-in rates
  // tested below and so shows that the match asks this object. The player number is -1 until setup
  // runs.
  struct Ai final : AiPlayerBase {
    std::vector<std::string>* log;
    int p = -1;
    explicit Ai(std::vector<std::string>* l) : log(l) {}
    void setup(Match&, int player, const std::string& level) override {
      p = player;
      log->push_back("ai " + std::to_string(player) + " " + level);
    }
    void tick(double) override {}
    int player() const override { return p; }
    double gather_rate() const override { return 1.5; }
    void note_loss(int, int64_t) override {}
  };
  // Notes whether the saved value was null, which is how a fog tells a new match from a restored
  // one.
  struct Fog final : FogBase {
    std::vector<std::string>* log;
    explicit Fog(std::vector<std::string>* l) : log(l) {}
    void setup(Match&, const Value& saved) override { log->push_back(saved.is_null() ? "fog new" : "fog saved"); }
  };
  std::vector<std::string> log;
  MatchHooks hooks;
  hooks.make_ai = [&] { return std::make_unique<Ai>(&log); };
  hooks.make_fog = [&] { return std::make_unique<Fog>(&log); };
  Match m;
  m.setup("skirmish", 2, "hard", Value(), 2, SetupChoices(), hooks);
  // The order is part of the check: computer players are set up in clan order, and the fog after
  // them.
  EXPECT_EQ(log, (std::vector<std::string>{"ai 1 hard", "ai 2 hard", "fog new"}));
  EXPECT_EQ(m.gather_rate(1), 1.5);
  // Clan 0 has no computer player at this point, so it works at the neutral rate.
  EXPECT_EQ(m.gather_rate(0), 1.0);
  EXPECT_NE(m.controls, nullptr);
  EXPECT_NE(m.hud, nullptr);

  // A computer player added later (a network player leaving) uses the same factory.
  m.add_ai(0);
  // The level given at set-up is remembered by the match, as add_ai receives only the clan number.
  EXPECT_EQ(log.back(), "ai 0 hard");
  EXPECT_EQ(m.ais.size(), 3u);

  // Stand-ins keep the level's work speed.
  Match plain;
  plain.setup("skirmish", 2, "easy", Value(), 1);
  EXPECT_DOUBLE_EQ(plain.gather_rate(1), 0.8);
}

TEST_F(MatchSetup, UnknownLevelAndBanditsFallBack) {
  Match m;
  m.setup("skirmish", 2, "impossible", Value(), 1, choices_with("human", "nightmare"));
  EXPECT_EQ(m.ai_level, "medium");
  EXPECT_EQ(m.bandits, "medium");
}

TEST_F(MatchSetup, SpawnersRefuseBadInput) {
  Match m;
  m.setup("mission1", 1207, "medium", Value(), 1);
  // Refused spawns must not use up an id, so the counter is compared again after the four
  // attempts.
  const EntityId before = m.next_id;
  EXPECT_EQ(m.spawn_unit(0, "dragon", Vec2(500, 500)), nullptr);
  // A NaN and a finite but huge coordinate are tried separately, since a test for finiteness would
  // let 1e300 through.
  EXPECT_EQ(m.spawn_unit(0, "warrior", Vec2(std::nan(""), 3)), nullptr);
  EXPECT_EQ(m.spawn_unit(0, "warrior", Vec2(1e300, 3)), nullptr);
  EXPECT_EQ(m.spawn_building(0, "palace", Cell(10, 10), true), nullptr);
  EXPECT_EQ(m.next_id, before);
}

TEST_F(MatchSetup, PopulationCount) {
  Match m;
  m.setup("skirmish", 31, "easy", Value(), 1);
  EXPECT_EQ(m.players[0].pop, 5);
  EXPECT_EQ(m.players[0].pop_cap, 10);  // the castle
  Building* castle = buildings_of(m, 0, "castle").front();
  castle->queue.push_back({"king", "", 40.0, 40.0});  // the castle's hero counts nothing yet
  // The last argument leaves the house unfinished. It stands eight cells below the base cell, and
  // the ASSERT stops the test if that spot is refused.
  Building* site = m.spawn_building(0, "house", m.map.base_cells[0] + Cell(0, 8), false);
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(m.players[0].pop_cap, 10);  // a site adds no room
  site->queue.push_back({"pawn", "", 10.0, 10.0});
  // The castle's 10 plus this bonus makes 210, above the 150 allowed in a match of two clans, so
  // the cap has to be cut to pop_limit.
  m.players[0].pop_bonus = 200;
  m.recount_pop();
  // Five peasants plus the pawn queued at the site make 6; the queued king is left out.
  EXPECT_EQ(m.players[0].pop, 6);
  EXPECT_EQ(m.players[0].pop_cap, m.pop_limit);  // capped by the clan ceiling
  // The king exists only as a queue entry, and that already counts as having a hero.
  EXPECT_TRUE(m.has_hero(0));
  EXPECT_FALSE(m.has_hero(1));
}

TEST_F(MatchSetup, SandboxLayout) {
  SetupChoices ch;
  ch.sandbox_next = true;
  Match m;
  m.setup("skirmish", 4242, "easy", Value(), 1, ch);
  EXPECT_TRUE(m.sandbox);
  // Both sides must have the same army and stores, so one set of numbers is checked for each.
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(units_of(m, side, "warrior").size(), 16u);
    EXPECT_EQ(units_of(m, side, "archer").size(), 8u);
    EXPECT_EQ(units_of(m, side, "monk").size(), 3u);
    auto lancers = units_of(m, side, "lancer");
    ASSERT_EQ(lancers.size(), 4u);
    for (Unit* l : lancers) EXPECT_TRUE(l->mounted);
    int veterans = 0;
    for (Unit* w : units_of(m, side, "warrior")) {
      if (w->rank == 2) {
        ++veterans;
        // Rank 2 raises the base of 170 by 24 percent, giving 210.8.
        EXPECT_DOUBLE_EQ(w->max_hp, 170 * 1.24);
      }
    }
    EXPECT_EQ(veterans, 4);
    EXPECT_EQ(m.players[static_cast<size_t>(side)].res.get("wood"), 2200);
    EXPECT_EQ(m.players[static_cast<size_t>(side)].honour, 300);
  }
  EXPECT_LE(buildings_of(m, 0, "house").size(), 1u);
}

TEST_F(MatchSetup, StressLayout) {
  struct Case {
    double scale;
    size_t warriors;
    size_t siege;
  };
  // At scale 0.25 the 24 warriors become 6, while the 2 siege units leave 1 although the product
  // is only 0.5. Zero and negative scales both give no warriors and no siege units.
  const Case cases[] = {{1.0, 24, 2}, {0.25, 6, 1}, {0.0, 0, 0}, {-3.0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    SetupChoices ch;
    ch.stress_next = true;
    ch.stress_scale = c.scale;
    Match m;
    m.setup("skirmish", 4242, "easy", Value(), 3, ch);
    EXPECT_TRUE(m.stress);
    // Three opponents are asked for and four clans get armies, but none of them is run by a
    // computer player.
    EXPECT_TRUE(m.ais.empty());
    // An infinite raid time is never reached, so bandit raids cannot disturb the load.
    EXPECT_TRUE(std::isinf(m.horde->next_raid));
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(units_of(m, p, "warrior").size(), c.warriors);
      EXPECT_EQ(units_of(m, p, "siege").size(), c.siege);
    }
  }
}

}  // namespace
}  // namespace ewt
