/*
 * Checks what the local clan can see, first on a bare 40 x 24 field where distances can be worked
 * out by hand, then in whole matches built through Match::setup. A test spawns units, hands the
 * match to fog.setup, changes positions, clocks or Defs::LOCAL, and lets frame or update recompute
 * the view. sees answers for a point and is_hidden for an entity, whose answer stands until the
 * next recompute. Defs::LOCAL is global state shared by the tests, so they put it back to 0.
 */
#include "world/fog.h"

#include <gtest/gtest.h>

#include <memory>

#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {
namespace {

// Records the toasts the fog shows.
class ToastLog final : public Presenter {
 public:
  std::vector<std::string> toasts;
  void toast(const std::string& text) override { toasts.push_back(text); }
  void banner(const std::string&, const std::string&, double) override {}
  void show_result(bool) override {}
  void play(const std::string&, std::optional<Vec2>) override {}
  void play_music(const std::string&, double) override {}
  void voice(const std::string&, std::optional<Vec2>, int) override {}
  void effect(const std::string&, Vec2) override {}
  void shake(double, Vec2) override {}
  bool can_hear(Vec2) const override { return true; }
  void forget(int64_t) override {}
};

// It only has to exist: the fog shows its toast when the match has a HUD, and NoToastWithoutAHud
// removes this one to check the other case.
class NoHud final : public HudBase {
 public:
  void setup(Match&) override {}
};

// Using centres makes the offset between two units a whole number of cells, which the distance
// sums below rely on.
Vec2 at_cell(int x, int y) { return WorldMap::cell_center(Cell(x, y)); }

// A small open field of 40 x 24 cells with three clans and a HUD, no set-up.
class FogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    m.map.reset_grid(40, 24);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 40; ++x) m.map.set_terrain(Cell(x, y), WorldMap::GROUND);
    }
    m.map.build_path_grid();
    // The index in players is the clan number, so this creates clans 0, 1 and 2, with 0 as the
    // local one.
    for (int p = 0; p < 3; ++p) m.players.push_back(PlayerState::fresh("human"));
    m.hud = std::make_unique<NoHud>();
    m.set_presenter(&log);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so the log dies before the match. Detaching it here
    // keeps the match from holding a pointer to a dead presenter.
    m.set_presenter(nullptr);
    Defs::LOCAL = 0;
  }

  Unit* unit(int p, const std::string& kind, int cx, int cy) { return m.spawn_unit(p, kind, at_cell(cx, cy)); }

  Match m;
  ToastLog log;
  // Declared after the match because setup ties it to that match: update and frame take no match
  // of their own.
  Fog fog;
};

TEST_F(FogFixture, SightRadii) {
  struct Case {
    bool building;
    const char* kind;
    // Measured in cells: the pawn's 260 / 64 is 4.0625, the warrior's 300 / 64 is 4.6875 and the
    // tower's 340 / 64 + 1 is 6.3125.
    double radius;
  };
  const Case cases[] = {
      {false, "pawn", 260.0 / 64.0},
      {false, "warrior", 300.0 / 64.0},
      {true, "castle", Fog::CASTLE_SIGHT},
      {true, "house", Fog::BUILDING_SIGHT},
      {true, "tower", 340.0 / 64.0 + 1.0},  // its reach raises the plain 6
  };
  int x = 2;
  for (const Case& c : cases) {
    Entity* e = c.building ? static_cast<Entity*>(m.spawn_building(0, c.kind, Cell(x, 2), true))
                           : static_cast<Entity*>(unit(0, c.kind, x, 2));
    ASSERT_NE(e, nullptr) << c.kind;
    EXPECT_DOUBLE_EQ(Fog::sight_of(*e), c.radius) << c.kind;
    x += 6;
  }
}

TEST_F(FogFixture, EnemyHiddenBeyondSightShownWhenInSightHiddenAfterLeaving) {
  unit(0, "pawn", 10, 12);  // sight 4.0625 cells
  Unit* enemy = unit(1, "warrior", 15, 12);
  fog.setup(m, Value());
  EXPECT_FALSE(fog.sees(enemy->pos));
  EXPECT_TRUE(fog.is_hidden(*enemy));

  enemy->pos = at_cell(14, 12);  // 4 cells: inside
  // Cell (14, 12) was already in sight at setup, since 4 < 4.0625. What lags is the enemy's own
  // hidden state, which does not follow its position by itself.
  EXPECT_TRUE(fog.is_hidden(*enemy)) << "waits for the next update";
  fog.frame(0.1);  // the first frame updates at once
  EXPECT_FALSE(fog.is_hidden(*enemy));

  enemy->pos = at_cell(15, 12);
  fog.frame(0.1);
  EXPECT_FALSE(fog.is_hidden(*enemy)) << "no update before 0.3 s";
  // Together with the 0.1 s before it, this reaches the 0.3 s interval and triggers the recompute.
  fog.frame(0.2);
  EXPECT_TRUE(fog.is_hidden(*enemy));
  // The cell stays seen after the sight left it.
  EXPECT_EQ(fog.seen[static_cast<size_t>(12 * fog.w + 14)], 1);
  // Cells are stored row by row, so (15, 12) is at 12 * 40 + 15 = 495.
  EXPECT_EQ(fog.vis[static_cast<size_t>(12 * fog.w + 15)], 0);
}

TEST_F(FogFixture, DiscShapeIsClippedToTheGrid) {
  unit(0, "pawn", 0, 0);
  fog.setup(m, Value());
  struct Case {
    int x, y;
    bool visible;
  };
  // A cell is in sight when dx^2 + dy^2 is within 4.0625^2, about 16.5: (4, 0) gives 16 and
  // passes, (3, 2) gives 13 and passes, (3, 3) gives 18 and fails.
  const Case cases[] = {{0, 0, true}, {4, 0, true}, {5, 0, false}, {3, 2, true}, {3, 3, false}, {2, 3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(fog.sees(at_cell(c.x, c.y)), c.visible) << c.x << "," << c.y;
  }
  // Plain truncation of -10 / 64 would give column 0, which the pawn does see, so points left of
  // the map need the right answer too.
  EXPECT_FALSE(fog.sees(Vec2(-10, 10)));
  // NaN fails every ordered comparison and has no defined conversion to int, so it must come out
  // as unseen.
  EXPECT_FALSE(fog.sees(Vec2(std::nan(""), 10)));
}

TEST_F(FogFixture, APeasantAndAWarriorInOneCellSeeTheWarriorsReach) {
  // Registered first, the peasant's smaller disc must not stand in for the warrior's.
  unit(0, "pawn", 10, 10);
  unit(0, "warrior", 10, 10);
  Unit* enemy = unit(1, "warrior", 14, 11);  // offset (4, 1): 17 > 4.0625^2, < 4.6875^2
  fog.setup(m, Value());
  EXPECT_TRUE(fog.sees(at_cell(14, 11)));
  EXPECT_FALSE(fog.is_hidden(*enemy));
}

TEST_F(FogFixture, ASeenHouseStaysShownAndIsForgottenAfterContinue) {
  Unit* scout = unit(0, "warrior", 10, 10);
  Building* house = m.spawn_building(1, "house", Cell(13, 9), true);
  ASSERT_NE(house, nullptr);
  Unit* guard = unit(1, "warrior", 14, 10);
  fog.setup(m, Value());
  ASSERT_FALSE(fog.is_hidden(*house));
  EXPECT_EQ(fog.known.count(house->id), 1u);

  scout->pos = at_cell(35, 20);
  // Unlike frame, update recomputes without waiting for the interval.
  fog.update();
  EXPECT_FALSE(fog.is_hidden(*house)) << "a seen building stays shown";
  EXPECT_TRUE(fog.is_hidden(*guard)) << "units are not remembered";

  // Continue: the saved seen cells come back, the known buildings do not.
  Value saved = fog.saved_fog();
  Fog restored;
  restored.setup(m, saved);
  // Setup also adds what is in sight now. The two grids still match because the scout has not
  // moved since the last update, so its surroundings are already in the saved cells.
  EXPECT_EQ(restored.seen, fog.seen);
  EXPECT_TRUE(restored.known.empty());
  EXPECT_TRUE(restored.is_hidden(*house));
}

TEST_F(FogFixture, AWrongSizedSavedFogIsIgnored) {
  const size_t cells = 40 * 24;
  struct Case {
    Value saved;
    bool taken;
  };
  const Case cases[] = {
      {Value(Bytes(cells, 1)), true},
      {Value(Bytes(cells - 1, 1)), false},
      {Value(Bytes(cells + 1, 1)), false},
      {Value(Bytes()), false},
      {Value("not bytes"), false},
      {Value(), false},
  };
  for (const Case& c : cases) {
    Fog f;
    f.setup(m, c.saved);
    ASSERT_EQ(f.seen.size(), cells);
    // The last cell is the corner (39, 23). No unit has been spawned, so only an accepted save can
    // mark it.
    EXPECT_EQ(f.seen[cells - 1], c.taken ? 1 : 0);
  }
}

TEST_F(FogFixture, ARevealedClanIsShownWholeAndToldOnce) {
  unit(0, "pawn", 2, 2);
  Unit* far1 = unit(1, "warrior", 35, 20);
  Unit* camp = unit(Defs::GOBLINS, "goblin_torch", 36, 20);
  ASSERT_NE(camp, nullptr);
  fog.setup(m, Value());
  EXPECT_TRUE(fog.is_hidden(*far1));

  // The reveal counts from this moment on the match clock: at 39.9 only 29.9 s have passed, at
  // 40.0 exactly 30, which is enough.
  m.players[1].remnant_t = 10.0;
  m.time = 39.9;  // not 30 s yet
  fog.update();
  EXPECT_TRUE(fog.is_hidden(*far1));
  EXPECT_TRUE(log.toasts.empty());

  m.time = 40.0;
  fog.update();
  EXPECT_FALSE(fog.is_hidden(*far1));
  EXPECT_TRUE(fog.is_hidden(*camp)) << "goblin camps are never revealed";
  // Further updates find the clan still revealed and must not repeat the toast.
  fog.update();
  fog.update();
  ASSERT_EQ(log.toasts.size(), 1u);
  EXPECT_EQ(log.toasts[0], std::string(Defs::clan_name(1)) + " has no Castle or House left: their last units are revealed");
}

TEST_F(FogFixture, NoToastWithoutAHud) {
  m.hud.reset();
  m.players[2].remnant_t = 0.0;
  m.time = 60.0;
  fog.setup(m, Value());
  EXPECT_TRUE(log.toasts.empty());
  // The clan is entered as announced even though no toast went out.
  EXPECT_EQ(fog.announced.count(2), 1u);
}

TEST_F(FogFixture, AWatchedSpotShowsACampAtOnce) {
  unit(0, "pawn", 2, 2);
  Unit* torch = unit(Defs::GOBLINS, "goblin_torch", 30, 15);
  Unit* outside = unit(Defs::GOBLINS, "goblin_torch", 38, 15);  // 8 cells off
  fog.setup(m, Value());
  EXPECT_TRUE(fog.is_hidden(*torch));
  fog.add_watched(at_cell(30, 15));
  EXPECT_EQ(fog.watched.back().radius, 7.0);
  // No update or frame call comes between, so add_watched itself must refresh what is hidden.
  EXPECT_FALSE(fog.is_hidden(*torch));
  EXPECT_TRUE(fog.is_hidden(*outside));
}

TEST_F(FogFixture, OwnNeutralAndResourcesAreNeverHidden) {
  Unit* own = unit(0, "pawn", 38, 22);
  Building* field = m.spawn_building(Defs::NEUTRAL, "farm", Cell(20, 20), true);
  ASSERT_NE(field, nullptr);
  fog.setup(m, Value());
  for (EntityId id : {own->id, field->id}) {
    const Entity* e = m.get_entity(id);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(fog.is_hidden(*e));
  }
}

TEST_F(FogFixture, TheLocalClanDecidesWhoIsHidden) {
  Unit* a = unit(0, "pawn", 2, 2);
  Unit* b = unit(1, "pawn", 35, 20);
  fog.setup(m, Value());
  EXPECT_FALSE(fog.is_hidden(*a));
  EXPECT_TRUE(fog.is_hidden(*b));
  Defs::LOCAL = 1;
  // The change of local clan shows only after a recompute; the units have not moved.
  fog.update();
  EXPECT_TRUE(fog.is_hidden(*a));
  EXPECT_FALSE(fog.is_hidden(*b));
}

TEST(FogInMatches, OnlySkirmishesHaveFog) {
  Defs::LOCAL = 0;
  MatchHooks hooks;
  hooks.make_fog = [] { return std::make_unique<Fog>(); };
  struct Case {
    const char* mode;
    bool fog;
  };
  for (const Case& c : {Case{"skirmish", true}, Case{"mission1", false}, Case{"title", false}}) {
    Match m;
    m.setup(c.mode, 4242, "medium", Value(), 1, SetupChoices(), hooks);
    // The cast gives null both when the match has no fog and when it holds some other type.
    auto* f = dynamic_cast<Fog*>(m.fog.get());
    EXPECT_EQ(f != nullptr, c.fog) << c.mode;
    if (f == nullptr) continue;
    // Sized from this match's map, and the own castle's surroundings are seen.
    EXPECT_EQ(f->vis.size(), static_cast<size_t>(m.map.width()) * static_cast<size_t>(m.map.height()));
    EXPECT_TRUE(f->sees(m.map.cell_center(m.map.base_cells[0])));
  }
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

// Fog is per machine: matches that differ only in the local clan (and so in
// what their fog hides) hold the same battle.
TEST(FogDeterminism, DifferentLocalClansGiveTheSameStateHash) {
  MatchHooks hooks;
  hooks.make_fog = [] { return std::make_unique<Fog>(); };
  std::vector<int64_t> traces[2];
  for (int local = 0; local < 2; ++local) {
    // Set before setup, so that the fog of each match starts from its own clan's view.
    Defs::LOCAL = local;
    Match m;
    m.setup("skirmish", 555, "medium", Value(), 3, SetupChoices(), hooks);
    auto* fog = dynamic_cast<Fog*>(m.fog.get());
    ASSERT_NE(fog, nullptr);
    for (int i = 0; i < 5; ++i) {
      // A full interval each time, so the fog really recomputes between the samples.
      fog->frame(0.3);
      traces[local].push_back(m.state_hash());
      // Drawing a number also catches a fog that used the match's generator: one extra draw would
      // shift the values that follow.
      traces[local].push_back(static_cast<int64_t>(m.rng.randi()));
    }
  }
  Defs::LOCAL = 0;
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
}  // namespace ewt
