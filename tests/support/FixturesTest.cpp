#include <gtest/gtest.h>

#include "tests/support/DjvuFixture.h"

namespace quillet::fixture {
namespace {

TEST(DjvuFixture, WritesSinglePage) {
  TempDir dir;
  ASSERT_TRUE(dir.valid());
  PageSpec page;
  page.ink = {{10, 10, 50, 60}};
  Status s = writePage(dir.file("one.djvu"), page);
  ASSERT_TRUE(s) << s.message;
  std::string error;
  std::optional<PageInfo> info = probePage(dir.file("one.djvu"), 1, &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->width, 600);
  EXPECT_EQ(info->height, 800);
  EXPECT_EQ(info->dpi, 300);
}

}  // namespace
}  // namespace quillet::fixture
