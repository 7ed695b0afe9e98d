// printf-style formatting of captions whose format may come from a skin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace quillet {

// One argument of a caption format: an integer or a text (borrowed).
class CaptionArg {
 public:
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  CaptionArg(T value)  // NOLINT: arguments convert implicitly
      : is_text_(false), number_(static_cast<int64_t>(value)) {}
  CaptionArg(const char* text) : is_text_(true), text_(text ? text : "") {}  // NOLINT
  CaptionArg(const std::string& text) : CaptionArg(text.c_str()) {}          // NOLINT

  bool IsText() const { return is_text_; }
  int64_t Number() const { return number_; }
  const char* Text() const { return text_; }

 private:
  bool is_text_;
  int64_t number_ = 0;
  const char* text_ = "";
};

// Formats args (count of them) by format, which may be outside input: only
// the conversions d, i, u, x, X, c (integers) and s (texts) with flags,
// width and precision (each at most 64) are carried out, each with the next
// argument when that is of its kind; "%%" is a percent sign. Any other
// directive, a missing argument or one of the wrong kind is copied as it
// stands. Never reads past the arguments.
std::string FormatCaptionText(const char* format, const CaptionArg* args, size_t count);

}  // namespace quillet
