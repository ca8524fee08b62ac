// The HUD frame: texts, scale and layout, the group buttons, the idle entry,
// the Attack button's aim, objectives, map and cut-scene modes, messages and
// the hint arrow's targets.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "sim/unit.h"
#include "ui/hud_attack_button.h"
#include "ui/hud_minimap_frame.h"
#include "ui/hud_text.h"

namespace ewt::test {
namespace {

TEST(HudTexts, ClocksCooldownsPingsAndGroups) {
  // Cooldowns round up, so 12.2 shows 13 while an exact 12.0 stays 12. The clock rounds down
  // instead: 125.9 becomes 125 s, which is 2:05.
  EXPECT_EQ(HudText::cooldown(12.2), "13s");
  EXPECT_EQ(HudText::cooldown(12.0), "12s");
  EXPECT_EQ(HudText::clock(125.9), "2:05");
  // A negative or NaN time falls back to zero rather than reaching the minute arithmetic.
  EXPECT_EQ(HudText::clock(-4), "0:00");
  EXPECT_EQ(HudText::clock(std::nan("")), "0:00");
  struct Ping {
    int ms;
    Color c;
  };
  // Both sides of each limit: good ends at 119, fair covers 120 to 249, bad starts at 250.
  for (Ping p : {Ping{119, HudText::PING_GOOD}, Ping{120, HudText::PING_FAIR}, Ping{249, HudText::PING_FAIR},
                 Ping{250, HudText::PING_BAD}})
    EXPECT_EQ(HudText::ping_color(p.ms), p.c) << p.ms;
  EXPECT_EQ(HudText::ping(87), "Ping 87 ms");
  EXPECT_EQ(HudText::ping(0), "Ping ...");
  EXPECT_EQ(HudText::group(1, 6), "1\u00b76");
  EXPECT_EQ(HudText::group(2, 0), "2");
  EXPECT_FALSE(HudText::group_hold_saves(449));
  EXPECT_TRUE(HudText::group_hold_saves(450));
  PlayerState ps;
  ps.gathered = 1234;
  ps.kills = 7;
  ps.losses = 3;
  EXPECT_EQ(HudText::stats(ps, 125.9), "Gathered 1234   Kills 7   Losses 3   Time 2:05");
}

TEST(HudScale, TheSettingTheDeviceAndTheViewWidth) {
  struct Case {
    double ui_size;
    bool mobile;
    double short_px, dpi;
    Vec2 view;
    double want;
  };
  // A ui_size of 0 leaves the choice to the device, otherwise it is the wanted scale. The view
  // width caps the result at width / 1110: a width of 1443 allows 1.3, so a wish of 1.5 drops to
  // 1.3. A width of 1000 would give 0.9, but the scale does not go below 1.
  const Case cases[] = {
      {0.0, false, 0, 0, {1280, 720}, 1.0},
      {0.0, true, 1080, 400, {2400, 1080}, 1.5},   // a 2.7 inch short side
      {0.0, true, 1600, 300, {2560, 1600}, 1.2},   // a tablet
      {0.0, true, 1080, 400, {1000, 600}, 1.0},    // below 1110 px the scale stays 1
      {1.5, false, 0, 0, {1110 * 1.5, 900}, 1.5},
      {1.5, false, 0, 0, {1110 * 1.3, 900}, 1.3},
      {1.25, false, 0, 0, {1000, 700}, 1.0},
      {1.5, true, 1080, 0, {2400, 1080}, 1.5},     // density 0 counts as 1
  };
  for (const Case& c : cases) {
    HudEnv env;
    env.ui_size = [&c] { return c.ui_size; };
    env.mobile = c.mobile;
    env.screen_short_px = c.short_px;
    env.screen_dpi = c.dpi;
    EXPECT_NEAR(env.hud_scale(c.view), c.want, 1e-9) << c.ui_size << " " << c.view.x;
  }
}

TEST(HudLayout, CornerBlocksNeitherOverlapNorLeaveTheView) {
  struct View {
    Vec2 size;
    bool touch;
  };
  for (View v : {View{{1280, 720}, false}, View{{1920, 1080}, false}, View{{1110, 624}, false},
                 View{{2400, 1080}, true}, View{{1280, 720}, true}}) {
    // 0.0 is the automatic size; with five views this makes twenty separate rigs.
    for (double size : {0.0, 1.0, 1.25, 1.5}) {
      HudRig r(v.size, [&](HudEnv& e) {
        e.touchscreen = v.touch;
        e.ui_size = [size] { return size; };
      });
      r.fake.army = true;  // the wheel shows
      r.hud->set_objectives("Village", {{"a", "Gather 200 wood for the new houses", false}, {"b", "Train 4 warriors", true}});
      r.step();
      std::vector<std::pair<std::string, Rect>> blocks;
      for (const char* n : {"resource_bar", "groups", "objectives", "minimap", "menu", "unit_tree", "quick_bar", "wheel"}) {
        gui::Widget* w = r.hud->named(n);
        // A block that is missing or hidden in this layout is skipped, so one list of names serves
        // both desktop and touch.
        if (w && w->visible_in_tree()) blocks.emplace_back(n, w->global_rect());
      }
      const std::string where = std::to_string(int(v.size.x)) + "x" + std::to_string(int(v.size.y)) +
                                (v.touch ? " touch" : "") + " size " + std::to_string(size);
      for (auto& [n, rect] : blocks) {
        EXPECT_GE(rect.x, 0) << n << " " << where;
        EXPECT_GE(rect.y, 0) << n << " " << where;
        EXPECT_LE(rect.right(), v.size.x + 1e-6) << n << " " << where;
        EXPECT_LE(rect.bottom(), v.size.y + 1e-6) << n << " " << where;
      }
      // Starting j at i + 1 compares each pair once and never a block with itself.
      for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j)
          EXPECT_FALSE(blocks[i].second.intersects(blocks[j].second)) << blocks[i].first << " / " << blocks[j].first << " " << where;
      // The root always covers the view exactly.
      gui::Widget* root = r.hud->root.get();
      // The root's rect is in unscaled units, so it shrinks as the scale grows: a 1920 px view at
      // scale 1.25 needs a root 1536 wide.
      EXPECT_NEAR(root->rect.w * root->scale, v.size.x, 1e-6) << where;
      EXPECT_NEAR(root->rect.h * root->scale, v.size.y, 1e-6) << where;
    }
  }
}

TEST(HudGroups, AHoldSavesATapSelectsAndEachTouchActsOnce) {
  HudRig r;
  gui::Button* g1 = r.hud->group_buttons[1].get();
  ASSERT_NE(g1, nullptr);
  Vec2 c = r.centre(g1);
  // Press and release go in separate steps so that the clock can move between them.
  r.input.inject(InputEvent::touch_down(0, c));
  r.step();
  r.now_ms += 600;  // held 0.6 s on the unscaled clock
  r.input.inject(InputEvent::touch_up(0, c));
  r.step();
  // Comparing the whole list, not a count, also proves that the release after a long hold does not
  // select the group as well.
  EXPECT_EQ(r.fake.calls, (std::vector<std::string>{"save_group 1"}));
  // The 6 is the size the fake stores on saving; the caption picks it up without the test touching
  // the button's text.
  EXPECT_EQ(g1->text, "1\u00b76");
  r.tap(g1);
  EXPECT_EQ(r.fake.count("select_group 1"), 1);
  EXPECT_EQ(r.world_events, 0);
  // The boundary: 449 ms selects, 450 saves.
  for (uint64_t held : {449u, 450u}) {
    // Emptied on each pass so the exact comparison sees this press alone. The mouse is used here,
    // which shows the hold rule is not limited to touch.
    r.fake.calls.clear();
    r.input.inject(InputEvent::mouse_button(MouseButton::Left, true, c));
    r.step();
    r.now_ms += held;
    r.input.inject(InputEvent::mouse_button(MouseButton::Left, false, c));
    r.step();
    EXPECT_EQ(r.fake.calls, (std::vector<std::string>{held >= 450 ? "save_group 1" : "select_group 1"})) << held;
  }
}

TEST(HudIdle, TheEntryCountsIdlePeasantsAndATapActsOnce) {
  HudRig r;
  for (int i = 0; i < 20; ++i) r.step();
  // Counts independently from the match's units: owned by player 0, a pawn, in the idle state and
  // without a job.
  int idle = 0;
  for (auto [id, u] : r.m.units_by_id)
    idle += u->owner_id == 0 && u->is_pawn() && u->state == S::IDLE && u->job.empty();
  EXPECT_EQ(r.hud->idle_count(), idle);
  EXPECT_EQ(r.hud->res_labels["idle"]->text, std::to_string(idle) + " idle");
  // Drops anything played during the warm-up frames, so the single click below belongs to this
  // tap. A touch handled twice would give two.
  r.sounds.clear();
  r.tap(r.hud->named("idle"));
  EXPECT_EQ(r.fake.count("idle"), 1);
  EXPECT_EQ(r.said("click"), 1);
  EXPECT_EQ(r.world_events, 0);
}

TEST(HudResources, NumbersFollowTheLocalClan) {
  HudRig r;
  PlayerState& ps = r.m.players[0];
  // The state is changed behind the HUD's back; the labels are read only after a frame has run.
  ps.res.set("wood", 321);
  ps.honour = 42;
  r.step();
  EXPECT_EQ(r.hud->res_labels["wood"]->text, "321");
  EXPECT_EQ(r.hud->res_labels["honour"]->text, "42");
  EXPECT_EQ(r.hud->res_labels["pop"]->text, std::to_string(ps.pop) + "/" + std::to_string(ps.pop_cap));
}

class WheelTest : public ::testing::Test {
 protected:
  // The touch flag has to be set through the environment hook, before the HUD is built; with it
  // the Attack button exists, which the desktop layout lacks.
  HudRig r{{1280, 720}, [](HudEnv& e) { e.touchscreen = true; }};
};

TEST_F(WheelTest, AnAttackButtonThatHidesMidDragLeavesNoAimAndTheNextTapAttacksTheNearest) {
  r.fake.army = true;
  r.step();
  HudAttackButton* atk = r.hud->attack_button.get();
  ASSERT_NE(atk, nullptr);
  ASSERT_TRUE(atk->visible_in_tree());
  // Taken while the button is visible and reused for every later gesture.
  Vec2 c = r.centre(atk);
  r.input.inject(InputEvent::touch_down(0, c));
  // The offset is 100 px long (80 and 60 as the sides), well past the dead zone. Press and drag
  // are handled in one step, hence exactly one update_aim.
  r.input.inject(InputEvent::touch_drag(0, c + Vec2{-80, -60}, {-80, -60}));
  r.step();
  EXPECT_EQ(r.fake.count("update_aim"), 1);
  r.fake.army = false;  // the aimed soldiers died
  r.step();
  // Hiding has to clear the aim on both sides, in the controls and in the HUD's own aim_down().
  EXPECT_FALSE(atk->visible_in_tree());
  EXPECT_FALSE(r.fake.aim);
  EXPECT_FALSE(r.hud->aim_down());
  // The finger lifts after its button has gone. This late release must not count as end_aim, or
  // the order would be given for an aim already dropped.
  r.input.inject(InputEvent::touch_up(0, c + Vec2{-80, -60}));
  r.step();
  EXPECT_EQ(r.fake.count("end_aim"), 0);
  r.fake.army = true;
  r.step();
  // A plain tap on the button that came back shows that nothing of the broken drag is left: it
  // attacks the nearest and ends no aim.
  r.tap(atk);
  EXPECT_EQ(r.fake.count("attack_nearest"), 1);
  EXPECT_EQ(r.fake.count("end_aim"), 0);
  // A short wiggle under the dead zone is still a tap.
  r.input.inject(InputEvent::touch_down(0, c));
  // About 11 px of movement, so the gesture ends as a second attack_nearest.
  r.input.inject(InputEvent::touch_drag(0, c + Vec2{10, 5}, {10, 5}));
  r.input.inject(InputEvent::touch_up(0, c + Vec2{10, 5}));
  r.step();
  EXPECT_EQ(r.fake.count("attack_nearest"), 2);
  // A cut-scene mid-drag drops the aim as well.
  r.input.inject(InputEvent::touch_down(0, c));
  r.input.inject(InputEvent::touch_drag(0, c + Vec2{-90, 0}, {-90, 0}));
  r.step();
  r.hud->set_cinematic(true);
  r.step();
  EXPECT_FALSE(r.fake.aim);
  r.input.inject(InputEvent::touch_up(0, c + Vec2{-90, 0}));
  r.step();
  EXPECT_EQ(r.fake.count("end_aim"), 0);
}

TEST_F(WheelTest, BattleButtonsFollowTheArmyAndPowersTheForceFlag) {
  r.step();
  EXPECT_FALSE(r.hud->named("hold")->visible_in_tree());
  EXPECT_FALSE(r.hud->power_buttons["horn"]->visible_in_tree());
  // Shows the powers without an army; hold stays hidden, so the flag does not bring in the battle
  // buttons.
  r.hud->force_powers = true;
  r.step();
  EXPECT_TRUE(r.hud->power_buttons["horn"]->visible_in_tree());
  EXPECT_FALSE(r.hud->named("hold")->visible_in_tree());
  r.fake.army = true;
  r.step();
  r.tap(r.hud->named("retreat"));
  EXPECT_EQ(r.fake.calls, (std::vector<std::string>{"retreat"}));
  // The unit-tree button leaves the corner on the touch layout.
  EXPECT_FALSE(r.hud->named("unit_tree")->visible_in_tree());
}

TEST(HudObjectives, OnlyTheLastTwoAndFoldingToTheTitle) {
  HudRig r;
  // Three objectives go in, and the first, "Build a house", must not appear.
  r.hud->set_objectives("Village", {{"a", "Build a house", true}, {"b", "Gather wood", false}, {"c", "Train 4", false}});
  r.step();
  gui::Widget* p = r.hud->named("objectives");
  ASSERT_TRUE(p && p->visible_in_tree());
  std::vector<std::string> texts;
  std::function<void(gui::Widget&)> walk = [&](gui::Widget& w) {
    // Widgets waiting to be freed can still be in the tree, and their old texts would spoil the
    // exact lists below.
    if (w.freeing()) return;
    if (auto* l = dynamic_cast<gui::Label*>(&w)) texts.push_back(l->text);
    if (auto* b = dynamic_cast<gui::Button*>(&w)) texts.push_back(b->text);
    for (auto& c : w.children()) walk(*c);
  };
  walk(*p);
  EXPECT_EQ(texts, (std::vector<std::string>{"\u25be Village", "\u2022 Gather wood", "\u2022 Train 4"}));
  r.click(r.hud->named("objectives_title"));
  EXPECT_FALSE(r.hud->objectives_open);
  texts.clear();
  walk(*p);
  EXPECT_EQ(texts, (std::vector<std::string>{"\u25b8 Village"}));
  // An empty list hides the whole panel, even though a title is still given.
  r.hud->set_objectives("Village", {});
  r.step();
  EXPECT_FALSE(p->visible_in_tree());
}

TEST(HudMap, ATapOpensTheBigMapAndATapOnItLooksThereAndCloses) {
  // Starts off the map, so a value of 0 or more proves that look_at was called.
  Vec2 looked{-1, -1};
  HudRig r({1280, 720}, [&](HudEnv& e) { e.look_at = [&](Vec2 p) { looked = p; }; });
  HudMinimapFrame* f = r.hud->minimap.get();
  // Measured before the tap, because the same widget grows into the big map.
  const double small_w = f->global_rect().w;
  r.tap(f);
  EXPECT_EQ(r.hud->map_mode, 1);
  r.step();
  EXPECT_GT(f->global_rect().w, 2 * small_w);
  // The big map lies wholly on screen, its middle a little above the screen's.
  const Rect big = f->global_rect();
  EXPECT_GE(big.y, 0.0);
  EXPECT_LE(big.y + big.h, 720.0);
  // 0.45 of 720 is 324, which is 36 px above the middle of the screen at 360.
  EXPECT_NEAR(big.y + big.h / 2, 0.45 * 720, 2.0);
  r.tap(f);
  EXPECT_EQ(r.hud->map_mode, 0);
  EXPECT_GE(looked.x, 0);
  // The shade closes the big map too.
  r.hud->set_map_mode(1);
  r.step();
  r.click(r.hud->named("map_shade"));
  EXPECT_EQ(r.hud->map_mode, 0);
  EXPECT_EQ(r.world_events, 0);
}

// At a larger interface size (a scaled root) the big map still stays wholly
// on screen, a little above the middle.
TEST(HudMap, TheBigMapFitsTheViewAtALargerInterfaceSize) {
  HudRig r({1280, 720}, [](HudEnv& e) { e.ui_size = [] { return 1.5; }; });
  // The wish of 1.5 is capped by the width at 1280 / 1110, about 1.15. The check makes sure the
  // root is really scaled, since at 1.0 this test would repeat the one above.
  ASSERT_GT(r.hud->scale, 1.0);
  r.hud->set_map_mode(1);
  r.step();
  const Rect big = r.hud->minimap->global_rect();
  EXPECT_GE(big.y, 0.0);
  EXPECT_LE(big.bottom(), 720.0);
  EXPECT_NEAR(big.center().x, 640.0, 1.0);
  EXPECT_NEAR(big.center().y, 0.45 * 720.0, 1.0);
}

TEST(HudModes, CutScenesHideTheCornerAndMessagesFade) {
  HudRig r;
  r.hud->set_cinematic(true);
  r.step();
  EXPECT_FALSE(r.hud->named("menu")->visible_in_tree());
  // The quick bar is made transparent, while the menu button is hidden from the tree.
  EXPECT_EQ(r.hud->named("quick_bar")->alpha, 0.0);
  r.hud->set_cinematic(false);
  r.step();
  EXPECT_TRUE(r.hud->named("menu")->visible_in_tree());
  r.sounds.clear();
  r.hud->banner("Night falls", "", 2.0);
  // The sound comes with the call itself; no frame has run yet.
  EXPECT_EQ(r.said("banner"), 1);
  r.hud->toast("Not enough resources");
  // After 100 frames of 0.02 s the banner's 2.0 s are used up and the toast is halfway through its
  // fade. The 30 frames further down add 0.6 s, by which time the toast is gone.
  for (int i = 0; i < 100; ++i) r.step(0.02);  // 2 s
  EXPECT_NEAR(r.hud->named("toast")->alpha, 0.5, 1e-6);
  EXPECT_FALSE(r.hud->named("banner")->visible_in_tree());
  for (int i = 0; i < 30; ++i) r.step(0.02);
  EXPECT_FALSE(r.hud->named("toast")->visible_in_tree());
  // Before the HUD is built, messages are ignored.
  HudRig cold({1280, 720}, {}, false);
  cold.hud->toast("early");
  cold.hud->banner("early", "", 3.0);
  EXPECT_EQ(cold.hud->toast_text(), "");
  EXPECT_TRUE(cold.sounds.empty());
}

TEST(HudHint, NamedTargetsAndTheCaptionSearch) {
  HudRig r;
  r.hud->point_at_button("map");
  EXPECT_EQ(r.hud->hint_target.get(), r.hud->minimap.get());
  r.hud->point_at_button("build");
  EXPECT_EQ(r.hud->hint_target.get(), r.hud->named("build"));
  // The target was "build" a moment ago: a name that finds nothing must clear the old target, not
  // keep it.
  r.hud->point_at_button("attack");  // desktop: no Attack button to point at
  EXPECT_EQ(r.hud->hint_target.get(), nullptr);
  r.hud->point_at_button("barracks_tab");  // "Army..." but never the Army quick button
  EXPECT_EQ(r.hud->hint_target.get(), nullptr);
  r.hud->point_at_button("nonsense");
  EXPECT_EQ(r.hud->hint_target.get(), nullptr);
  // A valid name works again after several failed ones.
  r.hud->point_at_button("group1");
  EXPECT_EQ(r.hud->hint_target.get(), r.hud->group_buttons[1].get());
}

TEST(HudTip, TheTouchTipComesOnceAfterFourSeconds) {
  // Declared before the rig because the callbacks capture it by reference and it has to outlive
  // the HUD.
  std::vector<std::string> marked;
  HudRig r({1280, 720}, [&](HudEnv& e) {
    e.touchscreen = true;
    e.tip_seen = [&](const std::string& k) { return std::find(marked.begin(), marked.end(), k) != marked.end(); };
    e.mark_tip = [&](const std::string& k) { marked.push_back(k); };
  });
  // 190 frames of 0.02 s are 3.8 s, just short of the four; the next 20 bring it to 4.2 s. The
  // single frame run on entering adds only 0.016 s.
  for (int i = 0; i < 190; ++i) r.step(0.02);
  EXPECT_EQ(r.hud->banner_title(), "");
  for (int i = 0; i < 20; ++i) r.step(0.02);
  EXPECT_EQ(r.hud->banner_title(), "Tip: picking your army");
  // Exactly one entry, so the tip was marked once although frames went on after it appeared.
  EXPECT_EQ(marked, (std::vector<std::string>{"group"}));
}

}  // namespace
}  // namespace ewt::test
