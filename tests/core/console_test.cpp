/*
 * Checks how Console formats its lines and where they go: to the sink if one is set, otherwise to
 * stdout or, for warnings, to stderr. The sink is static state shared by the tests, so the fixture
 * resets it after each one.
 */
#include "core/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ewt {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // The sinks capture local vectors by reference; one left in place would write to a destroyed
  // vector when a later test prints.
  void TearDown() override { Console::set_sink(nullptr); }
};

TEST_F(ConsoleTest, SinkReceivesWholeFormattedLines) {
  std::vector<std::string> lines;
  Console::set_sink([&](const std::string& l) { lines.push_back(l); });
  Console::line("perf", "tick %.1f ms, %d units", 2.25, 40);
  Console::line("net", "%s", "joined");
  Console::warn("missing art %s", "units/blue/pawn.png");
  Console::print("PASS %s", "economy");
  Console::line("chat", "%s", std::string(600, 'x').c_str());
  ASSERT_EQ(lines.size(), 5u);
  // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so the tie goes to the even
  // digit.
  EXPECT_EQ(lines[0], "[perf] tick 2.2 ms, 40 units");
  EXPECT_EQ(lines[1], "[net] joined");
  EXPECT_EQ(lines[2], "missing art units/blue/pawn.png");
  EXPECT_EQ(lines[3], "PASS economy");
  EXPECT_EQ(lines[4], "[chat] " + std::string(600, 'x'));
}

TEST_F(ConsoleTest, StreamsWhenNoSink) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Console::line("result", "winner %d", 3);
  Console::print("plain");
  Console::warn("missing art %s", "a.png");
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  // The streams get a newline after each line, while the sink receives the text without one.
  EXPECT_EQ(out, "[result] winner 3\nplain\n");
  EXPECT_EQ(err, "missing art a.png\n");
}

TEST_F(ConsoleTest, ResetSinkRestoresStreamsAndSinkMayPrint) {
  std::vector<std::string> lines;
  Console::set_sink([&](const std::string& l) {
    lines.push_back(l);
    // The size check ends the recursion: the echo enters the sink again with two lines stored and
    // prints nothing more.
    if (lines.size() == 1) Console::print("echo");  // re-entry must not deadlock
  });
  Console::line("tut", "step %d", 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"[tut] step 1", "echo"}));
  Console::set_sink(nullptr);
  ::testing::internal::CaptureStdout();
  Console::line("map", "seed %d", 9);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[map] seed 9\n");
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace ewt
