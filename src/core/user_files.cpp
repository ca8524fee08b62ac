/*
 * Keeps small named files in one per-user folder on top of POSIX file calls. Each operation that
 * takes a name goes through resolve or valid_name first, so a refused name fails before a system
 * call sees it. Reads load the whole file and hand it over only when complete. Writes go to a
 * temporary file that is flushed, closed and renamed over the target, in that order. The folder is
 * worked out anew on each call, and the only state kept between calls is the override path,
 * guarded by a mutex.
 */
#include "core/user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace ewt {
namespace {

// A function-local static is built on first use, so the lock works even when called while other
// globals are still being set up.
std::mutex& override_mutex() {
  static std::mutex m;
  return m;
}

// Hold override_mutex() for as long as the returned reference is in use. An empty string means no
// override.
std::string& folder_override() {
  static std::string path;
  return path;
}

std::string error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// The size test keeps the root: "/a//" becomes "/a", but "///" becomes "/" and not "".
std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// An absolute path from the environment, or "".
std::string absolute_env(const char* var) {
  const char* v = std::getenv(var);
  if (!v || v[0] != '/') return "";
  return strip_trailing_slashes(v);
}

// The strings in pw point into buf, so the path must be copied out before buf goes away, which the
// return does.
std::string home_from_passwd() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, hence the fallback size.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384u);
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry is not an error for getpwuid_r: it returns 0 and leaves found null, so
  // both are tested.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir ||
      pw.pw_dir[0] != '/') {
    return "";
  }
  return strip_trailing_slashes(pw.pw_dir);
}

// Makes the folder and its parents (mode 0700 for the ones it creates).
bool make_folders(const std::string& dir, std::string& reason) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    // Stops at each '/' and at the end, so "/a/b" makes "/a" and then "/a/b". Starting at 1 skips
    // the leading slash.
    if (i != dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot create folder " + part + ": " + error_text(errno);
      return false;
    }
  }
  // mkdir also reports EEXIST when a plain file has the name, so only this check proves that the
  // path is a folder.
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reason = dir + " is not a folder";
    return false;
  }
  return true;
}

// One write may take fewer bytes than asked: with 60 of 100 taken, the next round sends the last
// 40. On false, errno still holds the cause for the caller.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Resolves a name to a path, or explains why not.
bool resolve(const std::string& name, std::string& out, std::string& reason) {
  if (!UserFiles::valid_name(name, reason)) return false;
  std::string dir = UserFiles::folder();
  if (dir.empty()) {
    reason = "no per-user folder: neither XDG_DATA_HOME nor HOME is set";
    return false;
  }
  out = dir + "/" + name;
  return true;
}

}  // namespace

std::string UserFiles::folder() {
  {
    // The path is copied out while the lock is held, and the lock is released before the
    // environment is read.
    std::lock_guard<std::mutex> lock(override_mutex());
    if (!folder_override().empty()) return folder_override();
  }
  std::string xdg = absolute_env("XDG_DATA_HOME");
  // A root folder is handled apart, here and for the home below, so that the result does not start
  // with "//".
  if (!xdg.empty()) return xdg == "/" ? "/ewt" : xdg + "/ewt";
  std::string home = absolute_env("HOME");
  if (home.empty()) home = home_from_passwd();
  if (home.empty()) return "";
  return (home == "/" ? "" : home) + "/.local/share/ewt";
}

bool UserFiles::valid_name(const std::string& name, std::string& reason) {
  if (name.empty()) {
    reason = "empty file name";
    return false;
  }
  if (name.size() > 255) {
    reason = "file name longer than 255 bytes";
    return false;
  }
  // The system calls take C strings, so "a\0b" would otherwise act on the file "a".
  if (name.find('\0') != std::string::npos) {
    reason = "file name contains a NUL byte";
    return false;
  }
  if (name.find('/') != std::string::npos) {
    reason = "file name contains '/': " + name;
    return false;
  }
  // Stricter than needed for path steps: a name such as "a..b" is refused too.
  if (name.find("..") != std::string::npos || name == ".") {
    reason = "file name must not be '.' or contain '..': " + name;
    return false;
  }
  return true;
}

std::string UserFiles::path(const std::string& name) {
  std::string out, reason;
  return resolve(name, out, reason) ? out : std::string();
}

bool UserFiles::read_text(const std::string& name, std::string& out, std::string& reason) {
  std::string p;
  if (!resolve(name, p, reason)) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open " + name + ": " + error_text(errno);
    return false;
  }
  struct stat st{};
  // Asking the open descriptor, not the path, ties the answer to the very file that is read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    reason = name + " is not a regular file";
    return false;
  }
  if (static_cast<unsigned long long>(st.st_size) > MAX_READ) {
    ::close(fd);
    reason = name + " is too large to read";
    return false;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
      int err = errno;
      ::close(fd);
      reason = "cannot read " + name + ": " + error_text(err);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    // The file can grow after the size check above, so the limit is enforced again on what was
    // really read.
    if (text.size() > MAX_READ) {
      ::close(fd);
      reason = name + " is too large to read";
      return false;
    }
  }
  ::close(fd);
  out = std::move(text);
  return true;
}

bool UserFiles::write_text(const std::string& name, const std::string& text, std::string& reason) {
  std::string target;
  if (!resolve(name, target, reason)) return false;
  // The temporary name must itself be a valid name (length).
  std::string tmp_name = name + ".tmp";
  // The suffix takes 4 bytes, so the longest name that can be written is 251 bytes, though 255 can
  // be read.
  if (!valid_name(tmp_name, reason)) return false;
  std::string dir = folder();
  if (!make_folders(dir, reason)) return false;
  std::string tmp = dir + "/" + tmp_name;

  // O_TRUNC clears what an interrupted write left behind, and O_NOFOLLOW makes the open fail if
  // the temporary name is a symbolic link.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    reason = "cannot create " + tmp_name + ": " + error_text(errno);
    return false;
  }
  bool ok = write_all(fd, text);
  int err = ok ? 0 : errno;
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  // The descriptor is closed on success and failure alike, but a close error counts only when
  // nothing failed earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    reason = "cannot write " + tmp_name + ": " + error_text(err);
    return false;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    reason = "cannot replace " + name + ": " + error_text(err);
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here is ignored, since the target already holds the new text.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// A missing file, a refused name and a failed unlink all give false alike.
bool UserFiles::remove(const std::string& name) {
  std::string p, reason;
  if (!resolve(name, p, reason)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool UserFiles::exists(const std::string& name) {
  std::string p, reason;
  if (!resolve(name, p, reason)) return false;
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool UserFiles::rename(const std::string& from, const std::string& to) {
  std::string a, b, reason;
  if (!resolve(from, a, reason) || !resolve(to, b, reason)) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

void UserFiles::set_folder_for_tests(const std::string& path) {
  std::lock_guard<std::mutex> lock(override_mutex());
  folder_override() = strip_trailing_slashes(path);
}

}  // namespace ewt
