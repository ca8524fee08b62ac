// The tutorial's rules on a small drawn match, without a window: the
// completion tests, the marker and the HUD pointer for each layout and
// selection, the build spot, and a step that passes before its built-in
// player acts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/pmath.h"
#include "platform/app.h"
#include "platform/headless_app.h"
#include "sim/bare_match.h"
#include "story/tutorial.h"
#include "story/tutorial_steps.h"
#include "ui/controls.h"
#include "ui/hud.h"

namespace ewt {
namespace {

using test::BareMatch;

// Puts a Tutorial on a two-clan match with real Controls and a Hud but a stage that shows nothing.
// Tests set up units, selection and control modes, then ask the tutorial's own methods directly:
// _done for a step's completion, _point_at for the marker, _button_for for the HUD pointer. Those
// take a step id, so most tests never start a step; begin_step is for the ones that depend on what
// starting does, and time passes for a routine when play steps the app.
class TutorialRules : public ::testing::Test {
 protected:
  void SetUp() override {
    app = headless_app();
    ASSERT_NE(app, nullptr);
    bm = std::make_unique<BareMatch>(2);
    Match& m = bm->m;
    m.controls = std::make_unique<Controls>();
    m.controls->setup(m);
    auto h = std::make_unique<Hud>();
    h->setup(m);
    // Reads the fixture's tab on each call, so a test switches the build tab by assigning the
    // member, with no HUD input.
    h->build_tab_source = [this] { return tab; };
    m.hud = std::move(h);
    castle = bm->building(0, "castle", Cell(10, 20));
    ASSERT_NE(castle, nullptr);
    StoryStart start;
    start.mode = "tutorial";
    start.game = &m;
    // Copied into the start data here, so a derived fixture has to set auto_play before this SetUp
    // runs.
    start.auto_play = auto_play;
    t = std::make_unique<Tutorial>(start, *app, nullptr);
    // A null stage makes the tutorial use a NullStage, which the stage() helper below relies on
    // for its cast.
    t->use_stage(nullptr);
    t->castle = castle->id;
    t->_connect();
  }
  // The tutorial was given the app by reference and the match by pointer, so it goes first and the
  // app it runs on goes last.
  void TearDown() override {
    t.reset();
    bm.reset();
    app.reset();
  }
  Controls& ctl() { return *dynamic_cast<Controls*>(bm->m.controls.get()); }
  Hud& hud() { return *dynamic_cast<Hud*>(bm->m.hud.get()); }
  // A reference cast, so a stage of another type throws std::bad_cast instead of giving a null to
  // check.
  NullStage& stage() { return dynamic_cast<NullStage&>(t->stage()); }
  // Starts a step as the run does (it stops at its first wait).
  void begin_step(const std::string& id) { t->scope().spawn(t->_objective(id)); }
  void select(std::vector<Entity*> list) { ctl().set_selection(list); }
  // Game seconds of frames at 60 per second.
  void play(double seconds) {
    // The count is cut to a whole number of frames: 0.5 seconds is 30 frames, 2.5 is 150.
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) app->step_frame(1.0 / 60.0);
  }

  bool auto_play = false;
  std::string tab = "village";
  std::unique_ptr<App> app;
  std::unique_ptr<BareMatch> bm;
  // Not owned here; it points into bm's match and dangles once bm is reset.
  Building* castle = nullptr;
  std::unique_ptr<Tutorial> t;
};

TEST_F(TutorialRules, DepositsCountOnlyForTheLocalClanDuringTheStep) {
  Match& m = bm->m;
  m.deposit(0, "gold", 10);  // carried in before the step
  // Starting the step clears the tally. Without that the 10 gold brought in above would already
  // pass it.
  begin_step("gold");
  EXPECT_FALSE(t->_done("gold"));
  m.deposit(1, "gold", 10);  // another clan's
  EXPECT_FALSE(t->_done("gold"));
  m.deposit(0, "water", 10);  // the wrong resource
  EXPECT_FALSE(t->_done("gold"));
  // The tally is kept per resource, not per running step: water brought in during the gold step
  // satisfies "water".
  EXPECT_TRUE(t->_done("water"));
  m.deposit(0, "gold", 7);
  EXPECT_TRUE(t->_done("gold"));
  // The 10 from before the step and the other clan's 10 are both left out, so 7 remains.
  EXPECT_EQ(t->_got["gold"], 7);
}

TEST_F(TutorialRules, HarvestNeedsFoodBroughtInAndAFieldOfTheClan) {
  Match& m = bm->m;
  begin_step("harvest");
  m.deposit(0, "food", 20);
  EXPECT_FALSE(t->_done("harvest"));
  Building* field = bm->building(Defs::NEUTRAL, "farm", Cell(30, 10));
  ASSERT_NE(field, nullptr);
  // A neutral field on the map is not enough, even with the food in; the claim below is what
  // completes the pair of conditions.
  EXPECT_FALSE(t->_done("harvest"));
  m.claim_field(*field, 0);
  EXPECT_TRUE(t->_done("harvest"));
}

TEST_F(TutorialRules, HarvestPreparationRipensUnripeFieldsOfTheClan) {
  Building* mine = bm->building(Defs::NEUTRAL, "farm", Cell(30, 10));
  Building* wild = bm->building(Defs::NEUTRAL, "farm", Cell(40, 10));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(wild, nullptr);
  bm->m.claim_field(*mine, 0);
  t->_prepare("harvest");
  // Growth is checked as a lower bound and the water as an exact 100. The unclaimed field must
  // keep its growth of 0, which shows that the preparation goes by owner.
  EXPECT_GE(mine->growth, 0.8);
  EXPECT_DOUBLE_EQ(mine->water_level, 100.0);
  EXPECT_DOUBLE_EQ(wild->growth, 0.0);
}

TEST_F(TutorialRules, RallyPassesBeyondNinetyPixelsOrOnAResource) {
  Building* house = bm->building(0, "house", Cell(20, 20));
  ASSERT_NE(house, nullptr);
  // The point 60 pixels below the door serves as the unmoved rally point, and the step measures
  // how far the rally lies from it.
  const Vec2 home = house->door() + Vec2(0.0, 60.0);
  struct Case {
    double dx;
    EntityId res;
    bool passes;
  };
  // With no resource (-1) the distance decides: 89 pixels fails and 91 passes. With a resource id
  // the distance does not matter, so an offset of 0 passes too.
  for (const Case& c : {Case{0.0, -1, false}, Case{89.0, -1, false}, Case{91.0, -1, true}, Case{0.0, 500, true}}) {
    house->rally = home + Vec2(c.dx, 0.0);
    house->rally_res = c.res;
    EXPECT_EQ(t->_done("rally"), c.passes) << "dx " << c.dx << " res " << c.res;
  }
}

TEST_F(TutorialRules, TheRallyChainNeedsEachLinkToTheRightBuilding) {
  Building* house = bm->building(0, "house", Cell(20, 20));
  Building* hall = bm->building(0, "barracks", Cell(26, 20));
  Building* range = bm->building(0, "archery", Cell(32, 20));
  ASSERT_TRUE(house && hall && range);
  // In the chain steps rally_res holds a building's id, and each link must name the next building
  // in the order house, barracks, archery.
  house->rally_res = range->id;  // the wrong building
  EXPECT_FALSE(t->_done("chain_house"));
  house->rally_res = hall->id;
  EXPECT_TRUE(t->_done("chain_house"));
  hall->rally_res = house->id;
  EXPECT_FALSE(t->_done("chain_barracks"));
  hall->rally_res = range->id;
  EXPECT_TRUE(t->_done("chain_barracks"));
  // The meeting point: open ground (no resource) far enough from the door.
  range->rally = range->door() + Vec2(0.0, 60.0) + Vec2(200.0, 0.0);
  // The rally is already 200 pixels out, past the 90 needed, but a link to a building blocks this
  // step. That is the reverse of "rally", where a resource id passes by itself.
  range->rally_res = hall->id;
  EXPECT_FALSE(t->_done("chain_archery"));
  range->rally_res = -1;
  EXPECT_TRUE(t->_done("chain_archery"));
}

TEST_F(TutorialRules, BoxStartsEmptyAndNeedsTwoSoldiers) {
  Unit* a = bm->unit(0, "warrior", Cell(30, 30));
  Unit* b = bm->unit(0, "warrior", Cell(31, 30));
  Unit* p = bm->unit(0, "pawn", Cell(32, 30));
  select({a, b});
  begin_step("box");  // a selection left over from before does not count
  EXPECT_TRUE(ctl().selected.empty());
  EXPECT_FALSE(t->_done("box"));
  // Two units are picked but the pawn is no soldier, so this counts as one.
  select({a, p});
  EXPECT_FALSE(t->_done("box"));
  select({a, b});
  EXPECT_TRUE(t->_done("box"));
}

TEST_F(TutorialRules, HoldAndRetreatPassOnlyThroughTheControls) {
  Unit* a = bm->unit(0, "warrior", Cell(30, 30));
  begin_step("hold");
  // A stop command sent straight to the match bypasses the controls. The two ticks after it give
  // the match time to act on it, so the failed check is not just a matter of timing.
  bm->m.issue_command(Command::with_ids("stop", 0, {a->id}));
  bm->tick(2);
  EXPECT_FALSE(t->_done("hold"));
  select({a});
  ctl().retreat();
  // The two orders are told apart: a retreat passes its own step and leaves "hold" open.
  EXPECT_FALSE(t->_done("hold"));
  EXPECT_TRUE(t->_done("retreat"));
  ctl().hold();
  EXPECT_TRUE(t->_done("hold"));
}

TEST_F(TutorialRules, GroupOneNeedsALivingSoldier) {
  Unit* pawn = bm->unit(0, "pawn", Cell(30, 30));
  Unit* w = bm->unit(0, "warrior", Cell(31, 30));
  select({pawn});
  ctl().save_group(1);
  EXPECT_FALSE(t->_done("group"));
  select({w});
  ctl().save_group(1);
  EXPECT_TRUE(t->_done("group"));
  bm->m.on_killed(*w, nullptr);
  // The result is worked out afresh on each call and not remembered, so the step that had passed
  // fails again once the group's one soldier is dead.
  EXPECT_FALSE(t->_done("group"));
}

TEST_F(TutorialRules, AMissingOrDeadCampCountsAsBurned) {
  // -1 stands for no camp at all. Treating it as burned keeps the step from waiting for something
  // that can't be destroyed, and the marker is hidden because it has no place to stand.
  t->camp = -1;
  EXPECT_TRUE(t->_done("attack"));
  EXPECT_FALSE(t->_point_at("attack").shown);
  Building* hut = bm->building(Defs::GOBLINS, "goblin_house", Cell(40, 5));
  ASSERT_NE(hut, nullptr);
  t->camp = hut->id;
  EXPECT_FALSE(t->_done("attack"));
  const Tutorial::Spot s = t->_point_at("attack");
  EXPECT_TRUE(s.shown);
  EXPECT_EQ(s.text, "Goblin camp");
  bm->m.on_killed(*hut, nullptr);
  EXPECT_TRUE(t->_done("attack"));
  EXPECT_FALSE(t->_point_at("attack").shown);
}

TEST_F(TutorialRules, AnArmyWipedOutBeforeTheCampFallsIsReplacedByFourWarriors) {
  Building* hut = bm->building(Defs::GOBLINS, "goblin_house", Cell(40, 5));
  ASSERT_NE(hut, nullptr);
  t->camp = hut->id;
  begin_step("attack");  // the talk ends at once on this stage, then the first poll
  // No soldier was placed in this test, so the first poll already finds the army wiped out.
  EXPECT_EQ(t->soldiers().size(), 4u);
  for (Unit* u : t->soldiers()) {
    EXPECT_EQ(u->kind, "warrior");
    EXPECT_LE(u->pos.distance_to(castle->door() + Vec2(0.0, 80.0)), 61.0);
  }
  EXPECT_EQ(bm->rec.toasts.back(), FRESH_ARMY_TOAST);
  EXPECT_EQ(stage().said.size(), 4u);  // the attack talk
  // With the camp gone nobody is sent any more.
  for (Unit* u : t->soldiers()) bm->m.on_killed(*u, nullptr);
  // The camp falls before another frame runs, so the next poll sees no army and no camp together.
  // With a frame in between, the poll could send four more warriors.
  bm->m.on_killed(*hut, nullptr);
  play(0.5);
  EXPECT_TRUE(t->soldiers().empty());
}

TEST_F(TutorialRules, CameraPassesOnAFarMoveOrAClearZoom) {
  t->_cam_start = Vec2(1000.0, 1000.0);
  struct Case {
    Vec2 at;
    double zoom;
    bool passes;
  };
  // Distance or zoom passes alone. From (1000, 1000) a move of 340 pixels fails and 360 passes.
  // Unmoved, zoom 0.8 and 1.2 fail while 0.8 / 1.1, about 0.73, and 1.3 pass.
  for (const Case& c : {Case{{1000, 1000}, 0.8, false}, Case{{1340, 1000}, 0.8, false},
                        Case{{1360, 1000}, 0.8, true}, Case{{1000, 1000}, 0.8 / 1.1, true},
                        Case{{1000, 1000}, 1.2, false}, Case{{1000, 1000}, 1.3, true}}) {
    stage().cam = c.at;
    stage().zoom = c.zoom;
    EXPECT_EQ(t->_done("camera"), c.passes) << c.at.x << " zoom " << c.zoom;
  }
}

TEST_F(TutorialRules, TheButtonForEachLayoutAndState) {
  Unit* pawn = bm->unit(0, "pawn", Cell(30, 30));
  Unit* w = bm->unit(0, "warrior", Cell(31, 30));
  Building* house = bm->building(0, "house", Cell(20, 30));
  ASSERT_TRUE(pawn && w && house);
  // One row is a whole screen state and the button it should point at; an empty want means no
  // pointer. The pointer leads one press at a time: "barracks" on the village tab points at the
  // tab, and on the army tab at the building's button.
  struct Case {
    const char* step;
    bool touch;
    std::vector<Entity*> sel;
    const char* tab;
    bool rally;
    bool placing;
    bool box;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"house", false, {}, "village", false, false, false, "build"},
      {"house", true, {pawn}, "village", false, false, false, "house_btn"},
      {"house", false, {pawn}, "village", false, true, false, ""},
      {"barracks", false, {pawn}, "village", false, false, false, "barracks_tab"},
      {"barracks", true, {pawn}, "army", false, false, false, "barracks_btn"},
      {"archery", false, {pawn}, "army", false, false, false, "archery_btn"},
      {"well", false, {pawn}, "village", false, false, false, "well_btn"},
      {"well", false, {pawn}, "army", false, false, false, ""},
      {"rally", false, {house}, "village", false, false, false, "rally"},
      {"rally", true, {house}, "village", true, false, false, ""},
      {"rally", false, {}, "village", false, false, false, ""},
      {"chain_house", true, {house}, "village", false, false, false, "rally"},
      {"chain_barracks", true, {house}, "village", false, false, false, ""},
      {"hero", false, {castle}, "village", false, false, false, "king"},
      {"hero", false, {house}, "village", false, false, false, ""},
      {"group", false, {}, "village", false, false, false, "army"},
      {"group", false, {w}, "village", false, false, false, "group1"},
      {"attack", true, {w}, "village", false, false, false, "attack"},
      {"attack", true, {pawn}, "village", false, false, false, "group1"},
      {"box", true, {}, "village", false, false, false, "group_btn"},
      {"box", true, {}, "village", false, false, true, ""},
      {"box", false, {}, "village", false, false, false, ""},
      {"hold", false, {w}, "village", false, false, false, "hold"},
      {"retreat", true, {pawn}, "village", false, false, false, "army"},
      {"horn", false, {}, "village", false, false, false, "horn"},
      {"map", false, {}, "village", false, false, false, "map"},
      {"select", false, {}, "village", false, false, false, ""},
  };
  for (const Case& c : cases) {
    // Every input is written again for each row, so none carries over from the row before. The
    // modes are set after the selection, so whatever a new selection does to them can't change the
    // row.
    t->_touch = c.touch;
    select(c.sel);
    tab = c.tab;
    ctl().rally_mode = c.rally;
    ctl().place_kind = c.placing ? "house" : "";
    ctl().box_mode = c.box;
    EXPECT_EQ(t->_button_for(c.step), c.want) << c.step << " touch " << c.touch << " tab " << c.tab;
  }
  // The big map open: nothing to press on the small one.
  hud().map_mode = 1;
  EXPECT_EQ(t->_button_for("map"), "");
  // A site of the step's kind: the peasants are on it.
  ctl().place_kind = "";
  select({pawn});
  ASSERT_NE(bm->building(0, "house", Cell(40, 30), false), nullptr);
  // The same pawn on the village tab gets "house_btn" in the table. The last argument above places
  // the house unfinished, and that site alone takes the pointer away.
  EXPECT_EQ(t->_button_for("house"), "");
}

TEST_F(TutorialRules, MarkerCaptionsFollowTheLayoutAndTheRallyMode) {
  Building* house = bm->building(0, "house", Cell(20, 30));
  Building* hall = bm->building(0, "barracks", Cell(26, 30));
  ASSERT_TRUE(house && hall);
  struct Case {
    const char* step;
    bool touch;
    bool house_picked;
    bool rally;
    const char* want;
  };
  // The caption names the next thing to do. With touch, "chain_house" says "House" while rally
  // mode is off, since the Rally button comes first, and "Barracks" once it is on. With the mouse
  // there is no mode to enter, so a picked house goes straight to the right-click wording.
  for (const Case& c : {Case{"rally", false, true, false, "Right-click here: rally point"},
                        Case{"rally", true, true, false, "Press Rally, then tap here"},
                        Case{"rally", true, true, true, "Tap here: rally point"},
                        Case{"rally", true, false, false, "House: tap to pick it"},
                        Case{"rally", false, false, false, "House: click to pick it"},
                        Case{"warriors", false, true, false, "Right-click here: House rally"},
                        Case{"warriors", true, true, true, "Tap here: House rally"},
                        Case{"warriors", true, true, false, "Press Rally, then tap here"},
                        Case{"chain_house", false, true, false, "Right-click: Barracks"},
                        Case{"chain_house", true, true, false, "House"},
                        Case{"chain_house", true, true, true, "Barracks"},
                        Case{"hero", false, false, false, "Castle"}}) {
    t->_touch = c.touch;
    select(c.house_picked ? std::vector<Entity*>{house} : std::vector<Entity*>{});
    ctl().rally_mode = c.rally;
    const Tutorial::Spot s = t->_point_at(c.step);
    EXPECT_TRUE(s.shown) << c.step;
    EXPECT_EQ(s.text, c.want) << c.step << " touch " << c.touch << " picked " << c.house_picked << " rally " << c.rally;
  }
}

TEST_F(TutorialRules, ThePeasantMarkerStaysOnTheSamePeasantWhileItIsFree) {
  Unit* a = bm->unit(0, "pawn", Cell(30, 30));
  Unit* b = bm->unit(0, "pawn", Cell(34, 30));
  ASSERT_TRUE(a && b);
  // The second pawn is made the remembered one on purpose. A search that began afresh would choose
  // the first and the marker would jump between peasants.
  t->_shown_pawn = b->id;
  Tutorial::Spot s = t->_point_at("select");
  EXPECT_EQ(s.text, "Idle peasant");
  EXPECT_EQ(t->_shown_pawn, b->id);
  b->job = "farm";  // busy now: the first free one
  s = t->_point_at("select");
  EXPECT_EQ(t->_shown_pawn, a->id);
  a->job = "farm";  // none free: the first peasant, no longer idle
  s = t->_point_at("select");
  // With every pawn busy the marker still needs a target, so it takes the first one and just the
  // caption changes.
  EXPECT_EQ(t->_shown_pawn, a->id);
  EXPECT_EQ(s.text, "Peasant");
  select({a});  // one picked: the marker shows the step's own point
  EXPECT_FALSE(t->_point_at("select").shown);
}

TEST_F(TutorialRules, BuildSpotFallsBackToTheRingRoundTheCastle) {
  // No wild field: the first probe round castle cell + (2, 1), radius 4 up,
  // 24 angles each, that fits with a cell to spare all round.
  const std::optional<Cell> spot = t->_build_spot("house");
  ASSERT_TRUE(spot.has_value());
  const Cell centre = castle->cell + Cell(2, 1);
  // A 4 by 4 area starting one cell up and left of c: the 2 by 2 site itself plus a margin of one
  // cell on each side.
  auto fits = [&](Cell c) { return bm->m.map.can_place(c - Cell(1, 1), Cell(4, 4)); };
  bool found = false;
  // Repeats the expected search, nearest ring first. The castle cell (10, 20) gives the centre
  // (12, 21), so the first probe is (16, 21) and the next, at 0.26 radians, rounds to (16, 22).
  // Radii, angle step and rounding must match the tutorial's search or the order checked here is a
  // different one.
  for (int r = 4; r <= 13 && !found; ++r) {
    for (int k = 0; k <= 23; ++k) {
      const Cell c = centre + Cell(static_cast<int>(pmath::round_half_away(pmath::cos(0.26 * k) * r)),
                                   static_cast<int>(pmath::round_half_away(pmath::sin(0.26 * k) * r)));
      if (c == *spot) {
        found = true;
        break;
      }
      // Any earlier probe that fits means the search skipped a place it should have taken.
      EXPECT_FALSE(fits(c)) << "probe " << r << "/" << k << " fits before the spot";
    }
  }
  // Catches a spot that lies on none of the probes, which the loop alone would let through if no
  // probe fitted.
  EXPECT_TRUE(found);
  EXPECT_TRUE(fits(*spot));
  EXPECT_FALSE(fits(castle->cell + Cell(2, 1)));  // the probe centre itself is castle ground
  const Tutorial::Spot s = t->_point_at("house");
  EXPECT_EQ(s.text, "Build here");
  // The spot is the site's top left cell; one cell further right and down is where the marker
  // stands.
  EXPECT_EQ(s.at, WorldMap::cell_center(*spot + Cell(1, 1)));
}

TEST_F(TutorialRules, BuildSpotIsRememberedWhileItStillFits) {
  ASSERT_NE(bm->building(Defs::NEUTRAL, "farm", Cell(30, 10)), nullptr);
  const std::optional<Cell> first = t->_build_spot("well");
  ASSERT_TRUE(first.has_value());
  // Beside the field, and the one-cell margin keeps it off the field.
  EXPECT_LE(std::abs(first->x - 31), 4);
  EXPECT_LE(std::abs(first->y - 11), 4);
  // Something else placed nearby that leaves the spot free: still the same.
  ASSERT_NE(bm->building(0, "house", *first + Cell(3, 0)), nullptr);
  // The new house starts three columns to the right, and the spot with its margin covers x - 1 to
  // x + 2, so the two just miss each other. A search from scratch could still choose differently,
  // which is why the spot is remembered.
  EXPECT_EQ(t->_build_spot("well"), first);
  // Built over: a new spot.
  ASSERT_NE(bm->building(0, "house", *first), nullptr);
  const std::optional<Cell> second = t->_build_spot("well");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, *first);
}

TEST_F(TutorialRules, ABuildSpotOnTiesTakesTheFirstCellOfTheScan) {
  // A field with the castle straight below it: both sides of the axis score
  // alike, the scan goes row by row from the left.
  ASSERT_NE(bm->building(Defs::NEUTRAL, "farm", Cell(11, 5)), nullptr);  // mid (12, 6), castle cell (10, 20)
  const std::optional<Cell> spot = t->_build_spot("house");
  ASSERT_TRUE(spot.has_value());
  // Every cell that fits scores at least as much, and none before it in the scan scores the same.
  auto score = [&](Cell c) {
    auto len = [](Cell a, Cell b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); };
    // The cost of a cell, where lower is better: its distance to the field's middle plus 0.35 of
    // its distance to the castle's cell. For (12, 9) that is 3 + 0.35 * 11.18, about 6.91. The
    // weight keeps the site by the field and uses the castle to choose the side.
    return len(c, Cell(12, 6)) + 0.35 * len(c, castle->cell);
  };
  const double best = score(*spot);
  // Covers 10 cells each way from the field's middle, in the same row by row order as the scan.
  for (int dy = -10; dy <= 10; ++dy) {
    for (int dx = -10; dx <= 10; ++dx) {
      const Cell c = Cell(12, 6) + Cell(dx, dy);
      if (!bm->m.map.can_place(c - Cell(1, 1), Cell(4, 4))) continue;
      // True for a cell in a higher row, or further left in the same row. The 6 and 12 turn the
      // spot's map position into offsets from the field's middle.
      const bool before = dy < spot->y - 6 || (dy == spot->y - 6 && dx < spot->x - 12);
      EXPECT_GE(score(c), best) << c.x << "," << c.y;
      if (before) {
        // Cells before the spot must cost strictly more, while later ones may tie. Together the
        // two checks say the spot is the first of the cheapest cells; a search that replaced its
        // best on equal scores would fail here.
        EXPECT_GT(score(c), best) << c.x << "," << c.y;
      }
    }
  }
}

class TutorialBot : public TutorialRules {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which copies the flag into the tutorial's start data.
    auto_play = true;
    TutorialRules::SetUp();
  }
};

TEST_F(TutorialBot, AStepThatPassesBeforeTwoSecondsLeavesItsBotIdle) {
  t->_cam_start = stage().cam;
  begin_step("camera");
  // 400 pixels is beyond the distance the camera step asks for, so it is complete before the first
  // frame is stepped.
  stage().cam = stage().cam + Vec2(400.0, 0.0);  // the player looked around at once
  const Vec2 moved = stage().cam;
  // Runs well past the two second mark, where the bot would have acted, so that a late move would
  // show in the checks below.
  play(3.0);
  EXPECT_EQ(t->bot_actions, 0);
  EXPECT_EQ(stage().cam, moved);  // the bot's 500 px move never came
  EXPECT_EQ(stage().objectives.back().done, true);
}

TEST_F(TutorialBot, AStepStillRunningAtTwoSecondsGetsItsBotMove) {
  t->_cam_start = stage().cam;
  begin_step("camera");
  play(2.5);
  // Half a second after the bot's turn there has been one action and not one per poll. Its 500
  // pixel move is what completes the step.
  EXPECT_EQ(t->bot_actions, 1);
  EXPECT_TRUE(t->_done("camera"));
}

TEST(TutorialSteps, TwentySixStepsWithBothWordingsAndFactionNames) {
  // Fatal on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(Tutorial::ORDER.size(), tutorial_steps().size());
  for (size_t i = 0; i < Tutorial::ORDER.size(); ++i) {
    const TutorialStep& s = tutorial_steps()[i];
    // The two lists must agree in order as well as in length.
    EXPECT_STREQ(s.key, Tutorial::ORDER[i]);
    // Looks for a placeholder left unfilled in the text. The two calls cross layout with faction,
    // so both wordings and both sets of names are covered without trying all four pairs.
    EXPECT_EQ(step_text(s.key, true, "human").find('{'), std::string::npos) << s.key;
    EXPECT_EQ(step_text(s.key, false, "goblin").find('{'), std::string::npos) << s.key;
    EXPECT_FALSE(std::string(s.praise).empty());
  }
  EXPECT_NE(step_text("hero", false, "human").find("King"), std::string::npos);
  EXPECT_NE(step_text("hero", false, "goblin").find("Troll Chief"), std::string::npos);
  EXPECT_NE(step_text("wood", true, "human").find("tap a tree"), std::string::npos);
  EXPECT_NE(step_text("wood", false, "human").find("right-click a tree"), std::string::npos);
  // Pins the number of lines in each talk, so adding or dropping a line means changing the count
  // here.
  EXPECT_EQ(tutorial_talk("open", false, "human").size(), 3u);
  EXPECT_EQ(tutorial_talk("attack", true, "human").size(), 4u);
  EXPECT_EQ(tutorial_talk("close", false, "goblin").size(), 5u);
}

}  // namespace
}  // namespace ewt
