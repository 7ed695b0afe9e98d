// quillet_windows_idle: an idle desktop with one form in the real SDL
// window for SECONDS (default 10) of wall time, then prints the processor
// time the process used:
//   idle SECONDS wall_ms cpu_ms checks (one check per 100 ms of toolkit time)
// Run it under a virtual X server (bench/windows/run does).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

using namespace quillet;

namespace {

using Clock = std::chrono::steady_clock;

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// The first second lets the window settle; the next `seconds` are measured.
struct Idle {
  Desktop* desktop = nullptr;
  int seconds = 10;
  Clock::time_point settled;
  bool measuring = false;
  Clock::time_point start;
  double cpu_start = 0;
  double wall_ms = 0;
  double cpu_ms = 0;
  long checks = 0;
};

// Runs every 100 ms of toolkit time.
void Check(void* owner, Timer&) {
  auto* idle = static_cast<Idle*>(owner);
  const Clock::time_point now = Clock::now();
  if (!idle->measuring) {
    if (now < idle->settled) return;
    idle->measuring = true;
    idle->start = now;
    idle->cpu_start = CpuMs();
    return;
  }
  ++idle->checks;
  if (now < idle->start + std::chrono::seconds(idle->seconds)) return;
  idle->cpu_ms = CpuMs() - idle->cpu_start;
  idle->wall_ms = std::chrono::duration<double, std::milli>(now - idle->start).count();
  idle->desktop->ShutDown();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  HostOptions options;
  options.scale = 1;
  int status = 0;
  std::unique_ptr<HostBackend> backend = CreateHostBackend(options, &status);
  if (!backend) return status ? status : 1;
  HostApplication host("Quillet idle", std::move(backend));
  if (!host.IsRunning()) {
    std::fprintf(stderr, "quillet_windows_idle: the window could not be opened\n");
    return host.ExitStatus() ? host.ExitStatus() : 1;
  }
  EventSourceOf<HostApplication> source(host);
  auto desktop = std::make_unique<Desktop>(&source);
  auto* form = new Form(FormKind::kMain, alClient);
  LookState state;
  state.SetBackColor(Color(200, 200, 200));
  form->SetOwnLook(new Look(state));
  for (int i = 0; i < 10; ++i) {
    auto* w = new Window(form, 10, 10 + i * 28, 220, 24);
    LookState s;
    s.SetBackColor(Color(20 * i, 100, 200 - 20 * i));
    w->SetOwnLook(new Look(s));
    w->Loaded();
  }
  form->Loaded();
  form->Open();

  Idle idle;
  idle.desktop = desktop.get();
  idle.seconds = seconds;
  idle.settled = Clock::now() + std::chrono::seconds(1);
  Timer* check = new Timer(100, true, &Check, &idle);
  desktop->Run();
  std::printf("idle %d %.0f %.1f %ld\n", seconds, idle.wall_ms, idle.cpu_ms, idle.checks);
  check->Destroy();
  delete form;
  desktop.reset();
  return 0;
}
