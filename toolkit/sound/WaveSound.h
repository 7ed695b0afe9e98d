#pragma once

#include "toolkit/sound/SoundResource.h"

namespace quillet {

// A ".wav" sound: canonical PCM with a 44-byte header.
class WaveSound : public SoundResource {
 public:
  using SoundResource::SoundResource;
  // A WaveSource, or null when not loaded, shorter than its header, or not
  // 8/16-bit PCM with 1..8 channels and a rate of 1..192000 Hz.
  SoundSource* CreateSource() override;
};

}  // namespace quillet
