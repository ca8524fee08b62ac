// The event catalogue: every event the rules emit comes out of real play
// (commands through issue_command, the match's own tick) carrying exactly
// the data keys its catalogue row lists.
#include <gtest/gtest.h>

#include "idle_ai.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/goblin_horde.h"
#include "bare_match.h"
#include "sim/match_event.h"
#include "work_field.h"

namespace ewt {
namespace {

using test::BareMatch;
using test::cmd;
using test::EventLog;
using test::ids_of;

// Plays short scenarios on real matches and compares the data of the emitted events with the
// catalogue. Each scenario sets up its own match and attaches an EventLog before anything is
// ordered, then play_until ticks until the wanted event shows up, and of() hands back its data.
// The table in the first test pairs event names with scenarios; a scenario listed under two names
// is played afresh for each. The second test runs some of the same scenarios again to check values
// instead of keys.
constexpr double DT = 1.0 / 60.0;

// Ticks until `name` was emitted or `seconds` ran out.
void play_until(Match& m, const EventLog& log, const std::string& name, double seconds) {
  // The log is checked before each tick, so an event already there costs no tick, and play stops
  // after the whole tick that emitted it. A budget of 5.0 seconds is about 300 ticks. Running out
  // is not reported here: the caller notices it by getting an empty list.
  for (int i = 0; i < static_cast<int>(seconds / DT) && log.count(name) == 0; ++i) {
    m._tick(DT);
    m.end_frame();
  }
}

// The data of every emission of `name`.
std::vector<Value> of(const EventLog& log, const std::string& name) {
  // The tick that ends play may emit the event more than once, so all emissions are kept and the
  // tests can insist on exactly one.
  std::vector<Value> out;
  for (const auto& i : log.items) {
    if (i.name == name) out.push_back(i.data);
  }
  return out;
}

// Each scenario plays until its event came (or its time ran out) and hands
// back what the event carried.
using Scenario = std::function<std::vector<Value>(const std::string& name)>;

// Serves two rows: for build_started play stops as soon as the site is begun, for built it runs on
// until the house stands, which is what the long budget is for.
std::vector<Value> a_peasant_builds_a_house(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  Unit* p = w.unit(0, "pawn", Cell(10, 10));
  w.m.issue_command(cmd("build", 0, {{"ids", ids_of({p})}, {"kind", Value("house")}, {"cell", Value(Cell(14, 10))}}));
  play_until(w.m, log, name, 120.0);
  return of(log, name);
}

std::vector<Value> a_house_trains_a_peasant(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  Building* house = w.building(0, "house", Cell(10, 10));
  // With auto_pawns on, the house could order peasants in its own turn; off, the trained event can
  // only answer the command.
  house->auto_pawns = false;
  w.m.issue_command(cmd("pawn", 0, {{"target", Value(house->id)}}));
  play_until(w.m, log, name, 60.0);
  return of(log, name);
}

std::vector<Value> a_woodcutter_brings_wood(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  w.building(0, "storehouse", Cell(10, 10));
  ResourceNode* tree = w.node("tree", Cell(10, 6));
  Unit* p = w.unit(0, "pawn", Cell(12, 13));
  w.m.issue_command(cmd("gather", 0, {{"ids", ids_of({p})}, {"target", Value(tree->id)}}));
  // Stops at the first delivery, which is why the value test can expect a single deposit of 10
  // wood.
  play_until(w.m, log, name, 60.0);
  return of(log, name);
}

std::vector<Value> an_archer_becomes_the_first_lancer(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  // The match is new, so the lancer that comes out of this barracks is the clan's first, and that
  // is what emits discovered.
  Building* barracks = w.building(0, "barracks", Cell(10, 10));
  Unit* a = w.unit(0, "archer", Cell(12, 16));
  w.m.issue_command(cmd("train", 0, {{"ids", ids_of({a})}, {"target", Value(barracks->id)}}));
  play_until(w.m, log, name, 60.0);
  return of(log, name);
}

std::vector<Value> an_armory_researches_blades(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  Building* armory = w.building(0, "armory", Cell(10, 10));
  w.m.issue_command(cmd("research", 0, {{"target", Value(armory->id)}, {"key", Value("blades")}}));
  play_until(w.m, log, name, 60.0);
  return of(log, name);
}

std::vector<Value> a_warrior_kills_a_peasant(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  Unit* a = w.unit(0, "warrior", Cell(10, 10));
  Unit* foe = w.unit(1, "pawn", Cell(14, 10));
  w.m.issue_command(cmd("attack", 0, {{"ids", ids_of({a})}, {"target", Value(foe->id)}}));
  play_until(w.m, log, name, 60.0);
  return of(log, name);
}

std::vector<Value> a_farmer_claims_a_wild_field(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  w.building(0, "storehouse", Cell(4, 4));
  // The field has to start out as NEUTRAL: the farm order is given by clan 0, and the claim is the
  // change of owner.
  Building* field = w.building(Defs::NEUTRAL, "farm", Cell(10, 4));
  Unit* p = w.unit(0, "pawn", Cell(9, 9));
  w.m.issue_command(cmd("farm", 0, {{"ids", ids_of({p})}, {"target", Value(field->id)}}));
  play_until(w.m, log, name, 30.0);
  return of(log, name);
}

std::vector<Value> a_raider_tramples_a_field(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  Building* field = w.building(0, "farm", Cell(10, 4));
  Unit* a = w.unit(1, "warrior", Cell(12, 10));
  // The order comes from clan 1 against clan 0's field. The event's owner is the clan that loses
  // the field, so the value test expects 0.
  w.m.issue_command(cmd("attack", 1, {{"ids", ids_of({a})}, {"target", Value(field->id)}}));
  play_until(w.m, log, name, 120.0);
  return of(log, name);
}

std::vector<Value> a_clan_sounds_the_horn(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  // The horn costs 60 honour, so 100 pays for it. Nobody has to walk anywhere, hence the budget of
  // one second.
  w.m.players[0].honour = 100;
  w.m.issue_command(cmd("power", 0, {{"name", Value("horn")}}));
  play_until(w.m, log, name, 1.0);
  return of(log, name);
}

// A skirmish where the other clan has nothing left: it is out, and the match is won.
std::vector<Value> the_last_rival_falls(const std::string& name) {
  BareMatch w;
  EventLog log(w.m);
  w.m.mode = "skirmish";
  // Only clan 0 gets a building. That keeps it in the match while clan 1 falls, and the same run
  // yields both clan_defeated and match_over.
  w.building(0, "castle", Cell(10, 10));
  play_until(w.m, log, name, 5.0);
  return of(log, name);
}

// A skirmish with the goblin camps: they grow and raid the clans.
std::vector<Value> the_goblin_camps_live(const std::string& name) {
  // LOCAL is shared by all matches in the process, so it is set before setup instead of keeping
  // what an earlier test left there.
  Defs::LOCAL = 0;
  Match m;
  MatchHooks hooks = test::idle_ai_hooks();  // nobody attacks the camps
  // The horde is made through this hook, so it must be filled in before the hooks are handed to
  // setup.
  hooks.make_horde = [] { return std::make_unique<GoblinHorde>(); };
  SetupChoices choices;
  choices.bandits = "hard";
  m.setup("skirmish", 777, "medium", Value(), 1, choices, hooks);
  EventLog log(m);
  play_until(m, log, name, 900.0);
  return of(log, name);
}

// Checks both ways. Each row must name a catalogue entry and bring its event with exactly the
// listed keys; then each catalogue entry without a row must start with "ai_". A new rules event
// therefore fails here until it gets a scenario.
TEST(MatchEvents, EveryCatalogueEventComesFromPlayWithItsKeys) {
  struct Row {
    const char* name;
    Scenario play;
  };
  const Row rows[] = {
      {"build_started", a_peasant_builds_a_house},
      {"built", a_peasant_builds_a_house},
      {"trained", a_house_trains_a_peasant},
      {"discovered", an_archer_becomes_the_first_lancer},
      {"research", an_armory_researches_blades},
      {"deposit", a_woodcutter_brings_wood},
      {"killed", a_warrior_kills_a_peasant},
      {"field_claimed", a_farmer_claims_a_wild_field},
      {"field_trampled", a_raider_tramples_a_field},
      {"power", a_clan_sounds_the_horn},
      {"clan_defeated", the_last_rival_falls},
      {"match_over", the_last_rival_falls},
      {"raid", the_goblin_camps_live},
      {"camp_grew", the_goblin_camps_live},
  };
  std::set<std::string> covered;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MatchEvent* entry = match_event(row.name);
    ASSERT_NE(entry, nullptr);
    covered.insert(row.name);
    std::set<std::string> want;
    for (std::string_view k : entry->keys) {
      // Empty entries in the key list stand for no key; kept, they would make the comparison below
      // fail.
      if (!k.empty()) want.emplace(k);
    }
    const std::vector<Value> seen = row.play(row.name);
    // Without this check an event that never came would pass, because the loop below would have
    // nothing to compare.
    ASSERT_FALSE(seen.empty());
    for (const Value& data : seen) {
      ASSERT_TRUE(data.is_dict());
      std::set<std::string> got;
      for (size_t i = 0; i < data.dict().size(); ++i) got.insert(data.dict().key_at(i));
      // Comparing whole sets catches a missing key as well as an extra one, whatever their order.
      EXPECT_EQ(got, want);
    }
  }
  // The rest of the catalogue belongs to the computer player, whose own
  // tests play it.
  for (const MatchEvent& e : MATCH_EVENTS) {
    if (covered.count(std::string(e.name)) == 0) {
      EXPECT_EQ(e.name.substr(0, 3), "ai_") << e.name;
    }
  }
}

// What the events say, beyond their keys.
TEST(MatchEvents, EventDataNamesWhatHappened) {
  const std::vector<Value> killed = a_warrior_kills_a_peasant("killed");
  // The size is asserted before the first item is read. The fallbacks passed to the getters below
  // differ from the expected values, so a missing key fails too.
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(killed[0].get_string("kind", ""), "pawn");
  EXPECT_EQ(killed[0].get_int("owner", -1), 1);
  EXPECT_EQ(killed[0].get_int("by", -1), 0);
  const std::vector<Value> found = an_archer_becomes_the_first_lancer("discovered");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].get_string("kind", ""), "lancer");
  const std::vector<Value> deposit = a_woodcutter_brings_wood("deposit");
  ASSERT_EQ(deposit.size(), 1u);
  EXPECT_EQ(deposit[0].get_string("res", ""), "wood");
  EXPECT_EQ(deposit[0].get_int("amount", 0), 10);
  const std::vector<Value> over = the_last_rival_falls("match_over");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_TRUE(over[0].get_bool("won", false));
  const std::vector<Value> trampled = a_raider_tramples_a_field("field_trampled");
  ASSERT_EQ(trampled.size(), 1u);
  EXPECT_EQ(trampled[0].get_int("owner", -1), 0);
}

}  // namespace
}  // namespace ewt
