#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/sound/WaveDevice.h"

namespace quillet {

class SoundSource;
class SoundSystem;

// One wave-output channel playing one source in buffers of 200 ms, at most
// four queued. Registered in its system's active list while it lives; it is
// deleted by the system once it has finished and its last buffer came back.
class SoundPlayer : public HeapObject {
 public:
  static constexpr int kQueuedAtStart = 4;
  static constexpr std::uint32_t kBufferMs = 200;

  // Takes ownership of `source`; opens an output of the source's format on
  // the system's device (OpenFailed() tells when that failed) and registers
  // in the system's active list. `serial` identifies its buffer notices.
  SoundPlayer(SoundSystem* system, SoundSource* source, bool loop, std::uint32_t serial);
  // Resets and closes the output, frees every buffer, deletes the source and
  // leaves the active list.
  virtual ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Unless finished, fills and queues buffers while filling succeeds, at
  // most four. May finish the player (and delete it) when the source is empty.
  virtual void Start();
  // Resets the output (its buffers come back through notices) and marks the
  // player finished.
  virtual void Stop();

  // A buffer came back from the output: refilled and queued again, or
  // released when the player is finished (which may delete the player).
  // Buffers that are not this player's are ignored.
  void BufferDone(WaveBuffer* buffer);

  SoundSource* Source() const { return source_; }
  bool Loop() const { return loop_; }
  bool OpenFailed() const { return open_failed_; }
  bool Finished() const { return finished_; }
  int Queued() const { return queued_; }
  std::uint32_t Serial() const { return serial_; }
  // Bytes per buffer: 200 ms of the source's format.
  std::uint32_t BufferSize() const { return buffer_size_; }
  const WaveFormat& Format() const { return format_; }

 private:
  // Fills `buffer` from the source and queues it; false (buffer released)
  // when nothing could be read.
  bool Fill(WaveBuffer* buffer);
  void Release(WaveBuffer* buffer);
  // Deletes the player through its system when nothing is left to come back.
  void RetireIfDone();

  SoundSystem* system_;
  SoundSource* source_;
  bool loop_;
  std::uint32_t serial_;
  WaveFormat format_;
  WaveOutput* output_ = nullptr;
  bool open_failed_ = false;
  bool finished_ = false;
  int queued_ = 0;
  std::uint32_t buffer_size_ = 0;
  PtrArray<WaveBuffer> buffers_;  // every buffer this player owns
};

}  // namespace quillet
