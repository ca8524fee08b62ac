// The pause menus, saving from them, confirmations and the result panels.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "sim/match_hooks.h"

namespace ewt::test {
namespace {

// A story step that refuses saving; can_save() is the answer the menu test depends on.
class NoSaveStory : public StoryBase {
 public:
  std::string step_key() const override { return "move"; }
  bool can_save() const override { return false; }
  Value save_state() const override { return Value(); }
};

// A slot whose disk fails, or works.
class ScriptedSlot : public SaveSlotBase {
 public:
  // The answer is what save_now() returns: empty means the save worked, any other text is the
  // reason shown to the player.
  explicit ScriptedSlot(std::string answer) : answer_(std::move(answer)) {}
  // Both ways of saving raise the same counter, so a test that expects one write also catches an
  // extra one made through here.
  void write(Match&, bool) override { ++writes; }
  std::string save_now(Match&) override {
    ++writes;
    return answer_;
  }
  void remove() override {}
  int writes = 0;

 private:
  std::string answer_;
};

TEST(HudMenu, OfflineMenuPausesAndASurrenderEndsUnpausedWithTheResult) {
  HudRig r;
  r.hud->toggle_pause();
  EXPECT_TRUE(r.m.paused);
  ASSERT_NE(r.hud->pause_panel(), nullptr);
  for (const char* c : {"Resume", "Save Game", "Save & Main Menu", "Restart", "Quit to Main Menu", "Surrender"})
    EXPECT_NE(r.modal_button(c), nullptr) << c;
  // Opens the confirmation and does not yet end the match. The second press uses the same caption
  // but reaches the other button, because modal_button() looks only in the topmost panel.
  r.press("Surrender");
  ASSERT_NE(r.hud->confirm_panel(), nullptr);
  r.press("Surrender");  // the confirmation's button lies on top
  EXPECT_TRUE(r.m.game_over);
  EXPECT_FALSE(r.m.paused);
  EXPECT_EQ(r.hud->pause_panel(), nullptr);
  ASSERT_NE(r.hud->result_panel.get(), nullptr);
  auto* title = dynamic_cast<gui::Label*>(r.hud->result_panel->find("modal_title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Defeat");
  r.press("Play Again");
  EXPECT_EQ(r.starters, (std::vector<std::string>{"restart"}));
}

TEST(HudMenu, EscClosingTheMenuBeforeTheConfirmationDoesNotReopenIt) {
  HudRig r;
  r.hud->toggle_pause();
  r.press("Surrender");
  // Leaves the confirmation open over a running match. Confirming must then close without toggling
  // the pause again, which would reopen the menu and stop the match.
  r.hud->toggle_pause();  // Esc: the menu closes, the confirmation stays
  EXPECT_FALSE(r.m.paused);
  ASSERT_NE(r.hud->confirm_panel(), nullptr);
  r.press("Surrender");
  EXPECT_EQ(r.hud->pause_panel(), nullptr);
  EXPECT_FALSE(r.m.paused);
  EXPECT_TRUE(r.m.game_over);
}

TEST(HudMenu, OnlineMenuNeverStopsTheMatch) {
  HudRig r;
  // Giving the match net slots is what makes the menu treat it as online.
  r.m.net_slots.resize(2);
  r.hud->toggle_pause();
  EXPECT_FALSE(r.m.paused);
  for (const char* c : {"Resume", "Surrender", "Leave match"}) EXPECT_NE(r.modal_button(c), nullptr) << c;
  EXPECT_EQ(r.modal_button("Save Game"), nullptr);
  r.press("Leave match");
  r.press("Leave");
  // The callback only records the request, so the rig lives on and can show a result next.
  EXPECT_EQ(r.starters, (std::vector<std::string>{"go_title"}));
  r.hud->show_result(true);
  EXPECT_NE(r.modal_button("Watch"), nullptr);
  r.press("Watch");
  EXPECT_EQ(r.hud->result_panel.get(), nullptr);
}

TEST(HudMenu, SaveSaysWhyNothingWasWrittenAndStays) {
  struct Case {
    const char* what;
    std::function<void(Match&)> prepare;
    std::string toast;
  };
  // One case for each cause of refusal: the story forbids it, the slot reports an error, or the
  // match has ended. The slot's own message must reach the toast unchanged.
  const Case cases[] = {
      {"tutorial", [](Match& m) { m.story = std::make_unique<NoSaveStory>(); }, "Can't save right now"},
      {"failing disk", [](Match& m) { m.save_slot = std::make_unique<ScriptedSlot>("Save failed: disk full"); },
       "Save failed: disk full"},
      {"finished match", [](Match& m) { m.game_over = true; }, "Can't save: the match is over"},
  };
  for (const Case& c : cases) {
    for (const char* button : {"Save Game", "Save & Main Menu"}) {
      // A fresh rig for each button, so neither a toast nor an open panel carries over from the
      // previous pass.
      HudRig r;
      c.prepare(r.m);
      r.hud->toggle_pause();
      // Opening the menu may have made sounds; only the refusal's own error should be counted.
      r.sounds.clear();
      r.press(button);
      EXPECT_EQ(r.hud->toast_text(), c.toast) << c.what << " / " << button;
      EXPECT_EQ(r.said("error"), 1) << c.what;
      EXPECT_TRUE(r.starters.empty()) << c.what << ": the match must stay";
      EXPECT_NE(r.hud->pause_panel(), nullptr);
    }
  }
}

TEST(HudMenu, ASaveThatWorksSaysSoOrLeaves) {
  HudRig r;
  auto slot = std::make_unique<ScriptedSlot>("");
  // Kept before ownership moves to the match, which holds the slot for the rest of the test.
  ScriptedSlot* s = slot.get();
  r.m.save_slot = std::move(slot);
  r.hud->toggle_pause();
  r.press("Save Game");
  EXPECT_EQ(r.hud->toast_text(), Hud::SAVED_TEXT);
  EXPECT_EQ(s->writes, 1);
  r.press("Save & Main Menu");
  EXPECT_EQ(r.starters, (std::vector<std::string>{"go_title"}));
}

TEST(HudMenu, ANewResultPanelReplacesTheOpenOne) {
  HudRig r;
  r.hud->show_tutorial_done();
  // A weak handle: it tests false once the panel has been freed, which is why a step runs before
  // the check.
  gui::WidgetRef<> first = r.hud->result_panel;
  ASSERT_TRUE(first);
  r.hud->show_result(true);
  r.step();
  EXPECT_FALSE(first);  // closed, not left open without a reference
  ASSERT_TRUE(r.hud->result_panel);
  int modals = 0;
  // Panels already being freed do not count as open.
  for (auto& c : r.hud->layer.base().children()) modals += c->name == "modal" && !c->freeing();
  EXPECT_EQ(modals, 1);
  r.press("Main Menu");
  EXPECT_EQ(r.starters, (std::vector<std::string>{"go_title"}));
}

TEST(HudMenu, ModalShadeTakesPointerAndTouchButNotKeys) {
  HudRig r;
  r.hud->toggle_pause();
  // A point near the bottom left corner, over the shade. The mouse pair and the touch pair stop
  // there, and of the five events only the key gets through.
  r.input.inject(InputEvent::mouse_button(MouseButton::Left, true, {20, 700}));
  r.input.inject(InputEvent::mouse_button(MouseButton::Left, false, {20, 700}));
  r.input.inject(InputEvent::touch_down(0, {20, 700}));
  r.input.inject(InputEvent::touch_up(0, {20, 700}));
  r.input.inject(InputEvent::key_event(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
  r.step();
  EXPECT_EQ(r.world_events, 1);  // only the key
}

}  // namespace
}  // namespace ewt::test
