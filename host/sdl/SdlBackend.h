#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/FrameBuffer.h"
#include "host/HostBackend.h"
#include "host/SingleInstance.h"
#include "host/sdl/SdlWaveDevice.h"

namespace quillet {

// Options of the SDL host.
struct SdlOptions {
  int scale = 2;                // window pixels per logical pixel, 1..8
  int width = kPanelWidth;      // logical screen at start, upright, pixels
  int height = kPanelHeight;    //
  bool single_instance = true;  // find and raise an earlier start
  std::string instance_folder;  // program folder: part of the instance name
  std::string open_file;        // handed to the running instance, if any
};

// The desktop host: a resizable window titled by the program of the logical
// size times the scale, an RGB565 streaming texture of the portrait panel
// (240 x 320 unless asked otherwise) as the frame buffer (shown turned
// upright when the logical screen is turned, the window turning with it),
// keys mapped to the handheld's codes, the left mouse button as the stylus,
// and SDL audio as the wave output. When the user resizes the window, the
// logical screen becomes the window's size divided by the scale (whole
// pixels, each side 240..2048), announced as a resize message.
class SdlBackend : public HostBackend, public FrameBuffer {
 public:
  explicit SdlBackend(SdlOptions options);
  ~SdlBackend() override;

  // HostBackend
  bool Open(const char* title) override;
  void Close() override;
  void StartTimer(std::uint32_t period_ms) override;
  void StopTimer() override;
  bool NextMessage(HostMessage* out, bool wait) override;
  std::uint32_t TickCount() override { return SDL_GetTicks(); }
  void Sleep(std::uint32_t ms) override { SDL_Delay(ms); }
  bool IsForeground() override;
  void Minimize() override;
  void InvalidateAll() override;
  FrameBuffer* Display() override { return window_ ? this : nullptr; }
  WaveDevice* Sound() override { return sound_.get(); }
  int BatteryPercent() override;
  void KeepAwake() override;
  int ExitStatus() const override { return exit_status_; }

  // FrameBuffer
  DisplayProperties Properties() const override { return PanelProperties(width_, height_); }
  int Scale() const override { return scale_; }
  std::uint16_t* BeginDraw() override;
  void EndDraw() override;
  void Suspend() override { suspended_ = true; }
  void Resume() override;
  void SetTurned(bool turned) override;
  bool Resize(int width, int height) override;

  // The SDL window (null before Open), for tests.
  SDL_Window* Window() const { return window_; }
  // "open PATH" requests a later start sent, oldest first; emptied by the call.
  std::vector<std::string> TakeOpenRequests();

 private:
  bool Translate(const SDL_Event& e, HostMessage* out);
  void PanelPoint(int wx, int wy, HostMessage* out) const;
  void Present();
  void PollInstance();
  // The logical size as seen (sides exchanged when turned).
  int SeenWidth() const { return turned_ ? height_ : width_; }
  int SeenHeight() const { return turned_ ? width_ : height_; }
  bool WindowResized(int window_width, int window_height, HostMessage* out);
  void ClearTexture();

  SdlOptions options_;
  int scale_;
  int width_;   // panel pixels
  int height_;  //
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool sdl_started_ = false;
  std::uint32_t done_event_ = 0;
  std::unique_ptr<SdlWaveDevice> sound_;
  SingleInstance instance_;
  std::vector<std::string> open_requests_;
  std::deque<HostMessage> posted_;
  std::vector<std::uint16_t> scratch_;  // drawn into when the texture cannot be locked
  bool locked_ = false;
  bool timer_running_ = false;
  std::uint32_t period_ = 10;
  std::uint32_t next_tick_ = 0;
  bool minimised_ = false;
  bool suspended_ = false;
  bool turned_ = false;
  bool awake_ = false;
  int exit_status_ = 0;
};

}  // namespace quillet
