/*
 * Checks how the goblin camps raid, patrol, replace guards and grow, and what of this a saved game
 * keeps. Most tests run a horde by itself through HordeField, which moves the match clock on a
 * second and ticks the horde, so its commands stay in the queue to be read. Random outcomes are
 * foretold by copying the match's generator before a step and making the same draws in the same
 * order; equal states afterwards prove the count. The other tests let a match own the horde, to
 * cover its tick and the mode settings.
 */
#include "ai/goblin_horde.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ai/computer_hooks.h"
#include "core/pmath.h"
#include "core/text_codec.h"
#include "sim/bare_match.h"
#include "sim/match_test_util.h"

namespace ewt {
namespace {

using test::BareMatch;
using testing_util::buildings_of;
using testing_util::units_of;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int G = Defs::GOBLINS;

// A flat drawn match with a horde of its own, stepped one horde second at a
// time without the rest of the tick (so queued commands stay in the queue
// and guards stay idle).
struct HordeField {
  // Declared first and so destroyed last: the connection and the horde, which both refer to the
  // match, are gone before it.
  BareMatch bm;
  GoblinHorde h;
  std::vector<std::pair<std::string, Value>> events;
  Connection conn;

  explicit HordeField(const std::string& level = "medium", std::vector<std::string> rows = {}, int clans = 2)
      : bm(clans, std::move(rows)) {
    h.level = level;
    // Raids and refills are on and the first raid is due at 300 s. Tests switch off whatever would
    // add draws or goblins to the part they look at.
    h.setup(bm.m, true, true, 300.0);
    conn = bm.m.event.connect([this](const std::string& name, const Value& data) {
      // Other events of the match are left out, so an empty list means neither a raid nor a growth
      // happened.
      if (name == "raid" || name == "camp_grew") events.emplace_back(name, data);
    });
  }
  Match& m() { return bm.m; }

  // The clock moves before the tick. A timer set to 0 therefore fires at time 1, which is why the
  // tests expect the next one at 1.0 plus the interval.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      bm.m.time += 1.0;
      h.tick(1.0);
    }
  }
  std::vector<Value> take_commands() {
    std::vector<Value> out;
    // The swap leaves the queue empty, so the next call returns just what was queued since this
    // one.
    out.swap(bm.m.command_queue);
    return out;
  }
  std::vector<Value> events_named(const std::string& name) const {
    std::vector<Value> out;
    for (const auto& [n, d] : events) {
      if (n == name) out.push_back(d);
    }
    return out;
  }
};

std::vector<EntityId> ids_in(const Value& cmd) {
  std::vector<EntityId> out;
  for (const Value& v : cmd.get_array("ids")) out.push_back(v.as_int());
  return out;
}

Unit* unit_by_id(const Match& m, EntityId id) {
  Entity* e = m.get_entity(id);
  // Checked with is_unit before the cast, since an id may belong to a building. A missing id gives
  // null as well.
  return e != nullptr && e->is_unit() ? static_cast<Unit*>(e) : nullptr;
}

// The draws a new unit makes in its own set-up (scan timer, idle frame).
void unit_setup_draws(Rng& r) {
  (void)r.randf();
  (void)r.randi_range(0, 3);
}

// 't' for a torch goblin, 'b' for a bomber, '?' for anything else.
std::string kinds_of(const Match& m, const std::vector<EntityId>& ids) {
  std::string out;
  for (EntityId id : ids) {
    const Unit* u = unit_by_id(m, id);
    // One letter for each id in the order given, so the string shows the size of a raid and the
    // place of every bomber in it.
    out += u == nullptr ? '?' : u->kind == "goblin_torch" ? 't' : u->kind == "goblin_tnt" ? 'b' : '?';
  }
  return out;
}

// ---------------------------------------------------------------- raids

TEST(GoblinHordeRaid, SizeBombersAndIntervalFollowTheLevel) {
  struct Case {
    const char* level;
    int64_t raid;        // number of this raid, from 1
    const char* kinds;   // the raiders in spawn order
    double lo, hi;       // interval to the next raid
  };
  // The size is the raid's number plus 3, at most 10, for medium and off; plus 4, at most 14, for
  // hard; plus 2, at most 6, for easy. Medium raid 6 thus has 9 goblins, raid 7 has 10 and raid 30
  // still 10.
  const Case cases[] = {
      {"medium", 1, "ttbt", 150, 210},
      {"medium", 6, "ttbttbttb", 150, 210},
      {"medium", 7, "ttbttbttbt", 150, 210},
      {"medium", 30, "ttbttbttbt", 150, 210},
      {"hard", 1, "ttbtt", 100, 150},
      {"hard", 10, "ttbttbttbttbtt", 100, 150},
      {"hard", 11, "ttbttbttbttbtt", 100, 150},
      {"easy", 1, "ttb", 240, 300},
      {"easy", 3, "ttbtt", 240, 300},
      {"easy", 4, "ttbttb", 240, 300},
      {"easy", 9, "ttbttb", 240, 300},
      {"off", 1, "ttbt", 150, 210},
      {"off", 8, "ttbttbttbt", 150, 210},
      {"medium", std::numeric_limits<int64_t>::max(), "ttbttbttbt", 150, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " raid " + std::to_string(c.raid));
    HordeField f(c.level);
    f.bm.building(0, "castle", {40, 8});
    Building* hut = f.bm.building(G, "goblin_house", {10, 25});
    ASSERT_NE(hut, nullptr);
    // One less than the raid under test, because the step counts up before the size is worked out.
    // In the last case this takes the counter to the top of its range, where adding 3 would
    // overflow, and the size must still be 10.
    f.h.raid_n = c.raid - 1;
    f.h.next_raid = 0.0;
    f.step();

    EXPECT_EQ(f.h.raid_n, c.raid);
    EXPECT_GE(f.h.next_raid, 1.0 + c.lo);
    EXPECT_LT(f.h.next_raid, 1.0 + c.hi);
    std::vector<Value> cmds = f.take_commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].get_string("type"), "amove");
    EXPECT_EQ(cmds[0].get_int("player", -1), G);
    const std::vector<EntityId> ids = ids_in(cmds[0]);
    EXPECT_EQ(kinds_of(f.m(), ids), c.kinds);
    // Refills are on, but a hut's first replacement comes at the fiftieth step, so every goblin on
    // the field after one step is a raider.
    EXPECT_EQ(units_of(f.m(), G).size(), ids.size());
    for (EntityId id : ids) {
      const Unit* u = unit_by_id(f.m(), id);
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->home_camp, -1);  // raiders are not guards
      EXPECT_EQ(u->guard_pos, GoblinHorde::camp_centre(*hut));
    }
    std::vector<Value> raids = f.events_named("raid");
    ASSERT_EQ(raids.size(), 1u);
    EXPECT_EQ(raids[0].get_int("size"), static_cast<int64_t>(std::string(c.kinds).size()));
  }
}

TEST(GoblinHordeRaid, GoesFromTheNearestHutToTheClansLastCastle) {
  // The far hut is built first and lies nearer to the first castle, so starting from the first hut
  // or marching on the first castle would both show up here.
  HordeField f;
  f.bm.building(0, "castle", {5, 5});
  f.bm.building(0, "house", {12, 5});
  Building* last = f.bm.building(0, "castle", {40, 5});
  Building* far_hut = f.bm.building(G, "goblin_house", {8, 30});
  Building* near_hut = f.bm.building(G, "goblin_house", {44, 20});
  ASSERT_TRUE(last && far_hut && near_hut);
  // Stops refills and, with them, growth, whose draws would otherwise mix with those the mirror
  // foretells.
  f.h.refill = false;

  // Clan 1 owns nothing, so every raid goes to clan 0.
  for (int raid = 1; raid <= 4; ++raid) {
    SCOPED_TRACE(raid);
    f.h.next_raid = f.m().time;
    f.events.clear();
    // The mirror then follows the step's order: the interval, one raw draw for the target, and for
    // each raider its x and its own set-up draws. The target draw is made even though only one
    // clan stands.
    Rng mirror = f.m().rng;
    f.step();
    const double wait = mirror.randf_range(150.0, 210.0);
    (void)mirror.randi();
    EXPECT_EQ(f.h.next_raid, f.m().time + wait);

    std::vector<Value> cmds = f.take_commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].get_vec2("pos"), last->pos + Vec2(0.0, 40.0));
    const std::vector<EntityId> ids = ids_in(cmds[0]);
    // Raids 1 to 4 bring 4 to 7 goblins. Whether one is a bomber follows from its place in the
    // line and takes no draw.
    ASSERT_EQ(ids.size(), static_cast<size_t>(3 + raid));
    for (EntityId id : ids) {
      // Each one at the near hut's door + (a draw from [-40, 40], 30), in spawn order.
      const double x = mirror.randf_range(-40.0, 40.0);
      unit_setup_draws(mirror);
      const Unit* u = unit_by_id(f.m(), id);
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->pos, near_hut->door() + Vec2(x, 30.0));
    }
    // Positions alone would not reveal an extra draw after the last raider; the state does.
    EXPECT_EQ(f.m().rng.state(), mirror.state());

    std::vector<Value> raids = f.events_named("raid");
    ASSERT_EQ(raids.size(), 1u);
    EXPECT_EQ(raids[0].get_int("target", -1), 0);
    EXPECT_EQ(raids[0].get_int("size"), 3 + raid);
    EXPECT_EQ(raids[0].get_vec2("from"), near_hut->pos);
  }
}

// The modulus is the number of clans with a building, not of all clans.
TEST(GoblinHordeRaid, PicksTheTargetByARawDrawModuloTheStandingClans) {
  HordeField f("hard", {}, 3);
  f.bm.building(0, "castle", {5, 5});
  f.bm.building(2, "castle", {40, 30});  // clan 1 owns nothing
  f.bm.building(G, "goblin_house", {25, 18});
  f.h.refill = false;
  std::vector<int> seen;
  for (int raid = 0; raid < 12; ++raid) {
    f.h.next_raid = f.m().time;
    Rng mirror = f.m().rng;
    f.events.clear();
    f.step();
    (void)mirror.randf_range(100.0, 150.0);
    const uint32_t draw = mirror.randi();
    // The standing clans are listed as 0 and 2, so the remainder is a place in that list: a draw
    // of 6 picks clan 0 and a draw of 7 picks clan 2.
    const int expected = draw % 2 == 0 ? 0 : 2;
    std::vector<Value> raids = f.events_named("raid");
    ASSERT_EQ(raids.size(), 1u);
    EXPECT_EQ(raids[0].get_int("target", -1), expected);
    seen.push_back(expected);
  }
  f.take_commands();
  // Both standing clans come up; the clan without a building never does.
  EXPECT_NE(std::count(seen.begin(), seen.end(), 0), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), 2), 0);
}

// Later castles win over earlier ones and any castle wins over other buildings. With no castle the
// first building is taken even if it is unfinished, as in the third case, where the complete house
// at (14, 5) is passed over.
TEST(GoblinHordeRaid, TheSpotIsTheLastCastleElseTheFirstBuilding) {
  struct Site {
    const char* kind;
    Cell cell;
    bool built;
  };
  struct Case {
    const char* name;
    std::vector<Site> sites;
    size_t target;  // index into sites
  };
  const std::vector<Case> cases = {
      {"two castles", {{"castle", {5, 5}, true}, {"house", {14, 5}, true}, {"castle", {30, 5}, true}}, 2},
      {"a castle among houses", {{"house", {5, 5}, true}, {"castle", {14, 5}, true}, {"house", {30, 5}, true}}, 1},
      {"only sites", {{"house", {5, 5}, false}, {"house", {14, 5}, true}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HordeField f;
    std::vector<Building*> made;
    for (const Site& s : c.sites) made.push_back(f.bm.building(0, s.kind, s.cell, s.built));
    // A placement the map refuses gives null, which would make the target index below point at
    // nothing.
    ASSERT_TRUE(std::all_of(made.begin(), made.end(), [](Building* b) { return b != nullptr; }));
    f.bm.building(G, "goblin_house", {20, 28});
    f.h.next_raid = 0.0;
    f.step();
    std::vector<Value> cmds = f.take_commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].get_vec2("pos"), made[c.target]->pos + Vec2(0.0, 40.0));
  }
}

TEST(GoblinHordeRaid, WithNoStandingClanTheRaidIsSpentAndStillAdvances) {
  HordeField f;
  f.bm.building(G, "goblin_house", {20, 20});
  f.h.refill = false;
  f.h.next_raid = 0.0;
  Rng mirror = f.m().rng;
  f.step();
  const double wait = mirror.randf_range(150.0, 210.0);
  // The raid counts although nobody marched, so the one after it is as large as if it had.
  EXPECT_EQ(f.h.raid_n, 1);
  EXPECT_EQ(f.h.next_raid, 1.0 + wait);
  EXPECT_EQ(f.m().rng.state(), mirror.state());  // no target draw, no spawn draws
  EXPECT_TRUE(f.take_commands().empty());
  EXPECT_TRUE(units_of(f.m(), G).empty());
  EXPECT_TRUE(f.events_named("raid").empty());
}

// A castle and a hut stand in every case, so a raid would have both a start and a target. What
// holds it back is the switch, a time that is never reached, or NaN, for which every comparison
// with the clock is false.
TEST(GoblinHordeRaid, NoRaidWhileSwitchedOffOrNeverDue) {
  struct Case {
    bool raids;
    double next_raid;
  };
  const Case cases[] = {{false, 0.0}, {true, INF}, {true, std::nan("")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.raids) + " " + std::to_string(c.next_raid));
    HordeField f;
    f.bm.building(0, "castle", {5, 5});
    f.bm.building(G, "goblin_house", {20, 20});
    f.h.refill = false;
    f.h.raids = c.raids;
    f.h.next_raid = c.next_raid;
    // Goes past 300, the time the fixture's own first raid would have come.
    f.step(400);
    EXPECT_EQ(f.h.raid_n, 0);
    EXPECT_TRUE(f.events_named("raid").empty());
    EXPECT_TRUE(f.take_commands().empty());
  }
}

TEST(GoblinHordeRaid, RaidersMarchOnceTheTickAppliesTheCommand) {
  BareMatch bm;
  Building* castle = bm.building(0, "castle", {40, 8});
  bm.building(G, "goblin_house", {10, 28});
  auto horde = std::make_unique<GoblinHorde>();
  // The plain pointer is taken before ownership moves to the match, which from then on ticks the
  // horde and keeps it alive.
  GoblinHorde* h = horde.get();
  bm.m.horde = std::move(horde);
  // Refills are off, so the four goblins found later can only be raiders.
  h->setup(bm.m, true, false, 0.5);
  bm.tick(75);  // the first horde step comes at 1 s, the command one tick later
  const std::vector<Unit*> raiders = units_of(bm.m, G);
  ASSERT_EQ(raiders.size(), 4u);
  const Vec2 spot = castle->pos + Vec2(0.0, 40.0);
  for (const Unit* u : raiders) {
    EXPECT_TRUE(u->amove);
    // Only nearness is checked, as members of a group need not all be sent to the very same point.
    EXPECT_LT(u->amove_dest.distance_to(spot), 200.0);
    EXPECT_NE(u->state, S::IDLE);
  }
}

// ---------------------------------------------------------------- guards

TEST(GoblinHordeGuards, FourGuardsNeverRefillAndThreeGetTheFourthAtStepFifty) {
  struct Case {
    bool tower;
    size_t start;
  };
  for (const Case c : {Case{true, 4}, Case{false, 3}}) {
    SCOPED_TRACE(c.tower ? "with tower" : "without tower");
    HordeField f;
    // Growth would come at 200 s, within the 250 steps run here, and a second hut would bring
    // guards of its own.
    f.h.grow = false;
    f.m().spawn_camp({20, 20}, c.tower);
    const std::vector<Building*> huts = buildings_of(f.m(), G, "goblin_house");
    ASSERT_EQ(huts.size(), 1u);
    const Building* hut = huts[0];
    ASSERT_EQ(units_of(f.m(), G).size(), c.start);

    f.step(49);
    EXPECT_EQ(units_of(f.m(), G).size(), c.start);
    f.step();
    const std::vector<Unit*> after = units_of(f.m(), G);
    ASSERT_EQ(after.size(), 4u);
    if (c.start == 3) {
      const Unit* fresh = after.back();
      EXPECT_EQ(fresh->home_camp, hut->id);
      EXPECT_EQ(fresh->guard_pos, GoblinHorde::camp_centre(*hut));
      EXPECT_TRUE(fresh->kind == "goblin_torch" || fresh->kind == "goblin_tnt");
      EXPECT_LE(std::fabs(fresh->pos.x - hut->door().x), 40.0);
      EXPECT_EQ(fresh->pos.y, hut->door().y + 30.0);
    }
    f.step(200);
    EXPECT_EQ(units_of(f.m(), G).size(), 4u);
    // With four guards the hut shows the whole refill time, not a countdown that is partly used
    // up.
    EXPECT_EQ(f.h.refill_left(hut->id), GoblinHorde::REFILL_TIME);
  }
}

TEST(GoblinHordeGuards, RefillsDrawTheKindAndTheSpotInOrder) {
  HordeField f;
  f.h.grow = false;
  Building* hut = f.bm.building(G, "goblin_house", {20, 20});
  // A hut with no guards at all gains one every 50 steps until it has four.
  for (int k = 0; k < 4; ++k) {
    f.step(49);
    f.take_commands();  // patrols of the guards made so far
    // Copied just before the fiftieth step, so the mirror has only that step's draws to follow.
    Rng mirror = f.m().rng;
    const size_t before = units_of(f.m(), G).size();
    // Idle guards each roll for a patrol before the refill.
    for (size_t i = 0; i < before; ++i) {
      // The two offsets are drawn only when the roll succeeds, and a roll equal to the chance
      // counts as success. Leaving them out here would shift every draw after them.
      if (mirror.randf() <= GoblinHorde::PATROL_CHANCE) {
        (void)mirror.randf_range(-230.0, 230.0);
        (void)mirror.randf_range(-120.0, 170.0);
      }
    }
    // A guard's kind is drawn, at three in ten for a bomber, whereas a raider's follows from its
    // place in the line. The kind comes before the spot; the other way round, the same seed would
    // give different guards.
    const bool bomber = mirror.randf() < 0.3;
    const double x = mirror.randf_range(-40.0, 40.0);
    unit_setup_draws(mirror);
    f.step();
    const std::vector<Unit*> guards = units_of(f.m(), G);
    ASSERT_EQ(guards.size(), before + 1);
    EXPECT_EQ(guards.back()->kind, bomber ? "goblin_tnt" : "goblin_torch");
    EXPECT_EQ(guards.back()->pos, hut->door() + Vec2(x, 30.0));
    EXPECT_EQ(f.m().rng.state(), mirror.state());
  }
  f.step(300);
  EXPECT_EQ(units_of(f.m(), G).size(), 4u);
}

TEST(GoblinHordeGuards, IdleGuardsPatrolToWalkableSpotsAndOthersDrawNothing) {
  // Water on the left, so some patrol spots fall on cells nobody can walk.
  std::vector<std::string> rows(40, std::string(8, '~') + std::string(52, '.'));
  HordeField f("medium", rows);
  // Without refills and growth, the idle guards' rolls are all that touches the generator.
  f.h.refill = false;
  f.m().spawn_camp({10, 10}, true);
  const Building* hut = buildings_of(f.m(), G, "goblin_house")[0];
  const Vec2 centre = GoblinHorde::camp_centre(*hut);
  std::vector<EntityId> guards;
  for (const Unit* u : units_of(f.m(), G)) guards.push_back(u->id);
  ASSERT_EQ(guards.size(), 4u);

  int sent = 0;
  int skipped = 0;
  // Together with the 40 steps below this stays short of the first raid at 300, whose interval
  // draw would put the mirror out of step.
  for (int s = 0; s < 150; ++s) {
    Rng mirror = f.m().rng;
    std::vector<std::pair<EntityId, Vec2>> expected;
    for (EntityId id : guards) {
      // A failed roll costs one draw, a successful one three.
      if (mirror.randf() > 0.12) continue;
      const double dx = mirror.randf_range(-230.0, 230.0);
      const double dy = mirror.randf_range(-120.0, 170.0);
      const Vec2 spot = centre + Vec2(dx, dy);
      if (f.m().map.walkable(f.m().map.cell_of(spot))) {
        expected.emplace_back(id, spot);
      } else {
        // The draws for an unwalkable spot are spent and the guard simply stays where it is; no
        // second spot is tried in that step.
        ++skipped;
      }
    }
    f.step();
    std::vector<Value> cmds = f.take_commands();
    ASSERT_EQ(cmds.size(), expected.size());
    for (size_t i = 0; i < cmds.size(); ++i) {
      EXPECT_EQ(cmds[i].get_string("type"), "amove");
      EXPECT_EQ(cmds[i].get_int("player", -1), G);
      EXPECT_EQ(ids_in(cmds[i]), std::vector<EntityId>{expected[i].first});
      EXPECT_EQ(cmds[i].get_vec2("pos"), expected[i].second);
      // A patrol must not move the point the guard belongs to, or its camp would drift with each
      // walk.
      EXPECT_EQ(unit_by_id(f.m(), expected[i].first)->guard_pos, centre);
    }
    sent += static_cast<int>(cmds.size());
  }
  // Makes sure that both outcomes came up, since the loop would also pass if no guard had ever
  // been sent.
  EXPECT_GT(sent, 0);
  EXPECT_GT(skipped, 0);

  // Guards that are busy draw nothing and get nothing.
  for (EntityId id : guards) unit_by_id(f.m(), id)->state = S::MOVE;
  const uint64_t before = f.m().rng.state();
  f.step(40);
  EXPECT_EQ(f.m().rng.state(), before);
  EXPECT_TRUE(f.take_commands().empty());
}

// The first half removes one of two camps' huts and leaves its guards alive; the second removes
// the other hut as well, with every timer due or soon to be due.
TEST(GoblinHordeGuards, AFallenHutStopsCountingAndTheLastOneStopsEverything) {
  HordeField f;
  f.bm.building(0, "castle", {45, 5});
  f.m().spawn_camp({10, 10}, false);
  f.m().spawn_camp({30, 28}, false);
  std::vector<Building*> huts = buildings_of(f.m(), G, "goblin_house");
  ASSERT_EQ(huts.size(), 2u);
  const EntityId gone = huts[0]->id;
  const EntityId kept = huts[1]->id;
  // No raiders may appear, because the guards are counted among all goblins on the field.
  f.h.next_raid = INF;
  f.h.grow = false;
  f.m().remove_entity(gone);
  f.m().end_frame();

  // Long enough for the standing hut to fill its fourth place at step 50, and for the orphaned
  // guards to have been replaced too if their hut still counted.
  f.step(120);
  size_t gone_guards = 0;
  size_t kept_guards = 0;
  for (const Unit* u : units_of(f.m(), G)) {
    gone_guards += u->home_camp == gone ? 1 : 0;
    kept_guards += u->home_camp == kept ? 1 : 0;
  }
  EXPECT_EQ(gone_guards, 3u);  // never replaced beyond the three it had
  EXPECT_EQ(kept_guards, 4u);  // the standing hut refilled
  bool kept_patrolled = false;
  for (const Value& c : f.take_commands()) {
    for (EntityId id : ids_in(c)) {
      const Unit* u = unit_by_id(f.m(), id);
      ASSERT_NE(u, nullptr);
      // Guards whose hut is gone are left out of the patrols, although they are still alive.
      EXPECT_NE(u->home_camp, gone);
      kept_patrolled = kept_patrolled || u->home_camp == kept;
    }
  }
  EXPECT_TRUE(kept_patrolled);

  // With no hut left: no patrol, no refill, no raid, no growth, no draw.
  f.m().remove_entity(kept);
  f.m().end_frame();
  f.h.next_raid = f.m().time;
  f.h.grow = true;
  const size_t goblins = units_of(f.m(), G).size();
  const uint64_t before = f.m().rng.state();
  // Covers the raid that is already due, the first growth time and several refill times. The
  // unchanged state shows that the horde stops before it makes a single draw.
  f.step(400);
  EXPECT_EQ(f.m().rng.state(), before);
  EXPECT_EQ(units_of(f.m(), G).size(), goblins);
  EXPECT_TRUE(buildings_of(f.m(), G).empty());
  EXPECT_EQ(f.h.raid_n, 0);
  EXPECT_TRUE(f.take_commands().empty());
  EXPECT_TRUE(f.events.empty());
}

// ---------------------------------------------------------------- growth

TEST(GoblinHordeGrowth, TheCampAddsHutsUpToThreeThenOneWatchtower) {
  struct Case {
    const char* name;
    std::vector<Cell> huts;
    std::vector<Cell> towers;
    const char* grows;  // "" for nothing
    Cell near;          // the hut the new building must stand by
  };
  const std::vector<Case> cases = {
      {"one hut", {{20, 20}}, {}, "goblin_house", {20, 20}},
      {"two huts", {{20, 20}, {23, 20}}, {}, "goblin_house", {20, 20}},
      {"two huts and a tower", {{20, 20}, {23, 20}}, {{23, 23}}, "goblin_house", {20, 20}},
      {"three huts", {{20, 20}, {23, 20}, {20, 23}}, {}, "goblin_tower", {20, 20}},
      {"three huts and a tower", {{20, 20}, {23, 20}, {20, 23}}, {{23, 23}}, "", {20, 20}},
      {"a full camp and a lone hut", {{20, 20}, {23, 20}, {20, 23}, {50, 34}}, {{23, 23}}, "goblin_house", {50, 34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HordeField f;
    f.h.raids = false;
    for (Cell h : c.huts) ASSERT_NE(f.bm.building(G, "goblin_house", h), nullptr);
    for (Cell t : c.towers) ASSERT_NE(f.bm.building(G, "goblin_tower", t), nullptr);
    const size_t before = buildings_of(f.m(), G).size();
    f.h.next_grow = 0.0;
    f.step();
    // Checked before the case that builds nothing, since the timer moves on whether or not there
    // was anything to add.
    EXPECT_GE(f.h.next_grow, 1.0 + 150.0);
    EXPECT_LT(f.h.next_grow, 1.0 + 210.0);
    const std::vector<Building*> after = buildings_of(f.m(), G);
    const std::vector<Value> grew = f.events_named("camp_grew");
    if (std::string(c.grows).empty()) {
      EXPECT_EQ(after.size(), before);
      EXPECT_TRUE(grew.empty());
      continue;
    }
    ASSERT_EQ(after.size(), before + 1);
    const Building* made = after.back();
    EXPECT_EQ(made->kind, c.grows);
    EXPECT_TRUE(made->complete);
    const Cell d = made->cell - c.near;
    // New buildings are placed 3 to 6 cells out, so neither axis may differ by more than 6.
    EXPECT_LE(std::max(std::abs(d.x), std::abs(d.y)), 6);
    ASSERT_EQ(grew.size(), 1u);
    EXPECT_EQ(grew[0].get_string("kind"), c.grows);
    EXPECT_EQ(grew[0].get_vec2("pos"), made->pos);
    EXPECT_EQ(std::count(f.bm.rec.effects.begin(), f.bm.rec.effects.end(), "dust"), 1);
  }
}

TEST(GoblinHordeGrowth, ShufflesTheHutsThenTriesOneAngleAtEachRadius) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    HordeField f;
    f.h.raids = false;
    f.m().rng.seed(seed);
    // Two lone huts, each a camp of its own; a wall of water hugs the
    // first so its nearer rings do not fit.
    for (int x = 8; x <= 17; ++x) f.m().map.set_terrain({x, 15}, WorldMap::WATER);
    // The terrain was changed by hand, so the path grid has to be rebuilt before anything is
    // placed on the map.
    f.m().map.build_path_grid();
    Building* a = f.bm.building(G, "goblin_house", {12, 12});
    Building* b = f.bm.building(G, "goblin_house", {45, 30});
    ASSERT_TRUE(a && b);
    f.h.next_grow = 0.0;

    Rng mirror = f.m().rng;
    // Nothing else draws in this step: no guards, no raid.
    (void)mirror.randf_range(150.0, 210.0);
    std::vector<EntityId> order{a->id, b->id};
    // Shuffling two ids takes the same draws and makes the same swaps as shuffling the two huts,
    // provided both lists start in building order.
    mirror.shuffle(order);
    Cell expected{-1, -1};
    for (EntityId id : order) {
      const auto* hut = static_cast<const Building*>(f.m().get_entity(id));
      // The loop ends at the first fit, so the wider rings are then not drawn for. A hut with no
      // fit uses up four angles before the next one is tried.
      for (int r = 3; r <= 6 && expected.x < 0; ++r) {
        const double angle = mirror.randf_range(0.0, pmath::TAU);
        // Each axis is rounded to the nearest cell. At radius 5 and an eighth of a turn both parts
        // are about 3.54, which gives the cell (4, 4) away from the hut.
        const Cell at = hut->cell + Cell(static_cast<int>(pmath::round_half_away(pmath::cos(angle) * r)),
                                         static_cast<int>(pmath::round_half_away(pmath::sin(angle) * r)));
        if (f.m().map.can_place(at, {2, 2})) expected = at;
      }
      if (expected.x >= 0) break;
    }
    f.step();
    EXPECT_EQ(f.m().rng.state(), mirror.state());
    const std::vector<Building*> after = buildings_of(f.m(), G);
    // All eight tries can miss. Nothing is built then, but the draws are spent, as the state
    // compared above requires.
    if (expected.x < 0) {
      EXPECT_EQ(after.size(), 2u);
    } else {
      ASSERT_EQ(after.size(), 3u);
      EXPECT_EQ(after.back()->cell, expected);
    }
  }
}

TEST(GoblinHordeGrowth, AnIslandCampGrowsHutHutTowerThenNothing) {
  // An 8 x 7 island: every building on it stands within 520 px of every other.
  std::vector<std::string> rows(30, std::string(30, '~'));
  for (int y = 10; y <= 16; ++y) rows[static_cast<size_t>(y)].replace(10, 8, std::string(8, '.'));
  HordeField f("medium", rows);
  f.h.raids = false;
  f.m().spawn_camp({10, 10}, false);
  // Intervals stay below 210 s, so this gives about sixty tries. Many are needed because each uses
  // random angles and most spots around the huts are water or already taken.
  f.step(60 * 210);
  std::vector<std::string> kinds;
  for (const Value& e : f.events_named("camp_grew")) kinds.push_back(e.get_string("kind"));
  // The order counts as well as the number: the camp starts with one hut, adds two, and only then
  // its tower.
  EXPECT_EQ(kinds, (std::vector<std::string>{"goblin_house", "goblin_house", "goblin_tower"}));
  EXPECT_EQ(buildings_of(f.m(), G, "goblin_house").size(), 3u);
  EXPECT_EQ(buildings_of(f.m(), G, "goblin_tower").size(), 1u);
}

TEST(GoblinHordeGrowth, NeedsBothGrowAndRefill) {
  for (const auto& [grow, refill] : {std::pair{false, true}, std::pair{true, false}}) {
    SCOPED_TRACE(std::to_string(grow) + std::to_string(refill));
    HordeField f;
    f.h.raids = false;
    f.h.grow = grow;
    f.h.refill = refill;
    f.bm.building(G, "goblin_house", {20, 20});
    f.step(1000);
    EXPECT_EQ(buildings_of(f.m(), G).size(), 1u);
    // With either switch off the timer is not even moved on; after 1000 steps it still holds its
    // first value.
    EXPECT_EQ(f.h.next_grow, GoblinHorde::FIRST_GROW);
  }
}

// ---------------------------------------------------------------- cadence, save and modes

TEST(GoblinHordeCadence, StepsOncePerSecondAndDropsTheOvershoot) {
  HordeField f;
  f.h.grow = false;
  Building* hut = f.bm.building(G, "goblin_house", {20, 20});
  f.h.tick(0.6);
  EXPECT_EQ(f.h.refill_left(hut->id), 50.0);
  // Had the 0.2 s been carried over, the 0.9 below would make 1.1 and run a step too early. As it
  // is, the 0.9 needs the last 0.1 to reach a full second.
  f.h.tick(0.6);  // 1.2 s: one step, the 0.2 s overshoot is dropped
  EXPECT_EQ(f.h.refill_left(hut->id), 49.0);
  f.h.tick(0.9);
  EXPECT_EQ(f.h.refill_left(hut->id), 49.0);
  f.h.tick(0.1);
  EXPECT_EQ(f.h.refill_left(hut->id), 48.0);
  // Neither a NaN nor a negative time may run a step.
  f.h.tick(std::nan(""));
  f.h.tick(-5.0);
  EXPECT_EQ(f.h.refill_left(hut->id), 48.0);
}

TEST(GoblinHordeSave, KeepsTheRaidClockAndRestartsTheRest) {
  HordeField f;
  f.h.raids = false;
  f.bm.building(G, "goblin_house", {20, 20});
  f.h.raid_n = 5;
  // A quarter is exact in binary, so the value can be compared for equality after its trip through
  // text.
  f.h.next_raid = 777.25;
  f.step(230);  // grew once at 200; the new hut is 30 steps into its first refill
  ASSERT_EQ(f.events_named("camp_grew").size(), 1u);
  const Building* hut = buildings_of(f.m(), G, "goblin_house").back();
  ASSERT_GT(f.h.next_grow, 350.0);
  ASSERT_LT(f.h.refill_left(hut->id), 50.0);

  const Value saved = f.h.to_value();
  // Only the raid counter and the raid time are written. The growth and refill clocks are missing
  // on purpose from the checks' point of view: a load has to start them afresh.
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_FALSE(saved.has("next_grow"));
  std::string reason;
  Value back;
  ASSERT_TRUE(TextCodec::decode(TextCodec::encode(saved), back, reason)) << reason;

  GoblinHorde loaded;
  // Set up on the same match, whose clock stands at 230. The growth time goes back to 200, which
  // is already past, and that makes the first step grow a hut.
  loaded.setup(f.m(), false, true, 300.0);
  loaded.from_value(back);
  EXPECT_EQ(loaded.raid_n, 5);
  EXPECT_EQ(loaded.next_raid, 777.25);
  EXPECT_EQ(loaded.next_grow, 200.0);
  EXPECT_EQ(loaded.refill_left(hut->id), 50.0);

  // The first step comes a second after the load, and growth is due at once.
  f.events.clear();
  // Half a second is not yet a step; the second half completes it.
  loaded.tick(0.5);
  EXPECT_TRUE(f.events.empty());
  loaded.tick(0.5);
  EXPECT_EQ(f.events_named("camp_grew").size(), 1u);
  EXPECT_EQ(loaded.refill_left(hut->id), 49.0);
  EXPECT_GT(loaded.next_grow, f.m().time + 149.0);

  // Read into a horde that has been running, the record restarts it the same way.
  ASSERT_GT(f.h.next_grow, 350.0);
  // Reading a record must also reset clocks that are already running, or a horde would go on
  // differently from one that was loaded fresh.
  f.h.from_value(back);
  EXPECT_EQ(f.h.next_grow, 200.0);
  EXPECT_EQ(f.h.refill_left(hut->id), 50.0);
  EXPECT_EQ(f.h.raid_n, 5);
}

TEST(GoblinHordeSave, InfinityRoundTripsAndBadRecordsKeepWhatIsThere) {
  {
    GoblinHorde h;
    h.next_raid = INF;
    h.raid_n = 2;
    std::string reason;
    Value back;
    ASSERT_TRUE(TextCodec::decode(TextCodec::encode(h.to_value()), back, reason)) << reason;
    GoblinHorde loaded;
    // A finite start, so that the infinity found afterwards must have come from the record.
    loaded.next_raid = 300.0;
    loaded.from_value(back);
    EXPECT_TRUE(std::isinf(loaded.next_raid));
    EXPECT_GT(loaded.next_raid, 0.0);
    EXPECT_EQ(loaded.raid_n, 2);
  }
  struct Case {
    const char* name;
    Value record;
    double next_raid;
    int64_t raid_n;
  };
  // A missing field or one of the wrong type leaves the current value, and a count of 2.5 is a
  // wrong type. A null or NaN time means never, a whole number is accepted as a time, and a
  // negative count becomes 0.
  const std::vector<Case> cases = {
      {"not a record", Value("junk"), 300.0, 1},
      {"empty", Value(Dict{}), 300.0, 1},
      {"wrong types", Value::dict_of({{"next_raid", "soon"}, {"raid_n", 2.5}}), 300.0, 1},
      {"null time", Value::dict_of({{"next_raid", nullptr}}), INF, 1},
      {"nan time", Value::dict_of({{"next_raid", std::nan("")}}), INF, 1},
      {"whole time", Value::dict_of({{"next_raid", 420}, {"raid_n", 3}}), 420.0, 3},
      {"negative count", Value::dict_of({{"raid_n", -4}}), 300.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoblinHorde h;
    h.next_raid = 300.0;
    h.raid_n = 1;
    h.from_value(c.record);
    EXPECT_EQ(h.next_raid, c.next_raid);
    EXPECT_EQ(h.raid_n, c.raid_n);
  }
}

TEST(GoblinHordeModes, TheTitleMatchOnlyPatrols) {
  Match m;
  m.setup("title", 4242, "medium", Value(), 1, SetupChoices(), computer_hooks());
  auto* h = dynamic_cast<GoblinHorde*>(m.horde.get());
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->raids);
  EXPECT_FALSE(h->refill);
  ASSERT_FALSE(buildings_of(m, G, "goblin_house").empty());
  std::vector<std::string> events;
  // The handler refers to the local list, which is declared before the connection and so outlives
  // it.
  Connection conn = m.event.connect([&](const std::string& name, const Value&) {
    if (name == "raid" || name == "camp_grew") events.push_back(name);
  });

  // One guard falls; nobody replaces it.
  Unit* guard = units_of(m, G).front();
  m.on_killed(*guard, nullptr);
  m.end_frame();
  const size_t goblins = units_of(m, G).size();
  const size_t camps = buildings_of(m, G).size();
  // Drops whatever the set-up queued, so the loop sees the horde's commands alone.
  m.command_queue.clear();
  int patrols = 0;
  // Well past the fifty steps of a refill and the first growth time, so a replacement or a new
  // building would have shown.
  for (int s = 0; s < 500; ++s) {
    m.time += 1.0;
    h->tick(1.0);
    for (const Value& c : m.command_queue) {
      EXPECT_EQ(c.get_string("type"), "amove");
      patrols += c.get_int("player", -1) == G ? 1 : 0;
    }
    m.command_queue.clear();
  }
  EXPECT_GT(patrols, 0);
  EXPECT_EQ(units_of(m, G).size(), goblins);
  EXPECT_EQ(buildings_of(m, G).size(), camps);
  EXPECT_EQ(h->raid_n, 0);
  EXPECT_TRUE(events.empty());
}

TEST(GoblinHordeModes, SkirmishCampsRaidAndRefill) {
  Match m;
  SetupChoices choices;
  choices.bandits = "hard";
  m.setup("skirmish", 3101, "easy", Value(), 1, choices, computer_hooks());
  auto* h = dynamic_cast<GoblinHorde*>(m.horde.get());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->raids);
  EXPECT_TRUE(h->refill);
  // The horde's level comes from the bandits choice, not from the easy level handed to the same
  // set-up for the match.
  EXPECT_EQ(h->level, "hard");
  EXPECT_EQ(h->next_raid, Defs::BANDIT_FIRST_RAID);
}

}  // namespace
}  // namespace ewt
