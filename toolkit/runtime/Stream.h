// Abstract byte stream with little-endian typed reads and writes.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class Streamable;

// Origins of Stream::Seek.
enum SeekOrigin : int {
  SeekFromStart = 0,
  SeekFromCurrent = 1,
  SeekFromEnd = 2,
};

// A positioned sequence of bytes (file, archive window, memory block).
// Positions and lengths are in bytes.
class Stream : public HeapObject {
 public:
  virtual ~Stream() = default;

  // Seek(0, SeekFromStart).
  virtual bool Rewind();
  // Moves the position by offset bytes from origin (SeekOrigin). Returns false
  // and keeps the position when the move is refused. Base: no effect, false.
  virtual bool Seek(int32_t offset, int origin = SeekFromStart);
  // Total length in bytes. Base: 0.
  virtual uint32_t Length();
  // Current position in bytes from the start. Base: 0.
  virtual uint32_t Tell();
  // Tell() >= Length().
  virtual bool AtEnd();
  // Copies up to n bytes into buffer (caller's, at least n bytes) and advances;
  // returns the number of bytes actually read (0 at the end or on error).
  virtual uint32_t ReadBytes(void* buffer, uint32_t n) = 0;
  // Writes up to n bytes from buffer and advances; returns the number written.
  virtual uint32_t WriteBytes(const void* buffer, uint32_t n) = 0;

  // Typed reads: the value's bytes in little-endian order. A short read
  // changes only the low-order bytes that arrived and returns false.
  bool Read8(uint8_t& value);
  bool Read8(int8_t& value);
  bool Read16(uint16_t& value);
  bool Read16(int16_t& value);
  bool Read32(uint32_t& value);
  bool Read32(int32_t& value);
  // Typed writes in little-endian order; false when fewer bytes were taken.
  bool Write8(uint8_t value);
  bool Write16(uint16_t value);
  bool Write32(uint32_t value);
  // The object's own stream form (Streamable::Read / Write).
  bool ReadObject(Streamable& object);
  bool WriteObject(const Streamable& object);
};

}  // namespace quillet
