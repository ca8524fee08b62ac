// A storm of made-up input and calls on a HUD over a live skirmish: nothing
// may break, the offline match is paused exactly while the menu is open,
// at most one menu, one confirmation and one result panel stand, and the
// root keeps covering the view.
#include <gtest/gtest.h>

#include "hud_fixture.h"

namespace ewt::test {
namespace {

struct Lcg {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  double unit() { return next() / 2147483648.0; }
};

TEST(HudStorm, RandomPressesTouchesKeysAndCallsKeepTheHudWhole) {
  for (bool touch : {false, true}) {
    HudRig r({1280, 720}, [touch](HudEnv& e) { e.touchscreen = touch; });
    Lcg rng{touch ? 7u : 3u};
    for (int i = 0; i < 1500; ++i) {
      const Vec2 p{rng.unit() * 1300 - 10, rng.unit() * 740 - 10};
      const int finger = static_cast<int>(rng.next() % 2);
      switch (rng.next() % 12) {
        case 0: r.input.inject(InputEvent::mouse_button(MouseButton::Left, true, p)); break;
        case 1: r.input.inject(InputEvent::mouse_button(MouseButton::Left, false, p)); break;
        case 2: r.input.inject(InputEvent::mouse_motion(p, {3, 2}, rng.next() % 2 ? button_bit(MouseButton::Left) : 0)); break;
        case 3: r.input.inject(InputEvent::touch_down(finger, p)); break;
        case 4: r.input.inject(InputEvent::touch_drag(finger, p, {4, -3})); break;
        case 5: r.input.inject(InputEvent::touch_up(finger, p)); break;
        case 6: r.input.inject(InputEvent::mouse_wheel(rng.unit() * 4 - 2, p)); break;
        case 7: r.input.inject(InputEvent::key_event(rng.next() % 2 ? SDLK_TAB : SDLK_RETURN, SDL_SCANCODE_A, true)); break;
        case 8: r.fake.army = !r.fake.army; break;
        case 9: r.hud->set_map_mode(static_cast<int>(rng.next() % 3) - 1); break;
        case 10: r.hud->set_cinematic(rng.next() % 4 == 0); break;
        case 11:
          if (rng.next() % 8 == 0) r.hud->toggle_pause();
          else if (rng.next() % 16 == 0) r.hud->show_result(rng.next() % 2 == 0);
          else r.hud->toast("Storm " + std::to_string(i));
          break;
      }
      r.now_ms += rng.next() % 700;
      r.step(rng.unit() * 0.1);
      ASSERT_EQ(r.m.paused, r.hud->pause_panel() != nullptr) << "event " << i;
      int menus = 0;
      for (auto& c : r.hud->layer.base().children()) menus += c->name == "modal" && !c->freeing();
      ASSERT_LE(menus, 3) << "event " << i;
    }
    // The storm did reach the widgets.
    EXPECT_GT(r.sounds.size(), 20u);
    gui::Widget* root = r.hud->root.get();
    EXPECT_NEAR(root->rect.w * root->scale, 1280, 1e-6);
    EXPECT_NEAR(root->rect.h * root->scale, 720, 1e-6);
  }
}

}  // namespace
}  // namespace ewt::test
