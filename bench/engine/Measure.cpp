// Runs two commands alternately, several times each, and prints for each the median wall
// time, the median processor time (user + system, all threads) and the largest resident
// set, then the ratios of the first to the second.
//   quillet_bench_measure RUNS -- COMMAND A ... -- COMMAND B ...
// Output on stdout: "wall_ms_a wall_ms_b cpu_ms_a cpu_ms_b rss_kb_a rss_kb_b" (one line).
// Exit status 1 when a command fails or the arguments are wrong.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
  double wallMs = 0;
  double cpuMs = 0;
  long rssKb = 0;
};

bool Run(const std::vector<char*>& argv, Sample& out) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  out.wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  out.cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
              usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
  out.rssKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RUNS -- COMMAND A ... -- COMMAND B ...\n", argv[0]);
    return 1;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<char*> a, b;
  std::vector<char*>* cur = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      cur = cur == nullptr ? &a : &b;
      continue;
    }
    if (cur != nullptr) cur->push_back(argv[i]);
  }
  if (runs < 1 || a.empty() || b.empty()) {
    std::fprintf(stderr, "measure: bad arguments\n");
    return 1;
  }
  a.push_back(nullptr);
  b.push_back(nullptr);
  std::vector<double> wallA, wallB, cpuA, cpuB;
  long rssA = 0, rssB = 0;
  for (int i = 0; i < runs; ++i) {
    Sample sa, sb;
    if (!Run(a, sa)) {
      std::fprintf(stderr, "measure: %s failed\n", a[0]);
      return 1;
    }
    if (!Run(b, sb)) {
      std::fprintf(stderr, "measure: %s failed\n", b[0]);
      return 1;
    }
    wallA.push_back(sa.wallMs), wallB.push_back(sb.wallMs);
    cpuA.push_back(sa.cpuMs), cpuB.push_back(sb.cpuMs);
    rssA = std::max(rssA, sa.rssKb), rssB = std::max(rssB, sb.rssKb);
  }
  std::printf("%.2f %.2f %.2f %.2f %ld %ld\n", Median(wallA), Median(wallB), Median(cpuA),
              Median(cpuB), rssA, rssB);
  return 0;
}
