#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/FrameBuffer.h"
#include "host/HostBackend.h"
#include "host/headless/HeadlessScript.h"
#include "host/headless/NullWaveDevice.h"

namespace quillet {

// The host without a window, for tests: an RGB565 frame buffer in portrait
// like the handheld's panel (240 x 320 unless asked otherwise; the script's
// "resize" lines give it new sizes), a virtual clock that only the
// script's waits (and Delay) advance, input read from a HeadlessScript, and
// a wave device that returns buffers on the virtual clock. It never enforces
// a single instance.
class HeadlessBackend : public HostBackend, public FrameBuffer {
 public:
  // Takes the parsed script; messages come from it in order. When it runs
  // out, the backend reports the window closed. The panel starts as
  // width x height pixels (each kMinPanelSide .. kMaxPanelSide).
  explicit HeadlessBackend(HeadlessScript script, int width = kPanelWidth,
                           int height = kPanelHeight);
  ~HeadlessBackend() override;

  // HostBackend
  bool Open(const char* title) override;
  void Close() override;
  void StartTimer(std::uint32_t period_ms) override;
  void StopTimer() override;
  bool NextMessage(HostMessage* out, bool wait) override;
  std::uint32_t TickCount() override { return now_; }
  void Sleep(std::uint32_t ms) override { now_ += ms; }
  bool IsForeground() override { return open_ && !minimised_; }
  void Minimize() override { minimised_ = true; }
  void InvalidateAll() override;
  FrameBuffer* Display() override { return open_ ? this : nullptr; }
  WaveDevice* Sound() override { return &sound_; }
  int BatteryPercent() override { return 100; }
  void KeepAwake() override { ++keep_awake_calls_; }
  int ExitStatus() const override { return exit_status_; }

  // FrameBuffer
  DisplayProperties Properties() const override { return PanelProperties(width_, height_); }
  int Scale() const override { return 1; }
  std::uint16_t* BeginDraw() override;
  void EndDraw() override;
  void Suspend() override { suspended_ = true; }
  void Resume() override { suspended_ = false; }
  void SetTurned(bool turned) override { turned_ = turned; }
  bool Resize(int width, int height) override;

  // The logical screen as the user sees it: the panel, or the panel turned
  // (sides exchanged) when turned, row by row.
  std::vector<std::uint16_t> LogicalScreen(int* width, int* height) const;
  // Writes LogicalScreen as a PNG; false on failure.
  bool WriteScreenshot(const std::string& path) const;

  // For tests: the frame buffer in panel order, draw/suspend state.
  const std::vector<std::uint16_t>& Panel() const { return panel_; }
  int DrawCount() const { return draw_count_; }
  bool Drawing() const { return drawing_; }
  bool Suspended() const { return suspended_; }
  bool Turned() const { return turned_; }
  int KeepAwakeCalls() const { return keep_awake_calls_; }
  NullWaveDevice& NullSound() { return sound_; }
  // The user switched away: a deactivation message follows.
  void Deactivate();
  // Brings a minimised window back, as a user would (activation message).
  void Restore();

 private:
  bool ReadScript(HostMessage* out);
  void ClampToPanel(HostMessage* out) const;
  bool TakeTimer(HostMessage* out);

  HeadlessScript script_;
  std::size_t next_command_ = 0;
  std::uint32_t now_ = 0;         // virtual clock, ms
  std::uint32_t wait_until_ = 0;  // end of the script's current wait
  bool timer_running_ = false;
  std::uint32_t period_ = 10;
  std::uint32_t next_tick_ = 0;
  std::set<std::int32_t> keys_down_;  // so a repeated key down reads as auto-repeat
  std::vector<HostMessage> posted_;   // messages the backend itself raised
  int width_;                         // panel pixels
  int height_;                        //
  std::vector<std::uint16_t> panel_;
  NullWaveDevice sound_;
  bool open_ = false;
  bool minimised_ = false;
  bool suspended_ = false;
  bool turned_ = false;
  bool drawing_ = false;
  bool closed_ = false;  // the script ended or said quit
  int draw_count_ = 0;
  int keep_awake_calls_ = 0;
  int exit_status_ = 0;
};

}  // namespace quillet
