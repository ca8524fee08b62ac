// "--tree-shot <folder>": the unit tree screen over a skirmish. With
// TREE_FACTION ("human" or "goblin"; anything else counts as human) the
// player's clan is of that faction.
#include "runner/scenarios_pictures.h"

#include <cstdlib>
#include <string>

#include "core/console.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/match.h"
#include "ui/hud.h"

namespace ewt {

namespace {

Routine tree_shot(Run& run) {
  bool missing = false;
  const std::string folder = Tester::value_after(run.args(), "--tree-shot", &missing);
  if (missing) Console::warn("--tree-shot needs a folder: no picture is saved");
  if (const char* f = std::getenv("TREE_FACTION")) {
    run.session().player_faction = std::string(f) == "goblin" ? "goblin" : "human";
  }
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  co_await run.scope().wait(0.6);
  Match* m = run.match();
  auto* hud = m != nullptr ? dynamic_cast<Hud*>(m->hud.get()) : nullptr;
  if (hud == nullptr) {
    Tester::line("FAIL --tree-shot: no match with a HUD to show the unit tree in");
    run.end(1);
    co_return;
  }
  hud->open_unit_tree();
  co_await run.scope().wait(0.5);
  co_await run.shot(folder, "tree");
  run.end(0);
}

}  // namespace

void add_picture_scenarios() { Tester::add_scenario("--tree-shot", tree_shot); }

}  // namespace ewt
