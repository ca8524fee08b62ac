#pragma once
// The per-user data folder: settings, the save game and other small files.
//
// The folder is $XDG_DATA_HOME/ewt, else $HOME/.local/share/ewt (relative
// values of either variable are ignored, as the XDG rules ask). It is made on
// the first write. The environment is read on every call, so a test can point
// XDG_DATA_HOME at a fresh temporary folder.
//
// Every file is named by a plain file name. Names that could leave the folder
// or are not file names at all (empty, containing '/', "..", a NUL byte, ".",
// or longer than 255 bytes) are refused with a reason, so a name taken from a
// peer or from a file can never reach another place on the disk.
//
// write_text never writes the target in place: it writes name + ".tmp" in the
// same folder, flushes it to the disk, and renames it over the target, so a
// crash at any moment leaves either the old file or the new one, never a part.
#include <string>

namespace ewt {

class UserFiles {
 public:
  // The folder's path without a trailing '/', or "" when neither variable
  // nor the password database gives a home.
  static std::string folder();
  // folder() + "/" + name, or "" for a refused name or no folder.
  static std::string path(const std::string& name);
  static bool valid_name(const std::string& name, std::string& reason);

  static bool read_text(const std::string& name, std::string& out, std::string& reason);
  static bool write_text(const std::string& name, const std::string& text, std::string& reason);
  // True when a file of that name was there and is gone now.
  static bool remove(const std::string& name);
  // True for an existing regular file.
  static bool exists(const std::string& name);
  // Moves a file, replacing an existing target.
  static bool rename(const std::string& from, const std::string& to);

  // Points the folder somewhere else ("" returns to the environment).
  static void set_folder_for_tests(const std::string& path);

  // Files larger than this are refused by read_text (a corrupt or foreign
  // file must not exhaust memory).
  static constexpr size_t MAX_READ = 64u * 1024u * 1024u;
};

}  // namespace ewt
