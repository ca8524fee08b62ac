// Our WebSocket client against an independent server (Python's websockets
// package, started by the test on 127.0.0.1): echo, fragmented messages,
// 8 MiB that pass and 8 MiB + 1 that close with 1009, and the server's last
// message before its close arriving before the close.
#include "platform/web_socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// inherits the environment of the test.
extern char** environ;

namespace ewt {
namespace {

// A full path, because posix_spawn, unlike posix_spawnp, does not search PATH.
constexpr const char* kPython = "/usr/bin/python3";
// Port 0 lets the system pick a free port, which is printed for the parent to read. The flush
// matters: stdout is a pipe here, so the line would otherwise sit in Python's buffer. The script's
// commands are binary messages, and other binary messages are echoed. The sleep ends the server
// after 120 s even if nobody stops it.
constexpr const char* kServer = R"PY(
import asyncio, sys
import websockets
async def handler(ws, path=None):
    async for msg in ws:
        if isinstance(msg, str):
            await ws.send("text back")
            await ws.send(b"after text")
        elif msg == b"frag":
            await ws.send([b"ab", b"cd", b"ef"])
        elif msg == b"big":
            await ws.send(b"x" * (8 * 2**20))
        elif msg == b"toobig":
            await ws.send(b"x" * (8 * 2**20 + 1))
        elif msg == b"bye":
            await ws.send(b"last words")
            await ws.close()
            return
        else:
            await ws.send(msg)
async def main():
    async with websockets.serve(handler, "127.0.0.1", 0, max_size=9 * 2**20, compression=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.sleep(120)
asyncio.run(main())
)PY";

// Each test gets a server process and port of its own. The fixture keeps the sockets it opened and
// closes them in TearDown, when the clients local to the test body are already destroyed.
class WebSocketAgainstPython : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing interpreter or package skips the test rather than failing it, so the import is
    // tried in a separate process first.
    if (access(kPython, X_OK) != 0 ||
        std::system((std::string(kPython) + " -c 'import websockets' >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "python3-websockets is not installed: no independent server to test against";
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // The argument array needs writable char pointers, so the script is copied into a string that
    // lives past the spawn call.
    std::string code = kServer;
    char* argv[] = {const_cast<char*>(kPython), const_cast<char*>("-c"), code.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, kPython, &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end: with it open, a server that died without printing
    // would never give end of file, and the read below would wait forever.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    ASSERT_TRUE(f != nullptr);
    // Blocks until the port is printed, which the script does only once it is listening, so a
    // later connect cannot come too early.
    ASSERT_EQ(std::fscanf(f, "%d", &port_), 1) << "the test server printed no port";
    fclose(f);
  }
  void TearDown() override {
    // pid_ is still -1 when SetUp skipped, and kill with -1 would signal every process the user
    // may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : fds_) close(fd);
  }
  std::unique_ptr<WebSocketClient> connect_client() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connects while the socket is still blocking, so the connection stands when the call returns;
    // only then is it made non-blocking for polling.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fds_.push_back(fd);
    auto url = WebSocketCodec::parse_url("ws://127.0.0.1:" + std::to_string(port_) + "/ws");
    return std::make_unique<WebSocketClient>(fd, nullptr, *url);
  }
  // Polls (1 ms apart, at most 10 s) until `done` holds.
  template <class F>
  static bool poll_until(WebSocketClient& c, F done) {
    for (int i = 0; i < 10000; ++i) {
      c.poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  pid_t pid_ = -1;
  int port_ = 0;
  std::vector<int> fds_;
};

TEST_F(WebSocketAgainstPython, EchoFragmentsAndTheEightMebibyteCap) {
  auto c = connect_client();
  ASSERT_TRUE(c->send("queued before the answer"));
  ASSERT_TRUE(poll_until(*c, [&] { return c->state() != WebSocketClient::State::Handshaking; }));
  ASSERT_EQ(c->state(), WebSocketClient::State::Open) << c->error();
  std::vector<std::string> got;
  for (const char* m : {"HELLO ABCD ewt1 Blue 1.0", "frag", "big"}) ASSERT_TRUE(c->send(m));
  // Four answers are due: the message queued during the handshake, the echoed HELLO, the joined
  // fragments and the 8 MiB block.
  ASSERT_TRUE(poll_until(*c, [&] {
    c->take(got);
    return got.size() >= 4;
  }));
  EXPECT_EQ(got[0], "queued before the answer");
  EXPECT_EQ(got[1], "HELLO ABCD ewt1 Blue 1.0");
  EXPECT_EQ(got[2], "abcdef");
  EXPECT_EQ(got[3].size(), WebSocketCodec::MAX_MESSAGE);

  ASSERT_TRUE(c->send("toobig"));
  ASSERT_TRUE(poll_until(*c, [&] { return c->state() != WebSocketClient::State::Open; }));
  EXPECT_EQ(c->state(), WebSocketClient::State::Failed);
  EXPECT_EQ(c->close_code(), WebSocketCodec::CLOSE_TOO_BIG);
}

TEST_F(WebSocketAgainstPython, TheLastMessageBeforeTheCloseComesFirst) {
  auto c = connect_client();
  ASSERT_TRUE(poll_until(*c, [&] { return c->state() != WebSocketClient::State::Handshaking; }));
  ASSERT_EQ(c->state(), WebSocketClient::State::Open) << c->error();
  ASSERT_TRUE(c->send("bye"));
  std::vector<std::string> got;
  ASSERT_TRUE(poll_until(*c, [&] {
    // Taken before the state is looked at, so the words are collected even when they and the close
    // arrive in one poll.
    c->take(got);
    return c->state() != WebSocketClient::State::Open;
  }));
  c->take(got);
  EXPECT_EQ(c->state(), WebSocketClient::State::Closed);
  EXPECT_EQ(c->close_code(), WebSocketCodec::CLOSE_NORMAL);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "last words");
  EXPECT_FALSE(c->send("anything"));
}

TEST_F(WebSocketAgainstPython, TextIsDroppedAndAFullQueueRefuses) {
  auto c = connect_client();
  ASSERT_TRUE(poll_until(*c, [&] { return c->state() != WebSocketClient::State::Handshaking; }));
  // A text message asks the server for text back: it is dropped, the
  // binary one after it arrives.
  const std::string frame = WebSocketCodec(WebSocketCodec::Role::Client).encode(WebSocketCodec::Text, "t");
  // Goes straight to the socket, past the client's own queue. That works only after the handshake
  // and with nothing of the client's half sent. The separate codec has the client role because a
  // server refuses unmasked frames.
  ASSERT_EQ(::send(fds_.back(), frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  std::vector<std::string> got;
  ASSERT_TRUE(poll_until(*c, [&] {
    c->take(got);
    return !got.empty();
  }));
  EXPECT_EQ(got[0], "after text");
  EXPECT_EQ(c->dropped_text(), 1);

  // Without polling nothing leaves once the socket is full: the queue caps.
  int refused = 0;
  // At most 6000 x 4000 = 24,000,000 bytes are offered; the loop stops at the first refusal, and
  // the queue must then still be within its cap.
  for (int i = 0; i < 6000 && refused == 0; ++i) {
    if (!c->send(std::string(4000, 'q'))) ++refused;
  }
  EXPECT_EQ(refused, 1);
  EXPECT_LE(c->queued_bytes(), WebSocketClient::MAX_QUEUED_BYTES);
}

}  // namespace
}  // namespace ewt
