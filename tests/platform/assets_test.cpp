/*
 * Checks the picture side of Assets: the order of file, generator and warning, plus the path rules
 * and folder listings. Each test gets a fresh folder on disk and an Assets rooted in it, registers
 * generators as needed, then looks at the returned image, its size or the collected warnings.
 * Sizes and colours differ between sources, so a result tells where it came from.
 */
#include "platform/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/image.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() /
            ("ewt_assets_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The root sits one level below base_, so a test can put a file beside the assets folder,
    // outside it, and TearDown still removes both.
    root_ = base_ / "assets";
    fs::create_directories(root_);
    assets_.set_root(root_.string());
    assets_.set_warning_sink([this](const std::string& w) { warnings_.push_back(w); });
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  // Writes a w x h PNG at a path relative to the assets folder.
  void write_png(const std::string& rel, int w, int h) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::string why;
    // A failed ASSERT here leaves only this helper, not the test that called it; the test goes on
    // and fails again at its own load.
    ASSERT_TRUE(Image(w, h, Color::rgba(10, 20, 30)).save_png(p.string(), why)) << why;
  }
  // Takes a full path, unlike write_png, so callers add root_ themselves.
  void write_text(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  fs::path base_, root_;
  Assets assets_;
  std::vector<std::string> warnings_;
};

TEST_F(AssetsTest, RealFileFirstGeneratorSecond) {
  write_png("units/blue/warrior.png", 12, 7);
  int made = 0;
  // The file on disk is 12 x 7, so a 99 x 99 result would show that the generator had wrongly won.
  // The shared counter shows which generators ran at all.
  assets_.register_image_generator("units/blue/warrior.png", [&] {
    ++made;
    return Image(99, 99);
  });
  assets_.register_image_generator("units/blue/archer.png", [&] {
    ++made;
    return Image(5, 6, Color::rgba(1, 2, 3));
  });
  auto warrior = assets_.load_image("units/blue/warrior.png");
  ASSERT_TRUE(warrior);
  EXPECT_EQ(warrior->width(), 12);
  EXPECT_EQ(warrior->height(), 7);
  EXPECT_EQ(warrior->get(0, 0), Color::rgba(10, 20, 30));
  auto archer = assets_.load_image("units/blue/archer.png");
  ASSERT_TRUE(archer);
  EXPECT_EQ(archer->width(), 5);
  // Only the archer generator has run; the warrior came from its file.
  EXPECT_EQ(made, 1);
  // Cached for the run: the same picture, not made again.
  EXPECT_EQ(assets_.load_image("units/blue/archer.png"), archer);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(assets_.exists("units/blue/warrior.png"));
  EXPECT_TRUE(assets_.exists("units/blue/archer.png"));
  EXPECT_FALSE(assets_.exists("units/blue/monk.png"));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(AssetsTest, PrefixGeneratorsLongestPrefixFirst) {
  // The shorter prefix is registered first, so a rule of first registered, first asked would fail
  // the width check for the red picture.
  assets_.register_prefix_generator("units/", [](std::string_view) { return Image(1, 1); });
  assets_.register_prefix_generator("units/red/", [](std::string_view path) {
    // Returning an empty Image is how a generator declines a path; the lookup then moves on to the
    // next shorter prefix.
    return path.ends_with(".png") ? Image(2, 2) : Image();  // only pictures are ours
  });
  auto red = assets_.load_image("units/red/a.png");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->width(), 2);
  auto fallback = assets_.load_image("units/red/a.txt");  // "units/red/" declines, "units/" serves
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->width(), 1);
  // No file and no matching prefix: the result is null.
  EXPECT_EQ(assets_.load_image("terrain/x.png"), nullptr);
}

TEST_F(AssetsTest, GeneratorsCanBeSwitchedOff) {
  write_png("ui/panel.png", 3, 3);
  assets_.register_image_generator("ui/button.png", [] { return Image(4, 4); });
  ASSERT_TRUE(assets_.load_image("ui/button.png"));
  assets_.set_generators_enabled(false);
  EXPECT_EQ(assets_.load_image("ui/button.png"), nullptr);  // the cached one is not handed out
  EXPECT_FALSE(assets_.exists("ui/button.png"));
  // The switch touches generators only; files on disk still load, and the listing below drops the
  // generated name.
  EXPECT_TRUE(assets_.load_image("ui/panel.png"));
  EXPECT_EQ(assets_.list_folder("ui"), (std::vector<std::string>{"panel.png"}));
  assets_.set_generators_enabled(true);
  // Switching off is not final: the generated picture is available again afterwards.
  EXPECT_TRUE(assets_.load_image("ui/button.png"));
}

TEST_F(AssetsTest, MissingArtIsReportedOnce) {
  EXPECT_EQ(assets_.load_image("units/none.png"), nullptr);
  EXPECT_EQ(assets_.load_image("units/none.png"), nullptr);
  EXPECT_FALSE(assets_.exists("units/none.png"));  // asking is not loading: no warning
  EXPECT_EQ(assets_.load_image("units/other.png"), nullptr);
  // Two loads of the same path leave one message, and messages keep the order of the first
  // failures.
  EXPECT_EQ(warnings_, (std::vector<std::string>{"missing art units/none.png", "missing art units/other.png"}));
}

TEST_F(AssetsTest, MissingArtGoesToStderrByDefault) {
  // A separate object, because the fixture's assets_ already has a sink and would write nothing to
  // stderr.
  Assets plain(root_.string());
  ::testing::internal::CaptureStderr();
  plain.load_image("deco/rock.png");
  plain.load_image("deco/rock.png");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "missing art deco/rock.png\n");
}

TEST_F(AssetsTest, UnreadableFileFallsBackToTheGenerator) {
  write_text(root_ / "units/broken.png", "this is not a picture");
  assets_.register_image_generator("units/broken.png", [] { return Image(8, 8); });
  auto img = assets_.load_image("units/broken.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 8);
  // One warning for the bad file and no missing line after it, since the generator supplied a
  // picture.
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].rfind("bad art units/broken.png: ", 0), 0u) << warnings_[0];
}

TEST_F(AssetsTest, PathsThatLeaveTheFolderAreRefused) {
  // A real picture right next to the assets folder, and generators that
  // would answer for the bad paths: neither may be reached.
  std::string why;
  ASSERT_TRUE(Image(2, 2).save_png((base_ / "outside.png").string(), why)) << why;
  // Covers climbing out directly and from inside a folder, an absolute path, the empty path, a
  // doubled slash, a dot segment, a backslash and a trailing slash.
  const char* bad[] = {
      "../outside.png", "units/../../outside.png", "..", "/etc/passwd",
      "", "units//a.png", "./units/a.png", "units\\a.png", "units/a.png/",
  };
  for (const char* path : bad) {
    SCOPED_TRACE(path);
    // With a generator registered under the very same string, a null result below can't be put
    // down to nothing being there to answer.
    assets_.register_image_generator(path, [] { return Image(1, 1); });
    std::string reason;
    // check_path needs no Assets object; it returns false and fills the reason when one is asked
    // for.
    EXPECT_FALSE(Assets::check_path(path, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(assets_.load_image(path), nullptr);
    EXPECT_FALSE(assets_.exists(path));
  }
  EXPECT_EQ(assets_.list_folder(".."), std::vector<std::string>{});
  // The length is given by hand because a plain literal would end at the NUL and be checked as
  // just "a". The 7 counts a, NUL, b and the four characters of .png.
  EXPECT_FALSE(Assets::check_path(std::string_view("a\0b.png", 7)));
  // Two dots are refused only as a whole path segment; inside a longer name such as ..hidden or
  // x..y.png they are ordinary characters.
  for (const char* good : {"units/blue/warrior.png", "a.png", "units/..hidden/a.png", "x..y.png"}) {
    EXPECT_TRUE(Assets::check_path(good)) << good;
  }
  // No missing or bad message may appear, as that would mean the lookup went past the path check.
  for (const std::string& w : warnings_) EXPECT_EQ(w.rfind("refused asset path ", 0), 0u) << w;
}

TEST_F(AssetsTest, ListsFilesAndGeneratedNamesSorted) {
  write_png("units/blue/warrior.png", 1, 1);
  write_png("units/blue/archer.png", 1, 1);
  write_text(root_ / "units/blue/.hidden", "x");
  fs::create_directories(root_ / "units/blue/extra");
  assets_.register_image_generator("units/blue/monk.png", [] { return Image(1, 1); });
  assets_.register_image_generator("units/blue/archer.png", [] { return Image(1, 1); });
  // A generator further down contributes only its next segment, so this one shows up as "deep" in
  // units/blue.
  assets_.register_image_generator("units/blue/deep/thing.png", [] { return Image(1, 1); });
  // Shares the letters of units/blue but not the folder: the match must stop at a slash, or this
  // name would leak into that list.
  assets_.register_image_generator("units/bluegrass.png", [] { return Image(1, 1); });
  // archer.png exists as file and generator yet appears once; the dot file is left out and the
  // empty folder extra is kept.
  EXPECT_EQ(assets_.list_folder("units/blue"),
            (std::vector<std::string>{"archer.png", "deep", "extra", "monk.png", "warrior.png"}));
  EXPECT_EQ(assets_.list_folder("units"), (std::vector<std::string>{"blue", "bluegrass.png"}));
  // The empty string means the root when listing, although it is refused as the path of an asset.
  EXPECT_EQ(assets_.list_folder(""), (std::vector<std::string>{"units"}));
  EXPECT_EQ(assets_.list_folder("nothing/here"), std::vector<std::string>{});
}

TEST_F(AssetsTest, GamePathsWithTheAssetsFolderNameMeanTheSameFile) {
  write_png("environment/props/rock1.png", 3, 2);
  assets_.register_image_generator("assets/environment/props/rock2.png", [] { return Image(4, 4); });
  auto real = assets_.load_image("assets/environment/props/rock1.png");
  ASSERT_TRUE(real);
  // Equal pointers: both spellings share one cache entry.
  EXPECT_EQ(real, assets_.load_image("environment/props/rock1.png"));
  EXPECT_TRUE(assets_.exists("environment/props/rock2.png"));
  EXPECT_TRUE(assets_.exists("assets/environment/props/rock2.png"));
  // A folder may end in a slash here, while an asset path that ends in one is refused.
  EXPECT_EQ(assets_.list_folder("assets/environment/props/"),
            (std::vector<std::string>{"rock1.png", "rock2.png"}));
  EXPECT_FALSE(assets_.exists("assets/../CMakeLists.txt"));
}

}  // namespace
}  // namespace ewt
