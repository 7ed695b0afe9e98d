/*
 * Opens one Tremor decoder over the loaded block and lends it to the sources it creates. The
 * callbacks let the decoder read the block as if it were a file. The decoder has a single read
 * position, so CreateSource moves it back to the start before handing it out.
 */
#include "toolkit/sound/VorbisSound.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "toolkit/runtime/BlockStream.h"
#include "toolkit/sound/VorbisSource.h"

namespace quillet {

namespace {

// Decoder callbacks over a BlockStream (the datasource).
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0 || size > UINT32_MAX) return 0;
  // Requests beyond 32 bits are cut; the decoder asks again for the rest.
  count = std::min<size_t>(count, UINT32_MAX / size);
  const auto n = static_cast<std::uint32_t>(size * count);
  // Returns whole items, as fread does: 10 bytes read with size 4 count as 2.
  return static_cast<BlockStream*>(source)->ReadBytes(ptr, n) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  // Seek takes a 32-bit offset, so one outside that range is reported as a failed seek instead of
  // being truncated.
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  int origin = whence == SEEK_CUR   ? SeekFromCurrent
               : whence == SEEK_END ? SeekFromEnd
                                    : SeekFromStart;
  return static_cast<BlockStream*>(source)->Seek(static_cast<int32_t>(offset), origin) ? 0 : -1;
}

int CloseCallback(void* source) {
  delete static_cast<BlockStream*>(source);
  return 0;
}

long TellCallback(void* source) {
  return static_cast<long>(static_cast<BlockStream*>(source)->Tell());
}

}  // namespace

VorbisSound::~VorbisSound() {
  // The base destructor cannot reach this kind's Unload.
  if (decoder_) Unload();
}

bool VorbisSound::Load() {
  if (!SoundResource::Load()) return false;
  auto* vf = static_cast<OggVorbis_File*>(std::calloc(1, sizeof(OggVorbis_File)));
  BlockStream* stream = vf ? new BlockStream(Data()) : nullptr;
  if (!stream) {
    std::free(vf);
    // The base version is called directly because only the block exists at this point; decoder_ is
    // not set until the open succeeds.
    SoundResource::Unload();
    return false;
  }
  ov_callbacks callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  if (ov_open_callbacks(stream, vf, nullptr, 0, callbacks) != 0) {
    // A failed open leaves the datasource to its owner.
    delete stream;
    std::free(vf);
    SoundResource::Unload();
    return false;
  }
  decoder_ = vf;
  return true;
}

void VorbisSound::Unload() {
  if (decoder_) {
    // Must come before the block is released, since the decoder's stream lies over that block.
    ov_clear(static_cast<OggVorbis_File*>(decoder_));  // closes (deletes) the stream
    std::free(decoder_);
    decoder_ = nullptr;
  }
  SoundResource::Unload();
}

SoundSource* VorbisSound::CreateSource() {
  if (!decoder_) return nullptr;
  auto* vf = static_cast<OggVorbis_File*>(decoder_);
  // A null return from here on leaves the lock with the caller, as no source exists to take it
  // over.
  if (ov_raw_seek(vf, 0) != 0) return nullptr;
  vorbis_info* info = ov_info(vf, -1);
  // The limit of 8 also keeps the channel count within the source's 8-bit field.
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1) return nullptr;
  return new VorbisSource(this, vf);
}

}  // namespace quillet
