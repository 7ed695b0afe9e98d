#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// Exit statuses of every quillet-render command.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Writes "quillet-render: MESSAGE" to stderr; returns kFailed.
int Fail(const std::string& message);

// Writes "quillet-render: PROBLEM" and then `usageText` (already ending in a newline) to
// stderr; returns kUsage.
int UsageError(const std::string& problem, const char* usageText);

// A whole decimal int32 (optional '-' sign, nothing around it); nullopt on anything else or
// on overflow.
std::optional<int32_t> ParseInt(std::string_view text);

// "A<separator>B" split at the first separator, both parts read by ParseInt. Returns false,
// leaving `a` and `b` unchanged, when the separator is missing or a part is not a number.
bool ParsePair(std::string_view text, char separator, int32_t& a, int32_t& b);

}  // namespace quillet
