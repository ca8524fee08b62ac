/*
 * Runs one automated game session picked by command line switches and turns its outcome into an
 * exit code. init stores the services and registers the scenarios; start then picks a switch,
 * builds a watchdog and a Run, and spawns either the registered scenario or a default skirmish
 * routine on the Run's scope. Routines print through line, which counts texts beginning with FAIL,
 * and final_code tears down the run and raises a zero code to 1 when the count is above zero. This
 * state is file-level, so one run exists at a time. sound_check is a separate path that builds no
 * Run.
 */
#include "runner/tester.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/console.h"
#include "core/format.h"
#include "core/text_codec.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/sound_buffer.h"
#include "runner/run.h"
#include "runner/scenarios.h"
#include "runner/watchdog.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"
#include "sound/sfx.h"
#include "ui/controls.h"
#include "world/camera_rig.h"

namespace ewt {

namespace {

Tester::Services g_services;
std::map<std::string, Tester::Scenario> g_scenarios;
std::unique_ptr<Watchdog> g_watchdog;
std::unique_ptr<Run> g_run;
// Grows in vline and is read by final_code; only reset_for_tests sets it back to zero.
int g_fails = 0;
// Set by start and sound_check and cleared only by reset_for_tests, so it stays true after
// final_code.
bool g_running = false;

// The order is the priority choose uses when several switches are given. A switch listed here
// needs a scenario registered under the same text, or start reports it as not built.
const std::vector<std::string> kChain = {
    "--mission-test",   "--stable-shots",  "--dropoff-test",  "--tree-shot",       "--balance",
    "--battle-test",    "--monk-test",     "--tower-test",    "--rally-test",      "--objectives-shots",
    "--build-test",     "--house-test",    "--farm-test",     "--field-test",      "--touch-test",
    "--stress-test",    "--march-test",    "--fight-perf",    "--speed-test",      "--warn-test",
    "--eight-test",     "--map-overview",  "--map-shots",     "--select-shot",     "--rally-shot",
    "--water-test",     "--tutorial-test", "--balance-review", "--net-join-wait",  "--net-host-wait",
    "--net-test",       "--surrender-test", "--crowd-test",   "--gap-test",        "--click-test",
    "--raider-test",    "--siege-test",    "--hero-test",     "--goblin-shots",    "--result-test",
    "--horse-test",     "--village-shots", "--mission-save-test", "--save-test",   "--econ-test",
    "--nav-test",       "--mouse-test",    "--mission-shots",
};

// Names sound_check looks up in Sfx; a single miss makes its exit code 1.
const char* const kSounds[] = {
    "click",      "select",       "order",       "hit_sword",   "hit_goblin",  "swing",     "bow",
    "arrow_hit",  "throw",        "explosion",   "boom",        "death",       "death_goblin", "goblin_yell",
    "collapse",   "work_axe",     "work_pickaxe", "work_hammer", "work_knife", "gather_wood", "gather_gold",
    "gather_food", "deposit",     "enter",       "ready",       "built",       "horn",      "horn_goblin",
    "mend",       "banner",       "objective",   "talk",        "error",       "victory",   "draw",
};

// The whole text must parse as a finite number above zero, so "90" gives 90 while "90s", "0" and
// "inf" fall back to the built-in limit without a message.
double watchdog_seconds() {
  if (const char* s = std::getenv("EWT_WATCHDOG_S")) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end != s && *end == '\0' && std::isfinite(v) && v > 0.0) return v;
  }
  return Tester::WATCHDOG_S;
}

// Unset or empty quietly means 150000, but a malformed value also warns: "60000" gives 60000,
// "60s" gives 150000. A value above 475000 is warned about yet still used.
int64_t perf_ms() {
  const char* s = std::getenv("PERF_MS");
  if (s == nullptr || *s == '\0') return 150000;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end == s || *end != '\0' || !std::isfinite(v) || v <= 0.0) {
    Console::warn("PERF_MS \"%s\" is not a positive number of milliseconds: measuring 150000", s);
    return 150000;
  }
  if (v > 475000.0) Console::warn("PERF_MS %s runs past the watchdog's %d s", s, static_cast<int>(Tester::WATCHDOG_S));
  // The cap keeps the double inside the int64_t range, since converting a larger one is undefined.
  return static_cast<int64_t>(std::min(v, 9.0e15));
}

using Clock = std::chrono::steady_clock;
// The steady clock never steps back, so changes to the system time cannot distort a measurement.
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// --- the default skirmish runs ---

// All clans play by themselves: the local clan gets a computer player too.
void computer_for_local(Match& m) { m.add_ai(Defs::LOCAL); }

// Measures tick cost for a span of real time, not game time, and ends the run with code 0 once the
// limit has passed.
Routine perf_run(Run& run) {
  Match* m = run.match();
  if (m == nullptr) co_return;
  computer_for_local(*m);
  run.speed(4.0, 8);
  const int64_t limit = perf_ms();
  const bool parts = [] {
    const char* p = std::getenv("PERF_PARTS");
    return p != nullptr && std::string(p) == "1";
  }();
  const Clock::time_point start = Clock::now();
  Clock::time_point report_at = start + std::chrono::milliseconds(5000);
  double total = 0.0, worst = 0.0;
  int64_t ticks = 0;
  for (;;) {
    co_await run.scope().next_tick();
    // The match can be gone after a suspension, so the pointer is fetched again before each use.
    m = run.match();
    if (m == nullptr) co_return;
    total += m->tick_ms;
    worst = std::max(worst, m->tick_ms);
    ++ticks;
    if (Clock::now() >= report_at) {
      // Stepping from the planned time rather than from now keeps the reports on a 5 s grid; after
      // a 12 s stall, two fall due and come out on successive ticks.
      report_at += std::chrono::milliseconds(5000);
      std::fprintf(stderr, "perf t=%d units %zu entities %zu physics avg %.1f worst %.1f ms\n",
                   static_cast<int>(m->time), m->units_by_id.size(), m->entities.size(),
                   total / static_cast<double>(std::max<int64_t>(1, ticks)), worst);
      if (parts) {
        const Clock::time_point c0 = Clock::now();
        const Value rec = SaveGame::capture(*m);
        const double capture_ms = ms_since(c0);
        const Clock::time_point t0 = Clock::now();
        const std::string text = TextCodec::encode(rec, true);
        const double text_ms = ms_since(t0);
        double slowest = 0.0;
        // Each computer player is made to think at once, so the timed tick includes its decision
        // work, and the slowest is reported rather than the sum.
        for (auto& ai : m->ais) {
          ai->force_think();
          const Clock::time_point a0 = Clock::now();
          ai->tick(0.0);
          slowest = std::max(slowest, ms_since(a0));
        }
        std::fprintf(stderr, "   save capture %.1f ms, to text %.1f ms (%zu KB); slowest AI think %.1f ms\n",
                     capture_ms, text_ms, text.size() / 1024, slowest);
      }
      // Clearing the sums makes the average and worst figures cover one report window instead of
      // the whole run.
      total = 0.0;
      worst = 0.0;
      ticks = 0;
    }
    if (ms_since(start) >= static_cast<double>(limit)) {
      run.end(0);
      co_return;
    }
  }
}

// Prints attack and defeat events while run.watch drives the run. The subscription is stored in
// keep, so it stays held for as long as a routine owns that vector.
Routine autotest_run(Run& run, std::shared_ptr<std::vector<Connection>> keep) {
  Match* m = run.match();
  if (m == nullptr) co_return;
  computer_for_local(*m);
  run.speed(8.0, 64);
  keep->push_back(m->event.connect([m](const std::string& name, const Value& data) {
    if (name != "ai_attack" && name != "clan_defeated") return;
    Tester::line("  [t=%d] %s %s", static_cast<int>(m->time), name.c_str(), TextCodec::encode(data).c_str());
  }));
  co_await run.watch(run.shots, 30.0);
}

Routine tour_run(Run& run) {
  RoutineScope& s = run.scope();
  co_await s.wait(2.0);
  co_await run.shot(run.shots, "base");
  Match* m = run.match();
  // The cast gives null for controls of another type, and the step is then skipped while its
  // picture is still taken. Match and controls are looked up again after every wait because either
  // may have been replaced.
  auto* controls = m != nullptr ? dynamic_cast<Controls*>(m->controls.get()) : nullptr;
  if (controls != nullptr) controls->select_same_type("pawn");
  co_await s.wait(0.5);
  co_await run.shot(run.shots, "pawns_selected");
  m = run.match();
  controls = m != nullptr ? dynamic_cast<Controls*>(m->controls.get()) : nullptr;
  if (controls != nullptr) controls->start_place("barracks");
  co_await s.wait(0.3);
  co_await run.shot(run.shots, "placing");
  m = run.match();
  controls = m != nullptr ? dynamic_cast<Controls*>(m->controls.get()) : nullptr;
  if (controls != nullptr) {
    controls->cancel_place();
    // Ends as the last living local building in the iteration order of entities, whatever kind it
    // is.
    Entity* last = nullptr;
    for (auto [id, e] : m->entities) {
      if (e && !e->dead && e->owner_id == Defs::LOCAL && dynamic_cast<Building*>(e.get()) != nullptr) last = e.get();
    }
    if (last != nullptr) controls->set_selection({last});
  }
  co_await s.wait(0.5);
  co_await run.shot(run.shots, "castle_selected");
  m = run.match();
  if (m != nullptr) {
    // The wanted cell may be blocked, so the fight is centred on the closest walkable one.
    const Cell c = m->map.nearest_walkable(Cell{Defs::MAP_W / 2 - 10, Defs::MAP_H / 2 + 6});
    const Vec2 mid = WorldMap::cell_center(c);
    const char* kinds[] = {"warrior", "archer", "lancer", "monk"};
    for (int clan = 0; clan < 2 && clan < static_cast<int>(m->players.size()); ++clan) {
      // Mirrors the two armies: clan 0 starts 260 left of mid and attacks towards 200 right of it,
      // clan 1 the reverse, so their paths cross. The eight rows run from -140 to 140 in steps of
      // 40, with two units of each kind.
      const double side = clan == 0 ? -1.0 : 1.0;
      for (int i = 0; i < 8; ++i) {
        Unit* u = m->spawn_unit(clan, kinds[i % 4], mid + Vec2(side * 260.0, -140.0 + i * 40.0));
        if (u != nullptr) u->order_attack_move(mid - Vec2(side * 200.0, 0.0));
      }
    }
    if (CameraRig* cam = run.camera()) {
      cam->zoom = 1.0;
      cam->snap_to(mid);
    }
  }
  for (int i = 0; i < 4; ++i) {
    co_await s.wait(1.5);
    co_await run.shot(run.shots, strf("battle_%d", i));
  }
  run.end(0);
}

// The switch is taken by value because the coroutine outlives the caller's string.
Routine default_run(Run& run, std::string which) {
  co_await run.two_frames();
  if (run.match() == nullptr) {
    Tester::line("FAIL no skirmish started");
    run.end(1);
    co_return;
  }
  if (which == "--perf") {
    co_await perf_run(run);
  } else if (which == "--autotest") {
    auto keep = std::make_shared<std::vector<Connection>>();
    co_await autotest_run(run, keep);
  } else {
    co_await tour_run(run);
  }
}

}  // namespace

void Tester::init(const Services& services) {
  g_services = services;
  add_all_scenarios();
}

const Tester::Services& Tester::services() { return g_services; }

const std::vector<std::string>& Tester::chain() { return kChain; }

// Accepts the three default runs, which are not in kChain, as well as the chain.
bool Tester::is_run_switch(const std::string& arg) {
  if (arg == "--skirmish-shots" || arg == "--perf" || arg == "--autotest") return true;
  return std::find(kChain.begin(), kChain.end(), arg) != kChain.end();
}

// List order decides, not argument order: "--save-test --balance" picks "--balance", which stands
// earlier in kChain. With no known switch the picture tour is chosen.
std::string Tester::choose(const std::vector<std::string>& args) {
  auto present = [&](const std::string& sw) { return std::find(args.begin(), args.end(), sw) != args.end(); };
  for (const std::string& sw : kChain) {
    if (present(sw)) return sw;
  }
  if (present("--perf")) return "--perf";
  if (present("--autotest")) return "--autotest";
  return "--skirmish-shots";
}

// Only the first occurrence counts. An empty result means either an absent switch or one without a
// value; missing is true just for the second case. A single dash is accepted, so "-1" is a value.
std::string Tester::value_after(const std::vector<std::string>& args, const std::string& sw, bool* missing) {
  if (missing != nullptr) *missing = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != sw) continue;
    // A following switch is no value ("--raider-test --as-goblin").
    if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) return args[i + 1];
    if (missing != nullptr) *missing = true;
    return "";
  }
  return "";
}

// A folder after --skirmish-shots wins over one after --shots; given bare, it leaves the other in
// force.
std::string Tester::shot_folder(const std::vector<std::string>& args) {
  std::string folder = value_after(args, "--shots");
  const std::string skirmish = value_after(args, "--skirmish-shots");
  if (!skirmish.empty()) folder = skirmish;
  return folder;
}

// Registering the same switch again replaces the earlier scenario.
void Tester::add_scenario(const std::string& sw, Scenario scenario) { g_scenarios[sw] = std::move(scenario); }

bool Tester::has_scenario(const std::string& sw) { return g_scenarios.count(sw) > 0; }

// Grants a fresh full time limit, read again from the environment. The old watchdog is stopped
// first because the new one is built before the old is destroyed. Does nothing when none is
// active.
void Tester::rearm_watchdog() {
  if (!g_watchdog) return;
  g_watchdog->stop();
  g_watchdog = std::make_unique<Watchdog>(watchdog_seconds());
}

void Tester::vline(const char* fmt, va_list ap) {
  const std::string text = vstrf(fmt, ap);
  // The space is part of the match, so "FAIL no match" counts and "FAILED" does not.
  if (text.rfind("FAIL ", 0) == 0) ++g_fails;
  // The text goes through "%s" so percent signs already in it are not read as formats.
  Console::print("%s", text.c_str());
}

void Tester::line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
}

int Tester::fails() { return g_fails; }
bool Tester::running() { return g_running; }

// The watchdog is stopped before the Run is destroyed, so teardown is not timed. A nonzero code
// passes unchanged: 0 with two failures gives 1, while 3 stays 3.
int Tester::final_code(int code) {
  if (g_watchdog) g_watchdog->stop();
  g_run.reset();
  g_watchdog.reset();
  if (code == 0 && g_fails > 0) return 1;
  return code;
}

// Registered scenarios and services are dropped too, so init must be called again before start.
void Tester::reset_for_tests() {
  g_run.reset();
  g_watchdog.reset();
  g_scenarios.clear();
  g_fails = 0;
  g_running = false;
  g_services = Services();
}

void Tester::start(const std::vector<std::string>& args) {
  App* app = g_services.app;
  Session* session = g_services.session;
  if (app == nullptr || session == nullptr) {
    std::fprintf(stderr, "the scenario runner has no game to run in\n");
    return;
  }
  g_running = true;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the watchdog's exit keeps what was printed
  // Closing the window early counts as a failure, not as a normal end.
  app->set_close_handler([app] {
    line("FAIL interrupted");
    app->quit(1);
  });
  auto has = [&](const std::string& sw) { return std::find(args.begin(), args.end(), sw) != args.end(); };
  // Factions are set before the scenario or skirmish begins.
  if (has("--as-goblin")) session->player_faction = "goblin";
  g_watchdog = std::make_unique<Watchdog>(watchdog_seconds());
  g_run = std::make_unique<Run>(*app, *session, g_services.sfx, args);
  // Must be set before a routine is spawned, since the routines read it for their pictures.
  g_run->shots = shot_folder(args);
  const std::string which = choose(args);
  if (std::find(kChain.begin(), kChain.end(), which) != kChain.end()) {
    auto it = g_scenarios.find(which);
    if (it == g_scenarios.end()) {
      line("FAIL %s not built", which.c_str());
      app->quit(1);
      return;
    }
    // The routine keeps a reference to the Run, so g_run has to outlive it.
    g_run->scope().spawn(it->second(*g_run));
    return;
  }
  // With both switches given, --goblins wins over --mixed.
  if (has("--goblins")) {
    session->enemy_faction = "goblin";
  } else if (has("--mixed")) {
    session->enemy_faction = "mixed";
  }
  session->start_skirmish("medium", 77, has("--ffa") ? 3 : 1);
  g_run->scope().spawn(default_run(*g_run, which));
}

// Without an Sfx every name counts as missing. Music is reported but does not affect the exit
// code.
void Tester::sound_check() {
  App* app = g_services.app;
  Sfx* sfx = g_services.sfx;
  g_running = true;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> missing;
  for (const char* name : kSounds) {
    if (sfx == nullptr || !sfx->has(name)) missing.emplace_back(name);
  }
  Value list{Array()};
  for (const std::string& n : missing) list.push(Value(n));
  line("sounds: %zu names, missing: %s", sfx != nullptr ? sfx->sound_names().size() : size_t{0},
       TextCodec::encode(list).c_str());
  for (const char* track : {"title", "village", "battle", "defeat"}) {
    std::shared_ptr<const SoundBuffer> sound;
    if (app != nullptr) {
      for (std::string_view ext : Sfx::EXTS) {
        // A string_view need not end in a null character, so lengths are passed explicitly.
        const std::string path = strf("%.*s%s.%.*s", static_cast<int>(Sfx::MUSIC_DIR.size()), Sfx::MUSIC_DIR.data(),
                                      track, static_cast<int>(ext.size()), ext.data());
        if (!app->assets().exists(path)) continue;
        sound = app->assets().load_sound(path);
        // The first extension whose file exists decides the result; later ones are not tried.
        break;
      }
    }
    line("music %s: %s %.0fs", track, sound ? "ok" : "MISSING", sound ? sound->seconds() : 0.0);
  }
  if (app != nullptr) app->quit(missing.empty() ? 0 : 1);
}

}  // namespace ewt
