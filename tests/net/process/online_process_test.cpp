// Two processes of ewt_peer meet in one room of our room relay (ewt_relay)
// on 127.0.0.1, over plain TCP and over WebSocket: the host starts and both
// print the same set-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// The test runs a room relay and two peers as child processes with their standard output on pipes.
// It reads the relay's port first, then lets a host and a guest meet in one room, once for each
// kind of address. drain reads a child to its end and yields its exit status, and the two SETUP
// lines must be equal. One relay serves both rounds and is stopped only at the end.
extern char** environ;

namespace {

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

// args is taken by value because posix_spawn wants writable pointers into the strings, which must
// live until the call returns.
Child run(const std::string& tool, std::vector<std::string> args) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn(&c.pid, tool.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // Without this close the parent itself would hold the pipe open, and drain would never see the
  // end.
  close(fds[1]);
  c.out = fdopen(fds[0], "r");
  return c;
}

// Every line until the end, and the exit status.
std::vector<std::string> drain(Child& c, int& status) {
  std::vector<std::string> lines;
  char buf[4096];
  while (c.out != nullptr && std::fgets(buf, sizeof buf, c.out) != nullptr) lines.emplace_back(buf);
  if (c.out != nullptr) fclose(c.out);
  int st = 0;
  // Waiting comes after reading, so a child cannot hang on a full pipe while we wait for it.
  waitpid(c.pid, &st, 0);
  status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return lines;
}

std::string setup_line(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (l.rfind("SETUP ", 0) == 0) return l;
  }
  return "";
}

TEST(OnlineProcesses, TwoPeersMeetInARoomOverTcpAndWebSocket) {
  Child relay = run(EWT_RELAY_PATH, {});
  char buf[256];
  int port = 0;
  ASSERT_NE(std::fgets(buf, sizeof buf, relay.out), nullptr);
  ASSERT_EQ(std::sscanf(buf, "port %d", &port), 1) << buf;
  const std::string p = std::to_string(port);
  for (const std::string& server : {"127.0.0.1:" + p, "ws://127.0.0.1:" + p + "/ws"}) {
    SCOPED_TRACE(server);
    // The host writes the room code in small letters and the guest in capitals; both must land in
    // the same room.
    Child host = run(EWT_PEER_PATH, {"host", "Host", "2", "--room", server, "abcd", "--timeout", "20"});
    usleep(200 * 1000);  // the first one in holds slot 0
    Child guest = run(EWT_PEER_PATH, {"join", "-", "Guest", "--room", server, "ABCD", "--timeout", "20"});
    int host_status = -1, guest_status = -1;
    const std::vector<std::string> guest_lines = drain(guest, guest_status);
    const std::vector<std::string> host_lines = drain(host, host_status);
    EXPECT_EQ(host_status, 0);
    EXPECT_EQ(guest_status, 0);
    const std::string setup = setup_line(host_lines);
    EXPECT_FALSE(setup.empty());
    EXPECT_EQ(setup_line(guest_lines), setup);
  }
  // The relay runs until it is told to stop. Dying from the signal would give -1 in drain, so the
  // 0 below means that it caught SIGTERM and exited by itself.
  kill(relay.pid, SIGTERM);
  int st = 0;
  drain(relay, st);
  EXPECT_EQ(st, 0);
}

}  // namespace
