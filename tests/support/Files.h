#pragma once

#include <filesystem>
#include <string>

namespace quillet::fixture {

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Creates or truncates `path` and writes `bytes`; false when that fails.
bool writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillet::fixture
