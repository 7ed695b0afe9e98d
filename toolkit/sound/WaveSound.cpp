/*
 * Makes a source only when HeaderUsable accepts the data, because the WaveSource constructor reads
 * the header without checking it.
 */
#include "toolkit/sound/WaveSound.h"

#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/sound/WaveSource.h"

namespace quillet {

SoundSource* WaveSound::CreateSource() {
  MemoryBlock* data = Data();
  if (!data || !WaveSource::HeaderUsable(data->Data(), data->Size())) return nullptr;
  return new WaveSource(this, data);
}

}  // namespace quillet
