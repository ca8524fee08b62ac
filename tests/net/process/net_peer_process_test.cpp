// Network matches between separate processes of net_peer over 127.0.0.1:
// two and three machines play ten game minutes with equal fingerprints and
// equal final hashes; a forced divergence is repaired by a resync; a leaver
// is handed to the computer with no desync; the host's departure reaches
// the guest.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Each test starts a host and its joiners as child processes of net_peer and compares what they
// print. game spawns the host, reads its port from the pipe and passes it to the joiners. finish
// then reads a child to the end of its output and collects its exit status, while read_line stores
// each line in the Proc. The comparisons work on those stored lines alone, so finish has to run on
// a process before its fingerprints or its FINAL line are looked at.
extern char** environ;

namespace {

// Plain handles without a destructor: finish must run once for each Proc, or the pipe stays open
// and the child stays a zombie.
struct Proc {
  pid_t pid = -1;
  FILE* out = nullptr;
  std::vector<std::string> lines;
};

Proc spawn(const std::vector<std::string>& args) {
  Proc p;
  int fds[2];
  // With no pipe the Proc keeps pid -1 and a null out, which read_line and finish both check for.
  if (pipe(fds) != 0) return p;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> argv;
  std::string tool = EWT_NET_PEER_PATH;
  argv.push_back(tool.data());
  // posix_spawn wants writable char pointers. They are taken after the copy is complete, so no
  // later growth can move the strings under them.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn(&p.pid, tool.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must give up its write end. While it stays open the pipe never reports its end, and
  // finish would wait for ever.
  close(fds[1]);
  p.out = fdopen(fds[0], "r");
  return p;
}

// An empty result means the end of the output to the callers, so a blank line printed by the tool
// would count as the end too. Lines are stored without their newline, and one longer than 511
// characters arrives in pieces.
std::string read_line(Proc& p) {
  char buf[512];
  if (p.out == nullptr || std::fgets(buf, sizeof buf, p.out) == nullptr) return "";
  std::string l(buf);
  if (!l.empty() && l.back() == '\n') l.pop_back();
  p.lines.push_back(l);
  return l;
}

// The output is read before waitpid because a child blocked on a full pipe would never exit. A
// child killed by a signal gives -1, which no test accepts.
int finish(Proc& p) {
  while (!read_line(p).empty()) {
  }
  if (p.out != nullptr) fclose(p.out);
  int status = 0;
  waitpid(p.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "FP e t h" lines by (e, t).
std::map<std::pair<long, long>, long> fingerprints(const Proc& p) {
  std::map<std::pair<long, long>, long> out;
  for (const std::string& l : p.lines) {
    long e = 0, t = 0, h = 0;
    if (std::sscanf(l.c_str(), "FP %ld %ld %ld", &e, &t, &h) == 3) out[{e, t}] = h;
  }
  return out;
}

std::string line_starting(const Proc& p, const std::string& head) {
  for (const std::string& l : p.lines) {
    if (l.rfind(head, 0) == 0) return l;
  }
  return "";
}

// Starts a host for `players` and the joiners with their extra options.
std::vector<Proc> game(int players, const std::vector<std::vector<std::string>>& extra) {
  std::vector<Proc> procs;
  std::vector<std::string> host_args = {"host", std::to_string(players), "--minutes", "10", "--ai", "1"};
  host_args.insert(host_args.end(), extra[0].begin(), extra[0].end());
  procs.push_back(spawn(host_args));
  int port = 0;
  // The port may come after other output, so up to 20 lines are searched. They stay in the host's
  // lines for the later checks.
  for (int i = 0; i < 20 && port == 0; ++i) {
    const std::string l = read_line(procs[0]);
    if (l.empty()) break;
    std::sscanf(l.c_str(), "PORT %d", &port);
  }
  EXPECT_NE(port, 0) << "the host printed no port";
  // extra[0] belongs to the host and extra[i] to joiner i, so extra needs one entry per player,
  // even if it is an empty list.
  for (int i = 1; i < players; ++i) {
    std::vector<std::string> args = {"join", std::to_string(port), "--minutes", "10"};
    args.insert(args.end(), extra[static_cast<size_t>(i)].begin(), extra[static_cast<size_t>(i)].end());
    procs.push_back(spawn(args));
  }
  return procs;
}

// Machines need not have printed the same turns: only keys found on both sides are compared, and
// more than five must match up, so that an empty overlap cannot pass as agreement.
void expect_agree(const std::vector<Proc>& procs) {
  const auto ref = fingerprints(procs[0]);
  EXPECT_GE(ref.size(), 10u);  // a fingerprint every 50 turns of 10 minutes
  for (size_t i = 1; i < procs.size(); ++i) {
    const auto fp = fingerprints(procs[i]);
    int common = 0;
    for (const auto& [key, h] : fp) {
      auto it = ref.find(key);
      if (it == ref.end()) continue;
      ++common;
      EXPECT_EQ(h, it->second) << "machine " << i << " epoch " << key.first << " turn " << key.second;
    }
    EXPECT_GT(common, 5) << "machine " << i;
  }
}

TEST(NetPeerProcesses, TwoAndThreeMachinesPlayTenMinutesAlike) {
  for (int players : {2, 3}) {
    SCOPED_TRACE(players);
    std::vector<Proc> procs = game(players, std::vector<std::vector<std::string>>(static_cast<size_t>(players)));
    std::vector<int> codes;
    for (Proc& p : procs) codes.push_back(finish(p));
    for (int c : codes) EXPECT_EQ(c, 0);
    expect_agree(procs);
    const std::string final0 = line_starting(procs[0], "FINAL ");
    ASSERT_FALSE(final0.empty());
    for (const Proc& p : procs) EXPECT_EQ(line_starting(p, "FINAL "), final0);
    EXPECT_EQ(line_starting(procs[0], "RESYNCS "), "RESYNCS 0");
  }
}

TEST(NetPeerProcesses, ABrokenMachineIsRepairedAndALeaverChangesNothing) {
  {
    // The joiner is made to diverge at 120. One resync on the host, fingerprints from epoch 1 on
    // the joiner and equal FINAL lines together show that play went on after the repair.
    std::vector<Proc> procs = game(2, {{}, {"--break", "120"}});
    for (Proc& p : procs) EXPECT_EQ(finish(p), 0);
    EXPECT_EQ(line_starting(procs[0], "RESYNCS "), "RESYNCS 1");
    bool epoch_one = false;
    for (const auto& [key, h] : fingerprints(procs[1])) epoch_one = epoch_one || key.first >= 1;
    EXPECT_TRUE(epoch_one);
    EXPECT_EQ(line_starting(procs[0], "FINAL "), line_starting(procs[1], "FINAL "));
  }
  {
    std::vector<Proc> procs = game(3, {{}, {}, {"--quit-at", "200"}});
    for (Proc& p : procs) EXPECT_EQ(finish(p), 0);
    EXPECT_EQ(line_starting(procs[0], "RESYNCS "), "RESYNCS 0");
    // Only the two machines that stayed are compared; the leaver has to show its QUIT line
    // instead.
    EXPECT_EQ(line_starting(procs[0], "FINAL "), line_starting(procs[1], "FINAL "));
    EXPECT_FALSE(line_starting(procs[2], "QUIT ").empty());
  }
  {
    std::vector<Proc> procs = game(2, {{"--quit-at", "60"}, {}});
    for (Proc& p : procs) EXPECT_EQ(finish(p), 0);
    EXPECT_EQ(line_starting(procs[1], "HOST GONE"), "HOST GONE");
  }
}

TEST(NetPeerProcesses, AVoiceCrossesTheRelayIntoTheOtherMachine) {
  std::vector<Proc> procs = game(2, {{"--talk", "2"}, {}});
  for (Proc& p : procs) EXPECT_EQ(finish(p), 0);
  long heard = 0;
  // The count of 1 also proves that the joiner printed a HEARD line at all, since an absent line
  // comes back as empty text.
  ASSERT_EQ(std::sscanf(line_starting(procs[1], "HEARD ").c_str(), "HEARD %ld", &heard), 1);
  EXPECT_GE(heard, 90);  // two seconds are 100 frames of 20 ms
  EXPECT_EQ(line_starting(procs[0], "HEARD "), "HEARD 0");  // nobody else spoke
  EXPECT_EQ(line_starting(procs[0], "FINAL "), line_starting(procs[1], "FINAL "));
}

}  // namespace
