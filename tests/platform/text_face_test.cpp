// Interface text: code points, wrapping, malformed bytes and a missing face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_face.h"

namespace ewt {
namespace {

const char* kFace = EWT_FONT_PATH;

TEST(TextFace, CountsAndCutsByCodePoint) {
  EXPECT_EQ(code_point_count("Åsa\u2714"), 4u);
  EXPECT_EQ(first_code_points("Łódź", 2), "Łó");
  EXPECT_EQ(first_code_points("ab", 9), "ab");
  // Each byte of a malformed or cut sequence counts once, and nothing reads
  // past the end.
  EXPECT_EQ(code_point_count("a\xff\xe2\x9c"), 4u);
  size_t i = 0;
  EXPECT_EQ(next_code_point("\xe2\x9c", i), U'\uFFFD');
  EXPECT_EQ(i, 1u);
}

TEST(TextFace, WrapsAtSpacesAndBreaksOnlyWordsTooLongForALine) {
  TextFace f({kFace});
  ASSERT_TRUE(f.available());
  const double w = f.measure("Gather wood", 20).x + 1;
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"Gather wood", {"Gather wood"}},
      {"Gather wood for the houses", {"Gather wood", "for the", "houses"}},
      {"one\ntwo", {"one", "two"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(f.wrap(c.text, 20, w), c.want) << c.text;
  for (const std::string& line : f.wrap("Supercalifragilisticexpialidocious", 20, 60))
    EXPECT_LE(f.measure(line, 20).x, 60 + 20) << line;  // a single code point may stand alone
}

TEST(TextFace, MalformedTextAndAMissingFaceNeverBreakAnything) {
  TextFace f({kFace});
  auto img = f.render("ok \xff\xfe\xc3", 18, Color{255, 255, 255, 255}, 2);
  ASSERT_NE(img, nullptr);
  EXPECT_GT(img->width(), 0);
  TextFace none({"/nonexistent/face.ttf"});
  EXPECT_FALSE(none.available());
  EXPECT_TRUE(none.render("text", 18, Color{}, 0)->empty());
  EXPECT_GT(none.measure("text", 18).x, 0);  // layouts keep a size
  EXPECT_EQ(none.face_for(U'a', 18), -1);
}

}  // namespace
}  // namespace ewt
