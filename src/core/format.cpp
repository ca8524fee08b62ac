/*
 * Formats printf-style text into a std::string, using a stack buffer first and a second pass only
 * for longer text.
 */
#include "core/format.h"

#include <cstdio>

namespace ewt {

std::string vstrf(const char* fmt, va_list ap) {
  // Formatting uses up a va_list, so each pass works on its own copy.
  va_list first;
  va_copy(first, ap);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, first);
  va_end(first);
  std::string out;
  if (n < 0) return out;
  // n excludes the terminator: 255 characters fit, 256 need the second pass.
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n));
    va_list second;
    va_copy(second, ap);
    std::vsnprintf(out.data(), out.size() + 1, fmt, second);
    va_end(second);
  }
  return out;
}

std::string strf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = vstrf(fmt, ap);
  va_end(ap);
  return out;
}

}  // namespace ewt
