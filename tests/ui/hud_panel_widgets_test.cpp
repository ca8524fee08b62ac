// The panel's widgets over time: rebuilt only when the key changes, greyed
// states and the building's text followed on every refresh, presses routed
// from the real buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "platform/gui_layer.h"
#include "sim/bare_match.h"
#include "ui/hud_selection_panel.h"
#include "ui/powers_column.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

using test::BareMatch;

// Stands in for the real controls: a panel button that asks for something leaves a line of text
// here, in call order, and nothing else happens. Comparing the whole log therefore checks both
// which calls came and their sequence. Only start_place keeps its argument; the entity id given to
// start_move is dropped.
struct Calls : PanelControls {
  std::vector<std::string> log;
  void try_place_at_ghost() override { log.push_back("try_place"); }
  void turn_ghost() override { log.push_back("turn_ghost"); }
  void cancel_place() override { log.push_back("cancel_place"); }
  void start_place(const std::string& kind) override { log.push_back("start_place " + kind); }
  void start_move(EntityId) override { log.push_back("start_move"); }
  void hold() override { log.push_back("hold"); }
  void retreat() override { log.push_back("retreat"); }
  void set_rally_mode() override { log.push_back("rally_mode"); }
  void clear_selection() override { log.push_back("clear_selection"); }
};

class HudPanelWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id gives each running test process its own folder, so one process's TearDown
    // cannot delete files another is still using.
    root_ = std::filesystem::temp_directory_path() / ("ewt_panel_widgets_" + std::to_string(getpid()));
    std::filesystem::create_directories(root_);
    assets_ = std::make_unique<Assets>(root_.string());
    register_builtin_assets(*assets_);
    Ui::init(assets_.get());
    Art::init(*assets_);
    panel_ = std::make_unique<SelectionPanel>(t_.m, calls_);
    panel_->build(layer_.base());
    panel_->toast = [this](const std::string& s) { toasts_.push_back(s); };
  }
  void TearDown() override {
    panel_.reset();
    // Ui was handed a raw pointer to assets_, which dies with the fixture, so the pointer is taken
    // back while the assets still exist. The panel goes first, before anything it was built from.
    Ui::init(nullptr);
    std::error_code ec;
    // With an error code passed in, a failed removal is ignored instead of throwing out of
    // TearDown.
    std::filesystem::remove_all(root_, ec);
  }
  // Forces a rebuild even if the key would be unchanged, so look buttons up again after calling
  // this rather than keeping older pointers.
  void select(std::vector<EntityId> ids) {
    view_.selected = std::move(ids);
    panel_->force_rebuild();
    panel_->refresh(view_);
  }
  // The standing button whose caption begins with the text.
  gui::Button* button(const std::string& prefix) {
    for (auto& ref : panel_->buttons) {
      // rfind with position 0 tries only the start of the caption, making this a prefix test:
      // "Auto" finds both "Auto: ON" and "Auto: off". Entries can be null and are skipped.
      if (gui::Button* b = ref.get(); b != nullptr && b->text.rfind(prefix, 0) == 0) return b;
    }
    return nullptr;
  }
  size_t index_of(const std::string& prefix) {
    for (size_t i = 0; i < panel_->buttons.size(); ++i) {
      if (gui::Button* b = panel_->buttons[i].get(); b != nullptr && b->text.rfind(prefix, 0) == 0) return i;
    }
    // A miss gives the size of the list, one past the last valid index, not a negative number.
    return panel_->buttons.size();
  }

  std::filesystem::path root_;
  std::unique_ptr<Assets> assets_;
  BareMatch t_;
  Calls calls_;
  gui::GuiLayer layer_;
  std::unique_ptr<SelectionPanel> panel_;
  SelectionView view_;
  std::vector<std::string> toasts_;
};

TEST_F(HudPanelWidgets, AnAffordableKindCanBePressedWithoutReselecting) {
  t_.set_res(0, 0, 0, 0, 0);
  select({t_.unit(0, "pawn", {5, 5})->id});
  ASSERT_NE(button("House"), nullptr);
  EXPECT_TRUE(button("House")->disabled);
  // A greyed button refuses the press: it returns false and the log stays empty.
  EXPECT_FALSE(panel_->press(index_of("House")));
  EXPECT_TRUE(calls_.log.empty());
  const gui::Button* before = button("House");
  t_.set_res(0, 60, 0, 0, 0);
  panel_->refresh(view_);  // the 0.2 s refresh: same key, same widgets
  // Comparing addresses shows that the refresh changed the existing widget in place. An equal
  // caption alone would also pass after a rebuild.
  EXPECT_EQ(button("House"), before);
  EXPECT_FALSE(button("House")->disabled);
  EXPECT_TRUE(panel_->press(index_of("House")));
  EXPECT_EQ(calls_.log, std::vector<std::string>{"start_place house"});
}

TEST_F(HudPanelWidgets, TabsRebuildAtOnceAndKeepTheirValue) {
  select({t_.unit(0, "pawn", {5, 5})->id});
  ASSERT_NE(button("Army"), nullptr);
  EXPECT_TRUE(button("Village")->button_pressed);
  // No refresh follows, so the checks below hold only if the press itself swaps the buttons.
  panel_->press(index_of("Army"));
  EXPECT_EQ(panel_->build_tab, "army");
  EXPECT_NE(button("Barracks"), nullptr);
  EXPECT_EQ(button("House"), nullptr);
  EXPECT_TRUE(button("Army")->button_pressed);
  // Another peasant later: still the army tab.
  select({t_.unit(0, "pawn", {6, 5})->id});
  EXPECT_NE(button("Barracks"), nullptr);
}

TEST_F(HudPanelWidgets, AutoCaptionAndBuildingTextFollowTheMatch) {
  Building* house = t_.building(0, "house", {10, 10});
  t_.m.players[0].pop_cap = 10;
  select({house->id});
  ASSERT_NE(button("Auto"), nullptr);
  EXPECT_EQ(button("Auto")->text, "Auto: ON");
  panel_->press(index_of("Auto"));
  panel_->refresh(view_);  // the command has not been applied yet
  EXPECT_EQ(button("Auto")->text, "Auto: ON");
  // The press only queued a command. This tick applies it, and the refresh after it brings the new
  // state into the caption.
  t_.tick();
  panel_->refresh(view_);
  EXPECT_EQ(button("Auto")->text, "Auto: off");
  EXPECT_EQ(panel_->sel_info->text, "Auto is off");
  // Set directly on the building, past the command queue, so no tick is needed. With Auto on and
  // no resources, the text names the shortfall: 40 needed, 0 held.
  house->auto_pawns = true;  // the text moves on without a rebuild
  t_.set_res(0, 0, 0, 0, 0);
  panel_->refresh(view_);
  EXPECT_EQ(panel_->sel_info->text, "Stopped: need 40 food (have 0)");

  panel_->press(index_of("Rally"));
  EXPECT_EQ(toasts_, std::vector<std::string>{"Tap where new units should go"});
  // The building goes: its buttons do nothing.
  calls_.log.clear();
  t_.m.remove_entity(house->id);
  // Emptied together with the log, so that the checks below count only what the presses in the
  // loop cause.
  t_.m.command_queue.clear();
  for (size_t i = 0; i < panel_->buttons.size(); ++i) panel_->press(i);
  EXPECT_TRUE(calls_.log.empty());
  // Buttons act by two routes, the controls object and the match's command queue, so both must
  // stay empty.
  EXPECT_TRUE(t_.m.command_queue.empty());
  panel_->refresh(view_);
  // The view still lists the removed id; the refresh has to notice that nothing stands behind it
  // and hide the panel.
  EXPECT_FALSE(panel_->shown());
}

TEST_F(HudPanelWidgets, CloseLeavesPlacementAndClearsTheSelection) {
  select({t_.unit(0, "pawn", {5, 5})->id});
  ASSERT_TRUE(panel_->close_button);
  EXPECT_EQ(panel_->close_button->tooltip, "Close (Esc)");
  panel_->close_button->press();
  // The order counts: placement is cancelled before the selection is cleared.
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"cancel_place", "clear_selection"}));
}

TEST_F(HudPanelWidgets, PowerButtonsFollowHonourAndCooldownEveryFrame) {
  PowersColumn col(t_.m);
  col.build(layer_.base());
  gui::Button* horn = col.power_buttons["horn"].get();
  ASSERT_NE(horn, nullptr);
  col.update(false, false);
  EXPECT_FALSE(horn->visible);
  // Exactly the price shown in the caption, so having just enough must leave the button enabled.
  t_.m.players[0].honour = 60;
  col.update(true, false);
  EXPECT_TRUE(horn->visible);
  EXPECT_FALSE(horn->disabled);
  EXPECT_EQ(horn->text, "War Horn\n60 hon");
  horn->press();
  t_.tick();
  col.update(true, false);
  // The honour is spent once the tick has run: 60 - 60 = 0. The caption then gives the cooldown in
  // place of the name and price.
  EXPECT_EQ(t_.m.players[0].honour, 0);
  EXPECT_TRUE(horn->disabled);
  EXPECT_EQ(horn->text, "30s");
  // A greyed button issues nothing.
  horn->press();
  EXPECT_TRUE(t_.m.command_queue.empty());
}

}  // namespace
}  // namespace ewt
