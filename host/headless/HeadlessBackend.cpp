#include "host/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "host/ScreenshotPng.h"

namespace quillet {

using Command = HeadlessScript::Command;

HeadlessBackend::HeadlessBackend(HeadlessScript script, int width, int height)
    : script_(std::move(script)),
      width_(std::clamp(width, kMinPanelSide, kMaxPanelSide)),
      height_(std::clamp(height, kMinPanelSide, kMaxPanelSide)),
      panel_(static_cast<std::size_t>(width_) * height_, 0),
      sound_(&now_) {}

HeadlessBackend::~HeadlessBackend() = default;

bool HeadlessBackend::Open(const char*) {
  open_ = true;
  minimised_ = false;
  return true;
}

void HeadlessBackend::Close() {
  open_ = false;
}

void HeadlessBackend::StartTimer(std::uint32_t period_ms) {
  timer_running_ = true;
  period_ = period_ms ? period_ms : 1;
  next_tick_ = now_ + period_;
}

void HeadlessBackend::StopTimer() {
  timer_running_ = false;
}

void HeadlessBackend::InvalidateAll() {
  posted_.push_back(WholePanelPaint(width_, height_));
}

void HeadlessBackend::Deactivate() {
  HostMessage m;
  m.kind = HostMessage::Kind::kDeactivate;
  posted_.push_back(m);
}

void HeadlessBackend::Restore() {
  if (!minimised_) return;
  minimised_ = false;
  HostMessage m;
  m.kind = HostMessage::Kind::kActivate;
  posted_.push_back(m);
}

// A timer that fell behind (the clock jumped in Delay) fires once and
// resumes on its period, as a window timer does.
bool HeadlessBackend::TakeTimer(HostMessage* out) {
  if (!timer_running_ || next_tick_ > now_) return false;
  while (next_tick_ <= now_) next_tick_ += period_;
  *out = HostMessage{};
  out->kind = HostMessage::Kind::kTimer;
  return true;
}

// Input comes before paint and timer messages, as in a window system's
// queue, so a Delay drops the input that is waiting rather than a tick.
bool HeadlessBackend::NextMessage(HostMessage* out, bool wait) {
  for (;;) {
    if (!posted_.empty()) {
      *out = posted_.front();
      posted_.erase(posted_.begin());
      return true;
    }
    std::uint32_t serial = 0;
    void* buffer = nullptr;
    if (sound_.TakeDue(&serial, &buffer)) {
      *out = HostMessage{};
      out->kind = HostMessage::Kind::kSoundDone;
      out->sound_player = serial;
      out->sound_buffer = buffer;
      return true;
    }
    if (now_ >= wait_until_ && ReadScript(out)) return true;
    if (TakeTimer(out)) return true;
    if (now_ < wait_until_) {
      if (!wait) return false;
      // Jump the clock to whatever happens next inside the wait.
      std::uint32_t target = wait_until_;
      if (timer_running_ && next_tick_ < target) target = next_tick_;
      std::uint32_t due = 0;
      if (sound_.NextDue(&due) && due < target) target = due;
      if (target > now_) now_ = target;
      // A tick that falls due with the end of a wait still belongs to it.
      if (TakeTimer(out)) return true;
      continue;
    }
    if (!wait) return false;
  }
}

// Takes script commands until one makes a message. Waits and screenshots
// make none; the end of the script reads as the window being closed.
bool HeadlessBackend::ReadScript(HostMessage* out) {
  *out = HostMessage{};
  const auto& commands = script_.Commands();
  while (next_command_ < commands.size() && !closed_) {
    const Command& c = commands[next_command_++];
    switch (c.kind) {
      case Command::Kind::kKeyDown:
        out->kind = HostMessage::Kind::kKeyDown;
        out->code = c.a;
        out->repeat = !keys_down_.insert(c.a).second;
        return true;
      case Command::Kind::kKeyUp:
        out->kind = HostMessage::Kind::kKeyUp;
        out->code = c.a;
        keys_down_.erase(c.a);
        return true;
      case Command::Kind::kChar:
        out->kind = HostMessage::Kind::kChar;
        out->code = c.a;
        return true;
      case Command::Kind::kStylusDown:
      case Command::Kind::kStylusMove:
      case Command::Kind::kStylusUp:
        out->kind = c.kind == Command::Kind::kStylusDown   ? HostMessage::Kind::kStylusDown
                    : c.kind == Command::Kind::kStylusMove ? HostMessage::Kind::kStylusMove
                                                           : HostMessage::Kind::kStylusUp;
        out->x = c.a;
        out->y = c.b;
        ClampToPanel(out);
        return true;
      case Command::Kind::kResize:
        out->kind = HostMessage::Kind::kResize;
        out->width = c.a;
        out->height = c.b;
        return true;
      case Command::Kind::kWait:
        wait_until_ = now_ + static_cast<std::uint32_t>(c.a);
        return false;
      case Command::Kind::kScreenshot:
        if (!WriteScreenshot(c.path)) {
          std::fprintf(stderr, "script:%d: cannot write %s\n", c.line, c.path.c_str());
          exit_status_ = 1;
        }
        break;
      case Command::Kind::kQuit:
        closed_ = true;
        break;
    }
  }
  closed_ = true;
  out->kind = HostMessage::Kind::kClose;
  return true;
}

// The stylus cannot leave the glass: a point the script gives for a larger
// panel lands on the edge of the panel as it is now.
void HeadlessBackend::ClampToPanel(HostMessage* out) const {
  out->x = std::clamp(out->x, 0, width_ - 1);
  out->y = std::clamp(out->y, 0, height_ - 1);
}

bool HeadlessBackend::Resize(int width, int height) {
  if (drawing_) return false;
  if (width < kMinPanelSide || width > kMaxPanelSide || height < kMinPanelSide ||
      height > kMaxPanelSide) {
    return false;
  }
  std::vector<std::uint16_t> panel;
  try {
    panel.assign(static_cast<std::size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  panel_.swap(panel);
  width_ = width;
  height_ = height;
  return true;
}

std::uint16_t* HeadlessBackend::BeginDraw() {
  drawing_ = true;
  ++draw_count_;
  return panel_.data();
}

void HeadlessBackend::EndDraw() {
  drawing_ = false;
}

std::vector<std::uint16_t> HeadlessBackend::LogicalScreen(int* width, int* height) const {
  std::vector<std::uint16_t> out(panel_.size());
  if (!turned_) {
    *width = width_;
    *height = height_;
    out = panel_;
    return out;
  }
  // Turned: logical (x, y) lies in panel column y, row (logical width - 1 - x).
  *width = height_;
  *height = width_;
  for (int y = 0; y < width_; ++y) {
    for (int x = 0; x < height_; ++x) {
      out[static_cast<std::size_t>(y) * height_ + x] =
          panel_[static_cast<std::size_t>(height_ - 1 - x) * width_ + y];
    }
  }
  return out;
}

bool HeadlessBackend::WriteScreenshot(const std::string& path) const {
  int w = 0, h = 0;
  std::vector<std::uint16_t> pixels = LogicalScreen(&w, &h);
  return WriteScreenshotPng(path, pixels, w, h);
}

}  // namespace quillet
