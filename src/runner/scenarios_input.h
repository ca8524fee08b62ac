#pragma once
// The input, navigation, economy and save scenarios of the runner
// ("--mouse-test", "--nav-test", "--econ-test", "--save-test",
// "--village-shots"), and the plain pieces they are made of, kept apart
// from the running game so they can be tested on their own.
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/entity.h"

namespace ewt {

class Building;
class Match;
class Run;
class WorldMap;

// Registers this family's switches with the runner.
void add_input_scenarios();
void add_economy_scenarios();
// "--mission-save-test", once the campaign mission is part of the game.
void add_mission_save_scenario();

namespace scen {

// A check line: "PASS <label>" or "FAIL <label>"; a failure adds to `fails`.
bool check(int& fails, bool ok, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Ring search for a free building site: for each radius from `r_from` to
// `r_to`, and at each radius for k = 0 .. steps - 1, the cell centre +
// (cos(angle k) r, sin(angle k) r), each coordinate rounded half away from
// zero; the first cell where the footprint can be placed wins.
struct SiteSearch {
  Cell centre;
  Cell size{1, 1};
  int r_from = 0;
  int r_to = 0;
  int steps = 24;
  double angle = 0.26;
  bool walls_ok = false;
};
Cell ring_cell(Cell centre, int r, int k, double angle);
std::optional<Cell> find_site(const WorldMap& map, const SiteSearch& s);

// The last building of a clan in entity order (a skirmish starts with the
// castle only).
Building* castle_of(const Match& m, int clan);

// One walker of the navigation run as it stands at the end of the wait.
struct Walker {
  std::string kind;
  bool alive = true;
  bool arrived = false;     // latched: came within reach once
  double left_px = 0.0;     // straight distance still to go
  double start_px = 0.0;    // straight distance at the start
  std::string state;        // state name
  Cell at;
  Cell dest;
};
struct WalkerTally {
  int arrived = 0;
  int walkers = 0;
  std::vector<std::string> lines;  // detail lines, then the seed's summary
};
// A dead walker never counts as arrived, whatever it did before.
WalkerTally tally_walkers(int seed, const std::vector<Walker>& walkers, int game_s);

// The census of a match: living units, buildings, resource nodes, farms;
// the stocks of clans 0 and 1; the whole game second. Keys in that order.
Value census(const Match& m);
// The stock of a clan as a dictionary (resource -> amount, in the stock's
// order), with the training its walkers paid ahead.
Value stock_value(const Match& m, int clan);
// One line per key of `before` ("PASS key: a -> b" / "FAIL ..."), and the
// number of keys that differ.
struct CensusCompare {
  std::vector<std::string> lines;
  int fails = 0;
};
CensusCompare compare_census(const Value& before, const Value& after);

std::string cell_text(Cell c);

}  // namespace scen
}  // namespace ewt
