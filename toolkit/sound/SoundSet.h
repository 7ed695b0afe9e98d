#pragma once

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/sound/SoundResource.h"

namespace quillet {

// A named group of sounds, made from one description entry.
class SoundSet : public HeapObject {
 public:
  // `name` is referenced, not copied (the description stays loaded).
  explicit SoundSet(const char* name);
  virtual ~SoundSet();  // deletes its sounds
  SoundSet(const SoundSet&) = delete;
  SoundSet& operator=(const SoundSet&) = delete;

  const char* Name() const { return name_; }
  // Takes ownership of `sound`; false (sound deleted) when the list is full.
  bool Add(SoundResource* sound);
  // The first sound named `name` (byte-wise, case-sensitive), or null.
  SoundResource* Find(const char* name) const;
  std::uint16_t Count() const { return sounds_.Count(); }
  SoundResource* Sound(std::uint16_t index) const { return sounds_.Item(index); }

 private:
  const char* name_;
  PtrArray<SoundResource> sounds_;
};

}  // namespace quillet
