#pragma once
// "--tutorial-test": the guided tutorial plays itself (the session's
// test_bot) at time scale 4 with at most 16 ticks a frame, for at most 400
// real seconds. Every step it reaches prints "[tut] step N/26: key  (game
// time Ts)"; the check line is "PASS tutorial: ..." or "FAIL tutorial: ..."
// (the runner turns a FAIL line into exit code 1). With "TUT_SHOT" set to
// a folder, each step leaves a picture there ("NN_key.png"), and the field
// step a close-up of the House's rally line ("rally_banner.png").
//
// The finished tutorial stores its progress flag in the settings file; the
// run puts the file back as it found it at the end (the same bytes, or no
// file when there was none), so a developer's stored progress survives.
#include <string>

namespace ewt {

void add_tutorial_scenarios();

// A file of the per-user folder as it was at one moment: its exact bytes,
// or its absence.
struct UserFileSnapshot {
  std::string name;
  bool existed = false;
  std::string bytes;

  static UserFileSnapshot take(const std::string& name);
  // Writes the bytes back (or removes the file when there was none); false
  // with a reason when that failed.
  bool restore(std::string& reason) const;
};

}  // namespace ewt
