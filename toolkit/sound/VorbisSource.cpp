#include "toolkit/sound/VorbisSource.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <climits>

namespace quillet {

VorbisSource::VorbisSource(SoundResource* sound, void* decoder)
    : SoundSource(sound), decoder_(decoder) {
  auto* vf = static_cast<OggVorbis_File*>(decoder_);
  vorbis_info* info = ov_info(vf, -1);
  rate_ = static_cast<std::uint32_t>(info->rate);
  channels_ = static_cast<std::uint8_t>(info->channels);
  bits_ = 16;
  const ogg_int64_t samples = ov_pcm_total(vf, -1);
  const ogg_int64_t bytes = samples > 0 ? samples * info->channels * 2 : 0;
  length_ = static_cast<std::uint32_t>(std::min<ogg_int64_t>(bytes, UINT32_MAX));
}

void VorbisSource::Rewind() {
  ov_raw_seek(static_cast<OggVorbis_File*>(decoder_), 0);
  position_ = 0;
}

std::uint32_t VorbisSource::Read(std::uint8_t* buffer, std::uint32_t n) {
  auto* vf = static_cast<OggVorbis_File*>(decoder_);
  std::uint32_t done = 0;
  int stream = 0;
  while (done < n) {
    const int want = static_cast<int>(std::min<std::uint32_t>(n - done, INT_MAX));
    const long got = ov_read(vf, reinterpret_cast<char*>(buffer + done), want, &stream);
    // 0 is the end; OV_HOLE and OV_EBADLINK stop as the end does, and so does
    // any other error, which would otherwise repeat for ever.
    if (got <= 0) break;
    done += static_cast<std::uint32_t>(got);
  }
  position_ += done;
  return done;
}

}  // namespace quillet
