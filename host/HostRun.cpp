// quillet-host: runs the host layer alone, without the toolkit's desktop.
// Prints every input event it receives (ticks only with --ticks), draws a
// test pattern and marks each stylus-down point, so that scripts can check
// the host end to end:
//   quillet-host --headless --script FILE [--landscape] [--ticks]
//   quillet-host [--scale N] [--landscape]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/DisplayDriver.h"
#include "host/FrameBufferSurface.h"
#include "host/HostApplication.h"
#include "host/HostOptions.h"

using namespace quillet;

namespace {

// Four colour bars over a black ground, so that a turned screenshot shows
// which way it was turned.
void DrawPattern(ScreenSurface* screen) {
  screen->Lock();
  const int w = screen->Width(), h = screen->Height();
  screen->SetFillColor(Color(0, 0, 0));
  screen->FillRect(Rect(0, 0, w, h));
  const Color bars[] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 255)};
  for (int i = 0; i < 4; ++i) {
    screen->SetFillColor(bars[i]);
    screen->FillRect(Rect(0, i * 20, w / (i + 1), 20));
  }
  screen->Unlock();
}

void Mark(ScreenSurface* screen, int x, int y) {
  screen->Lock();
  screen->SetFillColor(Color(255, 255, 0));
  screen->FillRect(Rect(x - 1, y - 1, 3, 3));
  screen->Unlock();
}

void Print(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::kKeyDown:
    case InputEventKind::kKeyUp:
    case InputEventKind::kKeyChar:
      std::printf("%s %d\n", InputEventKindName(e.kind), e.code);
      break;
    case InputEventKind::kStylusDown:
    case InputEventKind::kStylusUp:
    case InputEventKind::kStylusMove:
      std::printf("%s %d %d\n", InputEventKindName(e.kind), e.x, e.y);
      break;
    case InputEventKind::kTick:
      std::printf("tick %u %u\n", e.elapsed, e.nominal);
      break;
    case InputEventKind::kRepaint:
      std::printf("repaint %d %d %d %d\n", e.x, e.y, e.width, e.height);
      break;
    case InputEventKind::kQuit:
      std::printf("quit\n");
      break;
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool landscape = false;
  bool ticks = false;
  std::vector<const char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--landscape") == 0) {
      landscape = true;
    } else if (std::strcmp(argv[i], "--ticks") == 0) {
      ticks = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(static_cast<int>(rest.size()), rest.data(), &options, &error)) {
    std::fprintf(stderr, "quillet-host: %s\n", error.c_str());
    return 2;
  }
  int status = 0;
  std::unique_ptr<HostBackend> backend = CreateHostBackend(options, &status);
  if (!backend) return status;
  HostApplication host("Quillet", std::move(backend), options.home);
  if (!host.IsRunning()) return host.ExitStatus();

  ScreenSurface* screen = DisplayDriver::Instance()->Surface();
  if (landscape) screen->SetOrientation(1);
  DrawPattern(screen);
  for (;;) {
    const InputEvent e = host.WaitEvent();
    if (e.kind != InputEventKind::kTick || ticks) Print(e);
    if (e.kind == InputEventKind::kStylusDown) Mark(screen, e.x, e.y);
    if (e.kind == InputEventKind::kQuit) break;
  }
  return host.ExitStatus();
}
