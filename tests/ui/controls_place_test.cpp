// Placement: the wall line, the ghost's cell, touch and mouse placing,
// failed spots, moving a building, and the selection signal.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "platform/draw_target.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt::test {
namespace {

// The expected lists fix the shape of a bend: where both axes change, the x step comes first and
// the y step follows in a cell of its own. From (0, 0) to (3, 1), y is 2/3 at x = 2 and rounds to
// 1, so the line holds (2, 0), then (2, 1).
TEST(ControlsPlace, WallLinesStayJoinedRoundHalvesAwayFromZeroAndStopAtForty) {
  struct Case {
    Cell a, b;
    std::vector<Cell> want;  // empty: only the size is checked
    // Counts both ends. (0, 0) to (60, 0) would be 61 cells and is cut to 40.
    size_t size;
  };
  const Case cases[] = {
      {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}, 5},
      {{0, 0}, {2, 2}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}, 5},
      {{0, 0}, {-2, -1}, {{0, 0}, {-1, 0}, {-1, -1}, {-2, -1}}, 4},  // -0.5 rounds to -1
      {{5, 5}, {5, 5}, {{5, 5}}, 1},
      {{0, 0}, {60, 0}, {}, 40},
      {{0, 0}, {30, 30}, {}, 40},
  };
  for (const Case& k : cases) {
    const std::vector<Cell> got = Controls::wall_cells(k.a, k.b);
    EXPECT_EQ(got.size(), k.size) << k.b.x << "," << k.b.y;
    if (!k.want.empty()) {
      EXPECT_EQ(got, k.want) << k.b.x << "," << k.b.y;
    }
    // Starts at 1 to compare each cell with the one before it. This also covers the long lines,
    // whose cells are not listed above; a one-cell line has no pair to check.
    for (size_t i = 1; i < got.size(); ++i) {
      const int step = std::abs(got[i].x - got[i - 1].x) + std::abs(got[i].y - got[i - 1].y);
      EXPECT_EQ(step, 1) << "cells touch edge to edge";
    }
  }
}

TEST(ControlsPlace, TheGhostStandsOnTheBottomRowAroundThePointer) {
  ControlsFixture f;
  const Vec2 pointer_world = WorldMap::cell_center({20, 15});
  // The ghost's cell is its top-left corner. With the pointer in (20, 15), x is 20 minus half the
  // width rounded down, and y is 15 minus the height less one: the castle gives 20 - 2 = 18 and 15
  // - 2 = 13.
  for (auto [kind, want] : {std::pair<const char*, Cell>{"house", {19, 14}},   // 2 x 2: the right middle column
                            {"barracks", {19, 14}},                            // 3 x 2
                            {"castle", {18, 13}},                              // 5 x 3
                            {"wall", {20, 15}}}) {
    f.c->start_place(kind);
    f.c->_update_ghost(f.scr(pointer_world));
    ASSERT_TRUE(f.c->ghost_cell.has_value());
    EXPECT_EQ(*f.c->ghost_cell, want) << kind;
    f.c->cancel_place();
    EXPECT_FALSE(f.c->ghost_cell.has_value());
  }
  // Non-finite pointers leave the ghost where it was.
  f.c->start_place("house");
  // Read before any pointer update, so start_place must set a ghost cell by itself.
  const Cell before = *f.c->ghost_cell;
  // One bad coordinate is enough to ignore the whole position; y is finite here.
  f.c->_update_ghost({std::nan(""), 3.0});
  EXPECT_EQ(*f.c->ghost_cell, before);
}

TEST(ControlsPlace, OnTouchTheFirstTapShowsTheSpotAndATapOnTheGhostBuilds) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {30, 25});
  f.c->set_selection({p});
  f.c->start_place("house");
  const Vec2 spot = WorldMap::cell_center({20, 15});
  // The pointer's cell (20, 15) puts the house at (19, 14). The first tap moves the ghost there
  // and queues nothing.
  f.touch_tap(spot);
  EXPECT_TRUE(f.m().command_queue.empty());
  EXPECT_EQ(*f.c->ghost_cell, Cell(19, 14));
  EXPECT_EQ(f.bm.rec.sounds.back(), "click");
  // The order below still names (19, 14): a tap on the ghost confirms its cell and does not move
  // it to the new pointer position.
  f.touch_tap(spot + Vec2(20.0, -60.0));  // on the house's picture: still the ghost
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"build"}));
  EXPECT_EQ(ControlsFixture::ids(f.order(0)), ids_of({p}));
  EXPECT_EQ(f.order(0).get_cell("cell"), Cell(19, 14));
  EXPECT_FALSE(f.c->placing());
  EXPECT_TRUE(f.sel().empty());
}

TEST(ControlsPlace, AMouseClickBuildsAtOnceAndKeepsTheTurnForTheNextPlacement) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {30, 25});
  f.c->set_selection({p});
  f.c->start_place("barracks");
  f.c->turn_ghost();
  // One click both moves the ghost and builds, with no confirming second click as on touch.
  f.click(WorldMap::cell_center({20, 15}));
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"build"}));
  EXPECT_TRUE(f.order(0).get("flip").as_bool());
  f.c->start_place("house");
  EXPECT_TRUE(f.c->ghost_flip) << "a new placement starts turned as the last one ended";
}

TEST(ControlsPlace, ABlockedSpotKeepsPlacementAndWallsTakeTwoTaps) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {30, 25});
  // The stone fills the bottom-right cell of the house's footprint, (19, 14) to (20, 15). One
  // blocked cell is enough to refuse the spot.
  f.bm.node("gold", {20, 15});
  f.c->set_selection({p});
  f.c->start_place("house");
  EXPECT_FALSE(f.c->try_place({19, 14}));
  EXPECT_TRUE(f.toasted("Can't build there: red squares are blocked"));
  EXPECT_EQ(f.bm.rec.sounds.back(), "error");
  EXPECT_TRUE(f.c->placing());
  // The refused try left placement active, so it has to be ended by hand here.
  f.c->cancel_place();

  f.c->start_place("wall");
  // The first click only stores the wall's start; the order waits for the other end.
  f.click(WorldMap::cell_center({10, 10}));
  EXPECT_TRUE(f.m().command_queue.empty());
  EXPECT_EQ(f.c->wall_start, Cell(10, 10));
  f.click(WorldMap::cell_center({13, 11}));
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"wall"}));
  // (10, 10) to (13, 11) is the 3 by 1 line from the first test, moved: four columns and one
  // corner cell make 5.
  EXPECT_EQ(f.order(0).get("cells").array().size(), 5u);
  EXPECT_FALSE(f.c->placing());

  // Without peasants placement ends with a toast.
  f.c->start_place("house");
  // Nothing selects the pawn again, so this relies on the wall order having emptied the selection.
  EXPECT_FALSE(f.c->try_place({5, 5}));
  EXPECT_TRUE(f.toasted("Select peasants first"));
  EXPECT_FALSE(f.c->placing());
}

TEST(ControlsPlace, StartingNeedsTheCostAndAMovedBuildingThatVanishedEndsSilently) {
  ControlsFixture f;
  f.bm.set_res(0, 0, 0, 0, 0);
  f.c->start_place("house");
  EXPECT_FALSE(f.c->placing());
  EXPECT_TRUE(f.toasted("Not enough resources"));

  Building* b = f.bm.building(0, "house", {20, 15});
  // The building and the ghost start with opposite turns, so the check after start_move proves
  // that the turn is taken from the building.
  b->set_flipped(true);
  f.c->ghost_flip = false;
  f.c->start_move(*b);
  EXPECT_TRUE(f.c->ghost_flip);
  EXPECT_EQ(*f.c->ghost_cell, b->cell) << "the ghost starts over the building";
  // The stock is still zero and no unit is selected: a move needs neither the cost nor peasants.
  EXPECT_TRUE(f.c->try_place({25, 15}));
  EXPECT_EQ(f.order_types(), (std::vector<std::string>{"relocate"}));
  f.c->start_move(*b);
  f.bm.m.remove_entity(b->id);
  // Drops the earlier cost toast, so that the empty list at the end speaks only for the vanished
  // building.
  f.bm.rec.toasts.clear();
  EXPECT_FALSE(f.c->try_place({25, 15}));
  EXPECT_FALSE(f.c->placing());
  EXPECT_TRUE(f.bm.rec.toasts.empty());
}

TEST(ControlsPlace, AnEntityLeavingTheMatchLeavesTheSelectionWithASignal) {
  ControlsFixture f;
  Unit* a = f.bm.unit(0, "warrior", {20, 14});
  Unit* b = f.bm.unit(0, "warrior", {22, 14});
  ResourceNode* tree = f.bm.node("tree", {26, 14});
  f.c->set_selection({a, b});
  int changes = 0;
  Connection on_change = f.c->selection_changed.connect([&] { ++changes; });
  f.m().remove_entity(a->id);
  EXPECT_EQ(f.sel(), ids_of({b}));
  EXPECT_EQ(changes, 1);
  f.c->set_selection({tree});
  // Selecting the tree may signal as well; only the signal from its removal is to be counted.
  changes = 0;
  f.m().on_resource_gone(*tree);  // a used-up tree stands on as a stump
  EXPECT_TRUE(f.sel().empty());
  EXPECT_EQ(changes, 1);
  // The autosave asks for the real switch.
  f.c->set_enabled(false);
  EXPECT_FALSE(static_cast<ControlsBase&>(*f.c).enabled());
}

TEST(ControlsPlace, TheGhostPaintsFreeCellsGreenAndBlockedCellsRed) {
  ControlsFixture f;
  DrawTarget target(1280, 720);
  ASSERT_TRUE(target.ok());
  f.bm.node("gold", {21, 15});
  f.c->start_place("house");
  f.c->_update_ghost(f.scr(WorldMap::cell_center({21, 15})));  // footprint (20, 14) to (21, 15)
  ASSERT_EQ(*f.c->ghost_cell, Cell(20, 14));
  // Black has equal channels, so a green or red lead in the pixels below can only come from draw.
  target.canvas().clear(Color::rgba(0, 0, 0));
  f.c->draw(target.canvas());
  auto at = [&](Cell c) {
    const Vec2 s = f.scr(WorldMap::cell_center(c));
    return target.pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // Opposite corners of the 2 x 2 footprint: only the second holds the stone, so one ghost must
  // show both colours, cell by cell.
  const Color free = at({20, 14}), blocked = at({21, 15});
  EXPECT_GT(free.g, free.r + 30) << "free cell";
  EXPECT_GT(blocked.r, blocked.g + 30) << "the gold stone's cell";
}

}  // namespace
}  // namespace ewt::test
