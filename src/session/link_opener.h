#pragma once
// Opens a web link in the desktop's browser: runs "xdg-open" with the link
// as its one argument, directly (no shell ever sees the link), and reaps the
// finished opener later so no zombie is left behind.
#include <string>

namespace ewt {

class LinkOpener {
 public:
  // Only for links Updates::usable_link accepts. False with a reason when
  // the opener could not be started.
  static bool open(const std::string& url, std::string& reason);
  // Collects openers that have finished (called once per frame).
  static void reap();
};

}  // namespace ewt
