#pragma once

#include "toolkit/sound/SoundResource.h"

namespace quillet {

// An ".ogg" Ogg Vorbis sound, decoded with Tremor from its loaded block.
// While loaded it also holds the decoder's state, which its sources share.
class VorbisSound : public SoundResource {
 public:
  using SoundResource::SoundResource;
  ~VorbisSound() override;

  // A VorbisSource positioned at the start, or null when not loaded or the
  // stream has no usable audio.
  SoundSource* CreateSource() override;

  // The decoder state (an OggVorbis_File), or null while not loaded.
  void* Decoder() const { return decoder_; }

 protected:
  // Loads the block, then opens the decoder over a BlockStream on it; false
  // (nothing kept) when either fails.
  bool Load() override;
  // Clears and frees the decoder, then releases the block.
  void Unload() override;

 private:
  void* decoder_ = nullptr;
};

}  // namespace quillet
