#pragma once
// Tester: the scenario runner, an unattended mode of the game. A switch on
// the command line starts one scripted run inside the normal game (the same
// session starters, match, rules, interface and stories a player gets); it
// drives the run through the game's own entry points, prints PASS and FAIL
// lines, saves window pictures and ends the process with an exit code.
// One process runs one scenario.
//
// The title hands the switches over (start) once per run, or calls
// sound_check for "--sound-check". start() raises a watchdog (480 real
// seconds, then "WATCHDOG: test took too long" and exit 2), reads the
// riders, runs the first scenario of the chain that is on the command line,
// else the default skirmish run ("--perf", "--autotest" or the screenshot
// tour). A scenario that is not part of this build prints
// "FAIL <switch> not built" and ends with 1.
//
// Every line a run prints goes through line(); lines beginning with "FAIL "
// are counted, and final_code() turns an exit code of 0 into 1 when any
// was printed, so a failed check can never end as success. Closing the
// window (or SIGINT, SIGTERM) during a run prints "FAIL interrupted".
#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ewt {

class App;
class Net;
class Session;
class Sfx;
class Voice;
class Run;
class Routine;

class Tester {
 public:
  struct Services {
    App* app = nullptr;
    Session* session = nullptr;
    Sfx* sfx = nullptr;
    // The network client and voice chat of the network runs (null: those
    // runs say so and end with 1).
    Net* net = nullptr;
    Voice* voice = nullptr;
  };
  using Scenario = std::function<Routine(Run&)>;

  static constexpr double WATCHDOG_S = 480.0;

  static void init(const Services& services);
  static const Services& services();
  static void start(const std::vector<std::string>& args);
  static void sound_check();

  // The scenario switches in the order they are looked for (48 of them).
  static const std::vector<std::string>& chain();
  // Every switch that starts a run: the chain, "--skirmish-shots", "--perf"
  // and "--autotest".
  static bool is_run_switch(const std::string& arg);
  // What a command line runs: the first chain switch present, else
  // "--perf", "--autotest" or "--skirmish-shots" (the tour), in that order.
  static std::string choose(const std::vector<std::string>& args);
  // The value after `sw`: "" when the switch is missing, last, or followed
  // by another switch (`missing` then tells whether a value was expected
  // but absent).
  static std::string value_after(const std::vector<std::string>& args, const std::string& sw, bool* missing = nullptr);
  // The screenshot folder of the default runs and the campaign test.
  static std::string shot_folder(const std::vector<std::string>& args);

  // Scenarios of later families register here (before start()).
  static void add_scenario(const std::string& sw, Scenario scenario);
  static bool has_scenario(const std::string& sw);
  // Starts the watchdog's time again (a run made of long independent parts,
  // such as the balance table, re-arms it per part).
  static void rearm_watchdog();

  // --- output ---
  static void line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void vline(const char* fmt, va_list ap);
  static int fails();
  static bool running();
  static int final_code(int code);
  // Forgets everything (tests).
  static void reset_for_tests();
};

}  // namespace ewt
