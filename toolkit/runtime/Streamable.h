// Interface of values that read and write themselves on a byte stream.
#pragma once

namespace quillet {

class Stream;

// A value with its own stream form (strings, memory blocks, geometry, colours).
class Streamable {
 public:
  virtual ~Streamable() = default;
  // Replaces the value with the one read from the stream's current position.
  // Returns false when the stream ran short or memory failed (the value may
  // then be partly read).
  virtual bool Read(Stream& stream) = 0;
  // Writes the value at the stream's current position; false when the stream
  // took fewer bytes than needed.
  virtual bool Write(Stream& stream) const = 0;
};

}  // namespace quillet
