/*
 * Gives back, on destruction, the sound lock that the source took over.
 */
#include "toolkit/sound/SoundSource.h"

#include "toolkit/sound/SoundResource.h"

namespace quillet {

SoundSource::SoundSource(SoundResource* sound) : sound_(sound) {}

SoundSource::~SoundSource() {
  if (sound_) sound_->Unlock();
}

}  // namespace quillet
