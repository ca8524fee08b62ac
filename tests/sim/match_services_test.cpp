// Match services: death rewards, powers, rally and house turns, population,
// saving and ending, and the event catalogue.
#include <gtest/gtest.h>

#include <memory>

#include "recording_presenter.h"
#include "sim/match_event.h"
#include "unit_test_field.h"
#include "work_field.h"

namespace ewt {
namespace {

using test::EventLog;
using test::UnitField;

class StubHud final : public HudBase {
 public:
  void setup(Match&) override {}
};

// Kept apart from the slot because the match owns the slot through a unique_ptr; the test goes on
// reading the counts from its own copy. last_background changes only on a write, so it tells about
// the latest one.
struct SlotCalls {
  int writes = 0;
  int removes = 0;
  bool last_background = false;
};

// Holds a pointer it does not own: the SlotCalls must still exist whenever the match writes or
// removes.
class CountingSlot final : public SaveSlotBase {
 public:
  explicit CountingSlot(SlotCalls* c) : calls_(c) {}
  void write(Match&, bool background) override {
    calls_->writes += 1;
    calls_->last_background = background;
  }
  void remove() override { calls_->removes += 1; }

 private:
  SlotCalls* calls_;
};

// Gives can_save a fixed answer, so a test can forbid or allow saving without playing a story. The
// other overrides return plain fillers.
class FixedStory final : public StoryBase {
 public:
  explicit FixedStory(bool allow) : allow_(allow) {}
  std::string step_key() const override { return "move"; }
  bool can_save() const override { return allow_; }
  Value save_state() const override { return Value(); }

 private:
  bool allow_;
};

// ---------------------------------------------------------------- deaths

TEST(MatchDeaths, RewardsByVictim) {
  // In these rows the killer's xp is half the honour before extras: 12 gives 6, 80 gives 40. The
  // goblin hut's 16 gives 8, and its further 40 honour and 120 gold add no xp.
  struct Case {
    const char* what;
    int victim_owner;
    bool building;
    const char* kind;
    int64_t honour;
    int64_t gold_gain;
    int64_t xp;
  };
  const Case cases[] = {
      {"warrior", 1, false, "warrior", 12, 0, 6},
      {"castle", 1, true, "castle", 80, 0, 40},
      {"goblin hut", Defs::GOBLINS, true, "goblin_house", 16 + 40, 120, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitField f;
    RecordingPresenter rec;
    f.m.set_presenter(&rec);
    EventLog log(f.m);
    Unit* killer = f.unit(0, "warrior", UnitField::at(20, 20));
    // The cast gives both branches one type; Building* and Unit* have no common type of their own
    // for the conditional.
    Entity* victim = c.building ? static_cast<Entity*>(f.building(c.victim_owner, c.kind, Cell(5, 5)))
                                : f.unit(c.victim_owner, c.kind, UnitField::at(21, 20));
    ASSERT_NE(victim, nullptr);
    // Copied before the blow, because the lookup by id must fail afterwards.
    const EntityId vid = victim->id;
    const int64_t gold = f.m.players[0].res.get("gold");
    victim->take_damage(1e9, killer);
    // The victim is already dead here. Honour, xp, gold, kills and the killed event must all stay
    // at their single value, so a death pays out once however many blows land in the tick.
    victim->take_damage(1e9, killer);  // a second blow in the same tick
    EXPECT_EQ(f.m.get_entity(vid), nullptr);
    EXPECT_EQ(f.m.players[0].honour, c.honour);
    EXPECT_EQ(f.m.players[0].kills, 1);
    EXPECT_EQ(killer->xp, c.xp);
    EXPECT_EQ(f.m.players[0].res.get("gold") - gold, c.gold_gain);
    if (c.victim_owner == 1) {
      EXPECT_EQ(f.m.players[1].losses, 1);
    }
    ASSERT_EQ(log.count("killed"), 1);
    const Value& d = log.last("killed")->data;
    EXPECT_EQ(d.get_int("entity", 0), vid);
    EXPECT_EQ(d.get_int("owner", 0), c.victim_owner);
    EXPECT_EQ(d.get_string("kind", ""), c.kind);
    EXPECT_EQ(d.get_int("by", 0), 0);
  }
}

// A building may die without an attacker, and the event then carries -99, which is no clan's
// index. Its fall also frees its cells, turns each garrison entry into a unit of the same owner,
// and leaves a ruin if its kind has a picture for one; the barracks has none, so the ruin count
// stays at 1.
TEST(MatchDeaths, NoAttackerReadsMinus99AndBuildingsLeaveRuinsAndGarrisons) {
  UnitField f;
  EventLog log(f.m);
  Building* tower = f.building(1, "tower", Cell(8, 8));
  ASSERT_NE(tower, nullptr);
  tower->garrison.push_back(GarrisonEntry{"archer", 30.0, false});
  tower->take_damage(1e9, nullptr);
  EXPECT_EQ(log.last("killed")->data.get_int("by", 0), -99);
  ASSERT_EQ(f.m.ruins.size(), 1u);
  EXPECT_EQ(f.m.ruins[0].picture, "assets/buildings/tower_destroyed.png");
  EXPECT_EQ(test::count_units(f.m, 1, "archer"), 1);
  EXPECT_EQ(f.m.map.building_at(Cell(8, 8)), WorldMap::NO_ID);
  // A barracks has no ruin picture.
  Building* barracks = f.building(1, "barracks", Cell(14, 8));
  barracks->take_damage(1e9, nullptr);
  EXPECT_EQ(f.m.ruins.size(), 1u);
}

// A field never dies from damage here: both pointers stay usable after a blow of 1e9. An owned
// field turns neutral with full hp and no water, and earns the raider's clan 8 honour but neither
// a kill nor a loss. A wild one just gets its hp back, with no reward and no event.
TEST(MatchDeaths, TramplingAnOwnedFieldVersusAWildOne) {
  UnitField f;
  EventLog log(f.m);
  Unit* raider = f.unit(1, "warrior", UnitField::at(20, 20));
  Building* owned = f.m.spawn_building(0, "farm", Cell(3, 3), true);
  Building* wild = f.m.spawn_building(Defs::NEUTRAL, "farm", Cell(10, 3), true);
  // Set above zero so that the reset to 0 can be seen.
  owned->water_level = 50.0;
  owned->take_damage(1e9, raider);
  EXPECT_EQ(owned->owner_id, Defs::NEUTRAL);
  EXPECT_DOUBLE_EQ(owned->hp, owned->max_hp);
  EXPECT_DOUBLE_EQ(owned->water_level, 0.0);
  EXPECT_EQ(f.m.players[1].honour, 8);
  EXPECT_EQ(f.m.players[1].kills, 0);
  EXPECT_EQ(f.m.players[0].losses, 0);
  ASSERT_EQ(log.count("field_trampled"), 1);
  EXPECT_EQ(log.last("field_trampled")->data.get_int("owner", -5), 0);
  EXPECT_EQ(log.last("field_trampled")->data.get_int("building", -5), owned->id);
  wild->take_damage(1e9, raider);
  EXPECT_EQ(f.m.players[1].honour, 8);
  EXPECT_EQ(log.count("field_trampled"), 1);
  EXPECT_DOUBLE_EQ(wild->hp, wild->max_hp);
  EXPECT_EQ(log.count("killed"), 0);
}

// ---------------------------------------------------------------- powers

TEST(MatchPowers, CostsAndCooldownsOverUses) {
  UnitField f;
  f.m.hud = std::make_unique<StubHud>();
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  EventLog log(f.m);
  auto& ps = f.m.players[0];
  ps.honour = 1000;
  // The cooldown grows with each use by 15, 10, then 5 seconds and stays at 60, while the price
  // remains 60 honour every time.
  const double expected[] = {30.0, 45.0, 55.0, 60.0, 60.0};
  for (int use = 0; use < 5; ++use) {
    SCOPED_TRACE(use);
    const int64_t before = ps.honour;
    // Cleared by hand, otherwise the second use would be refused as not ready.
    ps.cooldowns["horn"] = 0.0;
    f.m._use_power(0, "horn");
    EXPECT_EQ(before - ps.honour, 60);
    EXPECT_DOUBLE_EQ(ps.cooldowns["horn"], expected[use]);
    EXPECT_DOUBLE_EQ(ps.horn_t, 12.0);
  }
  // power_uses holds no value until a power has been used, so it may be dereferenced only after a
  // successful use. Counts are kept per power: mend starts at 30 although the horn has been blown
  // five times.
  EXPECT_EQ((*ps.power_uses)["horn"], 5);
  EXPECT_EQ(log.count("power"), 5);
  EXPECT_EQ(log.last("power")->data.get_string("name", ""), "horn");
  EXPECT_EQ(log.last("power")->data.get_int("player", -1), 0);
  EXPECT_EQ(rec.banners.back(), "War Horn|");
  // Mend keeps its own count.
  f.m._use_power(0, "mend");
  EXPECT_DOUBLE_EQ(ps.cooldowns["mend"], 30.0);
}

// The second row fails on both counts, 10 honour against a price of 60 and 20 seconds still to
// wait, and the honour text wins. A refusal takes no honour and does not count as a use, so
// power_uses stays without a value.
TEST(MatchPowers, RefusalsCheckHonourFirst) {
  struct Case {
    int64_t honour;
    double cooldown;
    const char* text;
  };
  const Case cases[] = {{10, 0.0, "Not enough Honour"}, {10, 20.0, "Not enough Honour"}, {100, 20.0, "Not ready yet"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UnitField f;
    f.m.hud = std::make_unique<StubHud>();
    RecordingPresenter rec;
    f.m.set_presenter(&rec);
    f.m.players[0].honour = c.honour;
    f.m.players[0].cooldowns["horn"] = c.cooldown;
    f.m._use_power(0, "horn");
    EXPECT_EQ(f.m.players[0].honour, c.honour);
    EXPECT_FALSE(f.m.players[0].power_uses.has_value());
    ASSERT_EQ(rec.toasts.size(), 1u);
    EXPECT_EQ(rec.toasts[0], c.text);
    // The same refusal for another clan says nothing.
    f.m.players[1].honour = c.honour;
    f.m.players[1].cooldowns["horn"] = c.cooldown;
    f.m._use_power(1, "horn");
    EXPECT_EQ(rec.toasts.size(), 1u);
  }
  UnitField f;
  f.m._use_power(0, "thunder");  // unknown: ignored
  f.m._use_power(9, "horn");     // not a clan: ignored
  EXPECT_FALSE(f.m.players[0].power_uses.has_value());
}

// The horn raises damage for the whole clan, but speed depends on the unit: 1.35 for the warrior,
// 1.0 for the pawn. Mend gives back half of full hp to the clan's own units only.
TEST(MatchPowers, HornAndMendEffects) {
  UnitField f;
  Unit* w = f.unit(0, "warrior", UnitField::at(5, 5));
  Unit* p = f.unit(0, "pawn", UnitField::at(6, 5));
  Unit* foe = f.unit(1, "warrior", UnitField::at(7, 5));
  f.m.players[0].honour = 200;
  EXPECT_DOUBLE_EQ(f.m.damage_bonus(0), 1.0);
  f.m._use_power(0, "horn");
  EXPECT_DOUBLE_EQ(f.m.damage_bonus(0), 1.35);
  EXPECT_DOUBLE_EQ(f.m.speed_bonus(0, *w), 1.35);
  EXPECT_DOUBLE_EQ(f.m.speed_bonus(0, *p), 1.0);
  EXPECT_DOUBLE_EQ(f.m.damage_bonus(1), 1.0);

  // From 0.2 of full hp, half more makes 0.7. From 0.8 it would make 1.3, so the cap is reached.
  // The foe at 1 hp shows that the other clan is left alone.
  w->hp = w->max_hp * 0.2;
  p->hp = p->max_hp * 0.8;
  foe->hp = 1.0;
  f.m._use_power(0, "mend");
  EXPECT_DOUBLE_EQ(w->hp, w->max_hp * 0.7);
  EXPECT_DOUBLE_EQ(p->hp, p->max_hp);  // capped at full
  EXPECT_DOUBLE_EQ(foe->hp, 1.0);
  EXPECT_EQ(f.m.players[0].honour, 200 - 60 - 45);
}

// ---------------------------------------------------------------- rally, houses, population

TEST(MatchTraining, PeasantWithoutRallyWalksBelowTheDoor) {
  UnitField f;
  EventLog log(f.m);
  Building* house = f.building(0, "house", Cell(10, 10));
  house->rally = house->door();  // within 80 px of the door: no rally point
  f.m.unit_trained(*house, "pawn");
  ASSERT_EQ(log.count("trained"), 1);
  const Value& d = log.last("trained")->data;
  Entity* e = f.m.get_entity(d.get_int("unit", -1));
  ASSERT_NE(e, nullptr);
  // The id was taken from the trained event, so the entity is known to be a unit and the downcast
  // holds.
  auto* u = static_cast<Unit*>(e);
  EXPECT_EQ(d.get_string("kind", ""), "pawn");
  EXPECT_EQ(d.get_int("player", -1), 0);
  EXPECT_EQ(u->state, S::MOVE);
  ASSERT_FALSE(u->path.empty());
  const Vec2 goal = u->path.back();
  // The goal may lie up to 60 px to either side of the door and about 70 px below it; the 32 px on
  // each axis is slack for where the path really ends.
  EXPECT_LE(std::fabs(goal.x - house->door().x), 60.0 + 32.0);
  EXPECT_NEAR(goal.y, house->door().y + 70.0, 32.0);
}

// The barracks is the house's rally target, so the new peasant sets out to train at once. If the
// clan can pay, the price is taken right away and kept in train_paid; if not, it walks there
// unpaid and waits at the door until the stock is enough.
TEST(MatchTraining, PeasantRalliedToABarracksTrainsPaidOrWaiting) {
  for (bool rich : {true, false}) {
    SCOPED_TRACE(rich);
    UnitField f;
    Building* house = f.building(0, "house", Cell(10, 10));
    Building* barracks = f.building(0, "barracks", Cell(10, 16));
    house->rally_res = barracks->id;
    house->auto_pawns = false;  // only the one trainee spends
    // A reference, so emptying or filling it changes the player's own stock.
    auto& res = f.m.players[0].res;
    if (!rich) res = ResourceBundle{};
    f.m.unit_trained(*house, "pawn");
    Unit* u = test::last_unit(f.m);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, S::TRAIN_GO);
    EXPECT_EQ(u->target_id, barracks->id);
    EXPECT_EQ(u->train_paid.empty(), !rich);
    // It walks there and goes in when it can pay.
    if (!rich) {
      test::run_world(f.m, 20.0);
      EXPECT_EQ(u->state, S::TRAIN_GO);
      EXPECT_GE(u->wait_since, 0.0);
      EXPECT_TRUE(barracks->queue.empty());
      // Exactly the price of one warrior, which is why the poor run must end with 0 food. The rich
      // run ends 30 below the starting stock.
      res.add("food", 30);
      res.add("wood", 10);
      res.add("water", 10);
    }
    // Going in removes the unit from the match, so its id is kept and u is not read after this
    // point.
    const EntityId uid = u->id;
    test::run_world_until(f.m, 30.0, [&] { return f.m.get_entity(uid) == nullptr; });
    EXPECT_EQ(f.m.get_entity(uid), nullptr);
    ASSERT_EQ(barracks->queue.size(), 1u);
    EXPECT_EQ(barracks->queue[0].result, "warrior");
    EXPECT_EQ(res.get("food"), rich ? Defs::START_RES.get("food") - 30 : 0);
  }
}

// The repeated refusal at the barracks stays silent, while the stable still gets its own note, so
// one waiting place does not mute another. After exactly 20 seconds the barracks note comes again.
TEST(MatchTraining, EnterRefusalsGiveTheNoteOncePer20Seconds) {
  UnitField f;
  f.m.hud = std::make_unique<StubHud>();
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  Building* barracks = f.building(0, "barracks", Cell(10, 10));
  Building* stable = f.building(0, "stable", Cell(20, 10));
  Unit* p = f.unit(0, "pawn", barracks->door());
  Unit* w = f.unit(0, "warrior", stable->door());
  // An empty stock makes the barracks refuse the peasant. The warrior is turned away for a
  // different reason: the stable has no horse.
  f.m.players[0].res = ResourceBundle{};
  EXPECT_FALSE(f.m.enter_building(*p, *barracks));
  EXPECT_FALSE(f.m.enter_building(*p, *barracks));
  EXPECT_FALSE(f.m.enter_building(*w, *stable));
  ASSERT_EQ(rec.toasts.size(), 2u);
  EXPECT_EQ(rec.toasts[0], "Units are waiting at the Barracks for resources (food, wood, water)");
  EXPECT_EQ(rec.toasts[1], "Units are waiting at the Stable for a horse");
  f.m.time += 20.0;
  EXPECT_FALSE(f.m.enter_building(*p, *barracks));
  EXPECT_EQ(rec.toasts.size(), 3u);
  // A stable with a horse takes the warrior, who comes out mounted.
  stable->horses = 1;
  EXPECT_TRUE(f.m.enter_building(*w, *stable));
  EXPECT_EQ(stable->horses, 0);
  EXPECT_EQ(stable->badge, "0 horses  x1");
  f.m.unit_trained(*stable, "warrior");
  EXPECT_TRUE(test::last_unit(f.m)->mounted);
}

// The house that has waited longest goes first: b at -2000, then a and c, both still at -1000, in
// the order they were built. The stock pays for two peasants, so c is refused.
TEST(MatchHouses, TurnsStopAtTheFirstRefusal) {
  UnitField f;
  Building* a = f.building(0, "house", Cell(4, 4));
  Building* b = f.building(0, "house", Cell(8, 4));
  Building* c = f.building(0, "house", Cell(12, 4));
  for (Building* h : {a, b, c}) h->auto_pawns = true;
  b->last_auto_t = -2000.0;  // b waited longest
  auto& res = f.m.players[0].res;
  res = ResourceBundle{{"food", 80}, {"wood", 30}, {"water", 20}};  // two peasants' worth
  f.m.recount_pop();
  f.m.time = 5.0;
  f.m._houses_take_turns();
  EXPECT_EQ(b->pawn_orders, 1);
  EXPECT_EQ(a->pawn_orders, 1);
  EXPECT_EQ(c->pawn_orders, 0);  // refused: the turn ended quietly
  // Only a house that was served gets the current time. The refused one keeps its old stamp and so
  // its claim to an early turn.
  EXPECT_DOUBLE_EQ(b->last_auto_t, 5.0);
  EXPECT_DOUBLE_EQ(a->last_auto_t, 5.0);
  EXPECT_DOUBLE_EQ(c->last_auto_t, -1000.0);
  EXPECT_EQ(res.get("food"), 0);
  ASSERT_EQ(a->queue.size(), 1u);
  EXPECT_EQ(a->badge, "x1");
}

// One house gives room for 5 and five pawns fill it. The hint shows at 1.0, is held back at 20.0,
// only 19 seconds later, and shows again at 31.5, after 30.5 seconds.
TEST(MatchHouses, FullPopulationGetsNoPeasantAndTheHintAtMostEvery30s) {
  UnitField f;
  f.m.hud = std::make_unique<StubHud>();
  RecordingPresenter rec;
  f.m.set_presenter(&rec);
  Building* h = f.building(0, "house", Cell(4, 4));
  h->auto_pawns = true;
  for (int i = 0; i < 5; ++i) f.unit(0, "pawn", UnitField::at(10 + i, 10));
  f.m.recount_pop();
  ASSERT_EQ(f.m.players[0].pop, 5);
  ASSERT_EQ(f.m.players[0].pop_cap, 5);
  f.m.time = 1.0;
  f.m._houses_take_turns();
  f.m.time = 20.0;
  f.m._houses_take_turns();
  EXPECT_EQ(h->pawn_orders, 0);
  ASSERT_EQ(rec.toasts.size(), 1u);
  EXPECT_EQ(rec.toasts[0], "Population full: build more (every building adds room, a House +5)");
  f.m.time = 31.5;
  f.m._houses_take_turns();
  EXPECT_EQ(rec.toasts.size(), 2u);
}

TEST(MatchHouses, TenRoomEightUnitsAndAResearchReadNine) {
  UnitField f;
  f.building(0, "house", Cell(4, 4));
  Building* armory = f.building(0, "armory", Cell(8, 4));
  for (int i = 0; i < 8; ++i) f.unit(0, "pawn", UnitField::at(10 + i, 10));
  // Research in a queue takes up a place in the population like a unit: 8 pawns and this entry
  // make 9.
  armory->queue.push_back(QueueEntry{"", "blades", 30.0, 30.0});
  f.m.players[0].pop_bonus = 3;
  f.m.recount_pop();
  EXPECT_EQ(f.m.players[0].pop, 9);
  EXPECT_EQ(f.m.players[0].pop_cap, 10);  // 5 + 2 + 3
}

TEST(MatchBonuses, UpgradeDamageCountsEachUpgradeOnce) {
  UnitField f;
  auto& ps = f.m.players[0];
  ps.upgrades = {"bows", "blades"};
  EXPECT_DOUBLE_EQ(f.m.upgrade_damage(0, "castle"), 1.25);
  EXPECT_DOUBLE_EQ(f.m.upgrade_damage(0, "tower"), 1.25);
  EXPECT_DOUBLE_EQ(f.m.upgrade_damage(0, "warrior"), 1.25);
  EXPECT_DOUBLE_EQ(f.m.upgrade_damage(0, "lancer"), 1.0);
  EXPECT_DOUBLE_EQ(f.m.upgrade_damage(-1, "castle"), 1.0);
  EXPECT_DOUBLE_EQ(f.m.upgrade_damage(9, "castle"), 1.0);
}

// ---------------------------------------------------------------- saving and ending

TEST(MatchSaving, SaveGoesThroughTheSlotUnlessRefused) {
  UnitField f;
  SlotCalls calls;
  f.m.save_slot = std::make_unique<CountingSlot>(&calls);
  f.m.save_game(true);
  EXPECT_EQ(calls.writes, 1);
  EXPECT_TRUE(calls.last_background);
  // The story can veto a save: the write count stays at 1 until a story that allows it takes its
  // place.
  f.m.story = std::make_unique<FixedStory>(false);
  f.m.save_game();
  EXPECT_EQ(calls.writes, 1);
  f.m.story = std::make_unique<FixedStory>(true);
  f.m.save_game();
  EXPECT_EQ(calls.writes, 2);
  // Called without an argument, save_game writes in the foreground.
  EXPECT_FALSE(calls.last_background);
  // The title screen's match is not saved, even though the story would allow it.
  f.m.mode = "title";
  f.m.save_game();
  EXPECT_EQ(calls.writes, 2);
}

// The first result stands: the later end_match(false) neither emits another match_over nor turns
// the win into a loss, and the slot is removed once at most.
TEST(MatchSaving, EndMatchOnceAndTheNetworkSlotStays) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network);
    UnitField f;
    SlotCalls calls;
    f.m.save_slot = std::make_unique<CountingSlot>(&calls);
    // Having net_slots is what makes this a network match, whose save must survive the end.
    if (network) f.m.net_slots.resize(2);
    EventLog log(f.m);
    f.m.end_match(true);
    f.m.end_match(false);
    EXPECT_TRUE(f.m.game_over);
    EXPECT_EQ(calls.removes, network ? 0 : 1);
    ASSERT_EQ(log.count("match_over"), 1);
    EXPECT_TRUE(log.last("match_over")->data.get_bool("won", false));
    f.m.save_game();
    EXPECT_EQ(calls.writes, 0);  // nothing once over
  }
}

// ---------------------------------------------------------------- events

TEST(MatchEvents, ServicesEmitTheCatalogueKeys) {
  UnitField f;
  EventLog log(f.m);
  Unit* killer = f.unit(0, "warrior", UnitField::at(20, 20));
  Building* site = f.m.spawn_building(0, "house", Cell(4, 4), false);
  // All material counts as delivered, so a single large step of progress can finish the house and
  // emit built.
  site->mat_in = site->mat_total;
  site->add_build_progress(100.0, nullptr);  // built
  Building* barracks = f.building(0, "barracks", Cell(10, 4));
  // 200 px away from the door, well beyond the 80 px within which a rally point is ignored.
  barracks->rally = barracks->door() + Vec2(0.0, 200.0);
  f.m.unit_trained(*barracks, "lancer");  // trained + discovered
  f.m.on_research_done(*barracks, "armor");
  f.m.deposit(0, "wood", 10);
  f.unit(1, "warrior", UnitField::at(21, 20))->take_damage(1e9, killer);  // killed
  Building* wild = f.m.spawn_building(Defs::NEUTRAL, "farm", Cell(20, 4), true);
  // The claim has to come before the blow below: trampling a field that is still neutral emits
  // nothing.
  f.m.claim_field(*wild, 0);
  wild->take_damage(1e9, f.unit(1, "warrior", UnitField::at(22, 6)));  // field_trampled
  // Set outright, so the horn's 60 honour is covered whatever the kill above has earned.
  f.m.players[0].honour = 100;
  f.m._use_power(0, "horn");
  f.m.end_match(false);

  const char* mine[] = {"built",  "trained",        "discovered", "research", "deposit", "killed",
                        "field_claimed", "field_trampled", "power",      "match_over"};
  for (const char* name : mine) {
    SCOPED_TRACE(name);
    const MatchEvent* row = match_event(name);
    ASSERT_NE(row, nullptr);
    const test::EventLog::Item* item = log.last(name);
    ASSERT_NE(item, nullptr);
    // Each listed key must be present and the total must match, which together rule out extra
    // keys.
    size_t keys = 0;
    for (std::string_view k : row->keys) {
      if (k.empty()) continue;
      ++keys;
      EXPECT_TRUE(item->data.has(k)) << k;
    }
    EXPECT_EQ(item->data.size(), keys);
  }
  // Every name in the catalogue is distinct.
  for (size_t i = 0; i < MATCH_EVENTS.size(); ++i) {
    // Compares addresses, not names: if two rows shared a name, the lookup could return only one
    // of them and the other would fail.
    EXPECT_EQ(match_event(MATCH_EVENTS[i].name), &MATCH_EVENTS[i]);
  }
  EXPECT_EQ(match_event("nothing"), nullptr);
  EXPECT_EQ(log.count("deposit"), 1);
  // An amount of zero and players that are no clan are dropped without an event, so the count
  // stays at 1.
  f.m.deposit(0, "wood", 0);
  f.m.deposit(-1, "wood", 10);
  f.m.deposit(9, "wood", 10);
  EXPECT_EQ(log.count("deposit"), 1);
}

}  // namespace
}  // namespace ewt
