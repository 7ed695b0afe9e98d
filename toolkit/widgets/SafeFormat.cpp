/*
 * Expands a format one conversion at a time, so that snprintf sees only integer conversions that
 * still have a value. With "%d/%s" and the value 7 the result is "7/%s".
 */
#include "toolkit/widgets/SafeFormat.h"

#include <cstdio>
#include <cstring>

namespace quillet {

std::string FormatIntegers(const char* format, const int32_t* values, size_t count) {
  std::string out;
  if (!format) return out;
  size_t next = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    // %[flags][width][.precision]conversion
    const char* start = p++;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    const char conversion = *p;
    const bool integer = conversion && std::strchr("diuxXc", conversion);
    // A format that ends inside a conversion lands here too, with a conversion of 0, and the loop
    // then stops at the terminator.
    if (!integer || next >= count || p - start > 16) {
      // Not ours to read: copy the text up to here and go on after it.
      out.append(start, static_cast<size_t>(p - start));
      continue;
    }
    ++p;
    const std::string spec(start, static_cast<size_t>(p - start));
    // A wide field such as "%100d" is cut to 63 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, spec.c_str(), values[next++]);
    out += buffer;
  }
  return out;
}

}  // namespace quillet
