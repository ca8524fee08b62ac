// "--mission-save-test": the campaign mission plays itself, is saved at the
// step "warriors", continued, and plays on to its end. Built once the
// campaign mission is part of the game.
#include "runner/scenarios_input.h"

#if defined(EWT_HAS_MISSION1)

#include <algorithm>
#include <iterator>
#include <string>

#include "core/user_files.h"
#include "platform/app.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "story/mission1.h"

namespace ewt {

namespace {

Mission1* mission_of(Match* m) { return m != nullptr ? dynamic_cast<Mission1*>(m->story.get()) : nullptr; }

int step_index(const std::string& step) {
  const auto& order = Mission1::ORDER;
  const auto it = std::find(order.begin(), order.end(), step);
  return it == order.end() ? -1 : static_cast<int>(std::distance(order.begin(), it));
}

// The player's own saved game: kept at the start, and put back when the run
// ends, however it ends (the mission ends the process itself). The guard
// lives in the run's routine, which the runner destroys before the save
// writer shuts down.
struct SlotGuard {
  bool held = false;
  std::string text;
  SlotGuard() {
    if (!SaveGame::exists()) return;
    std::string reason;
    if (!UserFiles::read_text(SaveGame::FILE_NAME, text, reason)) {
      Tester::line("  warning: the save slot holds a game that cannot be read (%s); it is left out", reason.c_str());
      return;
    }
    held = true;
    Tester::line("  warning: the save slot holds a game; it is kept and put back at the end");
  }
  ~SlotGuard() {
    if (!held) return;
    SaveGame::delete_save(false);  // after every write and delete handed in before
    std::string reason;
    if (!UserFiles::write_text(SaveGame::FILE_NAME, text, reason)) {
      Tester::line("  warning: the kept game could not be put back: %s", reason.c_str());
    }
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;
};

Routine mission_save_test(Run& run) {
  SlotGuard guard;
  RoutineScope& s = run.scope();
  auto fail = [&run](const std::string& text) {
    Tester::line("FAIL %s", text.c_str());
    run.end(1);  // at once: the mission would end the process with 0 itself
  };
  run.session().test_bot = true;
  run.session().start_mission1();
  co_await run.two_frames();
  if (mission_of(run.match()) == nullptr) {
    fail("mission started: no campaign match");
    co_return;
  }
  run.speed(4.0, 32);

  const int warriors = step_index("warriors");
  for (;;) {
    Match* m = run.match();
    Mission1* story = mission_of(m);
    if (story == nullptr) {
      fail("never saved at step warriors (now no mission)");
      co_return;
    }
    if (story->step == "warriors" && story->can_save()) break;
    if (step_index(story->step) > warriors || m->game_over) {
      fail("never saved at step warriors (now " + (story->step.empty() ? std::string("none") : story->step) + ")");
      co_return;
    }
    co_await s.next_frame();
  }
  Match* m = run.match();
  const SaveResult saved = SaveGame::save_game(*m);
  if (!saved.ok) {
    fail("save written: " + saved.reason);
    co_return;
  }
  Tester::line("saved at step: %s t=%d", mission_of(m)->step.c_str(), static_cast<int>(m->time));

  if (!run.session().continue_game()) {
    fail("game continued: the saved mission was refused");
    co_return;
  }
  co_await run.two_frames();
  m = run.match();
  Mission1* story = mission_of(m);
  if (story == nullptr) {
    fail("game continued: no campaign match after loading");
    co_return;
  }
  const bool aren = m->get_entity(story->aren) != nullptr;
  const bool castle = story->castle_building() != nullptr;
  Tester::line("resumed at step: %s aren: %s castle: %s", story->step.c_str(), aren ? "true" : "false",
               castle ? "true" : "false");
  if (story->step != "warriors" || !aren || !castle) {
    fail("resume lost the story's state");
    co_return;
  }
  co_await run.watch("", 40.0);
}

}  // namespace

void add_mission_save_scenario() { Tester::add_scenario("--mission-save-test", mission_save_test); }

}  // namespace ewt

#else

namespace ewt {
// Without the campaign mission the switch stays unbuilt.
void add_mission_save_scenario() {}
}  // namespace ewt

#endif
