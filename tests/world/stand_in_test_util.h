#pragma once
// Checks shared by the stand-in art tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/color.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt::testing_util {

// The colour is one of the three shades.
inline bool one_of(Color c, const stand_in::TeamShades& t) { return c == t.main || c == t.hi || c == t.lo; }

// What an Assets rooted at `root`, with the art registered by `register_art`
// but its generators switched off, does when asked for `path`: whether a
// picture came back, and the warnings it gave.
struct SwitchedOff {
  bool loaded = false;
  std::vector<std::string> warnings;
};
inline SwitchedOff load_with_generators_off(const std::string& root, const std::function<void(Assets&)>& register_art,
                                            const std::string& path) {
  Assets off(root);
  SwitchedOff out;
  off.set_warning_sink([&](const std::string& w) { out.warnings.push_back(w); });
  register_art(off);
  off.set_generators_enabled(false);
  out.loaded = off.load_image(path) != nullptr;
  return out;
}

}  // namespace ewt::testing_util
