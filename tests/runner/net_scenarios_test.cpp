// The plain parts of the network runs: the switches of "--net-test", the
// moves of a scripted second (also with no unit left), the unit the break
// moves, the text of peers and the test tone; and the pair harness's
// verdict over saved outputs of two processes.
#include "runner/scenarios_net.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pmath.h"
#include "runner/scenario_kit.h"
#include "sim/bare_match.h"
#include "sim/command.h"
#include "sim/unit.h"

namespace ewt {
namespace {

using netscen::NetTestArgs;
using netscen::parse_net_test;

TEST(NetTestSwitches, RoleAndRoomOrAClearReasonWithoutReadingPastTheEnd) {
  struct Case {
    std::vector<std::string> args;
    const char* role;
    bool room;
    const char* server;
    const char* code;
    const char* error;
  };
  const char* no_role = "--net-test needs a role (host, or any word to join)";
  const char* no_room = "--net-test --room needs a server and a room code";
  // The role is the word after the switch unless that word is itself a switch. The room needs two
  // plain words, so a following switch such as --as-goblin counts as a missing value. Order does
  // not matter: --room may come first.
  const Case cases[] = {
      {{"--net-test", "host"}, "host", false, "", "", ""},
      {{"--net-test", "join"}, "join", false, "", "", ""},
      {{"--net-test", "guest", "--as-goblin"}, "guest", false, "", "", ""},
      {{"--net-test", "host", "--room", "127.0.0.1:5000", "ABCD"}, "host", true, "127.0.0.1:5000", "ABCD", ""},
      {{"--room", "srv", "CODE", "--net-test", "join"}, "join", true, "srv", "CODE", ""},
      {{"--net-test"}, "", false, "", "", no_role},
      {{"--net-test", "--room", "srv", "CODE"}, "", false, "", "", no_role},
      {{"--net-test", "--"}, "", false, "", "", no_role},
      {{"--net-test", "host", "--room"}, "host", false, "", "", no_room},
      {{"--net-test", "host", "--room", "srv"}, "host", false, "", "", no_room},
      {{"--net-test", "host", "--room", "srv", "--as-goblin"}, "host", false, "", "", no_room},
  };
  for (const Case& c : cases) {
    const NetTestArgs a = parse_net_test(c.args);
    const std::string what = c.args.size() > 1 ? c.args[1] + " ..." : c.args[0];
    EXPECT_EQ(a.error, c.error) << what;
    // After an error only its text is checked; the other fields of those rows are not compared.
    if (*c.error == '\0') {
      EXPECT_EQ(a.role, c.role) << what;
      EXPECT_EQ(a.room, c.room) << what;
      EXPECT_EQ(a.server, c.server) << what;
      EXPECT_EQ(a.code, c.code) << what;
    }
  }
  EXPECT_TRUE(parse_net_test({"--net-test", "host"}).host());
  EXPECT_FALSE(parse_net_test({"--net-test", "Host"}).host());  // any other word joins
}

TEST(NetMoves, ChosenByTheSecondAloneOnMultiplesOfFourElseTheWholeClan) {
  test::BareMatch b(2);  // 60 x 40 cells: 3840 x 2560 px
  Unit* u0 = b.unit(0, "warrior", {5, 5});
  b.unit(1, "warrior", {6, 6});  // another clan's: never chosen, never moved
  // Created after the other clan's warrior, yet it must be index 1: the index counts only units of
  // the asked clan.
  Unit* u1 = b.unit(0, "archer", {8, 5});
  Unit* u2 = b.unit(0, "pawn", {5, 10});
  ASSERT_TRUE(u0 && u1 && u2);

  // 4: index 4 mod 3 = 1 alone, + (120, 60).
  std::optional<netscen::Move> mv = netscen::pair_move(b.m, 0, 4);
  ASSERT_TRUE(mv);
  EXPECT_EQ(mv->ids, std::vector<EntityId>{u1->id});
  EXPECT_EQ(mv->to, u1->pos + Vec2(120.0, 60.0));
  EXPECT_FALSE(mv->clamped);

  // 2: index 2 (the pawn); all three to its position + (120 + 400 x 2, -60).
  mv = netscen::pair_move(b.m, 0, 2);
  ASSERT_TRUE(mv);
  // The vectors compare in order, so the ids must come in the order in which the units were made.
  EXPECT_EQ(mv->ids, (std::vector<EntityId>{u0->id, u1->id, u2->id}));
  EXPECT_EQ(mv->to, u2->pos + Vec2(920.0, -60.0));

  // The two-machine runs: index s mod n, alone, by the given offset.
  mv = netscen::single_move(b.m, 0, 5, Vec2(-100.0, 50.0));
  ASSERT_TRUE(mv);
  // 5 mod 3 = 2, the pawn. It goes alone although 5 is not a multiple of four, as that rule
  // belongs to pair_move.
  EXPECT_EQ(mv->ids, std::vector<EntityId>{u2->id});
  EXPECT_EQ(mv->to, u2->pos + Vec2(-100.0, 50.0));
}

TEST(NetMoves, APointOffTheMapIsBroughtOntoItSoThePeersDoNotRefuseTheOrder) {
  test::BareMatch b(1);
  // Close to the right edge, so that 520 px further right is off the map while 60 px up is still
  // on it.
  Unit* near_edge = b.unit(0, "warrior", {57, 20});
  Unit* other = b.unit(0, "warrior", {10, 20});
  ASSERT_TRUE(near_edge && other);
  const Vec2 asked = near_edge->pos + Vec2(120.0 + 400.0, -60.0);
  // Unchanged, the order is refused by the parser every peer runs.
  const Value raw = scenkit::order_to("move", 0, {near_edge->id, other->id}, asked);
  EXPECT_FALSE(Command::parse(raw, b.m.map, 1, Defs::GOBLINS).has_value());

  // s = 2: index 0, the one near the edge, and the whole clan to + (520, -60).
  const std::optional<netscen::Move> off = netscen::pair_move(b.m, 0, 2);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->ids, (std::vector<EntityId>{near_edge->id, other->id}));
  EXPECT_TRUE(off->clamped);
  EXPECT_LT(off->to.x, b.m.map.world_size().x);
  // Only the coordinate that left the map is pulled back; y keeps the value asked for.
  EXPECT_DOUBLE_EQ(off->to.y, asked.y);
  // The parser that refused the raw point accepts the clamped one, which is what the peers depend
  // on.
  EXPECT_TRUE(Command::parse(scenkit::order_to("move", 0, off->ids, off->to), b.m.map, 1, Defs::GOBLINS).has_value());
}

TEST(NetMoves, NoLivingUnitOfTheClanMeansNoMoveAndNoBreak) {
  // With no unit to count, the index s mod n would divide by zero, so the empty clan has to be
  // caught first. Seconds 2 and 4 try both the whole-clan and the lone-unit choice.
  test::BareMatch b(2);
  EXPECT_FALSE(netscen::pair_move(b.m, 0, 2));
  EXPECT_FALSE(netscen::pair_move(b.m, 0, 4));
  EXPECT_FALSE(netscen::single_move(b.m, 0, 3, Vec2(100.0, 50.0)));
  EXPECT_EQ(netscen::first_unit(b.m), -1);

  Unit* gone = b.unit(0, "warrior", {5, 5});
  Unit* theirs = b.unit(1, "warrior", {9, 9});
  ASSERT_TRUE(gone && theirs);
  // The dead unit keeps its place in the table, so both the move and the search for the first unit
  // must look at this flag.
  gone->dead = true;
  EXPECT_FALSE(netscen::pair_move(b.m, 0, 2));  // only a dead one left
  // The break takes the first living unit of the table, of any clan.
  EXPECT_EQ(netscen::first_unit(b.m), theirs->id);
}

TEST(NetText, PeersTextLosesControlCharactersPingAndTone) {
  // Only the escape byte, the newline and the delete byte go. The rest of the escape sequence
  // stays as plain text, and so do the percent signs.
  EXPECT_EQ(netscen::printable("Mal\x1b[2Jlory\n%s%n\x7f"), "Mal[2Jlory%s%n");
  EXPECT_EQ(netscen::printable("Gr\xc3\xbc\xc3\x9f"), "Gr\xc3\xbc\xc3\x9f");  // UTF-8 stays
  EXPECT_EQ(netscen::ping_text({}), "{}");
  // Slots are quoted and pings are bare numbers, so the text is a JSON object like the one at the
  // end of the done lines.
  EXPECT_EQ(netscen::ping_text({{0, 33}, {2, 7}}), "{\"0\": 33, \"2\": 7}");

  // 960 pairs of 20 ms at 48000: chunk 1 goes on where chunk 0 stopped.
  const std::vector<float> c0 = netscen::tone_chunk(0, 960, 48000);
  const std::vector<float> c1 = netscen::tone_chunk(1, 960, 48000);
  // Samples are interleaved, two for each pair: pair i sits at 2i and 2i + 1.
  ASSERT_EQ(c0.size(), 1920u);
  EXPECT_FLOAT_EQ(c0[0], 0.0f);
  EXPECT_FLOAT_EQ(c0[2 * 27], c0[2 * 27 + 1]);  // both channels alike
  // Pair 5 of chunk 1 is pair 965 of the whole tone. A chunk that began again at phase zero would
  // give the value for pair 5, heard as a click at each border.
  const double at = 0.3 * std::sin(2.0 * pmath::PI * 440.0 * (960.0 + 5.0) / 48000.0);
  EXPECT_NEAR(c1[2 * 5], at, 1e-6);
  float peak = 0.0f;
  for (float v : c0) peak = std::max(peak, std::fabs(v));
  // At 440 Hz a period is about 109 pairs, so the chunk holds almost nine of them and some sample
  // comes very close to the full 0.3.
  EXPECT_NEAR(peak, 0.3f, 0.01f);
  EXPECT_EQ(netscen::tone_chunk(0, 4, 0), std::vector<float>(8, 0.0f));  // no rate: silence
}

// --- the pair harness's verdict ---

namespace fs = std::filesystem;

// The code stays -1 when the script could not be started or was ended by a signal, which keeps
// that apart from the verdicts 0 and 1.
struct Verdict {
  int code = -1;
  std::string out;
};

// Saves both outputs as files and lets the script judge them together with the two exit codes;
// secs is passed on only when given. Standard error is joined to the output, so a complaint from
// the shell shows up in the text the tests compare.
Verdict judge(const std::string& mode, const std::string& host, int host_code, const std::string& join,
              int join_code, const std::string& secs = "") {
  // The process id keeps test processes that run at the same time apart. Calls within one process
  // reuse the directory one after another, each removing it at its end.
  const fs::path dir = fs::temp_directory_path() / ("ewt_net_judge_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the script reads it.
  std::ofstream(dir / "host.txt") << host;
  std::ofstream(dir / "join.txt") << join;
  std::string cmd = std::string("bash ") + EWT_NET_PAIR_SCRIPT + " --judge " + mode + " " + (dir / "host.txt").string() +
                    " " + std::to_string(host_code) + " " + (dir / "join.txt").string() + " " +
                    std::to_string(join_code) + (secs.empty() ? "" : " " + secs) + " 2>&1";
  Verdict v;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return v;
  char buf[512];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) v.out.append(buf, n);
  // pclose returns a wait status, not the exit code, so it has to be taken apart.
  const int status = pclose(p);
  v.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  fs::remove_all(dir);
  return v;
}

// Together with kJoin this is a pair that passes in both modes. The time, epoch and fingerprint
// agree, while the pings, slots and heard counts differ and must not matter as such.
const std::string kHost =
    "[net] host is slot 0\n"
    "[voice] host sent a second of voice\n"
    "[net] host done at t=40.0 epoch 1, final fingerprint 857451611, ping {\"1\": 33}\n"
    "[net] host heard 0 chat lines and 0 voice pieces\n";
// Ends with a lost connection after its done line, which still counts as a pass.
const std::string kJoin =
    "[net] join is slot 1\n"
    "[net] joiner broke its battle at t=12.0\n"
    "[net] join done at t=40.0 epoch 1, final fingerprint 857451611, ping {\"0\": 32}\n"
    "[net] join heard 1 chat lines and 52 voice pieces\n"
    "[net] failed: Connection lost\n";

// Changes the first match only. Text without a match comes back as it was, so a mistyped pattern
// leaves the passing pair and the expected failure of that case does not appear.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(NetPairVerdict, EqualDoneLinesPassAnyDifferenceOrFailureFails) {
  struct Case {
    const char* what;
    const char* mode;
    std::string host;
    int host_code;
    std::string join;
    int join_code;
    const char* reason;  // "" passes
  };
  // Most rows spoil the passing pair in one place and name the reason the script must give. Voice
  // is demanded of the guest only if the host sent some. The break mode further wants the guest's
  // broken battle and an epoch above 0, so its row lowers both epochs to keep them equal.
  const Case cases[] = {
      {"equal lines", "pair", kHost, 0, kJoin, 0, ""},
      {"equal lines after a break", "break", kHost, 0, kJoin, 0, ""},
      {"a different fingerprint", "pair", kHost, 0, replaced(kJoin, "fingerprint 857451611", "fingerprint 857451612"),
       0, "the final fingerprints differ"},
      {"a different epoch", "pair", replaced(kHost, "epoch 1,", "epoch 2,"), 0, kJoin, 0, "the epochs differ"},
      {"a different game time", "pair", kHost, 0, replaced(kJoin, "t=40.0 epoch", "t=40.1 epoch"), 0,
       "the game times differ"},
      {"no done line from the guest", "pair", kHost, 0, replaced(kJoin, "join done at", "join ended at"), 0,
       "no done line from the guest"},
      {"no done line from the host", "pair", replaced(kHost, "host done", "host gone"), 0, kJoin, 0,
       "no done line from the host"},
      {"a FAIL line", "pair", "FAIL nobody joined\n" + kHost, 0, kJoin, 0, "the host printed a FAIL line"},
      {"a guest that failed", "pair", kHost, 0, kJoin, 1, "the guest exited with 1"},
      {"the watchdog", "pair", kHost, 0, kJoin + "\nWATCHDOG: test took too long\n", 2, "a watchdog fired"},
      {"no chat heard", "pair", kHost, 0, replaced(kJoin, "heard 1 chat", "heard 0 chat"), 0,
       "the guest heard no chat line"},
      {"voice sent, none heard", "pair", kHost, 0, replaced(kJoin, "and 52 voice", "and 0 voice"), 0,
       "the host sent voice but the guest heard none"},
      {"no voice sent, none heard", "pair", replaced(kHost, "[voice] host sent a second of voice\n", ""), 0,
       replaced(kJoin, "and 52 voice", "and 0 voice"), 0, ""},
      {"a break with no resync", "break",
       replaced(kHost, "epoch 1,", "epoch 0,"), 0, replaced(kJoin, "epoch 1,", "epoch 0,"), 0,
       "no resync after the break"},
      {"a break never made", "break", kHost, 0, replaced(kJoin, "joiner broke its battle", "joiner kept its battle"),
       0, "the guest never broke its battle"},
  };
  for (const Case& c : cases) {
    const Verdict v = judge(c.mode, c.host, c.host_code, c.join, c.join_code);
    if (*c.reason == '\0') {
      EXPECT_EQ(v.code, 0) << c.what << "\n" << v.out;
      // The whole output is compared, so even a stray warning from the script would fail a passing
      // case.
      EXPECT_EQ(v.out, "PAIR OK\n") << c.what;
    } else {
      // Exactly 1, not just non-zero: a shell that cannot find the script ends with 127, which
      // must not pass for a verdict.
      EXPECT_EQ(v.code, 1) << c.what << "\n" << v.out;
      // Searching backwards from position 0 can match only at the start, so this tests the first
      // line.
      EXPECT_EQ(v.out.rfind("PAIR FAILED\n", 0), 0u) << c.what << "\n" << v.out;
      EXPECT_NE(v.out.find(c.reason), std::string::npos) << c.what << "\n" << v.out;
    }
  }
}

TEST(NetPairVerdict, TheHostLeavingAndTheTwoHalves) {
  const std::string left = "[net] host is slot 0\n[net] host leaves at t=10.0\n";
  const std::string back = "[net] join is slot 1\n[net] failed: Connection lost\n"
                           "[net] join is back at the menu (match over)\n";
  // A quit passes only with both signs: the host's leaving line and the guest's return to the
  // menu. The two calls below take away one each.
  EXPECT_EQ(judge("quit", left, 0, back, 0).code, 0);
  EXPECT_EQ(judge("quit", left, 0, "[net] join is slot 1\n", 0).code, 1);
  EXPECT_EQ(judge("quit", "[net] host is slot 0\n", 0, back, 0).code, 1);

  const std::string host = "[net] hosting on ?, waiting for a player\n[net] Mac joined and is ready, ping {}\n"
                           "[net] host done at t=60.0 epoch 0 resyncs 0 ping {}\n";
  const std::string join = "[net] joined as slot 1, ready; waiting for the host to start\n"
                           "[net] joiner done at t=20.0 epoch 0 ping {\"0\": 32}\n";
  // The halves have no common end: the host stops at 60.0 and the guest at 20.0. The guest's time
  // is held against the seconds passed in, not against the host's.
  EXPECT_EQ(judge("halves", host, 0, join, 0, "20").code, 0);
  const Verdict early = judge("halves", host, 0, replaced(join, "t=20.0", "t=14.3"), 0, "20");
  EXPECT_EQ(early.code, 1);
  EXPECT_NE(early.out.find("the guest stopped at t=14.3, not at NET_SECS 20.0"), std::string::npos) << early.out;
  EXPECT_EQ(judge("halves", replaced(host, "host done", "host quit"), 0, join, 0, "20").code, 1);
  // A FAIL line decides the verdict even though the guest's done line is present and on time.
  EXPECT_EQ(judge("halves", host, 0, "FAIL the host did not start\n" + join, 0, "20").code, 1);
}

}  // namespace
}  // namespace ewt
