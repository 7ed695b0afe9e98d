/*
 * Streams one source to one output channel through a few recycled buffers. Start queues the first
 * ones; each done notice then enters BufferDone, which refills that buffer and queues it again.
 * Once reading or queueing fails, or Stop is called, finished_ is set and returning buffers are
 * released instead. The player is deleted when queued_ falls to 0, so a caller must not touch it
 * after Start or BufferDone.
 */
#include "toolkit/sound/SoundPlayer.h"

#include <cstring>

#include "toolkit/runtime/Heap.h"
#include "toolkit/sound/SoundSource.h"
#include "toolkit/sound/SoundSystem.h"

namespace quillet {

SoundPlayer::SoundPlayer(SoundSystem* system, SoundSource* source, bool loop, std::uint32_t serial)
    : system_(system), source_(source), loop_(loop), serial_(serial) {
  format_.channels = source_->Channels();
  format_.rate = source_->Rate();
  format_.bits = source_->Bits();
  format_.block_align = static_cast<std::uint16_t>(format_.channels * format_.bits / 8);
  format_.bytes_per_second = format_.rate * format_.block_align;
  buffer_size_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(format_.bytes_per_second) *
                                            kBufferMs / 1000);
  // Keep whole sample frames in a buffer, and at least one.
  if (format_.block_align > 0) {
    // At 11024 Hz, stereo, 16 bits, 200 ms is 8819 bytes, cut to 8816 to end on a 4-byte frame.
    buffer_size_ -= buffer_size_ % format_.block_align;
    if (buffer_size_ == 0) buffer_size_ = format_.block_align;
  }
  WaveDevice* device = system_->Device();
  if (format_.block_align > 0 && device) output_ = device->Open(format_, serial_);
  open_failed_ = output_ == nullptr;
  if (open_failed_) finished_ = true;
  system_->AddActive(this);
}

SoundPlayer::~SoundPlayer() {
  // The output goes first because the device borrows queued buffers, which are freed below.
  if (output_) {
    output_->Reset();
    delete output_;  // forgets the notices still on their way
  }
  while (WaveBuffer* b = buffers_.Item(0)) Release(b);
  delete source_;
  system_->RemoveActive(this);
}

void SoundPlayer::Start() {
  if (finished_) {
    RetireIfDone();
    return;
  }
  while (queued_ < kQueuedAtStart) {
    auto* buffer = static_cast<WaveBuffer*>(HeapAllocate(sizeof(WaveBuffer)));
    if (!buffer) break;
    new (buffer) WaveBuffer();
    buffer->data = static_cast<std::uint8_t*>(HeapAllocate(buffer_size_));
    buffer->capacity = buffer->data ? buffer_size_ : 0;
    buffer->prepared = true;
    if (!buffers_.Add(buffer)) {
      HeapRelease(buffer->data);
      HeapRelease(buffer);
      break;
    }
    // Counted before Fill, whose failure path runs through Release and takes the count down again.
    ++queued_;
    if (!buffer->data || !Fill(buffer)) break;
  }
  RetireIfDone();
}

void SoundPlayer::Stop() {
  if (output_) output_->Reset();
  finished_ = true;
}

bool SoundPlayer::Fill(WaveBuffer* buffer) {
  std::uint32_t got = source_->Read(buffer->data, buffer->capacity);
  // A looped 3000-byte sound fills 8820 bytes as 3000 + 3000 + 2820, and the next buffer carries
  // on from byte 2820.
  while (loop_ && got < buffer->capacity) {
    source_->Rewind();
    const std::uint32_t more = source_->Read(buffer->data + got, buffer->capacity - got);
    // An empty sound would otherwise rewind for ever.
    if (more == 0) break;
    got += more;
  }
  buffer->length = got;
  if (got > 0 && output_ && output_->Queue(buffer)) return true;
  finished_ = true;
  Release(buffer);
  return false;
}

void SoundPlayer::Release(WaveBuffer* buffer) {
  // Detaching first means a buffer is freed only while this player still lists it.
  if (!buffers_.Detach(buffer)) return;
  buffer->prepared = false;
  --queued_;
  HeapRelease(buffer->data);
  HeapRelease(buffer);
}

void SoundPlayer::BufferDone(WaveBuffer* buffer) {
  if (buffers_.IndexOf(buffer) < 0) return;
  if (finished_) {
    Release(buffer);
  } else {
    Fill(buffer);
  }
  RetireIfDone();
}

void SoundPlayer::RetireIfDone() {
  if (finished_ && queued_ == 0) system_->DeletePlayer(this);
}

}  // namespace quillet
