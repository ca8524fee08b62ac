#pragma once
// printf-style formatting into std::string (g++ 12 has no std::format).
#include <cstdarg>
#include <string>

namespace ewt {

// Formats like snprintf and returns the text. Arguments follow printf rules.
std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The same over a va_list (which it leaves untouched for the caller to end).
std::string vstrf(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));

}  // namespace ewt
