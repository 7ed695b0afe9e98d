#include "toolkit/widgets/CaptionFormat.h"

#include <cstdio>
#include <cstring>

namespace quillet {

namespace {

constexpr int kMaxField = 64;

// Reads up to three digits at p; false when the number exceeds kMaxField.
bool ReadField(const char*& p) {
  int value = 0;
  for (int digits = 0; *p >= '0' && *p <= '9'; ++p, ++digits) {
    if (digits == 3) return false;
    value = value * 10 + (*p - '0');
  }
  return value <= kMaxField;
}

}  // namespace

std::string FormatCaptionText(const char* format, const CaptionArg* args, size_t count) {
  std::string out;
  if (!format) return out;
  size_t next = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ 0#", *p)) ++p;
    bool sane = ReadField(p);
    if (*p == '.') {
      ++p;
      sane = ReadField(p) && sane;
    }
    const char* flags_end = p;
    // Length modifiers are accepted and replaced by the formatter's own.
    while (*p == 'h' || *p == 'l' || *p == 'z' || *p == 'j' || *p == 't') ++p;
    const char conversion = *p;
    const bool integer = conversion && std::strchr("diuxXc", conversion);
    const bool text = conversion == 's';
    if (conversion) ++p;
    if (!sane || (!integer && !text) || next >= count || args[next].IsText() != text) {
      out.append(start, static_cast<size_t>(p - start));
      continue;
    }
    const CaptionArg& arg = args[next++];
    // The directive without its length modifiers, rebuilt for the value's own type.
    std::string directive(start, static_cast<size_t>(flags_end - start));
    char buffer[kMaxField * 2 + 32];
    if (text) {
      directive += 's';
      std::snprintf(buffer, sizeof buffer, directive.c_str(), arg.Text());
      // A precision limits the text; without one a long text is taken whole.
      if (std::strchr(directive.c_str(), '.') || std::strlen(arg.Text()) < sizeof buffer - 1) {
        out += buffer;
      } else {
        out += arg.Text();
      }
    } else if (conversion == 'c') {
      directive += 'c';
      std::snprintf(buffer, sizeof buffer, directive.c_str(),
                    static_cast<int>(arg.Number() & 0xFF));
      out += buffer;
    } else if (conversion == 'u' || conversion == 'x' || conversion == 'X') {
      directive += "ll";
      directive += conversion;
      std::snprintf(buffer, sizeof buffer, directive.c_str(),
                    static_cast<unsigned long long>(arg.Number()));
      out += buffer;
    } else {
      directive += "lld";
      std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<long long>(arg.Number()));
      out += buffer;
    }
  }
  return out;
}

}  // namespace quillet
