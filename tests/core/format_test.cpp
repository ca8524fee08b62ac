/*
 * Checks strf with short, empty and 1000-character arguments; the long one must come back uncut.
 */
#include "core/format.h"

#include <gtest/gtest.h>

namespace ewt {

TEST(Format, ShortAndLongTexts) {
  EXPECT_EQ(strf("%s %d", "wood", 12), "wood 12");
  EXPECT_EQ(strf("%.2f", 2.5), "2.50");
  std::string long_text(1000, 'x');
  EXPECT_EQ(strf("[%s]", long_text.c_str()), "[" + long_text + "]");
  EXPECT_EQ(strf("%s", ""), "");
}

}  // namespace ewt
