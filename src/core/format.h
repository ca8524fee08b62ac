#pragma once
// printf-style formatting into std::string (g++ 12 has no std::format).
#include <string>

namespace ewt {

// Formats like snprintf and returns the text. Arguments follow printf rules.
std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ewt
