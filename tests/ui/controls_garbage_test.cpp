// Whatever arrives on the input queue (the runner injects made-up events),
// Controls never crashes, the camera stays finite and every order it gives
// carries finite points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls_fixture.h"
#include "sim/unit.h"

namespace ewt::test {
namespace {

TEST(ControlsGarbage, StrangeEventsLeaveTheCameraAndTheOrdersFinite) {
  ControlsFixture f;
  // Odd i goes to player 1, so the local side gets two warriors and a pawn and the other side one
  // warrior and two pawns, in a row of neighbouring cells.
  for (int i = 0; i < 6; ++i) f.bm.unit(i % 2, i < 3 ? "warrior" : "pawn", {18 + i, 14});
  f.c->select_army();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Vec2 points[] = {{640, 360}, {nan, 10}, {inf, -inf}, {-1e12, 1e12}, {0, 0}, {1279, 719}, {700, 420}};
  // A fixed seed makes every run send the same events, so a failure can be repeated.
  uint64_t x = 12345;
  auto next = [&x] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after very few steps, and next() % 2 would simply
    // alternate; the upper 31 bits do not have that pattern.
    return static_cast<unsigned>(x >> 33);
  };
  for (int i = 0; i < 4000; ++i) {
    const Vec2 p = points[next() % 7];
    const Vec2 q = points[next() % 7];
    const int finger = static_cast<int>(next() % 4) - 1;  // -1: a finger never seen
    InputEvent e;
    switch (next() % 9) {
      case 0: e = InputEvent::touch_down(finger, p); break;
      case 1: e = InputEvent::touch_up(finger, p); break;
      case 2: e = InputEvent::touch_drag(finger, p, q); break;
      case 3: {
        // Six raw values are cast, whether or not the enum has a name for each.
        const auto b = static_cast<MouseButton>(next() % 6);
        e = InputEvent::mouse_button(b, next() % 2 == 0, p);
        break;
      }
      case 4: e = InputEvent::mouse_motion(p, q); break;
      case 5: e = InputEvent::mouse_wheel(next() % 2 == 0 ? q.x : 1.0, p); break;
      case 6: {
        const SDL_Keycode keys[] = {SDLK_ESCAPE, SDLK_r, SDLK_1, SDLK_2, SDLK_3, SDLK_a, SDLK_h, SDLK_b, SDLK_m};
        const SDL_Keycode k = keys[next() % 9];
        const bool ctrl = next() % 3 == 0;
        const bool repeat = next() % 2 == 0;
        e = InputEvent::key_event(k, SDL_SCANCODE_UNKNOWN, true, ctrl, false, repeat);
        break;
      }
      case 7: e = InputEvent::focus_lost(); break;
      default:
        if (next() % 5 == 0) f.c->start_place(next() % 2 == 0 ? "wall" : "house");
        // Input stays on in three draws out of four, so most events still get through.
        f.c->set_enabled(next() % 4 != 0);
        // Esc and stray clicks empty the selection; without this refill the run could stop giving
        // orders early and prove little.
        if (f.c->my_units().empty()) f.c->select_army();
        f.c->update_aim(q);
        if (next() % 2 == 0) f.c->end_aim();
        // These calls go to Controls directly, so there is no event to send, and this round
        // neither moves the clock nor runs a frame.
        continue;
    }
    f.c->input(e);
    f.wait(next() % 500);
    f.c->frame(0.016);
  }
  EXPECT_TRUE(f.cam.position.is_finite());
  EXPECT_TRUE(std::isfinite(f.cam.zoom));
  for (const Value& cmd : f.m().command_queue) {
    // Orders that carry no point, such as a stop, have nothing to check here.
    if (cmd.get("pos").type() == Value::Type::POINT) {
      EXPECT_TRUE(cmd.get_vec2("pos").is_finite()) << cmd.get_string("type");
    }
  }
  EXPECT_GT(f.m().command_queue.size(), 0u) << "the run gave orders at all";
}

}  // namespace
}  // namespace ewt::test
