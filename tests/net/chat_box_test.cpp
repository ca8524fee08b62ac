// The chat box: its sections, the shown lines with their ages and fading,
// the talk control in each voice mode, the V and Enter keys through a real
// input queue and widget layer, and the microphone never left open.
#include <gtest/gtest.h>

#include "online_fixture.h"
#include "platform/input_queue.h"

namespace ewt {
namespace {

using onlinetest::Machine;
using onlinetest::OnlineStage;

// Puts a ChatBox in a widget layer on top of one online machine. Tests steer it through mode and
// the borrowed net and voice, and read back voice->hold and text_focus.
class ChatBoxTest : public OnlineStage {
 protected:
  void SetUp() override {
    OnlineStage::SetUp();
    Machine& m = add("Ada", 0, true);
    net = m.net.get();
    voice = m.voice.get();
    // Log entries from slot 1 are therefore this machine's own lines, which the colour check
    // relies on.
    net->my_slot = 1;
  }
  ChatBox& make(bool battle) {
    ChatBox::Env e;
    e.net = net;
    e.voice = voice;
    // The mode is looked up at each call, so a test can change it after the box is built.
    e.voice_mode = [this] { return mode; };
    e.text_focus = [this](bool on) { text_focus = on; };
    auto b = std::make_unique<ChatBox>(e, battle);
    b->set_pin(0.0, 1.0, 40, -24);
    b->grow_v = gui::Grow::Begin;
    // The layer takes ownership, and the reference is what the tests use from here on.
    ChatBox& box = layer.base().add(std::move(b));
    layer.set_view_size({1280, 720});
    layer.layout();
    return box;
  }
  void log(int n) {
    for (int i = 0; i < n; ++i) net->chat_log.push_back({i % 2 == 0 ? 1 : 2, i % 2 == 0 ? "Ada" : "Bo", "line " + std::to_string(i)});
  }
  // Lays out first so that the rectangle is current, then aims at the widget's centre unless a
  // point with a positive x is given. Motion is sent only before a press, so a release can arrive
  // away from the widget without any movement first.
  void click_on(gui::Widget& w, bool down, Vec2 elsewhere = {}) {
    layer.layout();
    const Rect r = w.global_rect();
    const Vec2 at = elsewhere.x > 0 ? elsewhere : Vec2(r.x + r.w / 2, r.y + r.h / 2);
    if (down) layer.handle(InputEvent::mouse_motion(at, {}));
    layer.handle(InputEvent::mouse_button(MouseButton::Left, down, at));
  }

  gui::GuiLayer layer;
  Net* net = nullptr;
  Voice* voice = nullptr;
  std::string mode = "ptt";
  bool text_focus = false;
};

TEST_F(ChatBoxTest, TheCompactBoxOpensOneSectionAtATime) {
  ChatBox& full = make(false);
  EXPECT_TRUE(full.entry_open());
  full.toggle_quick();
  full.toggle_players();
  EXPECT_TRUE(full.entry_open() && full.quick_open() && full.players_open());  // the full box keeps them all

  ChatBox& box = make(true);
  EXPECT_FALSE(box.entry_open() || box.quick_open() || box.players_open());
  box.toggle_entry();
  EXPECT_TRUE(box.entry_open());
  // Opening the entry must both move the layer's focus to the field and report it through the
  // text_focus callback.
  EXPECT_EQ(layer.focused(), &box.field());
  EXPECT_TRUE(text_focus);
  // Opening another section closes the entry, which has to give up text focus as well.
  box.toggle_players();
  EXPECT_TRUE(box.players_open());
  EXPECT_FALSE(box.entry_open());
  EXPECT_FALSE(text_focus);
  EXPECT_EQ(box.player_rows(), (std::vector<std::string>{"No one else here yet"}));
  box.toggle_quick();
  EXPECT_TRUE(box.quick_open());
  EXPECT_FALSE(box.players_open() || box.entry_open());
  // Sending a quick line closes its section; the two toggles after it open and close it again.
  box.send_quick(3);
  EXPECT_FALSE(box.quick_open());
  box.toggle_quick();
  box.toggle_quick();
  EXPECT_FALSE(box.quick_open());
}

TEST_F(ChatBoxTest, SixLinesWithTheirAgesAndTheOldestFadesFirstInBattleOnly) {
  // Logged before the boxes exist, so they start with a history of eight lines and show the last
  // six, numbers 2 to 7.
  log(8);
  ChatBox& full = make(false);
  ChatBox& box = make(true);
  ASSERT_EQ(box.line_count(), 6u);
  EXPECT_EQ(box.line_text(0), "Ada: line 2");
  EXPECT_EQ(box.line_text(5), "Bo: line 7");
  // Lines already in the log get made-up ages 1.5 s apart: 7.5 for the oldest shown, down to 0 for
  // the newest.
  for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box.line_age(i), 1.5 * static_cast<double>(5 - i));
  EXPECT_EQ(box.line_label(0)->color, Color::hex(ChatBox::OWN_COLOUR));  // this machine's own line
  EXPECT_EQ(box.line_label(1)->color, Ui::CREAM);

  box.frame(2.0);
  full.frame(2.0);
  // 7.5 + 2.0 = 9.5, which is half faded. The next line is at 6.0 + 2.0 = 8.0 and still whole.
  EXPECT_DOUBLE_EQ(box.line_age(0), 9.5);
  EXPECT_DOUBLE_EQ(box.line_alpha(0), 0.5);
  EXPECT_DOUBLE_EQ(box.line_alpha(1), 1.0);
  // The fade is applied to the label's parent, so the whole row fades together.
  EXPECT_DOUBLE_EQ(box.line_label(0)->parent()->alpha, 0.5);
  EXPECT_DOUBLE_EQ(full.line_alpha(0), 1.0);
  box.frame(3.0);
  EXPECT_DOUBLE_EQ(box.line_alpha(0), 0.0);
  EXPECT_DOUBLE_EQ(box.line_alpha(1), 0.0);  // 11.0
  EXPECT_DOUBLE_EQ(box.line_alpha(2), 0.5);  // 9.5
  EXPECT_DOUBLE_EQ(box.line_alpha(3), 1.0);  // 8.0: still whole
  // While the entry is open every line shows.
  box.toggle_entry();
  // The oldest line is now 13.0 s old and would be invisible with the entry closed.
  box.frame(0.5);
  for (size_t i = 0; i < box.line_count(); ++i) EXPECT_DOUBLE_EQ(box.line_alpha(i), 1.0);
  // A new line (or a bar toggle) lays the lines out anew at 0, 1.5, ...
  box.toggle_entry();
  EXPECT_DOUBLE_EQ(box.line_age(5), 0.0);
  EXPECT_DOUBLE_EQ(box.line_alpha(0), 1.0);
}

TEST_F(ChatBoxTest, AnUnbrokenWordStaysInsideTheBox) {
  // Neither the 24-letter name nor the 120-letter text has a space, so wrapping at words alone
  // could not keep it inside.
  net->chat_log.push_back({2, std::string(24, 'N'), std::string(120, 'w')});
  ChatBox& box = make(true);
  layer.layout();
  const std::vector<gui::Label*> rows = box.line_labels(0);
  ASSERT_GE(rows.size(), 3u);
  std::string joined;
  for (gui::Label* l : rows) {
    EXPECT_LE(l->content_min_size().x, ChatBox::LINE_WIDTH + 1.0) << l->text;
    const Rect r = l->global_rect();
    EXPECT_LE(r.x + r.w, 1280.0);
    EXPECT_GE(r.x, 0.0);
    joined += l->text;
  }
  // Nothing is lost by the breaks.
  EXPECT_EQ(joined, std::string(24, 'N') + ":" + std::string(120, 'w'));
}

TEST_F(ChatBoxTest, TheTalkControlInEachMode) {
  ChatBox& box = make(true);
  struct Case {
    const char* mode;
    bool available;
    bool mic_on;
    bool shown;
    const char* caption;
  };
  // The control shows only when voice is available and the mode is not "off". The caption follows
  // mic_on in "vox" and ignores it in "ptt".
  const Case cases[] = {{"ptt", true, true, true, "Hold to talk"}, {"vox", true, true, true, "Mic: on"},
                        {"vox", true, false, true, "Mic: off"},    {"off", true, true, false, ""},
                        {"ptt", false, true, false, ""}};
  for (const Case& c : cases) {
    mode = c.mode;
    voice->available = c.available;
    voice->mic_on = c.mic_on;
    // A frame of zero length refreshes the bar without ageing anything.
    box.frame(0.0);
    EXPECT_EQ(box.bar_button("Talk").visible, c.shown) << c.mode;
    if (c.shown) {
      EXPECT_EQ(box.bar_button("Talk").text, c.caption) << c.mode;
    }
  }
  voice->available = true;
  mode = "vox";
  voice->mic_on = true;
  box.frame(0.0);
  // In "vox" a full click flips mic_on from true to false and must leave hold alone.
  click_on(box.bar_button("Talk"), true);
  click_on(box.bar_button("Talk"), false);
  EXPECT_FALSE(voice->mic_on);
  EXPECT_FALSE(voice->hold);

  // Hold to talk: down holds, a release anywhere lets go.
  mode = "ptt";
  box.frame(0.0);
  click_on(box.bar_button("Talk"), true);
  EXPECT_TRUE(voice->hold);
  // The release lands at (900, 100), yet the button that took the press must still hear of it, or
  // the microphone would stay open.
  click_on(box.bar_button("Talk"), false, {900, 100});
  EXPECT_FALSE(voice->hold);
}

TEST_F(ChatBoxTest, VHoldsOnlyInHoldToTalkAndNeverWhileTyping) {
  InputQueue queue;
  layer.attach(queue, 5);
  ChatBox& box = make(true);
  box.attach(queue, 4);
  // Each key is injected and dispatched at once, so its effect can be checked on the next line.
  // Any key but V gets the Return scancode, so only those two fit.
  const auto key = [&](SDL_Keycode k, bool down, bool repeat = false) {
    queue.inject(InputEvent::key_event(k, k == SDLK_v ? SDL_SCANCODE_V : SDL_SCANCODE_RETURN, down, false, false, repeat));
    queue.dispatch({});
  };
  key(SDLK_v, true);
  EXPECT_TRUE(voice->hold);
  key(SDLK_v, true, true);  // a repeat changes nothing
  EXPECT_TRUE(voice->hold);
  // A repeat has no effect but is still reported as handled, so it does not travel on to other
  // listeners as a fresh key.
  EXPECT_TRUE(box.key(InputEvent::key_event(SDLK_v, SDL_SCANCODE_V, true, false, false, true)));
  key(SDLK_v, false);
  EXPECT_FALSE(voice->hold);

  mode = "vox";
  // Outside hold-to-talk the box declines the key, leaving it for others.
  EXPECT_FALSE(box.key(InputEvent::key_event(SDLK_v, SDL_SCANCODE_V, true)));
  EXPECT_FALSE(voice->hold);
  mode = "ptt";

  // Enter opens the entry; then "v" is text, not talk.
  key(SDLK_RETURN, true);
  key(SDLK_RETURN, false);
  EXPECT_TRUE(box.entry_open());
  EXPECT_EQ(layer.focused(), &box.field());
  queue.inject(InputEvent::key_event(SDLK_v, SDL_SCANCODE_V, true));
  queue.dispatch({});
  EXPECT_FALSE(voice->hold);

  // Held when the window loses focus, or when the box is hidden or freed.
  layer.set_focus(nullptr);
  // With focus taken from the field, V means talk again although no text was sent.
  key(SDLK_v, true);
  ASSERT_TRUE(voice->hold);
  queue.inject(InputEvent::focus_lost());
  queue.dispatch({});
  EXPECT_FALSE(voice->hold);
  // No release came after the focus loss, and a new press must still start a hold.
  key(SDLK_v, true);
  box.visible = false;
  // Hiding only sets a flag; the next frame is where the box notices it and lets go.
  box.frame(0.016);
  EXPECT_FALSE(voice->hold);
  box.visible = true;
  key(SDLK_v, true);
  ASSERT_TRUE(voice->hold);
  box.queue_free();
  layer.end_frame();
  // The box is gone after end_frame, so only the voice may be looked at here.
  EXPECT_FALSE(voice->hold);
}

}  // namespace
}  // namespace ewt
