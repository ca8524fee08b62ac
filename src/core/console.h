#pragma once
// Console lines of the game: tagged progress lines on stdout, warnings on
// stderr, all formatted like printf.
//
//   Console::line("net", "joined room %s", code);   // "[net] joined room ..."
//   Console::warn("missing art %s", path);          // stderr, untagged
//   Console::print("PASS %s", name);                // stdout, untagged
//
// Tags in use: "net", "fp", "perf", "result", "lobby", "chat", "voice",
// "tut", "map". Each call writes one whole line (a newline is added) and
// flushes it, under a lock, so lines from the save writer thread never
// interleave with the main thread's.
//
// Tests capture lines with set_sink(): while a sink is set, every line goes
// to it (without the trailing newline) instead of the streams; set_sink
// (nullptr) restores normal output.
#include <functional>
#include <string>

namespace ewt {

class Console {
 public:
  using Sink = std::function<void(const std::string&)>;

  static void line(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  static void set_sink(Sink sink);
};

}  // namespace ewt
