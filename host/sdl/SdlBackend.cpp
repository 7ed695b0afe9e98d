#include "host/sdl/SdlBackend.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "host/sdl/SdlKeyMap.h"

namespace quillet {

namespace {

// Decodes one UTF-8 sequence at text[*i]; returns the code point, or '?'
// for anything malformed, and advances *i past it.
std::uint32_t NextCodePoint(const char* text, std::size_t* i) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  unsigned char c = s[*i];
  if (c < 0x80) {
    ++*i;
    return c;
  }
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) {
    ++*i;
    return '?';
  }
  std::uint32_t value = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = s[*i + k];
    if ((d & 0xC0) != 0x80) {
      *i += k;
      return '?';
    }
    value = (value << 6) | (d & 0x3F);
  }
  *i += extra + 1;
  return value;
}

}  // namespace

SdlBackend::SdlBackend(SdlOptions options)
    : options_(std::move(options)),
      scale_(std::clamp(options_.scale, 1, 8)),
      width_(std::clamp(options_.width, kMinPanelSide, kMaxPanelSide)),
      height_(std::clamp(options_.height, kMinPanelSide, kMaxPanelSide)) {}

SdlBackend::~SdlBackend() {
  Close();
}

bool SdlBackend::Open(const char* title) {
  if (options_.single_instance) {
    const std::string name = SingleInstance::NameFor(getuid(), options_.instance_folder);
    if (instance_.TryClaim(name, options_.open_file) == SingleInstance::Claim::kOtherRunning) {
      exit_status_ = 0;
      return false;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "quillet: cannot start SDL: %s\n", SDL_GetError());
    exit_status_ = 1;
    return false;
  }
  sdl_started_ = true;
  // Where no display answers, SDL falls back to drawing off screen, and the
  // reader would run in a window nobody can see. That fallback is only taken
  // when it is asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && *asked)) {
    std::fprintf(stderr, "quillet: no display to open the window on (is DISPLAY set?)\n");
    exit_status_ = 1;
    Close();
    return false;
  }
  const bool audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  done_event_ = SDL_RegisterEvents(1);
  sound_ = std::make_unique<SdlWaveDevice>(done_event_, audio && done_event_ != ~0u);

  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_ * scale_,
                             height_ * scale_, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window_) {
    SDL_SetWindowMinimumSize(window_, kMinPanelSide * scale_, kMinPanelSide * scale_);
    SDL_SetWindowMaximumSize(window_, kMaxPanelSide * scale_, kMaxPanelSide * scale_);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
  }
  if (!texture_) {
    std::fprintf(stderr, "quillet: cannot create the window: %s\n", SDL_GetError());
    exit_status_ = 1;
    Close();
    return false;
  }
  ClearTexture();
  Present();
  SDL_StartTextInput();
  return true;
}

// A texture's first contents are undefined; the screen starts black.
void SdlBackend::ClearTexture() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < height_; ++y) {
      std::memset(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                  static_cast<std::size_t>(width_) * 2);
    }
    SDL_UnlockTexture(texture_);
  }
}

bool SdlBackend::Resize(int width, int height) {
  if (locked_ || !renderer_) return false;
  if (width < kMinPanelSide || width > kMaxPanelSide || height < kMinPanelSide ||
      height > kMaxPanelSide) {
    return false;
  }
  if (width == width_ && height == height_) return true;
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return false;
  SDL_DestroyTexture(texture_);
  texture_ = texture;
  width_ = width;
  height_ = height;
  ClearTexture();
  // A size asked for by the program (not by dragging) gives the window that
  // size too; a dragged window has it already.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww / scale_ != SeenWidth() || wh / scale_ != SeenHeight())
    SDL_SetWindowSize(window_, SeenWidth() * scale_, SeenHeight() * scale_);
  Present();
  return true;
}

// The window's new size in logical pixels, whole ones, within the sides a
// screen may have; nothing when the logical screen keeps its size (the
// window turning with the screen reports the size it was given).
bool SdlBackend::WindowResized(int window_width, int window_height, HostMessage* out) {
  const int w = std::clamp(window_width / scale_, kMinPanelSide, kMaxPanelSide);
  const int h = std::clamp(window_height / scale_, kMinPanelSide, kMaxPanelSide);
  Present();
  if (w == SeenWidth() && h == SeenHeight()) return false;
  out->kind = HostMessage::Kind::kResize;
  out->width = w;
  out->height = h;
  return true;
}

void SdlBackend::Close() {
  sound_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) SDL_Quit();
  sdl_started_ = false;
}

void SdlBackend::StartTimer(std::uint32_t period_ms) {
  timer_running_ = true;
  period_ = period_ms ? period_ms : 1;
  next_tick_ = SDL_GetTicks() + period_;
}

void SdlBackend::StopTimer() {
  timer_running_ = false;
}

bool SdlBackend::IsForeground() {
  return window_ && !minimised_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0;
}

void SdlBackend::Minimize() {
  if (window_) SDL_MinimizeWindow(window_);
}

void SdlBackend::InvalidateAll() {
  posted_.push_back(WholePanelPaint(width_, height_));
}

std::vector<std::string> SdlBackend::TakeOpenRequests() {
  std::vector<std::string> out;
  out.swap(open_requests_);
  return out;
}

void SdlBackend::PollInstance() {
  std::vector<std::string> requests;
  if (!instance_.Poll(&requests)) return;
  for (const std::string& r : requests) {
    if (r == "raise" && window_) {
      SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
    } else if (r.rfind("open ", 0) == 0) {
      open_requests_.push_back(r.substr(5));
    }
  }
}

// Window events come before the timer, as input comes before timer
// messages in a window system's queue.
bool SdlBackend::NextMessage(HostMessage* out, bool wait) {
  for (;;) {
    if (!posted_.empty()) {
      *out = posted_.front();
      posted_.pop_front();
      return true;
    }
    PollInstance();
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
      if (Translate(e, out)) return true;
      continue;
    }
    const std::uint32_t now = SDL_GetTicks();
    // Like a window timer, a late tick fires once and does not pile up.
    if (timer_running_ && static_cast<std::int32_t>(now - next_tick_) >= 0) {
      next_tick_ += period_;
      if (static_cast<std::int32_t>(now - next_tick_) >= 0) next_tick_ = now + period_;
      *out = HostMessage{};
      out->kind = HostMessage::Kind::kTimer;
      return true;
    }
    if (!wait) return false;
    int timeout = 10;  // also the interval at which later starts are heard
    if (timer_running_) {
      timeout = std::clamp(static_cast<int>(static_cast<std::int32_t>(next_tick_ - now)), 0, 10);
    }
    if (SDL_WaitEventTimeout(&e, timeout) && Translate(e, out)) return true;
  }
}

void SdlBackend::PanelPoint(int wx, int wy, HostMessage* out) const {
  // The window shows the logical screen upright; the stylus arrives in
  // panel pixels (times the scale), as the handheld's digitiser reports them.
  const int ww = SeenWidth() * scale_;
  const int wh = SeenHeight() * scale_;
  wx = std::clamp(wx, 0, ww - 1);
  wy = std::clamp(wy, 0, wh - 1);
  if (turned_) {
    out->x = wy;
    out->y = height_ * scale_ - 1 - wx;
  } else {
    out->x = wx;
    out->y = wy;
  }
}

bool SdlBackend::Translate(const SDL_Event& e, HostMessage* out) {
  *out = HostMessage{};
  if (e.type == done_event_ && done_event_ != 0) {
    out->kind = HostMessage::Kind::kSoundDone;
    out->sound_player = static_cast<std::uint32_t>(e.user.code);
    out->sound_buffer = e.user.data1;
    return true;
  }
  switch (e.type) {
    case SDL_QUIT:
      out->kind = HostMessage::Kind::kClose;
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->kind = HostMessage::Kind::kClose;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (minimised_) return false;
          minimised_ = true;
          out->kind = HostMessage::Kind::kDeactivate;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          if (!minimised_) return false;
          minimised_ = false;
          out->kind = HostMessage::Kind::kActivate;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          // The texture still holds the picture: show it now, and let the
          // toolkit repaint as the handheld's paint message asks.
          Present();
          out->kind = HostMessage::Kind::kPaint;
          out->width = width_;
          out->height = height_;
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return WindowResized(e.window.data1, e.window.data2, out);
        default:
          return false;  // focus changes suspend nothing on a desktop
      }
    case SDL_KEYDOWN: {
      const std::int32_t code = MapSdlKey(e.key.keysym.sym);
      if (code == 0) return false;
      out->kind = HostMessage::Kind::kKeyDown;
      out->code = code;
      out->repeat = e.key.repeat != 0;
      if (std::int32_t c = SdlKeyCharacter(e.key.keysym.sym)) {
        HostMessage ch;
        ch.kind = HostMessage::Kind::kChar;
        ch.code = c;
        posted_.push_back(ch);
      }
      return true;
    }
    case SDL_KEYUP: {
      const std::int32_t code = MapSdlKey(e.key.keysym.sym);
      if (code == 0) return false;
      out->kind = HostMessage::Kind::kKeyUp;
      out->code = code;
      return true;
    }
    case SDL_TEXTINPUT: {
      // Characters beyond Latin-1 have no glyph in the skin's fonts.
      std::size_t i = 0;
      const std::size_t n = strnlen(e.text.text, sizeof(e.text.text));
      while (i < n) {
        std::uint32_t cp = NextCodePoint(e.text.text, &i);
        HostMessage ch;
        ch.kind = HostMessage::Kind::kChar;
        ch.code = cp <= 0xFF ? static_cast<std::int32_t>(cp) : '?';
        posted_.push_back(ch);
      }
      return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) {
        return false;
      }
      out->kind = e.type == SDL_MOUSEBUTTONDOWN ? HostMessage::Kind::kStylusDown
                                                : HostMessage::Kind::kStylusUp;
      PanelPoint(e.button.x, e.button.y, out);
      return true;
    case SDL_MOUSEMOTION:
      // A stylus only moves while it touches the screen.
      if ((e.motion.state & SDL_BUTTON_LMASK) == 0 || e.motion.which == SDL_TOUCH_MOUSEID) {
        return false;
      }
      out->kind = HostMessage::Kind::kStylusMove;
      PanelPoint(e.motion.x, e.motion.y, out);
      return true;
    default:
      return false;
  }
}

std::uint16_t* SdlBackend::BeginDraw() {
  void* pixels = nullptr;
  int pitch = 0;
  // SDL keeps a streaming texture's staging pixels between locks, so a
  // partial update leaves the rest of the screen as it was.
  if (texture_ && !locked_ && SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    if (pitch == width_ * 2) {
      locked_ = true;
      return static_cast<std::uint16_t*>(pixels);
    }
    SDL_UnlockTexture(texture_);
  }
  scratch_.assign(static_cast<std::size_t>(width_) * height_, 0);
  return scratch_.data();
}

void SdlBackend::EndDraw() {
  if (!locked_) return;
  SDL_UnlockTexture(texture_);
  locked_ = false;
  if (!suspended_) Present();
}

void SdlBackend::Resume() {
  suspended_ = false;
  Present();
}

void SdlBackend::Present() {
  if (!renderer_ || !texture_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The picture keeps whole pixels from the top left corner; a window a few
  // pixels larger than scale times the screen shows black there.
  if (!turned_) {
    SDL_Rect dst{0, 0, width_ * scale_, height_ * scale_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  } else {
    // The panel is turned a quarter clockwise to show the logical screen
    // upright: panel pixel (px, py) lands on window pixel (height - 1 - py,
    // px). SDL rotates the destination rectangle about its centre.
    SDL_Rect dst{(height_ - width_) * scale_ / 2, (width_ - height_) * scale_ / 2, width_ * scale_,
                 height_ * scale_};
    SDL_RenderCopyEx(renderer_, texture_, nullptr, &dst, 90.0, nullptr, SDL_FLIP_NONE);
  }
  SDL_RenderPresent(renderer_);
}

void SdlBackend::SetTurned(bool turned) {
  if (turned == turned_) return;
  turned_ = turned;
  if (!window_) return;
  SDL_SetWindowSize(window_, SeenWidth() * scale_, SeenHeight() * scale_);
  Present();
}

int SdlBackend::BatteryPercent() {
  int percent = -1;
  SDL_GetPowerInfo(nullptr, &percent);
  return percent >= 0 && percent <= 100 ? percent : 255;
}

void SdlBackend::KeepAwake() {
  if (!awake_) SDL_DisableScreenSaver();
  awake_ = true;
}

}  // namespace quillet
