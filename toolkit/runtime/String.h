// 8-bit text with an explicit, exactly sized buffer of at most 65535 bytes.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/Streamable.h"

namespace quillet {

class StringList;

// NUL-terminated bytes in a heap buffer of `capacity` bytes (terminator
// included), or no buffer at all. A String without buffer differs from "":
// it equals only a null text. Growth is exact (no spare room). Buffers come
// from the current heap; when an allocation fails the operation leaves the
// String as it was (a failed construction leaves it without buffer).
// Lengths, indexes and capacities are bytes, 16-bit.
class String : public Streamable, public HeapObject {
 public:
  // No buffer.
  String() = default;
  // A buffer of capacity bytes holding ""; 0 gives no buffer.
  explicit String(uint16_t capacity);
  // Copy of the first length bytes of text (-1: up to its NUL), capacity
  // length + 1; null text gives no buffer. Longer texts are cut at 65534.
  String(const char* text, int32_t length = -1);
  // Same capacity as other, all of its bytes copied.
  String(const String& other);
  // Takes other's buffer; other is left without buffer.
  String(String&& other) noexcept;
  ~String() override;

  // Releases the buffer, then copies other's whole buffer (same capacity).
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  // Null: ReleaseBuffer. Otherwise grows (never shrinks) to length + 1 and copies.
  String& operator=(const char* text);
  // Grows to n + 1, copies at most n bytes of text and terminates at n;
  // n = -1 (or any negative) behaves as operator=(text). False when memory failed.
  bool Assign(const char* text, int32_t n);

  // No buffer or first byte NUL.
  bool IsEmpty() const;
  // Bytes before the terminator; 0 without buffer.
  uint16_t Length() const;
  // Buffer size in bytes including the terminator; 0 without buffer.
  uint16_t Capacity() const { return capacity_; }
  // The text, or null without buffer. Owned by the String.
  const char* Text() const { return data_; }
  // Writable buffer (Capacity() bytes), or null. Owned by the String.
  char* Data() { return data_; }
  bool HasBuffer() const { return data_ != nullptr; }

  // Resizes the buffer to exactly n bytes keeping its bytes (n = 0 releases
  // it; a new buffer starts with ""). False when the allocation failed
  // (nothing changes). Shrinking below Length() + 1 cuts the text.
  bool SetCapacity(uint16_t n);
  // SetCapacity(0).
  void ReleaseBuffer();

  // Appends at most n bytes of text (n with bit 15 set: all of it), growing to
  // exactly the new length + 1 when needed. Cut at 65534 bytes in total.
  // Null text appends nothing. False when memory failed.
  bool Append(const char* text, int32_t n = -1);
  // Appends one byte, growing to exactly Length() + 2 when needed.
  bool Append(char c);
  String& operator+=(const char* text) {
    Append(text);
    return *this;
  }
  String& operator+=(char c) {
    Append(c);
    return *this;
  }
  // A copy of this String with text or c appended.
  String operator+(const char* text) const;
  String operator+(char c) const;

  // Without buffer: true only for a null text. With buffer: text is non-null
  // and byte-wise equal (case-sensitive).
  bool Equals(const char* text) const;
  bool operator==(const char* text) const { return Equals(text); }
  bool operator==(const String& other) const { return Equals(other.data_); }

  // Index of the first c, -1 when absent or without buffer.
  int32_t IndexOf(char c) const;
  // Pointer to the first c inside the buffer, or null.
  char* Find(char c);
  const char* Find(char c) const;
  // Replaces the first c by NUL and returns the text after it (inside the
  // buffer); null when c is absent.
  char* CutAt(char c);
  // Replaces every from in the text by to; number replaced (0 when from == to).
  uint16_t Replace(char from, char to);
  // Inserts c before index (index past the end appends), growing to exactly
  // Length() + 2 when needed. Without buffer: becomes the one-character text.
  bool InsertAt(uint16_t index, char c);
  // Removes n bytes at index (clipped to the text); no effect without buffer.
  void DeleteRange(uint16_t index, uint16_t n);
  // Number of LF bytes + 1; 0 without buffer.
  uint16_t LineCount() const;
  // Appends to pieces a copy of each non-empty piece between separators
  // (runs of separators count as one). False when memory failed.
  bool Split(char separator, StringList& pieces) const;
  // printf-style formatting, then assignment. Results longer than 511 bytes
  // are cut to 511 (returns false then, or on memory failure).
  bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Upper-cases every byte in place (C locale rules); no effect without buffer.
  void ToUpper();
  // Capacity exactly 24 holding value in decimal.
  bool SetDecimal(int32_t value);
  // Capacity exactly 16 holding value in lower-case hexadecimal (no prefix;
  // negative values as their 32-bit two's complement).
  bool SetHex(int32_t value);

  // Stream form: 16-bit capacity, then all capacity bytes (terminated on
  // reading even when the stream's bytes were not).
  bool Read(Stream& stream) override;
  bool Write(Stream& stream) const override;

 private:
  bool Reserve(uint32_t n);

  char* data_ = nullptr;
  uint16_t capacity_ = 0;
};

}  // namespace quillet
