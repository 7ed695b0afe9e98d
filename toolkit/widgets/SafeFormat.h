// printf-style formatting of integers for formats that come from skins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet {

// Formats format (null reads as "") with the integers of values, taken in
// order by the conversions d, i, u, x, X and c (flags, width and precision
// allowed, '*' not). "%%" gives '%'. Any other conversion, and conversions
// beyond count, are copied as they stand instead of reading an argument that
// is not there, so a skin's format can never read past its values.
std::string FormatIntegers(const char* format, const int32_t* values, size_t count);

}  // namespace quillet
