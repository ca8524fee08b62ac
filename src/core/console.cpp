/*
 * Formats each message into a string and sends it to a stream or to one process-wide sink. line(),
 * warn() and print() differ in prefix and stream but all end in emit(), which reads the sink under
 * the mutex that set_sink() also takes.
 */
#include "core/console.h"

#include "core/format.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace ewt {
namespace {

std::mutex& console_mutex() {
  static std::mutex m;
  return m;
}

// Touch the returned sink only while holding console_mutex().
Console::Sink& console_sink() {
  static Console::Sink sink;
  return sink;
}

void emit(FILE* stream, const std::string& text) {
  Console::Sink sink;
  {
    std::lock_guard<std::mutex> lock(console_mutex());
    if (!console_sink()) {
      std::fwrite(text.data(), 1, text.size(), stream);
      std::fputc('\n', stream);
      std::fflush(stream);
      return;
    }
    // The copy keeps the callable alive if set_sink() replaces it meanwhile, so an old sink can
    // still receive a line already under way.
    sink = console_sink();
  }
  // Called outside the lock so a sink may itself print or reset the sink.
  sink(text);
}

}  // namespace

void Console::line(const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vstrf(fmt, ap);
  va_end(ap);
  emit(stdout, "[" + std::string(tag ? tag : "") + "] " + text);
}

void Console::warn(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vstrf(fmt, ap);
  va_end(ap);
  emit(stderr, text);
}

void Console::print(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vstrf(fmt, ap);
  va_end(ap);
  emit(stdout, text);
}

void Console::set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(console_mutex());
  console_sink() = std::move(sink);
}

}  // namespace ewt
