// The tutorial run puts the settings file back as it found it: the same
// bytes, or no file at all.
#include "runner/scenarios_tutorial.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/user_files.h"

namespace ewt {
namespace {

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ewt_tut_snapshot_XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    UserFiles::set_folder_for_tests(dir_);
  }
  void TearDown() override {
    UserFiles::set_folder_for_tests("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string bytes(const std::string& name) {
    std::ifstream in(UserFiles::path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(SnapshotTest, AFileComesBackByteForByte) {
  // Odd bytes on purpose: no trailing newline, a NUL, CR LF, a damaged line.
  std::string original = "[campaign]\r\ntutorial = false\n\x01garbage";
  original += '\0';
  original += "x";
  std::string reason;
  ASSERT_TRUE(UserFiles::write_text("save.cfg", original, reason)) << reason;
  const UserFileSnapshot snap = UserFileSnapshot::take("save.cfg");
  EXPECT_TRUE(snap.existed);
  ASSERT_TRUE(UserFiles::write_text("save.cfg", "[campaign]\ntutorial = true\n", reason)) << reason;
  ASSERT_TRUE(snap.restore(reason)) << reason;
  EXPECT_EQ(bytes("save.cfg"), original);
}

TEST_F(SnapshotTest, AFileThatWasNotThereIsGoneAgain) {
  const UserFileSnapshot snap = UserFileSnapshot::take("save.cfg");
  EXPECT_FALSE(snap.existed);
  std::string reason;
  ASSERT_TRUE(UserFiles::write_text("save.cfg", "[campaign]\ntutorial = true\n", reason)) << reason;
  ASSERT_TRUE(snap.restore(reason)) << reason;
  EXPECT_FALSE(UserFiles::exists("save.cfg"));
  // And restoring an absence when nothing was written is fine too.
  EXPECT_TRUE(snap.restore(reason)) << reason;
}

TEST_F(SnapshotTest, AnEmptyFileStaysAnEmptyFile) {
  std::string reason;
  ASSERT_TRUE(UserFiles::write_text("save.cfg", "", reason)) << reason;
  const UserFileSnapshot snap = UserFileSnapshot::take("save.cfg");
  EXPECT_TRUE(snap.existed);
  UserFiles::remove("save.cfg");
  ASSERT_TRUE(snap.restore(reason)) << reason;
  EXPECT_TRUE(UserFiles::exists("save.cfg"));
  EXPECT_EQ(bytes("save.cfg"), "");
}

}  // namespace
}  // namespace ewt
