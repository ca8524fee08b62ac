// "--nav-test", "--econ-test", "--save-test" and "--village-shots": whole
// maps walked, prices paid, a skirmish saved and loaded, and pictures of a
// built-up village.
#include <cmath>
#include <memory>
#include <optional>

#include "core/format.h"
#include "core/rng.h"
#include "core/text_codec.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "runner/run.h"
#include "runner/scenarios_input.h"
#include "runner/tester.h"
#include "runner/scenario_kit.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/map/world_map.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "world/camera_rig.h"

namespace ewt {

namespace {

using scen::check;

// Runs the slower checks of a skirmish: walking, paying, saving and a staged village for pictures.
// The navigation, economy and village routines clear the computer players first, so that few
// things besides their own orders change the match; the save test leaves them in, to have a lively
// game to store. Match, buildings and units are fetched again by id after waits, as they may be
// gone by then. KeptSave brackets the save test, because that run writes and deletes the real
// slot. Failed checks and missing walkers end up in the exit code, while the village run merely
// warns about what it could not place.
Unit* first_peasant(Match& m, int clan) {
  for (auto item : m.units_by_id) {
    Unit* u = item.value;
    if (u != nullptr && !u->dead && u->owner_id == clan && u->is_pawn()) return u;
  }
  return nullptr;
}

// The player's own saved game survives a run that uses the slot: its text
// is kept at the start and written back at the end.
struct KeptSave {
  // True once text holds a game that was really read. Without it put_back could write an empty
  // text into the slot.
  bool held = false;
  std::string text;

  void keep() {
    // With an empty slot there is nothing to keep, and put_back will do nothing.
    if (!SaveGame::exists()) return;
    std::string reason;
    if (!UserFiles::read_text(SaveGame::FILE_NAME, text, reason)) {
      Tester::line("  warning: the save slot holds a game that cannot be read (%s); it is left out", reason.c_str());
      return;
    }
    held = true;
    Tester::line("  warning: the save slot holds a game; it is kept and put back at the end");
  }
  // After the slot's last write or delete has finished.
  void put_back() {
    // Does nothing if no game was kept, or if it was already put back.
    if (!held) return;
    std::string reason;
    if (!UserFiles::write_text(SaveGame::FILE_NAME, text, reason)) {
      Tester::line("  warning: the kept game could not be put back: %s", reason.c_str());
    }
    held = false;
  }
};

// --- navigation ---

Cell pick_ground(const WorldMap& map, Rng& rng) {
  // Draws at random until a cell fits. The range keeps two cells away from the map's edges, and
  // the limit on tries keeps a map without open ground from hanging the run. The answer is then
  // (-1, -1), which the caller spots by its negative x.
  for (int tries = 0; tries < 100000; ++tries) {
    const int x = static_cast<int>(rng.randi_range(2, Defs::MAP_W - 3));
    const int y = static_cast<int>(rng.randi_range(2, Defs::MAP_H - 3));
    const Cell c(x, y);
    if (map.walkable(c) && map.t_at(c) == WorldMap::GROUND) return c;
  }
  return Cell(-1, -1);
}

// Pixels from the goal that count as arrived. It is generous, as several walkers may crowd the
// same area.
constexpr double kArrived = 90.0;
// Compared with the match's own clock, so the seconds before the orders were given count as well.
constexpr double kNavLimit = 260.0;

// One walker's journey. An id of -1 marks one that could not be made; it stays in the list and
// counts as not arrived.
struct NavWalker {
  EntityId id = -1;
  std::string kind;
  Vec2 dest;
  Cell dest_cell;
  double start_px = 0.0;
  bool arrived = false;
};

// Adds its results to the two totals by reference, so the caller's variables must live until this
// routine is done; nav_test sees to that by awaiting it.
Routine nav_seed(Run& run, int seed, int& arrived_all, int& walkers_all) {
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", seed);
  co_await run.two_frames();
  Match* m = run.match();
  if (m == nullptr) {
    Tester::line("FAIL seed %d: no skirmish started", seed);
    // A seed that does not start counts as 30 walkers and no arrival, so the totals cannot come
    // out equal.
    walkers_all += 30;
    co_return;
  }
  m->ais.clear();
  m->mode = "nav-test";
  // The horde must send no raid and grow no new members, or walkers would be killed or stopped on
  // the way.
  if (m->horde) {
    m->horde->raids = false;
    m->horde->refill = false;
    m->horde->grow = false;
    m->horde->next_raid = Unit::INF;
  }
  // The ids are gathered first and removed afterwards, because removing an entity changes the very
  // container this loop walks through. Entities that are neither units nor buildings stay.
  std::vector<EntityId> strangers;
  for (auto item : m->entities) {
    const Entity* e = item.value.get();
    if (e == nullptr || e->dead || e->owner_id == Defs::LOCAL) continue;
    if (e->is_unit() || e->is_building()) strangers.push_back(e->id);
  }
  for (EntityId id : strangers) m->remove_entity(id);
  run.speed(8.0, 64);

  static const char* const kKinds[] = {"warrior", "archer", "lancer", "pawn", "monk"};
  // Seeded with the map's seed, so the same starts and goals are drawn again on the next run.
  Rng rng(static_cast<uint64_t>(seed));
  std::vector<NavWalker> walkers;
  for (int i = 0; i < 30; ++i) {
    NavWalker w;
    // Thirty walkers over five kinds make six of each.
    w.kind = kKinds[i % 5];
    const Cell from = pick_ground(m->map, rng);
    const Cell to = pick_ground(m->map, rng);
    w.dest_cell = to;
    w.dest = WorldMap::cell_center(to);
    Unit* u = from.x >= 0 && to.x >= 0 ? m->spawn_unit(Defs::LOCAL, w.kind, WorldMap::cell_center(from)) : nullptr;
    if (u == nullptr) {
      Tester::line("FAIL seed %d: walker %d (%s) could not be made at %s", seed, i, w.kind.c_str(),
                   scen::cell_text(from).c_str());
    } else {
      w.id = u->id;
      // The straight distance at the start, kept for the report, so a short trip can be told from
      // a long one.
      w.start_px = u->pos.distance_to(w.dest);
      u->order_move(w.dest);
    }
    walkers.push_back(w);
  }

  for (;;) {
    co_await s.wait(0.5);
    m = run.match();
    if (m == nullptr) break;
    bool all = true;
    for (NavWalker& w : walkers) {
      Unit* u = scenkit::unit(m, w.id);
      // Arrival is remembered: a walker that came within 90 px and was pushed away later, or died,
      // still counts.
      if (!w.arrived && u != nullptr && u->pos.distance_to(w.dest) <= kArrived) w.arrived = true;
      all = all && w.arrived;
    }
    // One walker that was not made or is stuck keeps all false, and the loop then runs to the time
    // limit.
    if (all || m->time >= kNavLimit) break;
  }

  std::vector<scen::Walker> report;
  for (const NavWalker& w : walkers) {
    scen::Walker r;
    r.kind = w.kind;
    r.arrived = w.arrived;
    r.start_px = w.start_px;
    r.dest = w.dest_cell;
    const Unit* u = scenkit::unit(m, w.id);
    r.alive = u != nullptr;
    // Distance, state and cell are filled in for living walkers; for the others the report keeps
    // its defaults.
    if (u != nullptr) {
      r.left_px = u->pos.distance_to(w.dest);
      r.state = state_name(u->state);
      r.at = WorldMap::cell_of(u->pos);
    }
    report.push_back(r);
  }
  const scen::WalkerTally t = scen::tally_walkers(seed, report, m != nullptr ? static_cast<int>(m->time) : 0);
  for (const std::string& l : t.lines) Tester::line("%s", l.c_str());
  arrived_all += t.arrived;
  walkers_all += t.walkers;
}

// The seeds run one after another, each in a new skirmish. Three times 30 walkers are sent, so 89
// arrivals of 90 end the run with 1.
Routine nav_test(Run& run) {
  int arrived = 0, walkers = 0;
  for (int seed : {11, 77, 4242}) co_await nav_seed(run, seed, arrived, walkers);
  Tester::line("NAV TEST %d/%d", arrived, walkers);
  run.speed(1.0, run.app().max_ticks_per_frame());
  run.end(arrived == walkers && Tester::fails() == 0 ? 0 : 1);
}

// --- economy ---

struct Price {
  int64_t before = 0;
  int64_t now = 0;
};

Routine econ_test(Run& run) {
  RoutineScope& s = run.scope();
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  int fails = 0;
  Match* m = run.match();
  Building* castle = m != nullptr ? scen::castle_of(*m, Defs::LOCAL) : nullptr;
  if (m == nullptr || castle == nullptr) {
    check(fails, false, "econ test set-up: no skirmish with a castle");
    Tester::line("ECON TEST FAILED");
    run.end(fails);
    co_return;
  }
  m->ais.clear();
  PlayerState& me = m->players[static_cast<size_t>(Defs::LOCAL)];
  // A known stock, large enough that the orders below are not refused for want of goods.
  me.res.set("wood", 500);
  me.res.set("gold", 500);
  me.res.set("food", 500);
  me.res.set("water", 100);
  const Cell castle_cell = castle->cell;

  // A peasant trained at a house takes its whole price at once.
  auto went_down = [&](const ResourceBundle& snap, const char* label, const char* res, int64_t expected) {
    // Compares the stock now with an earlier copy and demands the exact difference: 500 wood
    // before and 440 now is down by 60. If the match is gone, now equals the copy, the difference
    // is 0 and a price above 0 fails.
    Match* mm = run.match();
    const int64_t now = mm != nullptr ? mm->players[static_cast<size_t>(Defs::LOCAL)].res.get(res) : snap.get(res);
    const int64_t down = snap.get(res) - now;
    check(fails, down == expected, "%s: %s went down by %lld (expected %lld)", label, res, static_cast<long long>(down),
          static_cast<long long>(expected));
  };
  EntityId house = -1;
  // Tries up to ten cells in a row, starting 7 cells east of the castle, and takes the first with
  // room for 2 x 2. If none fits, house stays -1 and the branch for "no room" reports it.
  for (int r = 0; r <= 9; ++r) {
    const Cell c = castle_cell + Cell(7 + r, 4);
    if (!m->map.can_place(c, Cell(2, 2))) continue;
    if (Building* b = m->spawn_building(Defs::LOCAL, "house", c, true)) house = b->id;
    break;
  }
  if (Building* h = scenkit::building(m, house)) {
    // The house's own training would take the same price: it stays off, and
    // the order is seen on the house itself.
    h->auto_pawns = false;
    const int64_t orders = h->pawn_orders;
    // A copy, not a reference: it has to keep the old amounts while the stock goes down.
    const ResourceBundle snap = me.res;
    Value cmd = Command::make("pawn", Defs::LOCAL);
    cmd.set("target", Value(house));
    m->issue_command(cmd);
    const ResourceBundle& cost = Defs::PAWN_COST;
    // The order is carried out in the match's ticks, not inside issue_command, so the stock is
    // read two ticks later.
    co_await s.next_tick();
    co_await s.next_tick();
    went_down(snap, "train peasant at a house", "food", cost.get("food"));
    const Building* after = scenkit::building(run.match(), house);
    // Read from the house looked up anew. If the house has gone, took is 0 and the check below
    // fails.
    const int64_t took = after != nullptr ? after->pawn_orders - orders : 0;
    co_await s.next_tick();
    co_await s.next_tick();
    went_down(snap, "train peasant: wood", "wood", cost.get("wood"));
    co_await s.next_tick();
    co_await s.next_tick();
    went_down(snap, "train peasant: water", "water", cost.get("water"));
    check(fails, took == 1, "train peasant: the house took %lld order (expected 1)", static_cast<long long>(took));
  } else {
    check(fails, false, "train peasant at a house: no room for a house east of the castle");
  }

  // A house ordered from a peasant is paid when ordered.
  m = run.match();
  if (m == nullptr) {
    check(fails, false, "build house: the match is gone");
  } else {
    // A new copy, as the training has already lowered the stock.
    const ResourceBundle snap = m->players[static_cast<size_t>(Defs::LOCAL)].res;
    const std::optional<Cell> site = scen::find_site(m->map, {castle_cell, Cell(2, 2), 4, 13, 16, 0.4});
    Unit* peasant = first_peasant(*m, Defs::LOCAL);
    if (!site || peasant == nullptr) {
      check(fails, false, "build house: %s", site ? "no peasant" : "no site near the castle");
    } else {
      Value cmd = Command::with_ids("build", Defs::LOCAL, {peasant->id});
      cmd.set("kind", Value("house"));
      cmd.set("cell", Value(*site));
      m->issue_command(cmd);
      co_await s.next_tick();
      co_await s.next_tick();
      // The price comes from the definition, with 60 as a stand-by if there is none.
      const int64_t cost = Defs::building_def("house") != nullptr ? Defs::building_def("house")->cost.get("wood") : 60;
      went_down(snap, "build house", "wood", cost);
    }
  }

  // The HUD takes the stock in its own part of a drawn frame: two frames.
  co_await s.next_frame();
  co_await s.next_frame();
  m = run.match();
  const long long wood = m != nullptr ? static_cast<long long>(m->players[0].res.get("wood")) : 0;
  // Shown if there is no HUD or no wood label. The counter is printed beside the real amount for
  // the reader to compare; it does not affect the result.
  std::string shown = "(no counter)";
  if (auto* hud = m != nullptr ? dynamic_cast<Hud*>(m->hud.get()) : nullptr) {
    auto it = hud->res_labels.find("wood");
    if (it != hud->res_labels.end() && it->second) shown = it->second->text;
  }
  Tester::line("  HUD shows wood: %s (state %lld)", shown.c_str(), wood);
  Tester::line("ECON TEST %s", fails == 0 ? "OK" : "FAILED");
  // The exit code is the number of failed checks, so 0 still means success.
  run.end(fails);
}

// --- save and load ---

Routine save_test(Run& run) {
  RoutineScope& s = run.scope();
  // Shared, because fail_out holds its own copy of the pointer: both ways out of the run put back
  // the same kept game.
  auto kept = std::make_shared<KeptSave>();
  // Has to come before the skirmish starts, since a running match may save itself into the slot.
  kept->keep();
  // Cleans up and ends the run but cannot leave the routine for its caller, so a co_return must
  // follow each call.
  auto fail_out = [&run, kept](const char* what, const std::string& reason) {
    Tester::line("FAIL %s: %s", what, reason.c_str());
    // The test's own save goes first, then the kept game comes back. The other way round, the
    // delete would take the player's game.
    SaveGame::delete_save(false);
    kept->put_back();
    Tester::line("SAVE TEST FAILED");
    run.speed(1.0, run.app().max_ticks_per_frame());
    run.end(1);
  };
  run.session().start_skirmish("medium", 31);
  co_await run.two_frames();
  if (run.match() == nullptr) {
    fail_out("skirmish started", "no match");
    co_return;
  }
  run.speed(8.0, 64);
  co_await s.until([&run] {
    Match* m = run.match();
    // A vanished match ends the wait too; otherwise the run would hang here. The test below tells
    // the two cases apart.
    return m == nullptr || m->time >= 150.0;
  });
  Match* m = run.match();
  if (m == nullptr) {
    fail_out("skirmish ran to 150 s", "the match is gone");
    co_return;
  }
  // Stops the match before it is counted and saved. There is no wait between census and write, so
  // both see the same state.
  m->paused = true;
  co_await s.next_tick();
  m = run.match();
  if (m == nullptr) {
    fail_out("skirmish ran to 150 s", "the match is gone");
    co_return;
  }
  const Value before = scen::census(*m);
  const SaveResult written = SaveGame::write(*m, false);
  if (!written.ok) {
    fail_out("save written", written.reason);
    co_return;
  }
  // At speed 0 the loaded match stands still during the two frames below, so the second census
  // counts what was loaded and not what has happened since.
  run.speed(0.0, 64);
  if (!run.session().continue_game()) {
    std::string reason = "the saved game was refused";
    // Loading has failed; the slot is read once more just to find a better reason. A game that can
    // be read goes through check, which may replace the general text with its own.
    const Value data = SaveGame::read();
    if (!data.is_dict() || data.size() == 0) {
      reason = "the slot holds no usable game";
    } else {
      SaveGame::check(data, reason);
    }
    fail_out("game continued", reason);
    co_return;
  }
  co_await run.two_frames();
  m = run.match();
  if (m == nullptr) {
    fail_out("game continued", "no match after loading");
    co_return;
  }
  const Value after = scen::census(*m);
  // Time runs again, now that the second census is taken.
  run.speed(8.0, 64);
  const scen::CensusCompare cmp = scen::compare_census(before, after);
  for (const std::string& l : cmp.lines) Tester::line("%s", l.c_str());
  int fails = cmp.fails;

  const double t0 = m->time;
  co_await s.wait(60.0);
  m = run.match();
  int64_t units = 0;
  if (m != nullptr) {
    for (auto item : m->units_by_id) units += item.value != nullptr && !item.value->dead ? 1 : 0;
  }
  const int t = m != nullptr ? static_cast<int>(m->time) : 0;
  Tester::line("still running after load: t=%d, units %lld", t, static_cast<long long>(units));
  // One second of slack for the 60 waited: a match loaded at 150 s must have reached 209 s. A
  // match that is stuck, or that has no living unit left, fails.
  if (m == nullptr || m->time - t0 < 59.0 || units == 0) {
    check(fails, false, "loaded match runs on: t=%d, units %lld", t, static_cast<long long>(units));
  }
  // Paused first, so no autosave can land after the delete.
  if (m != nullptr) m->paused = true;
  SaveGame::delete_save(false);
  kept->put_back();
  Tester::line("SAVE TEST %s", fails == 0 ? "OK" : "FAILED");
  run.speed(1.0, run.app().max_ticks_per_frame());
  run.end(fails == 0 ? 0 : 1);
}

// --- village pictures ---

Routine village_shots(Run& run) {
  RoutineScope& s = run.scope();
  const std::string folder = Tester::value_after(run.args(), "--village-shots");
  if (folder.empty()) Tester::line("  warning: no folder after --village-shots: no pictures are saved");
  run.session().start_skirmish("easy", 77);
  co_await run.two_frames();
  co_await s.wait(0.5);
  Match* m = run.match();
  Building* castle = m != nullptr ? scen::castle_of(*m, Defs::LOCAL) : nullptr;
  if (m == nullptr || castle == nullptr) {
    Tester::line("FAIL village: no skirmish with a castle");
    run.end(1);
    co_return;
  }
  m->ais.clear();
  PlayerState& me = m->players[static_cast<size_t>(Defs::LOCAL)];
  me.res.set("wood", 900);
  me.res.set("gold", 600);
  me.res.set("food", 400);
  me.res.set("water", 200);
  // Id, cell and position are kept by value. The pointer is not to be trusted after a wait, and
  // base serves as the camera's target if a building is missing.
  const EntityId castle_id = castle->id;
  const Cell cc = castle->cell;
  const Vec2 base = castle->pos;

  // Finds a free site near centre and sets a finished building there. Failure gives -1 and a
  // warning, and the pictures go on without that building.
  auto place = [&run](const std::string& kind, Cell centre) -> EntityId {
    Match* mm = run.match();
    const BuildingDef* def = Defs::building_def(kind);
    if (mm == nullptr || def == nullptr) return -1;
    const std::optional<Cell> site = scen::find_site(mm->map, {centre, Cell(def->w, def->h), 3, 15, 24, 0.26});
    Building* b = site ? mm->spawn_building(Defs::LOCAL, kind, *site, true) : nullptr;
    if (b == nullptr) {
      Tester::line("  warning: no site for a %s near %s: left out", kind.c_str(), scen::cell_text(centre).c_str());
      return -1;
    }
    return b->id;
  };
  // These four share one centre, so each search runs on a map that already holds the buildings
  // before it.
  const EntityId farm = place("farm", cc + Cell(2, 1));
  const EntityId well = place("well", cc + Cell(2, 1));
  place("storehouse", cc + Cell(2, 1));
  place("armory", cc + Cell(2, 1));

  const Cell wall_start = cc + Cell(-6, 6);
  int walls = 0;
  // Six cells side by side, going east. A blocked cell is skipped, which leaves a gap and a
  // warning.
  for (int o = 0; o <= 5; ++o) {
    const Cell c = wall_start + Cell(o, 0);
    if (m->map.can_place(c, Cell(1, 1)) && m->spawn_building(Defs::LOCAL, "wall", c, true) != nullptr) ++walls;
  }
  if (walls < 6) {
    Tester::line("  warning: %d of 6 wall cells from %s could take a wall", walls, scen::cell_text(wall_start).c_str());
  }
  // One column beyond the last wall cell, which lies at + 5, so the tower closes the row.
  const Cell tower = wall_start + Cell(6, -1);
  if (m->map.can_place(tower, Cell(2, 2), WorldMap::NO_ID, true)) {
    m->spawn_building(Defs::LOCAL, "tower", tower, true);
  } else {
    Tester::line("  warning: no room for the tower at %s", scen::cell_text(tower).c_str());
  }

  // The order of this list matters: the peasants already there come first, then the four added
  // below, and orders are given by index.
  std::vector<EntityId> peasants;
  for (auto item : m->units_by_id) {
    Unit* u = item.value;
    if (u != nullptr && !u->dead && u->owner_id == Defs::LOCAL && u->is_pawn()) peasants.push_back(u->id);
  }
  if (castle = scenkit::building(m, castle_id); castle != nullptr) {
    for (int i = 0; i < 4; ++i) {
      if (Unit* u = m->spawn_unit(Defs::LOCAL, "pawn", castle->door() + Vec2(i * 30.0, 80.0))) peasants.push_back(u->id);
    }
  }
  // Sends the peasants at two places of the list to a target. Places past the end are skipped, and
  // a target of -1, a building that found no site, sends nobody.
  auto send = [&](const char* type, EntityId target, size_t a, size_t b) {
    if (target < 0) return;
    std::vector<EntityId> ids;
    for (size_t i : {a, b}) {
      if (i < peasants.size()) ids.push_back(peasants[i]);
    }
    if (ids.empty()) return;
    Value cmd = Command::with_ids(type, Defs::LOCAL, ids);
    cmd.set("target", Value(target));
    m->issue_command(cmd);
  };
  send("farm", farm, 0, 1);
  // The farm takes 0 and 1, the well 2 and 3. The peasant at index 5 gets no order here and is
  // selected later for the build menu.
  send("water", well, 2, 3);
  if (castle = scenkit::building(m, castle_id); castle != nullptr) {
    // Writing hp directly goes around take_damage, so one more point is dealt through it, to let
    // the building react as it does to a hit.
    castle->hp = castle->max_hp * 0.3;
    castle->take_damage(1.0, nullptr);
  }

  CameraRig* cam = run.camera();
  if (cam != nullptr) {
    Building* f = scenkit::building(m, farm);
    cam->snap_to((f != nullptr ? f->pos : base) + Vec2(0.0, -60.0));
    cam->zoom = 0.9;
  }
  // Thirty game seconds at triple speed let the peasants reach their work; normal speed returns
  // before the picture.
  run.speed(3.0, run.app().max_ticks_per_frame());
  co_await s.wait(30.0);
  run.speed(1.0, run.app().max_ticks_per_frame());
  co_await run.shot(folder, "village");

  m = run.match();
  Controls* controls = scenkit::controls(m);
  if (Building* f = scenkit::building(m, farm); f != nullptr && controls != nullptr) {
    controls->set_selection({f});
  } else {
    Tester::line("  warning: no farm to select");
  }
  co_await s.wait(0.4);
  co_await run.shot(folder, "farm_selected");

  m = run.match();
  controls = scenkit::controls(m);
  // Index 5 is the sixth entry, so the list must hold at least six.
  Unit* fifth = peasants.size() > 5 ? scenkit::unit(m, peasants[5]) : nullptr;
  if (fifth != nullptr && controls != nullptr) {
    controls->set_selection({fifth});
    co_await s.wait(0.3);
    co_await run.shot(folder, "build_menu");
  } else {
    Tester::line("  warning: no peasant at position 5 of the list: no build_menu picture");
  }

  m = run.match();
  controls = scenkit::controls(m);
  if (controls != nullptr && (cam = run.camera()) != nullptr) {
    controls->start_place("house");
    const Building* c = scenkit::building(m, castle_id);
    // There is no mouse in this run, so the ghost's place is set by hand: 220 px right of the
    // castle, turned into screen coordinates, which depend on where the camera is now.
    controls->_update_ghost(cam->world_to_screen((c != nullptr ? c->pos : base) + Vec2(220.0, 0.0)));
  }
  co_await s.wait(0.3);
  co_await run.shot(folder, "placing");
  // Without this the house ghost would still hang in the pictures that follow.
  if ((controls = scenkit::controls(run.match())) != nullptr) controls->cancel_place();

  if ((cam = run.camera()) != nullptr) cam->snap_to(WorldMap::cell_center(wall_start) + Vec2(150.0, -40.0));
  co_await s.wait(0.3);
  co_await run.shot(folder, "walls");

  m = run.match();
  if (m != nullptr) {
    m->players[static_cast<size_t>(Defs::LOCAL)].res.set("wood", 5000);
    const EntityId house = place("house", cc + Cell(-8, -2));
    // The house was set down directly, not built by peasants, so the population is counted again
    // by hand before the picture.
    m->recount_pop();
    place("farm", cc + Cell(-10, 2));
    place("well", cc + Cell(-12, -4));
    controls = scenkit::controls(m);
    if (Building* c = scenkit::building(m, castle_id); c != nullptr && controls != nullptr) controls->set_selection({c});
    if ((cam = run.camera()) != nullptr) {
      const Building* h = scenkit::building(m, house);
      cam->snap_to((h != nullptr ? h->pos : base) + Vec2(120.0, 40.0));
    }
  }
  co_await s.wait(4.0);
  co_await run.shot(folder, "status");
  // Ends with 0 even if buildings or pictures were left out; a missing castle at the start is what
  // gives 1.
  run.end(0);
}

}  // namespace

// Ties the four switches to their routines, which cannot be named outside this unit. nav_seed is
// not listed, as it runs as a part of nav_test.
void add_economy_scenarios() {
  Tester::add_scenario("--nav-test", nav_test);
  Tester::add_scenario("--econ-test", econ_test);
  Tester::add_scenario("--save-test", save_test);
  Tester::add_scenario("--village-shots", village_shots);
}

}  // namespace ewt
