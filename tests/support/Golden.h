// Golden pictures: exact comparison of an RGB565 screen with a PNG kept
// under tests/golden/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

class HeadlessBackend;

// Compares width x height RGB565 pixels (row by row) with
// tests/golden/NAME.png, exactly. On a mismatch (or a missing golden) it
// writes NAME.actual.png and NAME.diff.png (differing pixels red, equal ones
// dimmed) under BUILD/golden/ and names both files in the failure message.
// With QUILLET_UPDATE_GOLDEN=1 in the environment the golden is rewritten
// from the pixels instead and the comparison passes.
//
//   EXPECT_TRUE(MatchesGolden(pixels, 240, 320, "form-docking"));
::testing::AssertionResult MatchesGolden(const std::vector<std::uint16_t>& pixels, int width,
                                         int height, const std::string& name);

// The headless host's logical screen (turned when the screen is turned)
// compared with NAME.png as above.
::testing::AssertionResult MatchesGolden(const HeadlessBackend& backend, const std::string& name);

// Where the golden pictures live (the source tree's tests/golden).
std::string GoldenFolder();
// Where mismatches are written (the build tree's golden/).
std::string GoldenFailureFolder();

}  // namespace quillet
