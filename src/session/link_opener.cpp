/*
 * Starts xdg-open as a child process and keeps its pid in a list shared by open() and reap(). A
 * link that fails Updates::usable_link is refused before any process starts.
 */
#include "session/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "session/updates.h"

extern char** environ;

namespace ewt {

namespace {

std::vector<pid_t>& running() {
  static std::vector<pid_t> pids;
  return pids;
}

}  // namespace

bool LinkOpener::open(const std::string& url, std::string& reason) {
  if (!Updates::usable_link(url)) {
    reason = "not an https:// link";
    return false;
  }
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    reason = std::string("cannot start xdg-open: ") + std::strerror(err);
    return false;
  }
  running().push_back(pid);
  return true;
}

void LinkOpener::reap() {
  auto& pids = running();
  for (size_t i = 0; i < pids.size();) {
    int status = 0;
    const pid_t r = ::waitpid(pids[i], &status, WNOHANG);
    // With WNOHANG a 0 means still running, so the pid stays. ECHILD means no such child is left
    // to wait for, so the pid is dropped as well.
    if (r == pids[i] || (r < 0 && errno == ECHILD)) {
      pids.erase(pids.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace ewt
