#include "host/headless/HeadlessBackend.h"

#include <cstdio>
#include <utility>

#include "host/ScreenshotPng.h"

namespace quillet {

using Command = HeadlessScript::Command;

HeadlessBackend::HeadlessBackend(HeadlessScript script)
    : script_(std::move(script)), panel_(kWidth * kHeight, 0), sound_(&now_) {}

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
  posted_.push_back(WholePanelPaint());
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
    *width = kWidth;
    *height = kHeight;
    out = panel_;
    return out;
  }
  // Turned: logical (x, y) lies in panel column y, row (logical width - 1 - x).
  *width = kHeight;
  *height = kWidth;
  for (int y = 0; y < kWidth; ++y) {
    for (int x = 0; x < kHeight; ++x) {
      out[y * kHeight + x] = panel_[(kHeight - 1 - x) * kWidth + y];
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
