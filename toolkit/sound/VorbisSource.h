#pragma once

#include <cstdint>

#include "toolkit/sound/SoundSource.h"

namespace quillet {

// Plays an Ogg Vorbis sound as 16-bit samples through its sound's decoder
// (shared, not owned). AtEnd always answers false: the end shows as a Read
// of 0 bytes.
class VorbisSource : public SoundSource {
 public:
  // `decoder` is the sound's OggVorbis_File, positioned at the start.
  VorbisSource(SoundResource* sound, void* decoder);

  void Rewind() override;
  bool AtEnd() override { return false; }
  // Decodes until n bytes arrived or the decoder reports the end, a hole, a
  // bad link or any other error.
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t n) override;

 private:
  void* decoder_;
};

}  // namespace quillet
