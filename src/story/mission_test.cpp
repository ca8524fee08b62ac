/*
 * Starts the mission in automatic mode and watches it from a frame service, which speeds up the
 * clock on its second frame and ends the run once match time passes the limit.
 */
#include "story/mission_test.h"

#include <memory>

#include "core/console.h"
#include "platform/app.h"
#include "session/session.h"
#include "sim/match.h"

namespace ewt {

bool MissionTest::start(App& app, Session& session, double limit) {
  session.test_bot = true;
  if (!session.start_mission1()) {
    Console::print("MISSION FAILED at step , army 0");
    app.quit(1);
    return false;
  }
  MissionTest& t = app.add_service(std::make_unique<MissionTest>());
  t.session_ = &session;
  t.limit_ = limit;
  return true;
}

void MissionTest::frame(double) {
  if (done_ || session_ == nullptr) return;
  ++frames_;
  if (frames_ == 2) {
    app().set_time_scale(SCALE);
    app().set_max_ticks_per_frame(MAX_TICKS);
  }
  Match* m = session_->current_match();
  if (m != nullptr && m->time > limit_) {
    // Set first so that later frames return early and neither print nor quit again.
    done_ = true;
    Console::print("TIME LIMIT");
    app().quit(1);
  }
}

}  // namespace ewt
