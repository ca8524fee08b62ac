#pragma once
// Pieces shared by the village, combat and balance runs of the runner, and
// the plain arithmetic of their checks, kept apart from the running game so
// that each can be tested on its own.
//
// Runs keep entity ids, never pointers: a unit that dies, garrisons or walks
// into a building to train is freed at the end of the frame. The lookups
// below answer null for anything gone or dead.
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/entity.h"

namespace ewt {

class Building;
class Controls;
class Hud;
class Match;
class Run;
class Unit;
class WorldMap;

// Registers the families' switches with the runner.
void add_village_scenarios();
void add_combat_scenarios();
void add_balance_scenarios();

namespace scenkit {

inline constexpr Cell NO_CELL{-1, -1};

// One probe of the ring search: centre + (cos(0.26 k) r, sin(0.26 k) r),
// each part rounded to the nearest whole number, halves away from zero.
Cell ring_cell(Cell centre, int r, int k);
// The first cell of the ring search over radii r_from..r_to (24 probes per
// radius) where the footprint may be placed; NO_CELL when none fits.
Cell ring_search(const WorldMap& map, Cell centre, Cell size, int r_from, int r_to);

// Clan 0's last building in entity order (its castle at the opening); -1 for none.
EntityId castle_id(const Match& m);
// The point itself when it lies on the map, else the nearest point of the
// map's edge cells (a non-finite point gives the first cell's centre). The
// runs place their goals by offsets from the castle, and a castle near the
// map's edge would otherwise send them off the map, where every order is
// refused.
Vec2 onto_map(const WorldMap& map, Vec2 p);
// from + offset when that lies on the map at least `margin` px in from the
// edge, else from - offset when that does (the same length the other way),
// else from + offset brought onto the map. A fight staged around a point
// passes the room its two sides need as the margin.
Vec2 ahead(const WorldMap& map, Vec2 from, Vec2 offset, double margin = 64.0);
// The centre of the walkable cell nearest the cell under p (brought onto
// the map first).
Vec2 walkable_spot(const WorldMap& map, Vec2 p);

// Living lookups by id (null when gone or dead).
Unit* unit(const Match* m, EntityId id);
Building* building(const Match* m, EntityId id);
Controls* controls(const Match* m);
Hud* hud(const Match* m);
// A clan's first living castle (kind "castle"); null for none.
Building* castle_of(const Match& m, int clan);
// No goblin raid comes any more.
void stop_raids(Match& m);
// No computer player thinks and no goblin raid comes.
void quiet(Match& m);
// Ids of the living units of a clan of one kind ("" for any kind).
std::vector<EntityId> units_of(const Match& m, int owner, const std::string& kind);
int count_units(const Match& m, int owner, const std::string& kind);
// Living units of any owner of one kind.
int count_kind(const Match& m, const std::string& kind);
int living(const Match& m, const std::vector<EntityId>& ids);
// Removes entities by id (buildings clear their cells first).
void remove_all(Match& m, const std::vector<EntityId>& ids);
// A move-like command ("move", "amove") for units of `owner` to a point.
Value order_to(const std::string& type, int owner, const std::vector<EntityId>& ids, Vec2 to);

// The match the current scene shows after a starter and two frames; with
// none, prints "FAIL <sw>: no skirmish started", ends the run with 1 and
// answers null.
Match* take_match(Run& run, const std::string& sw);
// Clan 0's castle, taken once at the opening; the runs work around it.
struct Opening {
  Match* m = nullptr;
  EntityId castle = -1;
  Cell castle_cell;
  Vec2 castle_pos;
  Vec2 castle_door;
};
// take_match, then no computer player thinks (and, with `no_raids`, no
// goblin raid comes); without a castle of clan 0: "FAIL <sw>: clan 0 has no
// castle", the end with 1, and a null match.
Opening opening(Run& run, const std::string& sw, bool no_raids = false);
// A run that found no building site, cell or tree: "FAIL <sw>: no <what>
// found", then the end with 1.
void not_found(Run& run, const std::string& sw, const char* what);
// Time scale back to 1, then the end with `code`.
void finish(Run& run, int code);

// "<NAME> TEST OK" or "<NAME> TEST FAILED"; the crowd run also gives the
// number of its failed checks ("CROWD TEST FAILED: 2").
std::string summary(const std::string& name, int failed, bool with_count = false);

// A group before and after a walk: `before` is the centre of the whole
// group at the start, `moves` the units still living, by (start, now).
// `living` is 0 when the whole group is gone; the new centre and the
// biggest change are then 0 and must not be read as a measurement.
struct GroupShift {
  int living = 0;
  Vec2 centre_before;
  Vec2 centre_after;
  double biggest = 0.0;  // largest |(now - centre_after) - (start - centre_before)|
};
GroupShift group_shift(Vec2 before, const std::vector<std::pair<Vec2, Vec2>>& moves);

// Whole percent: floor(100 x count / max(1, samples)).
int percent(long long count, long long samples);

// --- balance matchups ---
using Side = std::vector<std::pair<std::string, int>>;  // kind -> count, in order
struct Matchup {
  Side left, right;
};
const std::vector<Matchup>& matchups();
// The owner a side's unit of `kind` fights for: goblin kinds for the goblin
// camps, anything else for the side's clan.
int owner_for(const std::string& kind, int clan);
// The side's text form, as a dictionary in its own order ({"lancer": 3}).
std::string side_text(const Side& side);
// Pads with blanks to `width` code points (UTF-8), never cuts.
std::string pad_right(const std::string& s, size_t width);
// A run is a left win only when both sides had units, the left still has
// living ones and the right none. A side that never had a unit wins nothing.
bool left_wins(int left_spawned, int right_spawned, int left_alive, int right_alive);
std::string matchup_line(const Matchup& mu, int wins, int survivors_left, int survivors_right);

}  // namespace scenkit
}  // namespace ewt
