#pragma once
// What a run of the game is, decided once from the user's switches when the
// main scene first loads: the sound check, a scenario run, the one-shot
// stress match of a debug build, or the title screen (with its screenshot
// modes). Later loads of the main scene in the same run ignore the switches.
//
// Pure decisions on injected inputs (switches, build kind, the per-user
// folder through UserFiles), so every branch is tested headless.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ewt {

// A stress match: clans 2..8 (4 when the number is missing or not a whole
// number), army scale above 0 and at most 10 (1.0 when missing or bad).
struct StressOrder {
  static constexpr int DEFAULT_CLANS = 4;
  static constexpr double MAX_SCALE = 10.0;
  int clans = DEFAULT_CLANS;
  double scale = 1.0;

  // Reads "clans [scale]": blanks of any length between the words, the end
  // of the line trimmed.
  static StressOrder parse(std::string_view text);
};

struct Dispatch {
  enum class Kind {
    Title,       // the title screen (see the shots fields)
    SoundCheck,  // the runner's sound check
    Runner,      // a scenario run: every switch goes to the runner
    Stress,      // the debug stress match (stress)
    Fail,        // a switch without its value: print `failure`, exit 1
  };
  Kind kind = Kind::Title;
  std::string failure;
  std::string runner_switch;  // the scenario switch that chose the runner
  StressOrder stress;
  std::string stress_note;    // a line to print when the stress file could not be used
  // The title's screenshot modes ("" when not asked for).
  std::string shots_dir;
  std::string splash_dir;
  std::string lobby_dir;
  std::string lobby_role;
  // The splash runs on this load (not with "--shots", not on later loads).
  bool splash = false;
  // The first-launch check may run (not while "--splash-shots" takes its
  // pictures: they must not use up the one-time offer).
  bool first_launch_check = true;
};

class Startup {
 public:
  static constexpr const char* STRESS_FILE = "dev_stress_once";

  // The switches that start a scenario run, in the runner's order.
  static const std::vector<std::string_view>& scenario_switches();
  static bool is_scenario_switch(std::string_view s);

  // The file operations are those of UserFiles unless a test hands in others.
  struct FileOps {
    std::function<bool(const std::string& name)> exists;
    std::function<bool(const std::string& name, std::string& text, std::string& reason)> read;
    std::function<bool(const std::string& name)> remove;
  };
  // Decides a load of the main scene. first_load: the switches have not
  // been read yet in this run (they are ignored afterwards, and the splash
  // then never runs). debug_build: the stress file is looked for.
  static Dispatch decide(const std::vector<std::string>& args, bool first_load, bool debug_build,
                         const FileOps& ops = {});

  // The one-shot stress file of the per-user folder: false when there is
  // none. When there is one it is read and deleted; a file that cannot be
  // read or deleted gives false with a note, so nothing restarts at every
  // launch.
  static bool take_stress_file(StressOrder& order, std::string& note, const FileOps& ops = {});
};

}  // namespace ewt
