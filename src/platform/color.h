#pragma once
// An 8-bit RGBA colour. Colours in data and tables are six-digit hex texts
// ("4a8fe0"); Color::hex turns them into values.
#include <cstdint>
#include <string_view>

namespace ewt {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;

  // "rrggbb", with an optional leading '#'. Anything else gives magenta, which
  // stands out on screen so a bad colour in data is easy to spot.
  static constexpr Color hex(std::string_view rrggbb, uint8_t a = 255) {
    if (!rrggbb.empty() && rrggbb.front() == '#') rrggbb.remove_prefix(1);
    if (rrggbb.size() != 6) return {255, 0, 255, a};
    int v[6] = {};
    for (int i = 0; i < 6; ++i) {
      char ch = rrggbb[static_cast<size_t>(i)];
      if (ch >= '0' && ch <= '9') v[i] = ch - '0';
      else if (ch >= 'a' && ch <= 'f') v[i] = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') v[i] = ch - 'A' + 10;
      else return {255, 0, 255, a};
    }
    return {static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
            static_cast<uint8_t>(v[4] * 16 + v[5]), a};
  }
  static constexpr Color rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

  // The same colour with another alpha.
  constexpr Color with_alpha(uint8_t alpha) const { return {r, g, b, alpha}; }

  bool operator==(const Color&) const = default;
};

inline constexpr Color WHITE{255, 255, 255, 255};
inline constexpr Color TRANSPARENT{0, 0, 0, 0};

}  // namespace ewt
