// Writes CorWAD archive bytes for tests, including deliberately broken ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::testing {

// Appends archive pieces in the order called; nothing is checked, so tests
// can write any damage they need.
class WadBuilder {
 public:
  // The 16-byte header with "CorWAD" and "Rev1" and the given priority.
  explicit WadBuilder(int32_t priority = 0) {
    Raw(std::string("CorWAD\0Rev1\0", 12));
    U32(static_cast<uint32_t>(priority));
  }
  // Tag 1 and the name (with its terminator).
  WadBuilder& Folder(const std::string& name) {
    U8(1);
    Name(name);
    return *this;
  }
  // Tag 0.
  WadBuilder& End() {
    U8(0);
    return *this;
  }
  // Tag 2, the name, the size and the data.
  WadBuilder& File(const std::string& name, const std::string& data) {
    U8(2);
    Name(name);
    U32(static_cast<uint32_t>(data.size()));
    Raw(data);
    return *this;
  }
  // A name as stored: 16-bit count including the NUL, the bytes, the NUL.
  WadBuilder& Name(const std::string& name) {
    U16(static_cast<uint16_t>(name.size() + 1));
    Raw(name);
    U8(0);
    return *this;
  }
  WadBuilder& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  WadBuilder& U16(uint16_t value) { return U8(value & 0xFF).U8(value >> 8); }
  WadBuilder& U32(uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  WadBuilder& Raw(const std::string& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }

  std::vector<uint8_t> bytes;
};

}  // namespace quillet::testing
