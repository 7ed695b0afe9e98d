/*
 * Plays queued buffers through SDL, with one SDL audio device for each output. The program's
 * thread queues pointers, and SDL's audio thread copies their bytes out and posts an event for
 * each finished buffer, carrying the player's serial and the buffer pointer. The queue and the
 * offset into its front buffer are shared by both threads, so outside the callback they are
 * touched only under the device lock. Sample data is not copied on queuing and must stay valid
 * until its event is posted.
 */
#include "host/sdl/SdlWaveDevice.h"

#include <cstring>
#include <deque>
#include <new>

#include "host/HostApplication.h"

namespace quillet {

namespace {

class SdlWaveOutput : public WaveOutput {
 public:
  SdlWaveOutput(std::uint32_t done_event, std::uint32_t serial)
      : done_event_(done_event), serial_(serial) {}

  ~SdlWaveOutput() override {
    // Closing waits for the audio thread, so no callback runs afterwards.
    if (device_) SDL_CloseAudioDevice(device_);
  }

  bool Start(const WaveFormat& format) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = static_cast<int>(format.rate);
    want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &SdlWaveOutput::Fill;
    want.userdata = this;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    // Unsigned 8-bit sound rests at 128, not 0, so the fill value is taken from SDL.
    silence_ = have.silence;
    // SDL opens devices paused; from here on the callback runs, even with nothing queued.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool Queue(WaveBuffer* buffer) override {
    SDL_LockAudioDevice(device_);
    queue_.push_back(buffer);
    SDL_UnlockAudioDevice(device_);
    return true;
  }

  void Reset() override {
    SDL_LockAudioDevice(device_);
    while (!queue_.empty()) {
      // Unplayed buffers are reported like finished ones, so their player gets them back.
      Done(queue_.front());
      queue_.pop_front();
    }
    offset_ = 0;
    SDL_UnlockAudioDevice(device_);
  }

 private:
  // Runs on SDL's audio thread with the device locked.
  static void SDLCALL Fill(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlWaveOutput*>(user);
    // One request may span buffers: with 1000 bytes left in the first and 5000 in the next, a
    // request for 4096 takes 1000, reports the first, then takes 3096 and leaves offset_ there.
    while (length > 0 && !self->queue_.empty()) {
      WaveBuffer* b = self->queue_.front();
      // An empty buffer gives 0 here, copies nothing and is reported at once.
      const std::uint32_t left = b->length > self->offset_ ? b->length - self->offset_ : 0;
      const std::uint32_t n = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(length));
      std::memcpy(stream, b->data + self->offset_, n);
      stream += n;
      length -= static_cast<int>(n);
      self->offset_ += n;
      if (self->offset_ >= b->length) {
        self->Done(b);
        self->queue_.pop_front();
        self->offset_ = 0;
      }
    }
    if (length > 0) std::memset(stream, self->silence_, static_cast<std::size_t>(length));
  }

  // Called from the audio thread by Fill and from the caller's thread by Reset; SDL_PushEvent may
  // be used from either.
  void Done(WaveBuffer* buffer) {
    SDL_Event e;
    SDL_zero(e);
    e.type = done_event_;
    // The backend casts this back to unsigned, so large serials survive the signed field.
    e.user.code = static_cast<Sint32>(serial_);
    e.user.data1 = buffer;
    SDL_PushEvent(&e);
  }

  std::uint32_t done_event_;
  std::uint32_t serial_;
  SDL_AudioDeviceID device_ = 0;
  std::uint8_t silence_ = 0;
  std::deque<WaveBuffer*> queue_;
  std::uint32_t offset_ = 0;
};

}  // namespace

SdlWaveDevice::SdlWaveDevice(std::uint32_t done_event, bool available)
    : done_event_(done_event), available_(available) {}

SdlWaveDevice::~SdlWaveDevice() = default;

WaveOutput* SdlWaveDevice::Open(const WaveFormat& format, std::uint32_t player_serial) {
  if (!available_ || format.channels == 0 || format.rate == 0 ||
      (format.bits != 8 && format.bits != 16)) {
    return nullptr;
  }
  auto* output = new (std::nothrow) SdlWaveOutput(done_event_, player_serial);
  if (!output) return nullptr;
  if (!output->Start(format)) {
    // The device id is still 0 after a failed start, so the destructor closes nothing.
    delete output;
    return nullptr;
  }
  return output;
}

void SdlWaveDevice::Idle(std::uint32_t ms) {
  if (HostApplication* host = HostApplication::Instance()) host->Delay(ms);
}

}  // namespace quillet
