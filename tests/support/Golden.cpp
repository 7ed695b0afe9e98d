/*
 * Compares a screen of RGB565 pixels with a stored PNG, or rewrites that PNG when the environment
 * asks for it. The backend overload fetches the pixels and their size, then hands them to the
 * pixel overload, which checks the size, chooses between rewriting and comparing, and on a
 * mismatch saves the screen and a difference picture. Both modes take the golden's path from the
 * same folder function, so a rewritten picture is the one the next comparison reads.
 */
#include "tests/support/Golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/ScreenshotPng.h"
#include "host/headless/HeadlessBackend.h"

namespace quillet {

namespace {

bool UpdateRequested() {
  // The value must be exactly "1"; "0", "true" or an empty string leaves the comparison on.
  const char* value = std::getenv("QUILLET_UPDATE_GOLDEN");
  return value && std::string(value) == "1";
}

// Equal pixels at a quarter of their brightness, differing ones pure red.
std::vector<std::uint16_t> Difference(const std::vector<std::uint16_t>& actual,
                                      const std::vector<std::uint16_t>& expected) {
  std::vector<std::uint16_t> diff(actual.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // The bound on expected matters when no usable golden was read: expected is then empty and the
    // whole picture turns red.
    if (i < expected.size() && actual[i] == expected[i]) {
      const std::uint16_t p = actual[i];
      // Green has six bits and red and blue five, so white 0xFFFF gives 7, 15 and 7, packed again
      // as 0x39E7.
      const int r = (p >> 11) >> 2, g = ((p >> 5) & 0x3F) >> 2, b = (p & 0x1F) >> 2;
      diff[i] = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    } else {
      diff[i] = 0xF800;
    }
  }
  return diff;
}

}  // namespace

std::string GoldenFolder() {
  // Read on each call, so a test can move the folder while the program runs.
  if (const char* source = std::getenv("QUILLET_SOURCE"))
    return std::string(source) + "/tests/golden";
  return std::string(QUILLET_SOURCE_DIR) + "/tests/golden";
}

std::string GoldenFailureFolder() {
  return std::string(QUILLET_BINARY_DIR) + "/golden";
}

::testing::AssertionResult MatchesGolden(const std::vector<std::uint16_t>& pixels, int width,
                                         int height, const std::string& name) {
  // Checked before the update branch, so a wrongly sized screen cannot replace a golden.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
    return ::testing::AssertionFailure() << "golden " << name << ": " << pixels.size()
                                         << " pixels for " << width << " x " << height;
  const std::string golden = GoldenFolder() + "/" + name + ".png";
  if (UpdateRequested()) {
    std::filesystem::create_directories(GoldenFolder());
    if (!WriteScreenshotPng(golden, pixels, width, height))
      return ::testing::AssertionFailure() << "golden " << name << ": cannot write " << golden;
    return ::testing::AssertionSuccess() << "rewrote " << golden;
  }
  std::vector<std::uint16_t> expected;
  int expected_width = 0, expected_height = 0;
  const bool found = ReadScreenshotPng(golden, &expected, &expected_width, &expected_height);
  std::ostringstream why;
  size_t differing = 0;
  if (!found) {
    why << "missing or unreadable golden " << golden << " (QUILLET_UPDATE_GOLDEN=1 writes it)";
  } else if (expected_width != width || expected_height != height) {
    why << golden << " is " << expected_width << " x " << expected_height << ", screen is " << width
        << " x " << height;
    // With another shape, equal indices no longer mean equal positions, so no pixel may count as
    // equal in the difference.
    expected.clear();
  } else {
    for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != expected[i];
    if (differing == 0) return ::testing::AssertionSuccess();
    why << differing << " of " << pixels.size() << " pixels differ from " << golden;
  }
  const std::string folder = GoldenFailureFolder();
  std::filesystem::create_directories(folder);
  const std::string actual_path = folder + "/" + name + ".actual.png";
  const std::string diff_path = folder + "/" + name + ".diff.png";
  const bool wrote_actual = WriteScreenshotPng(actual_path, pixels, width, height);
  const bool wrote_diff =
      WriteScreenshotPng(diff_path, Difference(pixels, expected), width, height);
  why << "; actual: " << (wrote_actual ? actual_path : "(not written)")
      << ", difference: " << (wrote_diff ? diff_path : "(not written)");
  return ::testing::AssertionFailure() << why.str();
}

::testing::AssertionResult MatchesGolden(const HeadlessBackend& backend, const std::string& name) {
  int width = 0, height = 0;
  // A separate statement, because the size must be filled in before width and height are passed
  // on.
  const std::vector<std::uint16_t> pixels = backend.LogicalScreen(&width, &height);
  return MatchesGolden(pixels, width, height, name);
}

}  // namespace quillet
