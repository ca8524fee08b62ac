// Presses: which go to the match as Commands, which to the input layer, and
// that greyed buttons and buttons of a vanished building do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/bare_match.h"
#include "ui/hud_actions.h"

namespace ewt {
namespace {

using test::BareMatch;

// Builds panels from a selection of entity ids, presses their buttons and checks the two places an
// effect can land. Commands end up in the match's command_queue, which queued() flattens to one
// string, while input-layer calls are logged as text by RecordingControls. The usual path is
// SelectionView to build_panel, find() to pick a button from the content, then press_button with
// the match, the controls and the current tab. Because content is built before the press, a test
// can change resources or remove an entity in between.
struct RecordingControls : PanelControls {
  std::vector<std::string> calls;
  void try_place_at_ghost() override { calls.push_back("try_place"); }
  void turn_ghost() override { calls.push_back("turn_ghost"); }
  void cancel_place() override { calls.push_back("cancel_place"); }
  void start_place(const std::string& kind) override { calls.push_back("start_place " + kind); }
  void start_move(EntityId b) override { calls.push_back("start_move " + std::to_string(b)); }
  void hold() override { calls.push_back("hold"); }
  void retreat() override { calls.push_back("retreat"); }
  void set_rally_mode() override { calls.push_back("rally_mode"); }
  void clear_selection() override { calls.push_back("clear_selection"); }
};

// Joins the queue into one string, with the walker or key after a colon: recruiting a pawn reads
// "recruit:pawn". An empty queue gives "", and a second command would add a comma, so comparing
// with one name also proves that nothing else was queued.
std::string queued(const Match& m) {
  std::string out;
  for (const Value& c : m.command_queue) {
    if (!out.empty()) out += ",";
    out += c.get_string("type", "?");
    if (c.has("walker")) out += ":" + c.get_string("walker", "");
    if (c.has("key")) out += ":" + c.get_string("key", "");
  }
  return out;
}

// Returns the first match, or null. The pointer goes into c.buttons, so the content must outlive
// it.
const PanelButton* find(const PanelContent& c, PanelAct act) {
  for (const PanelButton& b : c.buttons) {
    if (b.act == act) return &b;
  }
  return nullptr;
}

// A row fills either call or command and leaves the other "", which means that side must stay
// untouched.
struct RouteCase {
  std::string building;  // "" selects units
  PanelAct act;
  std::string call;    // expected input-layer call, or ""
  std::string command; // expected queued command, or ""
  bool rebuild;
};

TEST(HudPanelActions, EachButtonGoesWhereItBelongs) {
  const std::vector<RouteCase> table = {
      {"house", PanelAct::Pawn, "", "pawn", false},
      {"house", PanelAct::Auto, "", "auto", true},
      {"house", PanelAct::Rally, "rally_mode", "", false},
      {"house", PanelAct::Move, "start_move", "", false},
      {"castle", PanelAct::Hero, "", "hero", false},
      {"armory", PanelAct::Research, "", "research:blades", false},
      {"armory", PanelAct::Recruit, "", "recruit:pawn", false},
      {"stable", PanelAct::Mount, "", "recruit:any", false},
      {"stable", PanelAct::Catch, "", "horses", false},
      {"stable", PanelAct::Turn, "", "turn", false},
      {"tower", PanelAct::Release, "", "release", true},
      {"", PanelAct::Retreat, "retreat", "", false},
      {"", PanelAct::Stop, "hold", "", false},
      {"", PanelAct::Place, "start_place castle", "", false},
  };
  for (const RouteCase& row : table) {
    SCOPED_TRACE(row.building + " " + std::to_string(static_cast<int>(row.act)));
    BareMatch t;
    // Plenty of everything, so that no button is refused for its cost.
    t.set_res(0, 1000, 1000, 1000, 1000);
    SelectionView v;
    if (row.building.empty()) {
      // The warrior matters for Stop: with a soldier selected it becomes a hold() call, while a
      // lone pawn gets a queued stop, as the next test shows.
      v.selected = {t.unit(0, "warrior", {5, 5})->id, t.unit(0, "pawn", {6, 5})->id};
    } else {
      Building* b = t.building(0, row.building, {10, 10});
      // Gives the tower row somebody to release.
      b->garrison.push_back(GarrisonEntry{"archer", 50.0, false});
      v.selected = {b->id};
    }
    const PanelContent c = build_panel(t.m, v);
    const PanelButton* b = find(c, row.act);
    ASSERT_NE(b, nullptr);
    RecordingControls rc;
    std::string tab = "village";
    const PressResult r = press_button(t.m, rc, *b, live_selection(t.m, v), tab);
    EXPECT_TRUE(r.acted);
    EXPECT_EQ(r.rebuild, row.rebuild);
    EXPECT_EQ(queued(t.m), row.command);
    const std::string call = rc.calls.empty() ? "" : rc.calls.front();
    // Compares only the start, because start_move appends an entity id. With an empty row.call
    // this passes whatever was logged, so the count below is what catches an unwanted call.
    EXPECT_EQ(call.substr(0, row.call.size()), row.call);
    EXPECT_EQ(rc.calls.size(), row.call.empty() ? 0u : 1u);
  }
}

TEST(HudPanelActions, PeasantsStopByCommandTabsSwitchAndRallyAsksForATap) {
  BareMatch t;
  Unit* p = t.unit(0, "pawn", {5, 5});
  SelectionView v;
  v.selected = {p->id};
  const PanelContent c = build_panel(t.m, v);
  RecordingControls rc;
  std::string tab = "village";
  press_button(t.m, rc, *find(c, PanelAct::Stop), live_selection(t.m, v), tab);
  EXPECT_EQ(queued(t.m), "stop");
  EXPECT_TRUE(rc.calls.empty());

  // The index relies on the Army tab being the second button, hence the caption check before the
  // press.
  const PanelButton& army = c.buttons[1];
  ASSERT_EQ(army.caption, "Army");
  const PressResult r = press_button(t.m, rc, army, {}, tab);
  EXPECT_EQ(tab, "army");
  EXPECT_TRUE(r.rebuild);
  EXPECT_EQ(r.sound, "click");

  Building* house = t.building(0, "house", {10, 10});
  v.selected = {house->id};
  // The temporary panel lives until the end of the full expression, so the pointer from find() is
  // still valid during the press.
  EXPECT_EQ(press_button(t.m, rc, *find(build_panel(t.m, v), PanelAct::Rally), {}, tab).toast,
            "Tap where new units should go");
}

TEST(HudPanelActions, GreyedAndOrphanedButtonsDoNothing) {
  BareMatch t;
  t.set_res(0, 0, 0, 0, 0);
  Unit* p = t.unit(0, "pawn", {5, 5});
  Building* house = t.building(0, "house", {10, 10});
  SelectionView v;
  v.selected = {p->id};
  PanelContent c = build_panel(t.m, v);
  // Points into c.buttons and must not be used once c is assigned again below.
  const PanelButton* house_btn = nullptr;
  for (const PanelButton& b : c.buttons) {
    if (b.arg == "house") house_btn = &b;
  }
  ASSERT_NE(house_btn, nullptr);
  RecordingControls rc;
  std::string tab = "village";
  EXPECT_FALSE(press_button(t.m, rc, *house_btn, {}, tab).acted);
  EXPECT_TRUE(rc.calls.empty());
  // Affordable now: the same standing button works.
  t.set_res(0, 60, 0, 0, 0);
  // The panel is not rebuilt after the resources change, so the press has to judge the cost from
  // the match as it is now.
  EXPECT_TRUE(press_button(t.m, rc, *house_btn, {}, tab).acted);
  EXPECT_EQ(rc.calls, std::vector<std::string>{"start_place house"});

  v.selected = {house->id};
  c = build_panel(t.m, v);
  // Removed after the panel was built: its buttons now outlive the building they act on.
  t.m.remove_entity(house->id);
  rc.calls.clear();
  for (const PanelButton& b : c.buttons) EXPECT_FALSE(press_button(t.m, rc, b, {}, tab).acted) << b.caption;
  EXPECT_TRUE(rc.calls.empty());
  EXPECT_TRUE(t.m.command_queue.empty());

  press_close(rc);
  // Vector equality also fixes the order, cancel before clear. The extra parentheses keep the
  // macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(rc.calls, (std::vector<std::string>{"cancel_place", "clear_selection"}));
}

}  // namespace
}  // namespace ewt
