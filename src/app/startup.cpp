/*
 * Turns the command line and a one-shot file into a single decision on what this load of the main
 * scene does. The checks run in a fixed order and the first that applies returns: sound check,
 * scenario switch, stress file, then the title with its screenshot folders. The stress file is
 * deleted before its text is parsed, so one file starts at most one match. Bad numbers in it fall
 * back to the defaults instead of failing.
 */
#include "app/startup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/user_files.h"

namespace ewt {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The words are views into the given text, so they are valid only as long as that text is.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    // Trailing blanks leave i at start, so no empty word is added.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The value after a switch: present and not itself a switch.
bool value_after(const std::vector<std::string>& args, size_t i, std::string& out) {
  // For "--shots --perf" this gives false and leaves out untouched, as it does for an empty value.
  if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty()) return false;
  out = args[i + 1];
  return true;
}

bool has(const std::vector<std::string>& args, std::string_view s) {
  return std::find(args.begin(), args.end(), s) != args.end();
}

}  // namespace

StressOrder StressOrder::parse(std::string_view text) {
  StressOrder o;
  const std::vector<std::string_view> words = words_of(text);
  if (!words.empty()) {
    // strtol needs a terminated string, which a view into a longer text is not.
    const std::string w(words[0]);
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(w.c_str(), &end, 10);
    // The whole word must be a number: "12x" and a value too large for long keep the default,
    // while 1 becomes 2 and 20 becomes 8.
    if (end != w.c_str() && *end == '\0' && errno == 0) {
      o.clans = static_cast<int>(std::clamp<long>(n, 2, 8));
    }
  }
  if (words.size() > 1) {
    const std::string w(words[1]);
    char* end = nullptr;
    const double s = std::strtod(w.c_str(), &end);
    // strtod accepts "inf" and "nan", hence the finite check. A scale of 25 becomes 10, and 0 or
    // less keeps 1.0.
    if (end != w.c_str() && *end == '\0' && std::isfinite(s) && s > 0.0) o.scale = std::min(s, MAX_SCALE);
  }
  return o;
}

const std::vector<std::string_view>& Startup::scenario_switches() {
  static const std::vector<std::string_view> all = {
      "--autotest",     "--mission-test", "--skirmish-shots", "--mission-shots",  "--mouse-test",
      "--nav-test",     "--econ-test",    "--save-test",      "--mission-save-test", "--village-shots",
      "--house-test",   "--build-test",   "--objectives-shots", "--rally-test",   "--tower-test",
      "--monk-test",    "--battle-test",  "--balance",        "--tree-shot",      "--dropoff-test",
      "--stable-shots", "--farm-test",    "--crowd-test",     "--perf",           "--horse-test",
      "--result-test",  "--goblin-shots", "--hero-test",      "--siege-test",     "--raider-test",
      "--click-test",   "--gap-test",     "--field-test",     "--touch-test",     "--surrender-test",
      "--net-test",     "--net-host-wait", "--net-join-wait", "--balance-review", "--tutorial-test",
      "--water-test",   "--rally-shot",   "--speed-test",     "--fight-perf",     "--march-test",
      "--stress-test",  "--select-shot",  "--map-shots",      "--map-overview",   "--eight-test",
      "--warn-test",
  };
  return all;
}

bool Startup::is_scenario_switch(std::string_view s) {
  const auto& all = scenario_switches();
  return std::find(all.begin(), all.end(), s) != all.end();
}

Dispatch Startup::decide(const std::vector<std::string>& given, bool first_load, bool debug_build,
                          const FileOps& ops) {
  Dispatch d;
  // Static, so the reference below can bind to an empty list without copying the switches.
  static const std::vector<std::string> none;
  const std::vector<std::string>& args = first_load ? given : none;

  if (has(args, "--sound-check")) {
    d.kind = Dispatch::Kind::SoundCheck;
    return d;
  }
  // With several scenario switches the first one given wins, whatever its place in the table.
  for (const std::string& a : args) {
    if (is_scenario_switch(a)) {
      d.kind = Dispatch::Kind::Runner;
      d.runner_switch = a;
      return d;
    }
  }
  // Checked after the switches, because looking uses the file up: a sound check or scenario run
  // leaves it in place.
  if (first_load && debug_build) {
    StressOrder order;
    if (take_stress_file(order, d.stress_note, ops)) {
      d.kind = Dispatch::Kind::Stress;
      d.stress = order;
      return d;
    }
  }

  // The title, and its screenshot modes.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--shots" && !value_after(args, i, d.shots_dir)) {
      d.kind = Dispatch::Kind::Fail;
      d.failure = "FAIL --shots needs a folder";
      return d;
    }
    if (args[i] == "--splash-shots" && !value_after(args, i, d.splash_dir)) {
      d.kind = Dispatch::Kind::Fail;
      d.failure = "FAIL --splash-shots needs a folder";
      return d;
    }
    // The role is the word after the folder, so it is looked up from i + 1.
    if (args[i] == "--lobby-shots" && (!value_after(args, i, d.lobby_dir) || !value_after(args, i + 1, d.lobby_role))) {
      d.kind = Dispatch::Kind::Fail;
      d.failure = "FAIL --lobby-shots needs a folder and a role";
      // The folder may already have been taken when the role turns out to be missing.
      d.lobby_dir.clear();
      return d;
    }
  }
  d.splash = first_load && d.shots_dir.empty() && d.lobby_dir.empty();
  d.first_launch_check = d.splash_dir.empty();
  return d;
}

bool Startup::take_stress_file(StressOrder& order, std::string& note, const FileOps& given) {
  FileOps ops = given;
  // Operations left empty are filled in one by one, so a caller can replace just one of them.
  if (!ops.exists) ops.exists = [](const std::string& n) { return UserFiles::exists(n); };
  if (!ops.read) {
    ops.read = [](const std::string& n, std::string& t, std::string& r) { return UserFiles::read_text(n, t, r); };
  }
  if (!ops.remove) ops.remove = [](const std::string& n) { return UserFiles::remove(n); };
  note.clear();
  if (!ops.exists(STRESS_FILE)) return false;
  std::string text, reason;
  if (!ops.read(STRESS_FILE, text, reason)) {
    note = std::string(STRESS_FILE) + " cannot be read (" + reason + "): no stress match";
    return false;
  }
  if (!ops.remove(STRESS_FILE)) {
    // Used again at every launch otherwise.
    note = std::string(STRESS_FILE) + " cannot be deleted: no stress match";
    return false;
  }
  // The order is written only on this path; the failing returns above leave it as it was.
  order = StressOrder::parse(text);
  return true;
}

}  // namespace ewt
