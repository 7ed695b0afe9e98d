// The quillet program in a real SDL window on a virtual X server (xvfb-test.sh): what the
// window shows is what the headless host shows for the same book, and a second start hands
// its book to the running window.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/engine/EngineTestSupport.h"
#include "tests/viewer/AppFixture.h"

extern char** environ;

namespace quillet::test {
namespace {

struct Rgb {
  int r, g, b;
};

// A capture of the X root window through xwd (24- or 32-bit pixels).
class Capture {
 public:
  bool Take(const std::string& path) {
    const std::string command = "xwd -root -silent -out '" + path + "'";
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream in(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_.size() < 100) return false;
    const uint32_t header = Field(0);
    width_ = Field(4);
    height_ = Field(5);
    lsb_first_ = Field(7) == 0;
    pixel_bytes_ = Field(11) / 8;
    bytes_per_line_ = Field(12);
    for (int k = 0; k < 3; ++k) masks_[k] = Field(14 + k);
    offset_ = header + Field(19) * 12;
    return (pixel_bytes_ == 3 || pixel_bytes_ == 4) &&
           offset_ + static_cast<size_t>(bytes_per_line_) * height_ <= data_.size();
  }

  Rgb At(int x, int y) const {
    const size_t at = offset_ + static_cast<size_t>(y) * bytes_per_line_ + x * pixel_bytes_;
    uint32_t v = 0;
    const int n = static_cast<int>(pixel_bytes_);
    for (int i = 0; i < n; ++i) {
      const uint32_t byte = static_cast<unsigned char>(data_[at + i]);
      v |= lsb_first_ ? byte << (8 * i) : byte << (8 * (n - 1 - i));
    }
    int c[3];
    for (int k = 0; k < 3; ++k) {
      uint32_t m = masks_[k];
      int shift = 0;
      while (m && !(m & 1)) {
        m >>= 1;
        ++shift;
      }
      c[k] = static_cast<int>((v >> shift) & m);
    }
    return {c[0], c[1], c[2]};
  }

  int Width() const { return static_cast<int>(width_); }
  int Height() const { return static_cast<int>(height_); }

 private:
  uint32_t Field(int index) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + index * 4;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  std::string data_;
  uint32_t width_ = 0, height_ = 0, bytes_per_line_ = 0, pixel_bytes_ = 0;
  uint32_t masks_[3] = {};
  size_t offset_ = 0;
  bool lsb_first_ = true;
};

// Where the window titled "Quillet" shows its top-left pixel, once it is mapped.
bool FindWindow(int* x, int* y) {
  const auto result = fixture::runCommand({"xwininfo", "-name", "Quillet"});
  if (!result.ok()) return false;
  std::smatch mx, my;
  static const std::regex rx("Absolute upper-left X:\\s+(-?\\d+)");
  static const std::regex ry("Absolute upper-left Y:\\s+(-?\\d+)");
  if (!std::regex_search(result.out, mx, rx) || !std::regex_search(result.out, my, ry))
    return false;
  *x = std::stoi(mx[1]);
  *y = std::stoi(my[1]);
  return true;
}

// Pixels of the window (scale 1) that differ from the headless screenshot by more than
// the conversion of 5- and 6-bit channels can explain.
int Mismatches(const Capture& capture, int wx, int wy, const std::vector<uint16_t>& reference,
               int width, int height) {
  int bad = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint16_t p = reference[static_cast<size_t>(y) * width + x];
      const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
      const Rgb c = capture.At(wx + x, wy + y);
      if (std::abs(c.r - r) > 8 || std::abs(c.g - g) > 4 || std::abs(c.b - b) > 8) ++bad;
    }
  }
  return bad;
}

class ViewerXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display could be started";
    ASSERT_TRUE(GetAppBooks().error.empty()) << GetAppBooks().error;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // What the headless host shows for book after `ms` milliseconds.
  std::vector<uint16_t> Reference(const std::filesystem::path& book, int* w, int* h) {
    ProgramFolder folder;
    const auto result = RunQuillet(folder, "wait 300\nscreenshot ref.png\nquit\n", {book.string()});
    EXPECT_TRUE(result.ok()) << result.err;
    return ReadScreenshot(folder.Path() / "ref.png", w, h);
  }

  void Start(const std::filesystem::path& book) {
    const std::string quillet = (BinFolder() / "quillet").string();
    const std::string home = folder_.Path().string();
    const std::string file = book.string();
    const char* argv[] = {quillet.c_str(), "--home", home.c_str(), "--scale", "1",
                          file.c_str(),    nullptr};
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }

  // Captures the window once it shows what reference shows (10 s at most).
  ::testing::AssertionResult Shows(const std::vector<uint16_t>& reference, int w, int h) {
    int bad = -1;
    for (int attempt = 0; attempt < 40; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      int wx = 0, wy = 0;
      Capture capture;
      if (!FindWindow(&wx, &wy) || !capture.Take(::testing::TempDir() + "viewer.xwd")) continue;
      if (wx < 0 || wy < 0 || wx + w > capture.Width() || wy + h > capture.Height()) continue;
      bad = Mismatches(capture, wx, wy, reference, w, h);
      if (bad == 0) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << bad << " pixels differ from the headless screen";
  }

  ProgramFolder folder_;
  pid_t pid_ = -1;
};

TEST_F(ViewerXvfbTest, WindowShowsTheBookAndASecondStartHandsItsBookOver) {
  const auto corpus = CorpusFile("DjVu3Spec_5-10.djvu");
  const std::filesystem::path first = corpus ? *corpus : GetAppBooks().text;
  const std::filesystem::path second = GetAppBooks().plain;
  int w = 0, h = 0;
  const auto first_screen = Reference(first, &w, &h);
  ASSERT_EQ(first_screen.size(), 240u * 320u);
  const auto second_screen = Reference(second, &w, &h);
  ASSERT_EQ(second_screen.size(), 240u * 320u);

  Start(first);
  EXPECT_TRUE(Shows(first_screen, w, h));

  // The second start ends at once and the running window opens its book.
  const auto again = fixture::runCommand(
      {(BinFolder() / "quillet").string(), "--home", folder_.Path().string(), second.string()});
  EXPECT_TRUE(again.ok()) << again.err;
  EXPECT_TRUE(Shows(second_screen, w, h));

  // Closing the window ends the program cleanly, with both books in its history.
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder_.CurrentPage(first.filename().string()), 0);
  EXPECT_EQ(folder_.CurrentPage(second.filename().string()), 0);
}

}  // namespace
}  // namespace quillet::test
