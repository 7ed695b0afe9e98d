/*
 * Builds the typed reads and writes on ReadBytes and WriteBytes, which a derived class supplies.
 * Values are taken apart and joined by shifts, so the byte order in the stream does not depend on
 * the host. The positioning methods are defaults for streams without a position.
 */
#include "toolkit/runtime/Stream.h"

#include "toolkit/runtime/Streamable.h"

namespace quillet {

namespace {

// Reads the little-endian bytes of a value over its current bytes, so that a
// short read changes only the low-order bytes that arrived.
template <typename U>
bool ReadLittleEndian(Stream& stream, U& value) {
  uint8_t bytes[sizeof(U)];
  // Preloading the current bytes is what preserves them on a short read: if only AA BB arrive for
  // 0x11223344, the result is 0x1122BBAA.
  for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  uint32_t got = stream.ReadBytes(bytes, sizeof(U));
  U result = 0;
  for (size_t i = 0; i < sizeof(U); ++i)
    result |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
  value = result;
  return got == sizeof(U);
}

template <typename U>
bool WriteLittleEndian(Stream& stream, U value) {
  uint8_t bytes[sizeof(U)];
  for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return stream.WriteBytes(bytes, sizeof(U)) == sizeof(U);
}

template <typename S, typename U>
bool ReadSigned(Stream& stream, S& value) {
  // The old value goes in as the starting bits so that a short read keeps its upper bytes here
  // too. A byte FF read into an int8_t gives -1.
  U bits = static_cast<U>(value);
  bool complete = ReadLittleEndian(stream, bits);
  value = static_cast<S>(bits);
  return complete;
}

}  // namespace

bool Stream::Rewind() {
  return Seek(0, SeekFromStart);
}

bool Stream::Seek(int32_t, int) {
  return false;
}

uint32_t Stream::Length() {
  return 0;
}

uint32_t Stream::Tell() {
  return 0;
}

bool Stream::AtEnd() {
  // With the base Length and Tell this is 0 >= 0, so a stream that overrides neither always
  // reports its end.
  return Tell() >= Length();
}

bool Stream::Read8(uint8_t& value) {
  return ReadLittleEndian(*this, value);
}
bool Stream::Read8(int8_t& value) {
  return ReadSigned<int8_t, uint8_t>(*this, value);
}
bool Stream::Read16(uint16_t& value) {
  return ReadLittleEndian(*this, value);
}
bool Stream::Read16(int16_t& value) {
  return ReadSigned<int16_t, uint16_t>(*this, value);
}
bool Stream::Read32(uint32_t& value) {
  return ReadLittleEndian(*this, value);
}
bool Stream::Read32(int32_t& value) {
  return ReadSigned<int32_t, uint32_t>(*this, value);
}

bool Stream::Write8(uint8_t value) {
  return WriteLittleEndian(*this, value);
}
bool Stream::Write16(uint16_t value) {
  return WriteLittleEndian(*this, value);
}
bool Stream::Write32(uint32_t value) {
  return WriteLittleEndian(*this, value);
}

bool Stream::ReadObject(Streamable& object) {
  return object.Read(*this);
}

bool Stream::WriteObject(const Streamable& object) {
  return object.Write(*this);
}

}  // namespace quillet
