#pragma once
// The campaign mission playing itself ("--mission-test"): the session's
// test_bot is set, the mission starts, and after two drawn frames the time
// scale becomes 4 with at most 32 fixed ticks per frame. The mission ends
// the process itself (0 after "MISSION COMPLETE path=...", 1 after "MISSION
// FAILED ..."); should it run past `limit` game seconds, "TIME LIMIT" is
// printed and the run ends with 1.
#include "platform/service.h"

namespace ewt {

class App;
class Session;

class MissionTest : public Service {
 public:
  static constexpr double TIME_LIMIT = 1800.0;
  static constexpr double SCALE = 4.0;
  static constexpr int MAX_TICKS = 32;

  // Starts the run; false when the mission could not start (the run then
  // ends with 1). The service lives on in the App until the process ends.
  static bool start(App& app, Session& session, double limit = TIME_LIMIT);

  void frame(double dt) override;

 private:
  Session* session_ = nullptr;
  double limit_ = TIME_LIMIT;
  int frames_ = 0;
  bool done_ = false;
};

}  // namespace ewt
