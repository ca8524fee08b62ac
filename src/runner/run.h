#pragma once
// Run: what one scenario run works with. It owns the routines of the run
// (a RoutineScope, so they live as long as the run does, through match
// changes), knows the switches, and offers the steps every scenario
// shares: waiting two drawn frames for a new match, taking the match the
// current scene shows, raising the speed, saving a window picture, the
// periodic report of a self-playing match (watch) and the end of the
// process with a code.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/signal.h"
#include "story/routine.h"

namespace ewt {

class App;
class CameraRig;
class Match;
class Session;
class Sfx;

// Where the units stood at the previous report of a self-playing match.
struct WatchMemory {
  std::map<int64_t, Vec2> seen;
};
// The lines of one report: the status line, then the stuck report (units
// that came less than 8 px closer since the previous report while walking,
// or while attacking a target beyond their range + 120 px; soldiers
// standing idle). A unit with no earlier position is only recorded.
std::vector<std::string> watch_report(const Match& m, WatchMemory& memory);

class Run {
 public:
  Run(App& app, Session& session, Sfx* sfx, std::vector<std::string> args);
  ~Run();

  App& app() const { return app_; }
  Session& session() const { return session_; }
  Sfx* sfx() const { return sfx_; }
  RoutineScope& scope() { return scope_; }
  const std::vector<std::string>& args() const { return args_; }
  bool has(const std::string& sw) const;
  // The screenshot folder of the default runs ("" for none).
  std::string shots;

  // The match the current scene shows (null when none).
  Match* match() const;
  // Its camera (through the player's controls; null without one).
  CameraRig* camera() const;
  // Two drawn frames: a new match is then the current scene.
  Routine two_frames();
  // Game seconds per real second and the most fixed ticks a frame may run.
  void speed(double scale, int max_ticks);
  // Saves the window as <folder>/<name>.png once the frame is drawn; a
  // failure prints a warning. Nothing without a folder.
  Routine shot(const std::string& folder, const std::string& name);
  // Reports a self-playing match every `every` game seconds (with pictures
  // into `folder`); ends the process at the match's end (code 0) or after
  // 1800 game seconds ("TIME LIMIT": 1 when a story is attached, else 0).
  Routine watch(std::string folder, double every);
  // The camera jumps to the newest soldier.
  void follow_action();
  // Ends the process with `code` (the first code wins).
  void end(int code);

 private:

  App& app_;
  Session& session_;
  Sfx* sfx_;
  std::vector<std::string> args_;
  RoutineScope scope_;
  WatchMemory memory_;
};

}  // namespace ewt
