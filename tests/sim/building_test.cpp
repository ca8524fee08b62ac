// Buildings: construction from hauled materials, the production queue and
// its badge, towers and their garrison, fire, dousing and repair.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "recording_presenter.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "unit_test_field.h"

namespace ewt {
namespace {

// Length of one tick. Durations below are turned into whole ticks of this size, which is why
// several tolerances are given as multiples of it.
constexpr double DT = 1.0 / 60.0;

// One tick of what buildings and missiles do: every living building, then the
// missiles from the newest to the oldest.
void step(Match& m) {
  m.time += DT;
  // Rebuilt on each tick, so that units a test adds between two steps can be found.
  m._build_grid();  // the tick's spatial grid, which target searches read
  // Units are not simulated here: targets stand still and do not fight back. The check for dead
  // skips a building that fell earlier in the same pass.
  for (Entity* a : m.actors()) {
    if (a->is_building() && !a->dead) static_cast<Building*>(a)->sim(DT);
  }
  // Going down keeps the index valid after an erase, because the missiles that move up have
  // already had their turn. A missile whose sim returns true is finished.
  for (size_t i = m.projectiles.size(); i-- > 0;) {
    if (m.projectiles[i]->sim(DT)) m.projectiles.erase(m.projectiles.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
void run(Match& m, double seconds) {
  // Adding one half rounds to the nearest tick: 5.1 s gives 306 ticks even if the division lands
  // slightly below that.
  const int ticks = static_cast<int>(seconds / DT + 0.5);
  for (int i = 0; i < ticks; ++i) step(m);
}

int count(const std::vector<std::string>& v, const std::string& s) {
  int n = 0;
  for (const auto& x : v) n += x == s ? 1 : 0;
  return n;
}

class BuildingTest : public ::testing::Test {
 protected:
  test::UnitField f;
  // Refers into f and therefore has to stay declared after it.
  Match& m = f.m;
  RecordingPresenter rec;
  std::vector<std::string> events;
  Connection listening;

  void SetUp() override {
    m.set_presenter(&rec);
    // Keeps only the names, in order of arrival, for count(). Tests that need an event's data
    // connect a listener of their own.
    listening = m.event.connect([this](const std::string& name, const Value&) { events.push_back(name); });
  }
  // The match in f is destroyed after rec, so the presenter is taken off first; otherwise the
  // match would hold a pointer to a dead object.
  ~BuildingTest() override { m.set_presenter(nullptr); }

  Building* site(int p, const std::string& kind, Cell c) { return m.spawn_building(p, kind, c, false); }
  ResourceBundle& res(int p) { return m.players[static_cast<size_t>(p)].res; }
};

// ---------------------------------------------------------------- construction

TEST_F(BuildingTest, SiteStopsAtTheDeliveredShareAndAsksForMore) {
  Building* b = site(0, "barracks", Cell(5, 5));  // 120 wood + 20 gold = 140 materials
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(b->mat_total, 140.0);
  EXPECT_DOUBLE_EQ(b->hp, b->max_hp * 0.1);

  // Nothing delivered: no progress at all.
  EXPECT_TRUE(b->needs_materials());
  // Ten seconds of work without material, which must not be saved up for later either.
  for (int i = 0; i < 600; ++i) b->add_build_progress(DT, nullptr);
  EXPECT_DOUBLE_EQ(b->progress, 0.0);

  b->deliver(60.0);
  EXPECT_FALSE(b->needs_materials());
  // 60 of 140 materials allow a progress of about 0.4286. These 60 seconds are well over the 24
  // that a whole barracks takes, so it is the material that stops the work and not the time.
  for (int i = 0; i < 60 * 60; ++i) b->add_build_progress(DT, nullptr);
  // It asks for more once within a thousandth of the delivered share.
  EXPECT_LE(b->progress, 60.0 / 140.0);
  EXPECT_GE(b->progress, 60.0 / 140.0 - 0.001);
  EXPECT_TRUE(b->needs_materials());
  EXPECT_FALSE(b->complete);

  // More than is needed is capped; the site then completes at full health.
  b->deliver(500.0);
  EXPECT_DOUBLE_EQ(b->mat_in, 140.0);
  // The limit of 60 seconds ends the loop if the site fails to complete, and the next check then
  // reports it.
  for (int i = 0; i < 60 * 60 && !b->complete; ++i) b->add_build_progress(DT, nullptr);
  EXPECT_TRUE(b->complete);
  EXPECT_NEAR(b->hp, b->max_hp, 1e-6);
  EXPECT_EQ(count(events, "built"), 1);
  // Working on a finished building changes nothing.
  b->add_build_progress(1.0, nullptr);
  EXPECT_EQ(count(events, "built"), 1);
}

TEST_F(BuildingTest, BuildersAndBuildSpeedShortenTheWork) {
  struct Case {
    int builders;
    double build_speed;
    double seconds;  // barracks: 24 s of work
  } cases[] = {{1, 1.0, 24.0}, {2, 1.0, 12.0}, {3, 1.0, 8.0}, {1, 2.0, 12.0}};
  int row = 0;
  for (const Case& c : cases) {
    m.build_speed = c.build_speed;
    // Each case gets its own site, four columns after the last one, so the footprints stay apart.
    Building* b = site(0, "barracks", Cell(2 + 4 * row++, 2));
    ASSERT_NE(b, nullptr);
    // All material is in before the work begins, so that nothing but the work itself sets the
    // pace.
    b->deliver(b->mat_total);
    int ticks = 0;
    while (!b->complete && ticks < 10000) {
      // One call stands for one builder's work in this tick, so the shares add up: 24 s of work
      // take two builders 12 s, the same as one builder at double speed.
      for (int w = 0; w < c.builders; ++w) b->add_build_progress(DT, nullptr);
      ++ticks;
    }
    EXPECT_NEAR(ticks * DT, c.seconds, 1.5 * DT) << c.builders << " builders at speed " << c.build_speed;
  }
}

TEST_F(BuildingTest, SitesNeitherBurnNorProduce) {
  Building* b = site(0, "house", Cell(3, 3));
  // One hit point is deep in the burning range, and the queue entry below needs only 0.1 s. A
  // finished house would lose health and train a peasant within the five seconds.
  b->hp = 1.0;
  b->pawn_orders = 1;
  b->queue.push_back(QueueEntry{"pawn", "", 0.1, 0.1});
  run(m, 5.0);
  EXPECT_DOUBLE_EQ(b->hp, 1.0);
  EXPECT_EQ(b->queue.size(), 1u);
  EXPECT_EQ(count(events, "trained"), 0);
}

// ---------------------------------------------------------------- production

TEST_F(BuildingTest, QueueRunsInOrderAndOnlyTheFirstEntryCountsDown) {
  Building* b = f.building(0, "barracks", Cell(5, 5));
  Building* forge = f.building(0, "armory", Cell(12, 5));
  std::vector<std::string> made;
  // A listener of its own, because the fixture's one drops the data that holds the kind.
  Connection trained = m.event.connect([&](const std::string& name, const Value& d) {
    if (name == "trained") made.push_back(d.get_string("kind", ""));
  });
  b->enter_unit("warrior", 10.0);
  b->enter_unit("lancer", 14.0);
  EXPECT_EQ(b->badge, "x2");
  // An entry with an empty first field and a name in the second is research, not a unit. It runs
  // in another building, so its 30 s pass alongside the barracks queue.
  forge->queue.push_back(QueueEntry{"", "bows", 30.0, 30.0});

  run(m, 5.0);
  EXPECT_NEAR(b->train_progress(), 0.5, 0.01);
  EXPECT_DOUBLE_EQ(b->queue[1].time, 14.0);  // the second waits
  run(m, 5.1);
  ASSERT_EQ(made, std::vector<std::string>{"warrior"});
  EXPECT_EQ(b->badge, "x1");
  // The lancer's 14 s begin only when the warrior leaves at 10 s, so it is due at 24 s. The clock
  // reads 24.1 s after this run.
  run(m, 14.0);
  EXPECT_EQ(made, (std::vector<std::string>{"warrior", "lancer"}));
  EXPECT_TRUE(b->queue.empty());
  EXPECT_EQ(b->badge, "");
  EXPECT_DOUBLE_EQ(b->train_progress(), 0.0);
  // The made units stand just below the door.
  ASSERT_EQ(m.units_by_id.size(), 2u);
  for (auto item : m.units_by_id) EXPECT_NEAR(item.value->pos.y, b->door().y + 30.0, 40.0);

  run(m, 6.0);  // 30 s in all: the research is done
  EXPECT_TRUE(m.players[0].has_upgrade("bows"));
  EXPECT_EQ(count(events, "research"), 1);
  // The research reaches towers too and lifts their damage by a quarter.
  EXPECT_DOUBLE_EQ(m.upgrade_damage(0, "tower"), 1.25);
}

// However many peasants are ordered, the queue holds one entry and pawn_orders holds the number,
// which the badge shows. The next entry is made when one is done and takes its time from the
// number of peasants at that moment: here pawn_time of 10, then of 11, then of 12.
TEST_F(BuildingTest, HouseKeepsOnePawnEntryAndTimesEachByThePeasantsThen) {
  for (int i = 0; i < 10; ++i) f.unit(0, "pawn", test::UnitField::at(20 + i, 20));
  Building* h = f.building(0, "house", Cell(5, 5));
  h->order_pawn();
  h->order_pawn();
  h->order_pawn();
  ASSERT_EQ(h->queue.size(), 1u);
  EXPECT_EQ(h->queue[0].result, "pawn");
  EXPECT_DOUBLE_EQ(h->queue[0].total, Defs::pawn_time(10));
  EXPECT_EQ(h->badge, "x3");

  // The extra 0.05 s is three ticks of slack, too short for the second peasant to be ready as
  // well.
  run(m, Defs::pawn_time(10) + 0.05);
  EXPECT_EQ(m.pawn_count(0), 11);
  ASSERT_EQ(h->queue.size(), 1u);
  EXPECT_EQ(h->pawn_orders, 2);
  EXPECT_DOUBLE_EQ(h->queue[0].total, Defs::pawn_time(11));
  EXPECT_GT(Defs::pawn_time(11), Defs::pawn_time(10));
  EXPECT_EQ(h->badge, "x2");

  run(m, Defs::pawn_time(11) + Defs::pawn_time(12) + 0.1);
  EXPECT_EQ(m.pawn_count(0), 13);
  EXPECT_TRUE(h->queue.empty());
  EXPECT_EQ(h->pawn_orders, 0);
  EXPECT_EQ(h->badge, "");
}

TEST_F(BuildingTest, BadgeTexts) {
  Building* stable = f.building(0, "stable", Cell(5, 5));
  Building* barracks = f.building(0, "barracks", Cell(12, 5));
  // The stable names its horses even when it has none, with the singular for exactly one, and puts
  // the queue after two spaces. The barracks shows the queue alone and nothing when that is empty.
  struct Case {
    Building* b;
    int64_t horses;
    size_t queued;
    const char* text;
  } cases[] = {
      {stable, 0, 0, "0 horses"},        {stable, 1, 0, "1 horse"},  {stable, 2, 1, "2 horses  x1"},
      {stable, 1, 3, "1 horse  x3"},     {barracks, 0, 0, ""},       {barracks, 0, 2, "x2"},
  };
  for (const Case& c : cases) {
    c.b->horses = c.horses;
    c.b->queue.assign(c.queued, QueueEntry{"warrior", "", 5.0, 5.0});
    // The fields above were written directly, so the text has to be brought up to date by hand.
    c.b->_update_badge();
    EXPECT_EQ(c.b->badge, c.text);
  }
}

TEST_F(BuildingTest, TrainingAndTakingUnits) {
  Building* stable = f.building(0, "stable", Cell(5, 5));
  Building* barracks = f.building(0, "barracks", Cell(12, 5));
  Building* unfinished = site(0, "barracks", Cell(20, 5));
  Unit* pawn = f.unit(0, "pawn", test::UnitField::at(5, 12));
  Unit* rider = f.unit(0, "warrior", test::UnitField::at(6, 12));
  Unit* walker = f.unit(0, "warrior", test::UnitField::at(7, 12));
  // Only the mount tells this warrior from the walker, so the stable's different answers must come
  // from it.
  rider->mount();
  EXPECT_TRUE(barracks->can_take(*pawn));
  EXPECT_FALSE(unfinished->can_take(*pawn));
  // For a warrior on foot the stable's answer is tied to can_train, so the check holds whichever
  // way that is set.
  EXPECT_EQ(stable->can_take(*walker), stable->can_train("warrior"));
  EXPECT_FALSE(stable->can_take(*rider));
  EXPECT_FALSE(barracks->trains_pawns());
  EXPECT_TRUE(f.building(0, "house", Cell(25, 5))->trains_pawns());
  EXPECT_FALSE(site(0, "house", Cell(30, 5))->trains_pawns());
}

// ---------------------------------------------------------------- towers

TEST_F(BuildingTest, TowerShootsTheNearestEnemyAndRechecksWhenNoneIsNear) {
  Building* t = f.building(0, "tower", Cell(10, 10));
  f.unit(0, "archer", t->pos + Vec2(0.0, 80.0));                      // own: never a target
  Unit* far = f.unit(1, "archer", t->pos + Vec2(0.0, 400.0));          // out of range
  step(m);
  EXPECT_EQ(count(rec.sounds, "bow"), 0);
  // With nothing in range the tower waits for the short retry time instead of a full reload, so an
  // enemy who arrives is noticed soon.
  EXPECT_NEAR(t->tower_cd, Building::RETRY_SHOT, 1e-12);

  Unit* near = f.unit(1, "archer", t->pos + Vec2(150.0, 0.0));
  // Long enough for the retry to run out and one arrow to leave, but too short for the 1.5 s
  // reload, so exactly one shot is due.
  run(m, 0.45);
  EXPECT_EQ(count(rec.sounds, "bow"), 1);
  EXPECT_EQ(t->tower_target, near->id);
  run(m, 1.0);  // the arrow has landed: 12 pierce on light armour
  EXPECT_DOUBLE_EQ(near->hp, near->max_hp - 12.0);
  EXPECT_DOUBLE_EQ(far->hp, far->max_hp);
  // 4.5 s have then passed since the enemy appeared. If the first shot fell at t, the next ones
  // fall at t + 1.5 and t + 3, while t + 4.5 lies beyond the end.
  run(m, 3.05);  // 1.5 s between shots
  EXPECT_EQ(count(rec.sounds, "bow"), 3);
}

TEST_F(BuildingTest, ThreeArchersInsideMakeFourArrowsEveryShotSpreadOverThreeEnemies) {
  Building* t = f.building(0, "tower", Cell(10, 10));
  for (int i = 0; i < 3; ++i) {
    Unit* a = f.unit(0, "archer", test::UnitField::at(2 + i, 25));
    ASSERT_TRUE(t->add_to_garrison(*a));
  }
  std::vector<Unit*> foes;
  // The enemies stand at different distances and sides, so arrows that all went to the nearest
  // would leave two of them unhurt.
  for (int i = 0; i < 3; ++i) foes.push_back(f.unit(1, "archer", t->pos + Vec2(-100.0 + 100.0 * i, 120.0 + 20.0 * i)));
  run(m, 2.9);  // shots at the start and 1.5 s later
  // Each volley is the tower's own arrow and one for each archer, so two volleys make eight.
  EXPECT_EQ(count(rec.sounds, "bow"), 8);
  for (Unit* u : foes) EXPECT_LT(u->hp, u->max_hp) << "every enemy is hit";
  // Tower 12 twice and archers 15 six times, on 0-armour light targets.
  double lost = 0.0;
  for (Unit* u : foes) lost += u->max_hp - u->hp;
  // 24 + 90 = 114. The sum over all three is compared, so it does not matter who was hit by which
  // arrow.
  EXPECT_DOUBLE_EQ(lost, 2 * 12.0 + 6 * 15.0);
}

TEST_F(BuildingTest, OccupantArrowDamageByKindAndUpgrade) {
  struct Case {
    const char* occupant;
    const char* upgrade;  // "" for none
    // Blades lift only the warrior's part, 7 to 8.75, and leave the tower's 12 alone. Bows lift
    // both: 12 becomes 15 and 15 becomes 18.75, together 33.75.
    double volley;        // one tower arrow and the occupant's, on a light target
    const char* faction = "human";
  } cases[] = {
      {"archer", "", 12.0 + 15.0},
      {"warrior", "", 12.0 + 7.0},   // half of 14
      {"pawn", "", 12.0 + 4.0},      // half of 5 is below the least, 4
      {"warrior", "blades", 12.0 + 7.0 * 1.25},
      {"archer", "bows", 12.0 * 1.25 + 15.0 * 1.25},
      // A goblin clan's raider throws bones outside (15, ranged); inside it
      // shoots as the table row says: half of 18.
      {"raider", "", 12.0 + 9.0, "goblin"},
  };
  int row = 0;
  for (const Case& c : cases) {
    // A new field for each case, so that neither upgrades nor faction nor a wounded enemy carries
    // over. The faction is set before the building and units are made.
    test::UnitField g;
    g.m.players[0].faction = c.faction;
    g.m.players[0].upgrades.clear();
    if (*c.upgrade) g.m.players[0].upgrades.insert(c.upgrade);
    Building* t = g.building(0, "tower", Cell(10, 10));
    Unit* in = g.unit(0, c.occupant, test::UnitField::at(2, 25));
    ASSERT_TRUE(t->add_to_garrison(*in));
    Unit* foe = g.unit(1, "archer", t->pos + Vec2(0.0, 150.0));
    // One second covers the first volley and its flight but not the next shot, which comes after
    // 1.5 s.
    run(g.m, 1.0);
    EXPECT_DOUBLE_EQ(foe->max_hp - foe->hp, c.volley) << "case " << row;
    ++row;
  }
}

TEST_F(BuildingTest, GarrisonInAndOutAtKeptHealth) {
  Building* t = f.building(0, "tower", Cell(10, 10));
  Building* unfinished = site(0, "tower", Cell(20, 10));
  EXPECT_EQ(unfinished->garrison_room(), 0);
  EXPECT_EQ(t->garrison_room(), 3);
  // Three different values, so that each archer can be recognised when the units come out again.
  const double kept[] = {40.0, 70.0, 100.0};
  for (int i = 0; i < 3; ++i) {
    Unit* a = f.unit(0, "archer", test::UnitField::at(2 + i, 25));
    a->hp = kept[i];
    ASSERT_TRUE(t->add_to_garrison(*a));
    // Going in does not take the unit off the field by itself, so it is removed here. Otherwise it
    // would count inside and outside, and the population below would be higher than 4.
    m.remove_entity(a->id);
  }
  Unit* extra = f.unit(0, "archer", test::UnitField::at(8, 25));
  EXPECT_FALSE(t->add_to_garrison(*extra));
  EXPECT_EQ(t->garrison_room(), 0);
  m.recount_pop();
  EXPECT_EQ(m.players[0].pop, 4);  // three inside, one outside
  m.end_frame();

  t->release_garrison();
  EXPECT_TRUE(t->garrison.empty());
  std::vector<Unit*> out;
  for (auto item : m.units_by_id) {
    if (item.value != extra) out.push_back(item.value);
  }
  ASSERT_EQ(out.size(), 3u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i]->kind, "archer");
    EXPECT_DOUBLE_EQ(out[i]->hp, kept[i]);
    // They come out in the order they went in, side by side 30 apart: left of the door, at it and
    // right of it. The tolerance is half a cell.
    EXPECT_NEAR(out[i]->pos.x, t->door().x - 30.0 + 30.0 * static_cast<double>(i), 32.0);
  }
  // The test does not recount after the release, so the total must still be right by itself: three
  // units moved from inside to outside.
  EXPECT_EQ(m.players[0].pop, 4);
}

TEST_F(BuildingTest, ARiderComesOutMountedAndNeverAboveFullHealth) {
  Building* t = f.building(0, "tower", Cell(10, 10));
  Unit* l = f.unit(0, "lancer", test::UnitField::at(2, 25));
  l->mount();
  ASSERT_TRUE(t->add_to_garrison(*l));
  m.remove_entity(l->id);
  // Far above any maximum, to force the cap when the unit is made again; the mount has to come
  // back from the same record.
  t->garrison[0].hp = 1e9;
  t->release_garrison();
  ASSERT_EQ(m.units_by_id.size(), 1u);
  Unit* back = (*m.units_by_id.begin()).value;
  EXPECT_TRUE(back->mounted);
  EXPECT_DOUBLE_EQ(back->hp, back->max_hp);
}

// Regression: a tower kept shooting a field it had trampled back to wild
// (at full health, no longer anybody's) and ignored a real attacker.
TEST_F(BuildingTest, TowerLeavesATrampledFieldForAnAttacker) {
  Building* t = f.building(0, "tower", Cell(10, 10));
  Building* field = f.building(1, "farm", Cell(10, 14));
  // Less than one arrow's 12 damage, so the first hit tramples the field. It then passes to nobody
  // at full health instead of being destroyed.
  field->hp = 3.0;
  run(m, 1.0);
  ASSERT_EQ(field->owner_id, Defs::NEUTRAL);
  EXPECT_DOUBLE_EQ(field->hp, field->max_hp);

  Unit* raider = f.unit(1, "archer", t->pos + Vec2(250.0, 0.0));
  // Time for the rest of the reload and the flight of an arrow. The field is as damaged afterwards
  // as before, which is not at all, so no arrow went there.
  run(m, 3.0);
  EXPECT_EQ(t->tower_target, raider->id);
  EXPECT_LT(raider->hp, raider->max_hp);
  EXPECT_DOUBLE_EQ(field->hp, field->max_hp);
}

// Regression: the arrow's start followed the loaded picture's height, so a
// headless run and a run with pictures simulated different battles.
TEST_F(BuildingTest, ArrowArrivalIsTheSameHeadlessAndWithPresentation) {
  // Plays the same shot with or without a presenter and returns the tick of the first damage
  // together with the bar height. Reaching 600 ticks, or 10 s, means that no arrow hit, which the
  // caller checks.
  auto first_hit_tick = [](bool presented, const std::string& faction) {
    test::UnitField g;
    g.m.players[0].faction = faction;
    RecordingPresenter eye;
    if (presented) g.m.set_presenter(&eye);
    Building* t = g.building(0, "tower", Cell(10, 10));
    Unit* foe = g.unit(1, "archer", t->pos + Vec2(200.0, 120.0));
    int tick = 0;
    while (foe->hp == foe->max_hp && tick < 600) {
      step(g.m);
      ++tick;
    }
    // The presenter is declared after the field and dies before it, so it has to be taken off
    // first.
    g.m.set_presenter(nullptr);
    return std::pair<int, double>(tick, t->bar_offset);
  };
  for (const char* faction : {"human", "goblin"}) {
    auto headless = first_hit_tick(false, faction);
    auto shown = first_hit_tick(true, faction);
    // Exact equality is meant, for the height too: a presenter must not shift anything in the
    // simulation.
    EXPECT_EQ(headless, shown) << faction;
    EXPECT_LT(headless.first, 600);
  }
  // Every kind takes its bar height from the table, per faction.
  for (const BuildingDef& row : Defs::BUILDINGS) {
    for (const char* faction : {"human", "goblin"}) {
      test::UnitField g;
      g.m.players[0].faction = faction;
      Building* b = g.building(0, row.kind, Cell(5, 5));
      ASSERT_NE(b, nullptr);
      // Heights go upwards as negative numbers, so the bar of a picture 100 high would sit at -70.
      EXPECT_DOUBLE_EQ(b->bar_offset, 30.0 - Building::picture_height(row.kind, faction)) << row.kind;
      EXPECT_LT(b->bar_offset, 0.0);
      EXPECT_NE(b->bar_offset, Building::NO_PICTURE_BAR) << row.kind << " has a picture height";
    }
  }
}

TEST_F(BuildingTest, OddWidthsStandOnTheirRealMiddle) {
  for (const char* kind : {"castle", "farm", "barracks", "house"}) {
    Building* b = f.building(0, kind, Cell(3, 3));
    // The position is the middle of the lower edge, not the middle of a cell. With an odd width it
    // falls inside a cell, with an even one on the border between two.
    const Rect r = b->footprint();
    EXPECT_DOUBLE_EQ(b->pos.x, r.left() + r.w / 2.0) << kind;
    EXPECT_DOUBLE_EQ(b->pos.y, r.bottom()) << kind;
    b->relocate(Cell(20, 12));
    // The castle is 5 cells wide, so its middle lies at (20 + 2.5) * 64 = 1440.
    EXPECT_DOUBLE_EQ(b->pos.x, (20.0 + b->size.x / 2.0) * 64.0) << kind;
    EXPECT_DOUBLE_EQ(b->rally.y, b->door().y + 60.0);
    EXPECT_EQ(m.map.blocker_at(Cell(3, 3)), -1) << "old footprint freed";
    EXPECT_EQ(m.map.blocker_at(Cell(20, 12)), b->id);
    // Frees the cells again, since the next kind is built on the same spot.
    m.remove_entity(b->id);
  }
}

// ---------------------------------------------------------------- fire

TEST_F(BuildingTest, WhoBurns) {
  // Only a finished building of a clan burns, and only below 35 % of its health: 0.34 burns and
  // 0.35 does not. Water stops it. Walls and both farms do not burn at any share tried here, nor
  // do houses of the neutral or goblin owner.
  struct Case {
    int owner;
    const char* kind;
    double share;
    bool built;
    double wet;
    bool burns;
  } cases[] = {
      {0, "house", 0.34, true, 0.0, true},      {0, "house", 0.35, true, 0.0, false},
      {1, "barracks", 0.10, true, 0.0, true},   {0, "house", 0.34, true, 5.0, false},
      {0, "house", 0.05, false, 0.0, false},    {0, "wall", 0.10, true, 0.0, false},
      {0, "farm", 0.10, true, 0.0, false},      {0, "big_farm", 0.10, true, 0.0, false},
      {Defs::NEUTRAL, "house", 0.10, true, 0.0, false},
      {Defs::GOBLINS, "goblin_house", 0.10, true, 0.0, false},
  };
  int x = 1;
  for (const Case& c : cases) {
    Building* b = m.spawn_building(c.owner, c.kind, Cell(x, 2), c.built);
    // Six columns apart, so that no building stands in the way of the next.
    x += 6;
    ASSERT_NE(b, nullptr);
    b->hp = b->max_hp * c.share;
    b->wet_t = c.wet;
    EXPECT_EQ(b->burning(), c.burns) << c.kind << " owner " << c.owner << " at " << c.share;
  }
}

TEST_F(BuildingTest, BurningLosesSixThousandthsPerSecondUntilItFalls) {
  Building* b = f.building(0, "house", Cell(5, 5));
  b->hp = b->max_hp * 0.34;
  run(m, 10.0);
  // At six thousandths of full health a second, ten seconds take it from 0.34 down to 0.28.
  EXPECT_NEAR(b->hp, b->max_hp * (0.34 - 10 * Defs::BURN_RATE), 1e-6);
  EXPECT_FALSE(b->dead);
  // Starting from 0.28, about 47 s would do; this run lasts about 57.
  run(m, 0.34 / Defs::BURN_RATE);
  EXPECT_TRUE(b->dead);
  EXPECT_EQ(count(events, "killed"), 1);
  // Falling has to clear everything that leads to the building: the lookup by id and the cells it
  // blocked.
  EXPECT_EQ(m.get_entity(b->id), nullptr);
  EXPECT_EQ(m.map.blocker_at(Cell(5, 5)), -1);
}

TEST_F(BuildingTest, FireEffectsFollowHealthAndDrawTwoNumbersEach) {
  Building* b = f.building(0, "castle", Cell(5, 5));
  // The rows build on each other, since a change is counted from the flames already there. Only
  // new flames draw numbers: going to 0.50 drops two flames without a draw, and 0.15 then lights
  // two again, which takes four.
  struct Case {
    double share;
    size_t fires;
    int draws;  // generator draws this change takes
  } cases[] = {{0.70, 0, 0}, {0.60, 1, 2}, {0.30, 2, 2}, {0.10, 3, 2}, {0.05, 3, 0}, {0.50, 1, 0}, {0.15, 3, 4}};
  for (const Case& c : cases) {
    Rng before = m.rng;
    // Set just above the share and then hit, because the flames follow damage and healing and not
    // a direct write to the health.
    b->hp = b->max_hp * c.share + 1.0;
    b->take_damage(1.0, nullptr);  // armour-free hit of at least 1
    b->hp = b->max_hp * c.share;
    b->heal(0.0);  // nothing healed: the count already follows
    EXPECT_EQ(b->fires.size(), c.fires) << c.share;
    // A copy of the generator from before the hit is moved on by hand. Equal states prove the
    // exact number of draws, which later random results depend on.
    Rng expect = before;
    for (int i = 0; i < c.draws; ++i) expect.randf();
    EXPECT_EQ(m.rng.state(), expect.state()) << c.share;
    for (const Vec2& p : b->fires) {
      // For a castle 5 cells wide this is at most 112 to either side of its middle.
      EXPECT_LE(std::fabs(p.x), 0.35 * 5 * 64.0);
      EXPECT_GE(p.y, -80.0);
      EXPECT_LT(p.y, -30.0);
    }
  }
  b->heal(b->max_hp);
  EXPECT_TRUE(b->fires.empty());
}

TEST_F(BuildingTest, BuildingASiteLightsNoFlamesButHitsDo) {
  Building* b = site(0, "house", Cell(5, 5));
  b->mat_in = b->mat_total;
  Unit* builder = f.unit(0, "pawn", test::UnitField::at(2, 2));
  size_t most = 0;
  while (!b->complete) {
    b->add_build_progress(0.5, builder);
    // The highest count of the whole build, so a flame that shows for one step is caught too. A
    // site begins at a tenth of its health, which would mean three flames if it were taken for
    // damage.
    most = std::max(most, b->fires.size());
  }
  EXPECT_EQ(most, 0u) << "health raised by building is not damage";

  // A site that is hit burns by its health share like any building.
  struct Case {
    double share;
    size_t fires;
  } cases[] = {{0.9, 0}, {0.5, 1}, {0.3, 2}, {0.1, 3}};
  for (const Case& c : cases) {
    // The address difference is the index of the case, which puts the sites in rows 5, 9, 13 and
    // 17.
    Building* s = site(0, "house", Cell(12, 5 + 4 * static_cast<int>(&c - cases)));
    ASSERT_NE(s, nullptr);
    s->hp = s->max_hp * c.share + 1.0;
    s->take_damage(1.0, nullptr);
    EXPECT_EQ(s->fires.size(), c.fires) << c.share;
  }
}

// ---------------------------------------------------------------- douse and repair

TEST_F(BuildingTest, DousingCostsTenWaterAndProtectsForAMinute) {
  Building* b = f.building(0, "house", Cell(5, 5));
  b->hp = b->max_hp * 0.30;
  res(0).set("water", 0);
  // Wood is in stock, so the missing water alone holds the repair back.
  res(0).set("wood", 100);
  const double hp0 = b->hp;
  b->repair(DT, nullptr);
  EXPECT_DOUBLE_EQ(b->hp, hp0) << "no water: nothing repaired";
  EXPECT_TRUE(b->burning());

  // Enough for two dousings, so the second repair call would show if a wet building were charged
  // again.
  res(0).set("water", 25);
  b->repair(DT, nullptr);
  EXPECT_EQ(res(0).get("water"), 15);
  EXPECT_DOUBLE_EQ(b->wet_t, 60.0);
  EXPECT_FALSE(b->burning());
  // The call that puts out the fire goes on to repair in the same tick.
  EXPECT_GT(b->hp, hp0);
  EXPECT_EQ(count(rec.toasts, "Fire put out! (-10 water)"), 1);
  EXPECT_EQ(count(rec.effects, "splash"), 1);
  b->repair(DT, nullptr);
  EXPECT_EQ(res(0).get("water"), 15) << "a wet building is not doused again";

  // Back into the burning range while the building is still wet.
  b->hp = b->max_hp * 0.30;
  b->_repair_wood = 0.0;
  // The two runs end on either side of the 60 s: up to then no health is lost, and just after it
  // the fire is back without any new damage.
  run(m, 59.9);
  EXPECT_FALSE(b->burning());
  EXPECT_DOUBLE_EQ(b->hp, b->max_hp * 0.30);
  run(m, 0.2);
  EXPECT_TRUE(b->burning());
}

TEST_F(BuildingTest, RepairCostsWoodOnlyForHitPointsRestored) {
  Building* b = f.building(0, "house", Cell(5, 5));  // 400 hp
  res(0).set("wood", 100);
  b->hp = 200.0;
  int ticks = 0;
  while (b->hp < b->max_hp && ticks < 100000) {
    b->repair(DT, nullptr);
    ++ticks;
  }
  EXPECT_DOUBLE_EQ(b->hp, b->max_hp);
  // 2.5% of full health a second: 20 s for the 200 missing hit points.
  EXPECT_NEAR(ticks * DT, 20.0, 1.5 * DT);
  const double spent = static_cast<double>(100 - res(0).get("wood"));
  // Wood is paid in whole units, and the part of a unit still owed waits in _repair_wood. Only
  // both together give the exact price of the 200 points.
  EXPECT_NEAR(spent + b->_repair_wood, 200.0 * Defs::REPAIR_WOOD_PER_HP, 1e-9);
  EXPECT_LT(b->_repair_wood, 1.0);

  // A long call on a nearly whole building owes only for the one point missing.
  b->hp = b->max_hp - 1.0;
  b->_repair_wood = 0.0;
  // Two seconds could restore 20 points, but only one is missing, so only that one may be charged.
  b->repair(2.0, nullptr);
  EXPECT_DOUBLE_EQ(b->hp, b->max_hp);
  EXPECT_NEAR(b->_repair_wood, Defs::REPAIR_WOOD_PER_HP, 1e-12);
}

TEST_F(BuildingTest, RepairWithoutWoodStopsWithoutDebtAndGoesOnWhenWoodComes) {
  Building* b = f.building(0, "house", Cell(5, 5));
  res(0).set("wood", 0);
  b->hp = 200.0;
  // Thirty seconds would restore 300 points if there were wood. Without it the repair ends within
  // the first unit, and the debt must not grow while the work stands still.
  for (int i = 0; i < 60 * 30; ++i) b->repair(DT, nullptr);
  EXPECT_GT(b->hp, 200.0);
  EXPECT_LT(b->hp, 220.0) << "less than 20 hp: the wood unit already begun";
  EXPECT_LT(b->_repair_wood, 1.0);
  EXPECT_EQ(res(0).get("wood"), 0);
  const double stuck = b->hp;
  b->repair(DT, nullptr);
  EXPECT_DOUBLE_EQ(b->hp, stuck);

  // Repair picks up where it stopped. Four seconds at 10 points each make about 40, for which two
  // of the three units are needed, so at most one is left.
  res(0).set("wood", 3);
  for (int i = 0; i < 60 * 4; ++i) b->repair(DT, nullptr);
  EXPECT_GT(b->hp, stuck + 35.0);
  EXPECT_LE(res(0).get("wood"), 1);
}

}  // namespace
}  // namespace ewt
