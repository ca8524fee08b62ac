// The selection panel's content: which buttons each selection gets, their
// captions and greyed states, the name line and the information texts, all
// worked out on a headless match.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/bare_match.h"
#include "ui/hud_selection.h"

namespace ewt {
namespace {

using test::BareMatch;

// "caption" per button, with "#" for a greyed one; line breaks shown as "/".
std::string captions(const std::vector<PanelButton>& buttons) {
  // No buttons give an empty string, which is what the rows with an empty want_buttons expect,
  // such as the field and the enemy house.
  std::string out;
  for (const PanelButton& b : buttons) {
    if (!out.empty()) out += " | ";
    // Works on a copy, so the button's own caption keeps its line breaks.
    std::string c = b.caption;
    for (char& ch : c) {
      if (ch == '\n') ch = '/';
    }
    out += c + (b.greyed ? "#" : "");
  }
  return out;
}

// Whatever is not set here keeps its default: input enabled, the village tab open and nothing
// being placed. Rows that need another state change the returned view.
SelectionView view_of(std::vector<EntityId> ids, bool touch = false) {
  SelectionView v;
  v.selected = std::move(ids);
  v.touch = touch;
  return v;
}

// The grey mark on Castle holds only for the stock that the table test sets, 150 wood and 50 gold:
// Castle needs 400 wood, while Well at 50 wood and 10 gold can be paid. Changing that stock means
// working these marks out again.
const char* const VILLAGE_MENU =
    "Village | Army | Castle/400w 100g 100f# | House/60w | Well/50w 10g | Storehouse/60w | Stone Wall/8w";

// One row of the table test. Each row runs on a fresh match, so make can add entities freely
// without touching the next row.
struct Layout {
  const char* name;
  // Set on player 0 before make runs; it decides the panel's name and buttons, as the same house
  // is a House without Turn for humans and a Goblin Hut with Turn for goblins.
  std::string faction;
  // Sets the scene up and returns the selection.
  std::function<SelectionView(BareMatch&)> make;
  std::string want_name;
  // In the form that captions() writes, so both the order of the buttons and the grey marks are
  // compared.
  std::string want_buttons;
};

TEST(HudPanelSelection, EachSelectionGetsItsButtonsInOrder) {
  const std::vector<Layout> table = {
      {"house", "human",
       [](BareMatch& t) { return view_of({t.building(0, "house", {10, 10})->id}); }, "House",
       "Peasant/40f 15w 10wtr | Auto: ON | Rally | Move"},
      {"goblin hut can turn", "goblin",
       [](BareMatch& t) { return view_of({t.building(0, "house", {10, 10})->id}); }, "Goblin Hut",
       "Scavenger/40f 15w 10wtr | Auto: ON | Rally | Move | Turn"},
      {"castle without a king", "human",
       [](BareMatch& t) { return view_of({t.building(0, "castle", {10, 10})->id}); }, "Castle",
       "King/200f 150g 60wtr | Move"},
      {"castle with a king", "human",
       [](BareMatch& t) {
         // A living king of the same player is enough to grey the button; the castle itself has
         // nothing in its queue.
         t.unit(0, "king", {30, 30});
         return view_of({t.building(0, "castle", {10, 10})->id});
       },
       "Castle", "King/200f 150g 60wtr# | Move"},
      {"castle training a king", "human",
       [](BareMatch& t) {
         Building* c = t.building(0, "castle", {10, 10});
         // A king still in the queue counts like a living one, so a second cannot be ordered
         // meanwhile. The first field of the entry names a unit to train; research uses the second
         // field instead.
         c->queue.push_back(QueueEntry{"king", "", 40.0, 40.0});
         return view_of({c->id});
       },
       "Castle", "King/200f 150g 60wtr# | Move"},
      {"stable with one horse", "human",
       [](BareMatch& t) {
         Building* s = t.building(0, "stable", {10, 10});
         // Checks the singular "1 horse" and that Catch stays open below the limit.
         s->horses = 1;
         return view_of({s->id});
       },
       "Stable", "Mount/1 horse | Catch/horse | Rally | Move | Turn"},
      {"full stable", "human",
       [](BareMatch& t) {
         Building* s = t.building(0, "stable", {10, 10});
         // Five horses fill the stable: Catch greys while Mount stays open.
         s->horses = 5;
         return view_of({s->id});
       },
       "Stable", "Mount/5 horses | Catch/horse# | Rally | Move | Turn"},
      {"own field", "human",
       [](BareMatch& t) { return view_of({t.building(0, "farm", {10, 10})->id}); }, "Field", ""},
      {"armory with blades owned", "human",
       [](BareMatch& t) {
         // An owned upgrade shows a tick in place of its price and is greyed. The other three are
         // grey because 120, 100 and 150 gold all exceed the 50 in stock. Catapult stays lit
         // although 160 wood and 60 gold are too much as well: a training button does not grey for
         // its price, as the King button in the castle rows also shows.
         t.m.players[0].upgrades.insert("blades");
         return view_of({t.building(0, "armory", {10, 10})->id});
       },
       "Armory",
       "Iron Blades/✔# | War Bows/120g 80w# | Lance Tips/100g 20wtr# | Steel Armor/150g 40wtr# | "
       "Catapult/160w 60g | Rally | Move | Turn"},
      {"barracks", "human",
       [](BareMatch& t) { return view_of({t.building(0, "barracks", {10, 10})->id}); }, "Barracks",
       "Warrior/30f 10w 10wtr | Lancer/40f 20w 15wtr | Rally | Move"},
      {"occupied tower", "human",
       [](BareMatch& t) {
         Building* w = t.building(0, "tower", {10, 10});
         // The caption counts garrison entries, whatever their health. With no entries the Release
         // button is left out, not greyed, as the next row shows.
         w->garrison.push_back(GarrisonEntry{"archer", 100.0, false});
         w->garrison.push_back(GarrisonEntry{"archer", 90.0, false});
         return view_of({w->id});
       },
       "Tower", "Release/2 inside | Move"},
      {"empty tower", "human",
       [](BareMatch& t) { return view_of({t.building(0, "tower", {10, 10})->id}); }, "Tower", "Move"},
      {"unfinished barracks", "human",
       [](BareMatch& t) { return view_of({t.building(0, "barracks", {10, 10}, false)->id}); }, "Barracks", ""},
      {"enemy house", "human",
       [](BareMatch& t) { return view_of({t.building(1, "house", {10, 10})->id}); }, "House", ""},
      {"a peasant", "human",
       [](BareMatch& t) { return view_of({t.unit(0, "pawn", {5, 5})->id}); }, "Peasant",
       std::string(VILLAGE_MENU) + " | Stop"},
      {"peasants on touch", "human",
       [](BareMatch& t) { return view_of({t.unit(0, "pawn", {5, 5})->id}, true); }, "Peasant",
       std::string(VILLAGE_MENU) + " | Stop"},
      {"mixed group on desktop", "human",
       [](BareMatch& t) {
         // One peasant anywhere in the group brings the build menu, even behind a warrior in the
         // list. The warrior adds Retreat on desktop.
         return view_of({t.unit(0, "warrior", {5, 5})->id, t.unit(0, "pawn", {6, 5})->id});
       },
       "2 selected", std::string(VILLAGE_MENU) + " | Stop | Retreat"},
      {"mixed group on touch", "human",
       [](BareMatch& t) {
         // The same group on touch gets the build menu alone, with neither Stop nor Retreat.
         return view_of({t.unit(0, "warrior", {5, 5})->id, t.unit(0, "pawn", {6, 5})->id}, true);
       },
       "2 selected", VILLAGE_MENU},
      {"soldiers on desktop", "human",
       [](BareMatch& t) { return view_of({t.unit(0, "warrior", {5, 5})->id}); }, "Warrior", "Stop | Retreat"},
      {"placing a house on touch", "human",
       [](BareMatch& t) {
         SelectionView v = view_of({t.unit(0, "pawn", {5, 5})->id}, true);
         // A building being placed replaces the whole menu with the placing buttons. A house
         // cannot be turned, so there is no Turn.
         v.place_kind = "house";
         return v;
       },
       "Peasant", "Build here | Cancel"},
      {"placing a stable on touch", "human",
       [](BareMatch& t) {
         SelectionView v = view_of({t.unit(0, "pawn", {5, 5})->id}, true);
         // A stable can be turned, so Turn joins the other two.
         v.place_kind = "stable";
         return v;
       },
       "Peasant", "Build here | Turn | Cancel"},
      {"placing a wall on touch", "human",
       [](BareMatch& t) {
         SelectionView v = view_of({t.unit(0, "pawn", {5, 5})->id}, true);
         // A wall gets no "Build here" button on touch, only Cancel.
         v.place_kind = "wall";
         return v;
       },
       "Peasant", "Cancel"},
      {"placing a stable on desktop", "human",
       [](BareMatch& t) {
         SelectionView v = view_of({t.unit(0, "pawn", {5, 5})->id});
         // On desktop "Build here" is missing and Turn names its key.
         v.place_kind = "stable";
         return v;
       },
       "Peasant", "Turn (R) | Cancel"},
      {"the army tab", "human",
       [](BareMatch& t) {
         SelectionView v = view_of({t.unit(0, "pawn", {5, 5})->id});
         // With 150 wood and 50 gold, Tower at 100 wood and 50 gold is just affordable, since a
         // stock equal to the price is enough; Stable and Armory fail on their 60 gold.
         v.build_tab = "army";
         return v;
       },
       "Peasant",
       "Village | Army | Barracks/120w 20g | Archery/100w 40g | Monastery/120w 80g 20wtr# | Stable/120w 60g# | "
       "Armory/100w 60g# | Tower/100w 50g | Stop"},
  };
  for (const Layout& row : table) {
    SCOPED_TRACE(row.name);
    BareMatch t;
    t.m.players[0].faction = row.faction;
    // Wood comes first and gold second. Every grey mark that depends on a price in the table rests
    // on these numbers.
    t.set_res(0, 150, 50, 100, 30);
    const SelectionView v = row.make(t);
    const PanelContent c = build_panel(t.m, v);
    // An assertion, so a panel that is not shown ends the test here instead of adding confusing
    // caption mismatches.
    ASSERT_EQ(c.show, PanelContent::Show::Panel);
    EXPECT_EQ(c.name, row.want_name);
    EXPECT_EQ(captions(c.buttons), row.want_buttons);
  }
}

TEST(HudPanelSelection, TouchSoldiersGetTheArmyChipAndNothingIsShownWithoutASelection) {
  BareMatch t;
  // Soldiers only: with a peasant among them the touch layout would show the panel instead, as in
  // the mixed group row above.
  const SelectionView v = view_of({t.unit(0, "warrior", {5, 5})->id, t.unit(0, "warrior", {6, 5})->id,
                                   t.unit(0, "archer", {7, 5})->id},
                                  true);
  PanelContent c = build_panel(t.m, v);
  EXPECT_EQ(c.show, PanelContent::Show::ArmyChip);
  EXPECT_EQ(c.chip_text, "3 selected: 2 Warrior, 1 Archer");

  // The same units seen from the desktop: the count moves to the name line and the summary by kind
  // to the information text. The original view is kept, as its ids are used again below.
  SelectionView desk = v;
  desk.touch = false;
  c = build_panel(t.m, desk);
  EXPECT_EQ(c.name, "3 selected");
  EXPECT_EQ(c.info, "2 Warrior, 1 Archer");

  // Gone ids, a disabled input layer and an empty selection all hide it.
  SelectionView gone = view_of({9999});
  EXPECT_EQ(build_panel(t.m, gone).show, PanelContent::Show::Hidden);
  // The three units are still alive and selected, so only the disabled input can hide the panel.
  desk.enabled = false;
  EXPECT_EQ(build_panel(t.m, desk).show, PanelContent::Show::Hidden);
  // One kind only: no summary.
  Unit* w = t.unit(0, "warrior", {8, 5});
  // Two warriors, one from the first selection and one new, make a group with a single kind.
  c = build_panel(t.m, view_of({v.selected[0], w->id}));
  EXPECT_EQ(c.info, "");
}

TEST(HudPanelSelection, GreyedButtonsFollowTheMatchWithoutReselecting) {
  BareMatch t;
  // Starts with nothing in stock, so every build button that has a price must be grey.
  t.set_res(0, 0, 0, 0, 0);
  Unit* pawn = t.unit(0, "pawn", {5, 5});
  PanelContent c = build_panel(t.m, view_of({pawn->id}));
  // Looks in whatever c holds at the time of the call, so it follows the later reassignments of c.
  // The returned reference ends with the list it came from: look the button up again after each
  // new build_panel.
  auto find = [&](const std::string& prefix) -> PanelButton& {
    for (PanelButton& b : c.buttons) {
      if (b.caption.rfind(prefix, 0) == 0) return b;
    }
    // This records the failure but does not stop the test, so a button still has to be returned;
    // the list must not be empty.
    ADD_FAILURE() << "no button " << prefix;
    return c.buttons.front();
  };
  EXPECT_TRUE(find("House").greyed);
  t.set_res(0, 60, 0, 0, 0);
  // Returns whether any grey flag changed. 60 wood exactly pays for the House, so the first call
  // reports a change; the second, with the same stock, reports none.
  EXPECT_TRUE(regrey(t.m, c.buttons));
  EXPECT_FALSE(find("House").greyed);
  EXPECT_TRUE(find("Castle").greyed);
  EXPECT_FALSE(regrey(t.m, c.buttons));

  // The King greys while he lives and comes back when he dies.
  Building* castle = t.building(0, "castle", {20, 10});
  Unit* king = t.unit(0, "king", {30, 30});
  c = build_panel(t.m, view_of({castle->id}));
  EXPECT_TRUE(find("King").greyed);
  // The panel is not rebuilt: regrey reads the present state of the match into the buttons that
  // already exist.
  t.m.on_killed(*king, nullptr);
  regrey(t.m, c.buttons);
  EXPECT_FALSE(find("King").greyed);

  // Catch greys when the stable fills up, and when the stable is gone.
  Building* stable = t.building(0, "stable", {40, 10});
  c = build_panel(t.m, view_of({stable->id}));
  EXPECT_FALSE(find("Catch").greyed);
  stable->horses = 5;
  regrey(t.m, c.buttons);
  EXPECT_TRUE(find("Catch").greyed);
  // Emptied before it is removed, so that the grey afterwards can come only from the missing
  // building and not from a full stable.
  stable->horses = 0;
  t.m.remove_entity(stable->id);
  regrey(t.m, c.buttons);
  EXPECT_TRUE(find("Catch").greyed);
}

TEST(HudPanelSelection, ResearchUnderWayAtAnotherArmoryIsGreyedEverywhere) {
  BareMatch t;
  // Plenty of everything, so no upgrade is grey because of its price.
  t.set_res(0, 1000, 1000, 1000, 1000);
  Building* a = t.building(0, "armory", {10, 10});
  Building* b = t.building(0, "armory", {20, 10});
  Building* enemy = t.building(1, "armory", {30, 10});
  enemy->queue.push_back(QueueEntry{"", "bows", 30.0, 30.0});
  // Built before any forging of ours begins and not rebuilt until the research is done; in
  // between, only regrey may change its flags.
  PanelContent second = build_panel(t.m, view_of({b->id}));
  EXPECT_FALSE(second.buttons[0].greyed);
  EXPECT_FALSE(second.buttons[1].greyed);  // the enemy's research is not ours

  // Applies the command at once, without the queue and a tick. Button 0 is blades; value() throws
  // if the button yields no command.
  t.m._apply(command_for(t.m, build_panel(t.m, view_of({a->id})).buttons[0], {}).value());
  ASSERT_EQ(a->queue.size(), 1u);
  regrey(t.m, second.buttons);
  EXPECT_TRUE(second.buttons[0].greyed);   // blades: forging at the first armory
  EXPECT_FALSE(second.buttons[1].greyed);  // bows: only the enemy forges it
  // Done: owned, still greyed; the caption changes with the next rebuild (the key counts upgrades).
  const std::string key = build_panel(t.m, view_of({b->id})).key;
  // Stands in for finished research: the entry leaves the queue and the upgrade is owned.
  a->queue.clear();
  t.m.players[0].upgrades.insert("blades");
  const PanelContent after = build_panel(t.m, view_of({b->id}));
  EXPECT_NE(after.key, key);
  EXPECT_EQ(after.buttons[0].caption, "Iron Blades\n✔");
  EXPECT_TRUE(after.buttons[0].greyed);
}

TEST(HudPanelSelection, AutoCaptionFollowsTheFlagWhenALateCommandLands) {
  BareMatch t;
  Building* house = t.building(0, "house", {10, 10});
  const SelectionView v = view_of({house->id});
  PanelContent c = build_panel(t.m, v);
  // Pins the place of the Auto button before its index is relied on.
  ASSERT_EQ(c.buttons[1].act, PanelAct::Auto);
  EXPECT_EQ(c.buttons[1].caption, "Auto: ON");
  const std::string before = c.key;
  // The command waits in the queue (a network turn): the refreshes in between keep the old key.
  t.m.issue_command(command_for(t.m, c.buttons[1], {}).value());
  // The flag changes only when the command is carried out, so a refresh before the tick must
  // neither rebuild the buttons nor show the new caption early.
  EXPECT_EQ(build_panel(t.m, v).key, before);
  t.tick();
  ASSERT_FALSE(house->auto_pawns);
  c = build_panel(t.m, v);
  EXPECT_NE(c.key, before);
  EXPECT_EQ(c.buttons[1].caption, "Auto: off");
}

TEST(HudPanelSelection, KeyChangesWithEverythingThatRebuildsTheButtons) {
  BareMatch t;
  Building* tower = t.building(0, "tower", {10, 10});
  // Created before the first key is taken, so the last step changes only the selection and not the
  // units in the match.
  Unit* pawn = t.unit(0, "pawn", {4, 4});
  SelectionView v = view_of({tower->id});
  const std::string base = build_panel(t.m, v).key;
  // The exact text is pinned, so any change to the key's format or to the defaults in the view
  // shows up here.
  EXPECT_EQ(base, "2:1::village:0:0:true:0");
  // The steps capture by reference and pile up on the same tower, match and view. Each key is
  // compared with the one just before it, so every step has to change the key by itself. Nothing
  // is ticked, so the made-up queue entry is never worked on.
  std::vector<std::function<void()>> changes = {
      [&] { tower->garrison.push_back(GarrisonEntry{"archer", 50.0, false}); },
      [&] { tower->queue.push_back(QueueEntry{"x", "", 1.0, 1.0}); },
      [&] { t.m.players[0].upgrades.insert("bows"); },
      [&] { v.build_tab = "army"; },
      [&] { v.place_kind = "well"; },
      [&] { v.selected.push_back(pawn->id); },
  };
  std::string last = base;
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    const std::string k = build_panel(t.m, v).key;
    EXPECT_NE(k, last);
    last = k;
  }
}

TEST(HudPanelSelection, PressesIssueTheRightCommandsAndNothingForAGoneBuilding) {
  BareMatch t;
  t.set_res(0, 1000, 1000, 1000, 1000);
  Building* house = t.building(0, "house", {10, 10});
  Unit* p1 = t.unit(0, "pawn", {4, 4});
  Unit* p2 = t.unit(0, "pawn", {5, 4});
  Unit* w = t.unit(0, "warrior", {6, 4});
  Unit* enemy = t.unit(1, "pawn", {7, 4});

  PanelContent c = build_panel(t.m, view_of({house->id}));
  // No selected units are passed: a building's button carries its own target.
  auto pawn_cmd = command_for(t.m, c.buttons[0], {});
  ASSERT_TRUE(pawn_cmd.has_value());
  EXPECT_EQ(pawn_cmd->get_string("type", ""), "pawn");
  // The default of -1 makes a missing target fail the check.
  EXPECT_EQ(pawn_cmd->get_int("target", -1), house->id);
  t.m._apply(*pawn_cmd);
  EXPECT_EQ(house->pawn_orders, 1);

  // Stop: the command "stop" with peasants only; soldiers hold through Controls instead.
  PanelButton stop;
  stop.act = PanelAct::Stop;
  // Three peasants go in and two ids come out, since the enemy's peasant is dropped.
  auto s = command_for(t.m, stop, {p1, p2, enemy});
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->get_string("type", ""), "stop");
  EXPECT_EQ(s->get("ids").size(), 2u);
  // One soldier among the units is enough for no command at all.
  EXPECT_FALSE(command_for(t.m, stop, {p1, w}).has_value());

  PanelButton mount;
  mount.act = PanelAct::Mount;
  mount.target = house->id;
  // Without selected units the command asks for any walker. The button is made by hand and the
  // house only has to exist as its target.
  EXPECT_EQ(command_for(t.m, mount, {})->get_string("walker", ""), "any");
  // Controls-only buttons issue nothing; a building gone this frame issues nothing.
  PanelButton move = c.buttons.back();
  // Move closes the row of a human house, after Peasant, Auto and Rally.
  EXPECT_EQ(move.act, PanelAct::Move);
  EXPECT_FALSE(command_for(t.m, move, {}).has_value());
  t.m.remove_entity(house->id);
  // The same button gave a command above: the target is looked up at each press, so an outdated
  // panel does no harm.
  EXPECT_FALSE(command_for(t.m, c.buttons[0], {}).has_value());
}

}  // namespace
}  // namespace ewt
