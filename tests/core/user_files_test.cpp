/*
 * Runs UserFiles against the real file system, inside a temporary folder that the fixture makes
 * and removes around each test. The folder is found through XDG_DATA_HOME or HOME, so the fixture
 * points the first at its own root and the tests look for files under root_/ewt. Environment and
 * folder override belong to the whole process, so these tests must not run side by side in one
 * process. The tests cover writing through a .tmp file, reading, renaming and removing, and what a
 * failed call leaves behind.
 */
#include "core/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace ewt {
namespace {

namespace fs = std::filesystem;

// Copies the value at once, because a later setenv may invalidate the pointer from getenv. nullopt
// stands for a variable that is not set, which is not the same as one set to an empty value.
std::optional<std::string> getenv_opt(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// A variable that was absent has to be removed again, not set to something, or later code would
// see an environment that was not there before.
void restore_env(const char* name, const std::optional<std::string>& v) {
  if (v) {
    setenv(name, v->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Reads without UserFiles, so the write tests do not rely on read_text to judge the result. A file
// that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every test gets a fresh temporary XDG_DATA_HOME; the old environment comes
// back afterwards.
class UserFilesTest : public ::testing::Test {
 protected:
  // The old values are saved before the step that can fail, because gtest calls TearDown even
  // after a fatal failure in SetUp, and it would then restore from them.
  void SetUp() override {
    old_xdg_ = getenv_opt("XDG_DATA_HOME");
    old_home_ = getenv_opt("HOME");
    // mkdtemp replaces the X's in place, so it needs a writable array and not a string literal.
    char tmpl[] = "/tmp/ewt_user_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    // Drops an override that a test may have left set when it stopped early, so the next test
    // starts from the environment again.
    UserFiles::set_folder_for_tests("");
    restore_env("XDG_DATA_HOME", old_xdg_);
    restore_env("HOME", old_home_);
    // With an error_code, remove_all reports file system errors there and does not throw them out
    // of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path dir() const { return root_ / "ewt"; }

  fs::path root_;
  std::optional<std::string> old_xdg_, old_home_;
};

TEST_F(UserFilesTest, FolderFollowsTheEnvironment) {
  EXPECT_EQ(UserFiles::folder(), (root_ / "ewt").string());
  EXPECT_EQ(UserFiles::path("save.cfg"), (root_ / "ewt" / "save.cfg").string());

  std::string home = (root_ / "home").string();
  // The folder follows each change made here, so folder() must not keep an answer from an earlier
  // call.
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserFiles::folder(), home + "/.local/share/ewt");
  // A relative XDG_DATA_HOME is not trusted; HOME wins.
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  EXPECT_EQ(UserFiles::folder(), home + "/.local/share/ewt");
  // Trailing slashes do not double up.
  setenv("XDG_DATA_HOME", (root_.string() + "//").c_str(), 1);
  EXPECT_EQ(UserFiles::folder(), (root_ / "ewt").string());

  // An override beats the environment and is used as given, with no "ewt" added; clearing it
  // brings the environment back.
  UserFiles::set_folder_for_tests((root_ / "elsewhere").string());
  EXPECT_EQ(UserFiles::folder(), (root_ / "elsewhere").string());
  UserFiles::set_folder_for_tests("");
  EXPECT_EQ(UserFiles::folder(), (root_ / "ewt").string());
}

TEST_F(UserFilesTest, WriteCreatesTheFolderAndReadsBack) {
  // The folder has to be missing at this point, or the later check that write_text creates it
  // would prove nothing.
  EXPECT_FALSE(fs::exists(dir()));
  std::string reason;
  // Long, with a NUL before the end, so a writer that stopped after a partial write or went by C
  // string length would lose the tail.
  std::string text = std::string("version 3\n") + std::string(200000, 'z') + "\n";
  text.push_back('\0');  // whole text files, any bytes
  text += "end";
  ASSERT_TRUE(UserFiles::write_text("savegame.txt", text, reason)) << reason;
  EXPECT_TRUE(fs::is_directory(dir()));
  EXPECT_TRUE(UserFiles::exists("savegame.txt"));
  EXPECT_FALSE(fs::exists(dir() / "savegame.txt.tmp"));
  std::string back;
  ASSERT_TRUE(UserFiles::read_text("savegame.txt", back, reason)) << reason;
  EXPECT_EQ(back, text);
  // The file is private to the user.
  struct stat st{};
  ASSERT_EQ(stat((dir() / "savegame.txt").c_str(), &st), 0);
  // 0077 selects the permission bits of group and others: mode 0600 passes, while 0644 leaves 0044
  // and fails.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(UserFilesTest, WriteReplacesByRenameNotInPlace) {
  std::string reason;
  // This first write also creates the folder, which the link and the stale temporary below need.
  ASSERT_TRUE(UserFiles::write_text("save.cfg", "old", reason)) << reason;
  // A hard link keeps the old file's contents only if the target was replaced
  // by a new file; writing in place would change both names.
  ASSERT_EQ(link((dir() / "save.cfg").c_str(), (dir() / "old_copy").c_str()), 0);
  // A stale temporary from an earlier crash is simply overwritten.
  std::ofstream(dir() / "save.cfg.tmp") << "half a fi";
  ASSERT_TRUE(UserFiles::write_text("save.cfg", "new", reason)) << reason;
  EXPECT_EQ(slurp(dir() / "save.cfg"), "new");
  EXPECT_EQ(slurp(dir() / "old_copy"), "old");
  EXPECT_FALSE(fs::exists(dir() / "save.cfg.tmp"));
}

TEST_F(UserFilesTest, FailedReplaceKeepsTargetAndCleansUp) {
  std::string reason;
  // A directory in the target's place makes the final rename fail even for root, where removing
  // write permission would not.
  fs::create_directories(dir() / "blocked");
  std::ofstream(dir() / "blocked" / "inside") << "keep";
  EXPECT_FALSE(UserFiles::write_text("blocked", "text", reason));
  EXPECT_NE(reason.find("blocked"), std::string::npos) << reason;
  EXPECT_TRUE(fs::is_directory(dir() / "blocked"));
  EXPECT_EQ(slurp(dir() / "blocked" / "inside"), "keep");
  EXPECT_FALSE(fs::exists(dir() / "blocked.tmp"));
}

TEST_F(UserFilesTest, ReadFailuresGiveReasons) {
  std::string out = "untouched", reason;
  EXPECT_FALSE(UserFiles::read_text("missing.txt", out, reason));
  EXPECT_NE(reason.find("missing.txt"), std::string::npos) << reason;
  EXPECT_EQ(out, "untouched");
  // On Linux a directory can be opened for reading and fails at the first read, so this can take
  // another path than the missing file. exists() must say no too, as it answers for files and not
  // for directories.
  fs::create_directories(dir() / "folder");
  reason.clear();
  EXPECT_FALSE(UserFiles::read_text("folder", out, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(UserFiles::exists("folder"));
}

TEST_F(UserFilesTest, RefusesNamesThatLeaveTheFolder) {
  // A file outside the folder that a bad name would reach.
  std::ofstream(root_ / "secret") << "x";
  struct Case {
    std::string name;
    const char* why;
  };
  // "a..b" would stay inside the folder but is refused as well, because the rule covers two dots
  // anywhere in a name. The explicit length 9 keeps the NUL in its row; a C call would end the
  // name there and reach "save" instead. 300 characters go past the limit of 255.
  const Case cases[] = {
      {"", "empty"},
      {"../secret", "'/'"},
      {"..", "'..'"},
      {".", "'.'"},
      {"a..b", "'..'"},
      {"sub/file", "'/'"},
      {"/etc/passwd", "'/'"},
      {std::string("save\0.cfg", 9), "NUL"},
      {std::string(300, 'n'), "255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string reason, out;
    EXPECT_FALSE(UserFiles::valid_name(c.name, reason));
    EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    reason.clear();
    // Each function is called without valid_name first, so each has to refuse the name by itself.
    // path() has no reason to fill in and signals refusal with an empty string.
    EXPECT_FALSE(UserFiles::write_text(c.name, "x", reason));
    EXPECT_FALSE(reason.empty());
    reason.clear();
    EXPECT_FALSE(UserFiles::read_text(c.name, out, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(UserFiles::path(c.name), "");
    EXPECT_FALSE(UserFiles::exists(c.name));
    EXPECT_FALSE(UserFiles::remove(c.name));
    EXPECT_FALSE(UserFiles::rename(c.name, "ok.txt"));
    EXPECT_FALSE(UserFiles::rename("ok.txt", c.name));
  }
  EXPECT_TRUE(fs::exists(root_ / "secret"));
  std::string reason;
  EXPECT_TRUE(UserFiles::valid_name("savegame.txt", reason));
  EXPECT_TRUE(UserFiles::valid_name(".hidden", reason));
}

TEST_F(UserFilesTest, RemoveAndRenameOverExisting) {
  std::string reason, out;
  ASSERT_TRUE(UserFiles::write_text("a.txt", "alpha", reason)) << reason;
  ASSERT_TRUE(UserFiles::write_text("b.txt", "beta", reason)) << reason;
  // Renaming onto an existing name replaces it, so b.txt must now read "alpha". The second rename
  // and the second remove start from names that are gone, and must report false instead of passing
  // quietly.
  EXPECT_TRUE(UserFiles::rename("a.txt", "b.txt"));
  EXPECT_FALSE(UserFiles::exists("a.txt"));
  ASSERT_TRUE(UserFiles::read_text("b.txt", out, reason));
  EXPECT_EQ(out, "alpha");
  EXPECT_FALSE(UserFiles::rename("a.txt", "c.txt"));
  EXPECT_TRUE(UserFiles::remove("b.txt"));
  EXPECT_FALSE(UserFiles::remove("b.txt"));
  EXPECT_FALSE(UserFiles::exists("b.txt"));
}

}  // namespace
}  // namespace ewt
