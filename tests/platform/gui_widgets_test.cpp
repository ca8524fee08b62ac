// The interface controls with real input routing: the queue, a layer and a
// world handler that counts what reaches the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui_box.h"
#include "platform/gui_button.h"
#include "platform/gui_layer.h"
#include "platform/gui_panel.h"
#include "platform/gui_scroll_area.h"
#include "platform/gui_slider.h"
#include "platform/gui_text_field.h"
#include "platform/input_queue.h"

namespace ewt::gui {
namespace {

// Each test feeds events through run() and then looks at two records: log, what the button did in
// order, and world, how many events the interface let through. Both add up over several run()
// calls within a test, so later expectations include earlier events.
class GuiInput : public ::testing::Test {
 protected:
  void SetUp() override {
    layer.attach(queue, 10);
    layer.set_view_size({800, 600});
    auto& b = layer.base().make<Button>("Go");
    b.min_size = {100, 40};
    b.set_pin(0, 0, 100, 100);  // 100..200 x 100..140
    b.on_pressed = [this] { log.push_back("pressed"); };
    button = &b;
    // The hook is reached without a button object and captures this fixture, so TearDown has to
    // clear it; otherwise it would outlive the fixture and hold a dangling pointer.
    Button::sound_hook() = [this](const std::string& s) { log.push_back("sound " + s); };
    b.press_sound = "click";
  }
  void TearDown() override { Button::sound_hook() = nullptr; }
  // Queues all the events first and dispatches them in one go, then ends the layer's frame. The
  // handler given to dispatch counts the events that the layer did not take.
  void run(std::initializer_list<InputEvent> events) {
    for (const auto& e : events) queue.inject(e);
    queue.dispatch([this](const InputEvent&) {
      ++world;
      return true;
    });
    layer.end_frame();
  }
  // Matches the whole string, so "sound click" entries are not counted as presses.
  int presses() const { return static_cast<int>(std::count(log.begin(), log.end(), "pressed")); }

  // Declared before the layer, so it is destroyed after the layer that is attached to it.
  InputQueue queue;
  GuiLayer layer;
  Button* button = nullptr;
  std::vector<std::string> log;
  int world = 0;
};

TEST_F(GuiInput, ATapActsOnceAndNeverReachesTheWorld) {
  run({InputEvent::touch_down(0, {150, 120}), InputEvent::touch_up(0, {150, 120})});
  EXPECT_EQ(presses(), 1);
  EXPECT_EQ(world, 0);
  // A mouse click acts once too, and its sound comes before the handler.
  log.clear();
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120}),
       InputEvent::mouse_button(MouseButton::Left, false, {150, 120})});
  // Comparing the whole log checks the order and also that nothing ran twice. It was cleared above
  // so that the tap's entries do not count.
  EXPECT_EQ(log, (std::vector<std::string>{"sound click", "pressed"}));
  EXPECT_EQ(world, 0);
}

TEST_F(GuiInput, ASecondFingerOnAButtonDoesNothingButStaysOffTheMap) {
  // Finger 1 taps the button while finger 0 is still down. Four events go in and two reach the
  // world, so the button takes the second finger's pair without acting on it.
  run({InputEvent::touch_down(0, {500, 500}), InputEvent::touch_down(1, {150, 120}),
       InputEvent::touch_up(1, {150, 120}), InputEvent::touch_up(0, {500, 500})});
  EXPECT_EQ(presses(), 0);
  EXPECT_EQ(world, 2);  // the first finger's down and up, on open ground
}

TEST_F(GuiInput, APressCapturesThePointerUntilItsRelease) {
  // Pressed on the button, let go elsewhere: no action, and the world sees none of it.
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120}),
       InputEvent::mouse_motion({400, 400}, {250, 280}, button_bit(MouseButton::Left)),
       InputEvent::mouse_button(MouseButton::Left, false, {400, 400})});
  EXPECT_EQ(presses(), 0);
  EXPECT_EQ(world, 0);
  // Pressed on the map, let go on the button: the world's drag, not a press.
  run({InputEvent::mouse_button(MouseButton::Left, true, {400, 400}),
       InputEvent::mouse_motion({150, 120}, {-250, -280}, button_bit(MouseButton::Left)),
       InputEvent::mouse_button(MouseButton::Left, false, {150, 120})});
  EXPECT_EQ(presses(), 0);
  EXPECT_EQ(world, 3);
}

TEST_F(GuiInput, HiddenDisabledAndFreedButtonsDoNotAct) {
  button->disabled = true;
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120}),
       InputEvent::mouse_button(MouseButton::Left, false, {150, 120})});
  EXPECT_EQ(presses(), 0);
  EXPECT_EQ(world, 0);  // still a widget: the click stays off the map
  button->disabled = false;
  button->visible = false;
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120}),
       InputEvent::mouse_button(MouseButton::Left, false, {150, 120})});
  EXPECT_EQ(presses(), 0);
  // Unlike a disabled button, a hidden one takes no input: both the press and the release fall
  // through to the world.
  EXPECT_EQ(world, 2);
  // A press, then the button is freed before its release.
  button->visible = true;
  // The reference can be tested after the button is gone, which the raw pointer cannot. Once
  // end_frame() has freed the button, nothing below may touch it.
  auto ref = button->ref<Button>();
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120})});
  button->queue_free();
  layer.end_frame();
  EXPECT_FALSE(ref);
  // This release belongs to a press whose widget no longer exists; it must neither crash nor count
  // as a press.
  run({InputEvent::mouse_button(MouseButton::Left, false, {150, 120})});
  EXPECT_EQ(presses(), 0);
}

TEST_F(GuiInput, HidingAPressedButtonEndsItsCapture) {
  int lost = 0;
  button->on_up = [&] { ++lost; };
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120})});
  ASSERT_TRUE(button->is_down());
  button->visible = false;
  // No release event is sent. One frame after the hiding is enough for the button to come up, for
  // on_up to run exactly once and for the layer to drop its capture.
  layer.frame(0.016);
  EXPECT_FALSE(button->is_down());
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(layer.captured(), nullptr);
}

TEST_F(GuiInput, TabFocusesAndEnterPressesKeysOtherwiseGoToTheWorld) {
  // With nothing focused a key passes through to the world. Tab and Enter below are both used by
  // the interface, so the count stays at 1.
  run({InputEvent::key_event(SDLK_h, SDL_SCANCODE_H, true)});
  EXPECT_EQ(world, 1);
  InputEvent tab = InputEvent::key_event(SDLK_TAB, SDL_SCANCODE_TAB, true);
  run({tab, InputEvent::key_event(SDLK_RETURN, SDL_SCANCODE_RETURN, true)});
  EXPECT_EQ(layer.focused(), button);
  EXPECT_EQ(presses(), 1);
  EXPECT_EQ(world, 1);
}

TEST_F(GuiInput, AClickedButtonKeepsNoKeysButAClickedTextFieldTakesThem) {
  auto& field = layer.base().make<TextField>("");
  field.min_size = {200, 30};
  field.set_pin(0, 0, 300, 100);
  InputEvent space = InputEvent::key_event(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
  // The space comes in the same batch, right after the click. Had the click left the button
  // focused, the space could press it again, so presses would be 2 and world 0.
  run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120}),
       InputEvent::mouse_button(MouseButton::Left, false, {150, 120}), space});
  EXPECT_EQ(presses(), 1);
  EXPECT_EQ(world, 1);  // the space after the click went to the world
  // The field covers 300..500 x 100..130, so this click lands in it and the two keys become text
  // instead of reaching the world.
  run({InputEvent::mouse_button(MouseButton::Left, true, {350, 110}),
       InputEvent::mouse_button(MouseButton::Left, false, {350, 110}),
       InputEvent::key_event(SDLK_h, SDL_SCANCODE_H, true), InputEvent::key_event(SDLK_i, SDL_SCANCODE_I, true)});
  EXPECT_EQ(field.text(), "hi");
  EXPECT_EQ(world, 1);
  // A press on open ground takes the keys away again.
  run({InputEvent::mouse_button(MouseButton::Left, true, {600, 500}), InputEvent::key_event(SDLK_h, SDL_SCANCODE_H, true)});
  EXPECT_EQ(field.text(), "hi");
}

TEST_F(GuiInput, TooltipsWaitAndTheCursorFollowsTheHoveredWidget) {
  button->tooltip = "Go there";
  button->cursor = CursorShape::PointingHand;
  std::vector<CursorShape> shapes;
  layer.on_cursor = [&](CursorShape s) { shapes.push_back(s); };
  run({InputEvent::mouse_motion({150, 120}, {1, 1})});
  // Time passes for the tooltip through frame(): 0.3 is too short, and 0.6 in total is enough, so
  // the delay lies between them.
  layer.frame(0.3);
  EXPECT_EQ(layer.tooltip_shown(), "");
  layer.frame(0.3);
  EXPECT_EQ(layer.tooltip_shown(), "Go there");
  run({InputEvent::mouse_motion({500, 500}, {1, 1})});
  layer.frame(1.0);
  EXPECT_EQ(layer.tooltip_shown(), "");
  // Two entries after several frames: the callback runs when the shape changes, not on each frame
  // or motion.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::PointingHand, CursorShape::Arrow}));
  // Touches never show tooltips.
  run({InputEvent::touch_down(0, {150, 120})});
  layer.frame(1.0);
  EXPECT_EQ(layer.tooltip_shown(), "");
}

TEST_F(GuiInput, AToggleFlipsOnEveryPressAndCanBeSetQuietly) {
  button->toggle_mode = true;
  std::vector<bool> seen;
  button->on_toggled = [&](bool on) { seen.push_back(on); };
  for (int i = 0; i < 2; ++i)
    run({InputEvent::mouse_button(MouseButton::Left, true, {150, 120}),
         InputEvent::mouse_button(MouseButton::Left, false, {150, 120})});
  // The state changes but on_toggled does not run, so seen keeps just the two entries from the
  // clicks.
  button->set_pressed_no_signal(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(button->button_pressed);
}

TEST(GuiControls, TextFieldCountsCodePointsAndEditsAtTheCaret) {
  TextField f("Åsa");
  f.max_length = 5;
  // Three code points, although the first letter takes more than one byte in UTF-8. The caret
  // starts at the end, so the insert below appends.
  EXPECT_EQ(f.caret(), 3u);
  f.insert("ñøxyz");
  // Room for 5 - 3 = 2 more code points, so the insert is cut to its first two rather than
  // refused. set_text() is cut by the same limit.
  EXPECT_EQ(f.text(), "Åsañø");
  f.set_text("ŁódźWarrior");
  EXPECT_EQ(f.text(), "ŁódźW");
}

TEST(GuiControls, SliderSnapsToItsStepAndClamps) {
  struct Case {
    double in, want;
  };
  // 0.33 / 0.05 = 6.6 rounds to 7 steps, 0.35; 1.474 / 0.05 = 29.48 rounds to 29 steps, 1.45. The
  // other two lie outside the range and end at its limits.
  for (Case c : {Case{0.33, 0.35}, Case{-2, 0.0}, Case{7, 1.5}, Case{1.474, 1.45}}) {
    Slider s(0.0, 1.5, 0.05);
    s.set_value(c.in);
    // Steps of 0.05 have no exact binary form, so the results are compared with a small margin.
    EXPECT_NEAR(s.value(), c.want, 1e-9) << c.in;
  }
  Slider s(0.0, 1.0, 0.05);
  // Ordinary clamping by comparison can let a NaN through, as comparisons with it are false; the
  // slider has to stay at a real number.
  s.set_value(std::nan(""));
  EXPECT_EQ(s.value(), 0.0);
}

TEST(GuiLayout, BoxesGridsAndPanelsGiveEachChildItsPlace) {
  Widget root;
  root.rect = {0, 0, 500, 400};
  auto& panel = root.make<Panel>(std::make_shared<NinePatch>());
  panel.style->content = {10, 20, 10, 5};
  auto& row = panel.make<Box>(false, 6.0);
  auto& a = row.make<Widget>();
  a.min_size = {50, 30};
  auto& b = row.make<Widget>();
  b.min_size = {70, 10};
  b.size_v = SHRINK_CENTER;
  auto& c = row.make<Widget>();
  c.min_size = {20, 20};
  c.size_h = FILL | EXPAND;
  panel.set_pin(0, 0, 0, 0);
  panel.min_size = {300, 0};
  root.layout_tree();
  // The row is as high as its tallest child, 30, and the content margins add 20 + 5, giving 55.
  // Across, 300 - 10 - 10 leaves 280 for the row.
  EXPECT_EQ(panel.rect.size(), Vec2(300, 55));
  EXPECT_EQ(a.rect, Rect(0, 0, 50, 30));
  // Positions are relative to the row: x = 50 + a gap of 6, and y = (30 - 10) / 2 from the
  // centring.
  EXPECT_EQ(b.rect, Rect(56, 10, 70, 10));
  // Starts at 56 + 70 + 6 = 132 and expands over the remaining 280 - 132 = 148. Its height is
  // stretched from 20 to the row's 30.
  EXPECT_EQ(c.rect, Rect(132, 0, 148, 30));  // the rest of 280
  // A scroll area never scrolls past its content.
  auto& sa = root.make<ScrollArea>(true, false);
  sa.set_pin(0, 0, 0, 100);
  sa.min_size = {100, 40};
  auto& wide = sa.make<Widget>();
  wide.min_size = {260, 40};
  // Laid out again because the scroll area was added after the first pass, and its limit depends
  // on the sizes: 260 of content in a view of 100 leaves 160 to scroll.
  root.layout_tree();
  sa.scroll_to({1000, 0});
  EXPECT_EQ(sa.scroll.x, 160);
}

}  // namespace
}  // namespace ewt::gui
