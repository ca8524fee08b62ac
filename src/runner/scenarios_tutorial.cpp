/*
 * Lets the tutorial be played by the session's bot, follows its steps and judges whether it ended
 * properly. tutorial_test polls once a frame; when the step changes it prints a line and spawns
 * side routines for pictures and the camp check, which run alongside the polling. The match and
 * the tutorial are looked up again after each wait, since either can disappear. A snapshot of the
 * settings file is taken before the session's progress is touched and written back as the last act
 * before the run ends.
 */
#include "runner/scenarios_tutorial.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/format.h"
#include "core/user_files.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "runner/scenario_kit.h"
#include "session/session.h"
#include "session/settings_file.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "story/tutorial.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/objective_marker.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {

UserFileSnapshot UserFileSnapshot::take(const std::string& name) {
  UserFileSnapshot s;
  s.name = name;
  const std::string path = UserFiles::path(name);
  if (path.empty() || !UserFiles::exists(name)) return s;
  // Binary mode keeps line ends as they are stored, so the bytes can be written back exactly.
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  s.existed = true;
  return s;
}

bool UserFileSnapshot::restore(std::string& reason) const {
  if (!existed) {
    UserFiles::remove(name);
    // Success is judged by whether the file is still there, not by the removal call. A file that
    // was absent all along therefore counts as restored.
    if (UserFiles::exists(name)) {
      reason = name + " could not be removed";
      return false;
    }
    return true;
  }
  return UserFiles::write_text(name, bytes, reason);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr double LIMIT_MS = 400000.0;
constexpr double SCALE = 4.0;
constexpr int MAX_TICKS = 16;

// Real time from a steady clock, so neither the game's time scale nor a change of the system clock
// shifts the limit.
double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

Tutorial* tutorial_of(Run& run) {
  Match* m = run.match();
  return m != nullptr ? dynamic_cast<Tutorial*>(m->story.get()) : nullptr;
}

// Counts from 1, so the first key in ORDER gives 1; 0 is left to mean that the key isn't in the
// list.
int order_number(const std::string& key) {
  for (size_t i = 0; i < Tutorial::ORDER.size(); ++i) {
    if (key == Tutorial::ORDER[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string point_text(Vec2 p) { return strf("(%d, %d)", static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }

// One second into "attack" or "horn": is the camp on screen?
Routine camp_look(Run& run, std::string key) {
  // Spawned, not awaited, so `key` is taken by value: the caller's string changes with the next
  // step while this one still waits.
  co_await run.scope().wait(1.0);
  Tutorial* t = tutorial_of(run);
  Match* m = run.match();
  if (t == nullptr || m == nullptr) co_return;
  Entity* hut = m->get_entity(t->camp);
  std::string seen = "dead";
  if (hut != nullptr && !hut->dead) {
    CameraRig* cam = run.camera();
    // Tests the hut's position point, so a hut with only its edge in the picture counts as out of
    // view. The fog has to leave it uncovered as well; a match without fog hides nothing.
    const bool in_view = cam != nullptr && cam->view_rect().contains(hut->pos);
    auto* fog = dynamic_cast<Fog*>(m->fog.get());
    const bool shown = fog == nullptr || !fog->is_hidden(*hut);
    seen = in_view && shown ? "visible" : "not visible";
  }
  Tester::line("[tut] goblin camp on screen at '%s': %s (arrow %s)", key.c_str(), seen.c_str(),
               t->arrow.visible ? t->arrow.text().c_str() : "hidden");
}

// The field step with a folder: the House's rally line, close up.
Routine rally_banner(Run& run, std::string folder) {
  Match* m = run.match();
  auto* ctl = m != nullptr ? dynamic_cast<Controls*>(m->controls.get()) : nullptr;
  Building* house = nullptr;
  if (m != nullptr) {
    for (const auto& [id, b] : m->buildings_by_id) {
      if (!b->dead && b->owner_id == 0 && b->kind == "house") {
        house = b;
        break;
      }
    }
  }
  if (ctl == nullptr || house == nullptr) co_return;
  ctl->set_selection({house});
  // Aims halfway between the house and its rally point, to have both ends of the line in the
  // picture.
  if (CameraRig* cam = run.camera()) cam->snap_to((house->pos + house->rally) * 0.5);
  co_await run.scope().wait(0.4);
  // run.shot keeps references: the name lives in this frame.
  const std::string name = "rally_banner";
  { Routine r_ = run.shot(folder, name); co_await r_; }
  m = run.match();
  ctl = m != nullptr ? dynamic_cast<Controls*>(m->controls.get()) : nullptr;
  if (ctl != nullptr) ctl->set_selection({});
}

Routine step_shot(Run& run, std::string folder, int number, std::string key) {
  co_await run.scope().wait(1.85);
  // Two digits keep the pictures in step order when sorted by name: step 3 with key "field"
  // becomes "03_field".
  const std::string name = strf("%02d_%s", number, key.c_str());  // run.shot keeps references
  { Routine r_ = run.shot(folder, name); co_await r_; }
}

void report_stall(Run& run, const Tutorial* t) {
  Match* m = run.match();
  if (m == nullptr) return;
  const Entity* hut = t != nullptr ? m->get_entity(t->camp) : nullptr;
  Tester::line("  camp: %s dead %s hp %s", hut != nullptr ? point_text(hut->pos).c_str() : "gone",
               hut != nullptr ? (hut->dead ? "true" : "false") : "-",
               hut != nullptr ? strf("%d", static_cast<int>(hut->hp)).c_str() : "-");
  for (const auto& [id, u] : m->units_by_id) {
    // Lists the fighting units of clan 0 and the goblins; pawns and other owners are left out. A
    // negative target_id means no target and isn't looked up.
    if (u->dead || u->kind == "pawn" || (u->owner_id != 0 && u->owner_id != Defs::GOBLINS)) continue;
    const Entity* target = u->target_id >= 0 ? m->get_entity(u->target_id) : nullptr;
    Tester::line("  %d %s state %s pos %s target %s", u->owner_id, u->kind.c_str(), state_name(u->state),
                 point_text(u->pos).c_str(), target != nullptr ? target->kind.c_str() : "-");
  }
}

Routine tutorial_test(Run& run) {
  Session& session = run.session();
  // Has to come before the progress flag is changed, or the snapshot could already hold this run's
  // values.
  const UserFileSnapshot settings = UserFileSnapshot::take(SettingsFile::FILE_NAME);
  const char* shot_env = std::getenv("TUT_SHOT");
  const std::string folder = shot_env != nullptr ? shot_env : "";
  const Clock::time_point start = Clock::now();

  session.test_bot = true;
  // Cleared before the start, so that finding it true later proves that this run finished the
  // tutorial.
  session.progress.tutorial = false;
  bool started = session.start_tutorial();
  if (started) {
    Routine r_ = run.two_frames();
    co_await r_;
  }
  Tutorial* t = tutorial_of(run);
  if (!started || t == nullptr) {
    Tester::line("FAIL tutorial: the tutorial did not start");
  } else {
    run.speed(SCALE, MAX_TICKS);
    std::string last;
    // Until the progress flag is set, then until the done panel shows.
    while (ms_since(start) < LIMIT_MS) {
      t = tutorial_of(run);
      Match* m = run.match();
      if (t == nullptr || m == nullptr) break;
      // The flag comes before the finish panel, so the loop goes on until the panel exists too. If
      // it doesn't appear, the time limit ends the loop.
      if (session.progress.tutorial) {
        Hud* h = scenkit::hud(run.match());
        if (h != nullptr && h->result_panel) break;
      }
      // `last` lets each step be handled once, though it is seen over many frames. A key outside
      // ORDER is remembered but prints nothing.
      if (t->step != last) {
        last = t->step;
        const int n = order_number(last);
        if (n > 0) {
          Tester::line("[tut] step %d/%d: %s  (game time %ds)", n, static_cast<int>(Tutorial::ORDER.size()),
                       last.c_str(), static_cast<int>(m->time));
          if ((last == "attack" || last == "horn") && t->camp >= 0) run.scope().spawn(camp_look(run, last));
          if (!folder.empty() && last == "field") run.scope().spawn(rally_banner(run, folder));
          if (!folder.empty()) run.scope().spawn(step_shot(run, folder, n, last));
        }
      }
      co_await run.scope().next_frame();
    }
  }
  t = tutorial_of(run);
  const bool finished = session.progress.tutorial;
  if (!finished) report_stall(run, t);
  co_await run.scope().wait(0.5);
  t = tutorial_of(run);
  Hud* h = scenkit::hud(run.match());
  Match* m = run.match();
  const bool panel = h != nullptr && static_cast<bool>(h->result_panel);
  // PASS needs both the progress flag and the finish panel. A finished tutorial without its panel
  // is a FAIL.
  Tester::line("%s tutorial: finished %s, last step %s, finish screen %s, game time %ds",
               finished && panel ? "PASS" : "FAIL", finished ? "true" : "false",
               t != nullptr && !t->step.empty() ? t->step.c_str() : "-", panel ? "true" : "false",
               m != nullptr ? static_cast<int>(m->time) : 0);
  session.progress.tutorial = false;
  // The stored progress goes back to what it was before the run.
  Session::flush();
  // The restore comes after the flush: whatever the flush writes to the settings file is then
  // replaced by the bytes of the snapshot. In the other order the flush could overwrite them.
  std::string reason;
  if (!settings.restore(reason)) Tester::line("FAIL tutorial: the settings file was not put back: %s", reason.c_str());
  run.end(0);
}

}  // namespace

void add_tutorial_scenarios() { Tester::add_scenario("--tutorial-test", tutorial_test); }

}  // namespace ewt
