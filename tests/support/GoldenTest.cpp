// The golden picture helper: a match, a mismatch with its two pictures, a
// missing golden and the rewrite mode.
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/ScreenshotPng.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

// Points QUILLET_SOURCE at a temporary tree for the length of a test.
class GoldenTest : public ::testing::Test {
 protected:
  // The old value is copied before setenv, which may invalidate the pointer that getenv returned.
  // The update variable is cleared because a value of "1" inherited from the caller would make the
  // mismatch tests rewrite their goldens and pass.
  GoldenTest() {
    const char* old = std::getenv("QUILLET_SOURCE");
    if (old) saved_ = old;
    // Tells an unset variable from one set to an empty string, so that the destructor can restore
    // either state.
    had_ = old != nullptr;
    std::filesystem::create_directories(dir_.path() / "tests" / "golden");
    setenv("QUILLET_SOURCE", dir_.path().c_str(), 1);
    unsetenv("QUILLET_UPDATE_GOLDEN");
  }
  ~GoldenTest() override {
    if (had_) {
      setenv("QUILLET_SOURCE", saved_.c_str(), 1);
    } else {
      unsetenv("QUILLET_SOURCE");
    }
    // Also covers a test that ends before it clears the variable itself.
    unsetenv("QUILLET_UPDATE_GOLDEN");
  }
  // Must build the same path as GoldenFolder() plus the name, or the tests would prepare a file
  // that MatchesGolden does not read.
  std::string Golden(const std::string& name) {
    return (dir_.path() / "tests" / "golden" / (name + ".png")).string();
  }

  // Members are destroyed after the destructor body, so the environment stops pointing at this
  // directory before the object goes away.
  fixture::TempDir dir_;
  std::string saved_;
  bool had_ = false;
  // A 4 x 2 picture with every channel in use.
  std::vector<std::uint16_t> pixels_{0xF800, 0x07E0, 0x001F, 0xFFFF,
                                     0x0000, 0x1234, 0x8410, 0xFFE0};
};

TEST_F(GoldenTest, ExactMatchPasses) {
  ASSERT_TRUE(WriteScreenshotPng(Golden("same"), pixels_, 4, 2));
  EXPECT_TRUE(MatchesGolden(pixels_, 4, 2, "same"));
}

TEST_F(GoldenTest, MismatchWritesActualAndDifferenceAndNamesThem) {
  ASSERT_TRUE(WriteScreenshotPng(Golden("changed"), pixels_, 4, 2));
  std::vector<std::uint16_t> actual = pixels_;
  // Only the lowest blue bit changes, which shows that the comparison has no tolerance.
  actual[5] = 0x1235;  // one bit of one pixel
  const ::testing::AssertionResult result = MatchesGolden(actual, 4, 2, "changed");
  ASSERT_FALSE(result);
  const std::string message = result.message();
  const std::string actual_path = GoldenFailureFolder() + "/changed.actual.png";
  const std::string diff_path = GoldenFailureFolder() + "/changed.diff.png";
  EXPECT_NE(message.find("1 of 8 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find(actual_path), std::string::npos) << message;
  EXPECT_NE(message.find(diff_path), std::string::npos) << message;

  std::vector<std::uint16_t> read;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadScreenshotPng(actual_path, &read, &w, &h));
  // The saved screen must come back bit for bit, so the PNG round trip may not lose any RGB565
  // bits.
  EXPECT_EQ(read, actual);
  ASSERT_TRUE(ReadScreenshotPng(diff_path, &read, &w, &h));
  ASSERT_EQ(read.size(), 8u);
  EXPECT_EQ(read[5], 0xF800);
  EXPECT_EQ(read[3], 0x39E7);  // white at a quarter
  // Black stays black when dimmed, and still differs from the red of a mismatch.
  EXPECT_EQ(read[4], 0x0000);
}

TEST_F(GoldenTest, MissingOrMisshapenGoldenFails) {
  ::testing::AssertionResult missing = MatchesGolden(pixels_, 4, 2, "absent");
  ASSERT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("QUILLET_UPDATE_GOLDEN=1"), std::string::npos);
  // 2 x 4 holds the same 8 pixels as 4 x 2, so only the comparison of width and height can catch
  // it.
  ASSERT_TRUE(WriteScreenshotPng(Golden("shape"), pixels_, 2, 4));
  ::testing::AssertionResult shape = MatchesGolden(pixels_, 4, 2, "shape");
  ASSERT_FALSE(shape);
  EXPECT_NE(std::string(shape.message()).find("is 2 x 4"), std::string::npos);
  // 8 pixels cannot fill 3 x 2, so this fails before a golden is looked up and needs no file
  // called "same".
  EXPECT_FALSE(MatchesGolden(pixels_, 3, 2, "same"));
}

TEST_F(GoldenTest, UpdateModeRewritesTheGolden) {
  ASSERT_TRUE(WriteScreenshotPng(Golden("rewritten"), pixels_, 4, 2));
  std::vector<std::uint16_t> actual(8, 0x07E0);
  setenv("QUILLET_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(MatchesGolden(actual, 4, 2, "rewritten"));
  // Without this the next two calls would rewrite the golden again instead of comparing with it.
  unsetenv("QUILLET_UPDATE_GOLDEN");
  EXPECT_TRUE(MatchesGolden(actual, 4, 2, "rewritten"));
  // Fails to match only if the old picture, which was pixels_, was really replaced.
  EXPECT_FALSE(MatchesGolden(pixels_, 4, 2, "rewritten"));
}

}  // namespace
}  // namespace quillet
