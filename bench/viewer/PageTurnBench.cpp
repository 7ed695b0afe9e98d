// Time from a page-turn key to the new page on the screen, in the viewer on the headless
// host, side by side with ddjvu rendering the same page alone.
//   quillet_viewer_bench SKIN.wad DOC [PAGES] [--page-mode]
// For every page 2..PAGES (default 6): an uncached turn (the key pressed and released, the
// command, the render, the paint of the next tick), then a cached turn back and forth between two
// pages already rendered, then `ddjvu -format=pgm -mode=black` of that page at the subsampling the
// viewer used. Times are processor times (user + system) in milliseconds; the medians and
// their ratio are printed last as "uncached_ms cached_ms ddjvu_ms".
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/PageImage.h"
#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"
#include "toolkit/windows/Desktop.h"
#include "viewer/Command.h"
#include "viewer/Reader.h"
#include "viewer/ViewerApplication.h"

using namespace quillet;

namespace {

constexpr int32_t kRightArrow = 39;
constexpr int32_t kLeftArrow = 37;

double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time of one ddjvu run, in milliseconds (negative when it failed).
double Ddjvu(const std::string& doc, int page, int subsample) {
  const std::string page_arg = "-page=" + std::to_string(page);
  const std::string sub_arg = "-subsample=" + std::to_string(subsample);
  const double before = CpuMs(RUSAGE_CHILDREN);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execlp("ddjvu", "ddjvu", "-format=pgm", "-mode=black", sub_arg.c_str(), page_arg.c_str(),
           doc.c_str(), "/dev/null", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return CpuMs(RUSAGE_CHILDREN) - before;
}

class Viewer {
 public:
  Viewer(const std::filesystem::path& home, const std::string& doc) {
    auto backend = std::make_unique<HeadlessBackend>(HeadlessScript());
    host_ = std::make_unique<HostApplication>("Quillet", std::move(backend), home.string());
    app_ = std::make_unique<ViewerApplication>(*host_, doc);
    Tick();
  }
  ~Viewer() {
    app_.reset();
    host_.reset();
  }
  void Send(const InputEvent& event) {
    app_->GetDesktop()->PostEvent(event);
    app_->GetDesktop()->ProcessEvents();
  }
  // One 10 ms tick: the desktop paints what is pending and shows it.
  void Tick() { Send(InputEvent::Tick(10, 10)); }
  // A tap on the key (a paging command acts when a short press ends) and the tick that
  // shows the page: processor milliseconds.
  double Turn(int32_t key) {
    const double start = CpuMs(RUSAGE_SELF);
    Send(InputEvent::KeyDown(key));
    Send(InputEvent::KeyUp(key));
    Tick();
    return CpuMs(RUSAGE_SELF) - start;
  }
  ViewerApplication& App() { return *app_; }

 private:
  std::unique_ptr<HostApplication> host_;
  std::unique_ptr<ViewerApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SKIN.wad DOC [PAGES] [--page-mode]\n", argv[0]);
    return 1;
  }
  const std::string skin = argv[1];
  const std::string doc = argv[2];
  const int pages = argc > 3 && argv[3][0] != '-' ? std::atoi(argv[3]) : 6;
  bool page_mode = false;
  for (int i = 3; i < argc; ++i) page_mode |= std::strcmp(argv[i], "--page-mode") == 0;

  char pattern[] = "/tmp/quillet-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path home = pattern;
  std::filesystem::create_symlink(std::filesystem::absolute(skin), home / "Quillet.wad");
  // The arrows turn pages whether or not the page needs scroll bars.
  if (std::FILE* settings = std::fopen((home / "Quillet.cfg").c_str(), "w")) {
    std::fputs("Key RightArrowS NextPage\nKey LeftArrowS PrevPage\n", settings);
    std::fclose(settings);
  }

  std::vector<double> uncached, cached, reference;
  {
    Viewer viewer(home, doc);
    Reader* reader = viewer.App().GetReader();
    if (!reader || reader->PageCount() < 2) {
      std::fprintf(stderr, "bench: %s cannot be opened\n", doc.c_str());
      return 1;
    }
    if (page_mode && reader->IsReflow()) viewer.App().Commands()->Release("Reflow");
    const int last = std::min(pages, static_cast<int>(reader->PageCount()));
    std::printf("%-6s %10s %10s %10s\n", "page", "uncached", "cached", "ddjvu");
    for (int page = 2; page <= last; ++page) {
      const double cold = viewer.Turn(kRightArrow);
      if (reader->CurrentPage() != page - 1) {
        std::fprintf(stderr, "bench: the key did not turn to page %d\n", page);
        return 1;
      }
      // Back and forth: both pages are in the cache now.
      viewer.Turn(kLeftArrow);
      const double warm = viewer.Turn(kRightArrow);
      const PageImage* image = reader->Page();
      const double ddjvu = Ddjvu(doc, page, image ? image->subsample : 1);
      uncached.push_back(cold);
      cached.push_back(warm);
      if (ddjvu >= 0) reference.push_back(ddjvu);
      std::printf("%-6d %10.2f %10.2f %10.2f\n", page, cold, warm, ddjvu);
    }
  }
  std::filesystem::remove_all(home);
  std::printf("%.2f %.2f %.2f\n", Median(uncached), Median(cached), Median(reference));
  return 0;
}
