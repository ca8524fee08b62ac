// The key table: Esc's precedence and the repeat rule, groups with Ctrl,
// the battle keys, and logical key codes over physical places.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "sim/unit.h"

namespace ewt::test {
namespace {

TEST(ControlsKeys, EscLeavesPlacementThenClearsTheSelectionThenPauses) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {20, 14});
  f.c->set_selection({p});
  f.c->start_place("house");
  f.key(SDLK_ESCAPE);
  EXPECT_FALSE(f.c->placing());
  EXPECT_EQ(f.sel(), ids_of({p}));
  // Rally mode takes its turn before the selection: this Esc ends the mode, and the pawn is let go
  // only by the next one.
  f.c->rally_mode = true;
  f.key(SDLK_ESCAPE);
  EXPECT_FALSE(f.c->rally_mode);
  EXPECT_EQ(f.pauses, 0);
  f.key(SDLK_ESCAPE);
  EXPECT_TRUE(f.sel().empty());
  EXPECT_EQ(f.pauses, 0);
  // Nothing is left to cancel, so the fourth press is the first to reach the pause callback.
  f.key(SDLK_ESCAPE);
  EXPECT_EQ(f.pauses, 1);
}

TEST(ControlsKeys, HoldingEscTogglesThePauseMenuOnceAndRepeatsOnlyCancel) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {20, 14});
  // Held from the start: the fresh press pauses, the repeats do nothing.
  f.key(SDLK_ESCAPE);
  for (int i = 0; i < 9; ++i) f.key(SDLK_ESCAPE, false, true);
  EXPECT_EQ(f.pauses, 1);
  // Repeats still cancel a placement and clear a selection.
  f.c->set_selection({p});
  f.c->start_place("house");
  f.key(SDLK_ESCAPE, false, true);
  EXPECT_FALSE(f.c->placing());
  f.key(SDLK_ESCAPE, false, true);
  EXPECT_TRUE(f.sel().empty());
  // With placement and selection both gone, a repeat falls through to nothing instead of pausing,
  // so the count stays at the one from the fresh press.
  f.key(SDLK_ESCAPE, false, true);
  EXPECT_EQ(f.pauses, 1);
}

TEST(ControlsKeys, RTurnsTheGhostOnAFreshPressOnly) {
  ControlsFixture f;
  f.c->start_place("house");
  ASSERT_FALSE(Defs::can_turn("house", "human"));
  f.key(SDLK_r);
  EXPECT_FALSE(f.c->ghost_flip) << "a kind the faction may not turn";
  // Starts the second kind without leaving the first placement, so the ghost changes kind
  // directly.
  f.c->start_place("archery");
  ASSERT_TRUE(Defs::can_turn("archery", "human"));
  f.key(SDLK_r);
  EXPECT_TRUE(f.c->ghost_flip);
  // Seven is odd on purpose: if each repeat turned the ghost, seven turns would leave it unflipped
  // and the check below would fail. An even number would hide that.
  for (int i = 0; i < 7; ++i) f.key(SDLK_r, false, true);
  EXPECT_TRUE(f.c->ghost_flip) << "repeats leave the turn alone";
  f.key(SDLK_r);
  EXPECT_FALSE(f.c->ghost_flip);
}

TEST(ControlsKeys, CtrlNumberSavesANumberSelectsAndADoublePressGlides) {
  ControlsFixture f;
  Unit* a = f.bm.unit(0, "warrior", {20, 14});
  Unit* b = f.bm.unit(0, "archer", {45, 30});
  f.key(SDLK_2, true);
  EXPECT_TRUE(f.toasted("Select some units first, then hold 2 to save them"));
  f.key(SDLK_2);
  EXPECT_TRUE(f.toasted("Group 2 is empty: select units, then hold 2"));
  int saved = 0;
  Connection on_saved = f.c->group_changed.connect([&] { ++saved; });
  // The archer goes first. The group keeps this order, and its first member is the one the camera
  // glides to.
  f.c->set_selection({b, a});
  f.key(SDLK_2, true);
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(f.toasted("Group 2 saved: 2 units"));
  f.c->set_selection({});
  // The clock has not moved since the empty press and the save, yet this press does not glide:
  // neither of those counts as the first half of a double press.
  f.key(SDLK_2);
  EXPECT_EQ(f.sel(), ids_of({b, a}));
  EXPECT_FALSE(f.cam.is_gliding());
  f.wait(400);
  f.key(SDLK_2);
  EXPECT_TRUE(f.cam.is_gliding()) << "a second press within 0.5 s glides to the first member";
  // One long camera frame carries the glide to its end, within a pixel of the archer's height.
  f.cam.frame(1.0);
  EXPECT_NEAR(f.cam.position.y, b->pos.y, 1.0);
  // 600 ms after the last press is past the 0.5 s window, so the next press only selects.
  f.wait(600);
  f.key(SDLK_2);
  EXPECT_FALSE(f.cam.is_gliding());
  // Repeats of a number key do nothing.
  f.c->set_selection({});
  f.key(SDLK_2, false, true);
  EXPECT_TRUE(f.sel().empty());
}

TEST(ControlsKeys, ShortcutsFollowTheLogicalKeyNotThePlaceOnTheKeyboard) {
  ControlsFixture f;
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  f.c->set_selection({w});
  // On an AZERTY keyboard the key in QWERTY's A place types 'q'.
  f.c->input(InputEvent::key_event(SDLK_q, SDL_SCANCODE_A, true));
  EXPECT_TRUE(f.m().command_queue.empty());
  // The reverse case: the letter is h while the place is another key's, and the order still comes.
  f.c->input(InputEvent::key_event(SDLK_h, SDL_SCANCODE_J, true));
  ASSERT_EQ(f.order_types(), (std::vector<std::string>{"stop"}));
  EXPECT_TRUE(f.toasted("Hold!"));
}

TEST(ControlsKeys, AttackAndRetreatKeysWaitWhilePlacingAndNoKeyActsAfterTheResult) {
  ControlsFixture f;
  Unit* p = f.bm.unit(0, "pawn", {20, 14});
  // Gives the retreat key somewhere to send the pawn.
  f.bm.building(0, "castle", {10, 10});
  f.c->set_selection({p});
  f.c->start_place("house");
  f.key(SDLK_a);
  f.key(SDLK_b);
  // The pawn is selected and the castle stands, so placement alone holds both keys back; the same
  // B key works as soon as it is cancelled.
  EXPECT_TRUE(f.m().command_queue.empty());
  f.c->cancel_place();
  f.key(SDLK_b);
  EXPECT_EQ(f.order_types(), (std::vector<std::string>{"move"}));
  f.clear_orders();
  f.m().game_over = true;
  // The pawn is still selected, so H would give a stop if the match were not over.
  f.key(SDLK_h);
  f.key(SDLK_ESCAPE);
  EXPECT_TRUE(f.m().command_queue.empty());
  EXPECT_EQ(f.pauses, 0);
}

}  // namespace
}  // namespace ewt::test

namespace ewt::test {
namespace {

TEST(ControlsKeys, MapAndTreeKeysAskTheHudOnFreshPressesAndMetaSavesLikeCtrl) {
  ControlsFixture f;
  int map = 0, tree = 0;
  f.c->hud.toggle_map_mode = [&] { ++map; };
  f.c->hud.open_unit_tree = [&] { ++tree; };
  f.key(SDLK_m);
  f.key(SDLK_m, false, true);
  f.key(SDLK_t);
  f.key(SDLK_t, false, true);
  EXPECT_EQ(map, 1);
  EXPECT_EQ(tree, 1);
  Unit* w = f.bm.unit(0, "warrior", {20, 14});
  f.c->set_selection({w});
  // The fifth argument is Meta, with Ctrl left false. The group number is also the index into
  // groups, so key 3 fills groups[3].
  f.c->input(InputEvent::key_event(SDLK_3, SDL_SCANCODE_3, true, false, true));
  EXPECT_EQ(f.c->groups[3], ids_of({w}));
}

}  // namespace
}  // namespace ewt::test
