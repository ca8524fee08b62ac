// "--touch-test", "--surrender-test" and "--warn-test": the player's
// interface as a player meets it. Touches go into the platform's input
// queue as a touchscreen sends them (finger 0: down, drags with their
// movement, up), so the widgets see the flagged mouse twins and the world
// the touch itself, exactly as on a device.
#include "runner/scenarios_interface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/text_codec.h"
#include "core/value.h"
#include "platform/app.h"
#include "platform/canvas.h"
#include "platform/gui_button.h"
#include "platform/gui_widget.h"
#include "platform/input_event.h"
#include "runner/run.h"
#include "runner/scenario_kit.h"
#include "runner/scenarios_input.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/defs.h"
#include "sim/map/world_map.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/hud_attack_button.h"
#include "ui/hud_minimap_frame.h"
#include "world/camera_rig.h"

namespace ewt {

namespace iface {

// The origin is already in view pixels, but the size is in the root's unscaled units, so only the
// size is multiplied. A button of 100 x 60 at (200, 400) under a root scale of 1.5 has its centre
// at (275, 445).
Vec2 button_centre(const gui::Widget& button, double root_scale) {
  return button.global_origin() + button.rect.size() * 0.5 * root_scale;
}

namespace {

// Walks the tree depth first, parent before children, and lets each match overwrite `last`, so the
// final match in tree order wins. A hidden or freeing widget ends its whole branch, while a
// disabled or off-view button is merely passed over and its children are still searched.
void collect_buttons(gui::Widget& w, const std::string& text, const Rect& view, gui::Button*& last) {
  if (!w.visible || w.freeing()) return;  // nothing below a hidden widget shows
  if (w.is_button() && w.caption() == text) {
    auto* b = static_cast<gui::Button*>(&w);
    const Rect r = w.global_rect();
    // The comparisons are strict, so a button that only touches the edge does not count. On a view
    // 800 wide, a button at x = 790 with width 40 passes, and one at x = 800 does not.
    const bool on_view = r.w > 0.0 && r.h > 0.0 && r.x < view.x + view.w && r.x + r.w > view.x &&
                         r.y < view.y + view.h && r.y + r.h > view.y;
    if (!b->disabled && on_view) last = b;
  }
  for (const auto& child : w.children()) {
    if (child) collect_buttons(*child, text, view, last);
  }
}

}  // namespace

gui::Button* button_with_text(gui::Widget& base, const std::string& text, Vec2 view) {
  gui::Button* last = nullptr;
  collect_buttons(base, text, Rect{0.0, 0.0, view.x, view.y}, last);
  return last;
}

// Presses the widget directly instead of sending a touch through the input queue, so the result
// says only that a button was found and pressed, not what the press led to.
bool press_text(gui::Widget& base, const std::string& text, Vec2 view) {
  gui::Button* b = button_with_text(base, text, view);
  if (b == nullptr) return false;
  b->press();
  return true;
}

// The subtraction is done in long long and capped before the cast, so a huge limit cannot overflow
// the int. A limit of 50 with 12 soldiers gives 38; with 60 soldiers it gives 0.
int room_to_fill(long long pop_limit, long long pop) {
  const long long room = pop_limit - pop;
  if (room <= 0) return 0;
  return static_cast<int>(std::min<long long>(room, std::numeric_limits<int>::max()));
}

// The remainder picks the column and the whole division the row, so the rows start at `centre` and
// run to the right. Soldier 0 stands at (0, 300) from the centre, soldier 14 at (420, 300) and
// soldier 17 at (60, 330).
Vec2 filler_spot(Vec2 centre, int i) {
  return centre + Vec2(30.0 * static_cast<double>(i % 15), 300.0 + 30.0 * static_cast<double>(i / 15));
}

}  // namespace iface

namespace {

using scen::check;
using Clock = std::chrono::steady_clock;

const char* yes_no(bool b) { return b ? "true" : "false"; }

std::string size_text(Vec2 v) { return strf("(%.0f, %.0f)", v.x, v.y); }

// A picture of the window once a whole frame shows the scene as it is now
// (nothing without a folder).
Routine drawn_shot(Run& run, const std::string& folder, const std::string& name) {
  // Returns before any wait, so a run without pictures does not spend the extra frame.
  if (folder.empty()) co_return;
  co_await run.scope().next_frame();
  co_await run.shot(folder, name);
}

// One finger on the glass, fed through the input queue; every step looks
// the match, camera and HUD up again.
struct Finger {
  Run& run;

  void down(Vec2 p) const { run.app().input().inject(InputEvent::touch_down(0, p)); }
  void up(Vec2 p) const { run.app().input().inject(InputEvent::touch_up(0, p)); }
  // `p` is where the finger is now and `moved` the step since its previous event. The caller has
  // to keep the two in agreement, since nothing here derives one from the other.
  void drag(Vec2 p, Vec2 moved) const { run.app().input().inject(InputEvent::touch_drag(0, p, moved)); }
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) co_await run.scope().next_frame();
  }
  // Down, one drawn frame, up.
  Routine tap(Vec2 p) {
    down(p);
    co_await run.scope().next_frame();
    // No frame follows the lift, so callers wait themselves, two frames or 0.3 s, before they read
    // what the tap did.
    up(p);
  }

  Match* match() const { return run.match(); }
  Controls* controls() const { return scenkit::controls(match()); }
  Hud* hud() const { return scenkit::hud(match()); }
  // Holds only for the camera's present position: a point worked out before a pan or a snap no
  // longer lies over the same spot of the world afterwards.
  Vec2 screen(Vec2 world) const {
    CameraRig* cam = run.camera();
    return cam != nullptr ? cam->world_to_screen(world) : world;
  }
  // Without a camera both ends of a measurement are the origin, so the distance comes out as 0 and
  // the checks that want movement fail instead of crashing.
  Vec2 camera_at() const {
    CameraRig* cam = run.camera();
    return cam != nullptr ? cam->position : Vec2();
  }
  void snap(Vec2 world) const {
    if (CameraRig* cam = run.camera()) cam->snap_to(world);
  }
  // An empty list stands for "no controls" as well as "nothing selected"; the checks compare its
  // size with 4 or 6, so either case fails them.
  std::vector<Unit*> mine() const {
    Controls* c = controls();
    return c != nullptr ? c->my_units() : std::vector<Unit*>{};
  }
  // An empty list clears the selection, which several steps rely on before they test a gesture.
  void select(const std::vector<EntityId>& ids) const {
    if (Controls* c = controls()) c->set_selection_ids(ids);
  }
  double root_scale() const {
    Hud* h = hud();
    gui::Widget* r = h != nullptr ? h->root.get() : nullptr;
    return r != nullptr ? r->scale : 1.0;
  }
  // The Attack button's centre, when the touch layout shows one; else
  // why not.
  bool attack_centre(Vec2& at, std::string& why) const {
    Hud* h = hud();
    if (h == nullptr) {
      why = "no HUD";
      return false;
    }
    if (!h->touch_ui) {
      why = "no Attack button: not the touch layout";
      return false;
    }
    HudAttackButton* b = h->attack_button.get();
    if (b == nullptr) {
      why = "no Attack button: not the touch layout";
      return false;
    }
    at = iface::button_centre(*b, root_scale());
    return true;
  }
};

// ---------------------------------------------------------------- touch

Routine touch_test(Run& run) {
  // The steps lean on each other and must stay in order. The six soldiers spawned here serve steps
  // 2 to 8, the four warriors picked in step 3 are the selection that step 4 expects to survive,
  // and the camera is moved by steps 4 and 5 and put back in step 7.
  RoutineScope& s = run.scope();
  int fails = 0;
  const std::string folder = [] {
    // getenv gives null for an unset variable, and a std::string must not be built from null. An
    // empty folder name switches the pictures off.
    const char* f = std::getenv("TOUCH_SHOT");
    return std::string(f != nullptr ? f : "");
  }();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = scenkit::take_match(run, "--touch-test");
  if (m == nullptr) co_return;
  // With the computer players and raids gone, no other side gives orders while the gestures are
  // being judged.
  m->ais.clear();
  scenkit::stop_raids(*m);
  Finger f{run};
  const EntityId castle = scenkit::castle_id(*m);
  Building* cb = scenkit::building(m, castle);
  // Tested once up front, because a match lacking one of these would make every later step fail
  // without saying why.
  if (cb == nullptr || f.controls() == nullptr || run.camera() == nullptr || f.hud() == nullptr) {
    Tester::line("FAIL --touch-test: no skirmish with a castle, controls, camera and HUD");
    run.end(1);
    co_return;
  }
  const Vec2 spot = cb->pos + Vec2(0.0, 260.0);
  std::vector<EntityId> squad;
  std::vector<EntityId> warriors;
  for (int i = 0; i < 6; ++i) {
    // Warriors stand at x offsets -150, -90, -30 and 30, the archers at 90 and 150, all on one
    // row. A spawn that fails shortens the squad, and the checks that count to 6 then report it.
    Unit* u = m->spawn_unit(Defs::LOCAL, i < 4 ? "warrior" : "archer", spot + Vec2(-150.0 + 60.0 * i, 0.0));
    if (u == nullptr) continue;
    squad.push_back(u->id);
    if (i < 4) warriors.push_back(u->id);
  }
  // The screen points below are worked out from the camera, so the snap has to come before them.
  f.snap(spot);
  co_await s.wait(0.3);

  // 2. A finger that wobbles within the slop, rests, then drags: a box.
  {
    // The two corners span x from -260 to 260 and y from -120 to 80 around `spot`, which takes in
    // the whole row from -150 to 150 with a margin.
    const Vec2 a = f.screen(spot + Vec2(-260.0, -120.0));
    const Vec2 b = f.screen(spot + Vec2(260.0, 80.0));
    f.down(a);
    co_await s.wait(0.1);
    // The wobble ends 16.6 px and then 12.4 px from the first touch. The second movement is
    // counted from the previous point: (14, 9) plus (-11, -21) gives (3, -12).
    f.drag(a + Vec2(14.0, 9.0), Vec2(14.0, 9.0));
    co_await s.wait(0.1);
    f.drag(a + Vec2(3.0, -12.0), Vec2(-11.0, -21.0));
    // This rest is what separates the gesture from the plain drag of step 4: the finger has been
    // down for about 0.7 s before the real movement starts, so the drag must draw a box instead of
    // panning.
    co_await s.wait(0.5);
    for (int k = 1; k <= 10; ++k) {
      f.drag(a + (b - a) * (k / 10.0), (b - a) / 10.0);
      co_await run.scope().next_frame();
    }
    f.up(b);
    co_await run.scope().next_frame();
    const int n = static_cast<int>(f.mine().size());
    check(fails, n == 6, "hold + drag boxed %d of 6 soldiers", n);
  }

  // 3. Holding a warrior picks the warriors near him, not the archers.
  {
    // Cleared first, so that the six soldiers left over from the box cannot be taken for the
    // result of the hold.
    f.select({});
    Unit* w0 = warriors.empty() ? nullptr : scenkit::unit(f.match(), warriors.front());
    if (w0 != nullptr) {
      const Vec2 p = f.screen(w0->pos + Vec2(0.0, -20.0));
      f.down(p);
      // Long enough to count as a hold; a tap in this test lasts a single frame.
      co_await s.wait(0.6);
      f.up(p);
      co_await run.scope().next_frame();
    }
    const std::vector<Unit*> sel = f.mine();
    Value kinds{Array()};
    // The kinds are gathered so that a failure prints what was picked. `all_warriors` stays true
    // for an empty selection, which is why the check also wants exactly four.
    bool all_warriors = true;
    for (Unit* u : sel) {
      kinds.push(Value(u->kind));
      all_warriors = all_warriors && u->kind == "warrior";
    }
    check(fails, w0 != nullptr && sel.size() == 4 && all_warriors, "hold on a warrior picked %s",
          TextCodec::encode(kinds).c_str());
  }

  // 4. A plain drag pans and keeps the selection.
  {
    const Vec2 before = f.camera_at();
    const Vec2 p = f.screen(spot + Vec2(0.0, -200.0));
    // The drag starts in the same frame as the touch, with no rest, so it has to be read as a pan.
    // Eight steps of -30 px add up to -240, the point where the finger lifts.
    f.down(p);
    for (int k = 1; k <= 8; ++k) {
      f.drag(p + Vec2(-30.0 * k, 0.0), Vec2(-30.0, 0.0));
      co_await run.scope().next_frame();
    }
    f.up(p + Vec2(-240.0, 0.0));
    co_await run.scope().next_frame();
    const int moved = static_cast<int>(f.camera_at().distance_to(before));
    const int kept = static_cast<int>(f.mine().size());
    check(fails, moved > 50 && kept == 4, "plain drag panned %d px, selection kept: %d", moved, kept);
  }

  // 5. A tap on the small map opens the big one; a tap on that moves the
  // camera and closes it.
  {
    Hud* h = f.hud();
    HudMinimapFrame* mm = h != nullptr ? h->minimap.get() : nullptr;
    // Copied before the tap, because the same frame widget is measured again as the big map and
    // its rectangle will have changed by then.
    const Rect small = mm != nullptr ? mm->global_rect() : Rect{};
    if (mm != nullptr) {
      co_await f.tap(small.center());
      co_await f.frames(2);
    }
    // The HUD and the map are looked up afresh after the frames, so no pointer is carried across a
    // wait.
    h = f.hud();
    const bool opened = h != nullptr && h->map_mode == 1;
    mm = h != nullptr ? h->minimap.get() : nullptr;
    const Rect big = mm != nullptr ? mm->global_rect() : Rect{};
    const Vec2 before = f.camera_at();
    if (mm != nullptr) {
      // A point well off the map's centre, 80% across and 30% down, so that the camera has a
      // distance to travel; the check wants more than 300 px.
      co_await f.tap(big.position() + Vec2(big.w * 0.8, big.h * 0.3));
      co_await f.frames(2);
    }
    h = f.hud();
    const int moved = static_cast<int>(f.camera_at().distance_to(before));
    const bool closed = h != nullptr && h->map_mode == 0;
    check(fails, mm != nullptr && opened && big.w > 2.0 * small.w && moved > 300 && closed,
          "small map %s opens big %s: %s, camera moved %d px, closed after: %s", size_text(small.size()).c_str(),
          size_text(big.size()).c_str(), yes_no(opened), moved, yes_no(closed));
  }

  // 6. Holding group button 1 saves the selection; a tap later selects it.
  {
    // The whole squad is selected, archers included, so the saved group must hold 6 and not the 4
    // warriors of the earlier steps.
    f.select(squad);
    co_await run.scope().next_frame();
    Hud* h = f.hud();
    gui::Button* gb = nullptr;
    if (h != nullptr) {
      auto it = h->group_buttons.find(1);
      if (it != h->group_buttons.end()) gb = it->second.get();
    }
    if (gb != nullptr) {
      const Vec2 at = iface::button_centre(*gb, f.root_scale());
      f.down(at);
      co_await s.wait(0.6);
      f.up(at);
      co_await run.scope().next_frame();
      // Emptied between saving and recalling: otherwise the squad would still be selected and the
      // tap would seem to work whatever it did.
      f.select({});
      co_await run.scope().next_frame();
      co_await f.tap(at);
      co_await f.frames(2);
    }
    Controls* c = f.controls();
    // Stays 0 when the group was never stored, so the check can tell a hold that saved nothing
    // from a tap that selected nothing.
    int saved = 0;
    if (c != nullptr) {
      auto g = c->groups.find(1);
      if (g != c->groups.end()) saved = static_cast<int>(g->second.size());
    }
    const int picked = static_cast<int>(f.mine().size());
    h = f.hud();
    gb = nullptr;
    if (h != nullptr) {
      auto it = h->group_buttons.find(1);
      if (it != h->group_buttons.end()) gb = it->second.get();
    }
    const std::string reads = gb != nullptr ? gb->text : std::string("no button");
    check(fails, saved == 6 && picked == 6, "group 1: held to save %d, tapped to select %d (button reads \"%s\")", saved,
          picked, reads.c_str());
  }

  // 7. A tap on Attack sends the squad at the nearest enemies.
  std::vector<EntityId> enemies;
  // The match is looked up again after all the waits, and clan 1 has to exist before anything is
  // spawned for it. Without it `enemies` stays empty and the Attack check counts 0.
  m = f.match();
  if (m != nullptr && m->is_clan(1)) {
    for (int i = 0; i < 3; ++i) {
      Unit* u = m->spawn_unit(1, "warrior", spot + Vec2(520.0 + 50.0 * i, 40.0));
      if (u == nullptr) continue;
      // Guarding their own position with no order left, the three enemies are meant to stay where
      // the squad should find them, 520 to 620 px to the right of `spot`.
      u->guard_pos = u->pos;
      u->order_stop();
      enemies.push_back(u->id);
    }
  }
  f.select(squad);
  f.snap(spot + Vec2(150.0, 0.0));
  co_await s.wait(0.3);
  co_await drawn_shot(run, folder, "cluster");
  {
    Vec2 at;
    std::string why;
    if (f.attack_centre(at, why)) {
      co_await f.tap(at);
      co_await s.wait(0.3);
      // A soldier counts only when he is attacking one of the three spawned enemies, not some
      // other target. Four of six are enough, so two may still be on another errand.
      int going = 0;
      for (EntityId id : squad) {
        Unit* u = scenkit::unit(f.match(), id);
        if (u != nullptr && u->state == S::ATTACK &&
            std::find(enemies.begin(), enemies.end(), u->target_id) != enemies.end())
          ++going;
      }
      check(fails, going >= 4, "Attack tap: %d of 6 going for the nearest enemies", going);
    } else {
      check(fails, false, "Attack tap: %s", why.c_str());
    }
  }

  // 8. Pressing Attack and dragging aims; the lift attack-moves there.
  {
    f.select(squad);
    Vec2 at;
    std::string why;
    if (f.attack_centre(at, why)) {
      f.down(at);
      for (int i = 1; i <= 8; ++i) {
        // Eight steps of (-14, -8) end at (-112, -64) from the button, the same point the lift
        // uses. Change one and the other has to follow.
        f.drag(at + Vec2(-14.0 * i, -8.0 * i), Vec2(-14.0, -8.0));
        co_await run.scope().next_frame();
      }
      co_await run.scope().next_frame();
      Controls* c = f.controls();
      // Read while the finger is still down, since the lift turns the aim into an order.
      const bool aiming = c != nullptr && c->aiming;
      co_await drawn_shot(run, folder, "aim");
      f.up(at + Vec2(-112.0, -64.0));
      co_await s.wait(0.3);
      int amoving = 0;
      for (EntityId id : squad) {
        Unit* u = scenkit::unit(f.match(), id);
        if (u != nullptr && u->amove) ++amoving;
      }
      check(fails, aiming && amoving >= 5, "Attack drag: aiming %s, %d of 6 attack-moving to the aimed spot",
            yes_no(aiming), amoving);
    } else {
      check(fails, false, "Attack drag: %s", why.c_str());
    }
    m = f.match();
    // The enemies go before the last steps, so no fight runs on behind the interface checks and
    // pictures.
    if (m != nullptr) scenkit::remove_all(*m, enemies);
  }

  // 9. A larger interface size: the HUD's root still covers the view.
  {
    run.session().ui_size = 1.5;
    // The signal carries no value, so listeners have to read the setting themselves; it must be
    // stored before the signal is sent.
    run.session().ui_size_changed.emit();
    Hud* h = f.hud();
    gui::Widget* r = h != nullptr ? h->root.get() : nullptr;
    // With no root the scale is 0, which fails the "larger than 1" test below.
    const double scale = r != nullptr ? r->scale : 0.0;
    // The root's size is in unscaled units: on a view 1500 wide at scale 1.5 it should be 1000
    // wide, and 1000 x 1.5 covers the view. Two pixels are allowed for rounding.
    const Vec2 covered = r != nullptr ? r->rect.size() * scale : Vec2();
    const Vec2 view = run.app().canvas().size();
    const bool fits = std::abs(covered.x - view.x) < 2.0 && std::abs(covered.y - view.y) < 2.0;
    check(fails, scale > 1.0 && fits, "HUD scale %.2f covers %s of %s", scale, size_text(covered).c_str(),
          size_text(view).c_str());
  }

  // 10. Pictures of the scaled HUD and of both map sizes.
  if (!folder.empty()) {
    f.select({castle});
    co_await s.wait(0.4);
    co_await drawn_shot(run, folder, "hud_scaled");
    f.select({});
    for (int mode = 0; mode < 2; ++mode) {
      if (Hud* h = f.hud()) h->set_map_mode(mode);
      co_await s.wait(0.3);
      co_await drawn_shot(run, folder, strf("map_%d", mode));
    }
  }

  // 11. The size setting goes back to automatic (in memory only).
  run.session().ui_size = 0.0;
  run.session().ui_size_changed.emit();
  run.end(0);
}

// ---------------------------------------------------------------- surrender

Routine surrender_test(Run& run) {
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  Match* m = scenkit::take_match(run, "--surrender-test");
  if (m == nullptr) co_return;
  // Looks up the HUD on each press, because the match and its panels may have changed since the
  // last one. Without a HUD it reports false.
  auto press = [&run](const std::string& text) {
    Hud* h = scenkit::hud(run.match());
    return h != nullptr && iface::press_text(h->layer.base(), text, run.app().canvas().size());
  };
  // Opens the pause menu, which holds the first Surrender button, and pauses the match; the last
  // check wants that pause lifted again.
  if (Hud* h = scenkit::hud(m)) h->toggle_pause();
  co_await run.scope().next_frame();
  const bool menu = press("Surrender");
  co_await run.scope().next_frame();
  // The confirmation uses the same caption as the menu. button_with_text returns the last match in
  // tree order, so this press reaches the newer panel once it is open, and the frame before it
  // gives the panel time to appear.
  const bool confirm = press("Surrender");
  co_await run.two_frames();
  m = run.match();
  Hud* h = scenkit::hud(m);
  const bool over = m != nullptr && m->game_over;
  const bool result = h != nullptr && h->result_panel.get() != nullptr;
  const bool unpaused = m != nullptr && !m->paused;
  int fails = 0;
  check(fails, menu && confirm && over && result && unpaused,
        "surrender: menu button %s, confirm %s, game over %s, result panel %s, unpaused %s", yes_no(menu),
        yes_no(confirm), yes_no(over), yes_no(result), yes_no(unpaused));
  run.end(0);
}

// ---------------------------------------------------------------- warnings

// Drawn frames until `done` holds or `ms` real milliseconds have passed
// (blind to the time scale and to pauses).
template <class Done>
Routine real_wait(Run& run, double ms, Done done) {
  // The steady clock does not jump when the system time is changed. Counting in microseconds keeps
  // fractions of a millisecond: 2500.0 ms becomes 2,500,000. `done` is asked before each frame, so
  // a condition that already holds costs none. It is taken by value, which keeps a lambda written
  // in the call alive across the waits.
  const Clock::time_point until = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(ms * 1000.0));
  while (!done() && Clock::now() < until) co_await run.scope().next_frame();
}

Routine warn_test(Run& run) {
  run.session().start_skirmish("easy", 77, 1);
  co_await run.two_frames();
  Match* m = scenkit::take_match(run, "--warn-test");
  if (m == nullptr) co_return;
  m->ais.clear();
  scenkit::stop_raids(*m);
  if (!m->is_clan(Defs::LOCAL)) {
    Tester::line("FAIL --warn-test: the local clan is not in the match");
    run.end(1);
    co_return;
  }
  int fails = 0;
  // Reads the match's own record of having warned. No entry for food, like no match, counts as not
  // warned.
  auto low_food = [&run]() {
    Match* mm = run.match();
    if (mm == nullptr) return false;
    auto it = mm->_low_warned.find("food");
    return it != mm->_low_warned.end() && it->second;
  };

  // 2-3. Food below the warning line, then refilled.
  m->players[static_cast<size_t>(Defs::LOCAL)].res.set("food", 5);
  // Ends as soon as the warning is noted; the 15 s are only the longest it may take.
  co_await real_wait(run, 15000.0, low_food);
  const bool said = low_food();
  m = run.match();
  if (m != nullptr) m->players[static_cast<size_t>(Defs::LOCAL)].res.set("food", 500);
  // The condition never holds, so the full 2.5 s pass, giving the match time to notice the refill
  // and clear its mark.
  co_await real_wait(run, 2500.0, [] { return false; });
  // Wants the warning to have come first, since a mark that was never set would otherwise look
  // like one that was reset.
  const bool reset = said && !low_food();
  check(fails, said && reset, "no-food warning: said %s, reset after refill %s (line at %d food)", yes_no(said),
        yes_no(reset), static_cast<int>(Defs::cheapest("food")));

  // 4-5. The army filled to the limit with the room to house it.
  m = run.match();
  if (m != nullptr && m->is_clan(Defs::LOCAL)) {
    PlayerState& me = m->players[static_cast<size_t>(Defs::LOCAL)];
    const size_t start = static_cast<size_t>(Defs::LOCAL);
    Vec2 centre;
    // The clan's start cell is the first choice, the castle the second. With neither, the soldiers
    // are laid out from the map's origin.
    if (start < m->map.base_cells.size()) {
      centre = WorldMap::cell_center(m->map.base_cells[start]);
    } else if (Building* castle = scenkit::building(m, scenkit::castle_id(*m))) {
      centre = castle->pos;
    }
    // Worked out once before the loop, so that a population count changing with each spawn cannot
    // shorten it.
    const int n = iface::room_to_fill(m->pop_limit, me.pop);
    for (int i = 0; i < n; ++i) m->spawn_unit(Defs::LOCAL, "warrior", iface::filler_spot(centre, i));
    // The bonus gives far more housing than the houses would. The check below expects the clan's
    // room to equal the match's limit, not to pass it, and the recount brings the figures up to
    // date with both changes.
    me.pop_bonus = 500;
    m->recount_pop();
  }
  co_await real_wait(run, 6000.0, [] { return false; });
  m = run.match();
  const bool cap_said = m != nullptr && m->_cap_warned;
  // Without a match both room and limit are 0 and would agree, but `cap_said` is false then, so
  // the check still fails.
  const long long room = m != nullptr && m->is_clan(Defs::LOCAL)
                             ? static_cast<long long>(m->players[static_cast<size_t>(Defs::LOCAL)].pop_cap)
                             : 0;
  const long long limit = m != nullptr ? m->pop_limit : 0;
  check(fails, cap_said && room == limit, "army-full line at the limit: said %s, room %lld of limit %lld",
        yes_no(cap_said), room, limit);
  run.end(0);
}

}  // namespace

void add_interface_scenarios() {
  Tester::add_scenario("--touch-test", touch_test);
  Tester::add_scenario("--surrender-test", surrender_test);
  Tester::add_scenario("--warn-test", warn_test);
}

}  // namespace ewt
