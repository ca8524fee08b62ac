// "--mission-test": the campaign mission plays itself (the session's
// test_bot), at time scale 4 with at most 32 ticks a frame, reported every
// 20 game seconds; the mission ends the process itself (0 after "MISSION
// COMPLETE path=...", 1 after "MISSION FAILED ..."); a mission still going
// after 1800 game seconds has stalled ("TIME LIMIT", 1).
//
// "--mission-shots <folder>": the mission as a player starts it, its
// dialogue on screen: 14 pictures 0.9 s apart, each followed by two presses
// on the dialogue box (the line completes, the box goes on), then one of
// the play four seconds later.
#include "runner/scenarios_campaign.h"

#include <string>

#include "core/console.h"
#include "core/format.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/match.h"
#include "story/mission1.h"
#include "ui/dialogue_box.h"

namespace ewt {

namespace {

Routine mission_test(Run& run) {
  run.session().test_bot = true;
  if (!run.session().start_mission1()) {
    Tester::line("FAIL --mission-test: the mission did not start");
    run.end(1);
    co_return;
  }
  co_await run.two_frames();
  run.speed(4.0, 32);
  co_await run.watch(run.shots, 20.0);
}

// The story's dialogue box, looked up every time: between talks, after the
// last one or with the story gone there is none.
Dialogue* dialogue_of(Run& run) {
  Match* m = run.match();
  auto* mission = m != nullptr ? dynamic_cast<Mission1*>(m->story.get()) : nullptr;
  return mission != nullptr ? mission->dlg.get() : nullptr;
}

Routine mission_shots(Run& run) {
  bool missing = false;
  const std::string folder = Tester::value_after(run.args(), "--mission-shots", &missing);
  if (missing) Console::warn("--mission-shots needs a folder: no picture is saved");
  if (!run.session().start_mission1()) {
    Tester::line("FAIL --mission-shots: the mission did not start");
    run.end(1);
    co_return;
  }
  co_await run.two_frames();
  co_await run.scope().wait(1.5);
  for (int i = 0; i < 14; ++i) {
    co_await run.scope().wait(0.9);
    co_await run.shot(folder, strf("m1_%02d", i));
    for (int press = 0; press < 2; ++press) {
      if (Dialogue* d = dialogue_of(run)) d->next();
    }
  }
  co_await run.scope().wait(4.0);
  co_await run.shot(folder, "m1_play");
  run.end(0);
}

}  // namespace

void add_campaign_scenarios() {
  Tester::add_scenario("--mission-test", mission_test);
  Tester::add_scenario("--mission-shots", mission_shots);
}

}  // namespace ewt
