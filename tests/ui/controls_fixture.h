/*
 * Builds a match, a camera and a Controls, joins them, and gives the tests short calls to drive
 * them with. A gesture given in world points goes through scr() to screen points, is wrapped as an
 * InputEvent and handed to c->input(); the orders it causes land in bm.m.command_queue, where
 * order(), order_types() and ids() read them. No helper ticks the match, so orders pile up until
 * clear_orders(). Only wait() moves the clock, so two gestures in a row happen at the same
 * millisecond.
 */
#pragma once
// A Controls on a small flat match (60 x 40 cells of ground, see
// sim/bare_match.h) seen through a 1280 x 720 camera at zoom 1, with a
// millisecond clock the test moves by hand. Helpers send input as a device
// would (through Controls::input) and read the orders back from the
// match's command queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sim/bare_match.h"
#include "ui/controls.h"
#include "world/camera_rig.h"

namespace ewt::test {

struct ControlsFixture {
  BareMatch bm;
  CameraRig cam;
  // Borrowed: the match owns the Controls through bm.m.controls, so this pointer is good only as
  // long as bm is.
  Controls* c = nullptr;
  uint64_t now_ms = 100000;
  int pauses = 0;

  explicit ControlsFixture(std::vector<std::string> rows = {}, double view_h = 720.0) : bm(2, std::move(rows)) {
    auto owned = std::make_unique<Controls>();
    c = owned.get();
    bm.m.controls = std::move(owned);
    c->setup(bm.m);
    cam.screen_size = {1280.0, view_h};
    cam.bounds = Rect(0.0, 0.0, bm.m.map.world_size().x, bm.m.map.world_size().y);
    cam.zoom = 1.0;
    cam.enter_scene();
    cam.snap_to({1280.0, 900.0});
    // Both callbacks capture this, so the fixture must stay where it was built; a relocated one
    // would still read the old object's now_ms and count its pauses there.
    c->attach(&cam, nullptr, nullptr, [this] { return now_ms; });
    c->hud.toggle_pause = [this] { ++pauses; };
    bm.set_res(0, 1000, 1000, 1000, 1000);
  }

  Match& m() { return bm.m; }
  Vec2 scr(Vec2 world) const { return cam.world_to_screen(world); }
  void wait(uint64_t ms) { now_ms += ms; }

  // --- mouse, at world points ---
  void press(MouseButton b, Vec2 w) { c->input(InputEvent::mouse_button(b, true, scr(w))); }
  void release(MouseButton b, Vec2 w) { c->input(InputEvent::mouse_button(b, false, scr(w))); }
  void move_to(Vec2 w, Vec2 rel = {}) { c->input(InputEvent::mouse_motion(scr(w), rel)); }
  void click(Vec2 w) {
    press(MouseButton::Left, w);
    release(MouseButton::Left, w);
  }
  void right_click(Vec2 w) {
    press(MouseButton::Right, w);
    release(MouseButton::Right, w);
  }
  void drag_box(Vec2 from, Vec2 to) {
    press(MouseButton::Left, from);
    move_to((from + to) / 2.0);
    move_to(to);
    release(MouseButton::Left, to);
  }
  // --- keys ---
  void key(SDL_Keycode k, bool ctrl = false, bool repeat = false) {
    // Only the press carries the repeat flag and a release always follows, so a held key is told
    // by the flag and not by a missing release.
    c->input(InputEvent::key_event(k, SDL_SCANCODE_UNKNOWN, true, ctrl, false, repeat));
    c->input(InputEvent::key_event(k, SDL_SCANCODE_UNKNOWN, false, ctrl));
  }
  // --- fingers, at screen points ---
  void finger_down(int f, Vec2 s) { c->input(InputEvent::touch_down(f, s)); }
  void finger_drag(int f, Vec2 from, Vec2 to) { c->input(InputEvent::touch_drag(f, to, to - from)); }
  void finger_up(int f, Vec2 s) { c->input(InputEvent::touch_up(f, s)); }
  void touch_tap(Vec2 w) {
    finger_down(0, scr(w));
    finger_up(0, scr(w));
  }

  // --- reading back ---
  std::vector<EntityId> sel() const { return c->selected; }
  std::vector<std::string> order_types() const {
    std::vector<std::string> out;
    for (const Value& v : bm.m.command_queue) out.push_back(v.get_string("type"));
    return out;
  }
  // Counts from the oldest order since the last clear; at() throws when fewer were given.
  const Value& order(size_t i) const { return bm.m.command_queue.at(i); }
  static std::vector<EntityId> ids(const Value& cmd) {
    std::vector<EntityId> out;
    const Value& list = cmd.get("ids");
    // An order without an "ids" array reads as an empty list.
    if (list.is_array()) {
      for (const Value& v : list.array()) out.push_back(v.as_int());
    }
    return out;
  }
  void clear_orders() { bm.m.command_queue.clear(); }
  // Matches the whole text against every toast still recorded, so clear bm.rec.toasts first to
  // prove that a toast is new.
  bool toasted(const std::string& text) const {
    const auto& t = bm.rec.toasts;
    return std::find(t.begin(), t.end(), text) != t.end();
  }
};

inline std::vector<EntityId> ids_of(std::initializer_list<const Entity*> es) {
  std::vector<EntityId> out;
  for (const Entity* e : es) out.push_back(e->id);
  return out;
}

}  // namespace ewt::test
