/*
 * Owns the sounds of one set and finds them by a linear search, so the sound added first wins
 * among equal names.
 */
#include "toolkit/sound/SoundSet.h"

#include <cstring>

namespace quillet {

SoundSet::SoundSet(const char* name) : name_(name), sounds_(true) {}

SoundSet::~SoundSet() = default;

bool SoundSet::Add(SoundResource* sound) {
  if (!sound) return false;
  if (!sounds_.Add(sound)) {
    // Ownership passed on entry, so a refused sound ends here.
    delete sound;
    return false;
  }
  return true;
}

SoundResource* SoundSet::Find(const char* name) const {
  if (!name) return nullptr;
  for (std::uint16_t i = 0; i < sounds_.Count(); ++i) {
    SoundResource* s = sounds_.Item(i);
    if (s->Name() && std::strcmp(s->Name(), name) == 0) return s;
  }
  return nullptr;
}

}  // namespace quillet
