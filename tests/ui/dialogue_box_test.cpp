/*
 * Checks the dialogue box from single calls up to drawn pictures: how a say types out its lines,
 * how next, skip and input events move through them, and how queued says and their tickets end.
 * Plain tests call Dialogue directly and pass time with frame. The DialogueTap tests send events
 * through a real InputQueue with a button and the world behind the box, dispatching before each
 * frame, to see who receives a press and its release. The last test needs the assets registered
 * and given to Art and Ui before it draws.
 */
#include "ui/dialogue_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/draw_target.h"
#include "platform/input_queue.h"
#include "world/art.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

// Makes n short lines numbered from 1, so that a test can tell by the text which one is showing.
std::vector<DialogueLine> lines(int n, const std::string& speaker = "brin") {
  std::vector<DialogueLine> out;
  for (int i = 0; i < n; ++i) out.push_back({speaker, "Line " + std::to_string(i + 1)});
  return out;
}

TEST(Dialogue, TypesAtFiftyFiveCharactersASecond) {
  Dialogue d;
  std::vector<std::string> sounds;
  d.play_sound = [&](const std::string& s) { sounds.push_back(s); };
  // 110 characters at 55 a second take exactly 2 seconds.
  d.say({{"aren", std::string(110, 'x')}});
  ASSERT_TRUE(d.visible());
  EXPECT_EQ(sounds, std::vector<std::string>{"talk"});
  EXPECT_EQ(d.prompt_alpha(), 0.0);
  // 1.75 x 55 is 96.25, and only whole characters show, so 96.
  for (int i = 0; i < 7; ++i) d.frame(0.25);  // 1.75 s: 96 of 110
  EXPECT_TRUE(d.typing());
  EXPECT_EQ(d.visible_chars(), 96);
  d.frame(0.25);  // 2.0 s
  EXPECT_FALSE(d.typing());
  EXPECT_EQ(d.visible_chars(), 110);
  EXPECT_EQ(d.prompt_alpha(), 1.0);
  // Then the prompt pulses between 0.2 and 1.0.
  for (int i = 0; i < 40; ++i) {
    d.frame(0.05);
    EXPECT_GE(d.prompt_alpha(), 0.2 - 1e-9);
    EXPECT_LE(d.prompt_alpha(), 1.0 + 1e-9);
  }
}

TEST(Dialogue, CountsCodePointsNotBytes) {
  Dialogue d;
  const std::string text = "\u00c6ld \u2014 \u00e9t\u00e9";  // 9 code points, 14 bytes
  d.say({{"maren", text}});
  EXPECT_EQ(d.line_length(), 9);
  // Time for five characters. The tiny extra keeps rounding in the division from leaving the count
  // just under 5, which would show only 4.
  d.frame(5.0 / 55.0 + 1e-9);
  EXPECT_EQ(d.visible_chars(), 5);
  // These five code points take 8 bytes, so a cut after 5 bytes would lose the dash.
  EXPECT_EQ(d.visible_text(), "\u00c6ld \u2014");
  d.frame(1.0);
  EXPECT_EQ(d.visible_text(), text);
}

TEST(Dialogue, NextCompletesThenAdvancesAndSayReturnsAtTheEnd) {
  Dialogue d;
  int done = 0, advanced = 0;
  Connection c = d.advanced.connect([&] { ++advanced; });
  auto ticket = d.say(lines(2), [&] { ++done; });
  // A line that is still typing takes two calls: the first shows all of its text, the second ends
  // it.
  d.next();  // completes line 1
  EXPECT_FALSE(d.typing());
  EXPECT_EQ(d.line_index(), 0);
  EXPECT_EQ(d.visible_text(), "Line 1");
  d.next();  // ends line 1
  EXPECT_EQ(d.line_index(), 1);
  EXPECT_EQ(advanced, 1);
  d.next();
  d.next();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ticket->done);
  EXPECT_FALSE(d.visible());
  d.next();  // harmless while idle
  // One signal for each of the two lines ended; neither completing a line nor the idle call adds
  // any.
  EXPECT_EQ(advanced, 2);
  EXPECT_EQ(done, 1);
}

TEST(Dialogue, SkipEndsTheWholeSay) {
  Dialogue d;
  int done = 0;
  d.say(lines(5), [&] { ++done; });
  d.frame(0.1);
  d.skip();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(d.visible());
  // An empty list shows and hides at once and returns.
  auto t = d.say({}, [&] { ++done; });
  // With no lines to show, the say ends inside the call: the ticket is already done when it is
  // returned and the callback has run.
  EXPECT_TRUE(t->done);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(d.visible());
}

TEST(Dialogue, SpeakersFromTheCastTable) {
  struct Case {
    const char* key;
    bool portrait;
    bool name;
    int size;
    bool mirrored;
  };
  // Unknown and empty keys fall back to bare text at size 28. The narrator has no portrait or name
  // either, but a larger size of 30.
  const Case cases[] = {
      {"aren", true, true, 28, false},     {"maren", true, true, 28, true},   {"brin", true, true, 28, true},
      {"villager", true, true, 28, true},  {"skarn", true, true, 28, true},   {"dorran", true, true, 28, true},
      {"narrator", false, false, 30, false}, {"stranger", false, false, 28, false}, {"", false, false, 28, false},
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.say({{c.key, "Hello."}});
    EXPECT_EQ(d.portrait_shown(), c.portrait) << c.key;
    EXPECT_EQ(d.name_shown(), c.name) << c.key;
    EXPECT_EQ(d.text_size(), c.size) << c.key;
    EXPECT_EQ(d.speaker().mirrored, c.mirrored) << c.key;
  }
  // -1 does not mean that there is no picture: the table above expects Skarn's portrait to be
  // shown.
  EXPECT_EQ(Dialogue::cast("skarn").portrait, -1);
  EXPECT_EQ(Dialogue::cast("skarn").name, "Skarn, Ember Warchief");
  EXPECT_EQ(Dialogue::cast("maren").ribbon_row, 8);
}

TEST(Dialogue, SecondSayWaitsItsTurnAndEachWaiterHearsItsOwnEnd) {
  Dialogue d;
  std::vector<std::string> ends;
  auto first = d.say(lines(2, "aren"), [&] { ends.push_back("first"); });
  auto second = d.say(lines(1, "brin"), [&] { ends.push_back("second"); });
  // Counts only the says still queued, not the one being shown.
  EXPECT_EQ(d.waiting(), 1u);
  EXPECT_EQ(d.line()->speaker, "aren");
  // Ends only the running say. The queued one starts within the same call, so the box stays
  // visible with the new speaker.
  d.skip();
  EXPECT_EQ(ends, std::vector<std::string>{"first"});
  EXPECT_TRUE(first->done);
  EXPECT_FALSE(second->done);
  ASSERT_TRUE(d.visible());
  EXPECT_EQ(d.line()->speaker, "brin");
  d.next();
  d.next();
  EXPECT_EQ(ends, (std::vector<std::string>{"first", "second"}));
  // A waiter may say again from its callback.
  d.say(lines(1), [&] { d.say(lines(1, "maren")); });
  // The callback runs during this call and says again; the new line must survive the end of the
  // old say.
  d.skip();
  ASSERT_TRUE(d.visible());
  EXPECT_EQ(d.line()->speaker, "maren");
}

TEST(Dialogue, FreedBoxCancelsItsWaitersAndNeverCallsThem) {
  int called = 0;
  // Tickets are shared, so they can still be read after the box that issued them is gone.
  std::shared_ptr<const Dialogue::Ticket> running, queued;
  {
    Dialogue d;
    running = d.say(lines(3), [&] { ++called; });
    queued = d.say(lines(1), [&] { ++called; });
  }
  EXPECT_EQ(called, 0);
  // Cancelled and done are separate ends: a waiter that was cut off must not look finished.
  EXPECT_TRUE(running->cancelled);
  EXPECT_TRUE(queued->cancelled);
  EXPECT_FALSE(running->done);
  // A waiter that frees the box from its callback is safe too.
  auto d = std::make_unique<Dialogue>();
  // The callback destroys the box while skip is still running on it, so skip must not touch any
  // member once the callback has returned.
  d->say(lines(1), [&] { d.reset(); });
  d->say(lines(1), [&] { ++called; });
  d->skip();
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(called, 0);
}

TEST(Dialogue, KeysActOnFreshPressesOnly) {
  Dialogue d;
  // An idle box must pass the key on, or it would block it for whatever lies below.
  EXPECT_FALSE(d.input(InputEvent::key_event(SDLK_SPACE, SDL_SCANCODE_SPACE, true)));  // idle: not taken
  d.say(lines(3));
  EXPECT_TRUE(d.input(InputEvent::key_event(SDLK_SPACE, SDL_SCANCODE_SPACE, true)));
  EXPECT_FALSE(d.typing());
  // Held down: the repeats are used up and do nothing.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(d.input(InputEvent::key_event(SDLK_SPACE, SDL_SCANCODE_SPACE, true, false, false, true)));
  EXPECT_EQ(d.line_index(), 0);
  EXPECT_TRUE(d.input(InputEvent::key_event(SDLK_RETURN, SDL_SCANCODE_RETURN, true)));
  EXPECT_EQ(d.line_index(), 1);
  // Keys without a meaning for the box pass through even while a line is showing.
  EXPECT_FALSE(d.input(InputEvent::key_event(SDLK_a, SDL_SCANCODE_A, true)));
}

// A tap through the real queue: the dialogue's catcher above a HUD button
// that acts on its release, as buttons do.
class DialogueTap : public ::testing::Test {
 protected:
  void SetUp() override {
    d.attach(queue);
    // Accepts only left mouse events, yet touch taps are expected to press it below, so the queue
    // must also deliver a touch as a left press and release.
    button = queue.add_handler(10, [this](const InputEvent& e) {
      if (e.type != InputType::MouseButton || e.button != MouseButton::Left || !button_rect.contains(e.pos))
        return false;
      if (e.pressed) {
        button_down = true;
      } else if (button_down) {
        button_down = false;
        ++button_presses;
      }
      return true;
    });
  }
  // One frame: input first, then the frame.
  void frame(const InputEvent& e) {
    queue.inject(e);
    queue.dispatch([this](const InputEvent&) {
      // Reached only by events that neither the box nor the button took.
      ++world_events;
      return false;
    });
    d.frame(1.0 / 60.0);
  }

  Dialogue d;
  InputQueue queue;
  Connection button;
  Rect button_rect{1060, 560, 100, 100};  // an action button in the bottom-right corner
  bool button_down = false;
  int button_presses = 0, world_events = 0;
};

TEST_F(DialogueTap, OneTapIsOneNextAndTheLastNeverPressesTheButton) {
  int done = 0;
  d.say(lines(2), [&] { ++done; });
  const Vec2 p(1140, 400);
  const Vec2 on_button = button_rect.center();
  // The box acts on the press, not the release. Each event gets a frame of its own, so a tap
  // handled on both would show up as two steps.
  frame(InputEvent::touch_down(0, p));  // completes line 1
  EXPECT_FALSE(d.typing());
  EXPECT_EQ(d.line_index(), 0);
  frame(InputEvent::touch_up(0, p));
  frame(InputEvent::touch_down(0, p));  // ends line 1
  frame(InputEvent::touch_up(0, p));
  EXPECT_EQ(d.line_index(), 1);
  frame(InputEvent::touch_down(0, on_button));  // completes line 2
  frame(InputEvent::touch_up(0, on_button));
  // The tap that ends the conversation lands on the HUD button.
  frame(InputEvent::touch_down(0, on_button));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(d.visible());
  // The box closed on the press, but the release belongs to the same tap and must not reach the
  // button or the world.
  frame(InputEvent::touch_up(0, on_button));
  EXPECT_EQ(button_presses, 0);
  EXPECT_EQ(world_events, 0);
  // The next tap, with the box gone, reaches the button.
  frame(InputEvent::touch_down(0, on_button));
  frame(InputEvent::touch_up(0, on_button));
  EXPECT_EQ(button_presses, 1);
  // And a mouse click that ends a line ends it once.
  d.say(lines(1));
  // Completes the typing, so that the click below ends the line with its press.
  d.next();
  frame(InputEvent::mouse_button(MouseButton::Left, true, on_button));
  frame(InputEvent::mouse_button(MouseButton::Left, false, on_button));
  EXPECT_FALSE(d.visible());
  EXPECT_EQ(button_presses, 1);
}

TEST_F(DialogueTap, SkipButtonEndsTheSayAndIsDeadOutsideIt) {
  int done = 0;
  d.say(lines(5), [&] { ++done; });
  const Vec2 skip = d.layout(d.screen).skip.center();
  frame(InputEvent::touch_down(0, skip));
  EXPECT_TRUE(d.visible());  // a button acts on its release
  frame(InputEvent::touch_up(0, skip));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(d.visible());
  // No line is current outside a say, and the index shows that as -1.
  EXPECT_EQ(d.line_index(), -1);
  // Outside a say, the catcher and the button take nothing.
  frame(InputEvent::mouse_button(MouseButton::Left, true, skip));
  frame(InputEvent::mouse_button(MouseButton::Left, false, skip));
  // Press and release both fall through to the world. The two touches before them were taken by
  // the box and add nothing.
  EXPECT_EQ(world_events, 2);
}

TEST(DialogueLook, LineWithAPortrait) {
  Assets assets;
  register_builtin_assets(assets);
  Art::init(assets);
  Ui::init(&assets);
  test::DrawTarget target(1280, 720);
  ASSERT_TRUE(target.ok());
  std::filesystem::create_directories("artefacts");
  struct Shot {
    const char* speaker;
    const char* file;
  };
  for (Shot s : {Shot{"maren", "artefacts/dialogue_maren.png"}, Shot{"skarn", "artefacts/dialogue_skarn.png"},
                 Shot{"narrator", "artefacts/dialogue_narrator.png"}}) {
    Dialogue d;
    d.say({{s.speaker, "The smoke in the east has come closer every week. Whatever burns out there, it will "
                       "not stop at the river, and our walls are only fences."}});
    // About 66 characters at 55 a second, so the pictures show a line that is still being typed.
    d.frame(1.2);
    target.canvas().clear(Color::hex("4f7a3a"));
    d.draw(target.canvas());
    Image shot = target.all();
    std::string reason;
    EXPECT_TRUE(shot.save_png(s.file, reason)) << reason;
    // Holds the rectangles that the draw above used, so it is read only after drawing.
    const Dialogue::Layout& l = d.last_layout();
    // The box sits at the bottom centre, 8 px above the edge.
    EXPECT_DOUBLE_EQ(l.box.bottom(), 712.0);
    EXPECT_DOUBLE_EQ(l.box.center().x, 640.0);
    EXPECT_GE(l.box.w, 980.0);
    // 16 px from the top and right edges: 1280 - 16 - 170 puts the left side at 1094.
    EXPECT_EQ(l.skip, Rect(1280 - 16 - 170, 16, 170, 60));
    if (d.portrait_shown()) {
      // Something was drawn in the portrait's square, not the bare panel.
      const Color c = shot.get(static_cast<int>(l.portrait.center().x), static_cast<int>(l.portrait.center().y));
      EXPECT_NE(c, Color::hex("efdcb4")) << s.speaker;
    }
  }
  // The assets are local to this test, so Ui must let go of the pointer before they are destroyed.
  Ui::init(nullptr);
}

}  // namespace
}  // namespace ewt
