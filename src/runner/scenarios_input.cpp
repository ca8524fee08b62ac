// "--mouse-test": made-up mouse and touch events fed into the input queue
// exactly as a device would send them, and what the selection and order
// layer makes of them.
#include "runner/scenarios_input.h"

#include <algorithm>
#include <memory>

#include "core/format.h"
#include "platform/app.h"
#include "platform/input_event.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "runner/scenario_kit.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/map/world_map.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/camera_rig.h"

namespace ewt {

namespace {

using scen::check;

// What the scenario feeds and reads, on the match that was current when it
// set up (every step looks the units up again by id).
struct Pointer {
  Run& run;

  // Asked of the run again at each call, and controls() goes through it too, so this struct holds
  // no match or unit pointer over a co_await.
  Match* match() const { return run.match(); }
  Controls* controls() const { return scenkit::controls(match()); }
  // With no camera the world point is handed back unchanged.
  Vec2 screen(Vec2 world) const {
    CameraRig* cam = run.camera();
    return cam != nullptr ? cam->world_to_screen(world) : world;
  }
  // A unit's screen point is raised by 20 px, to its body.
  Vec2 unit_screen(const Unit& u) const { return screen(u.pos + Vec2(0.0, -20.0)); }

  // Queues one event, then waits for the next frame. Events fed one after another therefore arrive
  // a frame apart, and a press is never in the same frame as its release.
  Routine feed(InputEvent e) {
    run.app().input().inject(e);
    co_await run.scope().next_frame();
  }
  // Press and release at one point, two frames in all. The game runs on meanwhile, so callers look
  // their units up again afterwards.
  Routine click(Vec2 at, MouseButton b = MouseButton::Left) {
    co_await feed(InputEvent::mouse_button(b, true, at));
    co_await feed(InputEvent::mouse_button(b, false, at));
  }
  // Down and up carry the same finger index, 0, which makes them one touch.
  Routine tap(Vec2 at) {
    co_await feed(InputEvent::touch_down(0, at));
    co_await feed(InputEvent::touch_up(0, at));
  }
  // Splits the way into `steps` equal motions with the left button held. From x = 0 to x = 600 in
  // 6 steps the moves land on 100, 200 and so on up to 600, each reporting a relative motion of
  // 100. The last one reaches `to`, where the button is then released.
  Routine drag(Vec2 from, Vec2 to, int steps) {
    co_await feed(InputEvent::mouse_button(MouseButton::Left, true, from));
    Vec2 at = from;
    for (int i = 1; i <= steps; ++i) {
      const Vec2 next = from + (to - from) * (static_cast<double>(i) / steps);
      co_await feed(InputEvent::mouse_motion(next, next - at, button_bit(MouseButton::Left)));
      at = next;
    }
    co_await feed(InputEvent::mouse_button(MouseButton::Left, false, to));
  }

  std::vector<Entity*> selection() const {
    Controls* c = controls();
    return c != nullptr ? c->selection() : std::vector<Entity*>{};
  }
  // True only when the entity is selected alone; being one of several does not count.
  bool selection_is(EntityId id) const {
    const auto sel = selection();
    return sel.size() == 1 && sel[0] != nullptr && sel[0]->id == id;
  }
  // Sets the selection directly, without any event, so that a step can start from a known one.
  void select(const std::vector<Entity*>& list) const {
    if (Controls* c = controls()) c->set_selection(list);
  }
};

// Where the unit will end up: the last point of its path, or its own position when it has none.
Vec2 path_end(const Unit& u) { return u.path.empty() ? u.pos : u.path.back(); }

// Runs the steps in order in one skirmish. They lean on each other: the selection, the places of
// the units and the camera carry over from one step to the next. A failed step is only counted and
// the run goes on; just a failed set-up ends it early.
Routine mouse_test(Run& run) {
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  co_await s.wait(1.0);
  Pointer p{run};
  int fails = 0;
  Match* m = run.match();
  Building* castle = m != nullptr ? scen::castle_of(*m, Defs::LOCAL) : nullptr;
  // No step can run without these four, so the scenario ends here with a count of 1.
  if (m == nullptr || castle == nullptr || p.controls() == nullptr || run.camera() == nullptr) {
    check(fails, false, "mouse test set-up: no skirmish with a castle and controls");
    Tester::line("MOUSE TEST FAILED: %d", fails);
    run.end(fails);
    co_return;
  }
  // Plain copies, so that later steps need not hold the castle pointer across their waits.
  const EntityId castle_id = castle->id;
  const Vec2 base = castle->pos;
  const Cell castle_cell = castle->cell;

  // An entry stays -1 when its spawn fails. The three stand in a row 160 px below the castle
  // position, at x offsets -150, -90 and -30.
  EntityId w[3] = {-1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    Unit* u = m->spawn_unit(Defs::LOCAL, "warrior", base + Vec2(-150.0 + i * 60.0, 160.0));
    if (u != nullptr) w[i] = u->id;
  }
  // The goblin comes in step 6: placed now, it would see W0 where step 3
  // sends him (both see 300 px) and the fight would pull the group apart
  // before the drag of step 5.
  EntityId goblin = -1;
  // `goblin` keeps its -1 when there is no match or the spawn fails.
  auto place_goblin = [&]() {
    Match* mm = run.match();
    Unit* g = mm != nullptr ? mm->spawn_unit(Defs::GOBLINS, "goblin_torch", base + Vec2(380.0, 160.0)) : nullptr;
    if (g == nullptr) return;
    g->guard_pos = g->pos;  // it waits there
    goblin = g->id;
  };
  // Screen points depend on the camera, so it is placed before the first click is worked out.
  run.camera()->snap_to(base + Vec2(0.0, 100.0));
  co_await s.wait(0.3);

  // The warriors still found, in the order of `w`. The list can be shorter than three, so a step
  // that needs all of them must check its size as well.
  auto warriors = [&]() {
    std::vector<Unit*> out;
    for (EntityId id : w) {
      if (Unit* u = scenkit::unit(run.match(), id)) out.push_back(u);
    }
    return out;
  };
  auto warrior_ids = [&]() {
    std::vector<EntityId> ids;
    for (Unit* u : warriors()) ids.push_back(u->id);
    return ids;
  };
  // A missing unit counts as a failure, so a skipped step can never end in an OK.
  auto gone = [&](const char* label) { check(fails, false, "%s: the unit it needs is gone", label); };

  // 1. a click selects
  {
    const char* label = "left click selects a soldier";
    if (Unit* w0 = scenkit::unit(run.match(), w[0])) {
      co_await p.click(p.unit_screen(*w0));
      check(fails, p.selection_is(w[0]), "%s", label);
    } else {
      gone(label);
    }
  }
  // 2. a second click on the selected soldier unselects him
  co_await s.wait(0.5);
  {
    // The half second before this click keeps it apart from the one in step 1. Step 7 sends two
    // clicks without such a pause and expects them to act as a double click.
    const char* label = "left click the selected soldier again unselects him";
    if (Unit* w0 = scenkit::unit(run.match(), w[0])) {
      co_await p.click(p.unit_screen(*w0));
      check(fails, p.selection().empty(), "%s", label);
    } else {
      gone(label);
    }
  }
  // 3. a right click on the ground moves
  co_await s.wait(0.5);
  {
    const char* label = "right click on ground moves it";
    if (Unit* w0 = scenkit::unit(run.match(), w[0])) {
      // Step 2 left nothing selected, so he has to be picked again before the right click can
      // order him.
      co_await p.click(p.unit_screen(*w0));
      w0 = scenkit::unit(run.match(), w[0]);
      if (w0 != nullptr) {
        const Vec2 at = p.unit_screen(*w0) + Vec2(250.0, 0.0);
        co_await p.click(at, MouseButton::Right);
        co_await s.wait(0.2);
        w0 = scenkit::unit(run.match(), w[0]);
        // Only prints detail for a failure: the click point is turned back into a world point to
        // name what lay under it.
        if (w0 != nullptr && w0->state != S::MOVE) {
          Controls* c = p.controls();
          CameraRig* cam = run.camera();
          const Entity* under = c != nullptr && cam != nullptr ? c->entity_at(cam->screen_to_world(at)) : nullptr;
          Tester::line("   right click: selected %zu, state %s, clicked on %s", p.selection().size(),
                       state_name(w0->state), under != nullptr ? under->kind.c_str() : "ground");
        }
        check(fails, w0 != nullptr && w0->state == S::MOVE, "%s", label);
      } else {
        gone(label);
      }
    } else {
      gone(label);
    }
  }
  // 4. a left click on the ground only clears the selection
  {
    const char* label = "left click on ground only clears the selection, no order";
    if (Unit* w0 = scenkit::unit(run.match(), w[0])) {
      // He is still under the move order of step 3, so his position may change by itself. The end
      // of his path changes only if the click gave a new order, which makes it the thing to
      // compare.
      const Vec2 noted = path_end(*w0);
      co_await p.click(p.unit_screen(*w0) + Vec2(0.0, 80.0));
      co_await s.wait(0.2);
      w0 = scenkit::unit(run.match(), w[0]);
      check(fails, w0 != nullptr && p.selection().empty() && path_end(*w0).distance_to(noted) < 1e-6, "%s", label);
    } else {
      gone(label);
    }
  }
  // 5. a drag box-selects
  {
    if (Unit* w0 = scenkit::unit(run.match(), w[0])) {
      // Step 3 sent him off to the right, so he is called back to the others by a direct command,
      // with no click involved. He heads for x offset 0, next to the others at -90 and -30, all at
      // y 160. The drag box spans x -260 to 260 and y 60 to 300, so it holds all three.
      Value cmd = Command::with_ids("move", Defs::LOCAL, {w0->id});
      cmd.set("pos", Value(base + Vec2(0.0, 160.0)));
      run.match()->issue_command(cmd);
    }
    co_await s.wait(2.0);
    co_await p.drag(p.screen(base + Vec2(-260.0, 60.0)), p.screen(base + Vec2(260.0, 300.0)), 6);
    const size_t n = p.selection().size();
    check(fails, n == 3, "left drag box-selects the group (%zu)", n);
  }
  // 6. a right click on an enemy attacks
  {
    const char* label = "right click on goblin attacks";
    place_goblin();
    co_await s.wait(0.3);
    if (Unit* g = scenkit::unit(run.match(), goblin)) {
      // The order goes to the group that the drag of step 5 left selected.
      co_await p.click(p.unit_screen(*g), MouseButton::Right);
      co_await s.wait(0.2);
      const auto ws = warriors();
      // Starting from the size keeps a short or empty list from passing. The target is compared
      // too, since the attack state alone would not show whom they attack.
      bool all = ws.size() == 3;
      for (Unit* u : ws) all = all && u->state == S::ATTACK && u->target_id == goblin;
      check(fails, all, "%s", label);
    } else {
      gone(label);
    }
  }
  // 7. two quick clicks select the kind on screen
  {
    m = run.match();
    // Ends the fight of step 6 and halts the group, so that the warriors stand still for the
    // clicks.
    if (m != nullptr && scenkit::unit(m, goblin) != nullptr) m->remove_entity(goblin);
    if (m != nullptr && !warrior_ids().empty()) m->issue_command(Command::with_ids("stop", Defs::LOCAL, warrior_ids()));
    co_await s.wait(1.0);
    // Cleared first, because a click on a soldier who is already selected would unselect him, as
    // in step 2.
    p.select({});
    const char* label = "double click selects all of that type on screen";
    if (Unit* w1 = scenkit::unit(run.match(), w[1])) {
      const Vec2 at = p.unit_screen(*w1);
      // Both clicks use one point and follow directly: four events in four frames.
      co_await p.click(at);
      co_await p.click(at);
      CameraRig* cam = run.camera();
      int on_screen = 0;
      const auto ws = warriors();
      for (Unit* u : ws) {
        // Counted for the printed line only. It helps tell a warrior out of view from a double
        // click that did not work.
        if (cam != nullptr && cam->view_rect().contains(u->pos)) ++on_screen;
      }
      Tester::line("   double click: selected %zu, alive %zu, on screen %d", p.selection().size(), ws.size(), on_screen);
      check(fails, p.selection().size() == 3, "%s", label);
    } else {
      Tester::line("   double click: selected %zu, alive %zu, on screen %d", p.selection().size(), warriors().size(), 0);
      gone(label);
    }
  }
  // 8. with a peasant selected, a click on a building selects it
  EntityId peasant = -1;
  EntityId barracks = -1;
  m = run.match();
  if (m != nullptr) {
    for (auto item : m->units_by_id) {
      Unit* u = item.value;
      // The first living peasant of the local clan will do.
      if (u != nullptr && !u->dead && u->owner_id == Defs::LOCAL && u->is_pawn()) {
        peasant = u->id;
        break;
      }
    }
    PlayerState& me = m->players[static_cast<size_t>(Defs::LOCAL)];
    // Training is paid ahead by the walker, as stock_value shows, so step 9 needs a stock to pay
    // from.
    me.res.set("gold", 500);
    me.res.set("water", 200);
    // Looks for a 3 by 2 footprint on rings 5 to 13 cells from the castle. 24 steps of 0.26 rad
    // make 6.24, just short of a full turn (6.28). The first cell tried is the castle's plus (5,
    // 0).
    const std::optional<Cell> site = scen::find_site(m->map, {castle_cell, Cell(3, 2), 5, 13, 24, 0.26});
    if (site) {
      if (Building* b = m->spawn_building(Defs::LOCAL, "barracks", *site, true)) {
        barracks = b->id;
        if (CameraRig* cam = run.camera()) cam->snap_to(b->pos);
      }
    }
    if (barracks < 0) Tester::line("   no site for a barracks near the castle");
  }
  co_await s.wait(0.3);
  auto peasant_unit = [&]() { return scenkit::unit(run.match(), peasant); };
  auto barracks_b = [&]() -> Building* {
    Match* mm = run.match();
    if (mm == nullptr || barracks < 0) return nullptr;
    Building* const* b = mm->buildings_by_id.find(barracks);
    // The lookup can give no slot, an empty slot or a dead building; all three count as no
    // barracks.
    return b != nullptr && *b != nullptr && !(*b)->dead ? *b : nullptr;
  };
  {
    const char* label = "left click a building with a peasant selected: selects it";
    if (Unit* pw = peasant_unit()) {
      p.select({pw});
      co_await p.click(p.screen(base + Vec2(0.0, -60.0)));
      // The castle must be selected alone, so the click has to replace the peasant, not add to
      // him.
      check(fails, p.selection_is(castle_id), "%s", label);
    } else {
      gone(label);
    }
  }
  // 9. a right click on a barracks sends the peasant to train
  {
    const char* label = "right click a Barracks with a peasant: goes to train";
    Unit* pw = peasant_unit();
    Building* b = barracks_b();
    if (pw != nullptr && b != nullptr) {
      // Step 8 left the castle selected, so the peasant is picked again.
      p.select({pw});
      co_await p.click(p.screen(b->pos + Vec2(0.0, -60.0)), MouseButton::Right);
      co_await s.wait(0.2);
      pw = peasant_unit();
      // Checks that he has set out; the training itself is not waited for.
      check(fails, pw != nullptr && pw->state == S::TRAIN_GO, "%s", label);
    } else {
      check(fails, false, "%s: %s", label, pw == nullptr ? "no peasant" : "no barracks");
    }
  }
  // 10, 11. picking a soldier in front of a building
  EntityId g1 = -1, g2 = -1;
  if (Building* b = barracks_b()) {
    const Vec2 door = b->door();
    // Both soldiers are put by the door, 50 px apart, so that a click can fall on soldier and
    // building alike. barracks_b() gives null without a match, so run.match() needs no check here.
    if (Unit* u = run.match()->spawn_unit(Defs::LOCAL, "warrior", door + Vec2(-20.0, 0.0))) {
      u->order_stop();
      g1 = u->id;
    }
    if (Unit* u = run.match()->spawn_unit(Defs::LOCAL, "lancer", door + Vec2(30.0, 6.0))) {
      u->order_stop();
      g2 = u->id;
    }
  }
  co_await s.wait(0.3);
  {
    const char* label = "click a soldier's head in front of a building selects him";
    p.select({});
    if (Unit* u = scenkit::unit(run.match(), g1)) {
      // 50 px above his position, higher than the 20 px of unit_screen, to hit the head.
      co_await p.click(p.screen(u->pos + Vec2(0.0, -50.0)));
      check(fails, p.selection_is(g1), "%s", label);
    } else {
      gone(label);
    }
  }
  co_await s.wait(0.5);
  {
    const char* label = "click a lancer's body in front of a building selects him";
    p.select({});
    if (Unit* u = scenkit::unit(run.match(), g2)) {
      co_await p.click(p.screen(u->pos + Vec2(0.0, -20.0)));
      check(fails, p.selection_is(g2), "%s", label);
    } else {
      gone(label);
    }
  }
  // 12. a tap selects
  {
    m = run.match();
    if (m != nullptr && !warrior_ids().empty()) m->issue_command(Command::with_ids("stop", Defs::LOCAL, warrior_ids()));
    co_await s.wait(1.0);
    p.select({});
    const char* label = "tap selects a soldier";
    if (Unit* w2 = scenkit::unit(run.match(), w[2])) {
      co_await p.tap(p.unit_screen(*w2));
      const auto sel = p.selection();
      // Goes by kind, not by id: any single warrior passes, and step 13 reads from the selection
      // who it was.
      check(fails, sel.size() == 1 && sel[0] != nullptr && sel[0]->kind == "warrior", "%s", label);
    } else {
      gone(label);
    }
  }
  // 13. a tap on the ground moves the selected soldier
  co_await s.wait(0.5);
  {
    const char* label = "tap on ground moves it";
    EntityId who = -1;
    for (Entity* e : p.selection()) {
      if (e != nullptr && e->is_unit()) {
        who = e->id;
        break;
      }
    }
    // With no unit selected, the third warrior stands in, so the step still runs and reports under
    // its own label.
    if (who < 0 && scenkit::unit(run.match(), w[2]) != nullptr) who = w[2];
    if (Unit* u = scenkit::unit(run.match(), who)) {
      co_await p.tap(p.unit_screen(*u) + Vec2(-200.0, 0.0));
      co_await s.wait(0.2);
      u = scenkit::unit(run.match(), who);
      // An attack counts as well, since an enemy in sight can draw him into a fight on the way.
      check(fails, u != nullptr && (u->state == S::MOVE || u->state == S::ATTACK), "%s", label);
    } else {
      gone(label);
    }
  }

  if (fails == 0) {
    Tester::line("MOUSE TEST OK");
  } else {
    Tester::line("MOUSE TEST FAILED: %d", fails);
  }
  run.end(fails);
}

}  // namespace

// Also calls the other two registrations, so a caller needs only this one.
void add_input_scenarios() {
  Tester::add_scenario("--mouse-test", mouse_test);
  add_economy_scenarios();
  add_mission_save_scenario();
}

}  // namespace ewt
