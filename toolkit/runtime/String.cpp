/*
 * Keeps text in a heap buffer whose exact size is capacity_ and which contains a NUL. Length is
 * not stored but found by scanning, so each Length call costs a pass over the text. Methods that
 * lengthen the text compute the size in 32 bits, call Reserve and only then write, so a refused
 * growth leaves the text alone. Sources inside the own buffer are copied first where a
 * reallocation could free them.
 */
#include "toolkit/runtime/String.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/runtime/Heap.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/StringList.h"

namespace quillet {

namespace {

constexpr uint32_t kMaxCapacity = 0xFFFF;
constexpr uint32_t kMaxLength = kMaxCapacity - 1;

// Length of text, but never past the longest text a String can hold.
uint32_t BoundedLength(const char* text, uint32_t limit = kMaxLength) {
  // Without a NUL in the first limit bytes the answer is limit itself: "abcdef" with limit 4 gives
  // 4.
  const void* end = std::memchr(text, '\0', limit);
  return end ? static_cast<uint32_t>(static_cast<const char*>(end) - text) : limit;
}

bool InBuffer(const char* text, const char* data, uint16_t capacity) {
  return data && text >= data && text < data + capacity;
}

}  // namespace

String::String(uint16_t capacity) {
  SetCapacity(capacity);
}

String::String(const char* text, int32_t length) {
  if (!text) return;
  // An explicit length is not checked against a NUL, so the caller must provide that many readable
  // bytes. The cut at 65534 lets n + 1 still fit the 16-bit capacity.
  uint32_t n = length < 0                                   ? BoundedLength(text)
               : static_cast<uint32_t>(length) > kMaxLength ? kMaxLength
                                                            : static_cast<uint32_t>(length);
  if (!SetCapacity(static_cast<uint16_t>(n + 1))) return;
  std::memcpy(data_, text, n);
  data_[n] = '\0';
}

String::String(const String& other) {
  if (other.data_ && SetCapacity(other.capacity_)) std::memcpy(data_, other.data_, capacity_);
}

String::String(String&& other) noexcept : data_(other.data_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.capacity_ = 0;
}

String::~String() {
  HeapRelease(data_);
}

String& String::operator=(const String& other) {
  if (this == &other) return *this;
  ReleaseBuffer();
  if (other.data_ && SetCapacity(other.capacity_)) std::memcpy(data_, other.data_, capacity_);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    HeapRelease(data_);
    data_ = other.data_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.capacity_ = 0;
  }
  return *this;
}

String& String::operator=(const char* text) {
  Assign(text, -1);
  return *this;
}

bool String::Assign(const char* text, int32_t n) {
  if (n < 0) {
    if (!text) {
      ReleaseBuffer();
      return true;
    }
    uint32_t length = BoundedLength(text);
    // The source may lie inside our own buffer; it then fits and is not moved.
    if (!Reserve(length + 1)) return false;
    // Source and destination overlap when the text is a tail of this String, which memcpy does not
    // allow.
    std::memmove(data_, text, length);
    data_[length] = '\0';
    return true;
  }
  uint32_t count = static_cast<uint32_t>(n) > kMaxLength ? kMaxLength : static_cast<uint32_t>(n);
  uint32_t copied = text ? BoundedLength(text, count) : 0;
  if (InBuffer(text, data_, capacity_)) {
    // Keep the source alive across a reallocation.
    String copy(text, static_cast<int32_t>(copied));
    // Passes count, not copied, so that the buffer grows as it would for an outside source. The
    // copy lies outside data_, so this recurses only once.
    return copy.data_ && Assign(copy.data_, static_cast<int32_t>(count));
  }
  if (!Reserve(count + 1)) return false;
  if (copied) std::memcpy(data_, text, copied);
  // Two terminators are needed because text may be shorter than n: Assign("ab", 5) puts NULs at 2
  // and 5, and Length() is 2.
  data_[copied] = '\0';
  data_[count] = '\0';
  return true;
}

bool String::IsEmpty() const {
  return !data_ || data_[0] == '\0';
}

uint16_t String::Length() const {
  return data_ ? static_cast<uint16_t>(BoundedLength(data_, capacity_)) : 0;
}

// A new buffer gets a NUL in front because fresh heap memory is uninitialised. Shrinking "hello"
// to 3 bytes leaves no NUL among them, so the last byte is overwritten and the text becomes "he".
bool String::SetCapacity(uint16_t n) {
  if (n == capacity_) return true;
  if (n == 0) {
    HeapRelease(data_);
    data_ = nullptr;
    capacity_ = 0;
    return true;
  }
  bool fresh = data_ == nullptr;
  void* grown = HeapReallocate(data_, n);
  if (!grown) return false;
  data_ = static_cast<char*>(grown);
  capacity_ = n;
  if (fresh) data_[0] = '\0';
  // A shrunk buffer must still hold a terminator.
  if (!std::memchr(data_, '\0', n)) data_[n - 1] = '\0';
  return true;
}

// Takes 32 bits so that sums such as 65534 + 2 arrive unwrapped and are refused here. It never
// shrinks.
bool String::Reserve(uint32_t n) {
  if (n > kMaxCapacity) return false;
  return n <= capacity_ || SetCapacity(static_cast<uint16_t>(n));
}

void String::ReleaseBuffer() {
  SetCapacity(0);
}

bool String::Append(const char* text, int32_t n) {
  if (!text) return true;
  uint32_t length = Length();
  uint32_t room = kMaxLength - length;
  // Testing bit 15 means that n = 40000 takes the whole text, just as -1 does.
  bool all = n < 0 || (n & 0x8000);
  // The scan may go one byte past kMaxLength, so a text that is too long gives wanted > room and
  // the cut is reported as false.
  uint32_t wanted = BoundedLength(text, all ? kMaxCapacity : static_cast<uint32_t>(n));
  uint32_t added = wanted < room ? wanted : room;
  if (InBuffer(text, data_, capacity_)) {
    // Keep the source alive across a reallocation.
    String copy(text, static_cast<int32_t>(added));
    // An added of 32768 or more reads as "all" in the inner call, which is still right because the
    // copy holds exactly that many bytes.
    return copy.data_ && Append(copy.data_, static_cast<int32_t>(added)) && added == wanted;
  }
  if (!Reserve(length + added + 1)) return false;
  std::memcpy(data_ + length, text, added);
  data_[length + added] = '\0';
  return added == wanted;
}

bool String::Append(char c) {
  uint32_t length = Length();
  if (!Reserve(length + 2)) return false;
  data_[length] = c;
  data_[length + 1] = '\0';
  return true;
}

String String::operator+(const char* text) const {
  String result(*this);
  result.Append(text);
  return result;
}

String String::operator+(char c) const {
  String result(*this);
  result.Append(c);
  return result;
}

bool String::Equals(const char* text) const {
  if (!data_) return text == nullptr;
  return text && std::strcmp(data_, text) == 0;
}

int32_t String::IndexOf(char c) const {
  const char* found = Find(c);
  return found ? static_cast<int32_t>(found - data_) : -1;
}

char* String::Find(char c) {
  return const_cast<char*>(static_cast<const String*>(this)->Find(c));
}

const char* String::Find(char c) const {
  if (!data_) return nullptr;
  // Searching for NUL would find the terminator, which is not text.
  if (c == '\0') return nullptr;
  return static_cast<const char*>(std::memchr(data_, c, Length()));
}

char* String::CutAt(char c) {
  char* found = Find(c);
  if (!found) return nullptr;
  *found = '\0';
  // The result points into this buffer, so it must not be used after a call that resizes or
  // releases it.
  return found + 1;
}

uint16_t String::Replace(char from, char to) {
  if (from == to || !data_) return 0;
  // Measured once before the loop, so replacing by NUL still reaches later matches: in "a,b,c"
  // both commas are replaced, though the text is then "a".
  uint16_t length = Length();
  uint16_t replaced = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (data_[i] == from) {
      data_[i] = to;
      ++replaced;
    }
  }
  return replaced;
}

bool String::InsertAt(uint16_t index, char c) {
  uint32_t length = Length();
  if (index > length) index = static_cast<uint16_t>(length);
  if (!Reserve(length + 2)) return false;
  // The + 1 moves the terminator as well: inserting at 2 in "abd" moves 2 bytes, 'd' and NUL. A
  // buffer just created by Reserve holds only that NUL.
  std::memmove(data_ + index + 1, data_ + index, length - index + 1);
  data_[index] = c;
  return true;
}

void String::DeleteRange(uint16_t index, uint16_t n) {
  uint16_t length = Length();
  if (!data_ || index >= length || n == 0) return;
  if (n > length - index) n = static_cast<uint16_t>(length - index);
  // Moves everything up to the end of the buffer, terminator included. For "abcdef" in 7 bytes,
  // index 4 and n 9 clip n to 2, and 1 byte, the NUL, moves. The capacity stays.
  std::memmove(data_ + index, data_ + index + n, capacity_ - index - n);
}

uint16_t String::LineCount() const {
  if (!data_) return 0;
  // Starts at 1, so "" counts as one line and "a\n" as two.
  uint32_t lines = 1;
  for (const char* p = data_; *p; ++p)
    if (*p == '\n') ++lines;
  return static_cast<uint16_t>(lines > kMaxCapacity ? kMaxCapacity : lines);
}

bool String::Split(char separator, StringList& pieces) const {
  if (!data_) return true;
  const char* p = data_;
  const char* end = data_ + Length();
  while (p < end) {
    while (p < end && *p == separator) ++p;
    const char* start = p;
    while (p < end && *p != separator) ++p;
    // Pieces added before a failure stay in the list.
    if (p > start && !pieces.Add(start, static_cast<int32_t>(p - start))) return false;
  }
  return true;
}

bool String::Format(const char* format, ...) {
  // Formatting into a separate buffer lets the arguments include this String's own text, which is
  // replaced only afterwards.
  char scratch[512];
  va_list arguments;
  va_start(arguments, format);
  int written = std::vsnprintf(scratch, sizeof scratch, format, arguments);
  va_end(arguments);
  if (written < 0) scratch[0] = '\0';
  bool assigned = Assign(scratch, -1);
  // vsnprintf returns the untruncated length, so 511 fits with its NUL and 512 or more means the
  // text was cut.
  return assigned && written >= 0 && static_cast<size_t>(written) < sizeof scratch;
}

void String::ToUpper() {
  if (!data_) return;
  // The cast matters for bytes above 127: toupper is undefined for negative values other than EOF.
  for (char* p = data_; *p; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

bool String::SetDecimal(int32_t value) {
  // The longest value, -2147483648, needs 12 bytes with its NUL. SetCapacity, unlike Reserve, also
  // shrinks a larger buffer.
  if (!SetCapacity(24)) return false;
  std::snprintf(data_, capacity_, "%" PRId32, value);
  return true;
}

bool String::SetHex(int32_t value) {
  if (!SetCapacity(16)) return false;
  std::snprintf(data_, capacity_, "%" PRIx32, static_cast<uint32_t>(value));
  return true;
}

bool String::Write(Stream& stream) const {
  // Storing the capacity keeps "no buffer" (just 00 00) distinct from "". "abc" in 4 bytes is
  // written as 04 00 61 62 63 00.
  if (!stream.Write16(capacity_)) return false;
  return capacity_ == 0 || stream.WriteBytes(data_, capacity_) == capacity_;
}

bool String::Read(Stream& stream) {
  uint16_t capacity = 0;
  if (!stream.Read16(capacity)) return false;
  if (!SetCapacity(capacity)) return false;
  if (capacity == 0) return true;
  uint32_t got = stream.ReadBytes(data_, capacity);
  // Bytes from outside need not carry their terminator; a String always does.
  if (got < capacity) std::memset(data_ + got, 0, capacity - got);
  // A complete read without a NUL loses its last byte: capacity 3 with the bytes "abc" gives "ab".
  data_[capacity - 1] = '\0';
  return got == capacity;
}

}  // namespace quillet
