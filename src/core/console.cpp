#include "core/console.h"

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

Console::Sink& console_sink() {
  static Console::Sink sink;
  return sink;
}

std::string vformat(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  std::string out;
  if (n >= 0) {
    if (static_cast<size_t>(n) < sizeof small) {
      out.assign(small, static_cast<size_t>(n));
    } else {
      out.resize(static_cast<size_t>(n));
      std::vsnprintf(out.data(), out.size() + 1, fmt, copy);
    }
  }
  va_end(copy);
  return out;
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
    sink = console_sink();
  }
  // Called outside the lock so a sink may itself print or reset the sink.
  sink(text);
}

}  // namespace

void Console::line(const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  emit(stdout, "[" + std::string(tag ? tag : "") + "] " + text);
}

void Console::warn(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  emit(stderr, text);
}

void Console::print(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  emit(stdout, text);
}

void Console::set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(console_mutex());
  console_sink() = std::move(sink);
}

}  // namespace ewt
