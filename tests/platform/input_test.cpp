/*
 * Checks how InputQueue translates, orders and routes input, first alone and then inside a
 * headless App. Events enter through inject() or push_sdl() and stay pending until dispatch(),
 * which offers them to the interface layers from the highest priority down and then to the world
 * handler. Layers and world write readable lines into one shared log, so a single comparison
 * covers order as well as delivery. A layer lasts as long as its Connection, which is why the
 * tests keep those in named variables even when they are not used again. The App tests also go
 * through SDL's own event queue, which step_frame() drains.
 */
#include "platform/input_queue.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "platform/app.h"
#include "headless_app.h"

namespace ewt {
namespace {

// A readable trace of an event, e.g. "mouse L down 10,20" or "touch0 drag 5,6".
std::string describe(const InputEvent& e) {
  std::string s;
  // Buttons and keys print as numbers: the left button is 1, the middle one 2, and SDLK_a is 97.
  switch (e.type) {
    case InputType::MouseButton:
      s = strf("mouse%s %d %s", e.emulated_from_touch ? "(touch)" : "", int(e.button), e.pressed ? "down" : "up");
      break;
    case InputType::MouseMotion:
      s = strf("motion%s mask %u", e.emulated_from_touch ? "(touch)" : "", e.button_mask);
      break;
    case InputType::MouseWheel: s = strf("wheel %g", e.wheel.y); break;
    case InputType::Key: s = strf("key %d %s", int(e.key), e.pressed ? "down" : "up"); break;
    case InputType::TouchDown: s = strf("touch%d down", e.finger); break;
    case InputType::TouchUp: s = strf("touch%d up", e.finger); break;
    case InputType::TouchDrag: s = strf("touch%d drag", e.finger); break;
    case InputType::FocusLost: s = "focus lost"; break;
  }
  // The position is added whatever the type, so events without one, such as keys and focus loss,
  // end in "0,0".
  return s + strf(" %g,%g", e.pos.x, e.pos.y);
}

using Log = std::vector<std::string>;

// An interface layer that records what it sees and takes what `takes` says.
Connection layer(InputQueue& q, int priority, const std::string& name, Log& log,
                 std::function<bool(const InputEvent&)> takes = nullptr) {
  // The log is captured by reference and must outlive the Connection, while the name and the
  // predicate are copied into the handler.
  return q.add_handler(priority, [&log, name, takes](const InputEvent& e) {
    log.push_back(name + ": " + describe(e));
    // An empty std::function would throw if called, so a layer without a predicate just watches
    // and lets the event pass.
    return takes ? takes(e) : false;
  });
}

// Stands for the last receiver in the chain and claims what it gets. It holds the log by
// reference, so the log must still exist when dispatch() runs.
InputQueue::Handler world(Log& log) {
  return [&log](const InputEvent& e) {
    log.push_back("world: " + describe(e));
    return true;
  };
}

// The layers are added in the order 10, 20, 15, 10, so the expected order 20, 15, 10, 10 cannot
// come from registration order alone. Between the two at 10, the later one goes first.
TEST(InputQueue, InterfaceLayersByPriorityThenTheWorld) {
  InputQueue q;
  Log log;
  Connection hud = layer(q, 10, "hud", log);
  Connection dialogue = layer(q, 20, "dialogue", log);
  Connection letterbox = layer(q, 15, "letterbox", log);
  Connection hud_top = layer(q, 10, "hud2", log);  // same priority, added later: above
  q.inject(InputEvent::mouse_wheel(1, {3, 4}));
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"dialogue: wheel 1 3,4", "letterbox: wheel 1 3,4", "hud2: wheel 1 3,4",
                      "hud: wheel 1 3,4", "world: wheel 1 3,4"}));
}

TEST(InputQueue, TakenEventsStopAndGoneLayersAreSkipped) {
  InputQueue q;
  Log log;
  Connection low = layer(q, 10, "low", log);
  // Takes keys but lets the wheel through, so in one dispatch the key stops here and the wheel
  // travels on to "low" and the world.
  Connection high = layer(q, 20, "high", log, [](const InputEvent& e) { return e.type == InputType::Key; });
  q.inject(InputEvent::key_event(SDLK_a, SDL_SCANCODE_A, true));
  q.inject(InputEvent::mouse_wheel(-1, {0, 0}));
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"high: key 97 down 0,0", "high: wheel -1 0,0", "low: wheel -1 0,0", "world: wheel -1 0,0"}));

  log.clear();
  // A layer can leave in two ways: by an explicit disconnect, or by its Connection going out of
  // scope as in the block below. Both must drop it from the count, leaving just "low".
  high.disconnect();
  { Connection temporary = layer(q, 30, "temporary", log); }
  EXPECT_EQ(q.handler_count(), 1u);
  q.inject(InputEvent::key_event(SDLK_a, SDL_SCANCODE_A, false));
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"low: key 97 up 0,0", "world: key 97 up 0,0"}));
}

TEST(InputQueue, InjectedEventsKeepTheirOrderAndLateOnesWait) {
  InputQueue q;
  Log log;
  // Late events have to wait, or a handler that answers an event with a new one could keep a
  // single dispatch running without end.
  Connection echo = q.add_handler(0, [&](const InputEvent& e) {
    // A handler that injects: its event waits for the next dispatch.
    if (e.type == InputType::MouseButton && e.pressed) q.inject(InputEvent::mouse_wheel(5, e.pos));
    return false;
  });
  q.inject(InputEvent::mouse_motion({1, 1}, {1, 1}));
  q.inject(InputEvent::mouse_button(MouseButton::Left, true, {2, 2}));
  q.inject(InputEvent::mouse_button(MouseButton::Left, false, {2, 2}));
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"world: motion mask 0 1,1", "world: mouse 1 down 2,2", "world: mouse 1 up 2,2"}));
  // The wheel event injected during the dispatch is still queued, and the press that caused it is
  // not handled twice.
  EXPECT_EQ(q.pending(), 1u);
  log.clear();
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"world: wheel 5 2,2"}));
  // The last motion event was at 1,1; the later events at 2,2 moved the known position too.
  EXPECT_EQ(q.mouse_position(), Vec2(2, 2));
}

TEST(InputQueue, TouchReachesWidgetsAlsoAsMouseButNeverTheWorldAsMouse) {
  InputQueue q;
  Log log;
  Connection hud = layer(q, 10, "hud", log);
  q.inject(InputEvent::touch_down(0, {100, 50}));
  q.inject(InputEvent::touch_drag(0, {110, 55}, {10, 5}));
  q.inject(InputEvent::touch_down(1, {300, 50}));  // a second finger: no mouse for it
  q.inject(InputEvent::touch_up(1, {300, 50}));
  q.inject(InputEvent::touch_up(0, {110, 55}));
  q.dispatch(world(log));
  // An event of finger 0 makes three lines: the touch for the layer, its mouse twin for the layer,
  // then the touch for the world. Finger 1 makes two, having no twin. The drag carries mask 1
  // because the left button counts as held while finger 0 is down.
  EXPECT_EQ(log, (Log{
                     "hud: touch0 down 100,50",
                     "hud: mouse(touch) 1 down 100,50",
                     "world: touch0 down 100,50",
                     "hud: touch0 drag 110,55",
                     "hud: motion(touch) mask 1 110,55",
                     "world: touch0 drag 110,55",
                     "hud: touch1 down 300,50",
                     "world: touch1 down 300,50",
                     "hud: touch1 up 300,50",
                     "world: touch1 up 300,50",
                     "hud: touch0 up 110,55",
                     "hud: mouse(touch) 1 up 110,55",
                     "world: touch0 up 110,55",
                 }));
}

TEST(InputQueue, AGestureTheInterfaceTookStaysWithTheInterface) {
  InputQueue q;
  Log log;
  // A button: takes left presses (from a mouse or a finger) inside x < 50.
  Connection button = layer(q, 10, "button", log, [](const InputEvent& e) {
    // Says yes to the press alone and declines drags and releases. Keeping the rest of the gesture
    // from the world is therefore the queue's work: it has to remember who took the press.
    return e.type == InputType::MouseButton && e.pressed && e.pos.x < 50;
  });
  // The button declines the raw touch but takes its mouse twin at x = 20. That claims the finger's
  // whole gesture, including the drag and the release at x = 80, outside the button.
  q.inject(InputEvent::touch_down(0, {20, 20}));
  q.inject(InputEvent::touch_drag(0, {80, 20}, {60, 0}));
  q.inject(InputEvent::touch_up(0, {80, 20}));
  // The same rule for a real mouse: pressed inside at x = 10 and released outside at x = 90, with
  // the release still withheld from the world.
  q.inject(InputEvent::mouse_button(MouseButton::Left, true, {10, 10}));
  q.inject(InputEvent::mouse_button(MouseButton::Left, false, {90, 10}));
  q.inject(InputEvent::mouse_button(MouseButton::Left, true, {90, 10}));  // outside: the world's
  q.inject(InputEvent::mouse_button(MouseButton::Left, false, {90, 10}));
  q.dispatch(world(log));
  Log world_only;
  for (auto& line : log) {
    // rfind with start position 0 can match just at the beginning of the line, which makes it a
    // prefix test.
    if (line.rfind("world:", 0) == 0) world_only.push_back(line);
  }
  EXPECT_EQ(world_only, (Log{"world: mouse 1 down 90,10", "world: mouse 1 up 90,10"}));
  // The button still saw the rest of its gesture.
  EXPECT_NE(std::find(log.begin(), log.end(), "button: mouse(touch) 1 up 80,20"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "button: mouse 1 up 90,10"), log.end());
}

TEST(InputQueue, TheEndOfAGestureTheWorldBeganReachesTheWorld) {
  InputQueue q;
  Log log;
  // A modal shade that opens after the presses: it takes everything.
  bool shade_open = false;
  // The flag is captured by reference, so the same layer lets the first dispatch through and
  // blocks the second.
  Connection shade = layer(q, 30, "shade", log, [&](const InputEvent&) { return shade_open; });
  q.inject(InputEvent::mouse_button(MouseButton::Middle, true, {5, 5}));
  q.inject(InputEvent::touch_down(0, {40, 40}));
  q.dispatch(world(log));
  shade_open = true;
  // The shade swallows this motion although the world still holds the middle button. Just the ends
  // of gestures pass a layer that takes them.
  q.inject(InputEvent::mouse_motion({9, 9}, {4, 4}));
  q.inject(InputEvent::touch_down(1, {60, 60}));  // the shade's
  q.inject(InputEvent::mouse_button(MouseButton::Middle, false, {9, 9}));
  q.inject(InputEvent::touch_up(1, {60, 60}));
  q.inject(InputEvent::touch_up(0, {40, 40}));
  q.dispatch(world(log));
  Log world_only;
  for (auto& line : log) {
    if (line.rfind("world:", 0) == 0) world_only.push_back(line);
  }
  // The world gets the releases of the middle button and finger 0, whose presses it saw. Finger 1
  // went down on the shade, so neither its press nor its release appears. Without this rule the
  // world would be left with a button or finger that seems held.
  EXPECT_EQ(world_only, (Log{"world: mouse 2 down 5,5", "world: touch0 down 40,40", "world: mouse 2 up 9,9",
                             "world: touch0 up 40,40"}));
}

TEST(InputQueue, FocusLossReachesEveryLayerAndTheWorld) {
  InputQueue q;
  Log log;
  // Claims whatever it is shown, yet focus loss must still travel on, since a receiver that missed
  // it could go on treating keys or buttons as held.
  Connection greedy = layer(q, 10, "hud", log, [](const InputEvent&) { return true; });
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The return value tells whether the SDL event was turned into input: losing focus is queued,
  // gaining it is not.
  EXPECT_TRUE(q.push_sdl(w, {100, 100}));
  w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  EXPECT_FALSE(q.push_sdl(w, {100, 100}));
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"hud: focus lost 0,0", "world: focus lost 0,0"}));
}

// The key's state field is not filled in here, so a translated event has to take "pressed" from
// the event type.
SDL_Event sdl_key(uint32_t type, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod, uint8_t repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// SDL gives finger positions and movements as fractions of the window, from 0 to 1, not as pixels.
SDL_Event sdl_finger(uint32_t type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.dx = dx;
  e.tfinger.dy = dy;
  return e;
}

TEST(InputQueue, TranslatesSdlKeys) {
  InputQueue q;
  const Vec2 win{1280, 720};
  // On an AZERTY keyboard the key in QWERTY's W place types 'z': the logical
  // code follows the layout, the scancode stays where the key sits.
  EXPECT_TRUE(q.push_sdl(sdl_key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_W, KMOD_LCTRL, 1), win));
  // The first event held the left Ctrl and this one holds the right GUI key; one side is enough to
  // set ctrl or meta.
  EXPECT_TRUE(q.push_sdl(sdl_key(SDL_KEYUP, SDLK_1, SDL_SCANCODE_1, KMOD_RGUI, 0), win));
  std::vector<InputEvent> got;
  // Events are copied out because the handler gets them by reference and they are examined after
  // the dispatch has ended.
  q.dispatch([&](const InputEvent& e) {
    got.push_back(e);
    return true;
  });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, InputType::Key);
  EXPECT_EQ(got[0].key, SDLK_z);
  EXPECT_EQ(got[0].scancode, SDL_SCANCODE_W);
  EXPECT_TRUE(got[0].pressed);
  EXPECT_TRUE(got[0].ctrl);
  EXPECT_FALSE(got[0].meta);
  EXPECT_TRUE(got[0].repeat);
  EXPECT_EQ(got[1].key, SDLK_1);
  EXPECT_FALSE(got[1].pressed);
  EXPECT_FALSE(got[1].ctrl);
  EXPECT_TRUE(got[1].meta);
  EXPECT_FALSE(got[1].repeat);
}

TEST(InputQueue, TranslatesSdlFingersIntoIndicesAndPixels) {
  InputQueue q;
  const Vec2 win{1000, 500};
  // SDL's finger ids are arbitrary, so they are mapped to small indices in order of arrival: 7001
  // becomes 0 and 7002 becomes 1. Positions scale by the window, here 0.5 * 1000 = 500 and 0.5 *
  // 500 = 250.
  q.push_sdl(sdl_finger(SDL_FINGERDOWN, 7001, 0.5f, 0.5f), win);
  q.push_sdl(sdl_finger(SDL_FINGERDOWN, 7002, 0.25f, 0.5f), win);
  q.push_sdl(sdl_finger(SDL_FINGERMOTION, 7002, 0.3f, 0.5f, 0.05f, 0.0f), win);
  // Lifting 7001 frees index 0 while 7002 keeps index 1; an index must not shift under a finger
  // that is still down.
  q.push_sdl(sdl_finger(SDL_FINGERUP, 7001, 0.5f, 0.5f), win);
  q.push_sdl(sdl_finger(SDL_FINGERDOWN, 7003, 0.75f, 0.25f), win);  // takes the freed index 0
  EXPECT_FALSE(q.push_sdl(sdl_finger(SDL_FINGERUP, 9999, 0.1f, 0.1f), win));  // never went down
  Log log;
  q.dispatch(world(log));
  EXPECT_EQ(log, (Log{"world: touch0 down 500,250", "world: touch1 down 250,250", "world: touch1 drag 300,250",
                      "world: touch0 up 500,250", "world: touch0 down 750,125"}));
}

TEST(InputQueue, DropsSdlsOwnTouchMouseAndNonInput) {
  InputQueue q;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks mouse events it makes from touches with this id. The queue makes its own mouse twin
  // for the first finger, so accepting these as well would deliver a press twice.
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  EXPECT_FALSE(q.push_sdl(e, {100, 100}));
  // The same event from an ordinary mouse is accepted, which shows that the device id decided the
  // outcome above.
  e.button.which = 0;
  e.button.x = 5;
  e.button.y = 6;
  EXPECT_TRUE(q.push_sdl(e, {100, 100}));
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(q.push_sdl(w, {100, 100}));
  EXPECT_EQ(q.pending(), 1u);
}

// The App route: device events from SDL's queue and injected ones share one
// queue, pass the interface layers first and then reach the scene.
struct RecordingScene : Scene {
  // The scene and the interface handler in the test below both write here, so the order between
  // them is visible.
  Log log;
  bool input(const InputEvent& e) override {
    log.push_back("scene: " + describe(e));
    return true;
  }
};

TEST(AppInput, DeviceAndInjectedEventsReachLayersThenTheScene) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  auto scene = std::make_unique<RecordingScene>();
  // Ownership moves to the app on the next line, so this reference is the way to reach the log
  // afterwards. It is valid as long as the app keeps the scene.
  RecordingScene& rec = *scene;
  app->change_scene(std::move(scene));
  Connection hud = app->input().add_handler(10, [&](const InputEvent& e) {
    rec.log.push_back("hud: " + describe(e));
    return false;
  });

  // The key is pushed before the touch is injected but logged after it: it waits in SDL's queue
  // until step_frame() collects it, while inject() puts the touch straight into the app's queue.
  SDL_Event key = sdl_key(SDL_KEYDOWN, SDLK_h, SDL_SCANCODE_H, 0, 0);
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  app->input().inject(InputEvent::touch_down(0, {640, 360}));
  app->step_frame(1.0 / 60);
  EXPECT_EQ(rec.log, (Log{"hud: touch0 down 640,360", "hud: mouse(touch) 1 down 640,360",
                          "scene: touch0 down 640,360", "hud: key 104 down 0,0", "scene: key 104 down 0,0"}));
}

TEST(AppInput, ClosingTheWindowQuitsWithZero) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  // A false return is the signal to stop stepping frames.
  EXPECT_FALSE(app->step_frame(1.0 / 60));
  EXPECT_EQ(app->exit_code(), 0);
}

TEST(Device, CursorShapesAndVibrationAreSafeHeadless) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  Device& device = app->device();
  // The device starts with the arrow and reports the last shape set, even with no window on screen
  // to show it.
  EXPECT_EQ(device.cursor(), CursorShape::Arrow);
  device.set_cursor(CursorShape::Crosshair);
  device.set_cursor(CursorShape::PointingHand);
  EXPECT_EQ(device.cursor(), CursorShape::PointingHand);
  device.vibrate(30);
  EXPECT_FALSE(device.is_handheld());
}

}  // namespace
}  // namespace ewt
