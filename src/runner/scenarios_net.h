#pragma once
// The network runs of the scenario runner: a real two-player match in
// lockstep over the LAN relay or an online room ("--net-test host|join
// [--room SERVER CODE]", run as a pair of processes), and the two halves of
// a match between two machines ("--net-host-wait", "--net-join-wait").
// They print lines tagged "[net]", "[voice]" and "[chat]"; a run whose
// match never started prints a "FAIL" line (and so ends with 1).
//
// The plain parts (switch reading, the moves of a second, the break's
// unit, the text of peers, the test tone) are here so that each can be
// tested without a network.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "sim/entity.h"

namespace ewt {

class Match;

void add_net_scenarios();

namespace netscen {

// What "--net-test" was given. `error` is the FAIL sentence (without
// "FAIL ") when the role or a value of "--room" is missing; then nothing
// else is meant to be read.
struct NetTestArgs {
  std::string role;
  bool room = false;
  std::string server;
  std::string code;
  std::string error;
  bool host() const { return role == "host"; }
};
NetTestArgs parse_net_test(const std::vector<std::string>& args);

// A number of game seconds from the environment: absent or empty gives
// nothing; anything that is not a finite number >= 0 gives nothing too,
// with a warning on stderr naming the variable.
std::optional<double> env_seconds(const char* name);
// Whether an environment switch is set (present and not empty).
bool env_set(const char* name);

// One "move" order of a scripted second: the units and where they go.
// `clamped` says the point asked for lay off the map and was brought onto
// its edge (every peer refuses an order to a point off the map, so the
// second would pass without a move).
struct Move {
  std::vector<EntityId> ids;
  Vec2 to;
  bool clamped = false;
};
// The pair's move of whole second `s` for `clan`: the unit at index
// s mod n of the clan's n living units is chosen; on a multiple of 4 it
// alone goes to its position + (120, 60), otherwise all n go to its
// position + (120 + 400 (n - 1), -60). Nothing when the clan has no
// living unit.
std::optional<Move> pair_move(const Match& m, int clan, int s);
// The two-machine runs' move: the unit at index s mod n goes to its
// position + offset. Nothing when the clan has no living unit.
std::optional<Move> single_move(const Match& m, int clan, int s, Vec2 offset);
// The first living unit of the match's unit table; -1 when there is none.
EntityId first_unit(const Match& m);

// Text from a peer (a name, a chat line) fit for one output line: every
// control character (below 32, and 127) dropped.
std::string printable(std::string_view text);
// The ping table in the game's text form ({"1": 12}).
std::string ping_text(const std::map<int, int64_t>& ping);
// Chunk i of the test tone: n stereo pairs, sample j of both channels
// 0.3 sin(2 pi 440 (i n + j) / rate).
std::vector<float> tone_chunk(int i, int n, int rate);

}  // namespace netscen
}  // namespace ewt
