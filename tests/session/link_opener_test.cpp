#include "session/link_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace ewt {
namespace {

namespace fs = std::filesystem;

// A stand-in "xdg-open" first on the PATH writes down the one argument it
// was given; a shell between us and it would have run what the link hides.
TEST(LinkOpener, TheLinkReachesTheOpenerAsOneArgumentAndNoShellSeesIt) {
  char tmpl[] = "/tmp/ewt_opener_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string got = dir + "/got";
  {
    std::ofstream script(dir + "/xdg-open");
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << got << "'\n";
  }
  ::chmod((dir + "/xdg-open").c_str(), 0755);
  const char* old = std::getenv("PATH");
  const std::string old_path = old != nullptr ? old : "";
  setenv("PATH", (dir + ":" + old_path).c_str(), 1);
  setenv("EWT_OPENER_TEST_DIR", dir.c_str(), 1);

  const std::string url = "https://example.org/a;touch${IFS}$EWT_OPENER_TEST_DIR/pwned&x=`id`";
  std::string reason;
  EXPECT_TRUE(LinkOpener::open(url, reason)) << reason;
  for (int i = 0; i < 500 && !fs::exists(got); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(got);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1|" + url);
  EXPECT_FALSE(fs::exists(dir + "/pwned"));

  // Not a web link: nothing starts.
  fs::remove(got);
  EXPECT_FALSE(LinkOpener::open("file:///etc/passwd", reason));
  EXPECT_FALSE(LinkOpener::open("https://a b", reason));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(got));
  LinkOpener::reap();

  setenv("PATH", old_path.c_str(), 1);
  unsetenv("EWT_OPENER_TEST_DIR");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace ewt
