/*
 * Runs small matches one step at a time and checks what each tick does: the order of its steps,
 * its limits on path searches, its timers, its check for victory, its spacing of units and its
 * repeatability. Most tests place units on a bare map, call tick or one step directly, and read
 * the match's fields afterwards. Two windows show the inside of a tick: tick_probe reports steps
 * and entity ids as they run, and the event signal reports results. The last test runs a separate
 * trace program twice and compares the printed output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bare_match.h"
#include "core/pmath.h"
#include "match_test_util.h"

namespace ewt {
namespace {

using test::BareMatch;
using test::cmd;
using test::ids_of;

// Counts its steps through a pointer to the test's own variable, because the match owns the
// missile and may free it within the tick. The value returned by sim tells the match whether the
// missile is finished: true has it dropped from projectiles, false keeps it for the next tick.
struct FakeMissile final : MissileBase {
  int* steps;
  bool done_after_one;
  FakeMissile(int* s, bool d) : steps(s), done_after_one(d) {}
  bool sim(double) override {
    ++*steps;
    return done_after_one;
  }
};

// Lets a test decide whether a networked match may advance. The match asks step for permission on
// a tick, and a false answer holds the clock. The count goes up on refusals too, so it shows how
// often the match asked.
struct OpenExchange final : LockstepBase {
  bool ready = true;
  int steps = 0;
  void setup(Match&, const std::vector<NetSlot>&, int64_t) override {}
  bool step(double) override {
    ++steps;
    return ready;
  }
};

// ---------------------------------------------------------------- order of the tick

TEST(MatchTick, StepsRunInTheirFixedOrder) {
  BareMatch w;
  w.m.stress = true;
  Unit* a = w.unit(0, "warrior", Cell(10, 10));
  Building* b = w.building(0, "house", Cell(20, 10));
  Unit* c = w.unit(1, "warrior", Cell(30, 10));  // registered after the house
  ResourceNode* sheep = w.node("sheep", Cell(40, 10));
  int missile_steps = 0;
  w.m.projectiles.push_back(std::make_unique<FakeMissile>(&missile_steps, true));
  w.m.projectiles.push_back(std::make_unique<FakeMissile>(&missile_steps, false));

  std::vector<std::string> seen;
  w.m.tick_probe = [&](const char* step, EntityId id) {
    std::string s = step;
    // Steps that concern the whole match come with a negative id and are recorded by name alone;
    // steps for one entity get the id added, as in "missile 1".
    if (id >= 0) s += " " + std::to_string(id);
    seen.push_back(s);
  };
  w.tick();
  // Both units come before the house although the house was registered between them, so entities
  // run by kind first and by registration within a kind. Missiles run from the back of the list, 1
  // before 0, which means that dropping a finished one does not shift those still to be stepped.
  const std::vector<std::string> expected = {
      "commands", "paths", "grid", "ais", "horde", "stress", "powers", "attackers", "entities",
      "unit " + std::to_string(a->id), "unit " + std::to_string(c->id), "building " + std::to_string(b->id),
      "herd " + std::to_string(sheep->id), "missiles", "missile 1", "missile 0", "separate", "regrow", "houses",
      "result"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(missile_steps, 2);
  EXPECT_EQ(w.m.projectiles.size(), 1u);  // the finished one was freed
}

TEST(MatchTick, SearchesThatCanWaitKeepToTheTicksBudgetAndAllGetTheirTurn) {
  // A lake splits the map but for a ford at the bottom: every way from the
  // west to the east floods most of the west first, so a few searches use
  // up a tick's budget.
  std::vector<std::string> rows(100, std::string(150, '.'));
  // Columns 74 to 76 are water in rows 0 to 95, which leaves rows 96 to 99 as the only crossing.
  for (int y = 0; y < 96; ++y) rows[static_cast<size_t>(y)].replace(74, 3, "~~~");
  BareMatch w(2, rows);
  std::vector<Unit*> army;
  // Fills a block six columns wide and four rows deep, x 10 to 15 and y 10 to 13.
  for (int i = 0; i < 24; ++i) army.push_back(w.unit(0, "warrior", Cell(10 + i % 6, 10 + i / 6)));
  // Applied directly and not through the command queue, so the path queue can be seen full before
  // a tick has solved anything.
  w.m._apply(cmd("move", 0, {{"ids", ids_of(army)}, {"pos", Value(WorldMap::cell_center(Cell(120, 12)))}}));
  ASSERT_EQ(w.m.path_queue.size(), army.size());
  auto waiting = [&] {
    int n = 0;
    for (const Unit* u : army) n += u->path_wait ? 1 : 0;
    return n;
  };
  int ticks = 0;
  int most_in_a_tick = 0;
  // The cap of 200 ticks turns a queue that is stuck into a failed check below instead of an
  // endless loop.
  while (waiting() > 0 && ticks < 200) {
    const int before = waiting();
    // closed_total keeps running over the life of the map, so the work of one tick is the
    // difference between two readings.
    const uint64_t closed0 = w.m.map.astar.closed_total();
    w.tick();
    ++ticks;
    const uint64_t closed = w.m.map.astar.closed_total() - closed0;
    const int solved = before - waiting();
    most_in_a_tick = std::max(most_in_a_tick, solved);
    EXPECT_GE(solved, 1) << "tick " << ticks;  // the queue always moves
    // Over the budget by at most the one search that crossed it.
    if (solved > 1) {
      // Taking off the last search leaves the cells closed before it began, and that sum must
      // still be under the budget. With three searches solved, for example, the first two together
      // have to stay below PATH_CELLS_PER_TICK, or the third should not have started.
      EXPECT_LT(closed - static_cast<uint64_t>(w.m.map.astar.last_expanded()), Match::PATH_CELLS_PER_TICK);
    }
  }
  EXPECT_EQ(waiting(), 0);
  EXPECT_LT(most_in_a_tick, Match::PATHS_PER_TICK);  // the budget, not the count, held them back
  for (const Unit* u : army) {
    ASSERT_FALSE(u->path.empty());
    // The order was for column 120. Any end from column 100 on is accepted, which is well past the
    // water and proves that the path crosses the ford.
    EXPECT_EQ(WorldMap::cell_of(u->path.back()).x >= 100, true);
  }
}

TEST(MatchTick, DeadEntitiesAreSkippedInTheSnapshot) {
  BareMatch w;
  Unit* a = w.unit(0, "warrior", Cell(10, 10));
  Unit* b = w.unit(0, "warrior", Cell(12, 10));
  b->dead = true;  // marked during the step, still registered
  std::vector<EntityId> acted;
  // Only the "unit" steps are kept, so the list holds the ids of the units that really got their
  // turn.
  w.m.tick_probe = [&](const char* step, EntityId id) {
    if (std::string(step) == "unit") acted.push_back(id);
  };
  w.tick();
  EXPECT_EQ(acted, std::vector<EntityId>{a->id});
}

TEST(MatchTick, CommandsIssuedWhileApplyingWaitForTheNextTick) {
  BareMatch w;
  w.m.players[0].honour = 1000;
  // The handler runs while the tick is still applying the horn command, so the surrender is issued
  // from inside the loop over the queue.
  auto conn = w.m.event.connect([&](const std::string& name, const Value&) {
    if (name == "power") w.m.issue_command(cmd("surrender", 0));
  });
  w.m.issue_command(cmd("power", 0, {{"name", Value("horn")}}));
  w.tick();
  // The honour has dropped by 60, so the horn was applied in this tick, while the surrender still
  // stands in the queue. Applying it at once would make the result depend on who listens to
  // events.
  EXPECT_EQ(w.m.players[0].honour, 940);
  EXPECT_FALSE(w.m.players[0].surrendered.has_value());
  EXPECT_EQ(w.m.command_queue.size(), 1u);
  w.tick();
  EXPECT_TRUE(w.m.players[0].surrendered.value_or(false));
  EXPECT_TRUE(w.m.command_queue.empty());
}

TEST(MatchTick, PauseStopsASinglePlayerMatchOnly) {
  BareMatch w;
  w.m.paused = true;
  w.m.issue_command(cmd("surrender", 0));
  w.tick(5);
  EXPECT_EQ(w.m.time, 0.0);
  EXPECT_EQ(w.m.command_queue.size(), 1u);  // applied at the first tick after resuming

  // The match stays paused from here on. With a lockstep object in place the pause flag no longer
  // stops the clock, and only the answer of step does.
  auto ex = std::make_unique<OpenExchange>();
  OpenExchange* raw = ex.get();
  w.m.lockstep = std::move(ex);
  w.tick(3);
  EXPECT_NEAR(w.m.time, 3.0 / 60.0, 1e-12);
  raw->ready = false;  // a turn is missing: the match waits
  w.tick(3);
  EXPECT_NEAR(w.m.time, 3.0 / 60.0, 1e-12);
  // Three granted ticks and three refused ones. The match keeps asking while it waits, which is
  // how it would notice that the turn has come in.
  EXPECT_EQ(raw->steps, 6);
}

TEST(MatchTick, PowerTimersFallToZero) {
  BareMatch w;
  // Less than one tick of 1/60 s, about 0.0167, so plain subtraction would go below zero. The
  // exact comparison with 0.0 further down proves that the timer is clamped.
  w.m.players[0].horn_t = 0.01;
  w.m.players[0].cooldowns["mend"] = 1.0;
  w.tick(2);
  EXPECT_EQ(w.m.players[0].horn_t, 0.0);
  EXPECT_NEAR(w.m.players[0].cooldowns["mend"], 1.0 - 2.0 / 60.0, 1e-12);
}

TEST(MatchTick, AutosaveEverySixtySecondsWhenInputIsOn) {
  // Stands in for the player's controls, with a switch for whether input is enabled; the autosave
  // waits for it.
  struct Off final : ControlsBase {
    bool on = false;
    void setup(Match&) override {}
    bool enabled() const override { return on; }
  };
  // Counts writes through a pointer, since the slot itself is handed over to the match. It also
  // checks that an autosave asks for a background write.
  struct CountingSlot final : SaveSlotBase {
    int* saves;
    explicit CountingSlot(int* n) : saves(n) {}
    void write(Match&, bool background) override {
      EXPECT_TRUE(background);
      ++*saves;
    }
    void remove() override {}
  };
  int saves = 0;
  MatchHooks hooks;
  hooks.make_save_slot = [&] { return std::make_unique<CountingSlot>(&saves); };
  BareMatch w;
  w.m.setup("mission1", 5, "medium", Value(), 1, SetupChoices(), hooks);
  w.m.mode = "mission1";
  auto controls = std::make_unique<Off>();
  Off* raw = controls.get();
  w.m.controls = std::move(controls);
  // Each call advances the match by a whole second, so 61 calls pass the sixty-second mark without
  // running thousands of ticks.
  for (int i = 0; i < 61; ++i) w.m._tick(1.0);
  EXPECT_EQ(saves, 0);  // input is off: the countdown stays run out
  raw->on = true;
  // The countdown ran out while input was off, so the first tick with input on saves at once and
  // starts a new sixty seconds.
  w.m._tick(1.0);
  EXPECT_EQ(saves, 1);
  // 59 seconds are not enough for the second save; the sixtieth, in the next call, brings it.
  for (int i = 0; i < 59; ++i) w.m._tick(1.0);
  EXPECT_EQ(saves, 1);
  w.m._tick(1.0);
  EXPECT_EQ(saves, 2);
}

TEST(MatchTick, HousesOrderPeasantsInTurn) {
  BareMatch w;
  Building* h1 = w.building(0, "house", Cell(10, 10));
  Building* h2 = w.building(0, "house", Cell(20, 10));
  h1->auto_pawns = h2->auto_pawns = true;
  // The second amount is nought, and both orders must still go through.
  w.set_res(0, 1000, 0, 1000, 1000);
  w.m.recount_pop();
  w.tick();
  // One order for each house within a single tick: the first house must not use up the turn of the
  // second, nor order twice. The empty toast list adds that neither order raised a message to the
  // player.
  EXPECT_EQ(h1->pawn_orders, 1);
  EXPECT_EQ(h2->pawn_orders, 1);
  EXPECT_TRUE(w.rec.toasts.empty());
}

// ---------------------------------------------------------------- victory and defeat

struct ResultWorld {
  BareMatch w{3};
  std::vector<std::string> events;
  Connection conn;
  ResultWorld() {
    w.m.mode = "skirmish";
    conn = w.m.event.connect([this](const std::string& name, const Value& d) {
      // Flattens an event to one line, with the player number and the outcome only if the event
      // carries them, as in "clan_defeated 1" or "match_over won".
      events.push_back(name + (d.has("player") ? " " + std::to_string(d.get_int("player")) : "") +
                       (d.has("won") ? (d.get_bool("won") ? " won" : " lost") : ""));
    });
    w.building(0, "castle", Cell(5, 5));
  }
};

TEST(MatchResult, PeasantsOnlyNeedTheWoodForAHouse) {
  // Both sides of the limit: with 59 wood the peasants cannot pay for a house and the clan is out,
  // with 60 they can and it stays in.
  for (int wood : {59, 60}) {
    SCOPED_TRACE(wood);
    ResultWorld r;
    // Keeps a second rival alive, so that the fall of clan 1 does not also end the match.
    r.w.building(2, "castle", Cell(40, 5));
    r.w.unit(1, "pawn", Cell(20, 20));
    r.w.set_res(1, wood, 0, 0, 0);
    r.w.tick();
    EXPECT_EQ(r.w.m.players[1].defeated, wood < 60);
    EXPECT_FALSE(r.w.m.game_over);
  }
}

TEST(MatchResult, AnArmyWithoutProducerIsRevealedAfterThirtySeconds) {
  ResultWorld r;
  r.w.building(2, "castle", Cell(40, 5));
  r.w.unit(1, "warrior", Cell(20, 20));
  r.w.tick();
  EXPECT_FALSE(r.w.m.players[1].defeated);
  // remnant_t holds the match time at which the clan was first found with an army but no producer.
  // A negative value means that this has not happened, so the check below proves that the clock
  // was started.
  const double since = r.w.m.players[1].remnant_t;
  EXPECT_GE(since, 0.0);
  while (r.w.m.time < since + 29.9) r.w.tick();
  EXPECT_FALSE(r.w.m.revealed(1));
  while (r.w.m.time < since + 30.0) r.w.tick();
  EXPECT_TRUE(r.w.m.revealed(1));
  EXPECT_FALSE(r.w.m.revealed(0));
  EXPECT_FALSE(r.w.m.revealed(2));
}

TEST(MatchResult, SurrenderCountsTheClanOutDespiteItsBase) {
  ResultWorld r;
  r.w.building(1, "castle", Cell(40, 5));
  r.w.building(2, "castle", Cell(40, 25));
  r.w.m.issue_command(cmd("surrender", 1));
  r.w.tick();
  EXPECT_TRUE(r.w.m.players[1].defeated);
  EXPECT_FALSE(r.w.m.players[2].defeated);
  EXPECT_EQ(r.w.rec.banners, std::vector<std::string>{"Crimson Pact is defeated!|"});
  // Clans 0 and 2 both still have a castle, so one surrender out of three decides nothing.
  EXPECT_FALSE(r.w.m.game_over);
}

TEST(MatchResult, TheLastFallWinsInTheSameCheckAfterTheBanners) {
  ResultWorld r;
  r.w.unit(1, "pawn", Cell(20, 20));  // no wood: out
  // Clan 2 has nothing at all.
  r.w.set_res(1, 0, 0, 0, 0);
  r.w.tick();
  EXPECT_TRUE(r.w.m.game_over);
  EXPECT_EQ(r.w.rec.banners,
            (std::vector<std::string>{"Crimson Pact is defeated!|", "Amber Clan is defeated!|"}));
  // Both falls are found in one check and reported in clan order, and the end of the match comes
  // after them. Code that listens for match_over can rely on having heard of the defeats first.
  EXPECT_EQ(r.events, (std::vector<std::string>{"clan_defeated 1", "clan_defeated 2", "match_over won"}));
}

TEST(MatchResult, TheLocalClanLosesAtOnce) {
  ResultWorld r;
  r.w.building(1, "castle", Cell(40, 5));
  r.w.building(2, "castle", Cell(40, 25));
  for (Building* b : testing_util::buildings_of(r.w.m, 0)) r.w.m.remove_entity(b->id);
  r.w.set_res(0, 0, 0, 0, 0);
  r.w.tick();
  EXPECT_TRUE(r.w.m.game_over);
  // Clans 1 and 2 are both still standing, yet the match is over: the loss of the local clan ends
  // it without waiting for a single winner.
  EXPECT_EQ(r.events, (std::vector<std::string>{"clan_defeated 0", "match_over lost"}));
  EXPECT_TRUE(r.w.rec.banners.empty());  // the local clan gets no banner
}

TEST(MatchResult, ChecksComeEveryHalfSecond) {
  ResultWorld r;
  r.w.building(1, "castle", Cell(40, 5));
  r.w.building(2, "castle", Cell(40, 25));
  int checks = 0;
  r.w.m.tick_probe = [&](const char* step, EntityId) { checks += std::string(step) == "result" ? 1 : 0; };
  // With 60 ticks to the second, the checks fall in ticks 1, 31 and 61. One tick fewer would give
  // only two.
  r.w.tick(61);  // at 0, 0.5 and 1.0 s
  EXPECT_EQ(checks, 3);
}

// ---------------------------------------------------------------- spatial services

TEST(MatchSpatial, SevenClaimantsAroundOneTargetHoldSixPlaces) {
  BareMatch w;
  Unit* target = w.unit(1, "warrior", Cell(20, 20));
  std::vector<Unit*> ring;
  // Spreads seven units evenly on a circle of radius 80, about 51.4 degrees apart, while the six
  // places lie 60 degrees apart.
  for (int i = 0; i < 7; ++i) {
    double s = 0.0;
    double c = 0.0;
    pmath::sincos(i * pmath::TAU / 7.0, s, c);
    ring.push_back(w.m.spawn_unit(0, "warrior", target->pos + Vec2(c, s) * 80.0));
  }
  std::set<int> places;
  // The fourth unit, at 154 degrees, takes place 3 at 180. The fifth, at 206, is also nearest to
  // place 3 but finds it taken and moves on to place 4 at 240; the sixth, at 257, is pushed on to
  // place 5 in the same way.
  for (int i = 0; i < 6; ++i) {
    const int slot = w.m.claim_slot(*ring[static_cast<size_t>(i)], *target);
    ASSERT_GE(slot, 0);
    places.insert(slot);
  }
  EXPECT_EQ(places, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(w.m.claim_slot(*ring[6], *target), -1);
  // The answer depends on who asks: the ring is full for the unit left outside, but not for one
  // that already holds a place.
  EXPECT_TRUE(w.m.slots_full(*target, *ring[6]));
  EXPECT_FALSE(w.m.slots_full(*target, *ring[0]));
  // Claiming again keeps one's own place.
  const int again = w.m.claim_slot(*ring[0], *target);
  EXPECT_EQ(w.m.claim_slot(*ring[0], *target), again);
}

TEST(MatchSpatial, ThePlaceNearestTheDirectionWins) {
  BareMatch w;
  Unit* target = w.unit(1, "warrior", Cell(20, 20));
  // Place n lies at n times 60 degrees. The second offset points to 90 degrees, exactly between
  // places 1 and 2, and the lower number wins the tie. The last, at about 297 degrees, is nearest
  // to place 5 at 300.
  const std::array<std::pair<Vec2, int>, 4> table = {{
      {Vec2(80, 0), 0}, {Vec2(0, 80), 1}, {Vec2(-80, 1), 3}, {Vec2(30, -60), 5}}};
  // The units keep their places from row to row, so by the end of the loop 0, 1, 3 and 5 are taken
  // and 2 is the lowest one free.
  for (const auto& [offset, expected] : table) {
    Unit* u = w.m.spawn_unit(0, "warrior", target->pos + offset);
    EXPECT_EQ(w.m.claim_slot(*u, *target), expected);
  }
  // On the target itself (zero direction) the lowest free place is taken.
  Unit* on = w.m.spawn_unit(0, "warrior", target->pos);
  EXPECT_EQ(w.m.claim_slot(*on, *target), 2);
}

TEST(MatchSpatial, CoincidentUnitsPartAlongTheSmallerIdsDirection) {
  BareMatch w;
  Unit* a = w.unit(0, "warrior", Cell(20, 20));
  Unit* b = w.unit(1, "warrior", Cell(20, 20));
  ASSERT_EQ(a->pos, b->pos);
  // Called by hand, so that nothing else in a tick moves the two units.
  w.m._separate();
  const Vec2 d = (b->pos - a->pos).normalized();
  double s = 0.0;
  double c = 0.0;
  // Two units on the same point have no direction between them, so the smaller id, read as an
  // angle in radians, supplies one. The result is the same whichever of the two is looked at
  // first.
  pmath::sincos(static_cast<double>(std::min(a->id, b->id)), s, c);
  EXPECT_NEAR(d.x, c, 1e-9);
  EXPECT_NEAR(d.y, s, 1e-9);
  const double gap = 0.9 * (a->radius + b->radius);
  EXPECT_NEAR(b->pos.distance_to(a->pos), gap, 1e-9);  // each moved half the gap at rate 0.5
}

TEST(MatchSpatial, SoldiersOfOneClanKeepTheirGap) {
  struct Row {
    bool idle;
    bool mounted;
    double gap;
    double rate;
  };
  // The units start 20 px apart and both move by the missing distance times the rate. Row one
  // gives 20 + 2 * 40 * 0.12 = 29.6, row two 20 + 2 * 22 * 0.25 = 31, row three 20 + 2 * 70 * 0.12
  // = 36.8. One marching soldier is enough for the tighter gap, and one mounted soldier for the
  // wider.
  for (const Row& row : {Row{true, false, 60.0, 0.12}, Row{false, false, 42.0, 0.25}, Row{true, true, 90.0, 0.12}}) {
    BareMatch w;
    Unit* a = w.unit(0, "warrior", Cell(20, 20));
    Unit* b = w.m.spawn_unit(0, "warrior", a->pos + Vec2(20, 0));
    if (row.mounted) a->mount();
    if (!row.idle) b->order_move(Vec2(100, 100));
    w.m._separate();
    EXPECT_NEAR(b->pos.x - a->pos.x, 20.0 + 2.0 * (row.gap - 20.0) * row.rate, 1e-9);
  }
}

TEST(MatchSpatial, UnitsNearSearchesOnlyTheNineBucketsAndSkipsWorkers) {
  BareMatch w;
  Unit* here = w.m.spawn_unit(0, "warrior", Vec2(1000, 1000));
  Unit* worker = w.m.spawn_unit(0, "pawn", Vec2(1010, 1000));
  Unit* far = w.m.spawn_unit(0, "warrior", Vec2(1300, 1000));  // four buckets away
  worker->state = S::GATHER_WORK;
  w.m._separate();
  // The radius of 1000 would take in the warrior 300 px away, but the search does not look past
  // the buckets around the point. A caller cannot widen the search by passing a larger radius.
  const std::vector<Unit*> found = w.m.units_near(Vec2(1000, 1000), 1000.0);
  EXPECT_EQ(found, std::vector<Unit*>{here});
  (void)far;
}

TEST(MatchSpatial, BestTargetDrawsOncePerCandidateInRange) {
  BareMatch w;
  Unit* me = w.unit(0, "warrior", Cell(20, 20));
  Unit* near = w.unit(1, "warrior", Cell(22, 20));
  w.unit(1, "warrior", Cell(26, 20));  // in range, farther
  w.unit(1, "warrior", Cell(40, 20));  // out of range
  w.unit(0, "warrior", Cell(21, 21));  // a friend
  // No tick has run, so the grid that target searches read has to be built by hand.
  w.m._build_grid();
  // The copy is taken before the search and then drawn from twice, once for each of the two
  // enemies in range. Equal states afterwards prove that the friend and the distant enemy cost no
  // draw; an extra one would shift all later random numbers in the match.
  Rng copy = w.m.rng;
  EXPECT_EQ(w.m.best_target(*me, 500.0), near);
  copy.randf();
  copy.randf();
  EXPECT_EQ(copy.state(), w.m.rng.state());
}

TEST(MatchSpatial, CrowdedTargetsAreLessWanted) {
  BareMatch w;
  Unit* me = w.unit(0, "warrior", Cell(20, 20));
  Unit* a = w.unit(1, "warrior", Cell(22, 20));
  Unit* b = w.unit(1, "warrior", Cell(18, 20));
  w.m._build_grid();
  // Both enemies stand two cells away, so distance does not separate them. Four attackers already
  // on the first must outweigh the random part of the choice.
  w.m.attackers[a->id] = 4;
  EXPECT_EQ(w.m.best_target(*me, 500.0), b);
}

// ---------------------------------------------------------------- the frame

TEST(MatchFrame, TheFrameNeverTouchesTheRules) {
  BareMatch w;
  w.unit(0, "warrior", Cell(20, 20));
  w.set_res(0, 0, 0, 0, 0);
  const int64_t hash = w.m.state_hash();
  const uint64_t rng = w.m.rng.state();
  const double time = w.m.time;
  // Ten seconds of drawing at 60 frames a second, without a single tick.
  for (int i = 0; i < 600; ++i) w.m.frame(1.0 / 60.0);
  EXPECT_EQ(w.m.state_hash(), hash);
  EXPECT_EQ(w.m.rng.state(), rng);
  EXPECT_EQ(w.m.time, time);
  // Shows that the frames did do their work, since the food warning was raised, and the unchanged
  // hash above is not the result of an idle call.
  EXPECT_TRUE(w.m._low_warned["food"]);  // the recording presenter lets every line through
}

// ---------------------------------------------------------------- two processes

std::string run_trace() {
  // The quotes keep a path with spaces in one piece for the shell. The last two arguments ask for
  // 3600 ticks with a line every 300, which makes the twelve lines counted below.
  const std::string command = std::string("'") + EWT_SIM_TRACE_PATH + "' skirmish 31337 3600 300";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  // A line longer than the buffer arrives in several pieces, which the loop simply joins.
  std::array<char, 256> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe) != nullptr) out += buf.data();
  pclose(pipe);
  return out;
}

TEST(MatchDeterminism, TwoProcessesGiveTheSameHashes) {
  const std::string first = run_trace();
  const std::string second = run_trace();
  // A trace program that could not be started gives an empty string both times, and two empty
  // strings would compare equal.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  // Twelve checkpoints, and the battle did not stand still.
  std::set<std::string> lines;
  size_t count = 0;
  for (size_t at = 0, nl; (nl = first.find('\n', at)) != std::string::npos; at = nl + 1, ++count) {
    lines.insert(first.substr(first.find(' ', at) + 1, nl - at));
  }
  EXPECT_EQ(count, 12u);
  EXPECT_GT(lines.size(), 6u);
  // The scripted clans grew: peasants and warriors were trained, the house
  // and the barracks stand.
  long long tick = 0, hash = 0;
  size_t units0 = 0, buildings0 = 0, units = 0, buildings = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "%lld %lld %zu %zu", &tick, &hash, &units0, &buildings0), 4);
  // Starts the search before the final newline, so it finds the one that ends the line before
  // last; the last line begins one character later.
  const size_t last = first.rfind('\n', first.size() - 2);
  ASSERT_EQ(std::sscanf(first.c_str() + last + 1, "%lld %lld %zu %zu", &tick, &hash, &units, &buildings), 4);
  EXPECT_EQ(tick, 3600);
  EXPECT_GT(units, units0);
  EXPECT_GE(buildings, buildings0 + 2);
}

}  // namespace
}  // namespace ewt
